/*
 * Holds a section snapshot and, over it, an overlay of edited records (current_), each entry
 * carrying every row's text, so a cell's shown text is the overlay's when its record has one and
 * the snapshot's otherwise. propose builds the record with one typed cell through
 * buildEditedRecord and returns the refusal or the cells it would change, without changing
 * anything; apply writes such changes into the overlay and keeps the lazily built mask index in
 * step. buildChanges turns the overlay into file bytes through EditBatch; after writing,
 * commitSaved or commitWritten fold those bytes into the snapshot. reread and adoptEdits carry
 * edits over to records read anew, and EditHistory keeps applied steps as an undo stack with a
 * cursor.
 */
#include "workbench/engine/table_session.h"

#include <algorithm>
#include <utility>
#include <unordered_map>

#include "core/codecs.h"
#include "core/database.h"
#include "core/record.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/host.h"
#include "util/cp1251.h"

namespace kessik {

// The editor's message, then on a new line the record label, the row's name and the refused text
// as quotedText gives it.
std::string refusalMessage(const Schema& schema, int row, const std::string& message, const std::string& text,
                           const std::string& record) {
  return message + "\n" + record + ", " + schema.rows[row].name + ": " + quotedText(text);
}

TableSession::TableSession(SectionSnapshot snapshot) : snap_(std::move(snapshot)) {}

// A linear scan that returns the first record whose file name is equal; -1 for no match and for an
// empty snapshot.
int TableSession::recordOf(const std::string& file) const {
  for (int i = 0; i < recordCount(); ++i)
    if (snap_.records[i].file == file) return i;
  return -1;
}

// One lookup is enough because an overlay entry holds every row, not only the edited ones. Neither
// index is checked here; callers pass valid ones.
std::string_view TableSession::text(int record, int row) const {
  if (auto it = current_.find(record); it != current_.end()) return it->second[row];
  return snap_.records[record].texts[row];
}

std::string_view TableSession::loadedText(int record, int row) const { return snap_.records[record].texts[row]; }

// A record in the overlay may still have rows equal to what was read, so each row is compared with
// the snapshot.
bool TableSession::edited(int record, int row) const {
  auto it = current_.find(record);
  return it != current_.end() && it->second[row] != snap_.records[record].texts[row];
}

// apply and keepEdits erase an overlay entry once all its texts equal the snapshot's, so presence
// means at least one cell differs.
bool TableSession::recordEdited(int record) const { return current_.count(record) > 0; }

int TableSession::editedRecords() const { return static_cast<int>(current_.size()); }

// Sorted because the unordered_map gives no order; buildChanges and adoptEdits walk records
// ascending through this list.
std::vector<int> TableSession::editedRecordList() const {
  std::vector<int> out;
  for (const auto& [record, texts] : current_) out.push_back(record);
  std::sort(out.begin(), out.end());
  return out;
}

// Unlike text(), this checks its indices, so an out-of-range cell is simply not editable.
bool TableSession::editable(int record, int row) const {
  if (record < 0 || record >= recordCount() || row < 0 || row >= rowCount()) return false;
  return snap_.records[record].readable(row) && !showsDescription(schema().rows[row].codec);
}

// The overlay's row 0 counts as the mask only when row 0 was readable and its text was actually
// changed; otherwise the overlay's row 0 is the snapshot's text and the scan's mask stands.
const std::string& TableSession::maskOf(int record) const {
  if (auto it = current_.find(record);
      it != current_.end() && snap_.records[record].readable(0) && it->second[0] != snap_.records[record].texts[0])
    return it->second[0];
  return snap_.records[record].mask;
}

std::string TableSession::recordLabel(int record) const {
  return snap_.records[record].file + " " + quotedText(maskOf(record));
}

std::vector<std::string> TableSession::currentTexts(int record) const {
  if (auto it = current_.find(record); it != current_.end()) return it->second;
  return snap_.records[record].texts.strings();
}

// Built on first use from maskOf of every record, so it reflects the edits too; commitSaved,
// revert, reread and adoptEdits reset it and apply patches it, so it is rebuilt only after those.
MaskIndex& TableSession::maskCounts() const {
  if (!maskCounts_) {
    maskCounts_.emplace(schema());
    maskCounts_->reserve(snap_.records.size());
    for (int i = 0; i < recordCount(); ++i) maskCounts_->add(maskOf(i), i);
  }
  return *maskCounts_;
}

// Works on a copy of the record's current texts with the typed text put in, asks buildEditedRecord
// to build the record, passing a callback that tells whether a mask is already taken by another
// record, and diffs the result against the current texts, so normalised or derived cells appear as
// changes too.
TableSession::Proposal TableSession::propose(int record, int row, const std::string& text) const {
  Proposal p;
  if (!editable(record, row)) {
    // An uneditable cell is refused before anything is built.
    p.message = ru("Поле «") + schema().rows[row].name + ru("» в таблице не меняется: оно меняется кнопкой в окне раздела.");
    return p;
  }
  std::vector<std::string> texts = currentTexts(record);
  texts[row] = text;
  const EditedBuild built = buildEditedRecord(
      schema(), record, snap_.records[record].bytes, std::move(texts),
      [&](const std::string& mask) { return maskCounts().takenBy(mask, record); }, row);
  // Another row's trouble is said when saving; a text that passes its check
  // but does not convert (a number beyond 32 bits) is refused now.
  for (const RowFailure& f : built.failures) {
    if (f.row != row) continue;
    p.message = refusalMessage(schema(), row, f.message, text, recordLabel(record));
    return p;
  }
  if (built.unconverted) {
    p.message = refusalMessage(schema(), built.unconverted->row, built.unconverted->message, text, recordLabel(record));
    return p;
  }
  // A text equal to what the cell already shows is accepted with no changes.
  p.accepted = true;
  const std::vector<std::string> before = currentTexts(record);
  for (int r = 0; r < rowCount(); ++r)
    if (built.texts[r] != before[r]) p.changes.push_back({record, r, before[r], built.texts[r]});
  return p;
}

// set creates the overlay entry from the read texts on a cell's first edit and removes it once
// every text is back to what was read. Undo walks the step backwards, so a cell changed twice in
// one step ends at its first before: step {x→y, y→z} undone sets y, then x.
void TableSession::apply(const std::vector<CellChange>& changes, bool undo) {
  auto set = [&](const CellChange& c) {
    // The mask index is patched only when it already exists; otherwise it is built fresh from
    // maskOf when next needed.
    const bool maskCell = c.row == 0 && maskCounts_;
    // Removed before the text changes because maskOf reads the text being replaced, and added back
    // after under the new mask.
    if (maskCell) maskCounts_->remove(maskOf(c.record), c.record);
    auto it = current_.find(c.record);
    if (it == current_.end()) it = current_.emplace(c.record, snap_.records[c.record].texts.strings()).first;
    it->second[c.row] = undo ? c.before : c.after;
    failures_.erase({c.record, c.row});
    if (snap_.records[c.record].texts.same(it->second)) current_.erase(it);
    if (maskCell) maskCounts_->add(maskOf(c.record), c.record);
  };
  if (undo)
    std::for_each(changes.rbegin(), changes.rend(), set);
  else
    std::for_each(changes.begin(), changes.end(), set);
}

// Every record goes into the batch, unedited ones kept by their read mask, so mask uniqueness is
// checked across the whole section as it would stand. b.records lists every edited record, while
// b.files may leave out those whose bytes come out unchanged.
SaveBuild TableSession::buildChanges() const {
  SaveBuild b;
  b.records = editedRecordList();
  EditBatch batch(schema());
  for (int i = 0; i < recordCount(); ++i) {
    const SnapshotRecord& rec = snap_.records[i];
    if (auto it = current_.find(i); it != current_.end())
      batch.add(i, rec.file, rec.mask, rec.bytes, it->second);
    else
      batch.keep(i, rec.mask);
  }
  EditBatch::Result built = batch.finish();
  for (CellRefusal& f : built.refusals) b.failures.push_back({f.record, f.row, std::move(f.message)});
  for (RecordBytes& f : built.files) b.files.emplace(std::move(f.file), std::move(f.bytes));
  return b;
}

bool sectionFolderThere(const std::string& folder) { return folderExists(folder) && !isSymbolicLink(folder); }

// Only records with bytes to write are checked; a folder that does not convert to a host path, a
// failed read or bytes differing from those read all count as changed.
std::vector<int> TableSession::changedSinceRead(const SaveBuild& build) const {
  std::vector<int> out;
  const auto host = platform::toHost(folder());
  for (int record : build.records) {
    const SnapshotRecord& rec = snap_.records[record];
    if (!build.files.count(rec.file)) continue;
    ByteString now;
    if (!host || platform::readWholeFile(*host / rec.file, now, rec.bytes.size()) != platform::ReadStatus::Ok ||
        now != rec.bytes)
      out.push_back(record);
  }
  return out;
}

void TableSession::markFailures(const std::vector<CellFailure>& failures) {
  // A second failure for the same cell replaces the first mark.
  for (const CellFailure& f : failures) failures_[{f.record, f.row}] = f.message;
}

std::optional<std::string> TableSession::failure(int record, int row) const {
  auto it = failures_.find({record, row});
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

// A written record gets its new bytes and is decoded again (record + 1 is its file number), so its
// texts and mask show what was saved; an edited record with no file in the build just loses its
// edits.
void TableSession::commitSaved(const SaveBuild& build) {
  for (int record : build.records) {
    SnapshotRecord& rec = snap_.records[record];
    if (auto it = build.files.find(rec.file); it != build.files.end()) {
      rec.bytes = it->second;
      decodeSnapshotBytes(schema(), record + 1, rec);
    }
    current_.erase(record);
  }
  failures_.clear();
  maskCounts_.reset();
}

// Builds a smaller build of only the records whose file now reads back exactly the bytes meant for
// it, and commits that; records left out keep their overlay.
void TableSession::commitWritten(const SaveBuild& build) {
  const auto host = platform::toHost(folder());
  SaveBuild written;
  for (int record : build.records) {
    auto it = build.files.find(snap_.records[record].file);
    ByteString now;
    if (it == build.files.end() || !host || platform::readWholeFile(*host / it->first, now, it->second.size()) != platform::ReadStatus::Ok ||
        now != it->second)
      continue;
    written.records.push_back(record);
    written.files.insert(*it);
  }
  // Nothing was written as planned: edits, marks and the mask index stay as they are.
  if (written.records.empty()) return;
  // The marks of the records left stay.
  auto failures = std::move(failures_);
  commitSaved(written);
  failures_ = std::move(failures);
}

void TableSession::revert() {
  current_.clear();
  failures_.clear();
  maskCounts_.reset();
}

// Per row: a cell left as it was (equal to `was`) takes the text read now; an edited cell whose
// row is no longer readable is dropped and listed. Any other edit stays, so was "5", typed "7",
// read now "6" keeps "7".
void TableSession::keepEdits(int record, std::vector<std::string> edited, const CellTexts& was,
                             const std::string& file, const std::string& mask, std::vector<DroppedEdit>& dropped) {
  const SnapshotRecord& now = snap_.records[record];
  for (int r = 0; r < rowCount(); ++r) {
    if (edited[r] == was[r]) {
      edited[r] = now.texts[r];
    } else if (!now.readable(r)) {
      dropped.push_back({file, mask, ru("поле «") + schema().rows[r].name + ru("» больше не читается, правка «") +
                                         edited[r] + ru("» отброшена")});
      edited[r] = now.texts[r];
    }
  }
  // An entry equal to the texts read now is no edit, so it goes.
  if (now.texts.same(edited)) current_.erase(record);
  else current_[record] = std::move(edited);
}

// The folder check comes first, so a missing folder changes nothing. Indices out of range are left
// out. Each reading call writes only its own slot of fresh and why; the snapshot is changed
// afterwards, in one pass.
Reread TableSession::reread(const std::vector<int>& records) {
  Reread out;
  // A folder renamed away is no reason to drop the edits of its records.
  if (!sectionFolderThere(folder())) {
    out.folderGone = true;
    return out;
  }
  const auto host = platform::toHost(folder());
  std::vector<int> wanted;
  for (int record : records)
    if (record >= 0 && record < recordCount()) wanted.push_back(record);
  std::vector<std::optional<SnapshotRecord>> fresh(wanted.size());
  std::vector<std::string> why(wanted.size());
  // What reading says is not shown: a record read badly shows so in its
  // cells, and the edits it loses are listed.
  forEachIndex(wanted.size(), 1, [&](std::uint64_t i) {
    const int record = wanted[i];
    SnapshotRecord r;
    r.file = snap_.records[record].file;
    const auto status = host ? platform::readWholeFile(*host / r.file, r.bytes, kMaxRecordFileSize)
                            : platform::ReadStatus::Missing;
    if (status == platform::ReadStatus::Missing)
      why[i] = ru("файла записи больше нет");
    else if (status == platform::ReadStatus::CannotOpen)
      why[i] = ru("файл записи не читается: ") + platform::reasonText(platform::lastFailure());
    else if (r.bytes.empty())
      why[i] = ru("файл записи пуст (0 байт)");
    // A missing, unopenable or empty file leaves fresh empty, so the record keeps its old texts
    // below.
    if (!why[i].empty()) return true;
    decodeSnapshotBytes(schema(), record + 1, r);
    fresh[i] = std::move(r);
    return true;
  });
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const int record = wanted[i];
    // Taken before extract, while the overlay still holds an edited mask, so a dropped edit names
    // the mask the table showed.
    const std::string mask = maskOf(record);
    auto edits = current_.extract(record);
    if (!fresh[i]) {
      // Only records that had edits are listed; the others just stay as they were and are not
      // among the records read again.
      if (!edits.empty()) out.dropped.push_back({snap_.records[record].file, mask, why[i] + ru(", правки отброшены")});
      continue;
    }
    // The record as it was is kept so keepEdits can tell which cells were edited.
    const SnapshotRecord before = std::exchange(snap_.records[record], std::move(*fresh[i]));
    if (!edits.empty()) keepEdits(record, std::move(edits.mapped()), before.texts, before.file, mask, out.dropped);
    out.records.push_back(record);
  }
  maskCounts_.reset();
  return out;
}

// Looks each edited record of the earlier session up in this snapshot: first a free record with
// identical bytes, preferring one in the same file; then the same file still holding the same read
// mask; then the only record with that mask. "free" means not yet given edits here, so two earlier
// records never land on one. The maps hold views into snap_, which nothing here changes.
std::vector<DroppedEdit> TableSession::adoptEdits(const TableSession& earlier) {
  std::unordered_map<std::string_view, std::vector<int>> byBytes, byMask;
  std::unordered_map<std::string_view, int> byFile;
  for (int i = 0; i < recordCount(); ++i) {
    byBytes[snap_.records[i].bytes].push_back(i);
    byMask[snap_.records[i].mask].push_back(i);
    byFile.emplace(snap_.records[i].file, i);
  }
  std::vector<DroppedEdit> dropped;
  maskCounts_.reset();
  for (int old : earlier.editedRecordList()) {
    const SnapshotRecord& was = earlier.snap_.records[old];
    const std::string& mask = earlier.maskOf(old);
    auto free = [&](int i) { return !current_.count(i); };
    int found = -1;
    if (auto it = byBytes.find(was.bytes); it != byBytes.end()) {
      for (int i : it->second)
        if (free(i) && (found < 0 || snap_.records[i].file == was.file)) found = i;
    }
    // Changed where it stands: its file still holds a record of its mask.
    const auto same = byFile.find(was.file);
    if (found < 0 && same != byFile.end() && free(same->second) && snap_.records[same->second].mask == was.mask)
      found = same->second;
    if (found < 0) {
      if (auto it = byMask.find(was.mask); it != byMask.end() && it->second.size() == 1 && free(it->second[0]))
        found = it->second[0];
    }
    if (found < 0) {
      dropped.push_back({was.file, mask,
                         same == byFile.end()
                             ? ru("файла записи больше нет, правки отброшены")
                             : ru("в файле теперь другая запись («") + snap_.records[same->second].mask +
                                   ru("»), правки отброшены")});
      continue;
    }
    // The earlier session's read texts stand as `was`, so only its real edits are carried over.
    keepEdits(found, earlier.current_.at(old), was.texts, was.file, mask, dropped);
  }
  return dropped;
}

// ---------------------------------------------------------------------------

void EditHistory::push(std::vector<CellChange> step) {
  // An empty step would give an undo that does nothing.
  if (step.empty()) return;
  // A new step drops every undone step after the cursor: with 3 steps and 1 done, pushing leaves 2
  // steps.
  steps_.resize(done_);
  steps_.push_back(std::move(step));
  done_ = steps_.size();
}

const std::vector<CellChange>* EditHistory::undo() {
  if (!canUndo()) return nullptr;
  // The cursor moves back first, so it names the step just undone; redo moves it forward over the
  // same step.
  return &steps_[--done_];
}

const std::vector<CellChange>* EditHistory::redo() {
  if (!canRedo()) return nullptr;
  return &steps_[done_++];
}

void EditHistory::clear() {
  steps_.clear();
  done_ = 0;
}

}  // namespace kessik
