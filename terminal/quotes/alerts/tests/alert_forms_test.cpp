// The three alert windows' logic: the price alert dialog's checks and storing,
// the alert management rows and deletes, the radar settings' defaults, own
// list and 确认.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "alert_fixture.h"
#include "alerts/radar_setting_form.h"
#include "alerts/warn_manage_model.h"
#include "alerts/warn_radar.h"
#include "alerts/warn_setting_form.h"
#include "marketdata/dataclass.h"

namespace {

// Knows a single contract. The leading "?" on other codes lets a test see that a name came from
// this function.
std::string NameOf(const std::string& code) { return code == "rb2505" ? "螺纹钢2505" : "?" + code; }

// Builds the dialog in add mode, where the contract is set after construction. The engine must
// outlive the returned form, because Store writes into it.
WarnSettingForm AddForm(AlertEngine& engine, const std::string& code = "rb2505") {
  WarnSettingForm form(false, "", engine, NameOf);
  form.SetContract(code);
  return form;
}

// Stores without a replace question expected (a question fails the test).
WarnSettingForm::StoreResult StoreNoQuestion(WarnSettingForm& form, std::string& message) {
  // ADD_FAILURE records the failure without leaving the function. The answer true then lets Store
  // run to its end, so the caller's later checks still report.
  return form.Store(message, [](const std::string& q) {
    ADD_FAILURE() << "asked " << q;
    return true;
  });
}

}  // namespace

// --- the price alert dialog -------------------------------------------------

TEST(PriceAlertDialog, EachConditionRefusesItsNegativeAndEmptyTextInCheckOrder) {
  struct Row {
    const char* label;
    // A pointer to member links the dialog's index to the field that must receive the text. One
    // loop can then check all the conditions without a switch.
    std::string WarnCodeSetting::*field;
    const char* negative;
    const char* empty;
  };
  // The position in this table is the index passed to At and Label, so the rows must stay in the
  // dialog's own order.
  const Row rows[] = {
      {"价格上限1", &WarnCodeSetting::strUpPrice1, "价格上限1不能小于0！", "请输入价格上限1！"},
      {"价格下限1", &WarnCodeSetting::strLowPrice1, "价格下限1不能小于0！", "请输入价格下限1！"},
      {"价格上限2", &WarnCodeSetting::strUpPrice2, "价格上限2不能小于0！", "请输入价格上限2！"},
      {"价格下限2", &WarnCodeSetting::strLowPrice2, "价格下限2不能小于0！", "请输入价格下限2！"},
      {"涨幅阈值", &WarnCodeSetting::strRiseRate, "涨幅阈值不能小于0！", "请输入涨幅阈值！"},
      {"跌幅阈值", &WarnCodeSetting::strFallRate, "跌幅阈值不能小于0！", "请输入跌幅阈值！"},
      {"现手", &WarnCodeSetting::strCurHand, "现手不能小于0！", "请输入现手！"},
      {"成交量", &WarnCodeSetting::strVolume, "成交量不能小于0！", "请输入成交量！"},
      {"持仓量上限", &WarnCodeSetting::strHoldUp, "持仓量上限不能小于0！", "请输入持仓量上限！"},
      {"持仓量下限", &WarnCodeSetting::strHoldLow, "持仓量下限不能小于0！", "请输入持仓量下限！"},
      {"速涨阈值", &WarnCodeSetting::strFastRise, "速涨阈值不能小于0！", "请输入速涨阈值！"},
      {"速跌阈值", &WarnCodeSetting::strFastFall, "速跌阈值不能小于0！", "请输入速跌阈值！"},
  };
  // An assertion that stops the test, since the loop reads rows[i] up to kConditionCount and would
  // run past a shorter table.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(WarnSettingForm::kConditionCount));
  for (int i = 0; i < WarnSettingForm::kConditionCount; ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_STREQ(WarnSettingForm::Label(i), rows[i].label);
    // A fresh engine for each condition. An alert stored in the previous round would bring up the
    // replace question, which counts as a failure here.
    KeptAlertSettings engine;
    WarnSettingForm form = AddForm(engine);
    std::string message;
    // Checks the sign message first; the same form is then reused with other texts, since a
    // refused Store leaves it open to correction.
    form.At(i) = {true, "-1"};
    EXPECT_EQ(StoreNoQuestion(form, message), WarnSettingForm::StoreResult::kRefused);
    EXPECT_EQ(message, rows[i].negative);
    // A checked empty box and a text that is no number give the empty message.
    for (const char* text : {"", "abc", "12x"}) {
      form.At(i) = {true, text};
      EXPECT_EQ(StoreNoQuestion(form, message), WarnSettingForm::StoreResult::kRefused);
      EXPECT_EQ(message, rows[i].empty) << '"' << text << '"';
    }
    // A later failing condition is not reached before this one's.
    if (i + 1 < WarnSettingForm::kConditionCount) {
      // At(i) still holds "12x" here, so both conditions are wrong and the message must name the
      // one with the lower index.
      form.At(i + 1) = {true, "-5"};
      StoreNoQuestion(form, message);
      EXPECT_EQ(message, rows[i].empty);
    }
    // None of the refused attempts above may have left an alert behind.
    WarnCodeMap map;
    engine.CopyWarnCodes(map);
    EXPECT_TRUE(map.empty());
    // Passing, it is stored as typed in its own field, the others empty.
    WarnSettingForm good = AddForm(engine);
    good.At(i) = {true, "12"};
    EXPECT_EQ(StoreNoQuestion(good, message), WarnSettingForm::StoreResult::kStored);
    engine.CopyWarnCodes(map);
    WarnCodeSetting expected;
    // Everything else in the expected setting keeps its default, so a text stored in a wrong or
    // second field shows up in the comparison.
    expected.*rows[i].field = "12";
    WarnCodeSetting stored = map.at("rb2505");
    // Code, name and save time are filled in by Store, and the time depends on the clock. Blanking
    // them leaves the conditions, flags and mode to compare.
    stored.strCode = stored.strRemark = stored.strSetTime = "";
    EXPECT_EQ(stored, expected);
  }
}

// Values slightly below zero count as zero: -0.000000001 is above -0.00000001 and passes,
// -0.00000002 is below it and is refused. The row " 3450 " shows that spaces around a number are
// accepted.
TEST(PriceAlertDialog, ADecimalPassesDownToMinusOneHundredMillionth) {
  const struct {
    const char* text;
    bool passes;
  } cases[] = {{"-0.000000001", true}, {"0", true}, {"-0.00000002", false}, {"-1", false}, {" 3450 ", true}};
  for (const auto& c : cases) {
    KeptAlertSettings engine;
    WarnSettingForm form = AddForm(engine);
    form.At(0) = {true, c.text};
    std::string message;
    EXPECT_EQ(StoreNoQuestion(form, message) == WarnSettingForm::StoreResult::kStored, c.passes) << c.text;
  }
}

// A limit flag counts as a condition of its own, so the same form goes from refused to stored with
// nothing but m_bLimitUp and the mode changed.
TEST(PriceAlertDialog, NothingCheckedIsRefusedAndLimitUpAloneIsStoredWithNameModeAndTime) {
  KeptAlertSettings engine;
  WarnSettingForm form = AddForm(engine);
  form.At(3).strText = "3300";  // typed but not checked: not a condition
  std::string message;
  EXPECT_EQ(StoreNoQuestion(form, message), WarnSettingForm::StoreResult::kRefused);
  EXPECT_EQ(message, "您还没设置预警选项！");

  form.m_bLimitUp = true;
  form.m_nMode = 1;
  EXPECT_EQ(StoreNoQuestion(form, message), WarnSettingForm::StoreResult::kStored);
  WarnCodeMap map;
  engine.CopyWarnCodes(map);
  const WarnCodeSetting& s = map.at("rb2505");
  EXPECT_EQ(s.strCode, "rb2505");
  // The text typed into the unchecked box is left out even when the store succeeds for another
  // reason.
  EXPECT_EQ(s.strLowPrice2, "");
  EXPECT_TRUE(s.bLimitUp);
  EXPECT_FALSE(s.bLimitDown);
  EXPECT_EQ(s.nMode, 1);
  EXPECT_EQ(s.strRemark, "螺纹钢2505");
  // The value comes from the clock, so only its shape is checked, as in 2026-12-27 09:01:02.
  EXPECT_TRUE(std::regex_match(s.strSetTime, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << s.strSetTime;
}

TEST(PriceAlertDialog, AddingOverAnExistingAlertAsksAndNoStoresNothing) {
  KeptAlertSettings engine;
  WarnCodeSetting old = alerttest::Alert("rb2505");
  old.strUpPrice1 = "3400";
  engine.AddWarnCode("rb2505", old);
  // No has to come before yes: the declined round expects the old 3400 to be there still, which a
  // confirmed round would already have overwritten.
  for (bool yes : {false, true}) {
    WarnSettingForm form = AddForm(engine);
    form.At(0) = {true, "3450"};
    std::vector<std::string> asked;
    std::string message;
    const auto result = form.Store(message, [&](const std::string& q) {
      asked.push_back(q);
      return yes;
    });
    // Comparing the whole list also proves that the question came exactly once.
    EXPECT_EQ(asked, std::vector<std::string>{"该合约已经设置价格预警，确定替换原来设置？"});
    // Declining gives its own result, kKept, so a caller can tell the user's choice from a refused
    // input.
    EXPECT_EQ(result, yes ? WarnSettingForm::StoreResult::kStored : WarnSettingForm::StoreResult::kKept);
    WarnCodeMap map;
    engine.CopyWarnCodes(map);
    EXPECT_EQ(map.at("rb2505").strUpPrice1, yes ? "3450" : "3400");
  }
}

// The limit counts contracts, not stores. A new contract is turned away at 2000, while replacing
// one that is already kept leaves the count unchanged and must go through.
TEST(PriceAlertDialog, AFullEngineRefusesANewContractWithTheLimitAndStillReplacesAKeptOne) {
  KeptAlertSettings engine;
  WarnCodeMap full;
  // Adding i to 10000 gives 2000 distinct keys, c10000 to c11999; c10007, used further down, is
  // one of them.
  for (int i = 0; i < 2000; ++i) full.emplace("c" + std::to_string(10000 + i), alerttest::Alert("c" + std::to_string(i)));
  ASSERT_EQ(engine.AddWarnCodes(full), 0u);
  WarnSettingForm form = AddForm(engine, "rb2505");
  form.At(0) = {true, "3450"};
  std::string message;
  // rb2505 is not kept, so the refusal must come without a replace question.
  EXPECT_EQ(StoreNoQuestion(form, message), WarnSettingForm::StoreResult::kRefused);
  EXPECT_EQ(message, "预警合约最多2000个，请先删除不用的预警！");
  WarnCodeMap map;
  engine.CopyWarnCodes(map);
  EXPECT_EQ(map.size(), 2000u);
  EXPECT_EQ(map.count("rb2505"), 0u);

  WarnSettingForm kept = AddForm(engine, "c10007");
  kept.At(0) = {true, "3450"};
  // This contract is already kept, so the question is allowed and answered with yes.
  EXPECT_EQ(kept.Store(message, [](const std::string&) { return true; }), WarnSettingForm::StoreResult::kStored);
  engine.CopyWarnCodes(map);
  EXPECT_EQ(map.at("c10007").strUpPrice1, "3450");
}

// In modify mode the constructor gets the code and fills the form from the engine's alert.
TEST(PriceAlertDialog, ModifyModeLoadsEveryConditionNeverAsksAndTellsItsOwner) {
  KeptAlertSettings engine;
  WarnCodeSetting old = alerttest::Alert("rb2505", 1);
  old.strUpPrice1 = "3450";
  old.strHoldLow = "900";
  old.strFastFall = "2.5";
  old.bLimitDown = true;
  engine.AddWarnCode("rb2505", old);
  WarnSettingForm form(true, "rb2505", engine, NameOf);
  EXPECT_EQ(form.WindowCaption(), "修改预警合约");
  EXPECT_EQ(form.OkText(), "修改");
  EXPECT_EQ(form.Name(), "螺纹钢2505");
  // The keys are the dialog's condition indexes: 0 is strUpPrice1, 9 is strHoldLow and 11 is
  // strFastFall. Boxes without a stored text must open unchecked and empty.
  const std::map<int, std::string> checked{{0, "3450"}, {9, "900"}, {11, "2.5"}};
  for (int i = 0; i < WarnSettingForm::kConditionCount; ++i) {
    auto it = checked.find(i);
    EXPECT_EQ(form.At(i).bChecked, it != checked.end()) << i;
    EXPECT_EQ(form.At(i).strText, it != checked.end() ? it->second : "") << i;
  }
  EXPECT_FALSE(form.m_bLimitUp);
  EXPECT_TRUE(form.m_bLimitDown);
  EXPECT_EQ(form.m_nMode, 1);

  std::vector<int> notices;
  // Store reports success to the owner through this callback. Code 23 is the one on which the
  // alert management model reloads its rows.
  form.SetOwnerNotice([&](int code) { notices.push_back(code); });
  // Only the text changes; the box is still checked from loading, so the new price is stored.
  form.At(0).strText = "3460";
  std::string message;
  // rb2505 exists in the engine, yet no question may come, because replacing it is what modify
  // mode is for.
  EXPECT_EQ(StoreNoQuestion(form, message), WarnSettingForm::StoreResult::kStored);
  EXPECT_EQ(notices, std::vector<int>{23});
  WarnCodeMap map;
  engine.CopyWarnCodes(map);
  EXPECT_EQ(map.at("rb2505").strUpPrice1, "3460");
}

// Modify mode for a code that the engine does not hold must still open, with the name from NameOf
// and no condition checked.
TEST(PriceAlertDialog, AnUnknownCodeOpensWithTheServicesNameAndAddModeSaysSo) {
  KeptAlertSettings engine;
  WarnSettingForm modify(true, "zz9999", engine, NameOf);
  EXPECT_EQ(modify.Name(), "?zz9999");
  EXPECT_EQ(modify.Code(), "zz9999");
  EXPECT_FALSE(modify.At(0).bChecked);
  WarnSettingForm add = AddForm(engine);
  EXPECT_EQ(add.WindowCaption(), "添加预警合约");
  EXPECT_EQ(add.OkText(), "确定");
}

// --- alert management -----------------------------------------------------

namespace {

// Counts subscriptions per contract as taken minus given back. The value may go below zero, so one
// unsubscribe too many shows as -1 instead of being hidden. The callbacks point at this object, so
// it must outlive the engine that uses them.
struct Subscriptions {
  std::map<std::string, int> count;
  WarnRadarServices Services() {
    // Begins with the defaults, so services not replaced here still have a value.
    WarnRadarServices s = WarnRadarServices::Defaults();
    s.subscribe = [this](const std::string& code) { ++count[code]; };
    s.unsubscribe = [this](const std::string& code) { --count[code]; };
    s.nameOf = [](const std::string& code) { return code; };
    return s;
  }
};

// Carries one condition so that the alert is not empty, and a fixed save time so that the rows
// have a known text.
WarnCodeSetting Saved(const std::string& code, const std::string& time) {
  WarnCodeSetting s = alerttest::Alert(code);
  s.strUpPrice1 = "1";
  s.strSetTime = time;
  return s;
}

}  // namespace

// rb2505 is added first but shown second: rows follow the order of the codes, and the number in
// column 0 is the row's position counted from 1.
TEST(AlertManage, RowsFollowTheCodesWithNumberCodeAndTime) {
  KeptAlertSettings engine;
  engine.AddWarnCode("rb2505", Saved("rb2505", "2026-12-27 09:01:02"));
  engine.AddWarnCode("ag2506", Saved("ag2506", "2026-12-26 21:00:00"));
  WarnManageModel model(engine);
  ASSERT_EQ(model.RowCount(), 2);
  const char* expected[2][3] = {{"1", "ag2506", "2026-12-26 21:00:00"}, {"2", "rb2505", "2026-12-27 09:01:02"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(model.CellText(r, c), expected[r][c]);
  EXPECT_STREQ(WarnManageModel::HeaderText(2), "保存时间");
}

// RowCount covers alerts only, so a list that shows just its header has 0 rows.
TEST(AlertManage, AnEmptyMapShowsTheHeaderOnlyAndDeleteAllDoesNothing) {
  KeptAlertSettings engine;
  WarnManageModel model(engine);
  EXPECT_EQ(model.RowCount(), 0);
  model.DeleteAll();
  EXPECT_EQ(model.RowCount(), 0);
}

TEST(AlertManage, DeleteAllLeavesNoAlertAndNoSubscriptionOfThoseContracts) {
  Subscriptions subs;
  WarnRadarClass engine(subs.Services());
  engine.AddWarnCode("rb2505", Saved("rb2505", "t"));
  engine.AddWarnCode("ag2506", Saved("ag2506", "t"));
  // Shows that adding the alert took a subscription. Without this, the zeros at the end could also
  // come from an engine that never subscribed.
  ASSERT_EQ(subs.count["rb2505"], 1);
  WarnManageModel model(engine);
  model.DeleteAll();
  WarnCodeMap map;
  engine.CopyWarnCodes(map);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(model.RowCount(), 0);
  EXPECT_EQ(subs.count["rb2505"], 0);
  EXPECT_EQ(subs.count["ag2506"], 0);
}

// The data service's own count decides: the ticker holds rb2505 as well, so
// the engine must take back exactly what it took, whatever the number of
// stores of the alert.
TEST(AlertManage, AfterAddModifyAndDeleteAllTheDataServiceHoldsOnlyTheOtherSubscriber) {
  // kAdd, kReplaceConfirmed and kReplaceDeclined all open the dialog in add mode; whether it asks
  // depends on what the engine holds, and only the declined step answers no. kModify opens modify
  // mode, and kLoad passes a map straight to the engine without a dialog.
  enum Step { kAdd, kReplaceConfirmed, kReplaceDeclined, kModify, kLoad };
  const struct {
    const char* label;
    std::vector<Step> steps;
  } cases[] = {
      {"add", {kAdd}},
      {"add, confirmed replace", {kAdd, kReplaceConfirmed}},
      {"add, declined replace", {kAdd, kReplaceDeclined}},
      {"add, modify, modify", {kAdd, kModify, kModify}},
      {"load, add again, modify", {kLoad, kReplaceConfirmed, kModify}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared before the services and the engine, which call into it by reference, so it is
    // destroyed after them.
    DataClass data;
    WarnRadarServices services = WarnRadarServices::Defaults();
    services.subscribe = [&](const std::string& code) { data.SubCacheCode(code); };
    services.unsubscribe = [&](const std::string& code) { data.UnSubCacheCode(code); };
    WarnRadarClass engine(services);
    // Makes the data service hold rb2505 for a second user. In the case "add, modify, modify" its
    // count should go 1, 2, 2, 2, then 1 after DeleteAll and 0 after the ticker's own release.
    data.SubCacheCode("rb2505");  // the ticker's
    std::string message;
    for (Step step : c.steps) {
      if (step == kLoad) {
        engine.AddWarnCodes({{"rb2505", Saved("rb2505", "t")}});
        continue;
      }
      WarnSettingForm form = step == kModify ? WarnSettingForm(true, "rb2505", engine, NameOf) : AddForm(engine);
      form.At(0) = {true, step == kModify ? "3460" : "3450"};
      // Only matters when the dialog asks; a first add or a modify stores without using the
      // answer.
      const bool yes = step != kReplaceDeclined;
      const auto expected = yes ? WarnSettingForm::StoreResult::kStored : WarnSettingForm::StoreResult::kKept;
      ASSERT_EQ(form.Store(message, [&](const std::string&) { return yes; }), expected);
    }
    // A contract that nobody but the engine uses, so it must vanish from the cache with DeleteAll.
    engine.AddWarnCode("ag2506", Saved("ag2506", "t"));
    EXPECT_EQ(data.CachedCodes(), (std::vector<std::string>{"ag2506", "rb2505"}));
    WarnManageModel model(engine);
    model.DeleteAll();
    // An engine that gave back more than it took would already have dropped rb2505 here.
    EXPECT_EQ(data.CachedCodes(), (std::vector<std::string>{"rb2505"}));  // the ticker's stays
    // The opposite check: a subscription the engine had left behind would keep rb2505 cached after
    // the ticker's release.
    data.UnSubCacheCode("rb2505");
    EXPECT_TRUE(data.CachedCodes().empty());
  }
}

// Grid row 0 is the header and alerts start at row 1, in code order. No selection (-1) gives a
// message, while the header and a row past the end (3 with two alerts) do nothing and give none.
TEST(AlertManage, TheFocusedRowDecidesWhatEditAndDeleteReach) {
  const struct {
    int gridRow;
    const char* message;
    const char* code;
  } cases[] = {{-1, "您还没选择列表项！", ""}, {0, "", ""}, {1, "", "ag2506"}, {2, "", "rb2505"}, {3, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gridRow);
    // Built anew for each case because Delete changes the engine.
    KeptAlertSettings engine;
    engine.AddWarnCode("rb2505", Saved("rb2505", "t"));
    engine.AddWarnCode("ag2506", Saved("ag2506", "t"));
    WarnManageModel model(engine);
    std::string code;
    // Target returns the message and hands the code back through its argument, which must stay
    // empty when the row holds no alert.
    EXPECT_EQ(model.Target(c.gridRow, code), c.message);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(model.Delete(c.gridRow), c.message);
    WarnCodeMap map;
    engine.CopyWarnCodes(map);
    // A row with a code loses exactly that alert, 2 - 1 = 1; the other rows leave both.
    EXPECT_EQ(map.size(), std::string(c.code).empty() ? 2u : 1u);
    EXPECT_EQ(map.count(c.code), 0u);
    // Delete must also refresh the model's own rows, not just the engine.
    EXPECT_EQ(model.RowCount(), static_cast<int>(map.size()));
  }
  EXPECT_STREQ(WarnManageModel::kCaption, "温馨提示");
}

TEST(AlertManage, EditingInModifyModeReloadsTheListOnItsNotice) {
  KeptAlertSettings engine;
  engine.AddWarnCode("rb2505", Saved("rb2505", "2026-01-01 00:00:00"));
  WarnManageModel model(engine);
  std::string code;
  // Grid row 1 is the only alert, so code becomes rb2505.
  model.Target(1, code);
  WarnSettingForm form(true, code, engine, NameOf);
  // Passes the dialog's notice on to the list, which is how the list learns of a change made
  // elsewhere.
  form.SetOwnerNotice([&](int notice) { model.Notify(notice); });
  form.At(0).strText = "3460";
  std::string message;
  ASSERT_EQ(StoreNoQuestion(form, message), WarnSettingForm::StoreResult::kStored);
  // Each store writes a new save time, so a changed cell proves that the rows were read again.
  EXPECT_NE(model.CellText(0, 2), "2026-01-01 00:00:00");
  // Another notice code leaves the rows as they are.
  engine.DelWarnCode("rb2505");
  // The model works on its own copy of the rows: the alert is already gone from the engine, yet
  // its row stays until code 23 arrives.
  model.Notify(8);
  EXPECT_EQ(model.RowCount(), 1);
  model.Notify(23);
  EXPECT_EQ(model.RowCount(), 0);
}

// --- the radar settings ---------------------------------------------------

namespace {

// 指数 comes first here but is not offered as a marker, so marker indexes are one lower than the
// positions in this list: 中金所 is 4 here and 3 in the form.
const std::vector<std::string> kExchanges{"指数", "上海商品", "大连商品", "郑州商品", "中金所", "上海能源"};

}  // namespace

// The engine holds no radar settings yet, so Build returns what the form sets up by itself.
// Exactly one entry of vecMonitorRange is 1, at the position of the chosen range.
TEST(RadarSettings, TheFirstOpeningShowsTheSystemDefaults) {
  KeptAlertSettings engine;
  RadarSettingForm form(kExchanges, engine);
  const RadarSetting s = form.Build();
  EXPECT_EQ(s.vecSwitch, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.vecData, (std::vector<int>{1, 1, 3, 1, 1}));
  EXPECT_EQ(s.vecOtherSet, (std::vector<int>{0, 1, 1, 0}));
  EXPECT_EQ(s.vecMonitorRange, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(form.Markers(), (std::vector<std::string>{"上海商品", "大连商品", "郑州商品", "中金所", "上海能源"}));
  // Marker index 0 is the first exchange after 指数 has been left out.
  EXPECT_EQ(s.strMarker, "上海商品");
  EXPECT_TRUE(s.vecSelfBreed.empty());
}

TEST(RadarSettings, StoredSettingsOpenAsSavedWithTheMarkerFoundByName) {
  KeptAlertSettings engine;
  RadarSetting saved;
  saved.vecSwitch = {0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1};
  saved.vecData = {3, 3, 7, 5, 9};
  saved.vecOtherSet = {1, 0, 0, 1};
  saved.vecMonitorRange = {0, 0, 1, 0};
  saved.strMarker = "中金所";
  // The same contract is stored twice to show that the form keeps a single line for it.
  saved.vecSelfBreed = {{"螺纹钢2505", "rb2505"}, {"螺纹钢2505", "rb2505"}, {"白银2506", "ag2506"}};
  engine.Radar_SetSetting(saved);
  RadarSettingForm form(kExchanges, engine);
  // The setting stores the marker by name, and the form looks its index up in its own marker list.
  EXPECT_EQ(form.m_nMarker, 3);
  // A line is the name, eight spaces and the code.
  EXPECT_EQ(form.Lines(), (std::vector<std::string>{"螺纹钢2505        rb2505", "白银2506        ag2506"}));
  RadarSetting expected = saved;
  // The two equal entries become one, so removing either gives the expected list. Everything else
  // must survive loading and building unchanged.
  expected.vecSelfBreed.erase(expected.vecSelfBreed.begin());
  EXPECT_EQ(form.Build(), expected);
}

// The list, the range and a switch are moved away from their defaults first, so that ApplyDefaults
// has something to undo.
TEST(RadarSettings, DefaultsThenConfirmSaveAnEmptyOwnListAndKeepTheMarker) {
  KeptAlertSettings engine;
  RadarSettingForm form(kExchanges, engine);
  form.AddContract("螺纹钢2505", "rb2505");
  // The marker is the one choice that ApplyDefaults leaves alone: index 2, 郑州商品, must still be
  // there after saving.
  form.m_nMarker = 2;
  form.m_nRange = 3;
  form.m_switch[6] = true;
  form.ApplyDefaults();
  form.Confirm();
  RadarSetting live;
  // Reads the engine and not the form, so it checks that Confirm really stored the values.
  engine.Radar_GetSetting(live);
  EXPECT_TRUE(live.vecSelfBreed.empty());
  EXPECT_EQ(live.vecMonitorRange, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(live.vecSwitch[6], 0);
  EXPECT_EQ(live.strMarker, "郑州商品");
}

// AddContract and RemoveLine report through their result whether they changed the list. With two
// lines the valid indexes are 0 and 1, so both -1 and 2 must be refused.
TEST(RadarSettings, OneContractAddedTwiceIsOneLineAndDeleteNeedsALine) {
  KeptAlertSettings engine;
  RadarSettingForm form(kExchanges, engine);
  EXPECT_TRUE(form.AddContract("螺纹钢2505", "rb2505"));
  EXPECT_FALSE(form.AddContract("螺纹钢2505", "rb2505"));
  EXPECT_TRUE(form.AddContract("白银2506", "ag2506"));
  EXPECT_EQ(form.Lines().size(), 2u);
  EXPECT_FALSE(form.RemoveLine(-1));
  EXPECT_FALSE(form.RemoveLine(2));
  EXPECT_TRUE(form.RemoveLine(0));
  EXPECT_EQ(form.Lines(), std::vector<std::string>{"白银2506        ag2506"});
  form.ClearContracts();
  EXPECT_TRUE(form.Lines().empty());
}

TEST(RadarSettings, ConfirmSwitchesTheRadarOnAndAComboWithoutSelectionGivesZero) {
  Subscriptions subs;
  WarnRadarClass engine(subs.Services());
  // Confirm has to switch the radar on by itself, so it must be off beforehand.
  engine.SetRadarEnabled(false);  // as the alert list's 关闭雷达 leaves it
  RadarSettingForm form(kExchanges, engine);
  form.m_switch[6] = true;
  // These are selection indexes, while vecData stores the values behind them: 2 becomes 3, 4
  // becomes 5 and 8 becomes 9. The third combo has its own values, where index 1 means 7. No
  // selection, -1, is saved as 0.
  form.m_comboIndex = {2, -1, 1, 4, 8};
  form.Confirm();
  EXPECT_TRUE(engine.IsRadarEnabled());
  RadarSetting live;
  engine.Radar_GetSetting(live);
  EXPECT_EQ(live.vecData, (std::vector<int>{3, 0, 7, 5, 9}));
  EXPECT_EQ(live.vecSwitch[6], 1);
}
