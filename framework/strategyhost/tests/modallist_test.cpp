// The running strategy models: creation and equality, the first model's web
// notice, deletion and the indexes of later models, model positions and
// their averages, position changes by hand and their reset.
#include <functional>

#include "foundation/tradehooks.h"
#include "host_fixture.h"
#include "strategyhost/modal.h"
#include "strategyhost/modallist.h"

namespace {

// Each test starts with an empty model list, a notice counter at zero and trade environment 1, and
// a test that needs other conditions changes them itself. The indexes expected from
// Modal_CreatModal depend on this: the first model of a test is index 0.
class StrategyModels : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    Install("hostsignal", "demo_C_indicator.so");
    Foundation_SetTradeEnvSource([] { return 1; });  // live quotes, local matching
    Modal_SetServices({});
    // The notice callback captures this fixture object, which lives for one test, so TearDown has
    // to unset it before the object goes away.
    Modal_SetFirstModelNotice([this](int type, const std::string& data) {
      ++notices;
      lastNotice = std::to_string(type) + ":" + data;
    });
  }
  void TearDown() override {
    Modal_Release();
    Modal_SetFirstModelNotice(nullptr);
    Foundation_SetTradeEnvSource(nullptr);
    HostFixture::TearDown();
  }
  // The cycle length in seconds is cycle times unit: 5 with the default unit 60 gives 300, and 1
  // with unit 3600 gives an hour.
  static AutoTradeParam Model(const char* code, int cycle, int unit = 60) {
    AutoTradeParam p;
    p.strPolicyModel = kDemoIndicatorName;
    p.strCode = code;
    p.nCycle = cycle;
    p.emCycleType = unit;
    p.hrType = REAL_DATA;
    p.nMaxPosition = 0;
    p.nSameDirectionPosition = 0;
    return p;
  }
  int notices = 0;
  std::string lastNotice;
};

TEST_F(StrategyModels, AnEqualModelIsRefusedAndAnotherCycleCountOrUnitIsANewModel) {
  AutoTradeParam first = Model("rb2505", 1);
  // Modal_CreatModal returns the new model's list index and writes the policy id into its
  // argument. The two numbers are separate: later calls take either the index or the id.
  ASSERT_EQ(Modal_CreatModal(first), 0);
  EXPECT_GE(first.nPolicyId, 0);
  EXPECT_EQ(Modal_GetAutoTradeParam(first.nPolicyId).nCycleSeconds, 60);
  AutoTradeParam same = Model("rb2505", 1);
  // Code, cycle count and unit all match the first model, so the call returns -3 and the argument
  // carries no policy id.
  EXPECT_EQ(Modal_CreatModal(same), -3);
  EXPECT_EQ(same.nPolicyId, -1);
  AutoTradeParam otherCount = Model("rb2505", 5);
  EXPECT_EQ(Modal_CreatModal(otherCount), 1);
  EXPECT_EQ(Modal_GetAutoTradeParam(otherCount.nPolicyId).nCycleSeconds, 300);
  AutoTradeParam otherUnit = Model("rb2505", 1, 3600);
  EXPECT_EQ(Modal_CreatModal(otherUnit), 2);
  AutoTradeParam otherCode = Model("rb2510", 1);
  EXPECT_EQ(Modal_CreatModal(otherCode), 3);
  // The refused model took no index: the accepted ones got 0 to 3.
  EXPECT_EQ(Modal_GetModalCount(), 4);
}

TEST_F(StrategyModels, OnlyTheFirstModelOfAnEmptyListSendsTheWebNotice) {
  AutoTradeParam a = Model("rb2505", 1), b = Model("rb2505", 2);
  ASSERT_EQ(Modal_CreatModal(a), 0);
  ASSERT_EQ(Modal_CreatModal(b), 1);
  EXPECT_EQ(notices, 1);
  // The fixture joins type and data with a colon, so this is type 4 with the data "1|0".
  EXPECT_EQ(lastNotice, "4:1|0");
  Modal_Release();
  AutoTradeParam c = Model("rb2505", 3);
  // After the release the list is empty again, so index 0 is handed out anew and a second notice
  // follows. The notice depends on the empty list, not on the first creation in the process.
  ASSERT_EQ(Modal_CreatModal(c), 0);
  EXPECT_EQ(notices, 2);
}

TEST_F(StrategyModels, DeletingModelZeroOfThreeShiftsTheOthersDownAndKeepsTheirIdsAndRecords) {
  AutoTradeParam m[3] = {Model("rb2505", 1), Model("rb2510", 1), Model("hc2505", 1)};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Modal_CreatModal(m[i]), i);
  Modal_DelModal(0);
  EXPECT_EQ(Modal_GetModalCount(), 2);
  // Old index 1 is now 0 and old index 2 is now 1, so an index kept across a deletion points at
  // another model, while a policy id still finds its own record.
  EXPECT_EQ(Modal_GetModalPolicyId(0), m[1].nPolicyId);
  EXPECT_EQ(Modal_GetModalPolicyId(1), m[2].nPolicyId);
  EXPECT_EQ(Modal_GetModalPolicyId(2), -1);
  EXPECT_EQ(Modal_GetAutoTradeParam(m[1].nPolicyId).strCode, "rb2510");
  EXPECT_EQ(Modal_GetAutoTradeParam(m[2].nPolicyId).strCode, "hc2505");
  // The settings of the deleted model stay until the release.
  EXPECT_TRUE(Modal_HasAutoTradeParam(m[0].nPolicyId));
  // A bad index changes nothing.
  Modal_DelModal(5);
  EXPECT_EQ(Modal_GetModalCount(), 2);
  // An index past the end yields an empty record.
  EXPECT_TRUE(Modal_GetPolicyIndicatorInfo(7).strName.empty());
}

TEST_F(StrategyModels, FillsMoveTheModelPositionAndItsAverage) {
  AutoTradeParam m = Model("rb2505", 1);
  ASSERT_EQ(Modal_CreatModal(m), 0);
  const int id = m.nPolicyId;
  // One fill followed by the state expected after it.
  struct Step {
    int kind, lots;
    double price;
    int longLots, shortLots;
    double longAvg, shortAvg;
  };
  // Averages computed by hand: (2*8 + 2*10) / 4 = 9; (4*9 + 2*12) / 6 = 10.
  const Step steps[] = {
      {LONG_BUY, 2, 8.0, 2, 0, 8.0, 0.0},     {LONG_BUY, 2, 10.0, 4, 0, 9.0, 0.0},
      {LONG_SELL, 1, 20.0, 3, 0, 9.0, 0.0},   {LONG_BUY, 3, 11.0, 6, 0, 10.0, 0.0},
      {LONG_SELL, 6, 12.0, 0, 0, 0.0, 0.0},   {SHORT_BUY, 2, 50.0, 0, 2, 0.0, 50.0},
      {SHORT_SELL, 5, 40.0, 0, 0, 0.0, 50.0},  // more than held: lots 0, average kept
  };
  // The rows build on each other, as all fills go to one model. Selling 1 lot at 20 leaves the
  // average at 9, since a closing fill only lowers the lots; closing exactly all 6 sets the
  // average to 0.
  for (const Step& s : steps) {
    EXPECT_EQ(Modal_SetModalPosition(id, s.kind, s.lots, s.price, "2025-03-03 09:01:00"), kDemoIndicatorName);
    int l = 0, sh = 0, t = 0;
    EXPECT_EQ(Modal_GetModalPosition(id, l, sh, t), s.longLots + s.shortLots);
    double la = 0, sa = 0;
    Modal_GetModalAvgPrice(id, la, sa);
    EXPECT_EQ(l, s.longLots) << "kind " << s.kind << " lots " << s.lots;
    EXPECT_EQ(sh, s.shortLots);
    EXPECT_DOUBLE_EQ(la, s.longAvg);
    EXPECT_DOUBLE_EQ(sa, s.shortAvg);
  }
}

TEST_F(StrategyModels, ModifyingPositionsInHistoryPlaybackChangesNothing) {
  AutoTradeParam m = Model("rb2505", 1);
  ASSERT_EQ(Modal_CreatModal(m), 0);
  // The source is swapped after creation, so only the change by hand runs under environment 0.
  Foundation_SetTradeEnvSource([] { return 0; });
  Modal_ModifyModalVar(0, 3, 2, 10.0, 11.0, 1, 1, 9.0, 9.5);
  AutoTradeParam r = Modal_GetAutoTradeParam(m.nPolicyId);
  EXPECT_EQ(r.nModalLongPosition, 0);
  EXPECT_EQ(r.nLogicLongPosition, 0);
  Foundation_SetTradeEnvSource([] { return 1; });
  // The first argument is the list index, not the policy id. Then come model long and short lots
  // with their averages, then the same four values for the logic position. The total of 5 is
  // derived from 3 + 2.
  Modal_ModifyModalVar(0, 3, 2, 10.0, 11.0, 1, 4, 9.0, 9.5);
  // The record was copied into r, so it must be fetched again to show the change.
  r = Modal_GetAutoTradeParam(m.nPolicyId);
  EXPECT_EQ(r.nModalLongPosition, 3);
  EXPECT_EQ(r.nModalShortPosition, 2);
  EXPECT_EQ(r.nModalTotalPosition, 5);
  EXPECT_DOUBLE_EQ(r.dModalShortPositionAvgPrice, 11.0);
  EXPECT_EQ(r.nLogicShortPosition, 4);
  EXPECT_DOUBLE_EQ(r.dLogicShortPositionAvgPrice, 9.5);
}

TEST_F(StrategyModels, ResetClearsTheModelPositionAndTheFormulasLogicPosition) {
  AutoTradeParam m = Model("rb2505", 1);
  ASSERT_EQ(Modal_CreatModal(m), 0);
  std::vector<AutoTradeParam> stored;
  ModalServices services;
  services.storePosition = [&](const AutoTradeParam& r) {
    stored.push_back(r);
    return true;
  };
  Modal_SetServices(services);
  AutoTradeParam logic;
  logic.nLogicLongPosition = 3;
  logic.dLogicLongPositionAvgPrice = 3500;
  logic.nLogicShortPosition = 1;
  logic.dLogicShortPositionAvgPrice = 3600;
  Modal_SetModalLogicPosition(0, logic);
  // The formula's own view, read back through the model's position reader.
  ASSERT_TRUE(Modal_ReadModalPosition(m.nPolicyId));
  // Setting the logic position and reading it back stored exactly one record between them.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.back().nLogicLongPosition, 3);
  EXPECT_EQ(stored.back().nLogicShortPosition, 1);
  // Fills the host's record too, so that the reset has both a model position and a logic position
  // to clear.
  Modal_ModifyModalVar(0, 2, 0, 3500, 0, 3, 1, 3500, 3600);
  Modal_ResetModalVar(0);
  const AutoTradeParam r = Modal_GetAutoTradeParam(m.nPolicyId);
  EXPECT_EQ(r.nModalTotalPosition, 0);
  EXPECT_EQ(r.nLogicLongPosition, 0);
  EXPECT_EQ(r.nLogicShortPosition, 0);
  EXPECT_DOUBLE_EQ(r.dLogicLongPositionAvgPrice, 0.0);
  // The formula object itself holds no position any more.
  ASSERT_TRUE(Modal_ReadModalPosition(m.nPolicyId));
  // Only a fresh read shows the formula's state; the record checked above could be zero while the
  // formula still held its 3 and 1.
  EXPECT_EQ(stored.back().nLogicLongPosition, 0);
  EXPECT_EQ(stored.back().nLogicShortPosition, 0);
  Modal_SetServices({});
}

TEST_F(StrategyModels, AnUnknownIdReadsADefaultRecordWithoutJoiningTheMap) {
  EXPECT_FALSE(Modal_HasAutoTradeParam(4242));
  // The default limit is 10, while the models built by this fixture set 0.
  EXPECT_EQ(Modal_GetAutoTradeParam(4242).nMaxPosition, 10);
  int l = 1, s = 1, t = 1;
  EXPECT_EQ(Modal_GetModalPosition(4242, l, s, t), 0);
  // Neither read may insert the id, as operator[] on a std::map would.
  EXPECT_FALSE(Modal_HasAutoTradeParam(4242));
}

}  // namespace
