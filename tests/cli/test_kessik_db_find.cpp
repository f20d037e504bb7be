// kessik-db find, run as a child process over the sample workspace.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/testenv.h"

namespace fs = std::filesystem;
using kessik::test::ChildRun;

namespace {

// Each test gets a fresh sample program folder, and find searches its database tree.
class Find : public kessik::test::TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    fs::create_directories(root_ / "prog");
    // Without the sample every later check would be meaningless, so setup stops here.
    ASSERT_EQ(db({"sample", (root_ / "prog").string()}).status, 0);
  }
  ChildRun db(std::vector<std::string> args) { return kessik::test::runChild(KESSIK_DB_EXE, std::move(args), root_); }
  std::string root() const { return (root_ / "prog/bases/database").string(); }
};

// Exit status 0 means at least one match and 1 means none; --masks without --exact matches
// regardless of case, while --exact does not.
TEST_F(Find, PrintsOneLinePerMatchAndSaysByItsStatus) {
  struct Case {
    std::vector<std::string> options;
    std::string text;
    int status;
    std::string out;
  } cases[] = {
      {{"--masks"}, "sand", 0,
       "prints/1/0000002.zap «Sand»: TerrainType: Sand\n"
       "prints/2/0000002.zap «Sand»: TerrainType: Sand\n"
       "prints/3/0000002.zap «Sand»: TerrainType: Sand\n"},
      {{"--masks", "--schema", "prints/2"}, "SAND", 0, "prints/2/0000002.zap «Sand»: TerrainType: Sand\n"},
      {{"--exact", "--schema", "items/2"}, "Dagger", 0, "items/2/0000003.zap «Dagger»: Name: Dagger\n"},
      {{"--exact", "--masks"}, "sand", 1, ""},
      {{}, "no such text anywhere", 1, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"find", root(), c.text};
    // Options follow the text, so find must accept them after its positional arguments.
    args.insert(args.end(), c.options.begin(), c.options.end());
    ChildRun r = db(args);
    EXPECT_EQ(r.status, c.status) << c.text << r.err;
    EXPECT_EQ(r.out, c.out) << c.text;
  }
  // A cell found as shown, among other rows than the mask.
  ChildRun all = db({"find", root(), "Sand"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("prints/1/0000002.zap «Sand»: TerrainType: Sand\n"), std::string::npos);
}

TEST_F(Find, RefusesWhatItCannotSearch) {
  EXPECT_EQ(db({"find", root()}).status, 2);
  EXPECT_EQ(db({"find", root(), "x", "--bogus"}).status, 2);
  // An empty text or an unknown schema is a usage error (2), just like a missing root.
  EXPECT_EQ(db({"find", root(), ""}).status, 2);
  EXPECT_EQ(db({"find", root(), "x", "--schema", "nosuch/7"}).status, 2);
  ChildRun missing = db({"find", (root_ / "nowhere").string(), "x"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_FALSE(missing.err.empty());
  EXPECT_EQ(db({"find", root(), "\xE2\x82\xAC\xF0\x9F\x98\x80"}).status, 2);  // no cp1251 form
}

TEST_F(Find, SaysEachFileItCouldNotReadAndNeverAborts) {
  // A record file larger than any record can be (sparse: nothing on the disk).
  const fs::path weapons = fs::path(root()) / "items/2";
  fs::resize_file(weapons / "0000002.zap", 5 + 0x7FFFFFFFull + 1);
  const std::string skipped = "items\\2\\0000002.zap: файл слишком велик\n";
  // The oversized file is reported on stderr and skipped, and the match in another record still
  // prints with status 0.
  ChildRun found = db({"find", root(), "Dagger", "--exact", "--schema", "items/2"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "items/2/0000003.zap «Dagger»: Name: Dagger\n");
  EXPECT_NE(found.err.find("Пропущен файл "), std::string::npos) << found.err;
  EXPECT_NE(found.err.find(skipped), std::string::npos) << found.err;
  // Not found in what could be read is no "not there".
  ChildRun notFound = db({"find", root(), "no such text anywhere"});
  // Exit 2 rather than 1: a skipped file might have held the text, so "no match" cannot be
  // claimed.
  EXPECT_EQ(notFound.status, 2);
  EXPECT_NE(notFound.err.find(skipped), std::string::npos) << notFound.err;

  // Under a memory cap, a record file the cap cannot hold is skipped too:
  // no abort, one line.
  fs::resize_file(weapons / "0000002.zap", 600 << 20);
  // ulimit -v is given in KiB; with sh -c, the first extra argument becomes $0, so exec "$0" "$@"
  // starts kessik-db with the rest.
  ChildRun capped = kessik::test::runChild(
      "/bin/sh", {"-c", "ulimit -v 400000 && exec \"$0\" \"$@\"", KESSIK_DB_EXE, "find", root(), "Dagger", "--exact"},
      root_);
  EXPECT_EQ(capped.status, 0) << capped.err;
  EXPECT_NE(capped.out.find("items/2/0000003.zap «Dagger»: Name: Dagger\n"), std::string::npos);
  EXPECT_NE(capped.err.find("items\\2\\0000002.zap: не хватает памяти\n"), std::string::npos) << capped.err;
}

}  // namespace
