// Saving a set of changed record files of one section folder, all or
// nothing: the road of an import, of a whole-tree import, and of a table
// window's "Сохранить всё".
//
//   SectionLock lock("C:\\src\\prints\\2\\");            // optional: held over several steps
//   SectionSave r = saveSectionRecords("C:\\src\\prints\\2\\",
//                                      {{"0000001.zap", bytes1}, {"0000007.zap", bytes7}});
//   if (!r.ok) ...                                       // its message was shown
//
// Every writer of a section holds the lock of its database folder (the
// section folder's parent), the same lock unpacking and packing hold, so no
// two of them work on one database at once.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/node.h"
#include "core/progress.h"
#include "platform/host.h"

namespace kessik {

// The lock of the database folder that holds a section folder, taken
// without waiting and held while the object lives. Not held when another
// run (an unpack, a pack, an import, another window's save) works on that
// database; where no lock file can be made (a read-only source tree) it
// counts as held, as nothing can be written there anyway. Once taken, what
// interrupted saves left in the database is put right
// (settleSectionLeftovers), so the holder reads every section whole; not
// held when that fails.
class SectionLock {
 public:
  explicit SectionLock(const std::string& sectionFolder);
  SectionLock(const SectionLock&) = delete;
  SectionLock& operator=(const SectionLock&) = delete;
  bool held() const { return held_; }
  // The database folder, with a trailing backslash.
  const std::string& databaseFolder() const { return databaseFolder_; }
  static std::string databaseFolderOf(const std::string& sectionFolder);
  // Why it is not held ("Папка D сейчас занята другим процессом ...", or
  // why an interrupted save could not be put right), for a refusal.
  const std::string& busyText() const { return refusal_; }

 private:
  std::string databaseFolder_;
  std::string refusal_;
  std::optional<platform::FileLock> lock_;
  bool held_ = false;
};

// A record file of a section and the bytes it is to hold.
struct RecordBytes {
  std::string file;  // "0000001.zap": a name in the section folder (a new name makes a new file)
  ByteString bytes;
};

// Every save is all or nothing, whatever the folder holds. At most this many
// files (and any number where the section cannot be built anew, below) are
// staged whole and synced in "2.~kessik-saving\" beside the section folder;
// one rename of that folder to "2.~kessik-saved\" is the moment the save
// takes place, and each staged file is then renamed over its record. A kill
// or a power cut before that rename leaves the old records (the staged files
// go with the next settling), after it the new ones (the next settling
// renames what is still staged). More files build the section anew beside
// its folder ("2.~kessik\": the unchanged files and links linked, or copied
// where the file system has no links, the changed ones written), sync it and
// swap it in whole. A link in the folder is carried as a link, never
// followed; an entry that cannot be carried (a pipe on a file system without
// links) sends the save down the staged road.
inline constexpr std::size_t kFewRecordFiles = 8;

struct SectionSave {
  bool ok = false;
  // Files that hold their new bytes now: all of them when ok, none on a
  // failure before the save took place; after it (a rename that failed) the
  // ones in place, the rest put in place by the next settling.
  std::size_t written = 0;
};

// Writes the files into the section folder (which must exist), all or
// nothing as above, after putting right what an interrupted save left beside
// it. Takes the section's lock unless the caller holds it already (held).
// Failures are shown through the notifier (one message, naming the file or
// folder and the reason); a refusal (the lock busy, no such folder, a name
// that is no file name of the folder, a name that is a folder) changes
// nothing.
SectionSave saveSectionRecords(const std::string& sectionFolder, std::vector<RecordBytes> files,
                               Progress& progress = noProgress(), const SectionLock* held = nullptr);

// The same save fed a record at a time, for a run that builds many records
// and should hold no more than one of them: the first kFewRecordFiles are
// held and, when no more come, staged as above; from the next one on each
// record is written into the new section beside the folder as it comes, the
// unchanged entries carried in by finish(). Nothing is visible in the
// section before finish() succeeds: a writer dropped unfinished, or one
// whose add() failed, removes what it built.
//
//   SectionRecordWriter w("C:\\src\\prints\\2\\", progress, &lock);
//   for (...) if (!w.add({file, bytes})) break;           // its message was shown
//   SectionSave r = w.finish();                          // not ok after a failed add
class SectionRecordWriter {
 public:
  explicit SectionRecordWriter(const std::string& sectionFolder, Progress& progress = noProgress(),
                               const SectionLock* held = nullptr);
  ~SectionRecordWriter();
  SectionRecordWriter(const SectionRecordWriter&) = delete;
  SectionRecordWriter& operator=(const SectionRecordWriter&) = delete;
  // False when the record is refused or could not be written (shown as
  // saveSectionRecords shows it); every later call then does nothing.
  bool add(RecordBytes file);
  // How many records were added.
  std::size_t count() const;
  SectionSave finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// What interrupted saves of sections left inside a database folder
// ("2.~kessik\", "2.~kessik-old\", "2.~kessik-saving\", "2.~kessik-saved\"),
// put right: an unfinished new section or staged save goes, a save that took
// place is finished. Every writer of the database and packing call it, under
// the database's lock. False when something could not be put right, with
// the reason in why (when given).
bool settleSectionLeftovers(const std::string& databaseFolder, std::string* why = nullptr);

// What an interrupted write left below a folder, at any depth (links are not
// entered): every entry with ".~kessik" in its name but a lock file.
struct SaveLeftover {
  enum class Kind {
    UnfinishedSave,  // "2.~kessik-saved\": the section holds old and new records until it is settled
    TemporaryFile,   // "0000003.zap.~kessik" in a folder: a write cut short; its record may be old or new
    Other,           // a new or old tree, a staged save: the old records stand
  };
  Kind kind = Kind::Other;
  std::string path;  // Windows path (a folder's with a trailing backslash)
};
std::vector<SaveLeftover> findSaveLeftovers(const std::string& folder);
// One line for it, naming the path first (for check and for refusals).
std::string leftoverText(const SaveLeftover& leftover);

}  // namespace kessik
