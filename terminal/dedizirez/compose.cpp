// The terminal's wiring, in one list: the process-wide objects of the
// start-up list and every service the main window asks for, with who gives
// it. A service left empty is a part whose window is not built yet; the main
// window then keeps its placeholder.
#include "compose.h"

#include <QApplication>
#include <QPointer>

#include "shell/logic.h"
#include "strategyhost/modallist.h"
#include "tradeapi/records.h"
#include "trading/traderecord.h"
#include "workspace/chart_pane_object.h"
#include "workspace/custom_graph.h"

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
  // Timer 1's server checks, the reload of the last run, the real account
  // from the gateway login file and timer 6006's panel: the trading core,
  // the strategy host and the commentary store.
  services.timers = std::make_shared<MainWindowTimerServices>(Shell_DefaultTimerServices());
  // The page area: until the page window is built, one chart pane of the
  // default page (rbZL at one minute with K线), fed by the logic module's chart quotes.
  auto pane = std::make_shared<QPointer<CQRXCustomGraph>>();
  services.createPages = [pane](QWidget& parent) -> QWidget* {
    auto* graph = new CQRXCustomGraph(&parent);
    graph->LoadPageJson(ChartPaneObject_DefaultKline("rbZL"), 0);
    *pane = graph;
    return graph;
  };
  services.dispatchTick = [pane](const QuoteRecord& quote) {
    if (CQRXCustomGraph* graph = pane->data()) graph->revTick(quote);
  };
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

std::function<std::int64_t(const std::string& kind, const std::string& name)> Dedizirez_DriveCounter() {
  return [](const std::string& kind, const std::string& name) -> std::int64_t {
    std::int64_t n = 0;
    if (kind == "quotes") {
      for (QWidget* widget : QApplication::allWidgets())
        if (auto* graph = dynamic_cast<CQRXCustomGraph*>(widget); graph && graph->objectName().toStdString() == name)
          n += graph->QuotesReceived();
    } else if (kind == "fills") {
      std::vector<AutoTradeParam> models;
      Modal_GetAllData(models);
      for (const AutoTradeParam& model : models)
        if (model.strPolicyModel == name)
          n += static_cast<std::int64_t>(Trade_GetTradeRecord().GetRecords(Trade_GetPolicyName(model.nPolicyId)).size());
    }
    return n;
  };
}
