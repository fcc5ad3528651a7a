// The main window's frame with recording peers: the tab rows (exchange row,
// product row by group index, the playback page kept), message 15000, the
// keyboard (environment injected) and the order-dialog host with stub
// dialogs made through the trade windows' factory interface.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/adjust_edge_ctrl.h"
#include "controls/tab_ctrls.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/tab_rows.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {

using Calls = std::vector<std::string>;

// The page window, both as the words see it and as the frame does.
struct RecordingPages : MainPageWindow, MainFramePages {
  // Both page interfaces write into this one log, so a test that compares the whole log also
  // proves that no other logged page call was made. Tests clear it between steps to look at one
  // step alone.
  Calls calls;
  std::string current = "新建页面";
  // Answers GetFocusedGraphType. Recording a "type" call does not change it, so a test sets the
  // chart type itself before pressing F5.
  int graphType = 0;
  // What SaveCurrentPage reports back; set to false, it plays a store that could not save.
  bool saves = true;
  void Add(const std::string& c) { calls.push_back(c); }
  // MainPageWindow
  std::vector<std::string> AllPages() const override { return {}; }
  std::vector<std::string> ShownPages() const override { return {}; }
  void SetShownPages(std::vector<std::string>) override {}
  // The one-argument switch is logged as "switch", the three-argument one below as "page", so the
  // log shows which interface the call came through.
  void SwitchToPage(const std::string& name) override { Add("switch " + name); }
  void NewPageFromTemplate(int) override {}
  void SetDrawTool(int) override {}
  void SetDeleteDrawnItem() override {}
  void DeleteFocusedDrawings() override {}
  void EnterSignalMode(int) override {}
  // Logs value and unit with a comma between them: command 4005 arrives here as "cycle 5,1".
  void ChangeFocusedGraphCycle(int value, int unit) override {
    Add("cycle " + std::to_string(value) + "," + std::to_string(unit));
  }
  void ChangeFocusedGraphContract(const std::string& code) override { Add("contract " + code); }
  void InvalidateGraphPanes() override {}
  void ManagePages() override {}
  void RecomputePlaybackChart(QObject*) override {}
  // MainFramePages
  std::string CurrentPageName() const override { return current; }
  // The two flags are appended as digits without a space, saveFirst before savedPage. "page 新建页面
  // 01" thus means: nothing saved on leaving, and the target is a saved page.
  void SwitchToPage(const std::string& name, bool saveFirst, bool savedPage) override {
    Add("page " + name + " " + std::to_string(saveFirst) + std::to_string(savedPage));
  }
  void RebuildPanes() override {}
  void ShowProductInList(const std::string& v) override { Add("product " + v); }
  void SwitchFocusPaneType() override { Add("switch"); }
  void ToggleFocusedInvertAxis() override { Add("invert"); }
  void FocusedGraphPrevContract() override { Add("prev"); }
  void FocusedGraphNextContract() override { Add("next"); }
  int GetFocusedGraphType() const override { return graphType; }
  void SetFocusedGraphType(int type) override { Add("type " + std::to_string(type)); }
  // The attempt is logged before the result is returned, so a refused save still leaves "save" in
  // the log.
  bool SaveCurrentPage() override {
    Add("save");
    return saves;
  }
};

struct RecordingQuickOrder : MainQuickOrder {
  // Points at the fixture's own log, not a copy, so these calls land in one sequence with those of
  // the other services. The fixture must outlive this object.
  Calls* calls;
  explicit RecordingQuickOrder(Calls* c) : calls(c) {}
  bool Exists() const override { return false; }
  void RunRealLogin() override { calls->push_back("real login"); }
  void Show() override { calls->push_back("quick order"); }
  void RestoreAndHide() override {}
  void EnableContractInput(bool) override {}
};

// A stub order dialog: its kind, the request it was made with, the choices it got.
struct StubDialog : OrderDialog {
  // Held by value, so the widget dies with the dialog. The factory's QPointers then turn null,
  // which is how the tests see that a dialog was destroyed.
  QWidget window;
  int kind;
  OrderDlgRequest request;
  std::vector<std::string> quotes;
  // The class name of the kind becomes the object name, so a test can tell the kind from the
  // widget alone. The fixed 300 x 200 size makes centring exact: on a 1600 x 900 screen the corner
  // is at ((1600 - 300) / 2, (900 - 200) / 2) = (650, 350).
  StubDialog(int k, const OrderDlgRequest& r) : kind(k), request(r) {
    window.setObjectName(QString::fromStdString(OrderDialog_ClassName(k)));
    window.setFixedSize(300, 200);
  }
  QWidget& Window() override { return window; }
  // All three notifications go into one list, with a prefix for the playback ones, so their order
  // can be checked along with their content.
  void OnQuote(const ContractChoice& c) override { quotes.push_back(c.name + "/" + c.code); }
  void SaveAndSetContract(const ContractChoice& c) override { quotes.push_back("playback " + c.name + "/" + c.code); }
  void RestoreContract() override { quotes.push_back("restore"); }
};

struct StubFactory : OrderDialogFactory {
  // Every kind that got as far as the factory, in order. Entries stay after a dialog is replaced
  // or destroyed.
  std::vector<int> made;
  std::map<int, QPointer<QWidget>> windows;  // by key: the last window made
  // Plain pointers that do not notice a destroyed dialog, unlike the QPointers in windows. Read an
  // entry only while the dialog of that key is open.
  std::map<int, StubDialog*> dialogs;
  // Both maps are filled before ownership passes to the caller. A second dialog under the same key
  // overwrites the entry, so a test that wants to watch the first one go must copy its QPointer
  // beforehand.
  std::unique_ptr<OrderDialog> Create(int kind, const OrderDlgRequest& request, const std::string&) override {
    made.push_back(kind);
    auto dlg = std::make_unique<StubDialog>(kind, request);
    windows[request.key] = &dlg->window;
    dialogs[request.key] = dlg.get();
    return dlg;
  }
};

// Builds a group from names alone; the other fields keep their defaults. The product order is
// kept, and the product row is expected to show the same order.
HqExchangeGroup Group(const std::string& name, std::vector<std::string> products) {
  HqExchangeGroup g;
  g.exchangeName = name;
  for (const std::string& p : products) {
    HqProductGroup product;
    product.productName = p;
    g.products.push_back(product);
  }
  return g;
}

// Shared set-up for the suites below. Each test changes the public members first, then calls Run
// with a body that acts on the open window. Checks after Run see the state once the window has
// been destroyed.
class Frame : public ::testing::Test {
 protected:
  // Log path, user, brand and scale are process-wide, so they are set for each test instead of
  // relying on what an earlier one left. The scale of 1.0 keeps the pixel positions in the tests
  // exact.
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    CFuturesInstrumentInfo::SetUserId("u8", "", "1.0", 0, "");
    UI_CustomBrandInfo() = CustomBrandInfo{};
    CPublicDefine::GetInstance().SetScale(1.0);
  }
  void TearDown() override {
    // One test installs a callback that refers to a local variable of its body. Clearing it here
    // keeps a later test from calling into a variable that no longer exists.
    CPublicDefine::GetInstance().SetQuickOrderSync({});
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
    File_SetLogFilePath("");
  }
  // Opens the window with the recording peers, runs `body` once it is shown, closes it.
  void Run(const std::function<void(CDedizirezDlg&)>& body) {
    CDedizirezDlg::Services services;
    services.timerScale = 100;  // no timer of the set-up fires during a test
    // The same object is passed again below as the words' page window, so calls from the frame and
    // from the words meet in one log.
    services.framePages = pages;
    services.tabRows = tabRows;
    // Reads env at each call, so a body can enter or leave playback while the window is open.
    services.tradeEnv = [this] { return env; };
    // The text the search was opened with is logged even if nothing is chosen. An empty picked
    // stands for a search closed without OK.
    services.pickContract = [this](const std::string& first) {
      calls.push_back("pick " + first);
      return picked;
    };
    services.quoteGroups = [this] { return groups; };
    services.openTickerSelection = [this] { calls.push_back("ticker"); };
    services.openAddress = [this](const std::string& a) { calls.push_back("open " + a); };
    services.runNoteListTimers = [this](bool run) { calls.push_back(run ? "timers on" : "timers off"); };
    // The row starts on index 1, 新建页面, which is also what RecordingPages reports as the current
    // page. The two have to agree, or the frame would start from a page that its tab does not
    // show.
    services.createPageTabs = [](QWidget& parent) -> QWidget* {
      auto* row = new CReTabCtrl(&parent);
      for (const char* name : {"自选页", "新建页面", "历史回放"}) row->addTab(QString::fromUtf8(name));
      row->SetCurSel(1);
      return row;
    };
    services.orderDialogs.factory = factory;
    // A fixed screen makes centring independent of the machine that runs the test.
    services.orderDialogs.screen = [] { return gdi::RECT{0, 0, 1600, 900}; };
    // Logged as "sub count kind code caller", joined by spaces; release uses the same form with
    // "unsub", so the two can be compared in order.
    services.orderDialogs.subscribe = [this](int count, int kind, const std::string& code, const std::string& caller) {
      calls.push_back("sub " + std::to_string(count) + " " + std::to_string(kind) + " " + code + " " + caller);
    };
    services.orderDialogs.release = [this](int count, int kind, const std::string& code, const std::string& caller) {
      calls.push_back("unsub " + std::to_string(count) + " " + std::to_string(kind) + " " + code + " " + caller);
    };
    MainWindowPeers peers;
    peers.tabs = tabRows;
    // Shares ownership with pages but points at its MainPageWindow base, so the recorder lives as
    // long as either side holds it.
    peers.pages = std::shared_ptr<MainPageWindow>(pages, pages.get());
    peers.quickOrder = std::make_shared<RecordingQuickOrder>(&calls);
    peers.isRealLogin = [] { return true; };
    services.words = std::make_shared<MainWindowWords>(std::move(peers));
    // Copied at this point, so a test has to set createNoteList before it calls Run.
    services.createNoteList = createNoteList;
    // An ASSERT that fails inside body only leaves body, so close still runs and DoModal can
    // return. Without that close the modal loop would go on and the test would hang.
    services.onShown = [&](CDedizirezDlg& window) {
      body(window);
      window.close();
    };
    // A local, so the window is destroyed before Run returns. Everything the lambdas capture, body
    // included, outlives it.
    CDedizirezDlg window(std::move(services));
    window.DoModal();
  }
  // The cast holds because createPageTabs above made the row as a CReTabCtrl; a row of another
  // type would give a null pointer here.
  static CReTabCtrl& PageRow(CDedizirezDlg& w) { return *dynamic_cast<CReTabCtrl*>(w.m_tabPages); }
  // Sends a real click to the middle of the tab, so the row's own mouse handling runs as well.
  // SetCurSel is used where a test only wants to place the selection.
  static void Click(CReTabCtrl& row, int index) {
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.tabRect(index).center());
  }
  static std::vector<std::string> Items(const CReTabCtrl& row) {
    std::vector<std::string> out;
    for (int i = 0; i < row.count(); ++i) out.push_back(row.tabText(i).toStdString());
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const MessageBoxRequest& r : answerer->messageBoxes) out.push_back(r.text);
    return out;
  }

  // Members are destroyed in reverse order, so the installation directory goes last, after
  // everything that may still write to it. The answerer must stand before prompts, which is
  // initialised from it.
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer prompts{answerer};
  std::shared_ptr<RecordingPages> pages = std::make_shared<RecordingPages>();
  // Handed to the window and to the words alike, so both work on the same rows.
  std::shared_ptr<FrameTabRows> tabRows = std::make_shared<FrameTabRows>();
  std::shared_ptr<StubFactory> factory = std::make_shared<StubFactory>();
  // The groups in another order than the row, with a group named like a caption.
  std::vector<HqExchangeGroup> groups = {Group("上期所", {"错组"}), Group("郑州商品", {"白糖", "棉花"}),
                                         Group("上海商品", {"沪铜", "沪铝", "螺纹钢"}),
                                         Group("中金所", {"沪深300", "上证50", "中证500"}),
                                         Group("大连商品", {"豆一", "豆粕"})};
  std::function<QWidget*(QWidget&)> createNoteList;
  // Outside playback by default; ENV_HIS_SIM switches a test into playback.
  int env = ENV_REAL_SIM;
  std::string picked;
  Calls calls;
};

// The suites add nothing to Frame; they only group the tests under a name to run or filter by.
class TabRows : public Frame {};
class FrameWindow : public Frame {};
class Keyboard : public Frame {};
class OrderDialogHostTest : public Frame {};

}  // namespace

TEST_F(TabRows, TheExchangeRowListsItsNineteenItemsWithNoneSelected) {
  Run([&](CDedizirezDlg& w) {
    EXPECT_EQ(Items(*w.m_tabExchanges),
              (std::vector<std::string>{"中金所", "上期所", "大商所", "郑商所", "上海能源", "广期所", "中金主连",
                                        "上期主连", "大商主连", "郑商主连", "全部主连", "中金主力", "上期主力",
                                        "大商主力", "郑商主力", "全部主力", "全部指数", "夜市", "自选"}));
    // -1 means no selection: the window opens on a page tab, not on a quote list.
    EXPECT_EQ(w.m_tabExchanges->GetCurSel(), -1);
    // Until an exchange item fills it, the hidden product row holds four placeholder tabs with the
    // same caption.
    EXPECT_EQ(Items(*w.m_tabProducts), (std::vector<std::string>(4, "沪铜")));
    EXPECT_FALSE(w.m_tabProducts->isVisible());
    // The rows 25, 50 and 75 above the bottom of the 900-pixel client, 23 high.
    EXPECT_EQ(w.m_dlgAccInfo->geometry(), QRect(0, 875, 1600, 23));
    EXPECT_EQ(w.m_tabPages->geometry(), QRect(0, 850, 1600, 23));
    EXPECT_EQ(w.m_tabExchanges->geometry(), QRect(0, 825, 1600, 23));
  });
}

TEST_F(TabRows, ItemsZeroToThreeFillTheProductRowFromTheirGroupByIndex) {
  // Listed by exchange item, not in the order of groups. Item 1 is captioned 上期所 but must show the
  // products of 上海商品; a lookup by caption would hit the group named 上期所 and show 错组 instead.
  const std::vector<std::vector<std::string>> expected = {
      {"沪深300", "上证50", "中证500"}, {"沪铜", "沪铝", "螺纹钢"}, {"豆一", "豆粕"}, {"白糖", "棉花"}};
  Run([&](CDedizirezDlg& w) {
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // Cleared in each round, so the comparison below sees only the calls of this click.
      pages->calls.clear();
      Click(*w.m_tabExchanges, i);
      EXPECT_TRUE(w.m_bProductTabsShown);
      EXPECT_EQ(Items(*w.m_tabProducts), expected[i]);
      EXPECT_EQ(w.m_tabProducts->GetCurSel(), -1);
      EXPECT_EQ(w.m_tabExchanges->GetCurSel(), i);
      // The product row at 100 above the bottom; the page row stays 50 above it.
      EXPECT_TRUE(w.m_tabProducts->isVisible());
      EXPECT_EQ(w.m_tabProducts->geometry(), QRect(0, 800, 1600, 23));
      EXPECT_EQ(w.m_tabPages->geometry().top(), 850);
      // The quote-list page of the item; the page left is saved only when it was a page tab's.
      const std::string save = i == 0 ? "1" : "0";
      // The last digit is always 0, since a quote list is not a saved page. Item 0 gives "page 中金所
      // 10" and item 1 gives "page 上期所 00".
      EXPECT_EQ(pages->calls, (Calls{"page " + w.m_tabExchanges->tabText(i).toStdString() + " " + save + "0"}));
      // Page row and exchange row share one selection: choosing in one clears the other.
      EXPECT_EQ(PageRow(w).GetCurSel(), -1);
    }
    // A product of the last group shown: the first quote list shows its contracts.
    pages->calls.clear();
    // The loop ended on item 3, whose products are 白糖 and 棉花, so index 1 is 棉花.
    Click(*w.m_tabProducts, 1);
    EXPECT_EQ(pages->calls, (Calls{"product 棉花"}));
    EXPECT_EQ(w.m_tabProducts->GetCurSel(), 1);
    suitetest::SaveScreenshotIn("main_frame", "main_frame", w);
  });
}

TEST_F(TabRows, OtherItemsHideTheProductRow) {
  Run([&](CDedizirezDlg& w) {
    for (int i = 4; i < 19; ++i) {
      SCOPED_TRACE(i);
      // Each round first shows the product row again. Without this, and the ASSERT after it, every
      // round but the first would find the row already hidden and prove nothing.
      Click(*w.m_tabExchanges, 0);
      ASSERT_TRUE(w.m_bProductTabsShown);
      Click(*w.m_tabExchanges, i);
      EXPECT_FALSE(w.m_bProductTabsShown);
      EXPECT_FALSE(w.m_tabProducts->isVisible());
      // Only the last call counts, as the click on item 0 logged one too. The first digit is 0
      // because the page left was item 0's quote list.
      EXPECT_EQ(pages->calls.back(), "page " + w.m_tabExchanges->tabText(i).toStdString() + " 00");
    }
  });
}

TEST_F(TabRows, APageTabLeavesTheQuoteListWithoutSavingIt) {
  Run([&](CDedizirezDlg& w) {
    Click(PageRow(w), 0);  // from a page: saved first
    EXPECT_EQ(pages->calls, (Calls{"page 自选页 11"}));
    // A click on a page tab also stores the page's name in the shared CPublicDefine.
    EXPECT_EQ(CPublicDefine::GetInstance().GetSelectedPage(), "自选页");
    // Moves to a quote list that shows the product row, so the next click has both a selection and
    // a visible row to undo.
    Click(*w.m_tabExchanges, 2);
    pages->calls.clear();
    Click(PageRow(w), 1);  // from a quote list: not saved
    EXPECT_EQ(pages->calls, (Calls{"page 新建页面 01"}));
    EXPECT_EQ(w.m_tabExchanges->GetCurSel(), -1);
    EXPECT_EQ(PageRow(w).GetCurSel(), 1);
    EXPECT_FALSE(w.m_bProductTabsShown);
    EXPECT_FALSE(w.m_tabProducts->isVisible());
  });
}

TEST_F(TabRows, WhilePlaybackIsShownTheRowsChangeNothing) {
  Run([&](CDedizirezDlg& w) {
    // The frame learns from CurrentPageName that playback is shown. The tab is set as well, so
    // that row and page agree before the clicks.
    pages->current = "历史回放";
    PageRow(w).SetCurSel(2);
    Click(PageRow(w), 0);
    // Item 1 would normally show the product row and item 6 would hide it, so both branches of the
    // exchange row are tried.
    Click(*w.m_tabExchanges, 1);
    Click(*w.m_tabExchanges, 6);
    EXPECT_TRUE(pages->calls.empty());
    // The tab row must not keep the clicked tab either: it still marks the playback page after a
    // click on tab 0.
    EXPECT_EQ(PageRow(w).GetCurSel(), 2);
    EXPECT_EQ(w.m_tabExchanges->GetCurSel(), -1);
    EXPECT_FALSE(w.m_bProductTabsShown);
  });
}

TEST_F(TabRows, PanelCommandsShowAndHideTheBarsOrChangeTheCycle) {
  struct Case {
    int cmd;
    bool nav, notes;
    const char* call;
  };
  // All four combinations of the two bars. Each command sets both flags outright instead of
  // toggling them, and the timers follow the note list, not the navigation bar.
  const Case cases[] = {
      {4001, false, false, "timers off"}, {4002, true, true, "timers on"},
      {4003, true, false, "timers off"},  {4004, false, true, "timers on"},
  };
  Run([&](CDedizirezDlg& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.cmd);
      calls.clear();
      // Send returns only after the window has handled the message, so the flags can be read at
      // once; the geometry has to be waited for.
      EXPECT_EQ(WindowBus::Instance().Send(&w, WindowMessage(WND_MAIN_COMMAND, c.cmd)), 0);
      EXPECT_EQ(w.m_bShowNavBar, c.nav);
      EXPECT_EQ(w.m_bShowNoteList, c.notes);
      EXPECT_EQ(calls, (Calls{c.call}));
      // The relayout follows, queued: the page area starts right of the bar (32) or at 0.
      EXPECT_TRUE(suitetest::WaitForGui([&] {
        return w.m_wndPages->geometry().left() == (c.nav ? 32 : 0) && w.m_navBar->isVisible() == c.nav &&
               w.m_wndNoteList->isVisible() == c.notes;
      }));
      // QRect::bottom is the last row inside the rectangle, hence the + 1. With the note list the
      // page area ends at 900 - 75 - 200 = 625, without it at 825.
      EXPECT_EQ(w.m_wndPages->geometry().bottom() + 1, 900 - 75 - (c.notes ? 200 : 0));
    }
    // 4005-4008: the focused chart's cycle, the flags and the layout untouched.
    const QRect before = w.m_wndPages->geometry();
    pages->calls.clear();
    // Five commands but four expected calls: 4009 lies past the last cycle command and must do
    // nothing.
    for (int cmd : {4005, 4006, 4007, 4008, 4009}) WindowBus::Instance().Send(&w, WindowMessage(WND_MAIN_COMMAND, cmd));
    EXPECT_EQ(pages->calls, (Calls{"cycle 5,1", "cycle 10,1", "cycle 15,1", "cycle 30,1"}));
    // The state 4004 left behind, the last case of the loop above; a reordered table would change
    // these two checks.
    EXPECT_TRUE(w.m_bShowNoteList);
    EXPECT_FALSE(w.m_bShowNavBar);
    EXPECT_EQ(w.m_wndPages->geometry(), before);
  });
}

TEST_F(Keyboard, EnterPausesThePlaybackAndIsSwallowedEverywhere) {
  Run([&](CDedizirezDlg& w) {
    // A child control with its own use for Enter, so the test can tell whether the key was taken
    // before it got there.
    auto* edit = new QLineEdit(&w);
    int returns = 0;
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++returns; });
    std::vector<std::string> sent;
    // Collects the messages that reach the window over the bus, each as its number and its word.
    WindowBus::Instance().Attach(&w, [&](const WindowMessage& m) {
      sent.push_back(std::to_string(m.message) + " " + m.word);
      return 0;
    });
    QTest::keyClick(edit, Qt::Key_Return);
    // Outside playback nothing is sent, yet the key is still swallowed, as the count of returns at
    // the end shows.
    EXPECT_TRUE(sent.empty());
    env = ENV_HIS_SIM;
    QTest::keyClick(edit, Qt::Key_Return);
    // Just one message for the two key presses, the one from playback.
    EXPECT_EQ(sent, (std::vector<std::string>{"2025 PLAYBACK_PAUSE"}));
    EXPECT_EQ(returns, 0);  // Enter never reaches the controls
  });
}

TEST_F(Keyboard, ALetterOpensTheContractSearchOutsidePlaybackOnly) {
  Run([&](CDedizirezDlg& w) {
    picked = "rb2505";
    QTest::keyClick(&w, Qt::Key_R);
    // The typed letter is handed on as the first text of the search.
    EXPECT_EQ(calls, (Calls{"pick R"}));
    EXPECT_EQ(pages->calls, (Calls{"contract rb2505"}));
    // Closed without OK: the chart keeps its contract.
    picked.clear();
    QTest::keyClick(&w, Qt::Key_M);
    EXPECT_EQ(calls, (Calls{"pick R", "pick M"}));
    // Still the one call from the first key; an empty choice must not reach the chart.
    EXPECT_EQ(pages->calls.size(), 1u);
    env = ENV_HIS_SIM;
    calls.clear();
    QTest::keyClick(&w, Qt::Key_R);
    EXPECT_TRUE(calls.empty());
  });
}

TEST_F(Keyboard, TheKeyTableOutsideAndInPlayback) {
  // F1 builds its address from this setting and the fixed help path, so the expected text in the
  // table depends on it.
  install.write("config/sysset.json", "{\"HelpSite\":\"http://help.example\"}");
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Calls normal;  // the peers' calls (pages first, then the others)
    // True where the key does the same in playback as outside; otherwise the key must cause no
    // call at all there.
    bool inPlayback;
  };
  // picked stays empty in this test, so F4 logs only the opened search, with an empty first text,
  // and no contract change follows.
  const Case cases[] = {
      {Qt::Key_R, Qt::ControlModifier, {"invert"}, false},
      {Qt::Key_S, Qt::ControlModifier, {"save"}, true},
      {Qt::Key_Escape, {}, {"switch"}, false},
      {Qt::Key_PageUp, {}, {"prev"}, false},
      {Qt::Key_PageDown, {}, {"next"}, false},
      {Qt::Key_F1, {}, {"open http://help.example/help/index.aspx"}, false},
      {Qt::Key_F2, {}, {"real login"}, true},
      {Qt::Key_F3, {}, {"ticker"}, false},
      {Qt::Key_F4, {}, {"pick "}, true},
      {Qt::Key_F5, {}, {"type 1"}, true},
      {Qt::Key_F12, {}, {"quick order"}, false},
      {Qt::Key_Space, {}, {"quick order"}, true},
  };
  Run([&](CDedizirezDlg& w) {
    // The whole table runs twice on one window, first outside playback, then in it.
    for (int playback = 0; playback < 2; ++playback) {
      env = playback ? ENV_HIS_SIM : ENV_REAL_SIM;
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " playback " << playback);
        calls.clear();
        pages->calls.clear();
        QTest::keyClick(&w, c.key, c.mods);
        // The two logs cannot tell which call came first, so they are joined in a fixed order.
        // Comparing the joined list also shows that the other log stayed empty.
        Calls all = pages->calls;
        all.insert(all.end(), calls.begin(), calls.end());
        EXPECT_EQ(all, (!playback || c.inPlayback) ? c.normal : Calls{});
      }
    }
    // F5 back to the K-line chart from the minute chart; F10 the trace.
    env = ENV_REAL_SIM;
    // F5 switches between two types: 0 gave "type 1" in the table, and 1 must lead back to "type
    // 0".
    pages->graphType = 1;
    pages->calls.clear();
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(pages->calls, (Calls{"type 0"}));
    QTest::keyClick(&w, Qt::Key_F10);
  });
  // F10 leaves no call to record, only text in the log file, which is read once the window is
  // gone.
  EXPECT_NE(install.read("system/error/formula.txt").find("f10"), std::string::npos);
  // "保存成功！" after each save the store made (once outside, once in playback).
  EXPECT_EQ(Texts(), (std::vector<std::string>{"保存成功！", "保存成功！"}));
}

TEST_F(Keyboard, SavedIsToldOnlyWhenTheStoreSaved) {
  // The save is still attempted; only its result changes.
  pages->saves = false;
  Run([&](CDedizirezDlg& w) { QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier); });
  EXPECT_EQ(pages->calls, (Calls{"save"}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(OrderDialogHostTest, OneDialogPerKeyPlacedOrCentred) {
  Run([&](CDedizirezDlg& w) {
    WindowBus& bus = WindowBus::Instance();
    OrderDlgRequest first{1, 7, gdi::RECT{0, 200, 0, 0}, "rb2505", ""};
    bus.Send(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, first));
    // A copy of the QPointer, because the factory's entry for key 7 is overwritten by the next
    // request.
    QPointer<QWidget> firstWindow = factory->windows[7];
    ASSERT_TRUE(firstWindow);
    // Left 0, top 200, bottom 0: centred on the 1600 x 900 screen.
    EXPECT_EQ(firstWindow->pos(), QPoint(650, 350));
    // Same key, other kind: the new dialog takes the place of the old one. Its left of 10 is not
    // 0, so it goes to (10, 20) instead of the centre.
    OrderDlgRequest second{3, 7, gdi::RECT{10, 20, 0, 0}, "rb2505", ""};
    bus.Send(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, second));
    EXPECT_FALSE(firstWindow);  // the first is gone
    EXPECT_EQ(w.OrderDialogs().Count(), 1u);
    EXPECT_EQ(static_cast<StubDialog*>(w.OrderDialogs().Find(7))->kind, 3);
    EXPECT_EQ(factory->windows[7]->objectName().toStdString(), "CPaoBreakReversePosition");
    EXPECT_EQ(factory->windows[7]->pos(), QPoint(10, 20));
    bus.Send(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, OrderDlgRequest{0, 8, gdi::RECT{0, 200, 0, 5}, "", ""}));
    EXPECT_EQ(factory->windows[8]->pos(), QPoint(0, 200));  // a bottom places it
    // Kinds 11 and -2 make nothing; -1 of a key without a dialog does nothing.
    for (int kind : {11, -2}) bus.Send(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, OrderDlgRequest{kind, 9, {}, {}, {}}));
    bus.Send(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, OrderDlgRequest{-1, 99, {}, {}, {}}));
    // Kinds 11 and -2 were refused before the factory was asked, and -1 never creates, so only
    // three kinds appear.
    EXPECT_EQ(factory->made, (std::vector<int>{1, 3, 0}));
    // Keys 7 and 8 are open; the replaced dialog of key 7 counts once.
    EXPECT_EQ(w.OrderDialogs().Count(), 2u);
    // -1 destroys the key's dialog.
    QPointer<QWidget> eight = factory->windows[8];
    bus.Send(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, OrderDlgRequest{-1, 8, {}, {}, {}}));
    EXPECT_FALSE(eight);
    EXPECT_EQ(w.OrderDialogs().Find(8), nullptr);
    EXPECT_NE(w.OrderDialogs().Find(7), nullptr);
  });
}

TEST_F(OrderDialogHostTest, APostedRequestCarriesItsOwnCopy) {
  Run([&](CDedizirezDlg& w) {
    // Held through a pointer so that the sender's record can be freed while the message is still
    // in the queue.
    auto request = std::make_unique<OrderDlgRequest>(OrderDlgRequest{2, 4, gdi::RECT{5, 6, 0, 1}, "m2509", "arg"});
    ASSERT_TRUE(WindowBus::Instance().Post(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, *request)));
    request.reset();  // the sender's record is gone before the window handles it
    // Post only queues the request; the dialog appears when the event loop gets to it. The ASSERT
    // stops the body before it would read a missing entry.
    ASSERT_TRUE(suitetest::WaitForGui([&] { return w.OrderDialogs().Find(4) != nullptr; }));
    EXPECT_EQ(factory->dialogs[4]->request.code, "m2509");
    EXPECT_EQ(factory->dialogs[4]->request.arg, "arg");
  });
}

TEST_F(OrderDialogHostTest, QuotesAreSubscribedForTheDialogsAndAChosenContractReachesThem) {
  Run([&](CDedizirezDlg& w) {
    WindowBus& bus = WindowBus::Instance();
    // Starts with a space, as it is appended straight to the code in the expected calls.
    const std::string caller = " CDedizirezDlg::OnPaoMarketDataMsg";
    // With both codes empty there is nothing to release and nothing to subscribe.
    bus.Send(&w, WindowMessage(WND_ORDER_QUOTES, 0, {}, OrderQuoteRequest{0, "", ""}));
    EXPECT_TRUE(calls.empty());
    bus.Send(&w, WindowMessage(WND_ORDER_QUOTES, 0, {}, OrderQuoteRequest{0, "rb2505", ""}));
    bus.Send(&w, WindowMessage(WND_ORDER_QUOTES, 0, {}, OrderQuoteRequest{0, "", "m2509"}));
    // The first code is the one given up, the second the one wanted. With both set, the old one is
    // released before the new one is subscribed.
    bus.Send(&w, WindowMessage(WND_ORDER_QUOTES, 0, {}, OrderQuoteRequest{0, "m2509", "sc2506"}));
    EXPECT_EQ(calls, (Calls{"unsub 1 16 rb2505" + caller, "sub 1 16 m2509" + caller, "unsub 1 16 m2509" + caller,
                            "sub 1 16 sc2506" + caller}));
    // 15002 takes a map and does nothing.
    EXPECT_EQ(bus.Send(&w, WindowMessage(WND_REPLACE_MAP)), 0);

    // Two dialogs of different kinds, to show that a choice reaches each open dialog and not only
    // the latest.
    bus.Send(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, OrderDlgRequest{0, 1, {}, {}, {}}));
    bus.Send(&w, WindowMessage(WND_ORDER_DIALOG, 0, {}, OrderDlgRequest{5, 2, {}, {}, {}}));
    int synced = 0;
    // Refers to the local synced; TearDown removes the callback again.
    CPublicDefine::GetInstance().SetQuickOrderSync([&] { ++synced; });
    pages->calls.clear();
    // One notice has four effects, checked below: the focused chart changes, every dialog gets the
    // quote, the selected contract is stored, and the quick-order sync runs once.
    bus.Send(&w, WindowMessage(WND_CONTRACT_NOTICE, kContractChosenNotice, {}, ContractChoice{"螺纹2510", "rb2510"}));
    EXPECT_EQ(pages->calls, (Calls{"contract rb2510"}));
    EXPECT_EQ(factory->dialogs[1]->quotes, (std::vector<std::string>{"螺纹2510/rb2510"}));
    EXPECT_EQ(factory->dialogs[2]->quotes, (std::vector<std::string>{"螺纹2510/rb2510"}));
    EXPECT_EQ(CPublicDefine::GetInstance().GetSelectedContract(), "rb2510");
    EXPECT_EQ(synced, 1);
    // Another notification code is not a contract choice.
    bus.Send(&w, WindowMessage(WND_CONTRACT_NOTICE, 3027, {}, ContractChoice{"x", "y"}));
    EXPECT_EQ(synced, 1);
    // The playback's start and end reach every open dialog.
    w.OrderDialogs().SaveAndSetContract(ContractChoice{"豆粕2509", "m2509"});
    // Called directly on the host, not over the bus. The lists below show that each dialog got
    // both calls, in this order, after the earlier quote.
    w.OrderDialogs().RestoreContract();
    for (int key : {1, 2})
      EXPECT_EQ(factory->dialogs[key]->quotes,
                (std::vector<std::string>{"螺纹2510/rb2510", "playback 豆粕2509/m2509", "restore"}));
  });
  // The window's end destroys every dialog still open.
  EXPECT_TRUE(factory->windows[1].isNull());
  EXPECT_TRUE(factory->windows[2].isNull());
}

TEST_F(FrameWindow, TheNoteListPaneSitsAboveTheRowsAndTheEdgeLimitsFollowTheWindow) {
  QPointer<QWidget> notes;
  // Set before Run, which copies it into the services.
  createNoteList = [&](QWidget& parent) {
    // The parent owns the pane; the QPointer only watches it.
    notes = new QWidget(&parent);
    return notes.data();
  };
  Run([&](CDedizirezDlg& w) {
    ASSERT_TRUE(notes);
    EXPECT_EQ(w.m_wndNoteList, notes.data());
    // The frame gives the pane its control id itself, as the factory above sets none.
    EXPECT_EQ(ControlId(notes), 2009);
    // 1600 x 900, note lists 200 high above the three rows (75).
    EXPECT_EQ(notes->geometry(), QRect(1, 630, 1598, 195));
    // The edge fills the five pixels between the page area, which ends at 67 + 558 = 625, and the
    // note list, which starts at 630 and ends at 630 + 195 = 825, where the tab rows begin.
    EXPECT_EQ(w.m_edge->geometry(), QRect(0, 625, 1599, 5));
    EXPECT_EQ(w.m_wndPages->geometry(), QRect(32, 67, 1567, 558));
    EXPECT_EQ(w.GetEdgeMinY(), 267);
    EXPECT_EQ(w.GetEdgeMaxY(), 730);
    // The edge's drag leaves a new height; the layout takes it.
    w.SetPaneHeight(300);
    // Setting the height alone moves nothing. With 300 the strip starts at 825 - 300 = 525, and
    // the five pixels of the edge leave the pane at 530, 295 high.
    w.LayoutPanes();
    EXPECT_EQ(notes->geometry(), QRect(1, 530, 1598, 295));
  });
}

TEST_F(FrameWindow, MaximiseAndRestoreKeepTheRestoreFrame) {
  Run([&](CDedizirezDlg& w) {
    // The window opens on the work area; the restore frame is an eighth in from each side.
    ASSERT_EQ(w.geometry(), QRect(0, 0, 1600, 900));
    // In whole numbers 1600 / 8 = 200 and 900 / 8 = 112; the far edges are seven times that, 1400
    // and 784. The division drops the half pixel, so the bottom margin is 116 and not 112.
    EXPECT_EQ(w.m_rcDefault, (gdi::RECT{200, 112, 1400, 784}));
    // 15001 case 5 through the words: back to the restore frame, then the work area again.
    WindowBus::Instance().Send(&w, WindowMessage(WND_NOTIFY, 5));
    EXPECT_EQ(w.geometry(), QRect(0, 0, 1600, 900));  // no maximise peer in this test: unchanged
    w.ToggleMaximize();
    // RECT holds edges while QRect holds a size: 1400 - 200 = 1200 wide and 784 - 112 = 672 high.
    EXPECT_EQ(w.geometry(), QRect(200, 112, 1200, 672));
    w.ToggleMaximize();
    EXPECT_EQ(w.geometry(), QRect(0, 0, 1600, 900));
    EXPECT_EQ(w.m_rcDefault, (gdi::RECT{200, 112, 1400, 784}));  // filling the work area kept it
    // A double click on the menu band of the maximised window: 1440 x 780 centred.
    QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(300, 15));
    // The corner is at ((1600 - 1440) / 2, (900 - 780) / 2) = (80, 60). This frame does not come
    // from m_rcDefault, so a double click and ToggleMaximize restore to different places.
    EXPECT_EQ(w.geometry(), QRect(80, 60, 1440, 780));
    // The same frame as edges: 80 + 1440 = 1520 and 60 + 780 = 840.
    EXPECT_EQ(w.m_rcRestore, (gdi::RECT{80, 60, 1520, 840}));
    QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(300, 15));
    EXPECT_EQ(w.geometry(), QRect(0, 0, 1600, 900));
    // Below the band a double click is no caption's.
    QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(300, 40));
    EXPECT_EQ(w.geometry(), QRect(0, 0, 1600, 900));
    // The mouse at (3, 3) shows the diagonal arrow.
    QTest::mouseMove(&w, QPoint(3, 3));
    EXPECT_EQ(w.m_nBorderZone, 13);
    EXPECT_EQ(w.cursor().shape(), Qt::SizeFDiagCursor);
  });
}
