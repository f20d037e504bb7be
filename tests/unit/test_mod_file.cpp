// The mod file: written with its keys in a fixed order and read back as it
// was; every bad input refused with its place named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record.h"
#include "editors/schemas/registry.h"
#include "editors/schemas/sample.h"
#include "mods/engine/mod_file.h"
#include "util/cp1251.h"

namespace {

using namespace kessik;

// A record of the schema's samples as a mod holds it whole.
ModWholeRecord sampleWhole(const Schema& schema, int k, const std::string& mask) {
  TZapisBaziZm record;
  const std::string bytes = sampleRecord(schema, k, mask).bytes;
  // The sample's bytes are parsed with their length given explicitly, so bytes such as zeros
  // inside fields count toward the record.
  record.Parse(bytes, static_cast<std::int64_t>(bytes.size()));
  const RecordView view = decodeRecord(schema, record);
  // The mask is row 0's decoded text, taken with occurrence 1. The sample number k goes into the
  // third place of the record's identity.
  ModWholeRecord out{{view.texts[0], 1, static_cast<std::uint64_t>(k)}, {}};
  // Each schema row becomes one field keyed by its row key, in schema order, so the mod holds the
  // record whole.
  for (std::size_t i = 0; i < schema.rows.size(); ++i)
    out.fields.push_back({schema.rows[i].key, modValueOf(schema, static_cast<int>(i), view)});
  return out;
}

// Materials: a float row, a raw row (hex) and unique masks.
Mod sampleMod() {
  // The schema is looked up by its folder, with backslashes. The mod names the same section
  // "items/1", with a slash.
  const Schema& materials = *findSchema("items\\1\\");
  Mod mod;
  mod.name = "Test";
  mod.author = ru("Автор");
  mod.made = "2026-01-02T03:04:05Z";
  ModSection s;
  s.name = "items/1";
  s.fingerprint = "0123456789abcdef";
  // A change to the record masked "Stone", occurrence 1, moves general_price from "0,5" to "7,5";
  // floats are written with a decimal comma.
  s.changed.push_back({{"Stone", 1, 2}, {{"general_price", "0,5", "7,5"}}});
  s.added.push_back(sampleWhole(materials, 2, "Added"));
  // The removed record is sample 1 with an empty mask argument. The added one is sample 2 with the
  // mask "Added", so the masks stay unique.
  s.removed.push_back(sampleWhole(materials, 1, ""));
  mod.sections.push_back(s);
  return mod;
}

// Only the first occurrence is replaced. A missing pattern fails the test, but the text comes back
// unchanged so the other cases still run.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

TEST(ModFile, WritesInAFixedOrderAndReadsBackTheSame) {
  const std::string text = modText(sampleMod());
  // The manifest first, its keys in their order; a change's lines together.
  const std::vector<std::string> order = {"\"manifest\"", "\"format\": 1", "\"name\": \"Test\"", "\"version\"",
                                          "\"author\": \"Автор\"", "\"description\"", "\"game\": \"SINGL\"",
                                          "\"made\"", "\"fingerprints\"", "\"sections\"", "\"changed\"",
                                          "\"added\"", "\"removed\""};
  // Each key is searched from where the previous one was found, so a key that comes earlier than
  // the listed order is not found and stops the test.
  std::size_t last = 0;
  for (const auto& key : order) {
    const std::size_t at = text.find(key, last);
    ASSERT_NE(at, std::string::npos) << key << "\n" << text;
    last = at;
  }
  // The exact indentation and line breaks are checked, so a change's "from" and "to" stay on
  // consecutive lines under their row key.
  EXPECT_NE(text.find("\"general_price\": {\n              \"from\": \"0,5\",\n              \"to\": \"7,5\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"unknown2\": \"00000000\""), std::string::npos) << text;  // a raw row as hex

  const ModRead back = readModText(text);
  ASSERT_EQ(back.problem, "");
  EXPECT_EQ(back.mod.author, ru("Автор"));
  EXPECT_EQ(back.mod.sections.at(0).fingerprint, "0123456789abcdef");
  // Writing back what was read must give exactly the same text, which proves that reading loses
  // nothing.
  EXPECT_EQ(modText(back.mod), text);
}

TEST(ModFile, RefusesBadInputNamingThePlace) {
  const std::string good = modText(sampleMod());
  struct Case {
    const char* what;
    std::string text;
    const char* problem;  // UTF-8, a part of the message
  };
  // Each bad text is the good text with one edit. A case that corrupts it some other way would not
  // name the place the test expects.
  const Case cases[] = {
      {"not JSON", good.substr(0, good.size() / 2), "не JSON"},
      {"a newer format", replaced(good, "\"format\": 1", "\"format\": 2"), "более новой версией программы (формат 2"},
      {"a format that is no number", replaced(good, "\"format\": 1", "\"format\": \"1\""), "format — не целое число"},
      {"an unknown game", replaced(good, "\"SINGL\"", "\"MP\""), "game «MP» — ожидается SINGL или LMP"},
      {"a name with a path separator", replaced(good, "\"name\": \"Test\"", "\"name\": \"..\\\\Test\""),
       "name «..\\Test» — пустое или с разделителем пути"},
      {"a text cp1251 cannot hold", replaced(good, "\"Автор\"", "\"\\u4e2d\""), "author — знак, которого нет"},
      {"an unknown section", replaced(good, "\"items/1\": {", "\"items/9\": {"), "раздел items/9 неизвестен"},
      {"a section name with a backslash", replaced(good, "\"items/1\": {", "\"items\\\\1\": {"), "неизвестен"},
      {"an unknown row key", replaced(good, "\"general_price\": {", "\"price\": {"),
       "items/1: «Stone»: price: такого поля в разделе нет"},
      {"a value the codec refuses", replaced(good, "\"to\": \"7,5\"", "\"to\": \"много\""),
       "items/1: «Stone»: general_price: to: «много» — "},
      {"raw bytes that are no hex", replaced(good, "\"unknown2\": \"00000000\"", "\"unknown2\": \"0g\""),
       "unknown2: «0g» — не байты в шестнадцатеричной записи"},
      {"a repeated mask where masks are unique",
       replaced(good, "\"mask\": \"Stone\",", "\"mask\": \"Stone\", \"occurrence\": 2,"),
       "items/1: «Stone» #2: маска в этом разделе неповторима"},
      {"a whole record short of a row", replaced(good, "\"unknown2\": \"00000000\",", ""),
       "«Added»: unknown2: нет значения (запись даётся целиком)"},
      {"a change without fields", replaced(good, "\"general_price\": {", "\"x\": 1, \"general_price\": {"),
       "«Stone»: x: такого поля"},
      {"sections that are no object", replaced(good, "\"sections\": {", "\"sections\": [], \"x\": {"),
       "sections — не объект"},
  };
  // The problem is cp1251 and is compared after conversion to UTF-8. Only a part of the message
  // has to match, so the wording around the named place can change.
  for (const Case& c : cases) {
    const ModRead r = readModText(c.text);
    EXPECT_NE(cp1251ToUtf8(r.problem).find(c.problem), std::string::npos)
        << c.what << ": " << cp1251ToUtf8(r.problem);
  }
}
