// kessik-db fields: the rows of a section's schema, one a line, as a mod or a
// formula names them: the key, the shown name and the codec, in columns.
//   weapon_damage_min  Weapon Damage Min  float32
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editors/schemas/registry.h"
#include "kessik_db.h"
#include "util/cp1251.h"
#include "util/paths.h"

namespace kessik::tool {
namespace {

// The characters of a UTF-8 text (what its column takes on a terminal).
std::size_t characters(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void padTo(std::string& line, std::size_t width, std::size_t shown) { line.append(width - shown + 2, ' '); }

}  // namespace

int commandFields(const std::vector<std::string>& args) {
  // DB/N as --schema takes it: "items/2", "items\2", with or without the last separator.
  std::string folder = args[0];
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const Schema* schema = findSchema(withTrailingBackslash(folder));
  if (!schema) {
    std::fprintf(stderr, "Схема раздела %s неизвестна (список: kessik-db --help).\n", args[0].c_str());
    return ExitUsage;
  }
  std::vector<std::string> names;
  std::size_t keyWidth = 0, nameWidth = 0;
  for (const Row& r : schema->rows) {
    names.push_back(cp1251ToUtf8(r.name));
    keyWidth = std::max(keyWidth, r.key.size());
    nameWidth = std::max(nameWidth, characters(names.back()));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Row& r = schema->rows[i];
    std::string line = r.key;
    padTo(line, keyWidth, r.key.size());
    line += names[i];
    padTo(line, nameWidth, characters(names[i]));
    line += codecName(r.codec);
    std::fprintf(stdout, "%s\n", line.c_str());
  }
  return ExitOk;
}

}  // namespace kessik::tool
