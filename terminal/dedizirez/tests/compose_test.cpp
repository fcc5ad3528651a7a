// The terminal's composition: every service the main window asks for is
// installed, or is one the window (or the part it hands the service to)
// gives itself, named here with what it gives. Each table holds every member
// of its service struct, so a member added to a struct and left out of the
// composition fails here until it is wired or named.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../compose.h"
#include "shell/logic.h"
#include "shell/order_dialog_host.h"
#include "testing/suite_test.h"
#include "../pane_windows.h"

namespace {

// The number of members of an aggregate: the longest brace list it takes.
struct AnyMember {
  template <class T>
  operator T() const;  // never called: only the initialisation's form counts
};
template <class T, class... Seen>
constexpr std::size_t MemberCount() {
  if constexpr (requires { T{Seen{}..., AnyMember{}}; })
    return MemberCount<T, Seen..., AnyMember>();
  else
    return sizeof...(Seen);
}

// A member as the composition leaves it: `installed` says whether it is set;
// `own` is null for a service the composition must install, else what gives
// the service when the composition leaves it empty.
struct Member {
  std::string name;
  bool installed;
  const char* own = nullptr;
};

template <class Struct>
void ExpectWired(const std::vector<Member>& members) {
  EXPECT_EQ(members.size(), MemberCount<Struct>()) << "the table names every member of the struct";
  for (const Member& m : members) {
    if (!m.own)
      EXPECT_TRUE(m.installed) << m.name << " is left empty";
    else
      EXPECT_FALSE(m.installed) << m.name << " is installed now: it is no longer the window's own (" << m.own << ")";
  }
}

constexpr const char* kValue = "a value, not a service";

class Composition : public ::testing::Test {
 protected:
  CDedizirezDlg::Services s = Dedizirez_ComposeMainWindow();
};

TEST_F(Composition, EveryServiceOfTheMainWindowIsInstalledOrTheWindowsOwn) {
  ExpectWired<CDedizirezDlg::Services>({
      {"startLogic", bool(s.startLogic)},
      {"releaseLogic", bool(s.releaseLogic)},
      {"createToolBar", bool(s.createToolBar), "the window's own toolbar"},
      {"savePages", bool(s.savePages)},
      {"saveAlertSettings", bool(s.saveAlertSettings)},
      {"loadAlertSettings", bool(s.loadAlertSettings)},
      {"cleanToolData", bool(s.cleanToolData)},
      {"saveFloatPosition", bool(s.saveFloatPosition), "the window saves the watched-contract window's place"},
      {"uploadConfig", bool(s.uploadConfig)},
      {"onTimer", bool(s.onTimer), "the timer services (timers) take timers 1 and 6006"},
      {"createPages", bool(s.createPages)},
      {"dispatchTick", bool(s.dispatchTick)},
      {"dispatchListQuote", bool(s.dispatchListQuote)},
      {"createPageTabs", bool(s.createPageTabs)},
      {"onShown", bool(s.onShown), "nothing waits for the window on screen"},
      {"timers", s.timers != nullptr},
      {"timerScale", false, kValue},
      {"words", s.words != nullptr},
      {"framePages", s.framePages != nullptr},
      {"tabRows", s.tabRows != nullptr},
      {"createNoteList", bool(s.createNoteList)},
      {"runNoteListTimers", bool(s.runNoteListTimers)},
      {"createAccountStrip", bool(s.createAccountStrip)},
      {"tradeEnv", bool(s.tradeEnv), "the trading core's environment"},
      {"pickContract", bool(s.pickContract)},
      {"quoteGroups", bool(s.quoteGroups), "the contract service's groups"},
      {"openTickerSelection", bool(s.openTickerSelection), "the menu bar's ticker picker"},
      {"menuBar", true},  // its members below
      {"floatContracts", true},  // below
      {"openAddress", bool(s.openAddress), "the desktop's opener"},
      {"orderDialogs", true},  // below
      {"onRestored", bool(s.onRestored)},
      {"playbackEnded", bool(s.playbackEnded)},
      {"commands", true},  // below
      {"navBar", true},    // below
  });
}

TEST_F(Composition, TheMembersOfTheMainWindowsPartsAreInstalledOrTheirOwn) {
  const OrderDialogHost::Services& o = s.orderDialogs;
  ExpectWired<OrderDialogHost::Services>({
      {"factory", o.factory != nullptr},
      {"subscribe", bool(o.subscribe)},
      {"release", bool(o.release)},
      {"screen", bool(o.screen), "the primary screen's work area"},
  });
  const CDlgMenu::Services& m = s.menuBar;
  constexpr const char* kWindow = "the main window's own (CreateMenuBar)";
  ExpectWired<CDlgMenu::Services>({
      {"fetchUserTime", bool(m.fetchUserTime)},
      {"isRealLogin", bool(m.isRealLogin)},
      {"loginAccount", bool(m.loginAccount)},
      {"riskText", bool(m.riskText)},
      {"closeTrade", bool(m.closeTrade)},
      {"setTradeEnv", bool(m.setTradeEnv)},
      {"modelsExist", bool(m.modelsExist)},
      {"releaseModels", bool(m.releaseModels)},
      {"knownCode", bool(m.knownCode)},
      {"subscriber", bool(m.subscriber), "the data service's subscriptions (ticker lists)"},
      {"rebuildPickerData", bool(m.rebuildPickerData)},
      {"execPicker", bool(m.execPicker), "the picker run modally"},
      {"displayName", bool(m.displayName)},
      {"version", bool(m.version)},
      {"runRiskSettings", bool(m.runRiskSettings)},
      {"runRealLogin", bool(m.runRealLogin), kWindow},
      {"closeQuickOrder", bool(m.closeQuickOrder), kWindow},
      {"sendToMain", bool(m.sendToMain), kWindow},
      {"postToMain", bool(m.postToMain), kWindow},
      {"menuCommand", bool(m.menuCommand), kWindow},
      {"minimiseMain", bool(m.minimiseMain), "the bar's parent window"},
      {"closeMain", bool(m.closeMain), "the bar's parent window"},
      {"timerScale", false, kValue},
      {"armTimers", false, kValue},
  });
  const CDlgNavigationBar::Services& n = s.navBar;
  ExpectWired<CDlgNavigationBar::Services>({
      {"onAccount", bool(n.onAccount)},
      {"runBrowser", bool(n.runBrowser), "the browser window run modally"},
      {"openAddress", bool(n.openAddress), "the desktop's opener"},
      {"customBrand", bool(n.customBrand), "the branding data"},
      {"scale", false, kValue},
  });
  const CDlgFloatSubContract::Services& f = s.floatContracts;
  ExpectWired<CDlgFloatSubContract::Services>({
      {"rebuildPickerData", bool(f.rebuildPickerData)},
      {"execPicker", bool(f.execPicker), "the picker run modally"},
      {"onChosen", bool(f.onChosen), "the main window's contract choice"},
      {"model", true},  // below
  });
  const WatchedContractsModel::Services& w = f.model;
  ExpectWired<WatchedContractsModel::Services>({
      {"nameOf", bool(w.nameOf), "the window's picker data"},
      {"codeOf", bool(w.codeOf), "the window's picker data"},
      {"lastQuote", bool(w.lastQuote)},
      {"knownCode", bool(w.knownCode)},
      {"priceText", bool(w.priceText)},
      {"tradeEnv", bool(w.tradeEnv)},
      {"subscriber", bool(w.subscriber)},
  });
  const MainWindowTimerServices& t = *s.timers;
  ExpectWired<MainWindowTimerServices>({
      {"hasServer", bool(t.hasServer)},
      {"readModalOptions", bool(t.readModalOptions)},
      {"contractExpired", bool(t.contractExpired)},
      {"deleteModalOption", bool(t.deleteModalOption)},
      {"createModal", bool(t.createModal)},
      {"runModal", bool(t.runModal)},
      {"refreshActiveTabs", bool(t.refreshActiveTabs)},
      {"destroyOpenDialogs", bool(t.destroyOpenDialogs)},
      {"startRealFromLoginFile", bool(t.startRealFromLoginFile)},
      {"realLoginState", bool(t.realLoginState)},
      {"loginAccount", bool(t.loginAccount)},
      {"setLoginCaption", bool(t.setLoginCaption), "the main window's own (the menu bar's login link)"},
      {"storeKeys", bool(t.storeKeys)},
      {"storeRows", bool(t.storeRows)},
      {"storeRowsAt", bool(t.storeRowsAt)},
      {"storeSpan", bool(t.storeSpan)},
      {"modelStartSpacingMs", false, kValue},
      {"realLoginPollMs", false, kValue},
      {"realLoginLimitMs", false, kValue},
  });
}

TEST_F(Composition, TheCommandsReachWhatTheyOpenOrTheWindowFillsThem) {
  const MainCommandServices& c = s.commands;
  constexpr const char* kWindow = "the main window's own (WindowCommandServices)";
  ExpectWired<MainCommandServices>({
      {"currentPage", bool(c.currentPage), kWindow},
      {"back", bool(c.back), kWindow},
      {"panelCmd", bool(c.panelCmd), kWindow},
      {"floatContractsExist", bool(c.floatContractsExist), kWindow},
      {"createFloatContracts", bool(c.createFloatContracts), kWindow},
      {"floatContractsShown", bool(c.floatContractsShown), kWindow},
      {"showFloatContracts", bool(c.showFloatContracts), kWindow},
      {"saveCurrentPage", bool(c.saveCurrentPage), kWindow},
      {"openQuickOrder", bool(c.openQuickOrder), kWindow},
      {"refreshCharts", bool(c.refreshCharts)},
      {"markIndicatorReload", bool(c.markIndicatorReload), kWindow},
      {"setGraphType", bool(c.setGraphType), kWindow},
      {"focusedGraphType", bool(c.focusedGraphType), kWindow},
      {"showCyclePanel", bool(c.showCyclePanel), kWindow},
      {"showCustomCycle", bool(c.showCustomCycle)},
      {"showToolBox", bool(c.showToolBox)},
      {"showDrawOrderPanel", bool(c.showDrawOrderPanel)},
      {"changeCycle", bool(c.changeCycle), kWindow},
      {"toggleSignals", bool(c.toggleSignals)},
      {"setToolbarImage", bool(c.setToolbarImage), kWindow},
      {"setSoundOn", bool(c.setSoundOn), kWindow},
      {"runManager", bool(c.runManager)},
      {"message", bool(c.message), kWindow},
      {"boundAccount", bool(c.boundAccount), kWindow},
      {"runRealLogin", bool(c.runRealLogin)},
      {"isRealLogin", bool(c.isRealLogin), kWindow},
      {"sendLoginCaption", bool(c.sendLoginCaption), kWindow},
      {"emitUiEvent", bool(c.emitUiEvent), "the program's event registry (UiEvent_Emit)"},
      {"openMarketPlayback", bool(c.openMarketPlayback), kWindow},
      {"quickOrderExists", bool(c.quickOrderExists)},
      {"enableQuickOrderPriceInput", bool(c.enableQuickOrderPriceInput)},
      {"launch", bool(c.launch), "File_OpenProgram"},
      {"userId", bool(c.userId), kWindow},
      {"foreignEdition", bool(c.foreignEdition), kWindow},
      {"showEvaluationRecords", bool(c.showEvaluationRecords), kWindow},
      {"runTradeRecords", bool(c.runTradeRecords)},
      {"runSettings", bool(c.runSettings)},
      {"showMessageCentre", bool(c.showMessageCentre), kWindow},
  });
}

// The windows the chart panes' menu commands open: the contract information
// reaches the contract service and the quotes.
TEST_F(Composition, TheChartPanesWindowsAreTheTerminalsWithTheirServices) {
  const auto* windows = dynamic_cast<const TerminalPaneWindows*>(&PaneWindows_Get());
  ASSERT_NE(windows, nullptr);
  const CCodeInfo::Services& c = windows->CodeInfoServices();
  ExpectWired<CCodeInfo::Services>({
      {"detail", bool(c.detail)},
      {"fee", bool(c.fee)},
      {"latestPrice", bool(c.latestPrice)},
      {"pickContract", bool(c.pickContract)},
  });
}

// What the terminal's own windows are handed: each installed, since a
// window given none reaches nothing (no orders, an empty account, no model
// started, no download).
std::vector<Member> WindowServiceTable(const DedizirezWindowServices& w) {
  return {
      {"noteTrade", w.noteTrade != nullptr},
      {"accounts", true},  // below
      {"autoTradeHost", w.autoTradeHost != nullptr},
      {"storePackages", bool(w.storePackages)},
  };
}

DedizirezWindowServices WindowServicesWithoutNoteTrade() {
  DedizirezWindowServices w = Dedizirez_ComposeWindowServices();
  w.noteTrade.reset();
  return w;
}

TEST(CompositionOfWindows, TheWindowsAreHandedEveryServiceTheyReach) {
  const DedizirezWindowServices w = Dedizirez_ComposeWindowServices();
  ExpectWired<DedizirezWindowServices>(WindowServiceTable(w));
  const AccountWindowSources& a = w.accounts;
  ExpectWired<AccountWindowSources>({
      {"account", bool(a.account)},
      {"realLogin", bool(a.realLogin)},
      {"money", bool(a.money)},
      {"userKey", bool(a.userKey)},
      {"scale", bool(a.scale)},
  });
}

// The words' peers before the window is made; the window's own join at its
// start (startLogic) and with the page window (createPages).
TEST_F(Composition, TheWordsReachEveryWindowTheyName) {
  ASSERT_NE(s.words, nullptr);
  const MainWindowPeers& p = s.words->Peers();
  constexpr const char* kStart = "made with the main window (startLogic)";
  ExpectWired<MainWindowPeers>({
      {"tabs", p.tabs != nullptr},
      {"pages", p.pages != nullptr, "made with the page window (createPages)"},
      {"orders", p.orders != nullptr, kStart},
      {"quickOrder", p.quickOrder != nullptr, kStart},
      {"alerts", p.alerts != nullptr, kStart},
      {"panel", p.panel != nullptr},
      {"replay", p.replay != nullptr},
      {"playback", p.playback != nullptr},
      {"store", p.store != nullptr, "the trading core's commentary store"},
      {"toggleMaximised", bool(p.toggleMaximised), kStart},
      {"refreshNoteLists", bool(p.refreshNoteLists)},
      {"destroyNoteDialogs", bool(p.destroyNoteDialogs)},
      {"refreshAccountStrip", bool(p.refreshAccountStrip)},
      {"pageBeforePlayback", bool(p.pageBeforePlayback)},
      {"mayTrade", bool(p.mayTrade)},
      {"queryCommission", bool(p.queryCommission)},
      {"isRealLogin", bool(p.isRealLogin)},
      {"userId", bool(p.userId)},
      {"loginAccount", bool(p.loginAccount)},
      {"setLoginCaption", bool(p.setLoginCaption), "the main window's own (the menu bar's login link)"},
      {"now", bool(p.now), "the computer's clock"},
      {"message", bool(p.message)},  // the words' own message box; the main window's from its start
      {"close", bool(p.close), kStart},
      {"lineOrders", bool(p.lineOrders)},
  });
}

// An order dialog that notes the contracts the words hand it.
class NotedDialog : public OrderDialog {
 public:
  explicit NotedDialog(std::vector<std::string>& noted) : m_noted(noted) {}
  QWidget& Window() override { return m_window; }
  void OnQuote(const ContractChoice& choice) override { m_noted.push_back("quote " + choice.code); }
  void SaveAndSetContract(const ContractChoice& choice) override { m_noted.push_back("playback " + choice.code); }
  void RestoreContract() override { m_noted.push_back("restore"); }

 private:
  QWidget m_window;
  std::vector<std::string>& m_noted;
};

class NotedDialogs : public OrderDialogFactory {
 public:
  std::unique_ptr<OrderDialog> Create(int, const OrderDlgRequest&, const std::string&) override {
    return std::make_unique<NotedDialog>(noted);
  }
  std::vector<std::string> noted;
};

// The logic module started as the main window starts it: the peers made
// with the window join the words, the order dialogs' the window's own host.
TEST_F(Composition, TheLogicsStartInstallsThePeersMadeWithTheMainWindow) {
  ASSERT_NE(s.words, nullptr);
  MainWindowPeers& p = s.words->Peers();
  ASSERT_EQ(p.orders, nullptr);
  ASSERT_EQ(p.quickOrder, nullptr);
  auto dialogs = std::make_shared<NotedDialogs>();
  CDedizirezDlg::Services own;
  own.orderDialogs.factory = dialogs;
  CDedizirezDlg window(std::move(own));
  // No quote adapter in an empty folder: the module's start ends early, the peers are made first.
  suitetest::TempDir noAdapter;
  LogicClass_Instance().SetAdapterFolder(noAdapter.path());
  EXPECT_FALSE(s.startLogic(window).empty());
  LogicClass_Instance().SetAdapterFolder("");
  EXPECT_NE(p.orders, nullptr);
  EXPECT_NE(p.quickOrder, nullptr);
  EXPECT_NE(p.alerts, nullptr);
  EXPECT_TRUE(p.close);
  EXPECT_TRUE(p.toggleMaximised);
  ASSERT_NE(p.orders, nullptr);
  // The words' orders reach the dialogs open in this window.
  OrderDlgRequest request;
  request.key = 7;
  request.code = "rb2505";
  window.OrderDialogs().OnOpenConditionDlgMsg(request, "");
  ASSERT_EQ(window.OrderDialogs().Count(), 1u);
  p.orders->OnQuote({"螺纹钢2505", "rb2505"});
  p.orders->SaveAndSetContract({"螺纹钢2505", "rb2505"});
  p.orders->RestoreContract();
  EXPECT_EQ(dialogs->noted, (std::vector<std::string>{"quote rb2505", "playback rb2505", "restore"}));
  window.OrderDialogs().CloseAll();
}

// The table itself: a service the composition leaves empty fails it, and a
// count that missed a member would let one through.
TEST(CompositionTable, AnEmptyServiceFailsAndTheMembersAreCounted) {
  struct Three {
    std::function<void()> a;
    std::shared_ptr<int> b;
    double c = 1.0;
  };
  static_assert(MemberCount<Three>() == 3);
  static_assert(MemberCount<OrderDialogHost::Services>() == 4);
  // A composition that leaves a window's service out fails.
  EXPECT_NONFATAL_FAILURE(ExpectWired<DedizirezWindowServices>(WindowServiceTable(WindowServicesWithoutNoteTrade())),
                          "noteTrade is left empty");
  EXPECT_NONFATAL_FAILURE(ExpectWired<Three>({{"a", false}, {"b", true}, {"c", false, kValue}}), "a is left empty");
  EXPECT_NONFATAL_FAILURE(ExpectWired<Three>({{"a", true}, {"b", true}}), "names every member");
}

}  // namespace
