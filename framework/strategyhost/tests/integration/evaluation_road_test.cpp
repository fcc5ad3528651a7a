// Evaluation runs against suitesrv serving mdgen's sample week (2025-03-03 to
// 03-07, the server's "today" 03-07): the sample MaCross strategy through one
// runner trades on the same bars, with the same actions, as through
// formularun over the week's minute files; a run over a period without data
// and a module that does not load end with a clear error, never as complete;
// a tick-file run works the week's tick day files in time order.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host_server_fixture.h"
#include "marketdata/history.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "strategyhost/evaluation.h"

namespace {

const char* const kDays[] = {"20250303", "20250304", "20250305", "20250306", "20250307"};

std::string TimeText(double t) {
  const std::time_t v = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&v, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

std::string ActionName(int direction) {
  switch (direction) {
    case 1: return "SellShort";
    case 2: return "BuyToCover";
    case 3: return "Buy";
    case 4: return "Sell";
    default: return "?";
  }
}

class EvaluationRunRoad : public HostServerTest {
 protected:
  EvaluationRunRoad() : HostServerTest(Time_MakeLocal(2025, 3, 7, 16, 0, 0)) {}
  // The sample script is built once for the suite.
  static void SetUpTestSuite() {
    build.Build(SCRIPTC_PATH, MACROSS_SCRIPT, "MaCross");
  }
  static void TearDownTestSuite() {
    build.Release();
  }
  void SetUp() override {
    ASSERT_TRUE(build.error.empty()) << build.error;
    HostServerTest::SetUp();
    if (HasFatalFailure()) return;
    module = build.Path() + "/MaCross.so";
    std::filesystem::copy_file(module, install / "demo_C_indicator.so");
  }
  void TearDown() override {
    Evaluation_Release();
    HostServerTest::TearDown();
  }

  static AutoTradeParam Settings() {
    AutoTradeParam p;
    p.strCode = "rb2505";
    p.strPolicyModel = kDemoIndicatorName;
    p.hrType = HIS_DATA;
    p.emCycleType = 60;
    p.nCycle = 1;
    p.emTradeMode = 1;
    return p;
  }

  // The week's minute bars as mdgen wrote them for the server, as CSV.
  std::string WeekCsv() const {
    std::string csv = "time,open,high,low,close,volume,openinterest\n";
    for (const char* day : kDays) {
      const std::string path = server.dataDir() + "/www/hisdata/f/2025/" + day + "/rb2505-f-" + day + ".dat";
      const std::string bytes = plat::ReadWholeFile(path).value_or("");
      EXPECT_FALSE(bytes.empty()) << path;
      for (size_t at = 0; at + sizeof(TickValue) <= bytes.size(); at += sizeof(TickValue)) {
        TickValue bar;
        std::memcpy(&bar, bytes.data() + at, sizeof bar);
        std::ostringstream line;
        line.precision(15);
        line << TimeText(bar.tradeTime) << "," << bar.open << "," << bar.high << "," << bar.low << "," << bar.close
             << "," << bar.volume << "," << bar.interest << "\n";
        csv += line.str();
      }
    }
    return csv;
  }

  static inline BuiltScript build;
  std::string module;
};

}  // namespace

TEST_F(EvaluationRunRoad, MaCrossTradesOnTheSameBarsAsThroughFormularun) {
  ASSERT_GE(Evaluation_CreatModal(Settings()), 0) << Evaluation_GetLastError();
  Evaluation_StartAll("20250303", "20250307", 1000000, true);
  Evaluation_WaitAll();
  std::string why;
  ASSERT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Complete) << why;
  int done = 0, total = 0;
  WideString text;
  Evaluation_GetProgress(done, total, text);
  EXPECT_EQ(total, 5 + 10) << "five trading days";
  EXPECT_EQ(done, total);

  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  ASSERT_NE(info.tradeList, nullptr);
  std::vector<std::string> runner;
  for (const TradeType& t : *info.tradeList)
    runner.push_back(TimeText(t.tradeTime) + " " + ActionName(t.direction) + " bar " +
                     std::to_string(static_cast<int>(t.fee)));
  ASSERT_GE(runner.size(), 4u) << "the week crosses more than once";

  const std::string csv = build.Path() + "/week.csv";
  ASSERT_TRUE(plat::WriteFileAtomic(csv, WeekCsv()));
  const auto run = plat::RunProgramCaptured(FORMULARUN_PATH, {module, csv, "--no-plots", "--code", "rb2505"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> direct;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"event\":\"trade\"") == std::string::npos) continue;
    auto field = [&line](const std::string& key) {
      const size_t at = line.find("\"" + key + "\":");
      if (at == std::string::npos) return std::string();
      size_t from = at + key.size() + 3;
      const bool quoted = line[from] == '"';
      if (quoted) ++from;
      const size_t to = line.find(quoted ? "\"" : ",", from);
      return line.substr(from, to - from);
    };
    direct.push_back(field("time") + " " + field("action") + " bar " +
                     std::to_string(static_cast<int>(std::atof(field("bar").c_str()))));
  }
  EXPECT_EQ(runner, direct);
}

TEST_F(EvaluationRunRoad, APeriodWithoutDataAndAModuleThatDoesNotLoadEndWithAnError) {
  ASSERT_GE(Evaluation_CreatModal(Settings()), 0);
  std::string why;
  for (bool bars : {true, false}) {
    Evaluation_StartAll("20250317", "20250321", 1000000, bars);
    Evaluation_WaitAll();
    EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Failed) << bars;
    EXPECT_NE(why.find("20250317"), std::string::npos) << why;
  }
  Evaluation_Release();

  std::filesystem::remove(install / "demo_C_indicator.so");
  std::ofstream(install / "demo_C_indicator.so") << "no module";
  EXPECT_LT(Evaluation_CreatModal(Settings()), 0);
  EXPECT_FALSE(Evaluation_GetLastError().empty());
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
}

TEST_F(EvaluationRunRoad, ATickRunWorksTheWeeksTickFilesInTimeOrder) {
  RunModalClass runner(Settings());
  ASSERT_GE(runner.PolicyId(), 0);
  std::vector<double> times;
  runner.SetRecordObserver([&times](const TickValue& t) { times.push_back(t.tradeTime); });
  ASSERT_TRUE(runner.Start("20250303", "20250307", 1000000, false));
  runner.Wait();
  EXPECT_EQ(runner.State(), EvaluationRunState::Complete) << runner.StateText();
  // The five days only: the next Monday's file, which the listing adds for a
  // period ending on a Friday (its night session), lies past the period.
  ASSERT_EQ(runner.m_allFileVec.size(), 5u);
  EXPECT_NE(runner.m_allFileVec.front().find("rb2505-t-20250307"), std::string::npos) << runner.m_allFileVec.front();
  EXPECT_NE(runner.m_allFileVec.back().find("rb2505-t-20250303"), std::string::npos) << runner.m_allFileVec.back();
  EXPECT_EQ(runner.m_runCount.load(), 5);
  ASSERT_GT(times.size(), 5u * 3000);
  for (size_t i = 1; i < times.size(); ++i) ASSERT_LE(times[i - 1], times[i]) << i;
  // The first tick is the one before Monday's night session (Friday evening).
  EXPECT_EQ(TimeText(times.front()), "2025-02-28 20:58:00");
  EXPECT_EQ(TimeText(times.back()), "2025-03-07 15:00:00");
}
