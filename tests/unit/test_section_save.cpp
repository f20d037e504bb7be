// Saving changed record files of a section all or nothing, under the lock of
// its database folder.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/section_save.h"
#include "support/power_cut.h"
#include "support/record_fixtures.h"
#include "support/testenv.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace kessik;
using kessik::test::node;
namespace fs = std::filesystem;

namespace {

class SectionSaving : public kessik::test::TempDrive {
 protected:
  const std::string section = "C:\\src\\prints\\2\\";
  // Every entry below a folder with its bytes; folders end with "/".
  std::map<std::string, std::string> tree(const std::string& folder) const {
    std::map<std::string, std::string> out;
    const fs::path base = host(folder);
    if (!fs::exists(base)) return out;
    for (auto& e : fs::recursive_directory_iterator(base)) {
      const std::string rel = fs::relative(e.path(), base).generic_string();
      if (e.is_directory()) out[rel + "/"] = "";
      else out[rel] = readFile(folder + "\\" + rel);
    }
    return out;
  }
  std::string rec(int n, char fill) const { return node(1, node(1, std::string(static_cast<std::size_t>(n % 90), fill))); }
  void fill(int records) {
    for (int n = 1; n <= records; ++n) writeFile(section + recordFileName(n), rec(n, 'o'));
    writeFile(section + ".gitkeep", "kept");
    writeFile(section + "notes.txt", "notes");
    writeFile(section + "0000099.zap", "past a gap");
    writeFile(section + "old\\0000001.zap", "a folder of the user's");
    writeFile("C:\\src\\prints\\1\\0000001.zap", rec(1, 's'));
  }
};

// Few files are replaced one by one, many through a new section swapped in
// whole; either way the section ends up with exactly the new bytes of the
// files named and everything else as it was, synced before it is
// published, with nothing of ours left beside it.
TEST_F(SectionSaving, WritesTheNewBytesAndKeepsEverythingElse) {
  for (std::size_t changed : {std::size_t{1}, kFewRecordFiles, kFewRecordFiles + 1, std::size_t{40}}) {
    SCOPED_TRACE(changed);
    fs::remove_all(host("C:\\src"));
    fill(40);
    auto expected = tree("C:\\src");
    std::vector<RecordBytes> files;
    for (std::size_t k = 0; k < changed; ++k) {
      const int n = static_cast<int>(40 - k * 40 / changed);
      files.push_back({recordFileName(n), rec(n, 'n')});
      expected["prints/2/" + recordFileName(n)] = rec(n, 'n');
    }
    files.push_back({"0000041.zap", rec(41, 'x')});  // a new file
    expected["prints/2/0000041.zap"] = rec(41, 'x');

    kessik::test::PowerCutWatch watch;
    const SectionSave r = saveSectionRecords(section, files);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, files.size());
    EXPECT_TRUE(notes_.messages.empty()) << notes_.texts()[0];
    EXPECT_EQ(tree("C:\\src"), expected);
    EXPECT_EQ(watch.faults(), std::vector<std::string>{});
    EXPECT_GE(watch.publications(), files.size() > kFewRecordFiles ? 1 : static_cast<int>(files.size()));
  }
}

// A record that cannot be written beside itself stops the save before any
// record is replaced: the few files are staged whole first.
TEST_F(SectionSaving, AFileThatCannotBeStagedChangesNoRecord) {
  fill(3);
  // A folder stands where the new 0000004.zap would go.
  fs::create_directories(host(section + "0000004.zap") / "inside");
  const auto before = tree("C:\\src");
  const SectionSave r = saveSectionRecords(
      section, {{"0000001.zap", rec(1, 'n')}, {"0000002.zap", rec(2, 'n')}, {"0000004.zap", rec(4, 'n')}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.written, 0u);
  EXPECT_EQ(notes_.texts(), std::vector<std::string>{
                               "Error, SavingC:\\src\\prints\\2\\0000004.zap\n"
                               "Не удалось записать файл «C:\\src\\prints\\2\\0000004.zap»: это папка."});
  EXPECT_EQ(tree("C:\\src"), before);
}

// Refused before anything is touched: another run holds the database
// folder, the section folder is missing, a name is no file of the folder.
TEST_F(SectionSaving, RefusalsChangeNothing) {
  fill(20);
  const auto before = tree("C:\\src");
  std::vector<RecordBytes> many;
  for (int n = 1; n <= 20; ++n) many.push_back({recordFileName(n), rec(n, 'n')});
  struct Case {
    const char* name;
    std::string folder;
    std::vector<RecordBytes> files;
    std::string message;
  } cases[] = {
      {"missing folder", "C:\\src\\prints\\7\\", many, "Папки раздела C:\\src\\prints\\7\\ нет. Ничего не записано."},
      {"a path for a name", section, {{"..\\1\\0000001.zap", "x"}},
       "Имя файла записи «..\\1\\0000001.zap» не годится для папки C:\\src\\prints\\2\\. Ничего не записано."},
      {"a temporary name", section, {{"0000001.zap.~kessik", "x"}},
       "Имя файла записи «0000001.zap.~kessik» не годится для папки C:\\src\\prints\\2\\. Ничего не записано."},
      {"a name twice", section, {{"0000001.zap", "x"}, {"0000001.zap", "y"}},
       "Файл записи C:\\src\\prints\\2\\0000001.zap назван для записи дважды. Ничего не записано."},
      {"an empty record", section, {{"0000001.zap", "x"}, {"0000002.zap", ""}},
       "Запись C:\\src\\prints\\2\\0000002.zap пуста: такой записи не бывает. Ничего не записано."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notes_.messages.clear();
    EXPECT_FALSE(saveSectionRecords(c.folder, c.files).ok);
    EXPECT_EQ(notes_.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(tree("C:\\src"), before);
  }

  notes_.messages.clear();
  {
    platform::FileLock unpacking(host("C:\\src\\prints.~kessik-lock"));
    ASSERT_EQ(unpacking.state(), platform::FileLock::State::Held);
    for (std::size_t n : {std::size_t{1}, many.size()}) {
      EXPECT_FALSE(saveSectionRecords(section, std::vector<RecordBytes>(many.begin(), many.begin() + n)).ok);
    }
  }
  const std::string busy =
      "Папка C:\\src\\prints\\ сейчас занята другим процессом (распаковка, запаковка, импорт или сохранение "
      "раздела). Дождитесь его конца. Ничего не записано.";
  EXPECT_EQ(notes_.texts(), std::vector<std::string>(2, busy));
  EXPECT_EQ(tree("C:\\src"), before);
}

#ifndef _WIN32
// A link in the section folder is carried as a link, never followed, on
// both roads; it never sends a large save down the staged road; a record
// that is a link gets a file of its own, its target untouched.
TEST_F(SectionSaving, LinksAndPipesStayAsTheyAre) {
  for (std::size_t changed : {std::size_t{2}, std::size_t{20}}) {
    SCOPED_TRACE(changed);
    fs::remove_all(host("C:\\src"));
    fill(20);
    writeFile("C:\\outside.txt", "outside");
    writeFile("C:\\outside.zap", rec(3, 'x'));
    fs::create_directories(host("C:\\outfolder"));
    writeFile("C:\\outfolder\\a.txt", "a");
    const fs::path dir = host(section);
    fs::create_symlink(host("C:\\outside.txt"), dir / "outside.txt");
    fs::create_symlink("../../../outfolder", dir / "outfolder");
    fs::create_symlink("nowhere", dir / "dangling");
    fs::remove(dir / "0000003.zap");
    fs::create_symlink(host("C:\\outside.zap"), dir / "0000003.zap");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);

    std::vector<RecordBytes> files;
    for (std::size_t k = 1; k <= changed; ++k) files.push_back({recordFileName(k), rec(static_cast<int>(k), 'n')});
    kessik::test::PowerCutWatch watch;
    ASSERT_TRUE(saveSectionRecords(section, files).ok) << notes_.texts()[0];
    EXPECT_EQ(watch.faults(), std::vector<std::string>{});
    // The large save swaps the new section in whole: no file renamed one by one.
    if (changed > kFewRecordFiles) {
      EXPECT_LT(watch.publications(), static_cast<int>(changed));
    }
    for (std::size_t k = 1; k <= changed; ++k) EXPECT_EQ(readFile(section + recordFileName(k)), files[k - 1].bytes);
    EXPECT_FALSE(fs::is_symlink(dir / "0000001.zap"));
    EXPECT_FALSE(fs::is_symlink(dir / "0000002.zap"));
    EXPECT_EQ(readFile("C:\\outside.zap"), rec(3, 'x'));
    const bool relinked = changed < 3;
    EXPECT_EQ(fs::is_symlink(dir / "0000003.zap"), relinked);
    EXPECT_EQ(fs::read_symlink(dir / "outside.txt"), host("C:\\outside.txt"));
    EXPECT_EQ(fs::read_symlink(dir / "outfolder"), fs::path("../../../outfolder"));
    EXPECT_EQ(fs::read_symlink(dir / "dangling"), fs::path("nowhere"));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe")));
    EXPECT_EQ(readFile("C:\\outside.txt"), "outside");
    EXPECT_EQ(readFile("C:\\outfolder\\a.txt"), "a");
    EXPECT_EQ(readFile(section + "notes.txt"), "notes");
    for (const auto& e : fs::directory_iterator(host("C:\\src\\prints")))
      EXPECT_EQ(e.path().filename().string().find(".~kessik"), std::string::npos) << e.path();
  }
  EXPECT_TRUE(notes_.messages.empty()) << notes_.texts()[0];
}

// A save that fails says why (a file larger than the process may write, a
// folder it may not write in), on both roads, and changes no record.
TEST_F(SectionSaving, AFailedSaveSaysWhy) {
  const std::string big = rec(89, 'n');  // longer than the limit below; the unchanged files are linked
  for (std::size_t changed : {std::size_t{2}, std::size_t{12}}) {
    SCOPED_TRACE(changed);
    std::vector<RecordBytes> files;
    for (std::size_t k = 1; k <= changed; ++k) files.push_back({recordFileName(k), big});
    const std::string first = section + recordFileName(1);

    fs::remove_all(host("C:\\src"));
    fill(20);
    auto before = tree("C:\\src");
    notes_.messages.clear();
    {
      // No signal: the write fails with EFBIG as it would on a full disk.
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit old{};
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
      rlimit small = old;
      small.rlim_cur = 64;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      const SectionSave r = saveSectionRecords(section, files);
      ::setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, oldHandler);
      EXPECT_FALSE(r.ok);
    }
    const std::string expected =
        changed > kFewRecordFiles
            ? "Ошибка записи файла C:\\src\\prints\\2\\0000001.zap в новую папку раздела: файл слишком велик. "
              "Ничего не записано."
            : "Error, SavingC:\\src\\prints\\2\\0000001.zap\nНе удалось записать файл «C:\\src\\prints\\2\\0000001.zap»: "
              "файл слишком велик.";
    EXPECT_EQ(notes_.texts(), std::vector<std::string>{expected});
    EXPECT_EQ(tree("C:\\src"), before);

    if (::geteuid() == 0) continue;  // root writes anywhere
    notes_.messages.clear();
    fs::permissions(host("C:\\src\\prints"), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(saveSectionRecords(section, files).ok);
    fs::permissions(host("C:\\src\\prints"), fs::perms::owner_write, fs::perm_options::add);
    const std::string denied =
        changed > kFewRecordFiles
            ? "Не удалось создать папку C:\\src\\prints\\2.~kessik\\ для нового раздела C:\\src\\prints\\2\\: нет "
              "доступа. Ничего не записано."
            : "Error, Saving" + first + "\nНе удалось записать файл «" + first + "»: нет доступа.";
    EXPECT_EQ(notes_.texts(), std::vector<std::string>{denied});
    EXPECT_EQ(tree("C:\\src"), before);
  }
}

#endif

// What an interrupted save of a section leaves inside its database folder
// is put right by the next save of it and by the next pack: the section
// holds the old records or the new ones, and nothing of ours stays.
TEST_F(SectionSaving, LeftoversOfAnInterruptedSaveAreSettled) {
  const std::string old1 = rec(1, 'o'), new1 = rec(1, 'n'), old3 = rec(3, 'o'), new3 = rec(3, 'n');
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Files files;  // below the database folder, "/" ends a folder
    Files after;  // section 2's records afterwards
  } cases[] = {
      {"a new section cut short",
       {{"2/0000001.zap", old1}, {"2.~kessik/0000001.zap", new1}, {"2.~kessik/0000002.zap", ""}},
       {{"0000001.zap", old1}}},
      {"the old section set aside, the new one not yet in place",
       {{"2.~kessik-old/0000001.zap", old1}, {"2.~kessik/0000001.zap", new1}}, {{"0000001.zap", old1}}},
      {"the new section in place, the old one beside it",
       {{"2/0000001.zap", new1}, {"2.~kessik/0000001.zap", old1}}, {{"0000001.zap", new1}}},
      {"files staged, the save not yet taken place",
       {{"2/0000001.zap", old1},
        {"2/0000002.zap", old3},
        {"2.~kessik-saving/0000001.zap", new1},
        {"2.~kessik-saving/0000002.zap.~kessik", "half"}},
       {{"0000001.zap", old1}, {"0000002.zap", old3}}},
      {"the save taken place, one file in place, one still staged",
       {{"2/0000001.zap", new1}, {"2/0000002.zap", old3}, {"2.~kessik-saved/0000002.zap", new3}},
       {{"0000001.zap", new1}, {"0000002.zap", new3}}},
      {"the save taken place, every file in place",
       {{"2/0000001.zap", new1}, {"2.~kessik-saved/", ""}}, {{"0000001.zap", new1}}},
  };
  for (const Case& c : cases) {
    for (const char* next : {"save", "pack"}) {
      SCOPED_TRACE(std::string(c.name) + ", then " + next);
      fs::remove_all(host("C:\\src"));
      writeFile("C:\\src\\prints\\1\\0000001.zap", rec(1, 's'));
      for (auto& [rel, data] : c.files) {
        std::string win = "C:\\src\\prints\\" + rel;
        std::replace(win.begin(), win.end(), '/', '\\');
        if (win.back() == '\\') fs::create_directories(host(win));
        else writeFile(win, data);
      }
      Files after = c.after;
      kessik::test::PowerCutWatch watch;  // what settling renames is on the disk, and its folders synced
      if (std::string(next) == "save") {
        const std::string added = recordFileName(after.size() + 1);
        ASSERT_TRUE(saveSectionRecords(section, {{added, rec(9, 'x')}}).ok);
        after[added] = rec(9, 'x');
      } else {
        ASSERT_TRUE(packDatabase("C:\\src\\prints\\", "C:\\o.db"));
        std::string two;
        for (const auto& [file, bytes] : after) two += bytes;
        EXPECT_EQ(readFile("C:\\o.db"), kessik::test::databaseFile(node(1, rec(1, 's')) + node(2, two)));
      }
      Files section2;
      for (const auto& [rel, bytes] : tree("C:\\src\\prints\\2")) section2[rel] = bytes;
      EXPECT_EQ(section2, after);
      EXPECT_EQ(watch.faults(), std::vector<std::string>{});
      EXPECT_EQ(tree("C:\\src\\prints").size(), after.size() + 3) << "only the two sections and their records";
      EXPECT_FALSE(hostExists("C:\\src\\prints.~kessik-lock"));
    }
  }
  EXPECT_TRUE(notes_.messages.empty()) << notes_.texts()[0];
}

// What no settling can put right is refused, with every file left as it
// was: a staged file whose record became a folder (the save refuses too), a
// temporary file an older program left beside a record (its record may be
// old or new): the next save of that record removes it.
TEST_F(SectionSaving, LeftoversThatCannotBeSettledAreRefused) {
  // What the host says of a file renamed over a folder.
#ifdef _WIN32
  const std::string fileOverFolder = "нет доступа";
#else
  const std::string fileOverFolder = "это папка";
#endif
  struct Case {
    const char* name;
    std::string folder, file;  // below the database folder
    std::string message;       // of the pack, and of the save where it refuses
    bool saves;
  } cases[] = {
      {"a staged record whose place is a folder", "2\\0000003.zap\\", "2.~kessik-saved\\0000003.zap",
       "Сохранение записей раздела C:\\src\\prints\\2\\ было прервано, и довести его до конца не удалось: " +
           fileOverFolder +
           ". Новые записи ждут в папке C:\\src\\prints\\2.~kessik-saved\\; пока они там, в разделе старые "
       "записи вперемешку с новыми.",
       false},
      {"a temporary file beside a record", "", "2\\0000001.zap.~kessik",
       "В папке C:\\src\\prints\\ остались следы прерванной записи, которые запаковка не может поправить сама:\n"
       "C:\\src\\prints\\2\\0000001.zap.~kessik: временный файл прерванной записи; файл "
       "C:\\src\\prints\\2\\0000001.zap мог остаться старым, а раздел - записанным наполовину. Проверьте его и "
       "удалите временный файл.\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(host("C:\\src"));
    fill(2);
    if (!c.folder.empty()) fs::create_directories(host("C:\\src\\prints\\" + c.folder));
    writeFile("C:\\src\\prints\\" + c.file, rec(7, 'n'));
    const auto before = tree("C:\\src");
    notes_.messages.clear();
    EXPECT_FALSE(packDatabase("C:\\src\\prints\\", "C:\\o.db"));
    EXPECT_FALSE(hostExists("C:\\o.db"));
    const std::string packed = c.message + (c.saves ? "" : " ") + "База C:\\o.db не запакована.";
    EXPECT_EQ(notes_.texts(), std::vector<std::string>{packed});
    EXPECT_EQ(tree("C:\\src"), before);

    notes_.messages.clear();
    EXPECT_EQ(saveSectionRecords(section, {{"0000001.zap", rec(1, 'n')}}).ok, c.saves);
    if (!c.saves) {
      EXPECT_EQ(notes_.texts(), std::vector<std::string>{c.message + " Ничего не записано."});
      EXPECT_EQ(tree("C:\\src"), before);
      continue;
    }
    EXPECT_TRUE(notes_.messages.empty()) << notes_.texts()[0];
    EXPECT_FALSE(hostExists("C:\\src\\prints\\" + c.file));
    EXPECT_TRUE(packDatabase("C:\\src\\prints\\", "C:\\o.db"));
  }
}

}  // namespace
