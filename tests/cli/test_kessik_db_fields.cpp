// kessik-db fields, run as a child process: the rows of every schema by key,
// shown name and codec, and the refusals.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editors/schemas/registry.h"
#include "support/child_process.h"
#include "support/testenv.h"
#include "util/cp1251.h"

using kessik::test::ChildRun;

namespace {

// Each test starts from the temporary drive the TempDrive base sets up, and every command runs as
// a separate kessik-db process there.
class Fields : public kessik::test::TempDrive {
 protected:
  // Runs the kessik-db binary with these arguments in root_ and returns its exit status with
  // stdout and stderr captured separately.
  ChildRun db(std::vector<std::string> args) { return kessik::test::runChild(KESSIK_DB_EXE, std::move(args), root_); }
};

// std::getline drops each '\n', so output ending in a newline gives no empty last entry, and the
// line count equals the row count.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The column (in characters) at which the last field of a line starts.
std::size_t lastColumn(const std::string& utf8) {
  // Counts characters, not bytes, and remembers the column of each character that follows a space;
  // the last one kept is where the codec starts. For example, in "ab  cd" the 'c' is at column 4.
  std::size_t column = 0, last = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) add no column, so a two-byte Cyrillic letter counts as
    // one column.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (utf8[i] != ' ' && i > 0 && utf8[i - 1] == ' ') last = column;
    ++column;
  }
  return last;
}

}  // namespace

// All four spellings of the section (either slash, with or without a trailing separator) must give
// the same output byte for byte.
TEST_F(Fields, PrintsKeyNameAndCodecInColumns) {
  const std::string prints =
      "terrain_type                    TerrainType                     name\n"
      "clear_weather_opacity           Clear Weather Opacity           float32\n"
      "clear_weather_lifetime          Clear Weather Lifetime          ticks15\n"
      "clear_weather_fadeout           Clear Weather Fadeout           ticks15\n"
      "weather_precipitation_opacity   Weather Precipitation Opacity   float32\n"
      "weather_precipitation_lifetime  Weather Precipitation Lifetime  ticks15\n"
      "weather_precipitation_fadeout   Weather Precipitation Fadeout   ticks15\n";
  // The forms --schema takes.
  for (const char* name : {"prints/1", "prints/1/", "prints\\1", "prints\\1\\"}) {
    ChildRun r = db({"fields", name});
    EXPECT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(r.out, prints) << name;
    EXPECT_EQ(r.err, "") << name;
  }
  // Russian in a shown name takes one column per letter.
  ChildRun materials = db({"fields", "items/1"});
  ASSERT_EQ(materials.status, 0);
  const auto lines = linesOf(materials.out);
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[3], "unknown1                Unknown1 (точно UnsLong)      int32");
  // If padding counted bytes, the Cyrillic name in row 3 would move its codec column away from the
  // first line's.
  for (const std::string& line : lines) EXPECT_EQ(lastColumn(line), lastColumn(lines[0])) << line;
}

// Every section: one line per row, in row order, with the row's own key,
// shown name and codec.
TEST_F(Fields, ListsEveryRowOfEverySection) {
  for (const kessik::SectionEntry& e : kessik::sections()) {
    // Turns a registry folder such as "prints\\1\\" into "prints/1" by dropping the trailing
    // separator and replacing the first backslash.
    std::string name = e.folder.substr(0, e.folder.size() - 1);
    name[name.find('\\')] = '/';
    SCOPED_TRACE(name);
    ChildRun r = db({"fields", name});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), e.schema.rows.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const kessik::Row& row = e.schema.rows[i];
      const std::string& line = lines[i];
      // The key and codec contain no spaces, so the first and last spaces mark their ends; the
      // shown name between them may contain spaces.
      const std::size_t keyEnd = line.find(' '), codecAt = line.rfind(' ') + 1;
      EXPECT_EQ(line.substr(0, keyEnd), row.key);
      EXPECT_EQ(line.substr(codecAt), kessik::codecName(row.codec)) << line;
      const std::size_t nameAt = line.find_first_not_of(' ', keyEnd);
      const std::size_t nameEnd = line.find_last_not_of(' ', codecAt - 1) + 1;
      // The registry holds names in cp1251, but the program prints UTF-8.
      EXPECT_EQ(line.substr(nameAt, nameEnd - nameAt), kessik::cp1251ToUtf8(row.name)) << line;
    }
  }
}

TEST_F(Fields, AnUnknownSectionIsAUsageError) {
  // An unknown database, an unknown number, a missing or extra part, or an empty name must each
  // exit 2 with nothing on stdout.
  for (const char* name : {"nosuch/7", "items/9", "items", "items/2/x", ""}) {
    ChildRun r = db({"fields", name});
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_NE(r.err.find("неизвестна"), std::string::npos) << name << ": " << r.err;
  }
  EXPECT_EQ(db({"fields"}).status, 2);
  EXPECT_EQ(db({"fields", "items/2", "items/3"}).status, 2);
  EXPECT_EQ(db({"fields", "--bogus"}).status, 2);
  ChildRun help = db({"--help"});
  EXPECT_NE(help.out.find("fields DB/N"), std::string::npos);
  // Asking for help on the subcommand counts as success, not as a usage error.
  EXPECT_EQ(db({"fields", "--help"}).status, 0);
}
