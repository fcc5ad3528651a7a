// mdtool's command line: dates in either form, refusals that name what they
// cannot read, failures that name the file and the system's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "md_fixture.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own freshly
// generated installation and can't see files another test left there.
struct Mdtool : ::testing::Test {
  suitetest::TempDir install;
  void SetUp() override { RunMdgen({"--install", install.path()}); }
  // The folder option goes in front of the case's own arguments: Run({"info", "rb2505"}) starts
  // mdtool with --dir, the installation, info, rb2505. An empty `dir` means the fixture's
  // installation, so a test passes a folder only to point mdtool elsewhere.
  plat::ProgramRun Run(std::vector<std::string> args, const std::string& dir = {}) {
    args.insert(args.begin(), {"--dir", dir.empty() ? install.path() : dir});
    return plat::RunProgramCaptured(suitetest::BuiltProgram("mdtool"), args);
  }
};

TEST_F(Mdtool, DatesInEitherFormReadAlike) {
  // The sample calendar has no holiday in these two weeks: Monday 3 to Friday 7 March, then Monday 10.
  for (const auto& [from, to] : {std::pair{"20250301", "20250310"}, {"2025-03-01", "2025-03-10"},
                                 {"2025-03-01", "20250310"}}) {
    const auto r = Run({"days", "rb", from, to});
    EXPECT_EQ(r.status, 0) << r.err;
    // The range starts on Saturday 1 March and both ends count. Of its ten days the weekends 1-2
    // and 8-9 drop out, which leaves the six in brackets. The line is searched for within the
    // output, so other text around it is allowed.
    EXPECT_NE(r.out.find("rb2505 (6): 20250303 20250304 20250305 20250306 20250307 20250310\n"), std::string::npos)
        << from << " " << to << "\n" << r.out;
  }
}

TEST_F(Mdtool, RefusesWhatItCannotReadNamingIt) {
  // Each message is matched as a part of the error output. Some rows therefore give only its
  // beginning, while others go on to the quoted input, which proves that the rejected text itself
  // is repeated to the user.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"days", "rb", "2025-3-1", "20250310"}, "from: not a date (YYYYMMDD or YYYY-MM-DD): \"2025-3-1\""},
      {{"days", "rb", "20250301", "20250230"}, "to: not a date (YYYYMMDD or YYYY-MM-DD): \"20250230\""},
      {{"holidays", "20250101", "tomorrow"}, "to: not a date"},
      {{"cycle", "abc"}, "length: not a whole number of at least 1: \"abc\""},
      {{"cycle", "5", "z"}, "unit: z not in"},
      {{"info", "rb/../x"}, "code: not a contract code (letters, digits, '_', '.', '-'): \"rb/../x\""},
      {{"history", "rb2505", "--cycle", "5x", "--from", "20250303", "--to", "20250304"},
       "--cycle: not a cycle (a count and one of t s f h d w m q y, e.g. 5f): \"5x\""},
      {{"lastbars", "rb2505", "--cycle=1f", "--count=0"}, "--count: not a whole number of at least 1: \"0\""},
      {{"--server", "localhost", "info", "rb2505"},
       "--server: not HOST:PORT (a host name or IP address, port 1 to 65535): \"localhost\""},
      {{"--server", "a b:1", "info", "rb2505"}, "--server: not HOST:PORT (a host name or IP address, port 1 to 65535): \"a b:1\""},
      {{"--tick-server", "http://x:80", "info", "rb2505"}, "--tick-server: not HOST:PORT"},
      {{"--server", ":8080", "info", "rb2505"}, "--server: not HOST:PORT"},
      {{"info", "rb2505", "--now", "2025"}, "--now: not a time (YYYYMMDDhhmmss): \"2025\""},
      {{"bartable", "--code", "rb2505", "--date", "20250305", "--period", "0"},
       "--period: not a whole number of at least 1: \"0\""},
      {{"days", "rb", "20250310", "2025-03-01"}, "from 20250310 is after to 20250301"},
      {{"holidays", "20250210", "20250101"}, "from 20250210 is after to 20250101"},
      {{"history", "rb2505", "--cycle", "5f", "--from", "20250306", "--to", "20250304"},
       "--from 20250306 is after --to 20250304"},
      {{"playback", "rb2505", "--cycle", "1d", "--from", "20250306", "--to", "20250304"},
       "--from 20250306 is after --to 20250304"},
      {{"frobnicate"}, "not expected: frobnicate"},
  };
  for (const auto& c : cases) {
    const auto r = Run(c.args);
    // Status 2 stands for a command line that is refused; the tests below expect 1 when the
    // arguments are accepted but the work fails.
    EXPECT_EQ(r.status, 2) << c.message;
    // rfind with start position 0 can match only at the very beginning, so this checks the prefix
    // and not just its presence.
    EXPECT_EQ(r.err.rfind("mdtool: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Standard output stays empty on a refusal, so a script reading it never takes an error for
    // data.
    EXPECT_EQ(r.out, "");
  }
  // A folder that doesn't exist is already refused as a bad --dir, hence status 2. An existing
  // folder without data gets past that check and fails with 1, as the next test shows.
  const auto missing = plat::RunProgramCaptured(suitetest::BuiltProgram("mdtool"), {"--dir", install.path() + "/none", "info", "rb2505"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("--dir: Directory does not exist: " + install.path() + "/none"), std::string::npos)
      << missing.err;
}

TEST_F(Mdtool, FailuresNameTheFileAndTheReason) {
  suitetest::TempDir empty;
  auto r = Run({"info", "rb2505"}, empty.path());
  EXPECT_EQ(r.status, 1);
  // The expected reason comes from strerror, not from a literal, so the test follows the wording
  // of the C library it runs with.
  EXPECT_NE(r.err.find("no contract data: " + empty.path() + "/update/Instrument.json: " + std::strerror(ENOENT)),
            std::string::npos)
      << r.err;

  r = Run({"info", "zz2505"});
  EXPECT_EQ(r.status, 1);
  // Here the contract data is present, so the failure is about the code asked for and the message
  // names that code instead of a file.
  EXPECT_NE(r.err.find("mdtool: zz2505: unknown contract"), std::string::npos) << r.err;

  // A bar file below a "folder" that is a regular file cannot be written, for root too.
  ASSERT_TRUE(plat::WriteFileAtomic(install.path() + "/plain", "x"));
  r = Run({"bars", "--ticks", suitetest::BuiltSuiteDir() + "/serverdata/md/ticks/rb2505.csv", "--code", "rb2505",
           "--period=60", "--out", install.path() + "/plain/bars.csv"});
  EXPECT_EQ(r.status, 1);
  // The parent of bars.csv is the regular file "plain", so the system's reason is ENOTDIR and not
  // ENOENT. The message has to carry the full output path as well.
  EXPECT_NE(r.err.find("mdtool: cannot write " + install.path() + "/plain/bars.csv: " + std::strerror(ENOTDIR)),
            std::string::npos)
      << r.err;
}

TEST_F(Mdtool, APlaybackWithoutBarsIsAFailureNamingTheServer) {
  // Nothing listens on port 1: the day slice of the big periods comes back empty.
  for (const char* cycle : {"1d", "5f"}) {
    // The time passed is 15:05:00 on 7 March 2025, the day after the last day requested, so the
    // whole range lies in the past.
    const auto r = Run({"--server", "127.0.0.1:1", "--now", "20250307150500", "playback", "rb2505", "--cycle", cycle,
                        "--from", "20250304", "--to", "20250306"});
    EXPECT_EQ(r.status, 1) << cycle << "\n" << r.out;
    EXPECT_EQ(r.err.rfind("mdtool: rb2505: ", 0), 0u) << r.err;
    // The message must lead the user on: it names the server address as given and the error file
    // inside this installation.
    EXPECT_NE(r.err.find("the history-data server 127.0.0.1:1; the reasons are in " + install.path() +
                         "/system/error/formula.txt"),
              std::string::npos)
        << r.err;
  }
}

TEST_F(Mdtool, BarsOfACodeWithoutTicksInTheFileAreRefusedAndNothingIsWritten) {
  const std::string ticks = suitetest::BuiltSuiteDir() + "/serverdata/md/ticks/rb2505.csv";
  const std::string out = install.path() + "/bars.csv";
  auto r = Run({"bars", "--ticks", ticks, "--code", "zz2505", "--period=60", "--out", out});
  EXPECT_EQ(r.status, 1);
  // The whole error output is compared, so an additional warning or a second line would fail the
  // test.
  EXPECT_EQ(r.err, "mdtool: no ticks of zz2505 in " + ticks + "\n");
  // The refusal must leave no output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(out));
  r = Run({"bars", "--ticks", ticks, "--code", "zz2505", "--period=60"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");  // not even the header
  // The file's own code makes bars.
  r = Run({"bars", "--ticks", ticks, "--code", "rb2505", "--period=60", "--out", out});
  EXPECT_EQ(r.status, 0) << r.err;
  // Same tick file, period and output path as in the first run, with only the code changed. That
  // pins the refusals above on the code and not on an unreadable file or folder.
  ASSERT_TRUE(std::filesystem::exists(out));
}

}  // namespace
