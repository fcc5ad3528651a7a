// `cmake --install` lays out a folder like build/suite that works where it
// lies: programs, libraries, modules, headers and data; run paths name no
// folder of the build; a script compiles, builds and runs in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

bool IsElf(const fs::path& file) {
  char magic[4] = {};
  std::ifstream(file, std::ios::binary).read(magic, 4);
  return std::string(magic, 4) == "\x7f" "ELF";
}

std::set<std::string> FileNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// One installation, checked as a whole (installing takes seconds).
TEST(Installation, WorksWhereItLiesLikeTheBuildsFolder) {
  suitetest::TempDir prefix;
  const std::string dir = prefix.path(), built = suitetest::BuiltSuiteDir();
  const auto installed = plat::RunProgramCaptured(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", dir, "--strip"});
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

  // Programs start where they lie: the libraries they need are found beside them.
  for (const char* program : {"formularun", "scriptc", "mdtool", "mdgen", "quotepub", "suitesrv", "suitedemo"}) {
    const auto r = plat::RunProgramCaptured(dir + "/" + program, {"--version"});
    EXPECT_EQ(r.status, 0) << program << ": " << r.err;
  }
  EXPECT_TRUE(fs::exists(dir + "/buildpipe"));
  EXPECT_EQ(FileNames(dir + "/system/formula/standard"), FileNames(built + "/system/formula/standard"));
  for (const char* file : {"libscriptcc.so.0", "quotefeed.so", "system/formula/include/formula/public.h",
                           "system/formula/include/cvt/s_dll", "system/formula/lib/libformula_runtime.a",
                           "resource/Template/reback.db", "config/config.ini", "system/formula/sample/updown.csv"})
    EXPECT_TRUE(fs::exists(dir + "/" + file)) << file;
  // Generated data is the build's own.
  for (const char* file : {"update/Instrument.json", "serverdata/md/ticks/rb2505.csv", "system/formula/lib/newFun.json"})
    EXPECT_EQ(plat::ReadWholeFile(dir + "/" + file), plat::ReadWholeFile(built + "/" + file)) << file;

  // The library programs link has a versioned name; no run path names a folder.
  std::string output;
  ASSERT_EQ(plat::RunProgram("/usr/bin/readelf", {"-d", dir + "/libscriptcc.so.0"}, output), 0);
  EXPECT_NE(output.find("Library soname: [libscriptcc.so.0]"), std::string::npos) << output;
  int elves = 0;
  const std::regex runPath(R"(\((RPATH|RUNPATH)\)[^\[]*\[([^\]]*)\])");
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_symlink() || !e.is_regular_file() || !IsElf(e.path())) continue;
    ++elves;
    ASSERT_EQ(plat::RunProgram("/usr/bin/readelf", {"-d", e.path().string()}, output), 0);
    for (std::sregex_iterator m(output.begin(), output.end(), runPath), end; m != end; ++m)
      EXPECT_EQ((*m)[2], "$ORIGIN") << e.path();
  }
  EXPECT_GT(elves, 80);

  // A script compiles and builds with the installed toolchain and runs in the installed host.
  suitetest::TempDir work;
  const std::string script = work.path() + "/Rise.txt";
  ASSERT_TRUE(plat::WriteFileAtomic(script, "Begin\n  PlotNumeric(\"Up\", Close - Open);\nEnd\n"));
  auto r = plat::RunProgramCaptured(dir + "/scriptc", {script, "--class", "Rise", "--out", work.path(), "--build"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = plat::RunProgramCaptured(dir + "/formularun", {work.path() + "/Rise.so", dir + "/system/formula/sample/updown.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The sample's second bar opens at 3500 and closes at 3502.
  EXPECT_NE(r.out.find(R"("name":"Up","time":"2024-03-04 09:01:00","value":2.0})"), std::string::npos)
      << r.out.substr(0, 500);
}

}  // namespace
