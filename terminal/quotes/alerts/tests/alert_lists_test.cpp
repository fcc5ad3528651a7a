// The triggered-alert lists and what the list window shows of them.
#include "alerts/alert_lists.h"

#include <gtest/gtest.h>

#include "alerts/alert_list_view.h"

namespace {

// The defaults make a rising rb2505 alert, so a test names a code or a direction only when it
// matters.
WarnAlertRecord Record(const std::string& name, const std::string& time, const std::string& message, int rising = 1,
                       const std::string& code = "rb2505") {
  return {code, name, time, message, rising};
}

// Reads column 0 from the top row down, so the result shows the order on screen.
std::vector<std::string> Names(const AlertListView& v) {
  std::vector<std::string> out;
  for (int r = 0; r < v.RowCount(); ++r) out.push_back(v.CellText(r, 0));
  return out;
}

}  // namespace

// Name, time and message decide whether two records are the same alert; code and direction do not
// take part.
TEST(AlertLists, TheSameAlertTwiceDeletesTheFirstStored) {
  AlertLists lists;
  lists.Add(Record("螺纹钢", "09:00:01", "超出价格1上限", 1, "first"), 1);
  lists.Add(Record("螺纹钢", "09:00:01", "超出价格1上限", 2, "second"), 1);
  // Code "other" and direction 7 match neither stored record, yet one must go. The two final
  // arguments ask for a single removal from list 1.
  lists.Remove(Record("螺纹钢", "09:00:01", "超出价格1上限", 7, "other"), 1, 1);
  const auto left = lists.Copy(1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].strCode, "second");
  // A record that differs in its time is not the same alert.
  lists.Remove(Record("螺纹钢", "09:00:02", "超出价格1上限"), 1, 1);
  EXPECT_EQ(lists.Copy(1).size(), 1u);
}

TEST(AlertLists, ClearingTheRadarListKeepsThePriceAlerts) {
  AlertLists lists;
  lists.Add(Record("a", "1", "x"), kAlertListPrice);
  lists.Add(Record("b", "1", "y"), kAlertListRadar);
  lists.Add(Record("c", "1", "z"), 3);  // any other kind is the radar list
  EXPECT_EQ(lists.Copy(2).size(), 2u);
  // With 2 as the second argument the whole list is emptied, so the record passed in may be blank.
  lists.Remove({}, 2, kAlertListRadar);
  EXPECT_TRUE(lists.Copy(kAlertListRadar).empty());
  EXPECT_EQ(lists.Copy(kAlertListPrice).size(), 1u);
}

TEST(AlertLists, WarnAddAlertStampsTheLocalTime) {
  // Warn_AddAlert writes to an instance shared by the whole process, which may already hold
  // alerts, so the test compares with the count taken before.
  const auto before = AlertLists_Instance().Copy(1).size();
  Warn_AddAlert("rb2505", "螺纹钢2505", "最新价3500.00超出价格1上限3450", 1, 1);
  const auto list = AlertLists_Instance().Copy(1);
  ASSERT_EQ(list.size(), before + 1);
  const std::string& t = list.back().strTime;
  // The stamp is a time without a date, such as 09:00:01: eight characters with colons at
  // positions 2 and 5.
  ASSERT_EQ(t.size(), 8u) << t;
  EXPECT_TRUE(t[2] == ':' && t[5] == ':') << t;
  EXPECT_EQ(list.back().strMessage, "最新价3500.00超出价格1上限3450");
}

// The selection belongs to a record and not to a row number. Two newer alerts push c7 from row 2
// down to row 4, and the selection must move with it.
TEST(AlertListView, NewestFirstAndTheSelectionFollowsItsRecord) {
  AlertLists lists;
  KeptAlertSettings engine;
  AlertListView view(lists, engine);
  for (int i = 0; i < 10; ++i) lists.Add(Record("c" + std::to_string(i), "09:00:0" + std::to_string(i), "m"), 1);
  view.ShowAlerts(1);
  EXPECT_EQ(Names(view), (std::vector<std::string>{"c9", "c8", "c7", "c6", "c5", "c4", "c3", "c2", "c1", "c0"}));
  view.Select(2);  // c7
  lists.Add(Record("c10", "09:00:10", "m"), 1);
  lists.Add(Record("c11", "09:00:11", "m"), 1);
  view.ShowAlerts(1);
  ASSERT_EQ(view.Selected(), 4);
  EXPECT_EQ(view.CellText(view.Selected(), 0), "c7");
}

// The kind passed to ShowAlerts picks the tab, not the contents of the lists: kind 1 stays on
// prices although a radar record is waiting. Kinds 2 and 3 both mean the radar.
TEST(AlertListView, ARadarEventShowsTheRadarTabUnlessTheUserChoseOne) {
  AlertLists lists;
  KeptAlertSettings engine;
  AlertListView view(lists, engine);
  lists.Add(Record("radar", "1", "创今日新高", 1), 3);
  view.ShowAlerts(1);
  EXPECT_EQ(view.ActiveTab(), AlertListView::kPriceTab);
  view.ShowAlerts(3);
  EXPECT_EQ(view.ActiveTab(), AlertListView::kRadarTab);
  EXPECT_EQ(Names(view), (std::vector<std::string>{"radar"}));
  // From here on the user's choice wins over incoming events, until Closed drops it.
  view.UserSelectsTab(AlertListView::kPriceTab);
  view.ShowAlerts(2);
  EXPECT_EQ(view.ActiveTab(), AlertListView::kPriceTab);
  view.Closed();
  view.ShowAlerts(2);
  EXPECT_EQ(view.ActiveTab(), AlertListView::kRadarTab);
}

// Rows are newest first, so "other" is row 0, "down" row 1 and "up" row 2, the reverse of the
// order in which they were added.
TEST(AlertListView, ColoursDeleteClearAndDoubleClick) {
  AlertLists lists;
  KeptAlertSettings engine;
  AlertListView view(lists, engine);
  lists.Add(Record("up", "1", "a", 1, "rb2505"), 1);
  lists.Add(Record("down", "1", "b", 2, "m2509"), 1);
  lists.Add(Record("other", "1", "c", 0, "cu2505"), 1);
  lists.Add(Record("radar", "1", "d", 1), 2);
  view.ShowAlerts(1);
  EXPECT_EQ(view.RowColor(2), 0xFF0000u);  // rising 1: red
  EXPECT_EQ(view.RowColor(1), 0x008100u);  // 2: green
  EXPECT_EQ(view.RowColor(0), 0x008100u);  // 0: green
  std::pair<std::string, std::string> pair;
  ASSERT_TRUE(view.DoubleClicked(1, pair));
  EXPECT_EQ(pair, (std::pair<std::string, std::string>{"down", "m2509"}));
  // With three alerts, row 3 lies past the end.
  EXPECT_FALSE(view.DoubleClicked(3, pair));
  // The double click above did not select a row, so there is nothing to delete and the list must
  // stay at three.
  EXPECT_EQ(view.DeleteSelected(), "请选择删除项！");
  EXPECT_EQ(lists.Copy(1).size(), 3u);
  view.Select(1);
  EXPECT_EQ(view.DeleteSelected(), "");
  EXPECT_EQ(Names(view), (std::vector<std::string>{"other", "up"}));
  view.UserSelectsTab(AlertListView::kRadarTab);
  // Clears only the list of the tab on show; the two remaining price alerts are untouched.
  view.ClearActive();
  EXPECT_TRUE(lists.Copy(2).empty());
  EXPECT_EQ(lists.Copy(1).size(), 2u);
}

// The button names what the next click will do, not the present state: 关闭雷达 while the radar is on.
// ToggleRadar returns the new text.
TEST(AlertListView, TheRadarButtonSwitchesTheEngine) {
  AlertLists lists;
  KeptAlertSettings engine;
  engine.SetRadarEnabled(true);
  AlertListView view(lists, engine);
  EXPECT_EQ(view.RadarButtonText(), "关闭雷达");
  EXPECT_EQ(view.ToggleRadar(), "开启雷达");
  EXPECT_FALSE(engine.IsRadarEnabled());
  EXPECT_EQ(view.ToggleRadar(), "关闭雷达");
  EXPECT_TRUE(engine.IsRadarEnabled());
}
