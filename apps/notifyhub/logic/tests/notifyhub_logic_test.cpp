// The message centre's rules with injected ticks and probes.
#include <gtest/gtest.h>

#include "notifyhub/logic/notifyhub_logic.h"

namespace {

// User and id are empty unless given, which makes the record one of the system's own messages
// rather than a notice.
MessageRecord Message(int level, const std::string& description, const std::string& user = "",
                      const std::string& id = "") {
  MessageRecord r;
  r.event = "通知事件";
  r.level = level;
  r.description = description;
  r.time = "2026-12-30 10:00:00";
  r.userid = user;
  r.msgid = id;
  return r;
}

// Level 3 goes to the server list in the order given; the other levels go to the system list
// turned round, so that adding rows from the top down ends with the newest.
TEST(NotifyhubWindowLogic, StartListsSplitByLevel) {
  // Newest first, as the store reads them.
  const StartLists lists = Notifyhub_StartLists(
      {Message(0, "new"), Message(3, "notice", "u1", "9"), Message(2, "old"), Message(3, "older notice")});
  ASSERT_EQ(lists.server.size(), 2u);
  EXPECT_EQ(lists.server[0].description, "notice") << "newest first";
  EXPECT_EQ(lists.server[0].level, "活动");
  ASSERT_EQ(lists.system.size(), 2u);
  EXPECT_EQ(lists.system[0].description, "old") << "the oldest at the top";
  EXPECT_EQ(lists.system[1].description, "new");
  // The notice map by id: rows without one (the system's own messages) are no notices.
  EXPECT_EQ(lists.notices.at("9").title, "notice");
  EXPECT_EQ(lists.notices.at("9").user, "u1");
  // Both level-3 rows are listed, but "older notice" has no msgid and so gets no entry in the map.
  EXPECT_EQ(lists.notices.size(), 1u);
}

TEST(NotifyhubWindowLogic, ThirtyATickAndTheLastDecides) {
  MessageQueue queue;
  // Message 29 is a warning (level 1), message 39 is level 3 and the rest are plain. With 30 taken
  // a tick, each of these two is the last of its tick: 0 to 29, then 30 to 39.
  for (int i = 0; i < 40; ++i) queue.Push(Message(i == 29 ? 1 : (i == 39 ? 3 : 0), "m" + std::to_string(i)));
  const TickTake first = Notifyhub_TakeTick(queue);
  EXPECT_EQ(first.systemRowsToTop.size(), 30u);
  EXPECT_TRUE(first.flash) << "the 30th is a warning";
  EXPECT_FALSE(first.popup);
  const TickTake second = Notifyhub_TakeTick(queue);
  // Ten messages are taken and nine listed; the level-3 one shows up as the popup instead.
  EXPECT_EQ(second.systemRowsToTop.size(), 9u) << "a level-3 message is not listed";
  EXPECT_TRUE(second.flash);
  ASSERT_TRUE(second.popup);
  EXPECT_EQ(second.popup->description, "m39");
  EXPECT_EQ(Notifyhub_TakeTick(queue).systemRowsToTop.size(), 0u);

  // The level-2 message would matter if it came last, but a plain one follows it in the same tick,
  // so nothing flashes.
  queue.Push(Message(2, "important"));
  queue.Push(Message(0, "plain last"));
  const TickTake third = Notifyhub_TakeTick(queue);
  EXPECT_FALSE(third.flash) << "only the last of a tick decides";
  EXPECT_FALSE(third.popup);
}

// The text is cut at each # into title, content and link. Missing pieces stay empty, while a
// fourth piece means no popup at all.
TEST(NotifyhubWindowLogic, PopupTexts) {
  const struct {
    const char* text;
    bool shown;
    const char* title;
    const char* content;
    const char* link;
  } cases[] = {{"重要消息#网络状态已恢复", true, "重要消息", "网络状态已恢复", ""},
               {"只有标题", true, "只有标题", "", ""},
               {"t#c#http://x/y", true, "t", "c", "http://x/y"},
               {"a#b#c#d", false, "", "", ""}};
  for (const auto& c : cases) {
    const auto t = Notifyhub_SplitPopupText(c.text);
    // A fatal check, since the lines below read through t; the one case that is not shown is then
    // skipped.
    ASSERT_EQ(t.has_value(), c.shown) << c.text;
    if (!t) continue;
    EXPECT_EQ(t->title, c.title);
    EXPECT_EQ(t->content, c.content);
    EXPECT_EQ(t->link, c.link);
  }
  NoticeMap notices{{"9", {"0", "9", "u1", "notice"}}};
  const PopupTexts stored = Notifyhub_StoredPopup(Message(3, "notice", "u1", "9"), notices, "127.0.0.1:9010");
  EXPECT_EQ(stored.title, "重要消息");
  EXPECT_EQ(stored.content, "\n\nnotice\n\n\n              2026-12-30 10:00:00");
  EXPECT_EQ(stored.link, "http://127.0.0.1:9010/Notice/infoE.aspx?appKey=u1|9");
  // A link needs a msgid that is also in the notice map. This record has no id, and the next has
  // id 10 while the map knows only 9.
  EXPECT_EQ(Notifyhub_StoredPopup(Message(3, "no id"), notices, "h").link, "");
  EXPECT_EQ(Notifyhub_StoredPopup(Message(3, "unknown", "u1", "10"), notices, "h").link, "");
  for (const char* good : {"http://a/b", "HTTPS://a"}) EXPECT_TRUE(Notifyhub_IsWebLink(good)) << good;
  for (const char* bad : {"", "file:///etc/passwd", "javascript:x", "/bin/sh", "http://"})
    EXPECT_FALSE(Notifyhub_IsWebLink(bad)) << bad;
}

TEST(NotifyhubWindowLogic, PopupItemsClicksAndAutoClose) {
  const std::vector<PopupItem> items = Notifyhub_PopupItems(250, 180);
  // The numbers are places in the item list, the same ones PopupClick takes below; -1 stands for a
  // point on no item.
  EXPECT_EQ(Notifyhub_ItemAt(items, 215, 5), 0) << "close";
  EXPECT_EQ(Notifyhub_ItemAt(items, 200, 160), 1) << "link";
  EXPECT_EQ(Notifyhub_ItemAt(items, 100, 30), 2) << "title";
  EXPECT_EQ(Notifyhub_ItemAt(items, 100, 100), 3) << "content";
  EXPECT_EQ(Notifyhub_ItemAt(items, 2, 175), -1);

  PopupClick click;
  click.Press(1);
  // A click needs press and release on the same item, and a release uses the press up, so a second
  // release gives -1.
  EXPECT_EQ(click.Release(-1), -1) << "pressed on the link, released elsewhere";
  click.Press(0);
  EXPECT_EQ(click.Release(0), 0);
  EXPECT_EQ(click.Release(0), -1) << "no press, no click";

  AutoClose close;
  for (int i = 1; i < 10; ++i) EXPECT_FALSE(close.Tick()) << i;
  EXPECT_TRUE(close.Tick()) << "the tenth tick of 500 ms";
  // Five ticks are counted before Restart. If it did not clear them, the loop below would see true
  // by its fifth tick at the latest.
  for (int i = 1; i < 6; ++i) close.Tick();
  close.Restart();
  for (int i = 1; i < 10; ++i) EXPECT_FALSE(close.Tick()) << "restarted, tick " << i;
  EXPECT_TRUE(close.Tick());
}

// Add answers true only when the set grows, so a repeated id and a text that is no user id both
// give false.
TEST(NotifyhubWindowLogic, UsersAreUserIdsOnce) {
  UserSet users;
  EXPECT_TRUE(users.Add("u1001"));
  EXPECT_FALSE(users.Add("u1001"));
  EXPECT_FALSE(users.Add(""));
  EXPECT_FALSE(users.Add("../etc"));
  EXPECT_FALSE(users.Add("a b"));
  EXPECT_EQ(users.Copy(), std::set<std::string>{"u1001"});
}

TEST(NotifyhubWindowLogic, TheNetworkWatcherSaysBadOnceAndBackOnce) {
  std::vector<bool> answers;
  std::size_t next = 0;
  std::vector<std::string> notices;
  // The probe reads answers by reference, which is why the list can be filled after the watcher is
  // built. One answer is used a pass.
  NetworkWatcher watcher([&](const std::string&) { return answers[next++]; },
                         [&](const std::string& text) { notices.push_back(text); });
  answers = {true, false, false, false, false, false, false, true, true};
  std::vector<int> pauses;
  std::vector<std::size_t> noticesAfter;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    pauses.push_back(watcher.Pass("biz"));
    noticesAfter.push_back(notices.size());
  }
  // Passes 2 and 3 fail silently, pass 4 is the third failure and gives the bad notice, and passes
  // 5 to 7 add nothing. Pass 8 succeeds and gives the back notice, pass 9 is silent again.
  EXPECT_EQ(noticesAfter, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 1, 2, 2})) << "the third failure, once";
  EXPECT_EQ(notices, (std::vector<std::string>{kNetworkBadText, kNetworkBackText}));
  // The pause is 60 s after a good pass and 2 s after a failed one, from the first failure on and
  // not just once the notice is out.
  EXPECT_EQ(pauses, (std::vector<int>{60000, 2000, 2000, 2000, 2000, 2000, 2000, 60000, 60000}));
  // All nine answers are used up, so this pass relies on the watcher not calling the probe for an
  // empty host.
  EXPECT_EQ(watcher.Pass(""), 60000);
  EXPECT_FALSE(watcher.NetworkOk()) << "no host: not OK";
}

}  // namespace
