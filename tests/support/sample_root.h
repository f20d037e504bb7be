// A fixture for the command-line tests over a source root: the sample
// workspace written by the real kessik-db into the test drive
// (prog/bases/database/...), and kessik-db run as a child process there.
// For the tests built with KESSIK_DB_EXE.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/testenv.h"

namespace kessik::test {

class SampleRoot : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    std::filesystem::create_directories(root_ / "prog");
    ASSERT_EQ(db({"sample", at("prog")}).status, 0);
  }
  ChildRun db(const std::vector<std::string>& args) { return runChild(KESSIK_DB_EXE, args, root_); }
  std::string at(const std::string& rel) const { return (root_ / rel).string(); }
  std::string root() const { return at("prog/bases/database"); }
  void write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

}  // namespace kessik::test
