// The note list's mouse events and menus over the lists a test lays out: what
// a double click, a right click and the left button do by list and tab, the
// column menu, the replay refusals and 复位持仓参数.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "notelist/note_list_events.h"
#include "notelist/note_rows.h"
#include "strategy_fakes.h"
#include "testing/suite_test.h"
#include "trading/trade_window.h"

namespace {

using notetest::FakeView;
using notetest::Model;

// Stands in for the list's window. Questions are answered from plain fields a test can change
// between events (env, kindOneCode, choice, widthsNow), and orders are appended to vectors.
// Nothing here empties those vectors, so counts add up over a test: a size that stays the same
// after an event is how the tests show that nothing happened.
class RecordingEventPort : public NoteEventPort {
 public:
  int TradeEnv() override { return env; }
  // kindOneCode starts empty, so no real code matches until a test names one.
  bool IsContractKindOne(const std::string& code) override { return code == kindOneCode; }
  // The suffix marks a name that came from this lookup, which tells it apart from a name read out
  // of the row.
  std::string ContractName(const std::string& code) override { return code + "名"; }
  void PickContract(const ContractPick& pick) override { picks.push_back(pick); }
  void PostPicked(const std::string& code, const std::string& name) override { posted.push_back(code + " " + name); }
  void ClearSelection(NoteSide side) override { cleared.push_back(side); }
  void SelectLeftRow(int row) override { selectedRows.push_back(row); }
  // The entries are recorded before the answer is given, so a menu that is dismissed (choice 0)
  // still counts as shown.
  int TrackMenu(const std::vector<NoteMenuEntry>& entries) override {
    menus.push_back(entries);
    return choice;
  }
  std::vector<int> ColumnWidths(NoteSide) override { return widthsNow; }
  // Only records the call: widthsNow stays as the test set it, and ColumnWidths does not follow.
  void SetColumnWidth(NoteSide, int column, int width) override { widthsSet.emplace_back(column, width); }
  void StartWidthTimer() override { ++timerStarts; }
  void WriteLog(const std::string& line) override { logs.push_back(line); }

  // 1 is ordinary trading for these tests; a test sets 0 to be in replay.
  int env = 1;
  std::string kindOneCode;
  int choice = 0;
  std::vector<int> widthsNow{40, 60, 80};
  std::vector<ContractPick> picks;
  std::vector<std::string> posted, logs;
  std::vector<NoteSide> cleared;
  std::vector<int> selectedRows;
  std::vector<std::vector<NoteMenuEntry>> menus;
  std::vector<std::pair<int, int>> widthsSet;
  int timerStarts = 0;
};

// A "持仓明细" row: code, name, side, hands; 可平手数 at column 7.
std::vector<std::string> Position(const std::string& code, const std::string& side, int closable) {
  // 手数 is a fixed 9 and differs from the closable hands the tests pass, so code that read column 4
  // instead of column 7 would report 9 and fail.
  return {"1", code, code + "名", side, "9", "0", "9", std::to_string(closable), "3400.00", "0.00",
          "0.00", "3400.00", "0.00", "0.00"};
}

// Member order matters. The journal comes before the host and the windows, whose initialisers take
// it, and the folder comes before the settings that get its paths. The events object is built from
// references to the members above it, so it is declared last and destroyed first.
class NoteListEventsTest : public ::testing::Test {
 protected:
  // The strategies are built before the bar commands, and those before the events, because each
  // constructor takes the earlier object by reference. All three get their prompt from the same
  // recorder, so prompt.shown holds the notices of the whole chain in one list.
  NoteListEventsTest() : settings(install / "w.json", install / "h.json") {
    RunningStrategyServices s;
    s.host = host;
    s.windows = windows;
    s.prompt = prompt.Prompt();
    strategies = std::make_unique<RunningStrategies>(std::move(s));
    NoteBarServices bar;
    bar.trade = trade;
    bar.prompt = prompt.Prompt();
    commands = std::make_unique<NoteBarCommands>(std::move(bar), *strategies, *windows);
    events = std::make_unique<NoteListEvents>(view, *commands, *strategies, settings, port, prompt.Prompt());
    // Right rows used by the tests: 0 the titles, 1 rb2505 long with 3 closable, 2 m2509 short
    // with 2 closable, 3 the 统计 row.
    view.rightRows = {Trade_FuturesPositionTitles(), Position("rb2505", "多", 3), Position("m2509", "空", 2),
                      {"", "统计", "", "", "", "", "", "", "", "", "", "", "", ""}};
  }
  // The "策略运行" rows of the registered models.
  NoteRowTable StrategyRows() {
    // Goes through the real NoteRows, so the rows have the column layout the events code meets in
    // use. Only the models source is set, as only the 策略运行 table is built.
    NoteListSources sources;
    sources.models = [this](std::vector<AutoTradeParam>& out) { out = host->models; };
    NoteRows rows(sources);
    rows.BuildLeftRows(kNoteTabPolicy);
    return rows.Left();
  }
  // A model has to be in both places: the host's list, whose order gives the index used by a
  // reset, and the running strategies, without which its row gets no menu.
  void Run(const AutoTradeParam& m) {
    host->models.push_back(m);
    strategies->AddRunningStrategy(m);
  }

  suitetest::TempInstallDir install;
  notetest::Journal journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<notetest::RecordingHost> host = std::make_shared<notetest::RecordingHost>(journal);
  std::shared_ptr<notetest::RecordingWindows> windows = std::make_shared<notetest::RecordingWindows>(journal);
  std::shared_ptr<notetest::RecordingTrade> trade = std::make_shared<notetest::RecordingTrade>();
  notetest::RecordingPrompt prompt;
  NoteColumnSettings settings;
  std::unique_ptr<RunningStrategies> strategies;
  std::unique_ptr<NoteBarCommands> commands;
  FakeView view;
  RecordingEventPort port;
  std::unique_ptr<NoteListEvents> events;
};

}  // namespace

TEST_F(NoteListEventsTest, DoubleClicksOnTheRightList) {
  // The "统计" row only clears the selection.
  EXPECT_EQ(events->OnDoubleClick(NoteSide::Right, {3, 1}), 0);
  EXPECT_EQ(port.cleared, std::vector<NoteSide>{NoteSide::Right});
  EXPECT_TRUE(port.picks.empty());
  // The header and no cell: nothing.
  events->OnDoubleClick(NoteSide::Right, {0, 1});
  events->OnDoubleClick(NoteSide::Right, {});
  EXPECT_TRUE(port.picks.empty());
  // A position: its code, name and closable hands to the box, posted to the main window.
  EXPECT_EQ(events->OnDoubleClick(NoteSide::Right, {2, 4}), 0);
  ASSERT_EQ(port.picks.size(), 1u);
  EXPECT_EQ(port.picks[0].strCode, "m2509");
  EXPECT_EQ(port.picks[0].strName, "m2509名");
  // 2 is 可平手数 at column 7; the row's 手数 is 9.
  EXPECT_EQ(port.picks[0].hands, 2);
  EXPECT_EQ(port.posted, std::vector<std::string>{"m2509 m2509名"});
  EXPECT_EQ(events->PickedCode(), "m2509");
  // A contract of kind one is refused with 1, not picked.
  port.kindOneCode = "rb2505";
  EXPECT_EQ(events->OnDoubleClick(NoteSide::Right, {1, 1}), 1);
  EXPECT_EQ(port.picks.size(), 1u);
  // "期权持仓": 1 and nothing.
  view.right = kNoteTabOption;
  EXPECT_EQ(events->OnDoubleClick(NoteSide::Right, {2, 1}), 1);
  EXPECT_EQ(port.picks.size(), 1u);
  // In replay nothing happens.
  view.right = kNoteTabPosition;
  port.env = 0;
  // Row 2 is the m2509 position picked above and is not the kind-one code, so env 0 alone is what
  // stops the pick.
  EXPECT_EQ(events->OnDoubleClick(NoteSide::Right, {2, 1}), 0);
  EXPECT_EQ(port.picks.size(), 1u);
}

TEST_F(NoteListEventsTest, DoubleClicksOnTheLeftList) {
  view.left = kNoteTabEntrust;
  view.leftRows = {std::vector<std::string>(11, "h")};
  std::vector<std::string> order(11, "x");
  // The order number keeps its three leading blanks. It is the key into orderRows and has to reach
  // the cancel call unchanged, so trimming it anywhere on the way would break the match.
  order[9] = "   2001";
  view.orderRows[order[9]] = order;
  view.leftRows.push_back(order);
  events->OnDoubleClick(NoteSide::Left, {1, 3});
  EXPECT_EQ(trade->cancels, std::vector<std::string>{"   2001"});
  EXPECT_TRUE(prompt.Texts().empty());
  // A successful cancel is silent; only a refused one brings up a notice.
  trade->refuseCancels = true;
  events->OnDoubleClick(NoteSide::Left, {1, 3});
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"撤单失败！"});

  // 条件单: code at 1, the name from the contract table, hands at 6.
  view.left = kNoteTabCondition;
  // The row's own name is 白银, yet the pick below carries ag2506名: the cell at column 2 is passed
  // over in favour of the port's lookup.
  std::vector<std::string> condition{"1", "ag2506", "白银", "开多", "x", "y", "4"};
  view.leftRows = {std::vector<std::string>(7, "h"), condition};
  EXPECT_EQ(events->OnDoubleClick(NoteSide::Left, {1, 2}), 0);
  ASSERT_EQ(port.picks.size(), 1u);
  EXPECT_EQ(port.picks[0].strName, "ag2506名");
  EXPECT_EQ(port.picks[0].hands, 4);
  EXPECT_EQ(port.posted.size(), 1u);
  port.kindOneCode = "ag2506";
  // The kind test holds for the left list too: the same row that was picked a moment ago now gives
  // 1 and adds no pick.
  EXPECT_EQ(events->OnDoubleClick(NoteSide::Left, {1, 2}), 1);
  EXPECT_EQ(port.picks.size(), 1u);
}

TEST_F(NoteListEventsTest, TheColumnMenuHidesAndShowsAColumn) {
  view.left = kNoteTabEntrust;
  view.leftRows = {{"序号", "合约", "名称", "方向"}, {"1", "rb2505", "螺纹", "买"}};
  // Widths() hands out the stored list itself, so this assignment changes the settings. The
  // numbers differ from the port's 40, 60, 80, which shows later that 90 comes from the settings
  // and not from the window.
  settings.Widths(kNoteTabEntrust) = {40, 70, 90, 50};
  events->OnRightButtonDown(NoteSide::Left, {0, 2});
  ASSERT_EQ(port.menus.size(), 1u);
  // An entry's id is its column number. Column 0 has no entry, so 0 is free to mean that nothing
  // was chosen.
  EXPECT_EQ(port.menus[0], (std::vector<NoteMenuEntry>{{1, "合约", true}, {2, "名称", true}, {3, "方向", true}}))
      << "every column but 序号, shown ones checked";
  EXPECT_TRUE(port.widthsSet.empty()) << "no choice, no change";

  port.choice = 2;
  // The click is on column 1 but column 2 is hidden: the menu's answer decides, not the cell under
  // the mouse.
  events->OnRightButtonDown(NoteSide::Left, {0, 1});
  EXPECT_EQ(port.widthsSet.back(), std::make_pair(2, 0)) << "名称 hidden";
  EXPECT_EQ(settings.Hidden(kNoteTabEntrust)[2], 1);
  events->OnRightButtonDown(NoteSide::Left, {0, 1});
  // Entries start at column 1, so index 1 is column 2. The menu was recorded before this click's
  // choice took effect, which is why it still shows the column as hidden although the same click
  // brings it back.
  EXPECT_FALSE(port.menus.back()[1].checked) << "a hidden column has no check mark";
  EXPECT_EQ(port.widthsSet.back(), std::make_pair(2, 90)) << "shown again at its saved width";

  // An automatic saved width (-1) leaves the column as it is.
  settings.Widths(kNoteTabEntrust)[3] = -1;
  port.choice = 3;
  events->OnRightButtonDown(NoteSide::Left, {0, 1});
  // Counted after the first click has hidden column 3. The second click shows it again, and with
  // -1 saved there is no width to hand to the port, so the count stays.
  const std::size_t set = port.widthsSet.size();
  events->OnRightButtonDown(NoteSide::Left, {0, 1});
  EXPECT_EQ(port.widthsSet.size(), set);

  // The right list's header gives its own tab's menu.
  port.choice = 0;
  events->OnRightButtonDown(NoteSide::Right, {0, 3});
  // One entry fewer than there are titles, because 序号 is left out here as well.
  EXPECT_EQ(port.menus.back().size(), Trade_FuturesPositionTitles().size() - 1);
  EXPECT_EQ(port.menus.back()[0].text, Trade_FuturesPositionTitles()[1]);
}

TEST_F(NoteListEventsTest, DataRowsWithoutAMenu) {
  struct Case {
    NoteSide side;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {NoteSide::Left, kNoteTabEntrust, kNoteTabPosition},
      {NoteSide::Left, kNoteTabCondition, kNoteTabPosition},
      {NoteSide::Right, kNoteTabPolicy, kNoteTabPosition},
      {NoteSide::Right, kNoteTabPolicy, kNoteTabOption},
      {NoteSide::Right, kNoteTabPolicy, kNoteTabTrade},
  };
  view.leftRows = {{"序号", "合约"}, {"1", "rb2505"}};
  for (const Case& c : cases) {
    view.left = c.left;
    view.right = c.right;
    // Row 1 is a data row in both lists; on row 0 the same click would open the column menu.
    events->OnRightButtonDown(c.side, {1, 1});
  }
  // One test after the loop covers the five cases, since the port keeps each menu it is given.
  EXPECT_TRUE(port.menus.empty());
}

TEST_F(NoteListEventsTest, TheRunningStrategyMenuAndItsPositions) {
  Run(Model("A", "IF2409"));
  NoteRowTable rows = StrategyRows();
  ASSERT_GE(rows.size(), 2u);
  // The loop below writes columns 8 to 15, so the row must have at least 16 cells.
  ASSERT_GE(rows[1].size(), 16u);
  // 理论多头 3 at 3800.5; 理论空头 0 with a stale 3700 shown; 实际多头 2 at 3801; 实际空头 0.
  const std::vector<std::string> positions{"3", "3800.5", "0", "3700", "2", "3801", "0", "12"};
  // Four pairs of hands and average price: 理论多头 at 8 and 9, 理论空头 at 10 and 11, 实际多头 at 12 and 13,
  // 实际空头 at 14 and 15. Only the copied cells change, not the host's model, so the values checked
  // below can only have been read from the row.
  for (std::size_t i = 0; i < positions.size(); ++i) rows[1][8 + i] = positions[i];
  view.left = kNoteTabPolicy;
  view.leftRows = rows;
  port.choice = NoteListEvents::kChangePositions;
  events->OnRightButtonDown(NoteSide::Left, {1, 3});
  // The right click also selects the row it hits, through the port.
  EXPECT_EQ(port.selectedRows, std::vector<int>{1});
  ASSERT_EQ(port.menus.size(), 1u);
  EXPECT_EQ(port.menus[0], (std::vector<NoteMenuEntry>{{30111, "复位持仓参数", false},
                                                        {30112, "修改持仓参数", false},
                                                        {30114, "修改策略参数", false},
                                                        {17057, "重启策略", false}}));
  const StrategyPositionData& p = windows->positions;
  EXPECT_EQ(p.theoryLong, 3);
  EXPECT_DOUBLE_EQ(p.theoryLongAvg, 3800.5);
  EXPECT_EQ(p.theoryShort, 0);
  EXPECT_DOUBLE_EQ(p.theoryShortAvg, 0.0) << "0 hands: 0.0 whatever the column shows";
  EXPECT_EQ(p.actualLong, 2);
  EXPECT_DOUBLE_EQ(p.actualLongAvg, 3801);
  // The last cell says 12, but with 0 hands beside it the average is dropped, as for 理论空头.
  EXPECT_DOUBLE_EQ(p.actualShortAvg, 0.0);
  // The click leaves the row's strategy selected, and later menu commands work on that one.
  EXPECT_EQ(strategies->SelectedPolicy(), "A");

  // A row whose strategy is not registered gets no menu.
  rows[1][1] = "B";
  view.leftRows = rows;
  events->OnRightButtonDown(NoteSide::Left, {1, 3});
  // Still the one menu from the first click: name B in column 1 matches no registered strategy.
  EXPECT_EQ(port.menus.size(), 1u);
}

// Both strategies run on IF2409, so the contract alone cannot tell them apart.
TEST_F(NoteListEventsTest, ResetPositionsAsksThenResetsTheStrategyFoundByKey) {
  Run(Model("A", "IF2409"));
  Run(Model("B", "IF2409"));
  view.left = kNoteTabPolicy;
  view.leftRows = StrategyRows();
  // choice is 0, so no command runs, yet the click still remembers B for the OnRightMenu calls
  // below.
  events->OnRightButtonDown(NoteSide::Left, {2, 1});  // B, no command chosen
  // A moves to the end of the host's list (a re-created model): B is now index 0.
  host->models = {host->models[1], host->models[0]};
  // Drops what was journalled so far, so that only the reset can appear. B was at index 1 when its
  // row was clicked; had that index been kept, the journal would read "reset 1" and A would be the
  // one reset.
  journal->clear();
  prompt.answer = false;
  events->OnRightMenu(NoteListEvents::kResetPositions);
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].text, "确认复位持仓参数！");
  EXPECT_EQ(prompt.shown[0].kind, NoteNotice::kQuestion);
  EXPECT_TRUE(journal->empty()) << "No resets nothing";
  prompt.answer = true;
  events->OnRightMenu(NoteListEvents::kResetPositions);
  EXPECT_EQ(*journal, std::vector<std::string>{"reset 0"});
  // A single refill, so the refused question did not refill the list either.
  EXPECT_EQ(view.refills, std::vector<std::string>{kNoteTabPolicy});
}

TEST_F(NoteListEventsTest, ReplayRefusesTabCommandsBelowTwenty) {
  struct Case {
    int env;
    const char* left;
    int id;
    const char* shown;  // "" when the command goes on
  };
  // In replay, ids 1 to 19 are refused on 策略运行, while 7 is refused on the other left tabs too. On
  // 策略运行 7 gives the general text, so it takes precedence over the tab's own message. 4 on 委托单, 20
  // on 策略运行, and 7 outside replay go on.
  const Case cases[] = {
      {0, kNoteTabPolicy, 1, "行情回放下，策略项不能使用!"},
      {0, kNoteTabPolicy, 19, "行情回放下，策略项不能使用!"},
      {0, kNoteTabPolicy, 7, "行情回放下不能使用!"},
      {0, kNoteTabEntrust, 7, "行情回放下不能使用!"},
      {0, kNoteTabCondition, 7, "行情回放下不能使用!"},
      {0, kNoteTabEntrust, 4, ""},
      {0, kNoteTabPolicy, 20, ""},
      {1, kNoteTabPolicy, 7, ""},
  };
  for (const Case& c : cases) {
    view.left = c.left;
    // With a header row alone, a command that goes on finds no order or strategy to act on.
    view.leftRows = {{"h"}};
    port.env = c.env;
    prompt.shown.clear();
    events->OnTabCommand(c.id);
    const std::vector<std::string> shown = prompt.Texts();
    if (*c.shown) {
      EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << c.left << " " << c.id;
    } else {
      // A command that goes on may show a notice of its own, so only the replay wording is ruled
      // out.
      for (const std::string& s : shown)
        EXPECT_TRUE(s.find("行情回放下") == std::string::npos) << c.left << " " << c.id;
    }
  }
  // Id 20 and above reach the right bar even in replay (26 queries the positions).
  port.env = 0;
  view.left = kNoteTabPolicy;
  // Compared with a count taken here, so queries made by the cases above do not matter.
  const int before = trade->positionQueries;
  events->OnTabCommand(26);
  EXPECT_EQ(trade->positionQueries, before + 1);
  // Below 20 on another tab the left bar acts in replay: 全撤单 cancels the working order.
  view.left = kNoteTabEntrust;
  std::vector<std::string> order(11, "x");
  order[9] = "   2001";
  view.orderRows[order[9]] = order;
  view.leftRows = {std::vector<std::string>(11, "h"), order};
  events->OnTabCommand(4);
  // Exactly one cancel: the earlier case with id 4 had only a header row and cancelled nothing.
  EXPECT_EQ(trade->cancels, std::vector<std::string>{"   2001"});
}

TEST_F(NoteListEventsTest, AColumnResizeStartsTheTimerOnceAtRelease) {
  events->OnLeftButtonDown(NoteSide::Left, {1, 1}, true);
  EXPECT_TRUE(events->Resizing());
  EXPECT_EQ(port.timerStarts, 0) << "not while dragging";
  // The widths change between press and release. The expected 75 for column 1 shows that they are
  // read at the release, when the drag has ended.
  port.widthsNow = {40, 75, 80};
  events->OnLeftButtonUp(NoteSide::Left, {1, 1});
  EXPECT_EQ(port.timerStarts, 1);
  EXPECT_EQ(events->WidthsAtRelease(), (std::vector<int>{40, 75, 80}));
  EXPECT_FALSE(events->Resizing());
  // The first release ended the resize, so this one finds none to finish.
  events->OnLeftButtonUp(NoteSide::Left, {1, 1});
  EXPECT_EQ(port.timerStarts, 1) << "a release without a resize starts nothing";
}

TEST_F(NoteListEventsTest, ALeftClickOnAPositionPicksWithoutPosting) {
  // The last argument, false, says that this press does not start a column resize.
  events->OnLeftButtonDown(NoteSide::Right, {1, 2}, false);
  ASSERT_EQ(port.picks.size(), 1u);
  EXPECT_EQ(port.picks[0].strCode, "rb2505");
  EXPECT_EQ(port.picks[0].hands, 3);
  EXPECT_TRUE(port.posted.empty());
  port.kindOneCode = "rb2505";
  events->OnLeftButtonDown(NoteSide::Right, {1, 2}, false);
  EXPECT_EQ(port.picks.size(), 2u) << "no kind test on a single click";
  events->OnLeftButtonDown(NoteSide::Right, {3, 2}, false);
  // Cleared on the press and, below, once more on the release.
  EXPECT_EQ(port.cleared, std::vector<NoteSide>{NoteSide::Right}) << "the 统计 row never stays selected";
  events->OnLeftButtonUp(NoteSide::Right, {3, 2});
  EXPECT_EQ(port.cleared.size(), 2u);
  view.right = kNoteTabTrade;
  events->OnLeftButtonDown(NoteSide::Right, {1, 2}, false);
  // Row 1 is a position that was picked twice above; with the tab switched to 成交记录 the same click
  // adds nothing.
  EXPECT_EQ(port.picks.size(), 2u) << "only 持仓明细 picks on a click";
}
