#include "core/section_save.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <memory>
#include <set>
#include <system_error>

#include "core/folder_swap.h"
#include "util/cp1251.h"
#include "util/crashpoint.h"
#include "util/notify.h"
#include "util/paths.h"

namespace fs = std::filesystem;

namespace kessik {
namespace {

void error(const std::string& text) { messageDialog(Icon::Error, text); }

// ": на диске нет места" for a message that tells of a failed step.
std::string becauseOf(const platform::SystemError& why) {
  return why.reason == platform::Failure::None ? std::string() : ": " + platform::reasonText(why);
}

// The staged road's two names beside the section folder "D\2\": the files
// are staged in "D\2.~kessik-saving\" and the folder is renamed to
// "D\2.~kessik-saved\" once all of them are on the disk. That rename is the
// moment the save takes place: whoever finds the first name removes it,
// whoever finds the second puts its files in place.
struct StagePlaces {
  fs::path staging, staged;
};

StagePlaces stagePlaces(const TreePlaces& t) {
  StagePlaces s{t.target, t.target};
  s.staging += ".~kessik-saving";
  s.staged += ".~kessik-saved";
  return s;
}

// "D\2.~kessik-saved\", for messages.
std::string stagedFolderName(const TreePlaces& t) { return withoutTrailingBackslash(t.folder) + ".~kessik-saved\\"; }

// Moves the staged files into the section folder (each rename synced) and
// removes the staged folder. False when one would not move.
bool placeStaged(const fs::path& staged, const fs::path& target) {
  std::vector<fs::path> names;
  std::error_code ec;
  for (fs::directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename());
  if (ec) return false;
  for (const fs::path& name : names) {
    if (!platform::renameDurably(staged / name, target / name)) return false;
  }
  if (!removeTree(staged)) return false;
  platform::syncFolder(staged.parent_path());
  return true;
}

// What an interrupted save of this section left beside it, put right: the
// trees of the section road first (the folder back in its place), then the
// staged road's folders.
bool settleSection(const TreePlaces& t, std::string& why) {
  if (!settleInterruptedUnpack(t)) {
    why = settleFailedText(t.folder);
    return false;
  }
  const StagePlaces s = stagePlaces(t);
  if (fs::is_directory(entryStatus(s.staged)) && !platform::isLink(s.staged)) {
    if (!placeStaged(s.staged, t.target)) {
      const platform::SystemError reason = platform::lastFailure();
      why = ru("Сохранение записей раздела ") + t.folder +
            ru(" было прервано, и довести его до конца не удалось") + becauseOf(reason) +
            ru(". Новые записи ждут в папке ") + stagedFolderName(t) +
            ru("; пока они там, в разделе старые записи вперемешку с новыми.");
      return false;
    }
  }
  bool ok = true;
  for (const fs::path& ours : {s.staging, s.staged})
    if (fs::exists(entryStatus(ours))) ok = removeTree(ours) && ok;
  if (!ok) why = settleFailedText(t.folder);
  return ok;
}

// The names of the records a save changes, kept sorted in a plain array (a
// set's node would cost more than the name at 100,000 records). Records
// usually come in order, each one appended.
class ChangedNames {
 public:
  // False when the name is there already.
  bool insert(fs::path name) {
    auto at = names_.end();
    if (!names_.empty() && !before(names_.back(), name)) {
      at = std::lower_bound(names_.begin(), names_.end(), name, before);
      if (at != names_.end() && !before(name, *at)) return false;
    }
    names_.insert(at, std::move(name));
    return true;
  }
  bool count(const fs::path& name) const { return std::binary_search(names_.begin(), names_.end(), name, before); }
  auto begin() const { return names_.begin(); }
  auto end() const { return names_.end(); }

 private:
  static bool before(const fs::path& a, const fs::path& b) { return a.native() < b.native(); }
  std::vector<fs::path> names_;
};

// What stops the section road: an entry it cannot carry into the new tree
// as it is (a pipe or a device on a file system without links) or a step
// that failed.
enum class Built { Done, CannotCarry, Failed };

// The new tree gets every entry of the old one: files and links linked (a
// link as itself, never followed), copied where the file system has no
// links, folders made anew, the changed files left to the caller.
class TreeCopier {
 public:
  TreeCopier(const ChangedNames& changed, Progress& progress) : changed_(changed), progress_(progress) {}

  Built copy(const fs::path& from, const fs::path& to, bool top) {
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path name = it->path().filename();
      if (top && changed_.count(name)) continue;
      std::error_code st;
      const fs::file_status status = it->symlink_status(st);
      if (fs::is_directory(status)) {
        if (!platform::makeFolder(to / name)) return fail(to / name);
        const Built inner = copy(it->path(), to / name, false);
        if (inner != Built::Done) return inner;
        continue;
      }
      if (!platform::linkFile(it->path(), to / name)) {
        if (fs::is_symlink(status)) {
          std::error_code made;
          fs::copy_symlink(it->path(), to / name, made);
          if (made) return Built::CannotCarry;
        } else if (!fs::is_regular_file(status)) {
          return Built::CannotCarry;
        } else if (!copyFile(it->path(), to, name)) {
          return fail(it->path());
        }
      }
      crashPoint("section-link");
      progress_.setPosition(++done_);
    }
    if (ec) {
      platform::noteFailure(ec.category() == std::generic_category()
                                ? platform::errnoError(ec.value())
                                : platform::hostError(static_cast<unsigned long>(ec.value())));
      return fail(from);
    }
    return Built::Done;
  }
  std::uint64_t done() const { return done_; }
  // The entry a failed step was about, and why it failed.
  const fs::path& failedAt() const { return failedAt_; }
  const platform::SystemError& why() const { return why_; }

 private:
  static bool copyFile(const fs::path& file, const fs::path& folder, const fs::path& name) {
    std::string bytes;
    if (platform::readWholeFile(file, bytes) != platform::ReadStatus::Ok) return false;
    platform::FolderWriter writer(folder);
    return writer.write(name, bytes);
  }
  Built fail(const fs::path& at) {
    failedAt_ = at;
    why_ = platform::lastFailure();
    return Built::Failed;
  }

  const ChangedNames& changed_;
  Progress& progress_;
  std::uint64_t done_ = 0;
  fs::path failedAt_;
  platform::SystemError why_;
};

// "Error, Saving" and the record, with a line naming it and the reason.
void savingFailed(const std::string& path, const platform::SystemError& why) {
  messageBoxEx("Error, Saving" + path + platform::failureLine(platform::FileDeed::Write, path, why), "Error",
               Icon::Error);
}

// The staged road's end: the staging folder, every file in it on the disk,
// renamed (the save takes place), its files renamed over their records.
SectionSave publishStaged(const std::string& folder, const TreePlaces& t, const std::vector<fs::path>& names) {
  const StagePlaces s = stagePlaces(t);
  auto windowsName = [&](const fs::path& name) { return folder + platform::nameFromHost(name).value_or(name.string()); };
  if (!platform::renameDurably(s.staging, s.staged)) {
    savingFailed(windowsName(names.front()), platform::lastFailure());
    removeTree(s.staging);
    return {};
  }
  crashPoint("section-published");
  SectionSave r;
  for (const fs::path& name : names) {
    if (!platform::renameDurably(s.staged / name, t.target / name)) {
      const platform::SystemError why = platform::lastFailure();
      error(ru("Записи раздела ") + folder + ru(" сохранены не все: файл ") + windowsName(name) +
            ru(" не удалось поставить на место") + becauseOf(why) + ru(". Новые записи ждут в папке ") +
            stagedFolderName(t) + ru("; следующая запись в эту базу или её запаковка поставят их на место."));
      return r;
    }
    crashPoint("section-placed");
    ++r.written;
  }
  removeTree(s.staged);
  platform::syncFolder(s.staged.parent_path());
  r.ok = true;
  return r;
}

// The record keeps its permissions, as a file replaced in place does.
void keepPermissions(const fs::path& record, const fs::path& staged) {
  std::error_code ec;
  const fs::file_status old = fs::status(record, ec);
  if (!ec && fs::is_regular_file(old)) fs::permissions(staged, old.permissions(), ec);
}

// The staged road: every file written whole and synced in the staging
// folder, then published.
SectionSave saveStaged(const std::string& folder, const TreePlaces& t, const std::vector<RecordBytes>& files,
                       Progress& progress) {
  const StagePlaces s = stagePlaces(t);
  if (!platform::makeFolder(s.staging)) {
    savingFailed(folder + files.front().file, platform::lastFailure());
    return {};
  }
  std::uint64_t done = 0;
  std::vector<fs::path> names;
  for (const RecordBytes& f : files) {
    const fs::path name = platform::toHost(folder + f.file)->filename();
    platform::ReplacingFile out(s.staging / name);
    if (!out.isOpen() || !out.write(f.bytes) || !out.commit()) {
      savingFailed(folder + f.file, out.error());
      removeTree(s.staging);
      return {};
    }
    keepPermissions(t.target / name, s.staging / name);
    names.push_back(name);
    crashPoint("import-record");
    progress.setPosition(++done);
  }
  return publishStaged(folder, t, names);
}

// A name the section folder can hold as a file of its own.
bool plainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("\\/:") != std::string::npos) return false;
  return name.find(std::string(platform::kTemporarySuffix)) == std::string::npos;
}

// Whether a record may be saved in the folder (a refusal shown); a name it
// passes is added to changed.
bool acceptable(const std::string& folder, const TreePlaces& t, const RecordBytes& f, ChangedNames& changed) {
  if (!plainFileName(f.file) || !platform::toHost(folder + f.file)) {
    error(ru("Имя файла записи «") + f.file + ru("» не годится для папки ") + folder + ru(". Ничего не записано."));
    return false;
  }
  // No record is 0 bytes long: it is what an interrupted write leaves.
  if (f.bytes.empty()) {
    error(ru("Запись ") + folder + f.file + ru(" пуста: такой записи не бывает. Ничего не записано."));
    return false;
  }
  const fs::path name = platform::toHost(folder + f.file)->filename();
  if (!changed.insert(name)) {
    error(ru("Файл записи ") + folder + f.file + ru(" назван для записи дважды. Ничего не записано."));
    return false;
  }
  // A folder under a record's name is the user's: never replaced.
  if (fs::is_directory(entryStatus(t.target / name))) {
    savingFailed(folder + f.file, platform::failureOf(platform::Failure::IsFolder));
    return false;
  }
  return true;
}

// The temporary files a write of one of these records cut short left beside
// it ("0000001.zap.~kessik", "0000001.zap.~kessik1" ...): the record now
// holds bytes newer than any of them.
void removeTemporariesOf(const fs::path& folder, const ChangedNames& names) {
  for (const fs::path& name : names) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path temp = folder / name;
      temp += std::string(platform::kTemporarySuffix) + (attempt ? std::to_string(attempt) : std::string());
      const fs::file_status status = entryStatus(temp);
      if (!fs::exists(status)) break;
      std::error_code ec;
      if (fs::is_regular_file(status)) fs::remove(temp, ec);
    }
  }
}

bool isDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Only the names are read (the type the folder listing gives), so a walk
// over a large tree costs little beside reading its records.
void findBelow(const fs::path& host, const std::string& win, std::vector<SaveLeftover>& out) {
  const std::string ours(platform::kTemporarySuffix);
  const fs::path::string_type hostOurs = fs::path(ours).native();
  std::error_code ec;
  for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path hostName = it->path().filename();
    std::error_code st;
    const bool folder = !it->is_symlink(st) && it->is_directory(st);
    const bool marked = hostName.native().find(hostOurs) != fs::path::string_type::npos;
    if (!marked && !folder) continue;
    const auto name = platform::nameFromHost(hostName);
    if (!name) continue;
    const std::string path = win + *name + (folder ? "\\" : "");
    if (!marked) {
      findBelow(it->path(), path, out);
      continue;
    }
    const std::size_t at = name->find(ours);
    const std::string rest = name->substr(at);
    if (rest == ".~kessik-lock") continue;
    SaveLeftover l;
    l.path = path;
    if (folder && rest == ".~kessik-saved" && isDigits(name->substr(0, at)))
      l.kind = SaveLeftover::Kind::UnfinishedSave;
    else if (!folder && at > 0 && (rest == ours || isDigits(rest.substr(ours.size()))))
      l.kind = SaveLeftover::Kind::TemporaryFile;
    out.push_back(std::move(l));
  }
}

}  // namespace

std::string SectionLock::databaseFolderOf(const std::string& sectionFolder) {
  return withTrailingBackslash(parentFolder(withTrailingBackslash(sectionFolder)));
}

SectionLock::SectionLock(const std::string& sectionFolder) : databaseFolder_(databaseFolderOf(sectionFolder)) {
  const auto t = treePlaces(databaseFolder_);
  std::string refusal;
  held_ = t && holdFolder(*t, lock_, refusal);
  if (!held_ && lock_ && lock_->state() == platform::FileLock::State::Busy)
    refusal_ = ru("Папка ") + databaseFolder_ +
               ru(" сейчас занята другим процессом (распаковка, запаковка, импорт или сохранение раздела). "
                  "Дождитесь его конца.");
  else if (!held_)
    refusal_ = t ? refusal : ru("Папки ") + databaseFolder_ + ru(" нет.");
  // Whoever holds the database reads and writes its sections as the last
  // save left them: an interrupted one finished or undone first.
  if (held_ && !settleSectionLeftovers(databaseFolder_, &refusal_)) held_ = false;
}

struct SectionRecordWriter::State {
  State(const std::string& f, Progress& p) : folder(withTrailingBackslash(f)), progress(p) {}
  std::string folder;
  std::optional<TreePlaces> t;
  Progress& progress;
  std::optional<SectionLock> own;
  bool failed = false;
  bool finished = false;
  std::vector<RecordBytes> few;                   // held while there are no more than kFewRecordFiles
  ChangedNames changed;                     // every record's name
  std::optional<platform::FolderWriter> writer;   // into the new section, once it is being built
  std::size_t count = 0;

  // Nothing of the save stays behind; every later step does nothing.
  void drop() {
    failed = true;
    writer.reset();
    if (t) {
      removeTree(t->building);
      removeTree(stagePlaces(*t).staging);
    }
    few = {};
    changed = {};
  }
  void outOfMemory() {
    drop();
    error(ru("Не хватает памяти для записи раздела ") + folder + ru(". Ничего не записано."));
  }

  bool startBuilding() {
    if (!platform::makeFolder(t->building)) {
      error(ru("Не удалось создать папку ") + withoutTrailingBackslash(folder) + ru(".~kessik\\ для нового раздела ") +
            folder + becauseOf(platform::lastFailure()) + ru(". Ничего не записано."));
      return false;
    }
    writer.emplace(t->building);
    for (const RecordBytes& f : few)
      if (!writeBuilt(f)) return false;
    few = {};
    return true;
  }
  bool writeBuilt(const RecordBytes& f) {
    const fs::path name = platform::toHost(folder + f.file)->filename();
    if (!writer->write(name, f.bytes)) {
      error(ru("Ошибка записи файла ") + folder + f.file + ru(" в новую папку раздела") +
            becauseOf(platform::lastFailure()) + ru(". Ничего не записано."));
      return false;
    }
    crashPoint("import-record");
    return true;
  }

  // The new section gets the unchanged entries, is synced and swapped in
  // whole; where an entry cannot be carried, its records are staged after
  // all.
  SectionSave finishBuilt() {
    writer.reset();
    std::uint64_t entries = count;
    std::error_code ec;
    for (fs::directory_iterator it(t->target, ec), end; !ec && it != end; it.increment(ec)) ++entries;
    progress.setMaximum(entries);
    TreeCopier copier(changed, progress);
    const Built carried = copier.copy(t->target, t->building, true);
    if (carried == Built::CannotCarry) return stageBuilt();
    if (carried == Built::Failed) {
      const auto at = platform::fromHost(copier.failedAt());
      error(ru("Не удалось перенести файлы раздела ") + folder + ru(" в новую папку рядом с ним (") +
            (at ? *at : withoutTrailingBackslash(folder) + ".~kessik\\") + ")" + becauseOf(copier.why()) +
            ru(". Ничего не записано."));
      return {};
    }
    progress.setPosition(entries);
    if (!platform::syncTree(t->building)) {
      error(ru("Не удалось записать на диск новый раздел ") + folder + becauseOf(platform::lastFailure()) +
            ru(". Ничего не записано."));
      return {};
    }
    crashPoint("section-synced");
    const Placing placed = putTreeInPlace(*t);
    if (placed == Placing::Failed) {
      error(ru("Не удалось поставить новый раздел на место папки ") + folder + becauseOf(platform::lastFailure()) +
            ru(". Ничего не записано."));
      return {};
    }
    if (placed == Placing::OldTreeStays)
      messageDialog(Icon::Warning, ru("Записи раздела ") + folder +
                                       ru(" сохранены, но старую папку рядом с ним (с .~kessik в имени) убрать не "
                                          "удалось. Уберите ее сами."));
    return {true, count};
  }

  // The new section less what was carried into it is the staging folder.
  SectionSave stageBuilt() {
    const StagePlaces s = stagePlaces(*t);
    std::vector<fs::path> carried;
    std::error_code ec;
    for (fs::directory_iterator it(t->building, ec), end; !ec && it != end; it.increment(ec))
      if (!changed.count(it->path().filename())) carried.push_back(it->path());
    bool ok = !ec;
    for (const fs::path& p : carried) ok = ok && removeTree(p);
    if (ok) ok = platform::renameDurably(t->building, s.staging);
    std::vector<fs::path> names(changed.begin(), changed.end());
    for (const fs::path& name : names) keepPermissions(t->target / name, s.staging / name);
    if (ok) ok = platform::syncTree(s.staging);
    if (!ok) {
      savingFailed(folder + platform::nameFromHost(names.front()).value_or(std::string()), platform::lastFailure());
      return {};
    }
    return publishStaged(folder, *t, names);
  }
};

SectionRecordWriter::SectionRecordWriter(const std::string& sectionFolder, Progress& progress,
                                         const SectionLock* held)
    : s_(std::make_unique<State>(sectionFolder, progress)) {
  State& s = *s_;
  s.failed = true;
  s.t = treePlaces(s.folder);
  if (!s.t) {
    error(ru("Папки раздела ") + s.folder + ru(" нет. Ничего не записано."));
    return;
  }
  if (!held) held = &s.own.emplace(s.folder);
  if (!held->held()) {
    error(held->busyText() + ru(" Ничего не записано."));
    return;
  }
  if (std::string why; !settleSection(*s.t, why)) {
    error(why + ru(" Ничего не записано."));
    return;
  }
  if (platform::isLink(s.t->target) || !fs::is_directory(entryStatus(s.t->target))) {
    error(ru("Папки раздела ") + s.folder + ru(" нет. Ничего не записано."));
    return;
  }
  s.failed = false;
}

SectionRecordWriter::~SectionRecordWriter() {
  if (!s_->failed && !s_->finished) s_->drop();
}

std::size_t SectionRecordWriter::count() const { return s_->count; }

bool SectionRecordWriter::add(RecordBytes file) {
  State& s = *s_;
  if (s.failed || s.finished) return false;
  try {
    if (!acceptable(s.folder, *s.t, file, s.changed)) {
      s.drop();
      return false;
    }
    ++s.count;
    if (!s.writer && s.few.size() < kFewRecordFiles) {
      s.few.push_back(std::move(file));
      return true;
    }
    if ((!s.writer && !s.startBuilding()) || !s.writeBuilt(file)) {
      s.drop();
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    s.outOfMemory();
    return false;
  }
}

SectionSave SectionRecordWriter::finish() {
  State& s = *s_;
  if (s.failed || s.finished) return {};
  s.finished = true;
  try {
    if (s.count == 0) return {true, 0};
    ProgressScope scope(s.progress);
    s.progress.setLine1(s.folder);
    s.progress.setStage(ru("Запись изменённых записей..."));
    SectionSave saved;
    if (s.writer) {
      saved = s.finishBuilt();
    } else {
      s.progress.setMaximum(s.few.size());
      saved = saveStaged(s.folder, *s.t, s.few, s.progress);
    }
    if (!saved.ok && saved.written == 0) s.drop();
    if (saved.ok) removeTemporariesOf(s.t->target, s.changed);
    return saved;
  } catch (const std::bad_alloc&) {
    s.outOfMemory();
    return {};
  }
}

SectionSave saveSectionRecords(const std::string& sectionFolder, std::vector<RecordBytes> files, Progress& progress,
                               const SectionLock* held) {
  SectionRecordWriter writer(sectionFolder, progress, held);
  for (RecordBytes& f : files)
    if (!writer.add(std::move(f))) return {};
  return writer.finish();
}

bool settleSectionLeftovers(const std::string& databaseFolder, std::string* why) {
  const auto host = platform::toHost(withoutTrailingBackslash(databaseFolder));
  if (!host) return true;
  std::set<std::string> sections;
  std::error_code ec;
  for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only a section's own: "2.~kessik", "2.~kessik-old", "2.~kessik-saving", "2.~kessik-saved".
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos) continue;
    const std::string rest = name.substr(digits);
    if (rest == ".~kessik" || rest == ".~kessik-old" || rest == ".~kessik-saving" || rest == ".~kessik-saved")
      sections.insert(name.substr(0, digits));
  }
  bool ok = true;
  for (const std::string& section : sections) {
    const auto t = treePlaces(withTrailingBackslash(databaseFolder) + section + "\\");
    std::string failed;
    if (t && settleSection(*t, failed)) continue;
    if (why && ok) *why = failed;
    ok = false;
  }
  return ok;
}

std::vector<SaveLeftover> findSaveLeftovers(const std::string& folder) {
  std::vector<SaveLeftover> out;
  const std::string win = withTrailingBackslash(folder);
  if (const auto host = platform::toHost(withoutTrailingBackslash(win))) findBelow(*host, win, out);
  std::sort(out.begin(), out.end(), [](const SaveLeftover& a, const SaveLeftover& b) { return a.path < b.path; });
  return out;
}

std::string leftoverText(const SaveLeftover& l) {
  switch (l.kind) {
    case SaveLeftover::Kind::UnfinishedSave: {
      const std::string section = l.path.substr(0, l.path.rfind(".~kessik-saved")) + "\\";
      return l.path + ru(": сохранение записей раздела ") + section +
             ru(" прервано после того, как состоялось: в разделе старые записи вперемешку с новыми, новые ждут "
                "здесь. Их поставит на место следующая запись в эту базу или её запаковка.");
    }
    case SaveLeftover::Kind::TemporaryFile:
      return l.path + ru(": временный файл прерванной записи; файл ") + l.path.substr(0, l.path.rfind(".~kessik")) +
             ru(" мог остаться старым, а раздел - записанным наполовину. Проверьте его и удалите временный файл.");
    case SaveLeftover::Kind::Other:
      break;
  }
  return l.path + ru(": остаток прерванной записи или распаковки; старые записи на месте. Его уберёт следующая "
                     "запись в эту базу, распаковка или запаковка.");
}

}  // namespace kessik
