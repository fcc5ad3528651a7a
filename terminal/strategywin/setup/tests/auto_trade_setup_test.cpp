// The automatic-trading set-up over a recording strategy host: the cycle's
// up-down and check per unit, the lots and slippage rules, the start's
// calls in order, the host's refusals, the remembered settings file, the
// preset's locks and the parameter text.
#include <gtest/gtest.h>
#include <json/json.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "setup/auto_trade_setup.h"
#include "testing/suite_test.h"

namespace {

class RecordingAutoTradeHost : public AutoTradeHostPort {
 public:
  int CreatModal(AutoTradeParam& param) override {
    calls.push_back("create " + param.strPolicyModel + " hrType " + std::to_string(param.hrType));
    created.push_back(param);
    return answer;
  }
  void StartModal(int index) override { calls.push_back("start " + std::to_string(index)); }
  bool SaveModalOption(const AutoTradeParam& param) override {
    calls.push_back("store " + param.strPolicyModel);
    return true;
  }
  void ModifyAutoTradeParam(int index, const AutoTradeParam& param) override {
    calls.push_back("modify " + std::to_string(index) + " lots " + std::to_string(param.nBuyNum));
  }
  std::vector<std::string> calls;
  std::vector<AutoTradeParam> created;
  int answer = 0;
};

class AutoTradeSetupTest : public ::testing::Test {
 protected:
  AutoTradeSetupTest() { setup.SetGlobalConfigFile("system/user/u9/AutoTradeGlobalConfig.json"); }
  static AutoTradeForm Ready() {
    AutoTradeForm f;
    f.strategy = "双均线";
    f.code = "rb2505";
    f.codeName = "螺纹钢2505";
    f.cycle = 5;
    f.unit = 60;
    f.fixedLots = true;
    f.lots = 2;
    f.maxPosition = 10;
    f.sameDirectionPosition = 6;
    return f;
  }
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAutoTradeHost> host = std::make_shared<RecordingAutoTradeHost>();
  AutoTradeSetup setup{host};
};

TEST_F(AutoTradeSetupTest, EachUnitHasItsCycleRangeAndMessage) {
  struct Case {
    int cycle, unit;
    const char* message;
  };
  for (const Case& c : {Case{7, 1, "K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！"},
                        Case{1005, 1, "K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！"},
                        Case{1000, 1, ""}, Case{5, 1, ""}, Case{0, 60, "K线周期以分钟为单位，请输入1到120间的整数值！"},
                        Case{121, 60, "K线周期以分钟为单位，请输入1到120间的整数值！"}, Case{120, 60, ""},
                        Case{4, 3600, "K线周期以时为单位，请输入1到3间的整数值！"}, Case{3, 3600, ""},
                        Case{2, 86400, "K线周期以日为单位，请输入1！"}, Case{1, 86400, ""}})
    EXPECT_EQ(setup.CheckCycle(c.cycle, c.unit), c.message) << c.cycle << " of " << c.unit;
}

TEST_F(AutoTradeSetupTest, TheUpDownTurnsSevenSecondsIntoFiveAndStepsByFive) {
  EXPECT_EQ(setup.StepCycle(7, 1, 0), 5);
  EXPECT_EQ(setup.StepCycle(7, 1, 1), 10);
  EXPECT_EQ(setup.StepCycle(995, 1, 1), 1000);
  EXPECT_EQ(setup.StepCycle(1000, 1, 1), 1000);
  EXPECT_EQ(setup.StepCycle(5, 1, -1), 5);
  EXPECT_EQ(setup.StepCycle(120, 60, 1), 120);
  EXPECT_EQ(setup.StepCycle(1, 60, -1), 1);
  EXPECT_EQ(setup.StepCycle(3, 3600, 1), 3);
  EXPECT_EQ(setup.StepCycle(1, 86400, 1), 1);
  EXPECT_EQ(AutoTradeSetup::CycleForUnit(1), 5);
  EXPECT_EQ(AutoTradeSetup::CycleForUnit(3600), 1);
}

TEST_F(AutoTradeSetupTest, LotsAndSlippageRules) {
  AutoTradeForm f = Ready();
  f.lots = 0;
  EXPECT_EQ(setup.Start(f, "").message, "固定手数不能为0");
  EXPECT_TRUE(host->calls.empty());
  f.fixedLots = false;  // 策略自定义: the lots box does not count
  f.lots = 7;
  f.slippage = "-2";
  AutoTradeStart s = setup.Start(f, "");
  ASSERT_TRUE(s.done) << s.message;
  EXPECT_EQ(s.param.emBuyType, 6);
  EXPECT_EQ(s.param.nBuyNum, 0);
  EXPECT_EQ(s.param.addJump, -2);
  f = Ready();
  f.strategy = "其他";
  s = setup.Start(f, "");
  EXPECT_EQ(s.param.addJump, 0);  // an empty box
  EXPECT_EQ(s.param.emBuyType, 5);
  EXPECT_EQ(s.param.nBuyNum, 2);
  // Without a strategy or a contract nothing starts.
  f.strategy.clear();
  EXPECT_EQ(setup.Start(f, "").message, "请选择策略！");
  f = Ready();
  f.code.clear();
  EXPECT_EQ(setup.Start(f, "").message, "请选择交易合约！");
}

// A set-up given no strategy host starts nothing and says so; the replay and
// evaluation builds, which run the record themselves, need none.
TEST_F(AutoTradeSetupTest, WithoutAHostTheTerminalsStartIsRefused) {
  AutoTradeSetup bare;
  bare.SetGlobalConfigFile("system/user/u9/AutoTradeGlobalConfig.json");
  const AutoTradeStart start = bare.Start(Ready(), "");
  EXPECT_FALSE(start.done);
  EXPECT_TRUE(start.appBox);
  EXPECT_EQ(start.message, "没有策略运行服务,策略未启动");
  bare.SetModify(2);
  EXPECT_EQ(bare.Start(Ready(), "").message, "没有策略运行服务,策略未启动");
  AutoTradeSetup replay(nullptr, SetupBuild::Replay);
  replay.SetGlobalConfigFile("system/user/u9/AutoTradeGlobalConfig.json");
  EXPECT_TRUE(replay.Start(Ready(), "").done);
}

TEST_F(AutoTradeSetupTest, AStartCreatesStartsAndStoresTheModelInThatOrder) {
  host->answer = 3;
  const AutoTradeStart s = setup.Start(Ready(), "5/2.50");
  ASSERT_TRUE(s.done) << s.message;
  EXPECT_EQ(host->calls, (std::vector<std::string>{"create 双均线 hrType 2", "start 3", "store 双均线"}));
  EXPECT_EQ(s.modelIndex, 3);
  EXPECT_EQ(s.param.strPolicyVar, "5/2.50");
  EXPECT_EQ(s.param.nCycle, 5);
  EXPECT_EQ(s.param.emCycleType, 60);
  EXPECT_EQ(s.param.nMaxPosition, 10);
  EXPECT_EQ(s.param.nSameDirectionPosition, 6);
  EXPECT_EQ(s.param.dataStartTime, 1000);
  // The remembered settings hold the start's values.
  Json::Value file;
  ASSERT_TRUE(Json_ReadFile(install / "system/user/u9/AutoTradeGlobalConfig.json", file));
  EXPECT_EQ(file["emBuyType"].asString(), "5");
  EXPECT_EQ(file["nBuyNum"].asString(), "2");
  EXPECT_EQ(file["nMaxPosition"].asString(), "10");
  EXPECT_EQ(file["nSameDirectionPosition"].asString(), "6");
  EXPECT_EQ(file["dataStartTime"].asString(), "1000");
  AutoTradeForm next;
  AutoTradeSetup::ApplyRemembered(setup.LoadGlobalConfig(), next);
  EXPECT_TRUE(next.fixedLots);
  EXPECT_EQ(next.lots, 2);
  EXPECT_EQ(next.maxPosition, 10);
}

// The start's log line names the record's nineteen fields in their order,
// hrType as it was before the start set it, and ends with the start time.
TEST_F(AutoTradeSetupTest, TheStartsLogLineNamesTheRecordsNineteenFields) {
  File_SetLogFilePath("system/error/formula.txt");
  AutoTradeForm f = Ready();
  f.slippage = "3";
  const AutoTradeStart s = setup.Start(f, "");
  ASSERT_TRUE(s.done) << s.message;
  const std::time_t start = static_cast<std::time_t>(s.param.startTime);
  std::tm local{};
  ASSERT_NE(localtime_r(&start, &local), nullptr);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  // A new record's values, the form's and the start's: no field read back from the module.
  const std::string expected = "<CAutoTradeDlg::OnBnClickedAtMbnStart>:strCode=rb2505|strCodeName=螺纹钢2505|"
                               "strPolicyModel=双均线|strModelNo=|nCycle=5|hrType=" +
                               std::to_string(UNKNOWN_DATA) +
                               "|emCycleType=60|emTradeMode=1|emBuyType=5|nBuyNum=2|addJump=3|dAddPrice=0.00|"
                               "nCancelOrder=3|emRepeat=3|nRepeatNum=0|nMaxPosition=10|startTime=" +
                               std::to_string(s.param.startTime) + "|nDevPriceRatio=0|" + when + "\n";
  const std::string log = install.read("system/error/formula.txt");
  EXPECT_NE(log.find(expected), std::string::npos) << log;
}

TEST_F(AutoTradeSetupTest, TheHostsRefusalsKeepTheDialogOpen) {
  struct Case {
    int answer;
    const char* text;
  };
  for (const Case& c : {Case{-1, "指标不存在,请确认!"}, Case{-2, "策略指标的版本不一致,请重新编译指标!"},
                        Case{-3, "策略已存在！"}}) {
    host->calls.clear();
    host->answer = c.answer;
    const AutoTradeStart s = setup.Start(Ready(), "");
    EXPECT_FALSE(s.done);
    EXPECT_EQ(s.message, c.text);
    EXPECT_TRUE(s.appBox);
    EXPECT_EQ(host->calls.size(), 1u);  // created only: not started, not stored
  }
}

TEST_F(AutoTradeSetupTest, ModifyModeChangesTheRunningModel) {
  setup.SetModify(4);
  AutoTradeForm f = Ready();
  f.lots = 3;
  const AutoTradeStart s = setup.Start(f, "");
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.message, "固定手数已修改,请同步修改该策略的理论持仓手数");
  EXPECT_EQ(host->calls, std::vector<std::string>{"modify 4 lots 3"});
}

TEST_F(AutoTradeSetupTest, RememberedSettingsAndPresetLocks) {
  // No settings file: everything reads 0, so 策略自定义, lots 1, both limits 0, no slippage.
  AutoTradeForm f;
  AutoTradeSetup::ApplyRemembered(setup.LoadGlobalConfig(), f);
  EXPECT_FALSE(f.fixedLots);
  EXPECT_EQ(f.lots, 1);
  EXPECT_EQ(f.maxPosition, 0);
  EXPECT_EQ(f.sameDirectionPosition, 0);
  EXPECT_EQ(f.slippage, "");

  PreviewKlineCfg locked;
  locked.strCode = "rbZL";
  locked.strCodeName = "螺纹主连";
  locked.nCycle = 15;
  locked.emCycleType = 60;
  locked.nLockCode = 1;
  AutoTradeSetup::ApplyPreset(locked, f, [](const std::string& code) { return code == "rbZL" ? "rb2505" : code; });
  EXPECT_EQ(f.code, "rb2505");
  EXPECT_EQ(f.cycle, 15);
  EXPECT_TRUE(f.contractLocked);
  EXPECT_FALSE(f.cycleLocked);
  PreviewKlineCfg none;  // names no contract: nothing changes, the lock stays
  AutoTradeSetup::ApplyPreset(none, f);
  EXPECT_TRUE(f.contractLocked);
  PreviewKlineCfg open;
  open.strCode = "m2509";
  open.nLockCycle = 1;
  AutoTradeSetup::ApplyPreset(open, f);
  EXPECT_EQ(f.code, "m2509");
  EXPECT_FALSE(f.contractLocked);
  EXPECT_TRUE(f.cycleLocked);
}

TEST(AutoTradeSetup, ModifyModeShowsTheModelsRecordWithContractAndCycleLocked) {
  AutoTradeParam model;
  model.strPolicyModel = "双均线";
  model.strCode = "rb2505";
  model.strCodeName = "螺纹钢2505";
  model.nCycle = 15;
  model.emCycleType = 3600;
  model.addJump = 0;
  model.emBuyType = 5;
  model.nBuyNum = 0;
  model.nMaxPosition = 8;
  model.nSameDirectionPosition = 4;
  AutoTradeForm f;
  f.unit = 1;
  AutoTradeSetup::ApplyModel(model, f);
  EXPECT_EQ(f.strategy, "双均线");
  EXPECT_EQ(f.code, "rb2505");
  EXPECT_EQ(f.codeName, "螺纹钢2505");
  EXPECT_EQ(f.cycle, 15);
  EXPECT_EQ(f.unit, 3600);
  EXPECT_EQ(f.slippage, "0");  // shown even when 0
  EXPECT_TRUE(f.fixedLots);
  EXPECT_EQ(f.lots, 1);
  EXPECT_EQ(f.maxPosition, 8);
  EXPECT_EQ(f.sameDirectionPosition, 4);
  EXPECT_TRUE(f.contractLocked);
  EXPECT_TRUE(f.cycleLocked);
  model.emCycleType = 7;  // no unit: the box keeps its own
  model.addJump = -2;
  model.emBuyType = 6;
  AutoTradeForm g;
  g.unit = 1;
  AutoTradeSetup::ApplyModel(model, g);
  EXPECT_EQ(g.unit, 1);
  EXPECT_EQ(g.slippage, "-2");
  EXPECT_FALSE(g.fixedLots);
}

TEST(AutoTradeSetup, TheParameterTextDropsWholeFractionsOnly) {
  EXPECT_EQ(AutoTradeSetup::ParamText({"10.00", "2.50", "0.00"}), "10/2.50/0");
  EXPECT_EQ(AutoTradeSetup::ParamText({"1.005"}), "1.005");
  EXPECT_EQ(AutoTradeSetup::ParamText({}), "");
}

// A started model's parameters go into its strategy's property file, which
// the running list's 修改策略参数 and the next probe of the strategy read;
// the file's other keys stay.
TEST(AutoTradeSetup, AStartedModelsParametersAreKeptInItsPropertyFile) {
  suitetest::TempInstallDir install;
  const std::string file = "formula/user/双均线.json";
  install.write(file, R"({"strCode":"rb2505","nLockCode":1,"nCycle":5,"strParam":"5/20"})");
  EXPECT_FALSE(AutoTradeSetup::KeepStartedParams(file, {"N", "M"}, ""));
  EXPECT_FALSE(AutoTradeSetup::KeepStartedParams("", {"N", "M"}, "7/20"));
  EXPECT_EQ(install.read(file), R"({"strCode":"rb2505","nLockCode":1,"nCycle":5,"strParam":"5/20"})");

  ASSERT_TRUE(AutoTradeSetup::KeepStartedParams(file, {"N", "M"}, "7/20"));
  Json::Value kept;
  Json::Reader reader;
  ASSERT_TRUE(reader.parse(install.read(file), kept)) << install.read(file);
  EXPECT_EQ(kept["strParam"].asString(), "7/20");
  EXPECT_EQ(kept["strParamName"].asString(), "N/M");
  EXPECT_EQ(kept["strCode"].asString(), "rb2505");
  EXPECT_EQ(kept["nLockCode"].asString(), "1");
  EXPECT_EQ(kept["nCycle"].asString(), "5");
}

}  // namespace

// The set-up and its panel stay side by side inside the room, moved only as
// far as they must; the contract picker ends at the set-up's right edge, off
// the panel, and inside the room.
TEST(SetupPlacement, TheSetUpWithItsPanelAndThePickerKeepInsideTheRoomAndOffThePanel) {
  using R = SetupPlacement::Rect;
  using P = SetupPlacement::Point;
  const R laptop{0, 0, 1366, 768}, large{0, 0, 1920, 1080};
  const struct {
    R dialog, room;
    P at;
  } pairs[] = {
      {{448, 170, 928, 600}, large, {448, 170}},    // room enough: stays
      {{448, 170, 928, 600}, laptop, {430, 170}},   // 480 - 4 + 460 = 936 wide: moved left to end at 1366
      {{100, 500, 580, 930}, laptop, {100, 338}},   // moved up to end at 768
      {{-50, -20, 430, 410}, laptop, {0, 0}},       // never before the room's corner
      {{0, 0, 1200, 900}, laptop, {0, 0}},          // too big: at the corner
  };
  for (const auto& c : pairs)
    EXPECT_EQ(SetupPlacement::DialogWithPanel(c.dialog, 460, 430, c.room), c.at) << c.dialog.left << "," << c.dialog.top;
  const struct {
    R dialog, room;
    P at;
  } pickers[] = {
      {{430, 170, 910, 600}, laptop, {322, 170}},   // ends at 902, off the panel from 906
      {{100, 170, 580, 600}, laptop, {0, 170}},     // kept inside the room on the left
      {{430, 500, 910, 930}, laptop, {322, 318}},   // and at the bottom
  };
  for (const auto& c : pickers)
    EXPECT_EQ(SetupPlacement::Picker(c.dialog, 580, 450, c.room), c.at) << c.dialog.left << "," << c.dialog.top;
}
