// Making a mod of two source trees and checking mods against a tree.
//
//   MadeMod made = makeMod("C:\\base\\", "C:\\modded\\", manifest, {});   // made.mod.sections
//   for (auto& line : checkMods("C:\\src\\", {modA, modB})) print(line.text);
//
// Records are matched as `kessik-db diff` matches them (compareSection); a
// changed or removed record is named by its mask and its place among the
// records of that mask in the base tree, an added one by its place in the
// modded tree. Texts are cp1251. Qt-free.
#pragma once

#include <string>
#include <vector>

#include "mods/engine/mod_file.h"

namespace kessik {

struct MadeMod {
  Mod mod;          // the manifest given, the date, and a section per section that changed
  int changes = 0;  // changed fields, added and removed records
  std::vector<std::string> notes;  // sections only one tree has (a mod cannot carry them)
};
// The changes of the modded tree against the base, in the sections both
// roots have (only those of `schemaFolders` when given: "items\2\").
MadeMod makeMod(const std::string& baseRoot, const std::string& moddedRoot, const Mod& manifest,
                const std::vector<std::string>& schemaFolders);

enum class ModVerdict { Applies, Present, Conflict, Note };
struct ModCheckLine {
  ModVerdict verdict = ModVerdict::Applies;
  std::string text;  // "MOD: items/2 «mask»: key: ..." (cp1251)
};
// One line per change of each mod, in order: would apply, already there, or
// a conflict (a value that is neither from nor to, a record to change or
// remove missing or different, a record to add whose mask is taken, two mods
// setting one field to different values). A section whose fingerprint
// differs from the mod's is named (a Note), not refused.
std::vector<ModCheckLine> checkMods(const std::string& root, const std::vector<Mod>& mods);

}  // namespace kessik
