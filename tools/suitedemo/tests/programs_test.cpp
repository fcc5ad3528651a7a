// Every program of the suite answers its command line the same way.
#include <gtest/gtest.h>

#include "platform/process.h"
#include "testing/suite_test.h"

// Runs each program as its own process: help and version must leave with status 0 and write to
// standard output alone, misuse with status 2 and to standard error alone. A new program joins by
// its name in the list.
TEST(Programs, HelpVersionAndMisuseAlike) {
  for (const std::string name : {"formularun", "scriptc", "mdtool", "mdgen", "quotepub", "suitesrv", "simfront", "ctpprobe",
                                 "tradetool", "suitedemo"}) {
    // EXPECT failures let the loop go on, so the trace tells which program a bare status mismatch
    // belongs to.
    SCOPED_TRACE(name);
    const std::string program = suitetest::BuiltSuiteDir() + "/" + name;
    for (const char* flag : {"--help", "-h"}) {
      const auto help = plat::RunProgramCaptured(program, {flag});
      EXPECT_EQ(help.status, 0);
      EXPECT_NE(help.out.find("Usage: " + name), std::string::npos) << help.out;
      EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos) << help.out;
      EXPECT_EQ(help.err, "");
    }
    const auto version = plat::RunProgramCaptured(program, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, name + " (futures trading suite) " SUITE_VERSION_TEXT "\n");
    EXPECT_EQ(version.err, "");
    for (const char* wrong : {"--no-such-option", "--no-such-option=1"}) {
      const auto misuse = plat::RunProgramCaptured(program, {wrong});
      EXPECT_EQ(misuse.status, 2);
      EXPECT_EQ(misuse.out, "");
      // rfind from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(misuse.err.rfind(name + ": ", 0), 0u) << misuse.err;
      EXPECT_NE(misuse.err.find("--no-such-option"), std::string::npos) << misuse.err;
    }
  }
}
