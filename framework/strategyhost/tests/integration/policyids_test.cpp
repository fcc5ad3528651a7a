// Strategy ids across two processes on one installation folder; labels,
// progress counters and the login message queue.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "foundation/indicators.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

TEST(PolicyIds, IdsContinueAcrossProcesses) {
  suitetest::TempDir dir;
  std::string out;
  ASSERT_EQ(plat::RunProgram(POLICYID_PROBE, {dir.path()}, out), 0);
  EXPECT_EQ(out, "1\n");
  ASSERT_EQ(plat::RunProgram(POLICYID_PROBE, {dir.path(), "2"}, out), 0);
  EXPECT_EQ(out, "2\n3\n");
}

TEST(PolicyIds, AFreshFolderStartsAtZero) {
  suitetest::TempDir dir;
  std::string out;
  ASSERT_EQ(plat::RunProgram(POLICYID_PROBE, {dir.path(), "0"}, out), 0);
  EXPECT_EQ(out, "");
  const std::string counter = dir.path() + "/config/policyid.dat";
  EXPECT_EQ(plat::ReadWholeFile(counter).value_or("missing"), "0");
  ASSERT_EQ(plat::RunProgram(POLICYID_PROBE, {dir.path()}, out), 0);
  EXPECT_EQ(out, "1\n");
  EXPECT_EQ(plat::ReadWholeFile(counter).value_or("missing"), "1");
}

// A block of ids is in the counter file before its first id is handed out:
// the ids of the block that a process did not use are never handed out
// again, by it or by the next process on the folder.
TEST(PolicyIds, ABlockIsWrittenOnceAndNeverReused) {
  suitetest::TempDir dir;
  const std::string counter = dir.path() + "/config/policyid.dat";
  std::string out;
  struct Step {
    std::string count, block;
    std::string ids;      // printed
    std::string counter;  // the file afterwards
  };
  const Step steps[] = {
      {"2", "5", "1\n2\n", "5"},            // two of the block 1-5
      {"1", "", "6\n", "6"},                 // 3-5 are skipped for good
      {"7", "4", "7\n8\n9\n10\n11\n12\n13\n", "13"},  // past the block: one write an id
      {"0", "3", "", "16"},                   // a block none of which was used
      {"3", "3", "17\n18\n19\n", "19"},
  };
  for (const Step& step : steps) {
    std::vector<std::string> args{dir.path(), step.count};
    if (!step.block.empty()) args.push_back(step.block);
    ASSERT_EQ(plat::RunProgram(POLICYID_PROBE, args, out), 0);
    EXPECT_EQ(out, step.ids) << step.count << " " << step.block;
    EXPECT_EQ(plat::ReadWholeFile(counter).value_or("missing"), step.counter) << step.count << " " << step.block;
  }
}

// The process's table pointed at two counter files of a throw-away folder
// (at `first`, its last id `lastId`), set back as it was when it goes.
struct CountersInTurn {
  explicit CountersInTurn(int lastId) : kept(table.strPath), keptId(table.nLastId) {
    table.strPath = first;
    table.nLastId = lastId;
  }
  ~CountersInTurn() {
    table.strPath = kept;
    table.nLastId = keptId;
  }
  suitetest::TempDir dir;
  PolicyIdTable& table = Pm_GetPolicyIdTable();
  const std::string kept;
  const int keptId;
  const std::string first = dir.path() + "/first.dat", second = dir.path() + "/second.dat";
};

// In one process: ids of a block come without a write of the file, and a
// counter moved to another file leaves the block; a block that cannot be
// written is refused and the counter is as it was.
TEST(PolicyIds, ABlockBelongsToItsCounterFile) {
  const CountersInTurn counters(40);
  PolicyIdTable& table = counters.table;
  const std::string &first = counters.first, &second = counters.second;
  ASSERT_TRUE(table.ReserveIds(3));
  EXPECT_EQ(plat::ReadWholeFile(first).value_or("missing"), "43");
  std::filesystem::remove(first);
  EXPECT_EQ(table.NextId(), 41);
  EXPECT_EQ(table.NextId(), 42);
  EXPECT_FALSE(std::filesystem::exists(first));  // no write for ids of the block
  table.strPath = second;
  EXPECT_EQ(table.NextId(), 43);
  EXPECT_EQ(plat::ReadWholeFile(second).value_or("missing"), "43");
  // Set back on the first file: written again, one id at a time.
  table.strPath = first;
  table.nLastId = 0;
  EXPECT_EQ(table.NextId(), 1);
  EXPECT_EQ(plat::ReadWholeFile(first).value_or("missing"), "1");
  // An id asked for once the block is taken waits for its write and is the
  // block's first, without a write of its own.
  std::thread other;
  int otherId = 0;
  ASSERT_TRUE(table.ReserveIds(2, [&] { other = std::thread([&] { otherId = table.NextId(); }); }));
  other.join();
  EXPECT_EQ(otherId, 2);
  EXPECT_EQ(plat::ReadWholeFile(first).value_or("missing"), "3");
  EXPECT_EQ(table.NextId(), 3);
  EXPECT_EQ(plat::ReadWholeFile(first).value_or("missing"), "3");
  bool called = false;
  EXPECT_FALSE(table.ReserveIds(0, [&] { called = true; }));
  EXPECT_FALSE(called);
  table.strPath = counters.dir.path() + "/no/such/folder/ids.dat";
  EXPECT_FALSE(table.ReserveIds(5));
  EXPECT_EQ(table.NextId(), -1);
  EXPECT_EQ(table.nLastId, 3);
}

// A block held ahead serves a later hold of no more ids than it has left
// without a write (its `taken` still called); a hold of more, or on another
// counter file, reserves a block of its own.
TEST(PolicyIds, AHoldTakesTheBlockHeldAheadWhileItHasTheIds) {
  const CountersInTurn counters(10);
  PolicyIdTable& table = counters.table;
  const std::string &first = counters.first, &second = counters.second;
  ASSERT_TRUE(table.ReserveIds(4));  // 11-14
  std::filesystem::remove(first);
  struct Step {
    const char* what;
    std::string file;
    int hold;
    bool written;         // the hold wrote a block
    int nextId;           // the id handed out after it
    std::string counter;  // the file afterwards ("" none)
  };
  const Step steps[] = {
      {"four left, three held", first, 3, false, 11, ""},
      {"three left, three held", first, 3, false, 12, ""},
      {"two left, three held", first, 3, true, 13, "15"},  // 13-15 from the new block
      {"another file", second, 1, true, 14, "14"},
  };
  for (const Step& step : steps) {
    table.strPath = step.file;
    std::filesystem::remove(step.file);
    bool called = false;
    ASSERT_TRUE(table.HoldIds(step.hold, [&] { called = true; })) << step.what;
    EXPECT_TRUE(called) << step.what;
    EXPECT_EQ(std::filesystem::exists(step.file), step.written) << step.what;
    EXPECT_EQ(table.NextId(), step.nextId) << step.what;
    EXPECT_EQ(plat::ReadWholeFile(step.file).value_or(""), step.counter) << step.what;
  }
}

// While a block's write is under way (held here inside `taken`, which runs
// before the write): a hold of no more ids than the block has is served at
// once, one of more than it has left waits for the write, and the labels
// never wait for it; the held ids then come from the block, written once.
TEST(PolicyIds, AHoldAndTheLabelsDoNotWaitForABlocksWrite) {
  const CountersInTurn counters(20);
  PolicyIdTable& table = counters.table;
  const auto soon = [](std::future<void>& f) { return f.wait_for(std::chrono::seconds(5)) == std::future_status::ready; };
  std::future<void> hold, labels, tooMany;
  bool held = false, heldAtOnce = false, labelsAtOnce = false, tooManyWaited = false;
  ASSERT_TRUE(table.ReserveIds(4, [&] {  // 21-24
    hold = std::async(std::launch::async, [&] { ASSERT_TRUE(table.HoldIds(3, [&] { held = true; })); });
    heldAtOnce = soon(hold);
    labels = std::async(std::launch::async, [&] {
      table.SetRunMode(7, 3);
      table.Unregister(7);
      EXPECT_EQ(table.Label(7), "");
      EXPECT_EQ(table.IdByLabel("nobody"), 0);
    });
    labelsAtOnce = soon(labels);
    // More than the block has left to holds: it waits for the write (and is
    // then served by the block, none of whose ids has been handed out).
    tooMany = std::async(std::launch::async, [&] { table.HoldIds(2, {}); });
    tooManyWaited = tooMany.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
  }));
  EXPECT_TRUE(heldAtOnce);
  EXPECT_TRUE(held);
  EXPECT_TRUE(labelsAtOnce);
  EXPECT_TRUE(tooManyWaited);
  ASSERT_TRUE(soon(tooMany));
  EXPECT_EQ(plat::ReadWholeFile(counters.first).value_or("missing"), "24");  // 21-24, written once
  EXPECT_EQ(table.NextId(), 21);
}

TEST(PolicyIds, LabelsProgressAndLoginMessages) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  File_ReleaseIndicators();
  std::filesystem::create_directories(dir / "system/formula/lib");
  std::filesystem::create_directories(dir / "system/user/u1");
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/user/u1/userformula.db"));
  {
    SQLite db;
    ASSERT_EQ(db.Open("system/formula/lib/formula.db"), 1);
    // funcname, type, compiled, display name, category (sub_type), main chart, description
    const char* insert = "insert into Function values(?,?,'',?,'','',4,?,'','','',?,?,?)";
    ASSERT_EQ(db.ExecuteDML(insert, {"MAV", 3, 1, "均量", 3, 0, "a|||b|||c"}), 1);
    ASSERT_EQ(db.ExecuteDML(insert, {"Cross", 3, 1, "双均线", 4, 1, "a|||b|||c"}), 1);
  }
  std::vector<IndicatorEntry> list;
  ASSERT_TRUE(File_GetAllIndicators(list, "u1"));

  PolicyIdTable& table = Pm_GetPolicyIdTable();
  // An indicator (category 3) or a name the list does not know gets no label.
  table.Register(4, "均量", "rb2505", 60);
  table.Register(5, "MA", "rb2505", 60);
  EXPECT_EQ(table.Label(4), "");
  EXPECT_EQ(table.Label(5), "");
  // A strategy is labelled "<name>_<code>_<cycle text>" and found by it.
  table.Register(9, "双均线", "rb2505", 300);
  EXPECT_EQ(table.Label(9), "双均线_rb2505_" + Cycle_SecondsToText(300));
  EXPECT_EQ(table.strLastName, "双均线");
  EXPECT_EQ(table.strLastCycle, "300");
  EXPECT_EQ(Pm_GetPolicyIdByLabel(table.Label(9)), 9);
  EXPECT_EQ(Pm_GetPolicyIdByLabel("nobody"), 0);
  table.Unregister(9);
  EXPECT_EQ(table.Label(9), "");
  File_ReleaseIndicators();
  table.SetRunMode(6, 2);
  EXPECT_EQ(table.Label(6), "");
  EXPECT_EQ(table.RunMode(6), 2);

  EXPECT_FALSE(Pm_AddProgress(11));
  Pm_SetProgress(11, 5);
  EXPECT_EQ(Pm_GetProgress(11), 0);
  Pm_SetProgressMax(11, 3);
  EXPECT_TRUE(Pm_AddProgress(11));
  EXPECT_EQ(Pm_GetProgress(11), 1);
  Pm_SetProgress(11, 9);
  EXPECT_EQ(Pm_GetProgress(11), 3);
  EXPECT_TRUE(Pm_AddProgress(11));
  EXPECT_EQ(Pm_GetProgress(11), 3);

  Trade_PushLoginMessage(2, "密码错误");
  Trade_PushLoginMessage(2, "连接失败");
  LoginMessage m;
  ASSERT_TRUE(Trade_PopLoginMessage(m));
  EXPECT_EQ(m.text, "密码错误");
  ASSERT_TRUE(Trade_PopLoginMessage(m));
  EXPECT_EQ(m.text, "连接失败");
  EXPECT_EQ(m.type, 2);
  EXPECT_FALSE(Trade_PopLoginMessage(m));
}
