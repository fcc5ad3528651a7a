// ConditionListControl, ConditionListsPanel, TimeStopDialogs: the rows and
// menus of a popup-menu list, the lists panel's flows over a real generator
// with the two dialogs faked, and the dialogs' checks and typing filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stratforge/logic/condition_lists.h"

using AUTO_CREAT_INDICATOR::AutoCreatIndicator;

namespace {

using Texts = std::vector<std::string>;

// RightClick remembers a row and MenuCommand then turns a menu command into the code and text to
// send, so the order of the two calls matters for 删除. A false return means there is nothing to
// send.
TEST(ConditionListControl, RowsAndMenus) {
  ConditionListRows list("开多条件", kMenuCondition);
  // No source: Reload keeps nothing.
  list.Reload();
  EXPECT_TRUE(list.Texts().empty());
  std::intptr_t code = 0;
  std::string text;
  EXPECT_FALSE(list.RightClick(-1));
  EXPECT_FALSE(list.MenuCommand(kCmdDeleteAll, code, text)) << "an empty list sends nothing";
  EXPECT_FALSE(list.MenuCommand(kCmdModify, code, text));
  EXPECT_FALSE(list.MenuCommand(kCmdDelete, code, text)) << "no row clicked";
  Texts source = {"a", "", "b|c", "d"};
  // The source is asked on Reload, with the list's own name as its argument, so one function can
  // serve several lists.
  list.SetItemSource([&source](const std::string& name) {
    EXPECT_EQ(name, "开多条件");
    return source;
  });
  list.Reload();
  EXPECT_EQ(list.Texts(), (Texts{"a", "b|c", "d"}));  // the empty one left out, numbers 1, 2, 3
  // Rows are counted from 0 inside and from 1 on screen.
  EXPECT_EQ(ConditionListRows::Number(2), "3");
  // Dropping the empty text left three rows, 0 to 2, so 3 is already outside.
  EXPECT_FALSE(list.RightClick(3)) << "below the last row";
  ASSERT_TRUE(list.RightClick(1));
  ASSERT_TRUE(list.MenuCommand(kCmdDelete, code, text));
  EXPECT_EQ(code, 2026);
  // Entry, bar, list name: the same form DeleteConditionItem takes. The entry may hold a bar of
  // its own, so a reader has to split at the last one.
  EXPECT_EQ(text, "b|c|开多条件");
  // Deleting all concerns the whole list, so the text is the list name alone.
  ASSERT_TRUE(list.MenuCommand(kCmdDeleteAll, code, text));
  EXPECT_EQ(code, 2025);
  EXPECT_EQ(text, "开多条件");
  ASSERT_TRUE(list.MenuCommand(kCmdModify, code, text));
  EXPECT_EQ(code, 2031);
  list.SetLocked(true);
  // Row 0 exists, so the refusal comes from the lock alone.
  EXPECT_FALSE(list.RightClick(0));
  // The menus.
  const auto items = Generator_ListMenuItems(kMenuTimeStop);
  // Time and stop lists have a third command, 修改, at the top; condition lists have no such entry
  // and start with 删除.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].command, 32778);
  EXPECT_STREQ(items[0].text, "修改");
  EXPECT_EQ(items[2].command, 32774);
  ASSERT_EQ(Generator_ListMenuItems(kMenuCondition).size(), 2u);
  EXPECT_STREQ(Generator_ListMenuItems(kMenuCondition)[0].text, "删除");
  // An unknown menu number gives no items rather than a default menu.
  EXPECT_TRUE(Generator_ListMenuItems(135).empty());
}

// 2027-01-04 00:00:00 of the process's zone, and a time of that day.
TimeValue Midnight() { return Time_StringToTime("2027-01-04 00:00:00", 0); }
// Only the seconds of the day are taken from the parsed text, so the date the parse puts it on
// does not matter: At("09:30:00") is Midnight() + 34200.
TimeValue At(const char* hms) { return Midnight() + Time_GetSecondsOfDay(Time_StringToTime(hms, 2)); }

TEST(TimeStopDialogs, TimeChecks) {
  // A field number is the begin of a period and the next one its end: 0, 2 and 4 are the no-trade
  // periods, 6 and 8 the clearing ones. An end must lie after its begin, so equal times fail. A
  // begin of 00:00:00 with a later end passes, and 00:00:00 on both sides counts as unset.
  const struct {
    int field;        // begin field of the period set (-1 none)
    const char *begin, *end;
    int field2;
    const char *begin2, *end2;
    const char* message;
  } cases[] = {
      {-1, "", "", -1, "", "", ""},
      {0, "09:00:00", "00:00:00", -1, "", "", "不交易时段设置有误！"},
      {6, "09:00:00", "00:00:00", -1, "", "", "清仓时间设置有误！"},
      {2, "10:30:00", "10:30:00", -1, "", "", "不交易时段设置有误！"},
      {2, "00:00:00", "10:30:00", -1, "", "", ""},
      {4, "11:00:00", "10:59:59", -1, "", "", "不交易时段设置有误！"},
      {8, "14:55:00", "15:00:00", -1, "", "", ""},
      {8, "15:00:00", "14:55:00", 0, "10:00:00", "09:00:00", "不交易时段设置有误！"},  // the first only
  };
  for (const auto& c : cases) {
    PolicyTimeSetting s;
    const auto set = [&](int field, const char* b, const char* e) {
      // Returns before the empty texts of an unused period would be parsed.
      if (field < 0) return;
      // PickerValue turns 00:00:00 into 0, the value of an unset field, not into that day's
      // midnight. The begin and the end both have to go through it to be compared on the same
      // terms.
      s.At(field) = Generator_PickerValue(Midnight(), Time_GetSecondsOfDay(At(b)));
      s.At(field + 1) = Generator_PickerValue(Midnight(), Time_GetSecondsOfDay(At(e)));
    };
    set(c.field, c.begin, c.end);
    set(c.field2, c.begin2, c.end2);
    // In the last row both periods are wrong, but field 0 is checked before field 8, so only the
    // no-trade message comes back.
    EXPECT_EQ(Generator_TimeSettingProblem(s), c.message) << c.field << " " << c.begin;
  }
  EXPECT_EQ(Generator_PickerValue(Midnight(), 0), 0);
  EXPECT_EQ(Generator_PickerValue(Midnight(), 3600), Midnight() + 3600);
}

TEST(TimeStopDialogs, StopRuleChecks) {
  // The first three rules read value alone, so empty step and start texts do no harm; kStepped
  // reads step and start and ignores the 99. It needs both above zero. A valid start is kept even
  // when the step fails (0 and 5), but a valid step is not kept when the start fails (3 and -5
  // leave 0 and 0).
  const struct {
    StopRule rule;
    const char *value, *step, *start;
    const char* message;
    int profit, loss, trailing, stepSize, stepStart;
  } cases[] = {
      {kTrailing, "0", "0", "0", "您还未设置止盈止损！", 0, 0, 0, 0, 0},
      {kFixedProfit, "10", "0", "0", "", 10, 0, 0, 0, 0},
      {kFixedLoss, "6", "", "", "", 0, 6, 0, 0, 0},
      {kStepped, "99", "0", "5", "您还未设置止盈止损！", 0, 0, 0, 0, 5},
      {kStepped, "0", "3", "5", "", 0, 0, 0, 3, 5},
      {kStepped, "0", "-3", "5", "您还未设置止盈止损！", 0, 0, 0, 0, 5},
      {kStepped, "0", "3", "-5", "您还未设置止盈止损！", 0, 0, 0, 0, 0},
      {kStepped, "0", "3", "0", "您还未设置止盈止损！", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ProfitLossSetting r;
    EXPECT_EQ(Generator_ReadStopRule(c.rule, c.value, c.step, c.start, r), c.message) << c.rule << c.step;
    EXPECT_EQ(r.nFixedProfit, c.profit);
    EXPECT_EQ(r.nFixedLoss, c.loss);
    EXPECT_EQ(r.nTrailingDrawdown, c.trailing);
    EXPECT_EQ(r.nStepSize, c.stepSize) << c.step;
    EXPECT_EQ(r.nStepStartTicks, c.stepStart) << c.start;
    // The unit and the basis are filled in even when the rule is refused.
    EXPECT_EQ(r.strUnit, "跳");
    EXPECT_EQ(r.strBasis, "按一手计算");
  }
  ProfitLossSetting preset;
  // With no amount set the choice falls to kStepped. The fields below are added without clearing
  // the earlier ones: once profit 1 stands beside loss 8, profit wins, so the order of the checks
  // counts.
  EXPECT_EQ(Generator_PresetRule(preset), kStepped);
  preset.nFixedLoss = 8;
  EXPECT_EQ(Generator_PresetRule(preset), kFixedLoss);
  preset.nFixedProfit = 1;
  EXPECT_EQ(Generator_PresetRule(preset), kFixedProfit);
  // The typing filter.
  const struct {
    const char* before;
    char typed;
    bool ok;
    const char* after;
  } keys[] = {{"0", '5', true, "5"}, {"1", '5', true, "15"}, {"1.", '.', false, "1."}, {"", '.', false, ""},
              {"12", '.', true, "12."}, {"12", '-', false, "12"}, {"12", 'a', false, "12"}, {"12", '\b', true, "1"},
              {"", '\b', true, ""}, {"5", '\x16', false, "5"}};
  // The text is changed in place and the result says whether the key was accepted. A lone "0" is
  // replaced by the digit, a point needs a digit before it and may occur once, and backspace on an
  // empty text is accepted without effect. Signs, letters and other control characters are
  // refused.
  for (const auto& k : keys) {
    std::string text = k.before;
    EXPECT_EQ(Generator_StopEditKey(text, k.typed), k.ok) << k.before << " " << k.typed;
    EXPECT_EQ(text, k.after) << k.before << " " << k.typed;
  }
}

// Plays both dialogs: it notes the preset and the modify flag, and copies the prepared answer out
// only when ok is true, so a cancel leaves the caller's result untouched.
struct FakeHost : ConditionListsHost {
  // Not owned. The fixture sets it in SetUp, before a flow can reach ClearTimeList or TimeRows.
  AutoCreatIndicator* gen = nullptr;
  bool ok = true;
  PolicyTimeSetting timeAnswer, timePreset;
  ProfitLossSetting stopAnswer, stopPreset;
  bool modify = false;
  int dialogs = 0;
  Texts selected;
  std::vector<int> refreshed;
  bool RunTimeDialog(const PolicyTimeSetting& p, bool m, PolicyTimeSetting& r) override {
    ++dialogs;
    timePreset = p;
    modify = m;
    if (ok) r = timeAnswer;
    return ok;
  }
  bool RunStopDialog(const ProfitLossSetting& p, bool m, ProfitLossSetting& r) override {
    ++dialogs;
    stopPreset = p;
    modify = m;
    if (ok) r = stopAnswer;
    return ok;
  }
  // Really empties the generator's filters, and TimeRows reads them back, so the faked list and
  // the generator cannot drift apart.
  void ClearTimeList() override { gen->ClearTimeFilter(); }
  void RefreshList(int code) override { refreshed.push_back(code); }
  Texts SelectedStopEntries() override { return selected; }
  Texts TimeRows() override { return gen->TimeFilters(); }
};

class ConditionListsPanel : public ::testing::Test {
 protected:
  void SetUp() override { host.gen = &gen; }
  AutoCreatIndicator gen{"nobody"};
  FakeHost host;
  // Declared last because it is built over gen and host. The clock is fixed at the midnight At()
  // counts from, so presets can be compared with At() values directly.
  ConditionListsFlows flows{gen, host, [] { return Midnight(); }};
};

TEST_F(ConditionListsPanel, TimeSettings) {
  // Only the end of the second period is set; its begin of 0 is written as 00:00:00.
  host.timeAnswer.noTradeEnd2 = At("10:15:00");
  host.timeAnswer.clearBegin1 = At("14:55:00");
  host.timeAnswer.clearEnd1 = At("15:00:00");
  flows.OnAddTimeSetting();
  EXPECT_FALSE(host.modify);
  EXPECT_EQ(gen.TimeFilters(), (Texts{"[不交易时段]00:00:00至10:15:00", "[清仓时间]14:55:00至15:00:00"}));
  EXPECT_EQ(host.refreshed, std::vector<int>{0});
  // Again with rows: modify mode, preset from the rows, only the new entries after.
  host.timeAnswer = {};
  host.timeAnswer.noTradeBegin1 = At("09:00:00");
  host.timeAnswer.noTradeEnd1 = At("09:30:00");
  flows.OnAddTimeSetting();
  EXPECT_TRUE(host.modify);
  EXPECT_EQ(host.timePreset.noTradeBegin1, 0);
  // The period was entered in slot 2 but comes back in slot 1, because the preset fills the slots
  // in the order of the rows.
  EXPECT_EQ(host.timePreset.noTradeEnd1, At("10:15:00"));
  EXPECT_EQ(host.timePreset.clearBegin1, At("14:55:00"));
  EXPECT_EQ(host.timePreset.clearEnd1, At("15:00:00"));
  EXPECT_EQ(gen.TimeFilters(), Texts{"[不交易时段]09:00:00至09:30:00"});
  // Confirmed unchanged: the same rows.
  host.timeAnswer = Generator_TimePresetFromRows({"[不交易时段]00:00:00至10:15:00"}, Midnight());
  gen.TimeFilters() = {"[不交易时段]00:00:00至10:15:00"};
  // The answer was made from the stored row itself, so this runs text to time and back and must
  // give the same text.
  flows.EditTimeSettings();
  EXPECT_EQ(gen.TimeFilters(), Texts{"[不交易时段]00:00:00至10:15:00"});
  // Every picker at 00:00:00: nothing left.
  host.timeAnswer = {};
  flows.EditTimeSettings();
  EXPECT_TRUE(gen.TimeFilters().empty());
  // Cancelled: nothing changes.
  gen.TimeFilters() = {"[清仓时间]14:55:00至15:00:00"};
  // The rows have to survive a cancel, so the old ones may be cleared only after the dialog was
  // confirmed.
  host.ok = false;
  flows.EditTimeSettings();
  EXPECT_EQ(gen.TimeFilters(), Texts{"[清仓时间]14:55:00至15:00:00"});
  // Four no-trade rows: the fourth overwrites slot 3.
  const PolicyTimeSetting p = Generator_TimePresetFromRows(
      {"[不交易时段]09:00:00至09:10:00", "[不交易时段]10:00:00至10:10:00", "[不交易时段]11:00:00至11:10:00",
       "[不交易时段]13:00:00至13:10:00", "[清仓时间]14:00:00至14:10:00", "[清仓时间]14:50:00至15:00:00"},
      Midnight());
  EXPECT_EQ(p.noTradeBegin1, At("09:00:00"));
  EXPECT_EQ(p.noTradeEnd2, At("10:10:00"));
  // The 11:00 row has been replaced by the 13:00 one. The clearing rows count their own slots and
  // are not affected by the surplus.
  EXPECT_EQ(p.noTradeBegin3, At("13:00:00"));
  EXPECT_EQ(p.clearEnd1, At("14:10:00"));
  EXPECT_EQ(p.clearBegin2, At("14:50:00"));
  // A stored text that is no time is kept to be shown, never read as 00:00:00 and passed.
  const PolicyTimeSetting bad =
      Generator_TimePresetFromRows({"[不交易时段]9点至10:00:00", "[清仓时间]14:55:00至1500"}, Midnight());
  // unparsed uses the same field numbers as At(): 0 and 1 are the first no-trade period, 7 is the
  // end of the first clearing period. The good half of a damaged row is still read.
  EXPECT_EQ(bad.unparsed[0], "9点");
  EXPECT_EQ(bad.unparsed[1], "");
  EXPECT_EQ(bad.noTradeEnd1, At("10:00:00"));
  EXPECT_EQ(bad.unparsed[7], "1500");
  EXPECT_EQ(p.unparsed[0], "") << "good texts leave nothing";
}

TEST_F(ConditionListsPanel, StopRules) {
  host.stopAnswer.strUnit = "跳";
  host.stopAnswer.strBasis = "按一手计算";
  host.stopAnswer.nFixedProfit = 10;
  flows.OnAddProfitLoss();
  EXPECT_EQ(gen.ProfitLosses(), Texts{"固定止盈 10 跳 (按一手计算)"});
  // Set back to 0 so that the next answer describes a stepped rule only.
  host.stopAnswer.nFixedProfit = 0;
  host.stopAnswer.nStepSize = 3;
  host.stopAnswer.nStepStartTicks = 5;
  flows.OnAddProfitLoss();
  flows.OnAddProfitLoss();
  // A stepped entry shows the start, 5, before the unit and the step, 3, in brackets where the
  // other rules have the basis. Equal stop rules are kept twice, unlike equal conditions.
  EXPECT_EQ(gen.ProfitLosses(), (Texts{"固定止盈 10 跳 (按一手计算)", "梯级平仓 5 跳 (3)", "梯级平仓 5 跳 (3)"}));
  EXPECT_EQ(host.refreshed, (std::vector<int>{1, 1, 1}));
  // 修改 on 移动平仓 8: preset, then replaced in place by 固定止损 6.
  gen.ProfitLosses() = {"固定止盈 10 跳 (按一手计算)", "移动平仓 8 跳 (按一手计算)"};
  host.selected = {"移动平仓 8 跳 (按一手计算)"};
  // Filled by position: the two texts are followed by profit 0 and loss 6. Reordering the fields
  // of ProfitLossSetting would change the rule without a compile error.
  host.stopAnswer = {"跳", "按一手计算", 0, 6, 0, 0, 0};
  flows.EditProfitLossEntry();
  EXPECT_TRUE(host.modify);
  EXPECT_EQ(host.stopPreset.nTrailingDrawdown, 8);
  EXPECT_EQ(Generator_PresetRule(host.stopPreset), kTrailing);
  // The edited entry keeps its place in the list instead of being removed and appended.
  EXPECT_EQ(gen.ProfitLosses(), (Texts{"固定止盈 10 跳 (按一手计算)", "固定止损 6 跳 (按一手计算)"}));
  EXPECT_EQ(host.refreshed.back(), 13);
  // A stepped preset.
  const ProfitLossSetting stepped = Generator_StopPreset("梯级平仓 5 跳 (3)");
  // Reads the text back the way it was written: 5 is the start, the number in brackets the step.
  EXPECT_EQ(stepped.nStepStartTicks, 5);
  EXPECT_EQ(stepped.nStepSize, 3);
  // No selection: an empty preset, nothing stored.
  host.selected.clear();
  flows.EditProfitLossEntry();
  EXPECT_EQ(host.stopPreset.nFixedLoss, 0);
  EXPECT_EQ(gen.ProfitLosses().size(), 2u);
  EXPECT_EQ(host.refreshed.back(), 13);
  // Three adds and one edit make four reloads. The host still had ok set and a loss of 6 to answer
  // with, so it is the missing selection that stops the store and the reload.
  EXPECT_EQ(host.refreshed.size(), 4u);
}

}  // namespace
