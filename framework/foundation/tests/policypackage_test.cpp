// Strategy package import: names from store links, the staging folder, the
// flat and safe unpacking, the catalogue row and the messages.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/policypackage.h"
#include "foundation/userdata.h"
#include "helpers/package_fixture.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

TEST(PackageImport, TheNameOfALink) {
  struct Case {
    std::string link;
    bool ok;
    std::string name;
  };
  // Exactly the longest name allowed; the row with one more byte has to fail.
  const std::string longName(kPolicyNameMaxBytes, 'a');
  const Case cases[] = {
      // "趋势一号" in UTF-8, upper- and lower-case hexadecimal.
      {"http://h/CL/CLFile.aspx?id=3&name=%E8%B6%8B%E5%8A%BF%E4%B8%80%E5%8F%B7", true, "趋势一号"},
      {"http://h/CL/CLFile.aspx?id=3&name=%e8%b6%8b%e5%8a%bf%e4%b8%80%e5%8f%b7", true, "趋势一号"},
      // "+" is a blank; everything after the first "name=" belongs to the name.
      {"http://h/CL/CLFile.aspx?name=a+b&x=1", true, "a b&x=1"},
      {"http://h/CL/CLFile.aspx?name=name=2", true, "name=2"},
      // GBK bytes are read as GBK.
      {"http://h/CL/CLFile.aspx?name=%C7%F7%CA%C6", true, "趋势"},
      {"http://h/CL/CLFile.aspx?name=" + longName, true, longName},
      {"http://h/CL/CLFile.aspx?name=" + longName + "a", false, ""},
      {"http://h/CL/CLFile.aspx?id=3", false, ""},
      {"http://h/CL/CLFile.aspx?name=", false, ""},
  };
  for (const auto& c : cases) {
    // A preset value shows that a refused link empties the name instead of leaving the old one.
    std::string name = "old";
    EXPECT_EQ(Policy_NameFromLink(c.link, name), c.ok) << c.link;
    EXPECT_EQ(name, c.name) << c.link;
  }
}

TEST(PackageImport, TheRequestPathOfALinkOnTheBusinessServer) {
  // The server list is shared by the whole process, so it is cleared before the test and again
  // after it.
  File_ClearServers();
  File_SetBusinessServer("store.example", "8080");
  struct Case {
    const char* link;
    bool ok;
    const char* path;
  };
  // The accepted rows show that the host is compared without regard to case, and that the scheme
  // or the port may be absent. The path is passed on with its case unchanged.
  const Case cases[] = {
      {"http://store.example:8080/CL/CLFile.aspx?name=a", true, "/CL/CLFile.aspx?name=a"},
      {"http://STORE.example/cl/CLFile.aspx?name=a", true, "/cl/CLFile.aspx?name=a"},
      {"store.example:8080/CL/CLFile.aspx?name=a", true, "/CL/CLFile.aspx?name=a"},
      // Another host, or one hidden behind credentials, is never asked.
      {"http://evil.example/CL/CLFile.aspx?name=a", false, ""},
      {"http://store.example@evil.example/CL/CLFile.aspx?name=a", false, ""},
      {"http://store.example.evil.example/CL/CLFile.aspx?name=a", false, ""},
  };
  for (const auto& c : cases) {
    std::string path = "old";
    EXPECT_EQ(Policy_RequestPathOfLink(c.link, path), c.ok) << c.link;
    EXPECT_EQ(path, c.path) << c.link;
  }
  File_ClearServers();
}

// Each test gets its own temporary installation with the databases of user "u1". The helpers write
// a package, import it, and read back the catalogue and the folder tree.
class PackageImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The templates of the built suite are copied in before the user databases are set up.
    const fs::path templates = fs::path(suitetest::BuiltSuiteDir()) / "resource/Template";
    fs::create_directories(install / "resource/Template");
    for (const auto& entry : fs::directory_iterator(templates))
      fs::copy_file(entry.path(), install / ("resource/Template/" + entry.path().filename().string()));
    File_InitUserDatabases("u1");
    userFolder = install / "system/user/u1";
    fs::create_directories(install / "system/temp");
  }

  // Writes the package at system/temp/PolicyImport.cz.
  void Package(const packagetest::Entries& entries) {
    // Removes the package of an earlier call; a missing file is no error here.
    fs::remove(install / kPolicyImportPackage);
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(packagetest::WritePackage(install / kPolicyImportPackage, entries));
  }
  // Messages are added to those already collected, so a test that imports more than once clears
  // the list in between.
  bool Import(int mode = 1, const std::string& name = "趋势一号") {
    return Policy_ImportPackage(mode, kPolicyImportPackage, name, "u1",
                                [this](const std::string& text) { messages.push_back(text); });
  }
  // Rows of the user's catalogue with this formula name, read straight from the file.
  int CatalogueRows(const std::string& formulaName, std::string* displayName = nullptr) {
    sqlite3* db = nullptr;
    // Stays -1 if the database cannot be opened, which keeps that case apart from 0, no matching
    // row.
    int rows = -1;
    // Opened read-only, so the check can neither create a missing catalogue nor change an existing
    // one.
    if (sqlite3_open_v2((userFolder + "/userformula.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "select displayname, sub_type from Function where funcname = ?", -1, &st, nullptr);
      sqlite3_bind_text(st, 1, formulaName.c_str(), -1, SQLITE_TRANSIENT);
      rows = 0;
      while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        // SQLite owns this text only until the next step, so it is copied at once.
        if (displayName) *displayName = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        EXPECT_EQ(sqlite3_column_int(st, 1), 4);
      }
      sqlite3_finalize(st);
    }
    // Needed after a failed open as well, since SQLite may still have handed out a handle; closing
    // null does nothing.
    sqlite3_close(db);
    return rows;
  }
  // Every path below the installation folder but the package and the
  // catalogue's journal, with its size.
  std::set<std::string> Tree() {
    std::set<std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(install.path())) {
      const std::string rel = fs::relative(e.path(), install.path()).string();
      if (rel == kPolicyImportPackage) continue;
      // A file is listed as "path:size" and a folder by its path alone. New content of the same
      // size would not show, so tests that care about content also read the file.
      tree.insert(rel + (e.is_regular_file() ? ":" + std::to_string(e.file_size()) : ""));
    }
    return tree;
  }

  suitetest::TempInstallDir install;
  std::string userFolder;
  std::vector<std::string> messages;
};

TEST_F(PackageImportTest, APackageLandsFlatInTheUserFolderAndTheCatalogue) {
  auto entries = packagetest::StrategyEntries("TrendOne", "趋势一号");
  entries[1].first = "props/TrendOne.json";  // a folder inside the package is flattened
  Package(entries);
  EXPECT_TRUE(Import());
  EXPECT_EQ(messages, std::vector<std::string>{"策略导入成功!"});
  std::string display;
  EXPECT_EQ(CatalogueRows("TrendOne", &display), 1);
  EXPECT_EQ(display, "趋势一号");
  EXPECT_EQ(install.read("system/user/u1/TrendOne.so"), "module");
  EXPECT_EQ(install.read("system/user/u1/TrendOne.json"), "{}");
  EXPECT_TRUE(install.exists("system/user/u1/TrendOne.txt"));
  EXPECT_FALSE(fs::exists(userFolder + "/props"));
  // The package was unpacked in the folder "1" first; nothing of it may stay behind.
  EXPECT_FALSE(fs::exists(userFolder + "/1"));
  EXPECT_EQ(install.read("system/user/u1/UpdatePolicy"), "1");
}

TEST_F(PackageImportTest, TheStagingFolderTakesTheFirstFreeNameOfOnes) {
  // A folder named "1" and a plain file named "11" both count as taken, so the next free name is
  // "111".
  install.write("system/user/u1/1/keep.txt", "a");
  install.write("system/user/u1/11", "b");
  EXPECT_EQ(Policy_StagingFolder("u1"), userFolder + "/111");
  Package(packagetest::StrategyEntries("TrendOne", "趋势一号"));
  EXPECT_TRUE(Import());
  EXPECT_EQ(install.read("system/user/u1/1/keep.txt"), "a");
  EXPECT_EQ(install.read("system/user/u1/11"), "b");
  EXPECT_FALSE(fs::exists(userFolder + "/111"));
  // A file in a folder that merely has a staging name must not be moved as if it came from the
  // package.
  EXPECT_FALSE(fs::exists(userFolder + "/keep.txt"));
}

TEST_F(PackageImportTest, ASecondImportFindsTheStrategyAndChangesNothing) {
  Package(packagetest::StrategyEntries("TrendOne", "趋势一号"));
  ASSERT_TRUE(Import());
  // Only the display name differs. The formula name "TrendOne" decides whether a strategy already
  // exists.
  auto second = packagetest::StrategyEntries("TrendOne", "趋势二号");
  second[0].second = "other module";
  Package(second);
  messages.clear();
  // Taken after the new package is written, so any difference comes from the import alone.
  const auto before = Tree();
  EXPECT_FALSE(Import(1, "趋势二号"));
  EXPECT_EQ(messages, std::vector<std::string>{"策略已存在！"});
  EXPECT_EQ(CatalogueRows("TrendOne"), 1);
  EXPECT_EQ(install.read("system/user/u1/TrendOne.so"), "module");
  EXPECT_EQ(Tree(), before);
}

TEST_F(PackageImportTest, PackagesThatAreRefusedWriteNothing) {
  struct Case {
    const char* what;
    packagetest::Entries entries;
    std::vector<std::string> messages;
  };
  const std::string line = packagetest::DescriptionLine("TrendOne", "趋势一号");
  // An absolute path inside the temporary installation but outside the user folder, so a stray
  // write would be noticed.
  const std::string outside = install / "outside.so";
  // Each row spoils one thing. Only the clash with an existing user file brings a message; the
  // other refusals are silent even in the mode that shows messages.
  const Case cases[] = {
      {"no .txt entry", {{"TrendOne.so", "m"}, {"TrendOne.json", "{}"}}, {}},
      {"an empty first line", {{"TrendOne.so", "m"}, {"TrendOne.txt", "\r\n" + line}}, {}},
      {"an empty formula name", {{"TrendOne.txt", "/1/x.so/1/d/N/0/x//1/d"}}, {}},
      {"a .. entry", {{"../x", "m"}, {"TrendOne.txt", line}}, {}},
      {"a deeper .. entry", {{"a/../../x", "m"}, {"TrendOne.txt", line}}, {}},
      {"an absolute entry", {{outside, "m"}, {"TrendOne.txt", line}}, {}},
      {"two entries of one name", {{"a/TrendOne.so", "m"}, {"b/TrendOne.so", "n"}, {"TrendOne.txt", line}}, {}},
      // A package file may not replace a file of the user folder (the catalogue here).
      {"a file of the user folder", {{"userformula.db", "x"}, {"TrendOne.txt", line}}, {kPolicyFileCollision}},
  };
  for (const auto& c : cases) {
    Package(c.entries);
    messages.clear();
    const auto before = Tree();
    EXPECT_FALSE(Import()) << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
    // Equal trees also show that no staging folder is left after a refusal.
    EXPECT_EQ(Tree(), before) << c.what;
    EXPECT_EQ(CatalogueRows("TrendOne"), 0) << c.what;
    EXPECT_FALSE(fs::exists(outside)) << c.what;
    // Where "../x" would land if it were resolved from the user folder; from the staging folder it
    // would land in the user folder, which the tree comparison covers.
    EXPECT_FALSE(fs::exists(install / "system/user/x")) << c.what;
  }
}

TEST_F(PackageImportTest, QuietModeShowsNoMessageInAnyCase) {
  // Put in place before any import, so the package "Taken" clashes with it.
  install.write("system/user/u1/Taken.so", "mine");
  const packagetest::Entries packages[] = {
      packagetest::StrategyEntries("TrendOne", "趋势一号"),  // imported
      packagetest::StrategyEntries("TrendOne", "趋势一号"),  // already there
      packagetest::StrategyEntries("Taken", "占用"),         // a file of the user folder
      {{"x.so", "m"}},                                       // no description
  };
  const bool results[] = {true, false, false, false};
  // The packages share one user folder, so their order matters: the second fails only because the
  // first was imported.
  for (std::size_t i = 0; i < std::size(packages); ++i) {
    Package(packages[i]);
    EXPECT_EQ(Import(kPolicyImportQuiet), results[i]) << i;
  }
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(CatalogueRows("TrendOne"), 1);
  EXPECT_EQ(install.read("system/user/u1/Taken.so"), "mine");
}

TEST_F(PackageImportTest, AMissingPackageOrUserIsRefused) {
  // No package has been written yet, so the import fails for want of a file.
  EXPECT_FALSE(Import());
  Package(packagetest::StrategyEntries("TrendOne", "趋势一号"));
  // The package exists now, so only the user name can be the reason: one that climbs out of its
  // folder and an empty one are both refused.
  EXPECT_FALSE(Policy_ImportPackage(1, kPolicyImportPackage, "x", "../u1"));
  EXPECT_FALSE(Policy_ImportPackage(1, kPolicyImportPackage, "x", ""));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(CatalogueRows("TrendOne"), 0);
}

}  // namespace
