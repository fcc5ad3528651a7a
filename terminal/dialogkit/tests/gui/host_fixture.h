// What the tests of the real dialogkit.so share: a throw-away installation
// holding the built library and dialoghost, and a run of dialoghost with a
// drive file and its printed lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace dialogkittest {

namespace fs = std::filesystem;

inline const std::string kShots = SCREENSHOT_DIR;

// A throw-away installation holding the built library and the host.
struct Install {
  suitetest::TempInstallDir dir;
  Install() {
    const fs::path built = fs::path(DIALOGKIT_LIBRARY).parent_path();
    suitetest::PlaceBuilt(DIALOGKIT_LIBRARY, dir / "dialogkit.so");
    suitetest::PlaceBuilt(built / "thosttraderapi_se.so", dir / "thosttraderapi_se.so");
    suitetest::PlaceBuilt(DIALOGHOST_PROGRAM, dir / "dialoghost");
  }
  std::string operator/(const std::string& relative) const { return dir / relative; }
};


class DialogHost : public ::testing::Test {
 protected:
  // Runs dialoghost with the drive steps (written to a private file).
  plat::ProgramRun Run(std::vector<std::string> args, const std::string& drive = "") {
    if (!drive.empty()) {
      const std::string file = install / "drive.txt";
      EXPECT_TRUE(plat::WriteFileAtomic(file, drive));
      ::chmod(file.c_str(), 0600);
      args.insert(args.end(), {"--drive", file});
    }
    return plat::RunProgramCaptured(install / "dialoghost", args);
  }
  // Every printed value of `key`, in order.
  static std::vector<std::string> Lines(const std::string& out, const std::string& key) {
    std::vector<std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(key + "=", 0) == 0) values.push_back(line.substr(key.size() + 1));
    return values;
  }
  static std::string Line(const std::string& out, const std::string& key) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "(missing)";
  }
  suitetest::ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};
  Install install;
};

}  // namespace dialogkittest
