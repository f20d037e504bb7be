/*
 * Implements the host layer on Win32. It converts between Windows path strings in code page 1251
 * and wide host paths, reads whole files or their heads, and removes links and folder trees.
 * ReplacingFile writes into an exclusively opened temporary file beside the target. Its commit
 * flushes and closes that file, then renames it over the target with write-through; discard or the
 * destructor deletes the temporary instead. Writes, renames, links, new folders and syncs are
 * reported to the durability observer when one is set, and failures are recorded through
 * noteFailure. FileLock holds an unshared delete-on-close handle, and FolderReader and
 * FolderWriter handle named files in one folder.
 */
#include <windows.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/host.h"
#include "util/crashpoint.h"
#include "util/paths.h"

namespace fs = std::filesystem;

namespace kessik::platform {

// Works in two passes: the first call, with no buffer, returns the UTF-16 length, and the second
// fills a string of exactly that size. Empty input returns at once because a zero-length
// conversion reports failure rather than 0.
std::wstring widen(std::string_view cp1251) {
  if (cp1251.empty()) return {};
  int n = MultiByteToWideChar(1251, 0, cp1251.data(), static_cast<int>(cp1251.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(1251, 0, cp1251.data(), static_cast<int>(cp1251.size()), out.data(), n);
  return out;
}

// WC_NO_BEST_FIT_CHARS stops a character with no code-page form from turning into a lookalike.
// Such a character sets usedDefault instead, so the whole result is nullopt rather than a
// different name.
std::optional<std::string> narrow(const std::wstring& w) {
  if (w.empty()) return std::string();
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, &usedDefault);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                      &usedDefault);
  if (usedDefault) return std::nullopt;
  return out;
}

// Does nothing on this host, because Windows paths pass through toHost unchanged.
void reloadDriveMap() {}

std::optional<fs::path> toHost(std::string_view windowsPath) {
  // A relative path would be resolved against the process's current folder;
  // a bare "C:" would mean the current folder of drive C.
  if (!isAbsoluteWindowsPath(windowsPath)) return std::nullopt;
  // A two-character absolute path is a bare drive such as "C:"; appending the backslash gives
  // "C:\", the drive's root.
  if (windowsPath.size() == 2) return fs::path(widen(std::string(windowsPath) + "\\"));
  return fs::path(widen(windowsPath));
}

std::optional<std::string> fromHost(const fs::path& hostPath) {
  std::error_code ec;
  // A relative host path is resolved against the current folder; if that fails, the result is
  // nullopt.
  fs::path abs = hostPath.is_absolute() ? hostPath : fs::absolute(hostPath, ec);
  if (ec) return std::nullopt;
  std::wstring w = abs.native();
  // Slashes are turned into backslashes so the result is in Windows form.
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return narrow(w);
}

std::optional<std::string> nameFromHost(const fs::path& name) { return narrow(name.native()); }

// Returns the input unchanged when GetShortPathNameW fails (for example, when the path does not
// exist) or when the short form cannot be narrowed.
std::string shortPath(std::string_view windowsPath) {
  std::wstring w = widen(windowsPath);
  DWORD n = GetShortPathNameW(w.c_str(), nullptr, 0);
  if (n == 0) return std::string(windowsPath);
  std::wstring out(n, L'\0');
  // The sizing call counts the terminator and this call does not, so the resize trims it: a
  // 20-character short path sizes as 21 and fills 20.
  n = GetShortPathNameW(w.c_str(), out.data(), n);
  out.resize(n);
  auto s = narrow(out);
  return s ? *s : std::string(windowsPath);
}

// Replaces every attribute with archive alone, which clears read-only, hidden and system.
bool setPlainAttributes(const fs::path& host) {
  return SetFileAttributesW(host.c_str(), FILE_ATTRIBUTE_ARCHIVE) != 0;
}

bool isReadOnly(const fs::path& host) {
  DWORD a = GetFileAttributesW(host.c_str());
  // A missing file reads as not read-only.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

// The attributes of the entry itself: a link is not followed by them.
bool isLink(const fs::path& host) {
  DWORD a = GetFileAttributesW(host.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool removeLink(const fs::path& host) {
  DWORD a = GetFileAttributesW(host.c_str());
  // A missing entry, or one that is not a link, is left untouched and gives false.
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  // A link to a folder (a junction too) goes as a folder entry; the folder
  // it points to is not touched.
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(host.c_str()) != 0 : DeleteFileW(host.c_str()) != 0;
}

namespace {

// A file opened for reading, sharing reads and writes; nothing, with the
// status, when it is missing, a folder, or cannot be opened.
HANDLE openForReading(const fs::path& host, ReadStatus& status) {
  DWORD a = GetFileAttributesW(host.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) {
    // A missing path records the host's error and a folder records IsFolder; both report Missing.
    noteFailure(a == INVALID_FILE_ATTRIBUTES ? lastHostError() : failureOf(Failure::IsFolder));
    status = ReadStatus::Missing;
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = CreateFileW(host.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) noteFailure(lastHostError());
  status = h == INVALID_HANDLE_VALUE ? ReadStatus::CannotOpen : ReadStatus::Ok;
  return h;
}

}  // namespace

// Refuses a missing path, a non-folder, or a folder that is itself a link, so the recursion never
// passes through a junction. It keeps going after failures and returns true only when every entry
// and the folder itself are gone.
bool removeFolderTree(const fs::path& folder) {
  DWORD a = GetFileAttributesW(folder.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  bool ok = true;
  WIN32_FIND_DATAW found;
  // If the listing cannot start, the loop is skipped and RemoveDirectoryW decides the result.
  HANDLE find = FindFirstFileW((folder / L"*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const fs::path entry = folder / name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Each removal runs before ok is tested, so one failure does not skip the remaining
        // entries.
        ok = removeLink(entry) && ok;
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ok = removeFolderTree(entry) && ok;
      } else {
        // A read-only file refuses DeleteFileW, so its flag is cleared first.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
        ok = DeleteFileW(entry.c_str()) && ok;
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  return RemoveDirectoryW(folder.c_str()) && ok;
}

// Returns Ok with the whole contents. It returns CannotOpen when the size cannot be read, exceeds
// largest, or a read fails. On every non-Ok return, data is empty.
ReadStatus readWholeFile(const fs::path& host, std::string& data, std::uint64_t largest) {
  data.clear();
  ReadStatus status;
  HANDLE h = openForReading(host, status);
  if (h == INVALID_HANDLE_VALUE) return status;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) {
    noteFailure(lastHostError());
    CloseHandle(h);
    return ReadStatus::CannotOpen;
  }
  // A file of exactly largest bytes is still read.
  if (static_cast<std::uint64_t>(size.QuadPart) > largest) {
    noteFailure(failureOf(Failure::FileTooLarge));
    CloseHandle(h);
    return ReadStatus::CannotOpen;
  }
  try {
    data.resize(static_cast<std::size_t>(size.QuadPart));
  } catch (...) {
    // Too little memory throws, as anywhere; the file is closed first.
    CloseHandle(h);
    throw;
  }
  std::size_t got = 0;
  while (got < data.size()) {
    // Caps each read at 1 GiB so the count fits a DWORD; a 3 GiB file takes three calls.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - got, 1u << 30));
    DWORD n = 0;
    // Half a file is no file: a read error fails the whole read.
    if (!ReadFile(h, data.data() + got, chunk, &n, nullptr)) {
      noteFailure(lastHostError());
      CloseHandle(h);
      data.clear();
      return ReadStatus::CannotOpen;
    }
    // A zero-byte read means the file ended early, for example after shrinking; data is cut at 175
    // to the bytes actually read.
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  CloseHandle(h);
  return ReadStatus::Ok;
}

// Makes one ReadFile call for up to count bytes; a shorter file gives fewer bytes, and a failed
// read leaves data empty.
ReadStatus readFileHead(const fs::path& host, std::size_t count, std::string& data) {
  data.clear();
  ReadStatus status;
  HANDLE h = openForReading(host, status);
  if (h == INVALID_HANDLE_VALUE) return status;
  data.resize(count);
  DWORD n = 0;
  const bool ok = ReadFile(h, data.data(), static_cast<DWORD>(count), &n, nullptr) != 0;
  if (!ok) noteFailure(lastHostError());
  data.resize(ok ? n : 0);
  CloseHandle(h);
  return ok ? ReadStatus::Ok : ReadStatus::CannotOpen;
}

namespace {

bool writeHandle(HANDLE h, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(h, data.data() + done, chunk, &n, nullptr)) {
      noteFailure(lastHostError());
      return false;
    }
    // A write that succeeds with zero bytes would loop forever, so it is recorded as IoError.
    if (n == 0) {
      noteFailure(failureOf(Failure::IoError));
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace

namespace {

// The name is the target plus kTemporarySuffix; attempt 0 adds no number, so attempt 3 gives
// target + suffix + "3".
fs::path temporaryName(const fs::path& target, int attempt) {
  fs::path t = target;
  t += std::string(kTemporarySuffix);
  if (attempt) t += std::to_wstring(attempt);
  return t;
}

constexpr int kTemporaryNames = 100;

HANDLE handleOf(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

ReplacingFile::ReplacingFile(const fs::path& target) : target_(target) {
  DWORD a = GetFileAttributesW(target.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
    fail(failureOf(Failure::IsFolder));
    return;
  }
  // Leftovers of interrupted writers, up to the first free name. A live
  // writer opened its temporary file without sharing: it cannot be deleted.
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    const fs::path candidate = temporaryName(target, attempt);
    // Cleanup stops at the first name that does not exist.
    if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    DeleteFileW(candidate.c_str());
  }
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    const fs::path candidate = temporaryName(target, attempt);
    // Share mode 0 with CREATE_NEW fails on a name that exists or is held. Those errors move on to
    // the next name, and any other error fails at once.
    HANDLE h = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD e = GetLastError();
      if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS || e == ERROR_SHARING_VIOLATION) continue;
      fail(hostError(e));
      return;
    }
    temp_ = candidate;
    // The handle is stored as an integer; discard and commit treat -1 as no open file.
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return;
  }
  // Every temporary name is held by another writer.
  fail(failureOf(Failure::InUse));
}

ReplacingFile::~ReplacingFile() { discard(); }

// Can be called repeatedly. Because commit sets handle_ to -1, the destructor does not delete a
// file that has already been renamed into place.
void ReplacingFile::discard() {
  if (handle_ == -1) return;
  CloseHandle(handleOf(handle_));
  DeleteFileW(temp_.c_str());
  handle_ = -1;
}

bool ReplacingFile::writeOut(std::string_view data) { return writeHandle(handleOf(handle_), data); }

// written_ is taken as the end of the file; the pointer returns there even after a failed write.
bool ReplacingFile::writeOutAt(std::uint64_t offset, std::string_view data) {
  // Back to the end afterwards, where the next piece goes.
  LARGE_INTEGER at, end;
  at.QuadPart = static_cast<LONGLONG>(offset);
  end.QuadPart = static_cast<LONGLONG>(written_);
  HANDLE h = handleOf(handle_);
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) {
    noteFailure(lastHostError());
    return false;
  }
  const bool ok = writeHandle(h, data);
  if (!SetFilePointerEx(h, end, nullptr, FILE_BEGIN)) {
    // A failed return to the end records its own error only when the write itself succeeded, so
    // the first failure is the one kept.
    if (ok) noteFailure(lastHostError());
    return false;
  }
  return ok;
}

bool ReplacingFile::commit() {
  // After a failed constructor or a discard, this repeats the stored error.
  if (handle_ == -1) return fail(error_);
  bool ok = flush();
  crashPoint("save-temp");
  if (auto* o = durabilityObserver()) o->wrote(temp_);
  // On the disk before its name is.
  if (ok && !FlushFileBuffers(handleOf(handle_))) ok = fail(lastHostError());
  if (ok) {
    if (auto* o = durabilityObserver()) o->syncedFile(temp_);
  }
  // The handle is closed in every case; a close error counts only when nothing failed earlier.
  // Setting -1 afterwards prevents a second close in the destructor.
  if (!CloseHandle(handleOf(handle_)) && ok) ok = fail(lastHostError());
  handle_ = -1;
  if (ok && !renameDurably(temp_, target_)) ok = fail(lastFailure());
  // On any failure the temporary file is deleted and the target is left as it was.
  if (!ok) DeleteFileW(temp_.c_str());
  return ok ? true : fail(error_);
}

bool makeFolder(const fs::path& folder) {
  // Fails when the folder already exists or its parent is missing.
  if (!CreateDirectoryW(folder.c_str(), nullptr)) {
    noteFailure(lastHostError());
    return false;
  }
  if (auto* o = durabilityObserver()) o->madeFolder(folder);
  return true;
}

// The names of a folder go to the disk with the file system's log: renames
// are made with write-through, and each file's flush carries its own entry.
bool syncFolder(const fs::path& folder) {
  if (auto* o = durabilityObserver()) o->syncedFolder(folder);
  return true;
}

namespace {

bool flushFile(const fs::path& file) {
  // Opens with full sharing so files that others hold open can still be flushed; FlushFileBuffers
  // needs write access. Failures here are not noted.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = FlushFileBuffers(h) != 0;
  return CloseHandle(h) && ok;
}

// Every file below a folder (links are not entered).
bool flushEachBelow(const fs::path& folder) {
  bool ok = true;
  std::error_code ec;
  // An iterator error ends the walk and makes the result false.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (isLink(it->path())) continue;
    std::error_code st;
    // An entry whose status cannot be read is treated as a file and flushed.
    if (it->is_directory(st)) ok = flushEachBelow(it->path()) && ok;
    else ok = flushFile(it->path()) && ok;
  }
  return !ec && ok;
}

}  // namespace

bool syncTree(const fs::path& folder) {
  if (!flushEachBelow(folder)) return false;
  // The observer hears of the tree only when every file was flushed.
  if (auto* o = durabilityObserver()) o->syncedTree(folder);
  return true;
}

// Does nothing on this host.
void flushAhead(const fs::path&) {}

bool renameDurably(const fs::path& from, const fs::path& to) {
  // Replaces an existing target. Write-through makes the call return only once the move is on
  // disk, which is why the folders are reported synced with no separate sync.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    noteFailure(lastHostError());
    return false;
  }
  if (auto* o = durabilityObserver()) {
    o->renamed(from, to);
    o->syncedFolder(to.parent_path());
    // A move between folders changes the entries of both folders.
    if (from.parent_path() != to.parent_path()) o->syncedFolder(from.parent_path());
  }
  return true;
}

bool linkFile(const fs::path& existing, const fs::path& newName) {
  // An existing name that is a link gives false; no failure is noted on either false return.
  if (isLink(existing) || !CreateHardLinkW(newName.c_str(), existing.c_str(), nullptr)) return false;
  if (auto* o = durabilityObserver()) o->linked(newName);
  return true;
}

// Always reports that no exchange took place.
bool exchangeFolders(const fs::path&, const fs::path&) { return false; }

// Opened without sharing: a second opener fails while the holder lives, and
// the system closes the handle (and deletes the file) when the holder ends.
FileLock::FileLock(const fs::path& lockFile) : file_(lockFile) {
  const DWORD a = GetFileAttributesW(lockFile.c_str());
  // A folder or link at the lock path is Blocked without any attempt to open it.
  if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    state_ = State::Blocked;
    return;
  }
  HANDLE h = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_SHARING_VIOLATION) state_ = State::Busy;
    // Only these errors set a state; any other leaves state_ as it was.
    if (e == ERROR_FILENAME_EXCED_RANGE || e == ERROR_INVALID_NAME) state_ = State::Blocked;
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  state_ = State::Held;
}

FileLock::~FileLock() {
  // Closing the delete-on-close handle also removes the lock file.
  if (handle_ != -1) CloseHandle(handleOf(handle_));
}

FolderWriter::FolderWriter(const fs::path& folder) : folder_(folder) {}

FolderWriter::~FolderWriter() = default;

bool FolderWriter::write(const fs::path& name, std::string_view data) {
  // CREATE_ALWAYS truncates an existing file; nothing is flushed here.
  HANDLE h = CreateFileW((folder_ / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    noteFailure(lastHostError());
    return false;
  }
  bool ok = writeHandle(h, data);
  if (!CloseHandle(h) && ok) {
    noteFailure(lastHostError());
    ok = false;
  }
  // Reported to the observer even when the write failed.
  if (auto* o = durabilityObserver()) o->wrote(folder_ / name);
  return ok;
}

FolderReader::FolderReader(const fs::path& folder, std::uint64_t largest) : folder_(folder), largest_(largest) {
  DWORD a = GetFileAttributesW(folder.c_str());
  // No handle is opened: 0 marks an existing folder and -1 anything else, and only isOpen reads
  // it.
  handle_ = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? 0 : -1;
}

FolderReader::~FolderReader() = default;

bool FolderReader::isOpen() const { return handle_ >= 0; }

// Appends to data rather than replacing it; a failed read adds nothing. Each file is limited to
// largest_ bytes.
ReadStatus FolderReader::read(const std::string& name, std::string& data) const {
  std::string one;
  const ReadStatus status = readWholeFile(folder_ / name, one, largest_);
  data += one;
  return status;
}

fs::path programFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // A truncated name returns the full buffer size, so the buffer doubles and the call is
    // retried: 260 becomes 520.
    if (n < buf.size()) { buf.resize(n); break; }
    buf.resize(buf.size() * 2);
  }
  return fs::path(buf).parent_path();
}

}  // namespace kessik::platform
