// The main window's words with recording windows around it: the page-tab
// rules of the page words, the tool codes, the template, the 15001 cases, the
// chart notices reaching the strategy message store, the login caption, the
// limited contract, and the close request on the terminal's own socket.
#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_host.h"
#include "platform/ipc.h"
#include "shell/main_window_words.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "trading/commentary.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

using Names = std::vector<std::string>;
using ContractPair = std::pair<std::string, std::string>;

// Two tab rows as plain lists; -1 is no selection.
struct FakeTabs : MainTabRows {
  Names pages;
  int selectedPage = -1;
  int selectedList = -1;
  int PageTabCount() const override { return static_cast<int>(pages.size()); }
  std::string PageTabText(int i) const override { return pages.at(static_cast<std::size_t>(i)); }
  // i may be anything from 0 to the number of tabs, the latter appending; the fake does not check
  // it.
  void InsertPageTab(int i, const std::string& name) override { pages.insert(pages.begin() + i, name); }
  void DeletePageTab(int i) override {
    pages.erase(pages.begin() + i);
    // The selection is an index and is dropped only when it falls off the end. With four tabs and
    // tab 3 selected, deleting tab 3 leaves three, 3 >= 3, and nothing is selected. Deleting an
    // earlier tab keeps the index, which then names the next page.
    if (selectedPage >= PageTabCount()) selectedPage = -1;
  }
  int SelectedPageTab() const override { return selectedPage; }
  void SelectPageTab(int i) override { selectedPage = i; }
  int SelectedListTab() const override { return selectedList; }
  void SelectListTab(int i) override { selectedList = i; }
  // Gives the name instead of the index, so expectations hold wherever a tab has moved; "" means
  // no selection.
  std::string Selected() const { return selectedPage < 0 ? "" : pages.at(static_cast<std::size_t>(selectedPage)); }
};

// The page window: its lists, and one line per operation asked of it.
struct FakePages : MainPageWindow {
  // all is what is saved, shown what has a tab. The fake never changes all, so a test decides
  // which names ADD_SHOW can find.
  Names all, shown, calls;
  std::string current;
  Names AllPages() const override { return all; }
  Names ShownPages() const override { return shown; }
  void SetShownPages(Names names) override { shown = std::move(names); }
  void SwitchToPage(const std::string& name) override {
    // current keeps the last page switched to, while calls also tells whether a switch happened at
    // all.
    current = name;
    calls.push_back("switch " + name);
  }
  void NewPageFromTemplate(int type) override { calls.push_back("template " + std::to_string(type)); }
  // The line shows the code plus one, so code 0 is recorded as "tool 1" and 19 as "tool 20".
  void SetDrawTool(int code) override { calls.push_back("tool " + std::to_string(code + 1)); }
  void SetDeleteDrawnItem() override { calls.push_back("delete one"); }
  void DeleteFocusedDrawings() override { calls.push_back("delete focused"); }
  // The 23 is fixed text of this fake; the signal number is what the window passes.
  void EnterSignalMode(int signal) override { calls.push_back("tool 23 signal " + std::to_string(signal)); }
  void ChangeFocusedGraphCycle(int value, int unit) override {
    calls.push_back("cycle " + std::to_string(value) + "x" + std::to_string(unit));
  }
  void ChangeFocusedGraphContract(const std::string& code) override { calls.push_back("contract " + code); }
  void InvalidateGraphPanes() override { calls.push_back("invalidate"); }
  void ManagePages() override { calls.push_back("manage"); }
  void RecomputePlaybackChart(QObject*) override { calls.push_back("recompute"); }
};

// Every other window writes into one shared log.
struct Log {
  // The fakes below hold a plain pointer to one Log, so the order of calls between different
  // windows can be checked. The log must outlive them; in the fixture it is declared before them
  // and thus destroyed after them.
  Names lines;
  void operator()(std::string line) { lines.push_back(std::move(line)); }
};
struct FakeOrders : MainOrderDialogs {
  Log* log;
  explicit FakeOrders(Log* l) : log(l) {}
  void OnQuote(const ContractPair& c) override { (*log)("orders quote " + c.second); }
  void SaveAndSetContract(const ContractPair& c) override { (*log)("orders save+set " + c.second); }
  void RestoreContract() override { (*log)("orders restore"); }
};
struct FakeQuick : MainQuickOrder {
  Log* log;
  // Present by default. A test sets it to false to check that notification 14 then leaves the box
  // alone.
  bool exists = true;
  explicit FakeQuick(Log* l) : log(l) {}
  bool Exists() const override { return exists; }
  void RunRealLogin() override { (*log)("real login"); }
  void Show() override { (*log)("quick show"); }
  void RestoreAndHide() override { (*log)("quick restore+hide"); }
  void EnableContractInput(bool enable) override { (*log)(enable ? "quick input on" : "quick input off"); }
};
struct FakeAlerts : MainAlertList {
  Log* log;
  // Set by the test; SetShown does not change it, so showing the list never restores it here.
  bool minimised = false;
  explicit FakeAlerts(Log* l) : log(l) {}
  void Create() override { (*log)("alerts create"); }
  bool IsMinimised() const override { return minimised; }
  void SetShown(bool shown) override { (*log)(shown ? "alerts show" : "alerts hide"); }
  void BringToFront() override { (*log)("alerts front"); }
  void TakeAlert(int kind) override { (*log)("alerts take " + std::to_string(kind)); }
};
struct FakePanel : MainRunInfoPanel {
  Log* log;
  bool exists = false;
  explicit FakePanel(Log* l) : log(l) {}
  bool Exists() const override { return exists; }
  void Create() override {
    // Creation is remembered, so a second notification finds the panel and must not create it
    // again.
    exists = true;
    (*log)("panel create");
  }
  void ClearRows() override { (*log)("panel clear"); }
  void ShowText(const std::string& text) override { (*log)("panel show " + text); }
};
struct FakeReplay : MainReplayLauncher {
  Log* log;
  // 42 counts as a started program; the test for notification 21 sets 31 to get the failure
  // message.
  int result = 42;
  explicit FakeReplay(Log* l) : log(l) {}
  void OpenMarketPlayback() override { (*log)("market playback"); }
  int LaunchReplay(const std::string& user) override {
    (*log)("replay " + user);
    return result;
  }
};

class MainWindowWordsTest : public ::testing::Test {
 protected:
  // The callbacks read the fixture's members at the time of the call. A test can therefore change
  // clock, account, limited or realLogin after SetUp, and the next word sees the new value.
  void SetUp() override {
    pages->all = {"A", "B", "C", "历史回放"};
    MainWindowPeers peers;
    peers.tabs = tabs;
    peers.pages = pages;
    peers.orders = std::make_shared<FakeOrders>(&log);
    peers.quickOrder = quick;
    peers.alerts = alerts;
    peers.panel = panel;
    peers.replay = replay;
    // A plain pointer: the store stays the fixture's, and words, declared last, is destroyed
    // before it.
    peers.store = &store;
    peers.toggleMaximised = [this] { log("maximise"); };
    peers.refreshNoteLists = [this](int code) { log("notes refresh " + std::to_string(code)); };
    peers.destroyNoteDialogs = [this] { log("notes destroy"); };
    peers.refreshAccountStrip = [this] { log("account strip"); };
    peers.pageBeforePlayback = [this] { return before; };
    peers.mayTrade = [this](const std::string& code) { return code != limited; };
    peers.queryCommission = [this](const std::string& code) { log("commission " + code); };
    peers.isRealLogin = [this] { return realLogin; };
    peers.userId = [] { return std::string("u9"); };
    peers.loginAccount = [this] { return account; };
    // The parameter hides the member of the same name, hence this->.
    peers.setLoginCaption = [this](const std::string& caption) { this->caption = caption; };
    peers.now = [this] { return clock; };
    peers.close = [this] { ++closes; };
    words = std::make_unique<MainWindowWords>(std::move(peers));
  }
  // Shows `names` as tabs with `selected` chosen.
  void Show(const Names& names, int selected) {
    // Brings pages and tabs into agreement. The list selection and the recorded calls are left as
    // they were, so a test that repeats steps clears those itself.
    pages->shown = names;
    tabs->pages = names;
    tabs->selectedPage = selected;
  }
  // The payload keeps the exact type it is given. A bare literal would be stored as const char*,
  // which std::any does not treat as std::string, so callers wrap page names in std::string.
  std::intptr_t Page(const std::string& word, std::any payload = {}) {
    return words->Handle(WindowMessage(WND_PAGE_TO_MAIN, 0, word, std::move(payload)));
  }
  // Notifications are told apart by the number in the code field, page words by their text; the
  // unused one stays empty or 0.
  std::intptr_t Notify(int code, std::any payload = {}) {
    return words->Handle(WindowMessage(WND_NOTIFY, code, {}, std::move(payload)));
  }
  std::vector<std::string> Prompts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& r : answers->messageBoxes) texts.push_back(r.text);
    return texts;
  }

  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  // Must follow answers, from which it is built; during the test the message boxes are recorded
  // there instead of waiting for a user.
  ScopedPromptAnswerer scope{answers};
  std::shared_ptr<FakeTabs> tabs = std::make_shared<FakeTabs>();
  std::shared_ptr<FakePages> pages = std::make_shared<FakePages>();
  Log log;
  std::shared_ptr<FakeQuick> quick = std::make_shared<FakeQuick>(&log);
  std::shared_ptr<FakeAlerts> alerts = std::make_shared<FakeAlerts>(&log);
  std::shared_ptr<FakePanel> panel = std::make_shared<FakePanel>(&log);
  std::shared_ptr<FakeReplay> replay = std::make_shared<FakeReplay>(&log);
  CommentaryClass store;
  std::string before = "B";
  std::string limited = "IF2506";
  bool realLogin = true;
  std::string account;
  std::string caption;
  std::int64_t clock = 1'000'000;
  int closes = 0;
  std::unique_ptr<MainWindowWords> words;
};

TEST_F(MainWindowWordsTest, HidingTheSelectedPlaybackPageReturnsToThePageShownBeforeIt) {
  // Playback is tab 3 and selected, and pageBeforePlayback answers "B", so the selection has to
  // come back to tab 1.
  Show({"A", "B", "C", "历史回放"}, 3);
  EXPECT_EQ(Page("DEL_SHOW", std::string("历史回放")), 1);
  EXPECT_EQ(tabs->pages, (Names{"A", "B", "C"}));
  EXPECT_EQ(pages->shown, (Names{"A", "B", "C"}));
  EXPECT_EQ(tabs->Selected(), "B") << "not tab 0";
  EXPECT_EQ(pages->current, "B");
  // An ordinary selected page hidden: the first tab's page opens.
  Show({"A", "B", "C"}, 2);
  EXPECT_EQ(Page("DEL_SHOW", std::string("C")), 1);
  // The hidden page was the last tab, and the page before playback would be "B"; landing on "A"
  // shows that the return rule is for playback only.
  EXPECT_EQ(tabs->Selected(), "A");
  EXPECT_EQ(pages->current, "A");
  // Another tab selected: only the hidden page's tab goes.
  Show({"A", "B", "C"}, 0);
  // Removes the switches of the two steps before, so that the empty list further down speaks for
  // this step alone.
  pages->calls.clear();
  EXPECT_EQ(Page("DEL_SHOW", std::string("B")), 1);
  EXPECT_EQ(tabs->pages, (Names{"A", "C"}));
  EXPECT_EQ(tabs->Selected(), "A");
  EXPECT_TRUE(pages->calls.empty());
  // A name that is not shown: 0, nothing changes.
  EXPECT_EQ(Page("DEL_SHOW", std::string("Z")), 0);
  // Still the two tabs of the previous step: an unknown name takes neither a tab nor a shown page
  // with it.
  EXPECT_EQ(tabs->pages, (Names{"A", "C"}));
}

TEST_F(MainWindowWordsTest, HidingTheLastShownPageLeavesNoTab) {
  Show({"A"}, 0);
  EXPECT_EQ(Page("DEL_SHOW", std::string("A")), 1);
  // Tabs and shown pages have to be emptied together; there is no first tab to fall back on, so no
  // switch may be asked for either.
  EXPECT_TRUE(tabs->pages.empty());
  EXPECT_EQ(tabs->selectedPage, -1);
  EXPECT_TRUE(pages->shown.empty());
  EXPECT_TRUE(pages->calls.empty()) << "no page to switch to";
}

TEST_F(MainWindowWordsTest, AddTabKeepsAQuoteListSelectionOnlyForAnOrdinaryPage) {
  struct Case {
    std::string page;
    // Index in the quote-list row, -1 for none. At most one of the two rows is selected
    // afterwards, which is the rule these cases check.
    int listSelected;  // before
    std::string selectedPage;
    int listAfter;
  } cases[] = {
      {"新建页面", 2, "", 2},            // the quote list stays selected
      {"历史回放", 2, "历史回放", -1},   // playback takes the selection
      {"新建页面", -1, "新建页面", -1},  // no list selected: the new tab is
  };
  for (const Case& c : cases) {
    // No page tab is selected at the start, so a selected one afterwards must come from ADDTAB.
    Show({"A"}, -1);
    tabs->selectedList = c.listSelected;
    pages->shown.push_back(c.page);  // the store appended it already
    EXPECT_EQ(Page("ADDTAB", c.page), 1) << c.page;
    // The tab is added at the end whether or not it becomes the selected one.
    EXPECT_EQ(tabs->pages, (Names{"A", c.page})) << c.page;
    EXPECT_EQ(tabs->Selected(), c.selectedPage) << c.page << " list " << c.listSelected;
    EXPECT_EQ(tabs->selectedList, c.listAfter) << c.page << " list " << c.listSelected;
  }
}

TEST_F(MainWindowWordsTest, MoveShowKeepsTheSelectedPageModifyNameItsPosition) {
  Show({"A", "B", "C"}, 1);
  // Only the page window's order changes here; the word must make the tab row follow it.
  pages->shown = {"C", "A", "B"};
  EXPECT_EQ(Page("MOVE_SHOW"), 1);
  EXPECT_EQ(tabs->pages, (Names{"C", "A", "B"}));
  // The selection follows the name: "B" was tab 1 and is now tab 2. Keeping the index would have
  // selected "A".
  EXPECT_EQ(tabs->Selected(), "B");
  EXPECT_EQ(pages->current, "B");
  // "A" is renamed to "A2", so its old name no longer exists in the list and the selection has to
  // be kept by position, tab 1.
  pages->shown = {"C", "A2", "B"};
  tabs->selectedPage = 1;
  EXPECT_EQ(Page("MODIFYNAME_SHOW"), 1);
  EXPECT_EQ(tabs->pages, (Names{"C", "A2", "B"}));
  EXPECT_EQ(tabs->selectedPage, 1);
  // ADD_SHOW: a saved page gets a tab at the end, another name nothing.
  EXPECT_EQ(Page("ADD_SHOW", std::string("历史回放")), 1);
  EXPECT_EQ(tabs->pages.back(), "历史回放");
  EXPECT_EQ(pages->shown.back(), "历史回放");
  // The name is not in the saved list, so the answer is 0 and the count below stays at the three
  // tabs plus playback.
  EXPECT_EQ(Page("ADD_SHOW", std::string("nowhere")), 0);
  EXPECT_EQ(tabs->pages.size(), 4u);
  // The selection rule ends every tab word: a selected list clears the page tabs.
  tabs->selectedList = 0;
  EXPECT_EQ(Page("MODIFYNAME_SHOW"), 1);
  EXPECT_EQ(tabs->selectedPage, -1);
}

TEST_F(MainWindowWordsTest, ToolBoxCodesBecomeTools) {
  // Codes 0 to 19 pick a drawing tool, 20 and 21 delete, and 22 to 27 enter signal mode. The
  // signals do not rise with the codes: 23 gives 103 but 24 gives 101, so they cannot be had by
  // adding an offset.
  const struct {
    int code;
    const char* call;  // "" nothing
  } cases[] = {
      {0, "tool 1"},       {7, "tool 8"},       {19, "tool 20"},     {20, "delete one"},
      {21, "delete focused"}, {22, "tool 23 signal 100"}, {23, "tool 23 signal 103"}, {24, "tool 23 signal 101"},
      {25, "tool 23 signal 102"}, {26, "tool 23 signal 105"}, {27, "tool 23 signal 104"}, {28, ""},
      {40, ""},            {-1, ""},
  };
  for (const auto& c : cases) {
    pages->calls.clear();
    EXPECT_EQ(words->Handle(WindowMessage(WND_TOOLBOX_TOOL, c.code)), 0);
    // An empty expected text becomes an empty list, not a list holding one empty string, so the
    // codes outside the range must cause no call at all.
    EXPECT_EQ(pages->calls, *c.call ? Names{c.call} : Names{}) << c.code;
  }
  EXPECT_EQ(words->Handle(WindowMessage(WND_TEMPLATE_PICKED, 7, "ADDTEMPLATE")), 1);
  // The last tool case, -1, cleared the list and added nothing, so the template call stands alone
  // without another clear.
  EXPECT_EQ(pages->calls, (Names{"template 7"}));
}

TEST_F(MainWindowWordsTest, NotificationCasesReachTheirWindows) {
  const ContractPair rb{"螺纹钢2505", "rb2505"};
  // limited is the code for which mayTrade answers false. The chart still changes to it, but the
  // order dialogs get no quote.
  const ContractPair limitedPair{"沪深300", limited};
  // Each case lists the calls expected in the page window and in the shared log; an empty list
  // means that this side must stay untouched. With an empty contract the chart keeps its own,
  // while the order dialogs still receive the empty code, recorded as "orders quote " with its
  // trailing space.
  const struct {
    int code;
    std::any payload;
    Names pageCalls;
    Names logLines;
  } cases[] = {
      {1, CycleChoice{5, 60}, {"cycle 5x60"}, {}},
      {5, {}, {}, {"maximise"}},
      {6, {}, {}, {"notes refresh 100"}},
      {12, rb, {"contract rb2505"}, {"orders quote rb2505"}},
      {12, limitedPair, {"contract IF2506"}, {}},  // not handed to the order dialogs
      {12, ContractPair{"", ""}, {}, {"orders quote "}},
      {13, rb, {}, {"orders save+set rb2505"}},
      {14, {}, {}, {"orders restore", "quick restore+hide"}},
      {21, std::string("普通回放"), {}, {"market playback"}},
      {21, std::string("历史回放"), {}, {"replay u9"}},
      {26, {}, {}, {"account strip"}},
      {29, {}, {"manage"}, {}},
      {36, {}, {}, {"notes destroy"}},
      {38, {}, {"invalidate"}, {}},
      {2, {}, {}, {}},
  };
  for (const auto& c : cases) {
    pages->calls.clear();
    log.lines.clear();
    // The answer is 0 for each code listed, also for 2, which reaches no window.
    EXPECT_EQ(Notify(c.code, c.payload), 0);
    EXPECT_EQ(pages->calls, c.pageCalls) << c.code;
    EXPECT_EQ(log.lines, c.logLines) << c.code;
  }
  // Set by the case with 普通回放; the later cases, a replay launch among them, do not reset it.
  EXPECT_TRUE(words->MarketPlaybackOpen());
  // No message so far, because the replay launcher answered 42.
  EXPECT_TRUE(Prompts().empty());
  // The replay program that does not start.
  replay->result = 31;
  EXPECT_EQ(Notify(21, std::string("x")), 0);
  // Any text other than 普通回放 goes to the launcher here, "x" included, so the failed launch is what
  // raises the message.
  EXPECT_EQ(Prompts(), (Names{MainWindowWords::kReplayFailedText}));
  // Without a quick-order box, 14 restores the dialogs only.
  quick->exists = false;
  log.lines.clear();
  Notify(14);
  EXPECT_EQ(log.lines, (Names{"orders restore"}));
}

TEST_F(MainWindowWordsTest, AnAlertComesForwardOnlyMoreThanTwoSecondsAfterThePrevious) {
  // The cases share one object and build on each other, so their order matters. The third comes 3
  // s after the second and goes to the front; the last comes 1'000'007 - 1'000'005 = 2 s after the
  // third and does not. Kind 3 hides the list but is still taken.
  const struct {
    std::int64_t at;
    int kind;
    bool minimised;
    Names lines;
  } cases[] = {
      {1'000'000, 1, false, {"alerts create", "alerts show", "alerts front", "alerts take 1"}},
      {1'000'002, 2, false, {"alerts create", "alerts show", "alerts take 2"}},  // 2 s: not more than 2
      {1'000'005, 3, false, {"alerts create", "alerts hide", "alerts front", "alerts take 3"}},
      {1'000'006, 1, true, {"alerts create", "alerts take 1"}},  // minimised: left as it is
      // 2 s after the last alert that found the window open (the minimised one does not count).
      {1'000'007, 1, false, {"alerts create", "alerts show", "alerts take 1"}},
  };
  for (const auto& c : cases) {
    log.lines.clear();
    clock = c.at;
    alerts->minimised = c.minimised;
    // The kind travels as an int payload; the time is not sent but read from the fixture's clock.
    Notify(24, c.kind);
    EXPECT_EQ(log.lines, c.lines) << c.at;
  }
  // The last case came forward no more than the second, yet its time is stored: the time follows
  // alerts that find the window open, not those brought to the front.
  EXPECT_EQ(words->LastAlertTime(), 1'000'007);
}

TEST_F(MainWindowWordsTest, RunInformationPanelShowsTheStoresTextOfTheRecord) {
  // The panel's text comes from the store, not from the record in the message. That is why 策略B
  // below still shows this text.
  store.PutText("策略A 运行中");
  Notify(30, RunInfoSource{7, "策略A"});
  EXPECT_EQ(log.lines, (Names{"panel create", "panel show 策略A 运行中"}));
  // The record's number is also put into the store, which is how the next notification can tell
  // the same record from another.
  EXPECT_EQ(store.GetCurrentPolicyId(), 7);
  log.lines.clear();
  Notify(30, RunInfoSource{7, "策略A"});  // the same record: the rows stay
  EXPECT_EQ(log.lines, (Names{"panel show 策略A 运行中"}));
  log.lines.clear();
  Notify(30, RunInfoSource{8, "策略B"});
  // Another record clears the old rows before the new text is shown; a freshly created panel had
  // nothing to clear.
  EXPECT_EQ(log.lines, (Names{"panel clear", "panel show 策略A 运行中"}));
  EXPECT_EQ(store.GetCurrentPolicyName(), "策略B");
}

TEST_F(MainWindowWordsTest, ChartNoticesReachTheMessageStoreWithWholeTimes) {
  // Times past 2038 keep all their bits.
  const std::int64_t start = 4'102'444'800;  // 2100-01-01
  // Position 5 is set first so that the 0 expected below must have been written by the notice.
  store.SetSelectedBar(1, 5);
  ChartNotice picked{kNoticeCursorTime, CursorTimePair{start, start + 60}};
  EXPECT_EQ(words->Handle(WindowMessage(WND_CHART_NOTICE, kNoticeCursorTime, {}, picked)), 1);
  // Both variables start with values other than the expected ones, so a GetSelectedBar that wrote
  // nothing would be noticed.
  std::int64_t time = 0;
  int index = -1;
  store.GetSelectedBar(time, index);
  EXPECT_EQ(time, start);
  EXPECT_EQ(index, 0) << "the position goes back to 0";
  // The end of the pair must survive whole as well. Both times exceed 2'147'483'647, the largest
  // signed 32-bit value, and would change if narrowed.
  EXPECT_EQ(store.GetSelectedBarEnd(), start + 60);
  ChartNotice list{kNoticeIndicatorList, IndicatorNotice{{}, "3,9", 0}};
  EXPECT_EQ(words->Handle(WindowMessage(WND_CHART_NOTICE, kNoticeIndicatorList, {}, list)), 1);
  EXPECT_EQ(store.GetText(), "3,9");
  // A notice without a text leaves the store's text.
  ChartNotice none{kNoticeIndicatorList, IndicatorNotice{}};
  words->Handle(WindowMessage(WND_CHART_NOTICE, kNoticeIndicatorList, {}, none));
  // The empty notice is handled without wiping the text, so "3,9" from the notice before it
  // remains.
  EXPECT_EQ(store.GetText(), "3,9");
}

TEST_F(MainWindowWordsTest, LoginCaptionAndTheLimitedContract) {
  EXPECT_EQ(words->Handle(WindowMessage(WND_TRADE_LOGIN)), 0);
  // With no account known the caption is an invitation to log in; the account number replaces it
  // once loginAccount gives one.
  EXPECT_EQ(caption, "登陆交易");
  account = "8001";
  words->Handle(WindowMessage(WND_TRADE_LOGIN));
  EXPECT_EQ(caption, "账号：8001");

  // The refusal comes first, so neither the order box nor the commission query is reached and the
  // log stays empty.
  EXPECT_EQ(Page("TRADER_MSG", limited), 0);
  EXPECT_EQ(Prompts(), (Names{MainWindowWords::kLimitedText}));
  EXPECT_TRUE(log.lines.empty()) << "no order window";
  Page("TRADER_MSG", std::string("rb2505"));
  // The box opens before the commission is asked for, and no login runs because the real login
  // already exists.
  EXPECT_EQ(log.lines, (Names{"quick show", "commission rb2505"}));
  // Without a real login and without playback the login dialog runs first,
  // and a login that did not happen opens no box.
  realLogin = false;
  log.lines.clear();
  Page("TRADER_MSG", std::string("rb2505"));
  // The fake login records its line but leaves realLogin false, so the box stays closed. The
  // commission query is made all the same.
  EXPECT_EQ(log.lines, (Names{"real login", "commission rb2505"}));
}

TEST_F(MainWindowWordsTest, ACloseRequestOnTheTerminalsSocketClosesCodeZeroDoesNot) {
  // The socket lives in this temporary directory, and both sides are given the same path. A
  // terminal running on the machine is thus neither reached nor disturbed.
  suitetest::TempDir dir;
  QObject window;
  // Messages for window are passed to words, as the real main window would do, so a request from
  // the socket takes the same way as any other word.
  WindowBus::Instance().Attach(&window, [this](const WindowMessage& m) { return words->Handle(m); });
  std::string error;
  ASSERT_TRUE(words->Listen("量化终端", &window, error, dir.path())) << error;
  // True says that the message was delivered, not that it had an effect; code 0 is accepted and
  // changes nothing here.
  EXPECT_TRUE(plat::IpcSend("量化终端", 0, "u9", std::chrono::milliseconds(500), dir.path()));
  EXPECT_TRUE(plat::IpcSend("量化终端", MainWindowWords::kCloseRequest, "", std::chrono::milliseconds(500), dir.path()));
  // In order: when the close request has been handled, code 0 was before it.
  EXPECT_TRUE(suitetest::WaitForGui([&] { return closes > 0; }));
  // Exactly one: had code 0 closed the window too, there would be two by now.
  EXPECT_EQ(closes, 1);
}

}  // namespace
