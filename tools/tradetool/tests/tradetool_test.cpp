// tradetool slice: a strategy module on a tick file, its order filled by the
// local matcher, in the built installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

// rb2505's multiple and long margin ratio in the installation's contract table.
bool Rb2505(int& multiple, double& longRatio) {
  // Reads the installation's own table, so the expected margins and fees follow its figures
  // instead of numbers fixed in the tests.
  std::ifstream table(suitetest::BuiltProgram("config/InstrumentConfigSim.json"));
  std::string line;
  while (std::getline(table, line)) {
    // The comma belongs to the match: without it a longer code that starts with rb2505 would be
    // taken too.
    if (line.rfind("rb2505,", 0) != 0) continue;
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string piece; std::getline(s, piece, ',');) f.push_back(piece);
    // A short row is given up before f[11] is read. In a row such as rb2505,SHFE,name,rb,10,1,
    // five dates, 0.07,0.08 the multiple is f[4] = 10 and the ratio f[11] = 0.07.
    if (f.size() < 13) return false;
    multiple = std::stoi(f[4]);
    longRatio = std::stod(f[11]);
    return true;
  }
  return false;
}

}  // namespace

TEST(TradeTool, SliceFillsTheStrategysOrderOnALaterTick) {
  int multiple = 0;
  double longRatio = 0;
  ASSERT_TRUE(Rb2505(multiple, longRatio));
  suitetest::TempDir dir;
  const std::string ticks = dir.path() + "/ticks.csv";
  // The unnamed stream closes at the end of the statement, so the file is complete before the tool
  // reads it. Of its four rows one is cu2505's, which the tool must leave out to report 3 ticks.
  std::ofstream(ticks) << "code,exchange,time,last,volume,interest,bid,bidVolume,ask,askVolume\n"
                          "cu2505,SHFE,2025-03-03 09:30:00,70000,1,1,69990,1,70010,1\n"
                          "rb2505,SHFE,2025-03-03 09:30:00,3501,10,100,3500,5,3502,5\n"
                          "rb2505,SHFE,2025-03-03 09:30:01,3499,20,100,3498,5,3499,5\n"
                          "rb2505,SHFE,2025-03-03 09:30:02,3505,30,100,3504,5,3506,5\n";
  // Both ways of running must give the same fill, position and margin, so the same checks serve
  // for each.
  for (const bool playback : {false, true}) {
    std::vector<std::string> args = {"slice", "--strategy", SLICE_TEST_MODULE, "--code", "rb2505",
                                     "--ticks", ticks, "--capital", "100000"};
    if (playback) args.push_back("--playback");
    const plat::ProgramRun r = plat::RunProgramCaptured(suitetest::BuiltProgram("tradetool"), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 ticks of rb2505"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fills: 1\n"), std::string::npos) << r.out;
    // The signal's tick (ask 3502) leaves the buy at 3500 waiting; the next one fills it at its ask.
    EXPECT_NE(r.out.find("2025-03-03 09:30:01 开多 3499.00 x2"), std::string::npos) << r.out;
    // The average is the fill price 3499, not the order's 3500.
    EXPECT_NE(r.out.find("rb2505 long 2 lots (closable 2) avg 3499.00"), std::string::npos) << r.out;
    char margin[64];
    // The margin rests on the fill price too: with a multiple of 10 and a ratio of 0.07 it is 2 x
    // 3499 x 10 x 0.07 = 4898.60. Nothing is frozen, as no order is left waiting.
    std::snprintf(margin, sizeof margin, "margin %.2f frozen 0.00", 2 * 3499.0 * multiple * longRatio);
    EXPECT_NE(r.out.find(margin), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("waiting orders: 0"), std::string::npos) << r.out;
  }
}

TEST(TradeTool, SliceChargesTheOpeningFeeOnTheTurnoverOfTheInstallationsContract) {
  int multiple = 0;
  double longRatio = 0;
  ASSERT_TRUE(Rb2505(multiple, longRatio));
  // An installation of the built one's contract files with a fee schedule of its own: 2 a lot and a tax of
  // 0.0001 of the turnover on opening.
  suitetest::TempDir install;
  // A copy, so that the fee file written below does not change the built installation that other
  // tests use.
  for (const char* sub : {"config", "update"})
    std::filesystem::copy(suitetest::BuiltSuiteDir() + "/" + sub, install.path() + "/" + sub,
                          std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(install.path() + "/config/fee");
  std::ofstream(install.path() + "/config/fee/rb.json")
      << R"({"ALLData":{"prefix":"rb","name":"rb","tax":"0.0001","unit":"","fee_k":"2","fee_pa":"0","fee_pb":"0",)"
         R"("qrx_k":"0","qrx_pa":"0","qrx_pb":"0"}})";
  const std::string ticks = install.path() + "/ticks.csv";
  std::ofstream(ticks) << "code,exchange,time,last,volume,interest,bid,bidVolume,ask,askVolume\n"
                          "rb2505,SHFE,2025-03-03 09:30:00,3501,10,100,3500,5,3502,5\n"
                          "rb2505,SHFE,2025-03-03 09:30:01,3499,20,100,3498,5,3499,5\n"
                          "rb2505,SHFE,2025-03-03 09:30:02,3505,30,100,3504,5,3506,5\n";
  const plat::ProgramRun r = plat::RunProgramCaptured(
      suitetest::BuiltProgram("tradetool"),
      {"--dir", install.path(), "slice", "--strategy", SLICE_TEST_MODULE, "--code", "rb2505", "--ticks", ticks});
  ASSERT_EQ(r.status, 0) << r.err;
  // Stops the test here if the fill differs, because the fee worked out below holds only for 2
  // lots at 3499.
  ASSERT_NE(r.out.find("2025-03-03 09:30:01 开多 3499.00 x2"), std::string::npos) << r.out;
  // rb2505 is worth `multiple` a point (10 t a lot, a tick of 1): 2 lots x 2 + 2 x 3499 x multiple x 0.0001.
  char commission[64];
  // With a multiple of 10 this is 4 + 2 x 3499 x 10 x 0.0001 = 4 + 6.998, printed as 11.00. The
  // close profit stays zero because nothing is closed.
  std::snprintf(commission, sizeof commission, "commission %.2f close profit 0.00",
                2 * 2 + 2 * 3499.0 * multiple * 0.0001);
  EXPECT_NE(r.out.find(commission), std::string::npos) << r.out;
}

TEST(TradeTool, SliceRefusesWhatItCannotRun) {
  suitetest::TempDir dir;
  const std::string ticks = dir.path() + "/ticks.csv";
  // The file does hold a tick of xx9999, so the refusal must come from the unknown contract and
  // not from a lack of ticks.
  std::ofstream(ticks) << "code,time,last\nxx9999,1700000000,1\n";
  const std::string tool = suitetest::BuiltProgram("tradetool");
  plat::ProgramRun r = plat::RunProgramCaptured(
      tool, {"slice", "--strategy", SLICE_TEST_MODULE, "--code", "xx9999", "--ticks", ticks});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("unknown contract xx9999"), std::string::npos) << r.err;
  // Neither column name is one that the good tick files use, so the file cannot be read as ticks
  // although its rows are well formed.
  std::ofstream(dir.path() + "/bad.csv") << "nothing,here\n1,2\n";
  r = plat::RunProgramCaptured(
      tool, {"slice", "--strategy", SLICE_TEST_MODULE, "--code", "rb2505", "--ticks", dir.path() + "/bad.csv"});
  EXPECT_EQ(r.status, 1);
  // Only asks that the tool says something; the wording is left open.
  EXPECT_FALSE(r.err.empty());
  // A tick file without a tick of the contract (a header alone, or another contract's ticks).
  std::ofstream(dir.path() + "/header.csv") << "code,exchange,time,last,volume,interest,bid,bidVolume,ask,askVolume\n";
  std::ofstream(dir.path() + "/cu.csv") << "code,exchange,time,last,volume,interest,bid,bidVolume,ask,askVolume\n"
                                           "cu2505,SHFE,2025-03-03 09:30:00,70000,1,1,69990,1,70010,1\n";
  // The two files reach the same message by different ways: one has no rows at all, the other has
  // a valid row that the contract filter drops.
  for (const char* name : {"/header.csv", "/cu.csv"}) {
    r = plat::RunProgramCaptured(
        tool, {"slice", "--strategy", SLICE_TEST_MODULE, "--code", "rb2505", "--ticks", dir.path() + name});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("tradetool: no ticks of rb2505 in " + dir.path() + name), std::string::npos) << r.err;
    // Nothing may be printed as a result before the refusal, such as a report of zero fills.
    EXPECT_EQ(r.out, "");
  }
  // A missing option gives 2, unlike the 1 of the runs above, which had all their options but
  // could not use what they named.
  r = plat::RunProgramCaptured(tool, {"slice", "--code", "rb2505", "--ticks", ticks});
  EXPECT_EQ(r.status, 2) << "no strategy given";
}
