// The main window's rules with a clock the test sets: the account limit, the
// close at 23:30 (and not after a later start), a run-state change without
// the main account, presses that select nothing, a deleted selection, the
// five areas for three sizes (worked by hand) and the title.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "mirrordesk/logic/mirrordesk_window_logic.h"

namespace {

// A local time of 2026-12-30 (or a day later) as seconds since 1970.
std::int64_t At(int hour, int minute, int second, int dayOffset = 0) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 30 + dayOffset;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

std::vector<AccountListEntry> Accounts(const std::string& prefix, int n) {
  std::vector<AccountListEntry> out;
  for (int i = 0; i < n; ++i) out.push_back({prefix + std::to_string(i), i % 2 == 0, i % 2 == 1, ""});
  return out;
}

TEST(MirrordeskWindowLogic, TheAccountLimitCountsBothListsAsLastShown) {
  const struct {
    int quarrix, futures;
    bool canAdd;
  } cases[] = {{0, 0, true}, {10, 9, true}, {0, 19, true}, {10, 10, false}, {20, 0, false}, {5, 16, false}};
  for (const auto& c : cases) {
    MirrordeskWindowLogic w("Quarrix跟单系统", "u1", At(9, 0, 0));
    w.SetList(0, Accounts("Q", c.quarrix));
    w.SetList(1, Accounts("F", c.futures));
    EXPECT_EQ(w.CanAdd(), c.canAdd) << c.quarrix << "+" << c.futures;
  }
  EXPECT_STREQ(kMirrordeskTooMany, "最多可添加20个用户");
  EXPECT_STREQ(kMirrordeskBoxCaption, "温馨提示");
}

TEST(MirrordeskWindowLogic, StartedAt2300ItClosesAt2330WithinThreeSeconds) {
  MirrordeskWindowLogic w("Quarrix跟单系统", "u1", At(23, 0, 0));
  bool refresh = false, login = false;
  const struct {
    std::int64_t now;
    bool close;
  } ticks[] = {{At(23, 29, 59), false}, {At(23, 30, 0), true}, {At(23, 30, 2), true}, {At(23, 30, 3), false}};
  for (const auto& t : ticks) {
    const auto tick = w.OnSecond(t.now, refresh, login);
    EXPECT_EQ(tick.close, t.close) << t.now - At(23, 30, 0);
    if (t.close) {
      EXPECT_EQ(tick.logLines, std::vector<std::string>{"23:30 自动关闭Quarrix跟单系统"});
    }
  }
}

TEST(MirrordeskWindowLogic, StartedAt2340ItDoesNotCloseThatNightNorTheNext) {
  MirrordeskWindowLogic w("Quarrix跟单系统", "u1", At(23, 40, 0));
  bool refresh = false, login = false;
  for (std::int64_t now : {At(23, 40, 1), At(23, 59, 59), At(0, 0, 1, 1), At(23, 30, 0, 1), At(23, 30, 1, 1)})
    EXPECT_FALSE(w.OnSecond(now, refresh, login).close) << now;
}

TEST(MirrordeskWindowLogic, FlagsAreClearedTheTitleChangesOnceAndTheCounterLogs) {
  MirrordeskWindowLogic w("Quarrix跟单系统", "u1", At(9, 0, 0));
  EXPECT_EQ(w.Title(), "Quarrix跟单系统-u1  [未登录]");
  bool refresh = true, login = false;
  auto tick = w.OnSecond(At(9, 0, 1), refresh, login);
  EXPECT_TRUE(tick.refillLists);
  EXPECT_FALSE(refresh);
  EXPECT_FALSE(tick.retitle);
  login = true;
  tick = w.OnSecond(At(9, 0, 2), refresh, login);
  EXPECT_FALSE(tick.refillLists);
  EXPECT_TRUE(tick.retitle);
  EXPECT_FALSE(login);
  EXPECT_EQ(w.Title(), "Quarrix跟单系统-u1  [已登录]");
  tick = w.OnSecond(At(9, 0, 3), refresh, login);
  EXPECT_FALSE(tick.retitle);
  EXPECT_EQ(w.Title(), "Quarrix跟单系统-u1  [已登录]");
  // Counts up to 600 before a tick log nothing; the tick whose count before it is 601 logs the two times.
  for (int i = 3; i <= 600; ++i) EXPECT_TRUE(w.OnSecond(At(9, 0, 0) + i, refresh, login).logLines.empty()) << i;
  tick = w.OnSecond(At(10, 0, 0), refresh, login);
  ASSERT_EQ(tick.logLines.size(), 1u);
  EXPECT_EQ(tick.logLines[0], "nCount++ > 3600, time = " + std::to_string(At(10, 0, 0)) +
                                  ", m_closeTime = " + std::to_string(At(23, 30, 0)));
  EXPECT_TRUE(w.OnSecond(At(10, 0, 1), refresh, login).logLines.empty());
}

TEST(MirrordeskWindowLogic, PressesOnTheLists) {
  MirrordeskWindowLogic w("Quarrix跟单系统", "u1", At(9, 0, 0));
  w.SetList(0, {{"Q1", true, false, ""}});
  w.SetList(1, {{"F1", false, true, ""}, {"F2", true, false, ""}});
  // The run-state column without the main account: the message, nothing changes.
  auto press = w.LeftDown(1, 1, 3, false);
  EXPECT_EQ(press.kind, MirrordeskWindowLogic::Press::NeedLogin);
  EXPECT_STREQ(kMirrordeskNeedLogin, "还没有启动跟单,请启动跟单并登陆主账户再重试!");
  EXPECT_FALSE(w.MayChangeRunStates(false));
  // With it: a stopped account runs, a running one stops.
  press = w.LeftDown(1, 1, 3, true);
  EXPECT_EQ(press.kind, MirrordeskWindowLogic::Press::SetPause);
  EXPECT_EQ(press.id, "F1");
  EXPECT_FALSE(press.pause);
  press = w.LeftDown(0, 1, 3, true);
  EXPECT_TRUE(press.pause);
  EXPECT_EQ(w.Selected(), "");
  // The header row and space below the rows select nothing and open no menu.
  for (int row : {0, 3, -1}) {
    EXPECT_EQ(w.LeftDown(1, row, 1, true).kind, MirrordeskWindowLogic::Press::Nothing) << row;
    EXPECT_FALSE(w.RightDown(1, row)) << row;
  }
  EXPECT_EQ(w.Selected(), "");
  EXPECT_EQ(w.DetailLabel(), "");
  // Another column selects.
  press = w.LeftDown(1, 2, 0, false);
  EXPECT_EQ(press.kind, MirrordeskWindowLogic::Press::Select);
  EXPECT_EQ(w.Selected(), "F2");
  EXPECT_EQ(w.SelectedList(), 1);
  EXPECT_EQ(w.DetailLabel(), "（F2-详细信息)");
  EXPECT_TRUE(w.RightDown(0, 1));
  EXPECT_EQ(w.MenuAccount(), "Q1");
  EXPECT_EQ(w.MenuList(), 1);
  // Deleting another account keeps the selection; deleting the selected one empties the label.
  EXPECT_FALSE(w.Deleted("Q1"));
  EXPECT_EQ(w.Selected(), "F2");
  EXPECT_TRUE(w.Deleted("F2"));
  EXPECT_EQ(w.Selected(), "");
  EXPECT_EQ(w.DetailLabel(), "");
}

TEST(MirrordeskWindowLogic, TheRowTexts) {
  const auto running = Mirrordesk_RowTexts(0, {"F1", true, false, ""});
  EXPECT_EQ(running, (std::array<std::string, 4>{"1", "F1", "已登录", "运行中"}));
  const auto stopped = Mirrordesk_RowTexts(4, {"F2", false, true, ""});
  EXPECT_EQ(stopped, (std::array<std::string, 4>{"5", "F2", "未登录", "已停止"}));
  // A refused login: the broker's text in place of "未登录"; once logged in it goes.
  EXPECT_EQ(Mirrordesk_RowTexts(0, {"F3", false, true, "CTP:不合法的登录"})[2], "CTP:不合法的登录");
  EXPECT_EQ(Mirrordesk_RowTexts(0, {"F3", true, true, "CTP:不合法的登录"})[2], "已登录");
}

TEST(MirrordeskWindowLogic, TheFiveAreasForThreeSizes) {
  // c = (H - 45) / 3, h = H / 2, worked by hand.
  const struct {
    int w, h;
    std::array<MirrordeskRect, 5> rects;
  } cases[] = {
      {1195, 697,  // c 217, h 348
       {{{2, 45, 300, 262}, {2, 267, 300, 475}, {2, 480, 300, 695}, {302, 10, 1193, 348}, {302, 353, 1193, 695}}}},
      {800, 600,  // c 185, h 300
       {{{2, 45, 300, 230}, {2, 235, 300, 410}, {2, 415, 300, 598}, {302, 10, 798, 300}, {302, 305, 798, 598}}}},
      {1920, 1001,  // c 318, h 500
       {{{2, 45, 300, 363}, {2, 368, 300, 678}, {2, 683, 300, 999}, {302, 10, 1918, 500}, {302, 505, 1918, 999}}}},
  };
  for (const auto& c : cases) {
    const auto got = Mirrordesk_Layout(c.w, c.h);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(got[i] == c.rects[i]) << c.w << "x" << c.h << " area " << i;
  }
}

}  // namespace
