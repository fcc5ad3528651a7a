// The model settings map and the open limits of a model's orders.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/timeutil.h"
#include "strategyhost/modal.h"
#include "testing/suite_test.h"

namespace {

// Exercises the per-strategy settings records: storing and reading them, the limits that refuse an
// open, and the way fills move positions and average prices. The tests write a record under this
// id or under -1, call the order or fill function, then read the record, the message log or the
// log file back. The records outlive a single test, so the fixture resets both ids afterwards.
constexpr int kModel = 31;

class ModalLimits : public ::testing::Test {
 protected:
  void SetUp() override { File_SetLogFilePath("system/error/formula.txt"); }
  // Default records replace what the test stored, since the next test uses the same ids. The log
  // path is cleared while the temporary installation still exists; the folder goes only when the
  // fixture is destroyed.
  void TearDown() override {
    Modal_SetAutoTradeParam(kModel, AutoTradeParam{});
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    File_SetLogFilePath("");
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  suitetest::TempInstallDir install;
};

TickValue Bar(double close) {
  TickValue t;
  t.close = close;
  return t;
}

}  // namespace

TEST_F(ModalLimits, SettingsByPolicyIdWithTheDefaultRecordForMinusOne) {
  AutoTradeParam playback;
  playback.strPolicyModel = "回放策略";
  playback.nBuyNum = 4;
  Modal_SetAutoTradeParam(-1, playback);
  EXPECT_EQ(Modal_GetAutoTradeParam(-1).strPolicyModel, "回放策略");
  EXPECT_EQ(Modal_GetAutoTradeParam(-1).nBuyNum, 4);
  // An unknown id does not fall back to the -1 record: its name is empty although -1 was just
  // given one.
  const AutoTradeParam unknown = Modal_GetAutoTradeParam(987654);
  EXPECT_EQ(unknown.strPolicyModel, "");
  EXPECT_EQ(unknown.nMaxPosition, 10) << "an unknown id gets a default record";
  AutoTradeParam model;
  model.nBuyNum = 7;
  Modal_SetAutoTradeParam(kModel, model);
  EXPECT_EQ(Modal_GetAutoTradeParam(kModel).nBuyNum, 7);
  EXPECT_EQ(Modal_GetAutoTradeParam(-1).nBuyNum, 4);
}

// The rows show the order kinds: 3 opens long, 4 closes long, 1 opens short, 2 closes short. A
// position limit compares held plus ordered lots and allows equality: 8 + 2 = 10 passes a maximum
// of 10, 8 + 3 = 11 does not. The deviation limit refuses equality: 105 against 100 is 5% and
// refused, 104.9 is 4.9% and passes. A limit of 0 is off. Closes escape the position and deviation
// limits, but price 0 refuses them too.
TEST_F(ModalLimits, OpenLimitsPriceAndDeviation) {
  const struct {
    const char* what;
    int maxPos, sameDir, longLots, shortLots, devRatio;
    double price;
    int kind, lots;
    double close;
    bool allowed;
    const char* message;  // of a refusal
  } cases[] = {
      {"max 10 with 8 held: 2 may open", 10, 0, 8, 0, 0, 3500, 3, 2, 3500, true, nullptr},
      {"max 10 with 8 held: 3 refused", 10, 0, 8, 0, 0, 3500, 3, 3, 3500, false, "策略甲持仓或超过最大持仓数"},
      {"max counts both sides", 10, 0, 4, 4, 0, 3500, 1, 3, 3500, false, "策略甲持仓或超过最大持仓数"},
      {"a close is never refused by the limits", 10, 2, 8, 0, 0, 3500, 4, 9, 3500, true, nullptr},
      {"no maximum", 0, 0, 80, 0, 0, 3500, 3, 50, 3500, true, nullptr},
      {"same direction long", 0, 5, 4, 0, 0, 3500, 3, 2, 3500, false, "策略甲多头持仓或超过同方向持仓数"},
      {"same direction short", 0, 5, 0, 4, 0, 3500, 1, 2, 3500, false, "策略甲空头持仓或超过同方向持仓数"},
      {"same direction: the other side is free", 0, 5, 4, 0, 0, 3500, 1, 2, 3500, true, nullptr},
      {"same direction: up to the limit", 0, 5, 4, 0, 0, 3500, 3, 1, 3500, true, nullptr},
      {"price 0: open long", 0, 0, 0, 0, 0, 0, 3, 1, 3500, false, "策略甲开仓价格为0"},
      {"price 0: open short", 0, 0, 0, 0, 0, 0, 1, 1, 3500, false, "策略甲开仓价格为0"},
      {"price 0: close long", 0, 0, 0, 0, 0, 0, 4, 1, 3500, false, "策略甲开仓价格为0"},
      {"price 0: close short", 0, 0, 0, 0, 0, 0, 2, 1, 3500, false, "策略甲开仓价格为0"},
      {"deviation of exactly the limit", 0, 0, 0, 0, 5, 105, 3, 1, 100, false, "策略甲持仓开仓价格偏离现价5.00%"},
      {"deviation below the limit", 0, 0, 0, 0, 5, 104.9, 3, 1, 100, true, nullptr},
      {"deviation downwards", 0, 0, 0, 0, 5, 95, 1, 1, 100, false, "策略甲持仓开仓价格偏离现价5.00%"},
      {"a close may deviate", 0, 0, 0, 0, 5, 110, 4, 1, 100, true, nullptr},
      {"no latest close: deviation not checked", 0, 0, 0, 0, 5, 105, 3, 1, 0, true, nullptr},
  };
  for (const auto& c : cases) {
    AutoTradeParam p;
    p.strPolicyModel = "甲";
    p.nMaxPosition = c.maxPos;
    p.nSameDirectionPosition = c.sameDir;
    p.nModalLongPosition = c.longLots;
    p.nModalShortPosition = c.shortLots;
    // The record is stored directly instead of being built up by fills, so the total has to be set
    // to agree with the two sides.
    p.nModalTotalPosition = c.longLots + c.shortLots;
    p.nDevPriceRatio = c.devRatio;
    Modal_SetAutoTradeParam(kModel, p);
    // Puts a neutral message last, so a refusal text left by the previous case cannot satisfy this
    // one; the four price 0 rows in a row expect the same text.
    MessagePublicClass_Instance().AddText("-");
    EXPECT_EQ(Modal_CanOpen(kModel, c.price, c.kind, c.lots, Bar(c.close)), c.allowed) << c.what;
    if (c.message) {
      EXPECT_NE(MessagePublicClass_Instance().LastMessage().find(c.message), std::string::npos)
          << c.what << ": " << MessagePublicClass_Instance().LastMessage();
    }
  }
  // Written by the last row, whose close of 0 leaves nothing to compare the price with: the order
  // passes and the skipped check is logged.
  EXPECT_NE(Log().find("策略甲没有现价,不检查开仓价格偏离"), std::string::npos);
}

// The volume is what was held before the fill, and negative lots are a close. A close leaves the
// average alone until nothing is left, as with 5 - 5, when it becomes 0. The last row, (3500 +
// 2*3501) / 3, would lose its fraction in integer arithmetic.
TEST_F(ModalLimits, AveragePriceAfterAFill) {
  const struct {
    double avg;
    int vol;
    double price;
    int lots;
    double expected;
  } cases[] = {
      {0, 0, 3500, 2, 3500},           // first fill
      {3500, 2, 3510, 3, 3506},        // (2*3500 + 3*3510) / 5
      {3506, 5, 3600, -3, 3506},       // a close keeps the average
      {3506, 5, 3600, -5, 0},          // nothing held
      {3500, 1, 3501, 2, 10502.0 / 3}, // computed in doubles
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Modal_CalAvgPrice(c.avg, c.vol, c.price, c.lots), c.expected)
        << c.avg << " " << c.vol << " " << c.price << " " << c.lots;
}

TEST_F(ModalLimits, FillsMoveTheModelPositionOfTheirSide) {
  AutoTradeParam p;
  p.strPolicyModel = "突破";
  p.strCode = "rb2505";
  Modal_SetAutoTradeParam(kModel, p);
  // The call answers with the strategy's name from the record, and with an empty text for id 0
  // further down.
  EXPECT_EQ(Modal_SetModalPosition(kModel, LONG_BUY, 2, 3500, "2025-03-03 09:30:00"), "突破");
  EXPECT_EQ(Modal_SetModalPosition(kModel, LONG_BUY, 3, 3510, "2025-03-03 09:31:00"), "突破");
  AutoTradeParam r = Modal_GetAutoTradeParam(kModel);
  EXPECT_EQ(r.nModalLongPosition, 5);
  EXPECT_DOUBLE_EQ(r.dModalLongPositionAvgPrice, 3506);
  EXPECT_EQ(r.lastOpenTime, Time_ParseDateTime("2025-03-03 09:31:00"));

  // Closing more than is held leaves 0, never a negative position.
  Modal_SetModalPosition(kModel, LONG_SELL, 3, 3600, "2025-03-03 09:32:00");
  r = Modal_GetAutoTradeParam(kModel);
  EXPECT_EQ(r.nModalLongPosition, 2);
  EXPECT_DOUBLE_EQ(r.dModalLongPositionAvgPrice, 3506);
  Modal_SetModalPosition(kModel, LONG_SELL, 4, 3600, "2025-03-03 09:33:00");
  EXPECT_EQ(Modal_GetAutoTradeParam(kModel).nModalLongPosition, 0);

  // The short side, and both sides at once are reported to the user.
  Modal_SetModalPosition(kModel, LONG_BUY, 1, 3500, "2025-03-03 09:34:00");
  Modal_SetModalPosition(kModel, SHORT_BUY, 2, 3490, "2025-03-03 09:35:00");
  r = Modal_GetAutoTradeParam(kModel);
  EXPECT_EQ(r.nModalShortPosition, 2);
  EXPECT_DOUBLE_EQ(r.dModalShortPositionAvgPrice, 3490);
  EXPECT_EQ(r.nModalTotalPosition, 3);
  // The whole message list is searched, because the warning need not be the last message by now.
  bool warned = false;
  for (const std::string& m : MessagePublicClass_Instance().CopyMessages())
    warned = warned || m.find("策略突破持有多仓1手,持有空仓2手,请确认是否正确.") != std::string::npos;
  EXPECT_TRUE(warned);
  Modal_SetModalPosition(kModel, SHORT_SELL, 2, 3480, "2025-03-03 09:36:00");
  EXPECT_EQ(Modal_GetAutoTradeParam(kModel).nModalShortPosition, 0);
  EXPECT_DOUBLE_EQ(Modal_GetAutoTradeParam(kModel).dModalShortPositionAvgPrice, 0);

  // The id 0 is no model; -1 is the playback's default record.
  EXPECT_EQ(Modal_SetModalPosition(0, LONG_BUY, 1, 3500, ""), "");
  Modal_SetModalPosition(-1, LONG_BUY, 2, 3499, "2025-03-03 09:37:00");
  EXPECT_EQ(Modal_GetAutoTradeParam(-1).nModalLongPosition, 2);
  // Still the one lot bought at 09:34: neither the call for id 0 nor the fill on -1 touched this
  // record.
  EXPECT_EQ(Modal_GetAutoTradeParam(kModel).nModalLongPosition, 1);
}

// The re-read's store is held open until a fill has taken the record from 2 long lots to 1. If the
// fill's row could be written during that pause, the re-read's older copy would land after it and
// the last row would say 2. The test therefore requires the last row to match the record.
TEST_F(ModalLimits, AFillsRowIsNeverOverwrittenByACopyTakenBeforeIt) {
  AutoTradeParam p;
  p.strPolicyModel = "突破";
  p.nModalLongPosition = p.nModalTotalPosition = 2;
  Modal_SetAutoTradeParam(kModel, p);
  // The store of a position re-read (a strategy's worker) is slow; a fill
  // closing one lot (the message thread) changes the record meanwhile.
  std::mutex lock;
  std::condition_variable changed;
  bool rereadStoring = false;
  std::vector<int> rows;  // long lots of the rows, in the order they were written
  ModalServices services;
  services.storePosition = [&](const AutoTradeParam& r) {
    std::unique_lock guard(lock);
    if (!rereadStoring) {
      rereadStoring = true;
      changed.notify_all();
      // The fill changes the record without telling this store: look again until it has.
      while (Modal_GetAutoTradeParam(kModel).nModalLongPosition != 1)
        changed.wait_for(guard, std::chrono::milliseconds(1));
    }
    rows.push_back(r.nModalLongPosition);
    return true;
  };
  Modal_SetServices(services);
  std::thread reread([] { Modal_ReadModalPosition(kModel); });
  {
    std::unique_lock guard(lock);
    // The predicate covers a store that began, and notified, before this thread started to wait.
    changed.wait(guard, [&] { return rereadStoring; });
  }
  // Sent only once the re-read is inside its store; closing one of the two lots is what lets that
  // store go on.
  Modal_SetModalPosition(kModel, LONG_SELL, 1, 3600, "2025-03-03 09:32:00");
  reread.join();
  // The callback refers to this test's local variables, so it is removed before they go, and only
  // after the thread using it has been joined.
  Modal_SetServices({});
  // The last row written is the record after the fill.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), 1);
  EXPECT_EQ(Modal_GetAutoTradeParam(kModel).nModalLongPosition, 1);
}
