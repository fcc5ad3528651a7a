// The server notices' rules: the requests, the count, a list reply applied to
// the notice map (by id), and the poller's passes with the clock by hand.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "notifyhub/logic/notifyhub_logic.h"

namespace {

TEST(NoticeRules, RequestsAndCounts) {
  EXPECT_EQ(Notice_CountPath("U1", 42), "/Notice/GetNoticeRows.ashx?appKey=U1&t=42");
  EXPECT_EQ(Notice_ListPath("a b&c", 7), "/Notice/GetNotice.ashx?appKey=a%20b%26c&t=7");
  EXPECT_EQ(Notice_PageUrl("10.0.0.5:8080", "U1", "17"), "http://10.0.0.5:8080/Notice/infoE.aspx?appKey=U1|17");
  EXPECT_EQ(Notice_PageUrl("https://h", "U1", "1"), "https://h/Notice/infoE.aspx?appKey=U1|1");
  const struct {
    const char* reply;
    int count;
  } counts[] = {{"3", 3}, {" 12\r\n", 12}, {"", 0}, {"abc", 0}, {"-1", 0}, {"7x", 7}};
  for (const auto& c : counts) EXPECT_EQ(Notice_ParseCount(c.reply), c.count) << c.reply;
}

TEST(NoticeRules, ARepliesNewNoticesByIdBecomeRows) {
  NoticeMap map;
  // Two notices of one title with different ids: both kept and stored.
  const NoticeApplied first = Notice_ApplyReply(
      R"({"ALLData": [{"title": "停机维护", "status": "0", "id": 11, "createtime": "2026-12-30 08:00:00", "level": "2"},
                      {"title": "停机维护", "status": "0", "id": 12, "createtime": "2026-12-30 09:00:00", "level": "9"},
                      {"title": "已读的", "status": "1", "id": 13, "createtime": "t", "level": "1"},
                      {"title": "no id", "status": "0"}]})",
      "U1", map);
  ASSERT_EQ(first.rows.size(), 2u);
  EXPECT_EQ(first.unread, 2);
  EXPECT_EQ(first.rows[0].event, "通知事件");
  EXPECT_EQ(first.rows[0].description, "停机维护");
  EXPECT_EQ(first.rows[0].msgid, "11");
  EXPECT_EQ(first.rows[0].userid, "U1");
  EXPECT_EQ(first.rows[0].time, "2026-12-30 08:00:00");
  EXPECT_EQ(first.rows[0].level, 2);
  EXPECT_EQ(first.rows[1].level, 3) << "levels are 0 to 3";
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at("13").status, "1") << "remembered, not stored";
  // Known ids are skipped whatever they say now; a new one comes in.
  const NoticeApplied again = Notice_ApplyReply(
      R"({"ALLData": [{"title": "已读的", "status": "0", "id": 13}, {"title": "新", "status": "0", "id": 14}]})", "U1",
      map);
  ASSERT_EQ(again.rows.size(), 1u);
  EXPECT_EQ(again.rows[0].msgid, "14");
  // No JSON, or no list: nothing.
  for (const char* reply : {"", "<html>", R"({"ALLData": 3})", "[]"})
    EXPECT_TRUE(Notice_ApplyReply(reply, "U1", map).rows.empty()) << reply;
}

struct Server {
  std::map<std::string, std::string> counts;  // user -> count reply
  std::vector<std::string> asked;
  std::vector<std::string> delivered;
  bool ok = true;
  bool force = false;
  NoticePoller::Seams Seams() {
    NoticePoller::Seams s;
    s.networkOk = [this] { return ok; };
    s.users = [] { return std::set<std::string>{"U1", "U2"}; };
    s.fetch = [this](const std::string& path, std::string& reply) {
      asked.push_back(path);
      const std::string user = path.substr(path.find("appKey=") + 7, 2);
      reply = path.find("GetNoticeRows") != std::string::npos ? counts[user] : "list of " + user;
      return true;
    };
    s.deliver = [this](const std::string& reply, const std::string& user) { delivered.push_back(user + ":" + reply); };
    s.force = [this] { return force; };
    s.number = [] { return 5; };
    return s;
  }
};

TEST(NoticeRules, PassesEveryFiveMinutes) {
  Server s;
  s.counts = {{"U1", "2"}, {"U2", "0"}};
  NoticePoller poller(s.Seams(), 1000);
  EXPECT_FALSE(poller.Tick(1000 + 300000)) << "not at five minutes exactly";
  EXPECT_TRUE(s.asked.empty());
  EXPECT_TRUE(poller.Tick(1000 + 300100));
  EXPECT_EQ(s.asked, (std::vector<std::string>{"/Notice/GetNoticeRows.ashx?appKey=U1&t=5",
                                               "/Notice/GetNotice.ashx?appKey=U1&t=5",
                                               "/Notice/GetNoticeRows.ashx?appKey=U2&t=5"}));
  EXPECT_EQ(s.delivered, std::vector<std::string>{"U1:list of U1"});
  // The network not good at the mark: nothing until the next pass.
  s.asked.clear();
  s.ok = false;
  EXPECT_TRUE(poller.Tick(1000 + 600200));
  EXPECT_TRUE(s.asked.empty());
  s.ok = true;
  EXPECT_FALSE(poller.Tick(1000 + 600300));
  // Forced: the list of a user without notices too.
  s.force = true;
  EXPECT_TRUE(poller.Tick(1000 + 900300));
  EXPECT_EQ(s.delivered.back(), "U2:list of U2");
}

// An interval the program was told (--notice-interval): passes that far apart, the first that long after start.
TEST(NoticeRules, AnIntervalGivenSpacesThePasses) {
  Server s;
  s.counts = {{"U1", "1"}, {"U2", "0"}};
  NoticePoller poller(s.Seams(), 1000, 2000);
  EXPECT_FALSE(poller.Tick(3000));
  EXPECT_TRUE(poller.Tick(3100));
  EXPECT_EQ(s.delivered, std::vector<std::string>{"U1:list of U1"});
  EXPECT_FALSE(poller.Tick(5100));
  EXPECT_TRUE(poller.Tick(5200));
  EXPECT_EQ(s.delivered.size(), 2u);
}

}  // namespace
