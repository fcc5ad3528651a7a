// The crash handler in a child program that fails on purpose: the report, the
// crash log and the hand-off line it leaves in the installation folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "foundation/timeutil.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// Runs a child program that ends by a fatal signal and compares the files it left in system/error
// with what the test knows from outside. The first test takes the modes of kCases in turn, with a
// fresh installation for each: clock readings go before the start and after the wait, the exit
// status is checked next, then the report and the crash log. The report's fault address ties its
// parts together, since the instruction pointer and the first stack frame must repeat it. The
// second test crashes twice in one installation to see how the log grows.
struct CrashCase {
  const char* mode;
  const char* account;  // "" : no one logged in
  int signal;
  const char* name;
};

// segv and stack expect the same signal but different names, so the name cannot come from the
// signal number alone.
const CrashCase kCases[] = {
    {"segv", "u1001", SIGSEGV, "ACCESS_VIOLATION"},
    {"abort", "", SIGABRT, "ABORT"},
    {"fpe", "trader_7", SIGFPE, "INT_DIVIDE_BY_ZERO"},
    {"stack", "", SIGSEGV, "STACK_OVERFLOW"},
#if !defined(__SANITIZE_ADDRESS__)  // the helper's own malloc cannot sit beside the sanitizer's
    {"malloc", "u9", SIGSEGV, "ACCESS_VIOLATION"},
#endif
};

// getline drops the '\n', and a final one adds no empty line: "a\nb\n" and "a\nb" both give two
// lines. Checks on how the log ends therefore use the raw text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Upper-case and padded with zeros to at least width digits: Hex(11, 8) gives "0000000B". A longer
// value is not cut.
std::string Hex(unsigned long long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", width, value);
  return buf;
}

TEST(CrashHandlerTest, AFatalSignalLeavesTheReportTheCrashLogAndTheHandOff) {
  const std::string child = fs::canonical(CRASHCHILD_PATH).string();
  for (const CrashCase& c : kCases) {
    SCOPED_TRACE(c.mode);
    suitetest::TempInstallDir install;
    // Two forms of the same clock: form 3 is compared with the 14 digits in the report's name,
    // form 0 with the 19-character time in the log. Both run from year to second at fixed width,
    // so comparing them as strings compares the times.
    const std::string before = Time_NowToString(3);
    const std::string beforeText = Time_NowToString(0);
    std::vector<std::string> args = {install.path(), c.mode};
    // Without an account the child gets two arguments, not an empty third one.
    if (*c.account) args.push_back(c.account);
    const auto started = plat::StartProcess(child, args);
    ASSERT_TRUE(started.ok());
    const auto status = plat::WaitProcess(started.pid, std::chrono::minutes(2));
    ASSERT_TRUE(status.has_value());
    const std::string after = Time_NowToString(3);
    const std::string afterText = Time_NowToString(0);
    // 77: the handler called malloc while the program crashed inside it.
    ASSERT_EQ(*status, 128 + c.signal) << "the signal still ends the program";

    // Exactly the report and the crash log; no memory dump of any kind.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(install / "system/error"))
      names.insert(e.path().filename().string());
    ASSERT_EQ(names.size(), 2u);
    ASSERT_TRUE(names.count("crash.txt"));
    // The set is sorted by byte value and 'R' comes before 'c', so with crash.txt known to be the
    // other name, the first one is the report.
    const std::string report = *names.begin();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(report, m, std::regex(R"(RIVEZAD_(\d{14})\.RPT)"))) << report;
    EXPECT_GE(m[1].str(), before);
    EXPECT_LE(m[1].str(), after);

    const auto lines = Lines(install.read("system/error/" + report));
    ASSERT_GE(lines.size(), 28u);
    EXPECT_EQ(lines[0], "//=====================================================");
    // rfind with position 0 looks only at the start of the line, so this is a prefix check; for
    // SIGSEGV, 11 on Linux, the line starts "Exception code: 0000000B ". Text after the name is
    // left open.
    EXPECT_EQ(lines[1].rfind("Exception code: " + Hex(c.signal, 8) + " " + c.name + " ", 0), 0u)
        << lines[1];
    ASSERT_TRUE(std::regex_match(lines[2], m,
                                 std::regex(R"(Fault address:  ([0-9A-F]{16}) ([0-9A-F]{2}):([0-9A-F]{16}) (.*))")))
        << lines[2];
    // Groups: 1 the absolute address, 2 a two-digit section, 3 the offset, 4 the module. The loop
    // below matches into its own r, so m still holds the section for the segv checks.
    const std::string faultAddress = m[1];
    const std::string module = m[4];
    const unsigned long long offset = std::stoull(m[3].str(), nullptr, 16);
    std::map<std::string, std::string> registers;
    for (const auto& line : lines) {
      std::smatch r;
      if (std::regex_match(line, r, std::regex(R"(([A-Z0-9]{2,3}):([0-9A-F]{16}))")))
        registers[r[1]] = r[2];
      // The instruction pointer shares its line with the code segment, which the pattern above
      // does not match, so it needs its own and is stored as RIP.
      if (std::regex_match(line, r, std::regex(R"(CS:RIP:[0-9A-F]{4}:([0-9A-F]{16}))")))
        registers["RIP"] = r[1];
    }
    for (const char* name : {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "R8", "R9", "R10", "R11",
                             "R12", "R13", "R14", "R15", "RIP"})
      EXPECT_TRUE(registers.count(name)) << name;
    // A register missing from the report reads as an empty string here, which fails the
    // comparison.
    EXPECT_EQ(registers["RIP"], faultAddress) << "the fault is where the instruction pointer stood";
    if (std::string(c.mode) == "segv") {
      // The eight bytes all differ, so a cut or byte-swapped value would not pass.
      EXPECT_EQ(registers["RAX"], "1122334455667788");
      EXPECT_EQ(registers["RBX"], "0000000000000000");
      EXPECT_EQ(module, child) << "the faulting code lies in the program itself";
      EXPECT_NE(m[2].str(), "00");
      // The offset is relative, so it has to be smaller than the program file, which an absolute
      // address put there by mistake would hardly be.
      EXPECT_LT(offset, fs::file_size(child));
    }
    const auto stack = std::find(lines.begin(), lines.end(), "Call stack:");
    ASSERT_NE(stack, lines.end());
    ASSERT_LT(stack + 2, lines.end());
    // The first frame is expected two lines below the heading; its line opens with the address in
    // 16 digits.
    EXPECT_EQ((stack + 2)->substr(0, 16), faultAddress) << "the first frame is the faulting one";

    // The crash log: its lines with the local time, then the hand-off.
    const std::string log = install.read("system/error/crash.txt");
    const auto logLines = Lines(log);
    ASSERT_GE(logLines.size(), 3u);
    // The time takes the first 19 characters, so the rest can be compared exactly.
    EXPECT_EQ(logLines[0].substr(19), " [Error_CrashHandler:283] aaaaaaaaaa strDmpFileName=RIVEZAD");
    EXPECT_GE(logLines[0].substr(0, 19), beforeText);
    EXPECT_LE(logLines[0].substr(0, 19), afterText);
    EXPECT_NE(log.find(" [Formula_ApplicationCrashHandler1:263] N/A() : ["), std::string::npos);
    if (std::string(c.mode) == "segv") {
      EXPECT_NE(log.find("[" + child + "+0x"), std::string::npos) << log;
    }
    if (*c.account) {
      const std::string handOff = std::string(c.account) + ";\n";
      EXPECT_EQ(log.substr(log.size() - handOff.size()), handOff);
      // find gives the first ';'. Finding it just before the final newline proves it is the only
      // one in the log: "u1001;\n" ends the text, with ';' at size - 2.
      EXPECT_EQ(log.find(';'), log.size() - 2) << "one hand-off line per crash";
    } else {
      EXPECT_EQ(log.find(';'), std::string::npos) << "no account, no hand-off line";
    }
  }
}

TEST(CrashHandlerTest, TwoCrashesLeaveTwoHandOffLinesEachEnded) {
  const std::string child = fs::canonical(CRASHCHILD_PATH).string();
  suitetest::TempInstallDir install;
  for (const auto& [mode, account] : {std::pair{"segv", "u1001"}, std::pair{"fpe", "trader_7"}}) {
    const auto started = plat::StartProcess(child, {install.path(), mode, account});
    ASSERT_TRUE(started.ok());
    // Only the end of the child is awaited here; the exit status is the first test's matter.
    // Waiting before the next start keeps the two crashes in a known order in the log.
    ASSERT_TRUE(plat::WaitProcess(started.pid, std::chrono::minutes(2)).has_value());
  }
  const std::string log = install.read("system/error/crash.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  std::vector<std::string> handOffs;
  std::vector<std::string> firstLines;  // each crash's first log line
  for (const std::string& line : Lines(log)) {
    if (line.find(';') != std::string::npos) handOffs.push_back(line);
    if (line.find("[Error_CrashHandler:283]") != std::string::npos) firstLines.push_back(line);
  }
  // Whole lines are compared, so a hand-off run together with the next crash's text would fail, as
  // would a lost or reordered one.
  EXPECT_EQ(handOffs, (std::vector<std::string>{"u1001;", "trader_7;"}));
  ASSERT_EQ(firstLines.size(), 2u);
  // The second crash's first line starts with its time, not after the first one's hand-off.
  EXPECT_TRUE(std::regex_match(firstLines[1].substr(0, 19), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
      << firstLines[1];
}

}  // namespace
