/*
 * Checks the installation layer: the server table, config values with their cache, file reads and
 * writes, launch arguments and the starting of programs. Each test works in a temporary folder
 * that acts as the installation while its TempInstallDir lives, so relative paths resolve inside
 * it. The File_* functions keep the server table, the file table, the settings cache and the log
 * path behind free functions, so tests clear or reload them before relying on them. Refusals are
 * checked twice, by the return value and by the log line written under the temporary folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <json/value.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh installation and an empty server table. The table and the log path live
// outside the fixture, so without the calls in SetUp a test would start with the entries of the
// one before it.
struct ServerTableTest : ::testing::Test {
  suitetest::TempInstallDir dir;
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    File_ClearServers();
  }
  // Runs before `dir` is destroyed, so the log path is reset while its folder still exists.
  void TearDown() override { File_SetLogFilePath(""); }
  void Reset(int kind, const std::string& host, const std::string& port) {
    if (kind == SERVER_TICK) File_SetTickServer(host, port);
    if (kind == SERVER_BUSINESS) File_SetBusinessServer(host, port);
  }
  // Drops the success flag on purpose: an incomplete or missing entry still yields its stored
  // parts, and a cleared one yields {"", 0}.
  std::pair<std::string, int> Get(int kind) {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, kind);
    return {host, port};
  }
};

}  // namespace

TEST_F(ServerTableTest, ReadsAndRefusesIncompleteEntries) {
  File_SetTickServer("10.0.0.1", "9018");
  EXPECT_EQ(Get(SERVER_TICK), (std::pair<std::string, int>{"10.0.0.1", 9018}));
  File_SetTickServer("", "9018");
  // Start values that differ from the stored entry show that a refused read still overwrites both
  // outputs: "x" becomes "" and 1 becomes 9018.
  std::string host = "x";
  int port = 1;
  EXPECT_FALSE(File_GetSeverValue(host, port, SERVER_TICK));
  EXPECT_EQ(host, "");
  EXPECT_EQ(port, 9018);
  // A port of 0 makes the entry as incomplete as an empty host does.
  File_SetTickServer("10.0.0.1", "0");
  EXPECT_FALSE(File_GetSeverValue(host, port, SERVER_TICK));
  const std::string log = dir.read("system/error/formula.txt");
  EXPECT_NE(log.find("<File_GetSeverValue>:获取到的服务器数据有误  SERVER_TYPE=3 StrIp= Port=9018"), std::string::npos);
  EXPECT_NE(log.find("SERVER_TYPE=3 StrIp=10.0.0.1 Port=0"), std::string::npos);
}

TEST_F(ServerTableTest, MarketDataServersNeverReplaceALanServerOrTakeAnEmptyHost) {
  // Fresh table entries take the given servers.
  File_SetMqttAndHisServer("hq.example", "1883", "his.example", "9010");
  EXPECT_EQ(Get(SERVER_MQTT).first, "hq.example");
  EXPECT_EQ(Get(SERVER_HISDATA).first, "his.example");
  // An empty new host never replaces a configured one.
  File_SetMqttAndHisServer("", "1", "", "2");
  // The ports "1" and "2" are dropped together with their empty hosts; host and port of an entry
  // change as a pair or not at all.
  EXPECT_EQ(Get(SERVER_MQTT), (std::pair<std::string, int>{"hq.example", 1883}));
  EXPECT_EQ(Get(SERVER_HISDATA), (std::pair<std::string, int>{"his.example", 9010}));
  // A LAN MQTT server stays; the history entry still moves.
  File_SetMqttAndHisServer("192.168.1.5", "1883", "his.example", "9010");
  File_SetMqttAndHisServer("hq2.example", "1883", "his2.example", "9010");
  EXPECT_EQ(Get(SERVER_MQTT).first, "192.168.1.5");
  EXPECT_EQ(Get(SERVER_HISDATA).first, "his2.example");
  // Both pinned: nothing changes.
  File_SetMqttAndHisServer("", "", "192.168.1.6", "9010");
  File_SetMqttAndHisServer("a.example", "1", "b.example", "2");
  EXPECT_EQ(Get(SERVER_MQTT).first, "192.168.1.5");
  EXPECT_EQ(Get(SERVER_HISDATA).first, "192.168.1.6");
  // An emptied table holds nothing pinned.
  File_ClearServers();
  EXPECT_EQ(Get(SERVER_MQTT), (std::pair<std::string, int>{"", 0}));
  EXPECT_EQ(Get(SERVER_BUSINESS), (std::pair<std::string, int>{"", 0}));
  // The same hosts were turned away before the clear. Accepting them now shows that the pin is
  // judged from the current entry and not remembered separately.
  File_SetMqttAndHisServer("a.example", "1", "b.example", "2");
  EXPECT_EQ(Get(SERVER_MQTT).first, "a.example");
  EXPECT_EQ(Get(SERVER_HISDATA).first, "b.example");
  // Only a 192.x address is a LAN pin, not any host that holds "192".
  EXPECT_FALSE(File_IsPinnedServerHost("10.1.192.5"));
  EXPECT_TRUE(File_IsPinnedServerHost("192.168.0.1"));
}

TEST_F(ServerTableTest, BusinessServerFromConfigIni) {
  // An empty `ini` means that no file is written. `ok` is the expected result of File_Init, and
  // `host` and `port` are what the table must hold afterwards, also when `ok` is false.
  struct Case { std::string ini; bool ok; std::string host; int port; };
  const Case cases[] = {
      {"", true, "127.0.0.1", 80},                                            // no config.ini
      {"[BusinessServer]\nIP=10.2.3.4\nPort=8080\n", true, "10.2.3.4", 8080},
      {"[BusinessServer]\nIP=10.2.3.4\n", false, "10.2.3.4", 0},             // IP without Port
      {"[Other]\nIP=1.1.1.1\n", true, "127.0.0.1", 80},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    fs::remove(dir / "config/config.ini", ec);
    if (!c.ini.empty()) dir.write("config/config.ini", c.ini);
    EXPECT_EQ(Path_GetConfigIniPath().empty(), c.ini.empty());
    EXPECT_EQ(File_Init(&File_TerminalDataFiles()), c.ok) << c.ini;
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_BUSINESS);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
  EXPECT_FALSE(File_GetSysStartTime().empty());
  // The built-in host is a setting.
  File_InitSysSet();
  dir.write("config/sysset.json", R"({"BusinessServerHost":"biz.local"})");
  fs::remove(dir / "config/config.ini");
  File_Init(&File_TerminalDataFiles());
  EXPECT_EQ(Get(SERVER_BUSINESS).first, "biz.local");
  // A service beside a server: its host on the service's port, unless set.
  EXPECT_EQ(File_GetServiceAddress("UserDataServer", SERVER_BUSINESS, 1314), "http://biz.local:1314");
  // Without a port argument the service takes the port of the server entry itself.
  EXPECT_EQ(File_GetServiceAddress("UserDataServer", SERVER_BUSINESS),
            "http://biz.local:" + std::to_string(Get(SERVER_BUSINESS).second));
  dir.write("config/sysset.json", R"({"BusinessServerHost":"biz.local","UserDataServer":"10.0.0.9:7000/"})");
  File_InitSysSet();
  EXPECT_EQ(File_GetServiceAddress("UserDataServer", SERVER_BUSINESS, 1314), "http://10.0.0.9:7000");
  // The replay's tick-data server likewise.
  EXPECT_EQ(File_GetBuiltinTickServerHost(), "127.0.0.1");
  dir.write("config/sysset.json", R"({"TickServerHost":"ticks.local"})");
  File_InitSysSet();
  EXPECT_EQ(File_GetBuiltinTickServerHost(), "ticks.local");
  // The programs' tick port beside the quote host: the setting when it is a port number.
  EXPECT_EQ(Program_TickServerPort("9018"), "9018");
  // The setting counts only as a whole number from 1 to 65535; otherwise the caller's own port
  // comes back. 65535 is kept, while 65536 and "91a" give "9018".
  for (const auto& [set, port] : std::vector<std::pair<std::string, std::string>>{
           {"9101", "9101"}, {"65535", "65535"}, {"0", "9018"}, {"65536", "9018"}, {"-1", "9018"}, {"91a", "9018"},
           {"", "9018"}, {"123456", "9018"}}) {
    // The two raw strings put quotes around the value, so 9101 is written as
    // {"TickServerPort":"9101"}. The cache must be emptied after each write, or the port of the
    // first round would answer for all later ones.
    dir.write("config/sysset.json", R"({"TickServerPort":")" + set + R"("})");
    File_InitSysSet();
    EXPECT_EQ(Program_TickServerPort("9018"), port) << set;
  }
  File_InitSysSet();
}

TEST(Install, FoldersTableAndConfigValues) {
  suitetest::TempInstallDir dir;
  EXPECT_EQ(File_GetInstallDir(), dir.path() + "/");
  EXPECT_EQ(File_GetFullPath("config\\sysset.json"), dir.path() + "/config/sysset.json");
  EXPECT_EQ(Path_GetConfigDir(), dir.path() + "/config/");

  // Without the file table an index has no name, so lookups give false or an empty string until
  // File_Init loads the table again.
  File_Release();
  std::string out;
  EXPECT_FALSE(File_IsExistByIndex(2));
  EXPECT_EQ(File_GetFileNameByIndex(2), "");
  EXPECT_FALSE(File_ReadFileByIndex(out, 2));
  File_Init(&File_TerminalDataFiles());
  EXPECT_EQ(File_GetFileNameByIndex(0), "update/Instrument.json");
  EXPECT_EQ(File_GetFileNameByIndex(11), "update/SpreadInstrument.json");
  // Index 11 is the last one with a name; going past it gives an empty name, not an error.
  EXPECT_EQ(File_GetFileNameByIndex(12), "");

  File_InitSysSet();
  // The trailing // note must not stop the parse. A number is returned as its text, and an object,
  // which has no single text, as an empty string.
  dir.write("config/sysset.json", R"({"DataDir":"hisdata","DisclaimerStatus":1,"Obj":{}} // note)");
  EXPECT_TRUE(File_IsExistByIndex(2));
  EXPECT_EQ(File_GetConfigValue("DataDir"), "hisdata");
  EXPECT_EQ(File_GetConfigValue("DisclaimerStatus"), "1");
  EXPECT_EQ(File_GetConfigValue("Obj"), "");
  EXPECT_EQ(File_GetConfigValue("Missing"), "");
  // Values (and absent keys) are cached until the cache is emptied.
  dir.write("config/sysset.json", R"({"DataDir":"other","Missing":"now"})");
  EXPECT_EQ(File_GetConfigValue("DataDir"), "hisdata");
  EXPECT_EQ(File_GetConfigValue("Missing"), "");
  File_InitSysSet();
  EXPECT_EQ(File_GetConfigValue("Missing"), "now");
  // Another installation reads its own settings, and the first one's come
  // back with it.
  {
    // Becomes the current installation until the end of this scope. No File_InitSysSet is called
    // on the way in or out, so cached values must follow the installation: "Missing" is empty here
    // although the outer one holds "now".
    suitetest::TempInstallDir other;
    other.write("config/sysset.json", R"({"DataDir":"elsewhere"})");
    EXPECT_EQ(File_GetConfigValue("DataDir"), "elsewhere");
    EXPECT_EQ(File_GetConfigValue("Missing"), "");
  }
  EXPECT_EQ(File_GetConfigValue("DataDir"), "other");
  EXPECT_EQ(File_GetConfigValue("Missing"), "now");
  // A file that does not parse reads like one without keys, and the earlier "other" must not
  // survive the emptied cache.
  dir.write("config/sysset.json", "{ broken");
  File_InitSysSet();
  EXPECT_EQ(File_GetConfigValue("DataDir"), "");
  File_Release();
}

TEST(Install, FileHelpers) {
  suitetest::TempInstallDir dir;
  std::string text;
  // The length of 15 is needed to keep the zero byte and the tail; a plain literal would end at
  // the zero. The read then stops there and returns the first 10 characters.
  dir.write("a.bin", std::string("0123456789\0tail", 15));
  EXPECT_TRUE(File_ReadFileToString(text, dir / "a.bin"));
  EXPECT_EQ(text, "0123456789");
  EXPECT_FALSE(File_ReadFileToString(text, dir / "missing"));

  EXPECT_TRUE(File_WriteInstallFile("hello", "update/none/x.txt") == false);  // no folder
  EXPECT_TRUE(File_WriteInstallFile("hello", "config/x.txt"));
  EXPECT_TRUE(File_ReadInstallFile(text, "config\\x.txt"));
  EXPECT_EQ(text, "hello");
  EXPECT_TRUE(File_AppendStringToFile(dir / "config/x.txt", " world"));
  EXPECT_EQ(dir.read("config/x.txt"), "hello world");
  EXPECT_FALSE(File_AppendStringToFile("", "x"));
  EXPECT_TRUE(File_IsExist("config/x.txt"));
  EXPECT_TRUE(File_DeleteFile("config/x.txt"));
  // Deleting a file that is already gone reports failure.
  EXPECT_FALSE(File_DeleteFile("config/x.txt"));
  EXPECT_TRUE(File_IsDirectory(dir / "config"));
  EXPECT_FALSE(File_IsDirectory(dir / "config/none"));

  dir.write("hisdata/d/1.dat", "x");
  dir.write("hisdata/d/.keep", "x");
  dir.write("hisdata/d/sub/2.dat", "x");
  dir.write("update/code", "x");
  // Removes the files directly inside a named folder but keeps dot files and subfolders. An entry
  // that is itself a file, such as update/code, is deleted, and hisdata/f, which this test never
  // creates, does not stop the entry after it.
  File_EmptyFolders({"hisdata/d", "hisdata/f", "update/code"});
  EXPECT_FALSE(dir.exists("hisdata/d/1.dat"));
  EXPECT_TRUE(dir.exists("hisdata/d/.keep"));
  EXPECT_TRUE(dir.exists("hisdata/d/sub/2.dat"));
  EXPECT_FALSE(dir.exists("update/code"));
}

TEST(LaunchArgs, BuildParseAndBlanks) {
  suitetest::TempInstallDir dir;
  File_ClearServers();
  File_SetMqttAndHisServer("hq host", "1883", "his.example", "9010");
  EXPECT_EQ(File_GetLaunchArgs("u1"), "u1|hq host|1883|his.example|9010");
  // Blanks stay without an extra field, and become "&&&" with one.
  EXPECT_EQ(File_BuildLaunchArgument("u1", ""), "u1|hq host|1883|his.example|9010");
  const std::string arg = File_BuildLaunchArgument("u1", "a b");
  EXPECT_EQ(arg, "u1|hq&&&host|1883|his.example|9010|a&&&b");

  ProgramLaunchArgs parsed;
  // Parsing reverses the building: "&&&" turns back into a blank, ports become numbers, and
  // whatever follows the five fixed fields lands in `extra`. Three fields are too few and are
  // refused.
  ASSERT_TRUE(File_ParseLaunchArgs(arg, parsed));
  EXPECT_EQ(parsed.userId, "u1");
  EXPECT_EQ(parsed.mqttHost, "hq host");
  EXPECT_EQ(parsed.mqttPort, 1883);
  EXPECT_EQ(parsed.hisPort, 9010);
  EXPECT_EQ(parsed.extra, std::vector<std::string>{"a b"});
  EXPECT_FALSE(File_ParseLaunchArgs("u1|h|1", parsed));
  EXPECT_EQ(File_SplitCommandLine(R"(-a "b c" d)"), (std::vector<std::string>{"-a", "b c", "d"}));
}

TEST(LaunchArgs, OpenProgramPassesOneArgumentWithoutAShell) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  fs::copy_file(ARGDUMP_PATH, dir / "argdump");
  File_ClearServers();
  // A host that came from a reply: it must reach the program as text, never run.
  File_SetMqttAndHisServer("h;touch pwned $(id)", "1883", "his.example", "9010");
  EXPECT_EQ(File_OpenProgram("argdump", "u1", "a b"), kOpenProgramStarted);
  // The program runs on its own after the call returns, so its output file has to be waited for.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return dir.exists("argdump.txt"); }));
  // The first line is the argument count, 1, although user, servers and extra text all went in.
  // Only blanks are replaced; ";" and "$(id)" arrive as plain characters.
  EXPECT_EQ(dir.read("argdump.txt"), "1\nu1|h;touch&&&pwned&&&$(id)|1883|his.example|9010|a&&&b\n");
  EXPECT_FALSE(dir.exists("pwned"));

  EXPECT_EQ(File_OpenProgram("no-such-program", "u1", ""), 2);
  const std::string log = dir.read("system/error/formula.txt");
  EXPECT_NE(log.find("<File_OpenProgram>:打开外部程序 argdump 42"), std::string::npos) << log;
  EXPECT_NE(log.find("<File_OpenProgram>:打开外部程序 no-such-program 2"), std::string::npos) << log;
  File_SetLogFilePath("");
}

// True when `read` returned within 5 s; a read that waits on `fifo` is let go
// (a writer opens and closes it) before the answer.
bool ReturnsAtOnce(const std::function<void()>& read, const std::string& fifo) {
  // The read gets its own thread so that a blocked one can be timed. The future's destructor waits
  // for that thread, so returning without releasing the read would hang the test here.
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
  // O_NONBLOCK keeps the writer's open from blocking when no reader is there. Waiting afterwards
  // also matters because `read` works on the caller's local variables, which must outlive the
  // thread.
  done.wait();
  return false;
}

// The File_* reads and the JSON read take only a regular file within their
// bound; a FIFO (never waited on), a device, a folder or a larger file is
// refused with one log line naming it; a missing file without one.
TEST(Install, OnlyRegularFilesWithinTheirBoundAreRead) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  const std::string fifo = dir / "user/u1/userSel.json";
  fs::create_directories(dir / "user/u1");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  dir.write("config/list.json", "{\"a\":1}");
  const std::string device = dir / "config/zero.json";
  // The refusal goes by the target of the link, a device that never reaches an end of file.
  fs::create_symlink("/dev/zero", device);
  struct Case {
    std::string path;
    std::uint64_t maxBytes;
    const char* logged;  // nullptr: read, else the log's reason
  };
  // The bound is inclusive: {"a":1} is 7 bytes, so 7 passes and 6 does not. The accepted case must
  // come first, because its log search has no reason text and would also match the refusals logged
  // for the same path by the second case.
  const Case cases[] = {
      {dir / "config/list.json", 7, nullptr},
      {dir / "config/list.json", 6, ": 7 bytes, more than the 6 bytes a data file may hold"},
      {fifo, kFileReadBytes, ": not a regular file (a FIFO)"},
      {device, kFileReadBytes, ": not a regular file (a character device)"},
      {dir / "config", kFileReadBytes, ": not a regular file (a folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bool read = false, parsed = false;
    std::string text;
    Json::Value value;
    ASSERT_TRUE(ReturnsAtOnce(
        [&] {
          read = File_ReadFileToString(text, c.path, c.maxBytes);
          parsed = Json_ReadFile(c.path, value, c.maxBytes);
        },
        fifo));
    EXPECT_EQ(read, c.logged == nullptr);
    EXPECT_EQ(parsed, c.logged == nullptr);
    const std::string line = "<File_ReadWholeFile>:文件未读取 " + c.path + (c.logged ? c.logged : "");
    const std::string log = dir.read("system/error/formula.txt");
    std::size_t lines = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
    // Two lines, one from each of the two readers, which share the same refusal message.
    EXPECT_EQ(lines, c.logged ? 2u : 0u) << log;
  }
  std::string flag = "x";
  ASSERT_TRUE(ReturnsAtOnce([&] { File_ReadFlagFile("user/u1/userSel.json", flag); }, fifo));
  // A refused flag read clears the old value instead of leaving "x" in place.
  EXPECT_EQ(flag, "");
  long long size = 0;
  ASSERT_TRUE(ReturnsAtOnce([&] { size = File_FileSize(fifo); }, fifo));
  EXPECT_EQ(size, -1);
  std::string text;
  // Comparing log sizes catches a new line of any wording, not just the known refusal text.
  const std::size_t before = dir.read("system/error/formula.txt").size();
  EXPECT_FALSE(File_ReadFileToString(text, dir / "config/none.json"));
  EXPECT_EQ(dir.read("system/error/formula.txt").size(), before) << "a missing file is no refusal";
  File_SetLogFilePath("");
}

TEST(Install, FoldersAreNotReadAsFiles) {
  suitetest::TempInstallDir dir;
  std::string text = "x";
  EXPECT_FALSE(File_ReadFileToString(text, dir / "config"));
  std::string flag = "x";
  File_ReadFlagFile("config", flag);
  EXPECT_EQ(flag, "");
}
