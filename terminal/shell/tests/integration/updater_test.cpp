#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "shell/updater.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

namespace fs = std::filesystem;

// A loopback port that takes connections and never answers.
class SilentPort {
 public:
  SilentPort() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 4) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      m_port = ntohs(a.sin_port);
  }
  ~SilentPort() { ::close(m_fd); }
  int port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = -1;
};

// The updater stand-in: argdump records its arguments beside itself.
void InstallStubUpdater(const suitetest::TempInstallDir& install, const std::string& name) {
  fs::copy_file(ARGDUMP_PATH, install / name, fs::copy_options::overwrite_existing);
}

std::string WaitForFile(const std::string& path) {
  suitetest::WaitUntil([&] { return fs::exists(path); }, std::chrono::seconds(10));
  return plat::ReadWholeFile(path).value_or("");
}

}  // namespace

TEST(UpdaterClient, ADownloadedListNamingAnotherVersionIsAnUpdate) {
  suitetest::SuiteServer server;
  fs::create_directories(server.dataDir() + "/www/release");
  const struct {
    const char* published;  // the list's "strVer" (nullptr: the key is missing)
    const char* installed;  // update.json's "Ver" (nullptr: no such file)
    int expected;
  } cases[] = {
      {"1.2.4", "1.2.3", 0},
      {"1.2.3", "1.2.3", 1},
      {nullptr, nullptr, 1},  // both texts empty: the same
      {"1.2.3", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.published ? c.published : "-") + " / " + (c.installed ? c.installed : "-"));
    suitetest::TempInstallDir install;
    const std::string list = c.published ? std::string("{\"strVer\":\"") + c.published + "\"}\n" : "{}\n";
    ASSERT_TRUE(plat::WriteFileAtomic(server.dataDir() + "/www/release/list.json", list));
    install.write("config/preupdate.json",
                  "{\"download_update_list_url\":\"" + server.url("static") + "/release/list.json\"}");
    if (c.installed) install.write("config/update.json", std::string("{\"Ver\":\"") + c.installed + "\"}");
    EXPECT_EQ(UpdaterImpl(2).CheckUpdate(), c.expected);
    EXPECT_EQ(install.read("config/updater.json"), list);  // stored byte for byte
  }
}

TEST(UpdaterClient, NoAddressOrNoListLetsTheStartGoOn) {
  suitetest::TempInstallDir install;
  // No preupdate.json: written as an empty object, and no address means no check.
  EXPECT_EQ(UpdaterImpl(2).CheckUpdate(), 2);
  EXPECT_EQ(install.read("config/preupdate.json"), "{}\n");
  install.write("config/preupdate.json", "{\"download_update_list_url\":\"\"}");
  EXPECT_EQ(UpdaterImpl(2).CheckUpdate(), 2);
  EXPECT_FALSE(install.exists("config/updater.json"));

  // A list that cannot be had is no update, and the last list is kept.
  install.write("config/update.json", "{\"Ver\":\"1.2.3\"}");
  install.write("config/updater.json", "{\"strVer\":\"9.9.9\"}");
  SilentPort silent;
  suitetest::RefusingLoopbackPort refusing;
  suitetest::SuiteServer server;
  for (const std::string& url : {"http://127.0.0.1:" + std::to_string(silent.port()) + "/list.json",
                                "http://127.0.0.1:" + std::to_string(refusing.port()) + "/list.json",
                                server.url("static") + "/no/such/list.json"}) {
    SCOPED_TRACE(url);
    install.write("config/preupdate.json", "{\"download_update_list_url\":\"" + url + "\"}");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(UpdaterImpl(1).CheckUpdate(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // our time-out, not the library's
    EXPECT_EQ(install.read("config/updater.json"), "{\"strVer\":\"9.9.9\"}");
  }
}

TEST(UpdaterClient, TheUpdaterStartsFromTheInstallationWithItsOneArgument) {
  suitetest::TempInstallDir install;
  InstallStubUpdater(install, "updater");
  install.write("config/preupdate.json", "{\"updater_module\":\"updater\"}");
  EXPECT_FALSE(UpdaterImpl().RunUpdater());
  EXPECT_EQ(WaitForFile(install / "argdump.txt"), "1\n-quarrix\n");

  // Names that reach out of the installation folder, or none, start nothing.
  fs::create_directories(install / "sub");
  InstallStubUpdater(install, "sub/updater");
  fs::remove(install / "argdump.txt");
  for (const char* name : {"", "../updater", "sub/updater", "/bin/true", ".."}) {
    SCOPED_TRACE(name);
    install.write("config/preupdate.json", std::string("{\"updater_module\":\"") + name + "\"}");
    EXPECT_TRUE(UpdaterImpl().RunUpdater());
  }
  // A missing preupdate.json is made, and names nothing to start.
  fs::remove(install / "config/preupdate.json");
  EXPECT_TRUE(UpdaterImpl().RunUpdater());
  EXPECT_EQ(install.read("config/preupdate.json"), "{}\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(install / "argdump.txt"));
  EXPECT_FALSE(fs::exists(install / "sub/argdump.txt"));
}
