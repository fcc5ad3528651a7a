// The message centre's mail rules: the names of the crash hand-off file, one
// mail through the first or the second server, the outbox of unsent mails,
// and the crash watcher's passes with the clock by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifyhub/logic/notifyhub_logic.h"
#include "testing/suite_test.h"

namespace {

// The table runs from good lines to near misses. An empty piece between two semicolons is skipped,
// a crash report line is dropped while the names on both sides of it are kept, and a bare U1
// without its semicolon gives nothing.
TEST(CrashMail, NamesAreLinesOfItemsOnly) {
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"U1;U2;", {"U1", "U2"}},
      {"U1;;U2;", {"U1", "U2"}},
      {"U1;\r\n12345 2026-12-30 10:00:00 <CrashHandler>:程序崩溃 address=0x1;\r\nU2;", {"U1", "U2"}},
      {"../x;U3;", {}},  // a line holding a piece that is no user id is no line of names
      {"", {}},
      {"U1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Crash_NamesOfText(c.text), c.names) << c.text;
  // The 1024-byte limit counts the lines of names only.
  std::string text(2000, 'x');
  // The 2000 x's alone are past 1024 bytes, so U1 is found only if a line that is no line of names
  // uses up none of the limit.
  text += "\nU1;\n";
  EXPECT_EQ(Crash_NamesOfText(text), std::vector<std::string>{"U1"});
  std::string many;
  // Without line ends the ids and semicolons come to 10*3 + 90*4 + 200*5 = 1390 bytes, past 1024
  // however the newlines are counted. Some names must therefore be dropped; how many is left open.
  for (int i = 0; i < 300; ++i) many += "U" + std::to_string(i) + ";\n";
  EXPECT_LT(Crash_NamesOfText(many).size(), 300u);
}

struct Sent {
  std::vector<std::string> hosts;
  std::vector<std::string> bodies;
  std::vector<std::string> answers;  // one a send, "OK" when run out
  // The function returned keeps a pointer to this Sent, so the Sent must stay in place for as long
  // as the function is used.
  MailSendFn Fn() {
    return [this](const MailServer& s, const std::vector<std::string>& to, const std::string&, const std::string& body) {
      hosts.push_back(s.host + ":" + std::to_string(to.size()));
      bodies.push_back(body);
      if (answers.empty()) return std::string("OK");
      const std::string a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
  }
};

// The host names are what tells the two servers apart in Sent::hosts, where a send to two
// recipients of the first is noted as "first:2".
MailAccountSettings Account() {
  MailAccountSettings a;
  a.primary.host = "first";
  a.secondary.host = "second";
  return a;
}

TEST(CrashMail, TheFirstServerThenOnceTheSecond) {
  Sent s;
  EXPECT_TRUE(Notify_SendMail(Account(), s.Fn(), "a@x;;b@y;", "t", "c", {}));
  EXPECT_EQ(s.hosts, std::vector<std::string>{"first:2"});
  EXPECT_EQ(s.bodies[0], std::string("c") + kMailNote);
  Sent fallback;
  // Only the first send is given a failure. The second finds no answers left and gets "OK", so the
  // whole call succeeds.
  fallback.answers = {"535 refused"};
  EXPECT_TRUE(Notify_SendMail(Account(), fallback.Fn(), "a@x", "t", "c", {}));
  EXPECT_EQ(fallback.hosts, (std::vector<std::string>{"first:1", "second:1"}));
  Sent neither;
  neither.answers = {"down", "down"};
  EXPECT_FALSE(Notify_SendMail(Account(), neither.Fn(), "a@x", "t", "c", {}));
  Sent nobody;
  // A list without a single address counts as done: true comes back though no server was asked.
  EXPECT_TRUE(Notify_SendMail(Account(), nobody.Fn(), ";;", "t", "c", {}));
  EXPECT_TRUE(nobody.hosts.empty());
}

TEST(CrashMail, TheOutboxKeepsAHundredAcrossStarts) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/mail_outbox";
  std::vector<std::string> log;
  {
    MailOutbox box(path);
    // Mails t0 to t100 are one more than the outbox holds, so the oldest, t0, is dropped and named
    // in the log.
    for (int i = 0; i < 101; ++i) box.Add({"a@x", "t" + std::to_string(i), "c"}, [&log](const std::string& l) { log.push_back(l); });
    EXPECT_EQ(box.Size(), 100u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("t0"), std::string::npos);
  }
  MailOutbox again(path);
  EXPECT_EQ(again.Size(), 100u);
  int tried = 0;
  // Each call counts, so a failure must not end the pass. Tried oldest first, t1 is call 1 and
  // fails, the 50 even calls succeed and 50 mails stay. Were t1 tried at an even call, 51 would
  // stay.
  again.Retry([&tried](const PendingMail& m) { return ++tried % 2 == 0 && m.title != "t1"; });
  EXPECT_EQ(tried, 100);
  EXPECT_EQ(again.Size(), 50u);
  again.Retry([](const PendingMail&) { return true; });
  // A fresh outbox on the same path shows that the mails sent are gone from the file too, not just
  // from memory.
  EXPECT_EQ(MailOutbox(path).Size(), 0u);
}

TEST(CrashMail, TheWatchersPassesMailAndRetry) {
  suitetest::TempDir dir;
  MailOutbox box(dir.path() + "/mail_outbox");
  std::optional<std::string> crash = std::string("U1;U2;;U3;");
  std::vector<std::string> sent, lines;
  bool serversUp = true;
  CrashWatcher::Seams s;
  // The text is handed out once and then nothing, so a later pass can't get the same crash again.
  s.takeCrashText = [&crash] {
    auto t = crash;
    crash.reset();
    return t;
  };
  s.recipients = [](const std::string& user) { return user == "U3" ? std::string() : user + "@x.cn"; };
  s.send = [&](const PendingMail& m) {
    if (!serversUp) return false;
    sent.push_back(m.recipients + "|" + m.title + "|" + m.content);
    return true;
  };
  s.log = [&lines](const std::string& l) { lines.push_back(l); };
  CrashWatcher watcher(s, box, 0);
  EXPECT_FALSE(watcher.Tick(10000)) << "the first pass 10 s after start";
  serversUp = false;
  // A pass needs more than 10000 ms since the last one: 10000 - 0 is not enough, 10001 is. The
  // same rule refuses 15000 and lets 20002 through below.
  EXPECT_TRUE(watcher.Tick(10001));
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(box.Size(), 2u) << "U1 and U2 wait; U3 has no recipients";
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "strEmailList=''");
  serversUp = true;
  EXPECT_FALSE(watcher.Tick(15000));
  // The crash text went with the first pass, so the two mails sent now can only come from the
  // outbox.
  EXPECT_TRUE(watcher.Tick(20002));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "U1@x.cn|U1账号异常退出消息|U1账号遇到异常崩溃退出了,请立即确认重启!");
  EXPECT_EQ(box.Size(), 0u);
}

}  // namespace
