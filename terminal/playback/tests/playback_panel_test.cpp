// The market playback panel's rules over recorded words, with its settings
// file in a throw-away folder.
#include "playback/playback_panel.h"

#include "testing/suite_test.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// 2025-01-10 15:30:00 in Asia/Shanghai (the tests pin the zone).
constexpr std::int64_t kNow = 1736494200;
// A fixed day length works for stepping between midnights because Asia/Shanghai has no daylight
// saving change on the dates used here.
constexpr std::int64_t kDay = 86400;
// Relative to the install folder, so the panel's settings land in the temporary one and the
// seeding test can delete them there.
constexpr const char* kFile = "user/u1/MarketPlayback.json";

// Reads the process's local zone through mktime, so it gives Shanghai midnights only after SetUp
// has set TZ; a namespace-level constant built from it would be computed too early. Midnight(2025,
// 1, 10) is 1736438400, which is kNow less 15.5 hours (55800 seconds).
std::int64_t Midnight(int y, int m, int d) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The fixture has the same name as the class under test, so the panel has to be written
// ::PlaybackPanel throughout; the plain name would mean the fixture. The services record what the
// panel sends, says and sets, and the tests compare these records.
struct PlaybackPanel : ::testing::Test {
  std::vector<WindowMessage> sent;
  std::vector<std::string> said;
  std::vector<int> modes;
  std::unique_ptr<suitetest::TempInstallDir> install;
  bool tradeDay = true;
  bool running = false;

  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // A new folder for each test keeps settings saved by one test out of the next, while panels
    // made within one test share the same file.
    install = std::make_unique<suitetest::TempInstallDir>();
  }

  ::PlaybackPanel::Services Services() {
    ::PlaybackPanel::Services s;
    s.send = [this](const WindowMessage& m) { sent.push_back(m); };
    s.message = [this](const std::string& t, const std::string&) { said.push_back(t); };
    s.now = [] { return kNow; };
    // Reads the member through this at the time of the call, so a test can change the answer after
    // the panel is built; running works the same way.
    s.hasTradeDay = [this](const std::string&, const std::string&, const std::string&) { return tradeDay; };
    s.contractDays = [](const std::string&) { return std::make_pair(std::string("20240105"), std::string("20250108")); };
    s.settingsFile = [] { return std::string(kFile); };
    s.setTradeMode = [this](int mode) { modes.push_back(mode); };
    s.playbackRunning = [this] { return running; };
    return s;
  }
  // Keeps just the words of message 2025, in sending order. Other notifications stay visible in
  // sent, so the two can differ in length: a first start puts three messages in sent and two in
  // Words.
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const WindowMessage& m : sent)
      if (m.message == 2025) words.push_back(m.word);
    return words;
  }
  static void Ready(::PlaybackPanel& p) {
    p.OnContractPicked("螺纹2505", "rb2505");
    p.SetDates(Midnight(2025, 1, 6), Midnight(2025, 1, 9));
  }
};

TEST_F(PlaybackPanel, SpeedBarDelays) {
  ::PlaybackPanel p(Services());
  // The pairs fit 2 * (100 - position): 1 gives 198, 50 gives 100, and 100 gives no delay.
  for (auto [position, delay] : {std::pair{1, 198}, {50, 100}, {100, 0}}) {
    sent.clear();
    p.OnSpeedChanged(position);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].word, "PLAYBACK_SPEED");
    EXPECT_EQ(sent[0].code, delay) << position;
  }
}

TEST_F(PlaybackPanel, StartWordsFollowTheState) {
  ::PlaybackPanel p(Services());
  p.Init();
  Ready(p);
  // Init sends words of its own, so they are dropped to make the indexes below start at the button
  // press.
  sent.clear();
  p.OnPlayButton(::PlaybackPanel::kReplay);  // fresh: nothing
  EXPECT_TRUE(sent.empty());
  p.OnPlayButton(::PlaybackPanel::kStart);
  EXPECT_EQ(Words(), (std::vector<std::string>{"PLAYBACK", "PLAYBACK_SPEED"}));
  EXPECT_EQ(sent[0].message, WND_NOTIFY);  // 13 with the pair before the checks
  EXPECT_EQ(sent[0].code, 13);
  // Index 1 is the PLAYBACK word, because the notification with code 13 precedes it.
  const PlaybackRequest* r = sent[1].Payload<PlaybackRequest>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->strCode, "rb2505");
  EXPECT_EQ(r->dStartTime, Midnight(2025, 1, 6));
  EXPECT_EQ(r->nCycleUnit, 60);
  EXPECT_FALSE(p.InputsEnabled());
  p.OnPlayButton(::PlaybackPanel::kStop);
  EXPECT_TRUE(p.InputsEnabled());
  sent.clear();
  p.OnPlayButton(::PlaybackPanel::kStart);
  // After a stop with the contract and dates unchanged, start resumes with PLAYBACK_PLAY instead
  // of sending a new request.
  EXPECT_EQ(Words(), (std::vector<std::string>{"PLAYBACK_PLAY", "PLAYBACK_SPEED"}));
  p.OnPlayButton(::PlaybackPanel::kStop);
  // Picking another contract makes the stopped set-up obsolete, so the next start must send
  // PLAYBACK again.
  p.OnContractPicked("螺纹2510", "rb2510");
  sent.clear();
  p.OnPlayButton(::PlaybackPanel::kStart);
  EXPECT_EQ(Words().front(), "PLAYBACK");
}

TEST_F(PlaybackPanel, DateRangeChecks) {
  struct Case {
    std::int64_t start, end;
    bool tradeDay;
    std::string said;  // "" passes
  };
  const std::int64_t today = Midnight(2025, 1, 10);
  // The limits are compared as whole days: today is allowed as an end, tomorrow is not. The last
  // case has a valid range, so it gets as far as the trade day question and fails there.
  const std::vector<Case> cases = {
      {today, today + kDay, true, ::PlaybackPanel::kBadRangeText},  // the end tomorrow, the start today
      {today, today, true, ""},                                   // end equal to start passes
      {today, today - kDay, true, ::PlaybackPanel::kBadRangeText},  // end before start
      {today - 2 * kDay, today - kDay, false, ::PlaybackPanel::kNoTradeDayText},
  };
  for (const Case& c : cases) {
    sent.clear();
    said.clear();
    tradeDay = c.tradeDay;
    ::PlaybackPanel p(Services());
    p.OnContractPicked("螺纹2505", "rb2505");
    p.SetDates(c.start, c.end);
    p.OnPlayButton(::PlaybackPanel::kStart);
    if (c.said.empty()) {
      EXPECT_TRUE(said.empty());
      EXPECT_EQ(Words().front(), "PLAYBACK");
    } else {
      EXPECT_EQ(said, std::vector<std::string>{c.said});
      // Checks Words and not sent, because the code 13 notification goes out even when the dates
      // are then refused.
      EXPECT_TRUE(Words().empty());
      // A refused start leaves the inputs open, so the user can correct the dates.
      EXPECT_TRUE(p.InputsEnabled());
    }
  }
}

TEST_F(PlaybackPanel, NoContract) {
  ::PlaybackPanel p(Services());
  p.OnPlayButton(::PlaybackPanel::kStart);
  EXPECT_EQ(said, std::vector<std::string>{"请选择合约！"});
  // Without a contract not even the code 13 notification is sent, so this check comes before it.
  EXPECT_TRUE(sent.empty());
}

TEST_F(PlaybackPanel, CloseAndOpenKeepsContractAndDates) {
  {
    ::PlaybackPanel p(Services());
    p.Init();
    Ready(p);
    p.OnPlayButton(::PlaybackPanel::kStart);
    sent.clear();
    p.OnClose();
    EXPECT_EQ(p.Highlighted(), ::PlaybackPanel::kNoButton);
    EXPECT_TRUE(p.FreshStart());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].word, "PLAYBACK_CLOSE");
    EXPECT_EQ(sent[0].code, 200);
    EXPECT_EQ(sent[1].code, 14);
  }
  ::PlaybackPanel again(Services());
  again.Init();
  // The first panel is already destroyed, so its contract and dates come back through the settings
  // file both panels share.
  EXPECT_EQ(again.Code(), "rb2505");
  EXPECT_EQ(again.StartDate(), Midnight(2025, 1, 6));
  EXPECT_EQ(again.EndDate(), Midnight(2025, 1, 9));
  EXPECT_EQ(again.Highlighted(), ::PlaybackPanel::kNoButton);
}

TEST_F(PlaybackPanel, AutoTradeBoxSetsTheTradeMode) {
  ::PlaybackPanel p(Services());
  p.Init();
  p.OnAutoTradeCheck(false);
  // Two entries for one change of the box: Init applies mode 2 first, then clearing the box sets
  // mode 0. Each also sends its own signal word.
  EXPECT_EQ(modes, (std::vector<int>{2, 0}));
  EXPECT_EQ(Words(), (std::vector<std::string>{"PLAYBACK_SHOWSIGNAL", "PLAYBACK_SHOWSIGNAL"}));
}

TEST_F(PlaybackPanel, SpacePausesWhileRunningAndStartsOtherwise) {
  ::PlaybackPanel p(Services());
  Ready(p);
  // Start was never pressed on this panel, so the pause below shows that the space key follows the
  // playbackRunning service and not the panel's own button state.
  running = true;
  p.OnSpace();
  EXPECT_EQ(Words(), std::vector<std::string>{"PLAYBACK_PAUSE"});
  sent.clear();
  running = false;
  p.OnSpace();
  EXPECT_EQ(Words().front(), "PLAYBACK");
}

TEST_F(PlaybackPanel, PickersSeededFromTheContractDaysOrToday) {
  // A saved code without saved times: the contract's eight-digit days.
  {
    MarketSetFileToJson json;
    MarketPlaybackSetting r;
    // LoadFile is given the address of r and SaveData takes no argument, so r must stay alive and
    // be changed between the two calls for the code to reach the file.
    json.LoadFile(MarketPlaybackKeyTable, kFile, &r);
    r.strCode = "rb2505";
    ASSERT_TRUE(json.SaveData());
  }
  ::PlaybackPanel p(Services());
  p.Init();
  EXPECT_EQ(p.StartDate(), Midnight(2024, 1, 5));
  EXPECT_EQ(p.EndDate(), Midnight(2025, 1, 8));
  // With the file gone the next panel has no saved code, hence no contract days, and falls back to
  // today's midnight.
  std::filesystem::remove(*install / kFile);
  ::PlaybackPanel fresh(Services());
  fresh.Init();
  EXPECT_EQ(fresh.StartDate(), Midnight(2025, 1, 10));
  EXPECT_EQ(fresh.EndDate(), Midnight(2025, 1, 10));
}

// Without saved times the pickers show the last two days the history holds,
// not after today: the day 20250113 lies after kNow (2025-01-10).
TEST_F(PlaybackPanel, PickersSeededFromTheLatestHistoryDays) {
  struct Case {
    std::vector<std::string> days;
    std::int64_t start, end;
  };
  // The days come unsorted. In the first case 20250113 is dropped as later than today, and the
  // latest two of the rest are the 7th and 8th. A single usable day serves as both start and end,
  // and texts that are not eight-digit days are ignored.
  const std::vector<Case> cases = {
      {{"20250108", "20250106", "20250113", "20250107"}, Midnight(2025, 1, 7), Midnight(2025, 1, 8)},
      {{"20250103"}, Midnight(2025, 1, 3), Midnight(2025, 1, 3)},
      {{"20250110", "bad", "2025011"}, Midnight(2025, 1, 10), Midnight(2025, 1, 10)},
      // Nothing held up to today: the contract's days (a fresh user has none: today).
      {{"20250113"}, Midnight(2025, 1, 10), Midnight(2025, 1, 10)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    ::PlaybackPanel::Services s = Services();
    s.historyDays = [&](const std::string& code) {
      asked.push_back(code);
      return c.days;
    };
    ::PlaybackPanel p(s);
    p.Init();
    // The first day labels a failure, so every case needs a non-empty list.
    EXPECT_EQ(p.StartDate(), c.start) << c.days.front();
    EXPECT_EQ(p.EndDate(), c.end) << c.days.front();
    // A fresh user's panel asks the history of the default contract.
    EXPECT_EQ(asked, (std::vector<std::string>{"rbZL"}));
  }
}

// A typed code goes through the picker's rules: a known one is taken as a
// pick (a new set-up on 启动), an unknown one is refused and keeps the contract.
TEST_F(PlaybackPanel, ATypedCodeIsTakenAsThePickersContract) {
  std::vector<std::string> looked;
  ::PlaybackPanel::Services s = Services();
  s.findContract = [&](const std::string& typed) {
    looked.push_back(typed);
    if (typed == "RB2505" || typed == "rb2505") return std::make_pair(std::string("螺纹2505"), std::string("rb2505"));
    // A pair of empty texts is how the service reports an unknown code.
    return std::pair<std::string, std::string>();
  };
  ::PlaybackPanel p(s);
  p.Init();
  EXPECT_FALSE(p.OnContractTyped("   "));
  // Input of blanks alone is refused before any lookup, and the empty said below shows that it is
  // refused without a message.
  EXPECT_TRUE(looked.empty());
  EXPECT_TRUE(p.OnContractTyped(" RB2505 "));
  EXPECT_EQ(p.Code(), "rb2505");
  EXPECT_EQ(p.Name(), "螺纹2505");
  EXPECT_TRUE(said.empty());
  EXPECT_FALSE(p.OnContractTyped("xx9999"));
  EXPECT_EQ(p.Code(), "rb2505");
  EXPECT_EQ(said, (std::vector<std::string>{::PlaybackPanel::kUnknownContractText}));
  // The lookup gets the text with its outer blanks removed but its case unchanged; the panel then
  // keeps the code the service returned, here rb2505 for RB2505.
  EXPECT_EQ(looked, (std::vector<std::string>{"RB2505", "xx9999"}));
  p.SetDates(Midnight(2025, 1, 6), Midnight(2025, 1, 9));
  sent.clear();
  p.OnPlayButton(::PlaybackPanel::kStart);
  EXPECT_EQ(Words(), (std::vector<std::string>{"PLAYBACK", "PLAYBACK_SPEED"}));
}

TEST_F(PlaybackPanel, DateTexts) {
  struct Case {
    const char* text;
    std::int64_t date;
  };
  // A time of day is cut off to midnight. A missing day is taken from kNow, so 2024-03 becomes 10
  // March 2024, and a text without a date gives today.
  const std::vector<Case> cases = {
      {"2024-01-05 09:00:00", Midnight(2024, 1, 5)},
      {"20240105", Midnight(2024, 1, 5)},
      {"2024-03", Midnight(2024, 3, 10)},
      {"", Midnight(2025, 1, 10)},
      {"abc", Midnight(2025, 1, 10)},
  };
  for (const Case& c : cases) EXPECT_EQ(::PlaybackPanel::DateFromText(c.text, kNow), c.date) << c.text;
}

}  // namespace
