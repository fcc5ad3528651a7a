// A run's records in the user's evaluation database. A record is found by
// strategy name, contract, cycle and the run's start to the second: a run
// started in the same second as another keeps its records all the same.
#include "scorecard/evaluationstore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "scorecard_fixture.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using namespace scorecardtest;

namespace {

class EvaluationStore : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install / "system/user/U1");
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/evaluationdb.db",
                  install / "system/user/U1/evaluationdb.db");
    ASSERT_TRUE(db.OpenEvaluationDb("U1"));
    // A on 1 minute, B on 5 minutes, both of contract rb2505; started
    // 2025-03-10 08:00:00.
    run.settings = Settings();
    run.strategies.push_back({StrategyA(), {}, {}, "A"});
    run.strategies.push_back({StrategyB(), {}, {}, "B"});
    CalBacktestResults(run, Facts());
  }
  // The stored records' strategy names at a run start, as stored.
  std::vector<std::string> NamesAt(const std::string& start) {
    std::vector<HisDataRecord> found;
    db.ReadHisDataList(found, "全部策略", "全部合约", "全部周期", start);
    std::vector<std::string> names;
    for (const HisDataRecord& r : found) names.push_back(r.strFormulaName);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Another run's record of `name` (cycle as A's or B's) at `start`.
  void StoredElsewhere(const BacktestStrategyOutput& as, const std::string& name, const std::string& start) {
    HisDataRecord r = as.result.record;
    r.strFormulaName = name;
    r.strStartTime = start;
    ASSERT_GT(db.AddOneRecordToHisDataList(r), 0);
  }

  suitetest::TempInstallDir install;
  TradeDbClass db;
  BacktestOutput run;
};

}  // namespace

TEST_F(EvaluationStore, ARunStartedInTheSameSecondAsAnotherKeepsItsRecords) {
  using Names = std::vector<std::string>;
  const RecordStoreReport first = StoreEvaluationRecords(db, run);
  EXPECT_EQ(first.stored, 2);
  EXPECT_TRUE(first.skipped.empty());
  EXPECT_EQ(first.startTime, "2025-03-10 08:00:00");
  EXPECT_FALSE(first.moved);

  // A second process whose run started in the same second: its records take
  // the next second, none is lost or stands in for the other's.
  const RecordStoreReport second = StoreEvaluationRecords(db, run);
  EXPECT_EQ(second.stored, 2);
  EXPECT_TRUE(second.skipped.empty());
  EXPECT_TRUE(second.failed.empty());
  EXPECT_EQ(second.startTime, "2025-03-10 08:00:01");
  EXPECT_TRUE(second.moved);

  // 08:00:02 holds B's key, 08:00:03 only a strategy this run does not have.
  StoredElsewhere(run.strategies[1], "B", "2025-03-10 08:00:02");
  StoredElsewhere(run.strategies[0], "C", "2025-03-10 08:00:03");
  const RecordStoreReport third = StoreEvaluationRecords(db, run);
  EXPECT_EQ(third.stored, 2);
  EXPECT_EQ(third.startTime, "2025-03-10 08:00:03");

  EXPECT_EQ(NamesAt("2025-03-10 08:00:00"), (Names{"A", "B"}));
  EXPECT_EQ(NamesAt("2025-03-10 08:00:01"), (Names{"A", "B"}));
  EXPECT_EQ(NamesAt("2025-03-10 08:00:02"), (Names{"B"}));
  EXPECT_EQ(NamesAt("2025-03-10 08:00:03"), (Names{"A", "B", "C"}));
}

TEST_F(EvaluationStore, OneRunKeepsOneRecordOfAStrategyContractAndCycle) {
  // The same strategy twice with other parameters: the second is skipped,
  // and the run's start is not moved for it.
  run.strategies.push_back({StrategyA(), {}, {}, "A"});
  run.strategies.back().strategy.name = "A(Fast=8)";
  CalBacktestResults(run, Facts());
  const RecordStoreReport report = StoreEvaluationRecords(db, run);
  EXPECT_EQ(report.stored, 2);
  EXPECT_EQ(report.skipped, (std::vector<std::string>{"A(Fast=8)"}));
  EXPECT_EQ(report.startTime, "2025-03-10 08:00:00");
  EXPECT_FALSE(report.moved);
}

TEST_F(EvaluationStore, StoringProcessesOfOneUserTakeTurns) {
  // Another process's try on the user's folder, as a second handle of it.
  const auto othersTry = [&] {
    const int fd = ::open((install / "system/user/U1").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return got;
  };
  {
    const EvaluationStoreTurn turn("U1");
    EXPECT_FALSE(othersTry());
  }
  EXPECT_TRUE(othersTry());
}
