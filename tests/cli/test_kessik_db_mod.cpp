// kessik-db mod, run as a child process: a mod made of two sample trees,
// shown, and checked against the tree it was made from, the modded tree, a
// tree changed since, and beside a second mod that sets a field otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/sample_root.h"

namespace fs = std::filesystem;
using kessik::test::fileContents;

namespace {

class Mod : public kessik::test::SampleRoot {
 protected:
  void SetUp() override {
    SampleRoot::SetUp();
    fs::copy(root(), root_ / "base", fs::copy_options::recursive);
    fs::copy(root_ / "base", root_ / "modded", fs::copy_options::recursive);
  }
  // Replaces the first `from` of a file with `to`.
  void edit(const std::string& rel, const std::string& from, const std::string& to) const {
    std::string text = fileContents(root_ / rel);
    const std::size_t place = text.find(from);
    ASSERT_NE(place, std::string::npos) << from;
    write(rel, text.replace(place, from.size(), to));
  }
  // Sets a cell of a section through its sheet, as a modder's edit would.
  void setCells(const std::string& section, const std::string& from, const std::string& to) {
    ASSERT_EQ(db({"export", at(section), "-o", at("sheet.csv")}).status, 0);
    edit("sheet.csv", from, to);
    ASSERT_EQ(db({"import", at(section), at("sheet.csv")}).status, 0);
  }
};

}  // namespace

TEST_F(Mod, MakeShowAndCheckRoundTrip) {
  // A changed value, a removed record and an added one.
  setCells("modded/prints/2", "0000001.zap,Grass,\"0,25\"", "0000001.zap,Grass,\"0,75\"");
  fs::remove(root_ / "modded/prints/1/0000003.zap");
  fs::copy_file(root_ / "modded/prints/1/0000001.zap", root_ / "modded/prints/1/0000003.zap");
  setCells("modded/prints/1", "0000003.zap,Grass,", "0000003.zap,Frost,");

  fs::create_directories(root_ / "out");
  auto made = db({"mod", "make", at("base"), at("modded"), "-o", at("out/Test.kmod"), "--name", "Test",
                      "--author", "Автор", "--version", "2"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string text = fileContents(root_ / "out/Test.kmod");
  EXPECT_TRUE(has(text, "\"author\": \"Автор\"")) << text;
  EXPECT_LT(text.find("\"format\""), text.find("\"name\"")) << text;
  EXPECT_TRUE(has(text, "\"clear_weather_opacity\": {\n")) << text;

  auto shown = db({"mod", "show", at("out/Test.kmod")});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_TRUE(has(shown.out, "Мод: Test, версия 2")) << shown.out;
  EXPECT_TRUE(has(shown.out, "prints/1: изменено записей 0, добавлено 1, удалено 1")) << shown.out;
  EXPECT_TRUE(has(shown.out, "  + «Frost» (файл 3)")) << shown.out;
  EXPECT_TRUE(has(shown.out, "  - «Snow» (файл 3)")) << shown.out;
  EXPECT_TRUE(has(shown.out, "«Grass» (файл 1): clear_weather_opacity: 0,25 -> 0,75")) << shown.out;

  auto onBase = db({"mod", "check", at("base"), at("out/Test.kmod")});
  EXPECT_EQ(onBase.status, 0) << onBase.out << onBase.err;
  EXPECT_TRUE(has(onBase.out, "Test: prints/2 «Grass»: clear_weather_opacity: применится")) << onBase.out;
  EXPECT_TRUE(has(onBase.out, "Test: prints/1 «Snow»: удаление: применится")) << onBase.out;
  EXPECT_TRUE(has(onBase.out, "Test: prints/1 «Frost»: добавление: применится")) << onBase.out;
  EXPECT_FALSE(has(onBase.out, "другой версии")) << onBase.out;

  // On the modded tree the changes are there; the record to remove is not.
  auto onModded = db({"mod", "check", at("modded"), at("out/Test.kmod")});
  EXPECT_EQ(onModded.status, 1);
  EXPECT_TRUE(has(onModded.out, "prints/2 «Grass»: clear_weather_opacity: уже есть")) << onModded.out;
  EXPECT_TRUE(has(onModded.out, "prints/1 «Frost»: добавление: уже есть")) << onModded.out;
  EXPECT_TRUE(has(onModded.out, "prints/1 «Snow»: удаление: конфликт: записи в дереве нет")) << onModded.out;
  EXPECT_TRUE(has(onModded.out, "prints/2: мод сделан на другой версии раздела")) << onModded.out;

  // A tree whose value is neither the mod's from nor its to, and a second
  // mod that sets the same field otherwise.
  fs::copy(root_ / "base", root_ / "later", fs::copy_options::recursive);
  setCells("later/prints/2", "0000001.zap,Grass,\"0,25\"", "0000001.zap,Grass,\"0,5\"");
  auto onLater = db({"mod", "check", at("later"), at("out/Test.kmod")});
  EXPECT_EQ(onLater.status, 1);
  EXPECT_TRUE(has(onLater.out, "clear_weather_opacity: конфликт: в дереве «0,5», мод ждёт «0,25»")) << onLater.out;
  write("out/Other.kmod", text);
  edit("out/Other.kmod", "\"name\": \"Test\"", "\"name\": \"Other\"");
  edit("out/Other.kmod", "\"to\": \"0,75\"", "\"to\": \"1,0\"");
  auto two = db({"mod", "check", at("base"), at("out/Test.kmod"), at("out/Other.kmod")});
  EXPECT_EQ(two.status, 1);
  EXPECT_TRUE(has(two.out, "Other: prints/2 «Grass»: clear_weather_opacity: конфликт: мод Test ставит «0,75», этот «1,0»"))
      << two.out;
  EXPECT_TRUE(has(two.out, "Other: prints/1 «Frost»: добавление: конфликт: эту запись добавляет и мод Test")) << two.out;
}

TEST_F(Mod, MakeRefusesAndWritesNothing) {
  auto same = db({"mod", "make", at("base"), at("modded"), "-o", at("Same.kmod"), "--name", "Same"});
  EXPECT_EQ(same.status, 1);
  EXPECT_TRUE(has(same.err, "Изменений нет")) << same.err;
  // A mask repeated where masks are unique: no mod could name the record.
  fs::copy_file(root_ / "modded/prints/1/0000001.zap", root_ / "modded/prints/1/0000004.zap");
  auto repeated = db({"mod", "make", at("base"), at("modded"), "-o", at("Same.kmod"), "--name", "Same"});
  EXPECT_EQ(repeated.status, 1);
  EXPECT_TRUE(has(repeated.err, "prints/1: «Grass» #2: маска в этом разделе неповторима")) << repeated.err;
  fs::remove(root_ / "modded/prints/1/0000004.zap");
  setCells("modded/prints/2", "0000001.zap,Grass,\"0,25\"", "0000001.zap,Grass,\"0,75\"");
  auto slash = db({"mod", "make", at("base"), at("modded"), "-o", at("Same.kmod"), "--name", "a/b"});
  EXPECT_EQ(slash.status, 1);
  EXPECT_TRUE(has(slash.err, "разделитель пути")) << slash.err;
  EXPECT_EQ(db({"mod", "make", at("base"), at("modded"), "-o", at("Same.kmod")}).status, 2);  // no --name
  EXPECT_EQ(db({"mod", "make", at("base"), at("modded"), "-o", at("Same.kmod"), "--name", "S", "--schema", "x/9"})
                .status,
            2);
  EXPECT_FALSE(fs::exists(root_ / "Same.kmod"));

  // Only the sections asked for.
  auto other = db({"mod", "make", at("base"), at("modded"), "-o", at("Same.kmod"), "--name", "S", "--schema",
                       "prints/1"});
  EXPECT_EQ(other.status, 1);
  EXPECT_FALSE(fs::exists(root_ / "Same.kmod"));
}

TEST_F(Mod, ReadersRefuseBadFilesNamingThePlace) {
  write("bad.kmod", "{\"manifest\": ");
  auto notJson = db({"mod", "show", at("bad.kmod")});
  EXPECT_EQ(notJson.status, 1);
  EXPECT_TRUE(has(notJson.err, "bad.kmod: не JSON")) << notJson.err;
  EXPECT_EQ(notJson.out, "");

  write("big.kmod", "{}");
  fs::resize_file(root_ / "big.kmod", (64u << 20) + 1);
  auto big = db({"mod", "check", at("base"), at("big.kmod")});
  EXPECT_EQ(big.status, 1);
  EXPECT_TRUE(has(big.err, "big.kmod: файл больше 64 МБ")) << big.err;
  EXPECT_EQ(big.out, "");
}
