// Main of gui-labelled test programs: the offscreen platform (unless the
// environment names another), a private runtime folder, one QApplication.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>

#include "platform/timezone.h"

namespace {

// XDG_RUNTIME_DIR for Qt: a fresh folder only this user can enter.
class PrivateRuntimeDir {
 public:
  PrivateRuntimeDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "suite-gui-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) {  // mkdtemp creates it with mode 0700
      m_path = tmpl;
      ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    }
  }
  ~PrivateRuntimeDir() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
  PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

 private:
  std::string m_path;
};

}  // namespace

int main(int argc, char** argv) {
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PrivateRuntimeDir runtimeDir;
  ::testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    QApplication app(argc, argv);
    plat::PinNumericLocale();  // Qt has just taken the user's locale
    result = RUN_ALL_TESTS();
  }
  return result;
}
