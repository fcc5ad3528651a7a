// The main window's start-up timers, the reload of the last run, the
// real-account login state and the run-information panel's timer
// (CDedizirezDlg members declared in main_window.h), and the default services
// they use.
#include "shell/main_window_timers.h"

#include <QTimer>

#include "foundation/install.h"
#include "foundation/log.h"
#include "formula/public.h"
#include "gateways/hq_config.h"
#include "marketdata/contracts.h"
#include "shell/main_window.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "trading/commentary.h"
#include "trading/order_entry.h"
#include "trading/trade_db.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_window.h"
#include "ui/prompt.h"

namespace {

constexpr const char* kDataServerError = "数据服务器信息错误,请检查网络是否正常,并请关闭软件再重启.";
constexpr const char* kUserServerError = "用户信息服务器信息错误,请检查网络是否正常,并请关闭软件再重启.";
constexpr const char* kReloadNotice = "重新加载上次运行的策略,请注意参数是否正确!";

std::vector<std::string> SplitKeys(const std::string& text) {
  std::vector<std::string> keys;
  std::string key;
  for (const char c : text + ",") {
    if (c != ',') {
      key += c;
    } else if (!key.empty()) {
      keys.push_back(key);
      key.clear();
    }
  }
  return keys;
}

std::string Printf(const char* format, const std::string& a, const std::string& b) {
  const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
  std::string out(static_cast<std::size_t>(std::max(0, n)), '\0');
  std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str());
  return out;
}

}  // namespace

MainWindowTimerServices Shell_DefaultTimerServices() {
  MainWindowTimerServices s;
  s.hasServer = [](int kind) {
    std::string host;
    int port = 0;
    return File_GetSeverValue(host, port, kind) && !host.empty();
  };
  s.readModalOptions = [](std::vector<AutoTradeParam>& out, int env) { return Trade_ReadAllModalOption(out, env); };
  s.contractExpired = [](const std::string& code) {
    InstrumentDetailInfo info;
    CFuturesInstrumentInfo::GetCodeInfo(code, info);
    return info.isPass;
  };
  s.deleteModalOption = [](const AutoTradeParam& option) { Trade_DelModalOption(option); };
  s.createModal = [](AutoTradeParam& option) {
    TradeVar tv;
    tv.strCode = option.strCode;
    tv.strCodeChName = option.strCodeName;
    Trade_QryCommisionAndMargin(tv);
    return Modal_CreatModal(option);
  };
  s.runModal = [](int index, AutoTradeParam& option) {
    Trade_LoadPolicyTradeRecord(option.nPolicyId);
    // Without orders (HIS_DATA) from its start: started in its saved mode, its
    // worker would trade the first live quotes before the switch below.
    Modal_ChangeModal(index, 7, false);
    Modal_StartModal(index);
    Modal_ModifyModalVar(index, option.nModalLongPosition, option.nModalShortPosition,
                         option.dModalLongPositionAvgPrice, option.dModalShortPositionAvgPrice,
                         option.nLogicLongPosition, option.nLogicShortPosition, option.dLogicLongPositionAvgPrice,
                         option.dLogicShortPositionAvgPrice);
    // The stored row is written again in place: a second row of the same
    // model would make the next start create it twice.
    Trade_ModifyModalData(option);
    Modal_ChangeModal(index, 7, true);
  };
  s.startRealFromLoginFile = [] {
    HqLoginConfig config;
    if (!HqConfig_Read("CTP TRADE", config)) return false;
    TradeLoginInfo login;
    login.strFrontAddress = config.IP;
    login.strBrokerId = config.Port;
    login.strUserId = config.User;
    login.strPassword = config.Password;
    config.ClearPassword();
    Log_Default("CDedizirezDlg::OnTimer", "实盘账户%s按登录文件登录", login.strUserId.c_str());
    Trade_StartRealTrade(std::move(login));
    return true;
  };
  s.realLoginState = [] {
    LoginMessage message;
    std::string refused;
    while (Trade_PopLoginMessage(message)) refused = message.text;
    if (!refused.empty()) {
      Log_Default("CDedizirezDlg::OnTimer", "实盘登录失败:%s", refused.c_str());
      return -1;
    }
    return Trade_IsRealLogin() ? 1 : 0;
  };
  s.loginAccount = [] { return Trade_IsRealLogin() ? Trade_GetLoginAccount() : std::string(); };
  s.storeKeys = [] { return SplitKeys(Trade_GetCommentary().GetWatchListText()); };
  s.storeRows = [](int) {
    // The store keeps one view: the rows of every watched strategy.
    std::vector<CommentaryRow> rows;
    Trade_GetCommentary().GetWatchedRows(rows);
    return rows;
  };
  s.storeRowsAt = [](std::int64_t start) {
    std::vector<CommentaryRow> rows;
    Trade_GetCommentary().GetWatchedRowsAtTime(rows, start);
    return rows;
  };
  s.storeSpan = [] {
    std::int64_t time = 0;
    int index = 0;
    Trade_GetCommentary().GetSelectedBar(time, index);
    return std::pair<std::int64_t, std::int64_t>(time, index);
  };
  return s;
}

// ---- CDedizirezDlg: timer 1, the reload, 15005 and 4026, timer 6006 ----------------------

void CDedizirezDlg::OnServerCheckTimer() {
  KillTimer(kTimerServerCheck);
  MainWindowTimerServices& s = *m_services.timers;
  const char* fn = "CDedizirezDlg::OnTimer";
  const struct {
    int kind;
    const char* text;
  } checks[] = {{0, kDataServerError}, {1, kUserServerError}};
  for (const auto& check : checks) {
    if (s.hasServer && s.hasServer(check.kind)) continue;
    Log_Default(fn, "%s", check.text);
    Prompt_MessageBox(this, check.text, windowTitle().toStdString(), MB_OK);
  }
  Log_Default(fn, "启动定时检查是否有模型");
  ReRunModal(ENV_REAL_SIM);
  if (s.refreshActiveTabs) s.refreshActiveTabs(101);
  // The real account without its window: logged in from the gateway login
  // file when that names a user, then handled as the login window's messages.
  if (s.startRealFromLoginFile && s.startRealFromLoginFile()) {
    m_realLoginWaitedMs = 0;
    ArmTimer(kTimerRealLoginWait, s.realLoginPollMs, false);
  }
}

void CDedizirezDlg::OnRealLoginWaitTimer() {
  MainWindowTimerServices& s = *m_services.timers;
  const int state = s.realLoginState ? s.realLoginState() : -1;
  m_realLoginWaitedMs += s.realLoginPollMs;
  if (state == 0 && m_realLoginWaitedMs < s.realLoginLimitMs) return;
  KillTimer(kTimerRealLoginWait);
  if (state != 1) {
    Log_Default("CDedizirezDlg::OnTimer", "实盘账户未能登录");
    return;
  }
  OnHandleLoginOut(2);
  OnTradeLoginMsg();
}

bool CDedizirezDlg::ReRunModal(int env) {
  MainWindowTimerServices& s = *m_services.timers;
  const char* fn = "CDedizirezDlg::ReRunModal";
  std::vector<AutoTradeParam> options;
  if (s.readModalOptions) s.readModalOptions(options, env);
  if (options.empty()) {
    Log_Default(fn, "==============重新加载策略模型结束==============");
    return true;
  }
  Log_Default(fn, ">>>>>>>>>>>>>>>重新加载策略模型>>>>>>>>>>>>");
  Prompt_MessageBox(this, kReloadNotice, windowTitle().toStdString(), MB_OK);
  // The models start one per tick of the start timer, in the order read.
  m_reloads.push_back(Reload{env, std::move(options), 0});
  if (!TimerArmed(kTimerModelStart)) {
    ArmTimer(kTimerModelStart, s.modelStartSpacingMs, false);
    OnModelStartTimer();  // the first at once, the next after the pause
  }
  return true;
}

void CDedizirezDlg::OnModelStartTimer() {
  MainWindowTimerServices& s = *m_services.timers;
  const char* fn = "CDedizirezDlg::ReRunModal";
  while (!m_reloads.empty() && m_reloads.front().next >= m_reloads.front().options.size()) {
    Log_Default(fn, "==============重新加载策略模型结束==============");
    m_reloads.pop_front();
  }
  if (m_reloads.empty()) {
    KillTimer(kTimerModelStart);
    return;
  }
  Reload& reload = m_reloads.front();
  AutoTradeParam& option = reload.options[reload.next++];
  if (s.contractExpired && s.contractExpired(option.strCode)) {
    Prompt_MessageBox(this, Printf("%s已经过期,%s模型无法生成.", option.strCode, option.strPolicyModel),
                      windowTitle().toStdString(), MB_OK);
    if (s.deleteModalOption) s.deleteModalOption(option);
  } else {
    option.nModelFlag = 0;
    const int index = s.createModal ? s.createModal(option) : -1;
    if (index == -1) {
      Prompt_MessageBox(this, option.strPolicyModel + "指标不存在,请确认!", windowTitle().toStdString(), MB_OK);
      if (s.deleteModalOption) s.deleteModalOption(option);
    } else if (index == -2) {
      Prompt_MessageBox(this, option.strPolicyModel + "策略指标的版本不一致,请重新编译指标!",
                        windowTitle().toStdString(), MB_OK);
    } else if (index < 0) {
      // The same model runs already (a second reload of one environment): not started twice.
      Log_Default(fn, "策略模型%s已在运行(%d)", option.strPolicyModel.c_str(), index);
    } else {
      if (s.runModal) s.runModal(index, option);
    }
  }
  // The closing line comes with the last option, not a tick later.
  if (reload.next >= reload.options.size()) OnModelStartTimer();
}

int CDedizirezDlg::OnHandleLoginOut(int state) {
  Log_Default("CDedizirezDlg::OnHandleLoginOut", "实盘退出处理");
  MainWindowTimerServices* s = m_services.timers.get();
  if (!s) return 1;
  if (state == 2) ReRunModal(ENV_REAL);
  if (s->refreshActiveTabs) s->refreshActiveTabs(101);
  if (s->destroyOpenDialogs) s->destroyOpenDialogs();
  return 1;
}

int CDedizirezDlg::OnTradeLoginMsg() {
  MainWindowTimerServices* s = m_services.timers.get();
  const std::string account = s && s->loginAccount ? s->loginAccount() : std::string();
  m_strLoginCaption = MainWindow_LoginCaption(account);
  if (s && s->setLoginCaption) s->setLoginCaption(m_strLoginCaption);
  return 0;
}

void CDedizirezDlg::OnPanelTimer() {
  MainWindowTimerServices& s = *m_services.timers;
  RunInfoPanel* panel = m_pLoadCfgDlg.get();
  if (!panel) return;
  m_vecPanelKeys = s.storeKeys ? s.storeKeys() : std::vector<std::string>{};
  panel->m_vecKeys = m_vecPanelKeys;
  const auto hand = [&](std::vector<std::vector<std::string>> rows) {
    m_vecPanelRows = std::move(rows);
    panel->m_vecRows = m_vecPanelRows;
    panel->m_bRowsChanged = true;
  };
  if (panel->m_bRefreshRequested) {
    hand(s.storeRows ? s.storeRows(0) : std::vector<std::vector<std::string>>{});
    panel->m_bRefreshRequested = false;
  } else if (panel->m_nRequestedSelection != -1) {
    hand(s.storeRows ? s.storeRows(panel->m_nRequestedSelection) : std::vector<std::vector<std::string>>{});
    panel->m_nRequestedSelection = -1;
  } else if (s.storeSpan) {
    const auto span = s.storeSpan();
    if (span != m_panelSpan) {
      hand(s.storeRowsAt ? s.storeRowsAt(span.first) : std::vector<std::vector<std::string>>{});
      m_panelSpan = span;
    }
  }
}
