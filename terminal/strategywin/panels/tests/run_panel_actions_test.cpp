// The run panel's buttons over recording services: what each of the five
// buttons opens or asks, the display mode it leaves, the record the set-up
// hands back, and the parameter list 策略参数 gives the set-up.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "panels/run_panel_actions.h"

namespace {

// The recording lambdas hold a reference to this object, so it must outlive the RunPanelActions
// built from them. An empty setUpAnswer plays Cancel, a filled one plays OK.
struct Calls {
  std::vector<std::string> lines;
  std::optional<AutoTradeParam> setUpAnswer;
  std::vector<RunPanelParam> setUpParams;
};

// The service calls that open something append a line in call order, so comparing the whole list
// catches a missing, an extra and a misplaced call alike.
RunPanelActions::Services Recording(Calls& calls) {
  RunPanelActions::Services s;
  s.modifySetUp = [&calls](const AutoTradeParam& p, int index, const std::vector<RunPanelParam>& params) {
    calls.lines.push_back("setup " + p.strCode + " " + std::to_string(p.nCycle) + " model " + std::to_string(index));
    // Overwritten on each call, so it holds what the latest press handed over.
    calls.setUpParams = params;
    return calls.setUpAnswer;
  };
  // The lookup adds no line itself; the 41 in a later "runinfo" line proves the panel asked for
  // the id by its full policy name.
  s.policyId = [](const std::string& name) { return name == "ma_rb2505_5分钟" ? 41 : 0; };
  s.openLog = [&calls](const std::string& name) { calls.lines.push_back("log " + name); };
  s.showRunInfo = [&calls](int id, const std::string& name) {
    calls.lines.push_back("runinfo " + std::to_string(id) + " " + name);
  };
  return s;
}

AutoTradeParam Model() {
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strPolicyModel = "ma";
  p.nCycle = 5;
  p.emCycleType = 60;
  p.nBuyNum = 2;
  return p;
}

IndicatorInfo ThreeParameters() {
  IndicatorInfo info;
  const std::pair<const char*, double> values[] = {{"N", 10}, {"M", 2.5}, {"K", -3.456}};
  for (const auto& [name, value] : values) {
    Parameter p;
    std::snprintf(p.name, sizeof p.name, "%s", name);
    p.par = value;
    info.arryPar_push_back(p);
  }
  return info;
}

}  // namespace

// Button 1 selects the chart and 2 the curve. Buttons 3, 4 and 5 call a service and keep the mode,
// which is why 3 and 5 are pressed after 2. The ids 6, 0 and -1 belong to no button and must
// change nothing.
TEST(RunPanel, EachButtonDoesItsOwnThingAndLeavesItsDisplayMode) {
  struct Case {
    std::vector<int> presses;
    int mode;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {{}, RunPanelActions::kChart, {}},
      {{2}, RunPanelActions::kCurve, {}},
      {{2, 1}, RunPanelActions::kChart, {}},
      {{2, 3}, RunPanelActions::kCurve, {"setup rb2505 5 model 7"}},
      {{4}, RunPanelActions::kChart, {"log ma_rb2505_5分钟"}},
      {{2, 5}, RunPanelActions::kCurve, {"runinfo 41 ma_rb2505_5分钟"}},
      {{6, 0, -1}, RunPanelActions::kChart, {}},
  };
  for (const Case& c : cases) {
    Calls calls;
    RunPanelActions actions(Recording(calls));
    actions.SetModel(7, Model(), "ma_rb2505_5分钟");
    // Read before the loop so that the case without presses checks the starting mode.
    int mode = actions.DisplayMode();
    for (int id : c.presses) mode = actions.OnButton(id, nullptr);
    EXPECT_EQ(mode, c.mode) << "presses " << c.presses.size();
    EXPECT_EQ(actions.DisplayMode(), c.mode);
    EXPECT_EQ(calls.lines, c.calls);
  }
}

// The record passed to the set-up is the one held before its answer arrives. The second call
// therefore still shows cycle 5 though it returns 15, and the third call is the first to show 15.
TEST(RunPanel, TheSetUpsRecordAfterOkBecomesThePanelsAndCancelKeepsIt) {
  Calls calls;
  RunPanelActions actions(Recording(calls));
  actions.SetModel(3, Model(), "ma_rb2505_5分钟");
  actions.OnButton(3, nullptr);  // Cancel
  EXPECT_EQ(actions.GetRunParam().nBuyNum, 2);
  AutoTradeParam changed = Model();
  changed.nBuyNum = 4;
  changed.nCycle = 15;
  calls.setUpAnswer = changed;
  actions.OnButton(3, nullptr);
  EXPECT_EQ(actions.GetRunParam().nBuyNum, 4);
  // The next set-up opens over the changed record; its Cancel keeps it.
  calls.setUpAnswer.reset();
  actions.OnButton(3, nullptr);
  EXPECT_EQ(calls.lines, (std::vector<std::string>{"setup rb2505 5 model 3", "setup rb2505 5 model 3",
                                                   "setup rb2505 15 model 3"}));
  EXPECT_EQ(actions.GetRunParam().nCycle, 15);
}

TEST(RunPanel, GetRunParamIsACopyOfThePanelsRecord) {
  // The services are empty functions, which throw when called, so this also shows that SetModel
  // and GetRunParam use none of them.
  RunPanelActions actions(RunPanelActions::Services{});
  actions.SetModel(0, Model(), "ma_rb2505_5分钟");
  AutoTradeParam copy = actions.GetRunParam();
  EXPECT_EQ(copy.strCode, "rb2505");
  EXPECT_EQ(copy.nCycle, 5);
  copy.nCycle = 99;
  copy.strCode = "cu2505";
  EXPECT_EQ(actions.GetRunParam().nCycle, 5);
  EXPECT_EQ(actions.GetRunParam().strCode, "rb2505");
}

// The description has three parameters, yet the set-up gets 50 entries: the unused ones follow
// with an empty name and "0.00".
TEST(RunPanel, TheParameterButtonHandsAllFiftyEntriesWithTwoDecimals) {
  Calls calls;
  RunPanelActions actions(Recording(calls));
  actions.SetModel(1, Model(), "ma_rb2505_5分钟");
  const IndicatorInfo info = ThreeParameters();
  actions.OnButton(3, &info);
  ASSERT_EQ(calls.setUpParams.size(), 50u);
  const std::vector<std::pair<std::string, std::string>> firstFour = {
      {"N", "10.00"}, {"M", "2.50"}, {"K", "-3.46"}, {"", "0.00"}};
  for (std::size_t i = 0; i < firstFour.size(); ++i) {
    EXPECT_EQ(calls.setUpParams[i].first.name, firstFour[i].first) << i;
    EXPECT_EQ(calls.setUpParams[i].second, firstFour[i].second) << i;
  }
  // The rounding touches the text alone; the number beside it stays as it was.
  EXPECT_DOUBLE_EQ(calls.setUpParams[1].first.par, 2.5);
  EXPECT_EQ(calls.setUpParams.back().second, "0.00");
  // Without an indicator description the list is empty.
  actions.OnButton(3, nullptr);
  EXPECT_TRUE(calls.setUpParams.empty());
}
