/*
 * Checks and encodes the records a table edit changed, and collects what a save of them needs.
 * MaskIndex maps each mask to the records holding it. EditBatch takes the unedited records through
 * keep() and the edited ones through add(). add() builds each record with buildEditedRecord and
 * records every failed cell as a refusal. It passes bytes that differ from the old ones to the
 * sink, or keeps them in the result. finish() then checks the edited masks against the complete
 * index and returns the refusals sorted by record and row.
 */
#include "editors/engine/edit_batch.h"

#include <algorithm>
#include <utility>

#include "core/codecs.h"
#include "core/database.h"
#include "core/record.h"
#include "util/cp1251.h"

namespace kessik {

// A mask may repeat when the schema allows repeatable masks, or when it equals the schema's
// non-empty free mask.
bool maskMayRepeat(const Schema& schema, const std::string& mask) {
  return schema.masks == MaskRule::Repeatable || (!schema.freeMask.empty() && mask == schema.freeMask);
}

// The first holder goes in `first` while `first` is negative; every further holder is appended to
// `more`.
void MaskIndex::add(const std::string& mask, int record) {
  Holders& h = holders_[mask];
  if (h.first < 0)
    h.first = record;
  else
    h.more.push_back(record);
}

// Removing `first` promotes the last of `more` in its place, and the entry goes when its last
// holder does. A record that is not listed changes nothing.
void MaskIndex::remove(const std::string& mask, int record) {
  auto it = holders_.find(mask);
  if (it == holders_.end()) return;
  Holders& h = it->second;
  if (h.first == record) {
    if (h.more.empty()) {
      holders_.erase(it);
      return;
    }
    h.first = h.more.back();
    h.more.pop_back();
    return;
  }
  if (auto at = std::find(h.more.begin(), h.more.end(), record); at != h.more.end()) h.more.erase(at);
}

// For holders first=3 and more={5}: takenBy(mask, 3) gives 5 and takenBy(mask, 5) gives 3. It
// gives -1 for a repeatable mask, an unknown mask, or a mask held only by `record`.
int MaskIndex::takenBy(const std::string& mask, int record) const {
  if (maskMayRepeat(*schema_, mask)) return -1;
  auto it = holders_.find(mask);
  if (it == holders_.end()) return -1;
  const Holders& h = it->second;
  if (h.first != record) return h.first;
  for (int other : h.more)
    if (other != record) return other;
  return -1;
}

// Indexes count from 0 and file names from 1, so holder 4 is named as record 5.
std::string maskTakenMessage(const Schema& schema, int holder) {
  return rowMessage(schema, 0) + ru(" Такая маска у записи ") + recordFileName(static_cast<std::uint64_t>(holder) + 1) +
         ".";
}

RecordView decodeAsScanned(const Schema& schema, const ByteString& bytes, int k, TZapisBaziZm& record) {
  record.Parse(bytes);
  applyRecordNumber(schema, record, k);
  return decodeRecord(schema, record);
}

namespace {

// The row whose text its codec cannot convert, for a build that failed
// after the checks passed; `preferred` when it is one of them.
int unconvertibleRow(const Schema& schema, const RecordView& view, int preferred) {
  // A row fails only when it is readable, not shown as a description, edited, and its text does
  // not encode.
  auto fails = [&](int r) {
    const Row& row = schema.rows[r];
    return view.readable[r] && !showsDescription(row.codec) && !view.untouched(r) &&
           !encode(row.codec, view.texts[r], row.itemType).ok;
  };
  if (preferred >= 0 && fails(preferred)) return preferred;
  for (int r = 0; r < static_cast<int>(schema.rows.size()); ++r)
    if (fails(r)) return r;
  // When no row fails, preferred (or row 0) still names the failure.
  return preferred >= 0 ? preferred : 0;
}

}  // namespace

EditedBuild buildEditedRecord(const Schema& schema, int index, const ByteString& bytes, std::vector<std::string> texts,
                              const std::function<int(const std::string& mask)>& maskTakenBy, int preferredRow) {
  EditedBuild out;
  TZapisBaziZm record;
  RecordView view = decodeAsScanned(schema, bytes, index + 1, record);
  view.texts = std::move(texts);
  out.maskEdited = view.readable[0] && !view.untouched(0);
  int holder = -1;
  CheckContext context;
  context.recordIndex = index;
  context.editedOnly = true;
  // `holder` keeps the record found by the latest mask query, so a row 0 refusal can name it.
  if (maskTakenBy)
    context.maskAllowed = [&](const std::string& mask) {
      holder = maskTakenBy(mask);
      return holder < 0;
    };
  out.failures = checkRows(schema, view, context);
  for (RowFailure& f : out.failures)
    if (f.row == 0 && holder >= 0 && schema.rows[0].check == CheckKind::Mask) f.message = maskTakenMessage(schema, holder);
  // Built after a refusal of other rows too, so that a text of the
  // preferred row that would not convert is said at once.
  const bool refused = std::any_of(out.failures.begin(), out.failures.end(), [&](const RowFailure& f) {
    return preferredRow < 0 || f.row == preferredRow;
  });
  if (refused) {
    out.texts = std::move(view.texts);
    return out;
  }
  const BuildResult built = encodeRecord(schema, view, record);
  if (!built.ok)
    out.unconverted = RowFailure{unconvertibleRow(schema, view, preferredRow >= 0 ? preferredRow : built.row),
                                 built.error, {}};
  else if (out.failures.empty())
    out.bytes = std::move(record.Bytes);
  out.texts = std::move(view.texts);
  return out;
}

// ---------------------------------------------------------------------------

EditBatch::EditBatch(const Schema& schema, std::size_t edited) : schema_(schema), masks_(schema) {
  result_.files.reserve(edited);
}

void EditBatch::keep(int index, const std::string& mask) { masks_.add(mask, index); }

void EditBatch::add(int index, const std::string& file, const std::string& mask, const ByteString& bytes,
                    std::vector<std::string> texts) {
  // No mask query is passed here: duplicates among masks are found in finish(), once every record
  // is in the index.
  EditedBuild built = buildEditedRecord(schema_, index, bytes, std::move(texts));
  // A conversion failure of a row already refused adds nothing.
  if (built.unconverted && std::none_of(built.failures.begin(), built.failures.end(),
                                        [&](const RowFailure& f) { return f.row == built.unconverted->row; }))
    built.failures.push_back(std::move(*built.unconverted));
  const bool maskRefused = std::any_of(built.failures.begin(), built.failures.end(),
                                       [](const RowFailure& f) { return f.row == 0; });
  // A refused mask is not what the section will hold.
  if (built.maskEdited && !maskRefused) {
    masks_.add(built.texts[0], index);
    if (schema_.rows[0].check == CheckKind::Mask) editedMasks_.emplace_back(index, built.texts[0]);
  } else {
    masks_.add(mask, index);
  }
  for (RowFailure& f : built.failures) result_.refusals.push_back({index, f.row, std::move(f.message)});
  // A record whose new bytes equal the old ones yields no file.
  if (!built.failures.empty() || built.unconverted || built.bytes == bytes) return;
  if (sink_)
    sink_({file, std::move(built.bytes)});
  else
    result_.files.push_back({file, std::move(built.bytes)});
}

EditBatch::Result EditBatch::finish() {
  // Each edited mask is checked against all kept and added records, so two records edited to one
  // mask are both refused, whatever their order.
  for (const auto& [index, mask] : editedMasks_)
    if (const int holder = masks_.takenBy(mask, index); holder >= 0)
      result_.refusals.push_back({index, 0, maskTakenMessage(schema_, holder)});
  editedMasks_ = {};
  masks_ = MaskIndex(schema_);
  // The stable sort keeps the order in which refusals of one cell were added.
  std::stable_sort(result_.refusals.begin(), result_.refusals.end(), [](const CellRefusal& a, const CellRefusal& b) {
    return a.record != b.record ? a.record < b.record : a.row < b.row;
  });
  return std::move(result_);
}

}  // namespace kessik
