// The terminal's wiring, in one list: the process-wide objects of the
// start-up list and every service the main window asks for, with who gives
// it. A service left empty is a part whose window is not built yet; the main
// window then keeps its placeholder.
#include "compose.h"

#include <QPointer>

#include "foundation/log.h"
#include "picker/select_contract_dlg.h"
#include "shell/logic.h"
#include "shell/main_window_steps.h"
#include "trading/orderentry.h"
#include "trading/tradeenv.h"
#include "shell/settings_files.h"
#include "workspace/custom_graph.h"
#include "workspace/tool_data_cleanup.h"
#include "workspace/page_window.h"
#include "workspace/graph_pane_factory.h"
#include "list_pane_factory.h"
#include "quotelist/quote_scheme.h"
#include "quotelist/user_sel.h"

void Dedizirez_ComposeStartupRows(StartupRows& rows) {
  // The shell's own rows and those of the services below it: the crash
  // handler (7), the logic module (9), the strategy ids (12), the message
  // log (17), market data and trading (19).
  Shell_AddStartupRows(rows);
}

CDedizirezDlg::Services Dedizirez_ComposeMainWindow() {
  CDedizirezDlg::Services services;
  // The logic module starts with the main window and is released at its close.
  services.startLogic = [](CDedizirezDlg& window) { return LogicClass_Instance().Logic_Init(&window); };
  services.releaseLogic = [] { LogicClass_Instance().Logic_Local_Release(); };
  // The page area: the page window with the terminal's chart panes; once the
  // colours are loaded it reads the user's pages and the page tabs show them.
  // The logic module's chart and list quotes reach it on the window thread.
  auto page = std::make_shared<QPointer<CQRXWnd>>();
  services.createPages = [page](QWidget& parent) -> QWidget* {
    auto* window = new CQRXWnd(&parent, std::make_shared<QuoteListPaneFactory>([](const std::vector<std::string>& codes) {
      LogicClass_Instance().Logic_SubscribeListCodes(codes);
    }));
    *page = window;
    return window;
  };
  services.createPageTabs = [page](QWidget& parent) -> QWidget* {
    CQRXWnd* window = page->data();
    if (window == nullptr) return nullptr;
    // The quote lists' colours of the chosen scheme and the watch list, before the first page is built.
    QuoteSchemeColors::Load(Shell_ColorSchemePath());
    UserSel_Load();
    window->WorkSpace().ReadWorkSpaceList();
    window->RebuildPanes();
    return new CPageTabBar(*window, &parent);
  };
  services.dispatchTick = [page](const QuoteRecord& quote) {
    if (CQRXWnd* window = page->data()) window->DispatchTick(quote);
  };
  services.dispatchListQuote = [page](const QuoteRecord& quote) {
    if (CQRXWnd* window = page->data()) window->DispatchQuoteToLists(quote);
  };
  // At close: the current page, then the page list.
  services.savePages = [page] {
    if (CQRXWnd* window = page->data()) {
      window->WorkSpace().SaveWorkSpace(false);
      window->WorkSpace().SaveWorkSpaceList();
    }
  };
  // The type-ahead: a letter opens the contract picker searched for it
  // (outside history playback); the chosen contract goes to the focused chart.
  services.onLetterKey = [page](int key) {
    if (Trade_GetTradeEnv() == ENV_HIS_SIM) return false;
    CSelectContractDlg picker(1, false, true);
    picker.SetInitialKey(key);
    if (picker.exec() != QDialog::Accepted) return true;
    const std::string code = picker.GetSelectedContract().code;
    Log_Default("CDedizirezDlg", "选择合约 %s", code.c_str());
    CQRXWnd* window = page->data();
    if (CQRXCustomGraph* graph = window != nullptr ? window->FocusedGraph() : nullptr) {
      graph->ChangeContract(code);
      Log_Default("CDedizirezDlg", "图表合约 %s", graph->m_graph.m_instr.contractCode.c_str());
    }
    return true;
  };
  // The alert engine's settings files: read at the set-up, written at the close.
  services.loadAlertSettings = [] {
    LoadWarnSettings();
    LoadRadarSettings();
  };
  services.saveAlertSettings = [] {
    SaveWarnSettings();
    SaveRadarSettings();
  };
  // The drawings of the chart panes: files of expired contracts or with nothing drawn go.
  services.cleanToolData = [] { CleanToolDataFiles(); };
  return services;
}

CQRXLoaderDlg::Services Dedizirez_ComposeLogin() {
  CQRXLoaderDlg::Services services;
  // The login-time initialisation of the trading logic runs on the loader
  // thread once the pre-load ended: the user's databases, the trading module
  // and the K-line store (false when one of them could not be made ready).
  services.flow.preInit = [] { return LoginPreInit(); };
  // Every other service is the system's own: the login page and the login
  // service of the business web server, the process table, the cloud restore.
  return services;
}
