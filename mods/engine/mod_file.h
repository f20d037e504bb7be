// A mod: the changes of one source tree against another, section by section,
// as one UTF-8 JSON file (NAME.kmod) that a person can read and that two
// versions of differ by the lines that changed.
//
//   Mod mod = ...;                                   // makeMod (mod_work.h)
//   std::string json = modText(mod);                 // keys in a fixed order
//   ModRead back = readModText(json);                // back.problem empty: back.mod
//
// Records are found by their mask and their place among the records of that
// mask (1 unless masks repeat); the file number is only a hint. Rows are named
// by their key (Row::key); values are the cell texts the editor shows, raw
// and sound-list rows their bytes in hex. In memory the texts are cp1251, as
// everywhere in the library; the file holds them as UTF-8. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editors/engine/schema.h"
#include "editors/engine/sheet.h"

namespace kessik {

constexpr int kModFormat = 1;
// A mod file larger than this is refused before it is read.
constexpr std::uint64_t kModFileLimit = 64ull << 20;

struct ModValue {
  std::string key;  // the row's key
  std::string text;
};

struct ModFieldChange {
  std::string key;
  std::string from, to;
};

// Where a record is: its mask, its place among the records of that mask
// (from 1) and, as a hint, its file number.
struct ModPlace {
  std::string mask;
  int occurrence = 1;
  std::uint64_t fileHint = 0;
};

struct ModChangedRecord {
  ModPlace place;
  std::vector<ModFieldChange> fields;  // in row order
};

struct ModWholeRecord {
  ModPlace place;
  std::vector<ModValue> fields;  // every row, in row order
};

struct ModSection {
  std::string name;         // "items/2"
  std::string fingerprint;  // of the section in the tree the mod was made from (hex)
  std::vector<ModChangedRecord> changed;
  std::vector<ModWholeRecord> added;
  std::vector<ModWholeRecord> removed;
};

struct Mod {
  int format = kModFormat;
  std::string name, version, author, description;
  std::string game = "SINGL";  // SINGL or LMP
  std::string made;            // UTC, "2026-12-12T15:43:01Z"
  std::vector<ModSection> sections;
};

// The file's text: UTF-8 JSON, keys in a fixed order, each change on lines of
// its own.
std::string modText(const Mod& mod);

struct ModRead {
  Mod mod;
  std::string problem;  // cp1251; empty when the mod was read
};
// Reads and checks a mod's text: JSON, its format, the manifest, every
// section known, every row key of its schema, every value one the row's codec
// and rules take, no mask twice where masks are unique. The problem names its
// place (section, mask, key).
ModRead readModText(std::string_view json);
// Reads a mod file (at most kModFileLimit bytes); the problem names the file.
ModRead readModFile(const std::string& path);
// Writes the mod file whole or not at all (replace by rename); the problem
// names the file and the reason, empty when written.
std::string writeModFile(const std::string& path, const Mod& mod);

// A row's value as a mod holds it: the cell text, or for raw and sound-list
// rows the slot's bytes in hex.
bool valueIsBytes(const Row& row);
std::string modValueOf(const Schema& schema, int row, const RecordView& view);
// The section's fingerprint: FNV-1a 64 over each record file's name and
// bytes, in order; 16 hex digits.
std::string sectionFingerprint(const std::vector<SheetRecord>& records);

// A name a mod may have: not empty, no path separator or drive colon.
bool isModName(std::string_view name);

}  // namespace kessik
