// The main window's words: page tabs, tools, templates, notifications,
// chart notices and the login caption, each handed to the window it is for.
#include "shell/main_window_words.h"

#include "shell/playback_commands.h"

#include <algorithm>
#include <chrono>

#include "chart/chart_host.h"
#include "foundation/log.h"
#include "trading/commentary.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

using ContractPair = std::pair<std::string, std::string>;

int IndexOf(const std::vector<std::string>& names, const std::string& name) {
  const auto at = std::find(names.begin(), names.end(), name);
  return at == names.end() ? -1 : static_cast<int>(at - names.begin());
}

}  // namespace

std::string MainWindow_LoginCaption(const std::string& account) {
  return account.empty() ? "登陆交易" : "账号：" + account;
}

// ---- the words -------------------------------------------------------------------------------

MainWindowWords::MainWindowWords(MainWindowPeers peers) : m_peers(std::move(peers)) {
  if (!m_peers.message) {
    m_peers.message = [](const std::string& text) { Prompt_MessageBox(nullptr, text, "", MB_ICONEXCLAMATION); };
  }
}

CommentaryClass& MainWindowWords::Store() { return m_peers.store ? *m_peers.store : Trade_GetCommentary(); }

std::intptr_t MainWindowWords::Handle(const WindowMessage& m) {
  switch (m.message) {
    case WND_PAGE_TO_MAIN: return OnPageWord(m.word, m);
    case WND_TOOLBOX_TOOL: return OnToolBox(m.code);
    case WND_TEMPLATE_PICKED: return OnTemplate(m);
    case WND_NOTIFY: return OnNotify(m.code, m);
    case WND_CHART_NOTICE: return OnChartNotice(m);
    case WND_TRADE_LOGIN: return OnTradeLogin();
    case PlaybackCommands::kMessage: return m_peers.playback ? m_peers.playback->Handle(m) : 0;
    case WND_PROCESS_NOTICE: OnProcessNotice(static_cast<int>(m.code)); return 0;
    case WND_DRAW_ORDER:
    case WND_MAIN_WORDS: return m_peers.lineOrders ? m_peers.lineOrders(m) : 0;
    default: return 0;
  }
}

// ---- 1135: the page window's words ------------------------------------------------------------

void MainWindowWords::ApplySelectionRule() {
  MainTabRows* tabs = m_peers.tabs.get();
  if (tabs && tabs->SelectedListTab() >= 0) tabs->SelectPageTab(-1);
}

std::intptr_t MainWindowWords::OnPageWord(const std::string& word, const WindowMessage& m) {
  MainTabRows* tabs = m_peers.tabs.get();
  MainPageWindow* pages = m_peers.pages.get();
  const std::string* text = m.Payload<std::string>();
  if (word == "ADDTIME") {
    QObject* chart = nullptr;
    if (auto* const* object = m.Payload<QObject*>()) chart = *object;
    if (chart && pages) pages->RecomputePlaybackChart(chart);
    return 0;
  }
  if (word == "TRADER_MSG") {
    const std::string code = text ? *text : std::string();
    if (m_peers.mayTrade && !m_peers.mayTrade(code)) {
      if (m_peers.message) m_peers.message(kLimitedText);
      return 0;
    }
    OpenQuickOrder();
    if (m_peers.queryCommission) m_peers.queryCommission(code);
    return 0;
  }
  std::intptr_t result = 0;
  if (word == "ADDTAB" && text && tabs && pages) {
    // The page store has appended the name already.
    const int at = std::max(0, static_cast<int>(pages->ShownPages().size()) - 1);
    tabs->InsertPageTab(at, *text);
    tabs->SelectPageTab(at);
    if (tabs->SelectedListTab() >= 0 && *text != kPlaybackPage) {
      tabs->SelectPageTab(-1);
    } else {
      tabs->SelectListTab(-1);
    }
    result = 1;
  } else if (word == "DEL_SHOW" && text) {
    result = HideShownPage(*text);
  } else if (word == "ADD_SHOW" && text && tabs && pages) {
    if (IndexOf(pages->AllPages(), *text) >= 0) {
      tabs->InsertPageTab(tabs->PageTabCount(), *text);
      std::vector<std::string> shown = pages->ShownPages();
      shown.push_back(*text);
      pages->SetShownPages(std::move(shown));
      result = 1;
    }
  } else if (word == "MOVE_SHOW" && tabs && pages) {
    const int selected = tabs->SelectedPageTab();
    const std::string remembered = selected >= 0 ? tabs->PageTabText(selected) : std::string();
    while (tabs->PageTabCount() > 0) tabs->DeletePageTab(0);
    const std::vector<std::string> shown = pages->ShownPages();
    for (std::size_t i = 0; i < shown.size(); ++i) tabs->InsertPageTab(static_cast<int>(i), shown[i]);
    const int at = std::max(0, IndexOf(shown, remembered));
    if (!shown.empty()) {
      tabs->SelectPageTab(at);
      pages->SwitchToPage(shown[at]);
    }
    result = 1;
  } else if (word == "MODIFYNAME_SHOW" && tabs && pages) {
    const int selected = tabs->SelectedPageTab();
    while (tabs->PageTabCount() > 0) tabs->DeletePageTab(0);
    const std::vector<std::string> shown = pages->ShownPages();
    for (std::size_t i = 0; i < shown.size(); ++i) tabs->InsertPageTab(static_cast<int>(i), shown[i]);
    if (selected < static_cast<int>(shown.size())) tabs->SelectPageTab(selected);
    result = 1;
  }
  ApplySelectionRule();
  return result;
}

std::intptr_t MainWindowWords::HideShownPage(const std::string& name) {
  MainTabRows* tabs = m_peers.tabs.get();
  MainPageWindow* pages = m_peers.pages.get();
  if (!tabs || !pages) return 0;
  std::vector<std::string> shown = pages->ShownPages();
  const int at = IndexOf(shown, name);
  if (at < 0) {
    ApplySelectionRule();
    return 0;
  }
  shown.erase(shown.begin() + at);
  pages->SetShownPages(shown);
  const int selected = tabs->SelectedPageTab();
  int tab = -1;
  for (int i = 0; i < tabs->PageTabCount(); ++i) {
    if (tabs->PageTabText(i) == name) tab = i;
  }
  if (tab >= 0 && tab == selected) {
    if (name == kPlaybackPage) {
      // The playback page closes: back to the page shown before it.
      const std::string before = m_peers.pageBeforePlayback ? m_peers.pageBeforePlayback() : std::string();
      tabs->DeletePageTab(tab);
      const int back = IndexOf(shown, before);
      if (tabs->PageTabCount() > 0) tabs->SelectPageTab(std::max(0, back));
      if (back >= 0) {
        pages->SwitchToPage(before);
      } else if (!shown.empty()) {
        pages->SwitchToPage(shown.front());
      }
    } else {
      tabs->DeletePageTab(tab);
      tabs->SelectListTab(-1);
      if (tabs->PageTabCount() > 0) {
        tabs->SelectPageTab(0);
        pages->SwitchToPage(tabs->PageTabText(0));
      } else {
        tabs->SelectPageTab(-1);
      }
    }
  } else if (tab >= 0) {
    tabs->DeletePageTab(tab);
  }
  ApplySelectionRule();
  return 1;
}

// ---- 2027, 2028 ----------------------------------------------------------------------------

std::intptr_t MainWindowWords::OnToolBox(std::intptr_t code) {
  MainPageWindow* pages = m_peers.pages.get();
  if (!pages) return 0;
  // The signal modes of tool codes 22 ... 27, in code order.
  static constexpr int kSignalOfCode[] = {100, 103, 101, 102, 105, 104};
  if (code >= 0 && code <= 19) {
    pages->SetDrawTool(static_cast<int>(code));
  } else if (code == 20) {
    pages->SetDeleteDrawnItem();
  } else if (code == 21) {
    pages->DeleteFocusedDrawings();
  } else if (code >= 22 && code <= 27) {
    pages->EnterSignalMode(kSignalOfCode[code - 22]);
  }
  return 0;
}

std::intptr_t MainWindowWords::OnTemplate(const WindowMessage& m) {
  if (m.word == "ADDTEMPLATE" && m_peers.pages) m_peers.pages->NewPageFromTemplate(static_cast<int>(m.code));
  return 1;
}

// ---- 15001 ----------------------------------------------------------------------------------

std::intptr_t MainWindowWords::OnNotify(std::intptr_t code, const WindowMessage& m) {
  MainPageWindow* pages = m_peers.pages.get();
  MainOrderDialogs* orders = m_peers.orders.get();
  switch (code) {
    case 1:
      if (const auto* cycle = m.Payload<CycleChoice>(); cycle && pages) {
        pages->ChangeFocusedGraphCycle(cycle->count, cycle->unitSeconds);
      }
      break;
    case 5:
      if (m_peers.toggleMaximised) m_peers.toggleMaximised();
      break;
    case 6:
      if (m_peers.refreshNoteLists) m_peers.refreshNoteLists(100);
      break;
    case 12:
      if (const auto* contract = m.Payload<ContractPair>()) {
        if (!contract->second.empty() && pages) pages->ChangeFocusedGraphContract(contract->second);
        if (orders && (!m_peers.mayTrade || m_peers.mayTrade(contract->second))) orders->OnQuote(*contract);
      }
      break;
    case 13:
      if (const auto* contract = m.Payload<ContractPair>(); contract && orders) orders->SaveAndSetContract(*contract);
      break;
    case 14:
      if (orders) orders->RestoreContract();
      if (m_peers.quickOrder && m_peers.quickOrder->Exists()) m_peers.quickOrder->RestoreAndHide();
      break;
    case 21:
      if (const auto* text = m.Payload<std::string>(); text && m_peers.replay) {
        if (*text == kMarketPlayback) {
          m_peers.replay->OpenMarketPlayback();
          m_bMarketPlaybackOpen = true;
        } else {
          const std::string user = m_peers.userId ? m_peers.userId() : std::string();
          if (m_peers.replay->LaunchReplay(user) < 32 && m_peers.message) m_peers.message(kReplayFailedText);
        }
      }
      break;
    case 24:
      if (const auto* kind = m.Payload<int>(); kind && m_peers.alerts) {
        MainAlertList& list = *m_peers.alerts;
        list.Create();
        if (!list.IsMinimised()) {
          list.SetShown(*kind != 3);
          const std::int64_t now = m_peers.now ? m_peers.now()
                                               : std::chrono::duration_cast<std::chrono::seconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count();
          if (now - m_lastAlertTime > 2) list.BringToFront();
          m_lastAlertTime = now;
        }
        list.TakeAlert(*kind);
      }
      break;
    case 26:
      if (m_peers.refreshAccountStrip) m_peers.refreshAccountStrip();
      break;
    case 29:
      if (pages) pages->ManagePages();
      break;
    case 30:
      if (const auto* source = m.Payload<RunInfoSource>()) {
        MainRunInfoPanel* panel = m_peers.panel.get();
        if (!m_bHavePanelSource || !(*source == m_panelSource)) {
          m_panelSource = *source;
          m_bHavePanelSource = true;
          if (panel && panel->Exists()) panel->ClearRows();
        }
        Store().SelectRecord(source->policyId, source->name);
        if (panel) {
          if (!panel->Exists()) panel->Create();
          panel->ShowText(Store().GetText());
        }
      }
      break;
    case 36:
      if (m_peers.destroyNoteDialogs) m_peers.destroyNoteDialogs();
      break;
    case 38:
      if (pages) pages->InvalidateGraphPanes();
      break;
    default: break;
  }
  return 0;
}

// ---- 17000, 4026, the close request --------------------------------------------------------

std::intptr_t MainWindowWords::OnChartNotice(const WindowMessage& m) {
  const ChartNotice* notice = m.Payload<ChartNotice>();
  if (m.code == kNoticeCursorTime) {
    const CursorTimePair* times = notice ? std::get_if<CursorTimePair>(&notice->record) : nullptr;
    if (times) Store().SetSelectedBar(times->barTime, 0, times->nextBarTime);
  } else if (m.code == kNoticeIndicatorList) {
    const IndicatorNotice* record = notice ? std::get_if<IndicatorNotice>(&notice->record) : nullptr;
    if (record && !record->indicatorKeys.empty()) Store().PutText(record->indicatorKeys);
  }
  return 1;
}

std::intptr_t MainWindowWords::OnTradeLogin() {
  const std::string account = m_peers.loginAccount ? m_peers.loginAccount() : std::string();
  if (m_peers.setLoginCaption) m_peers.setLoginCaption(MainWindow_LoginCaption(account));
  return 0;
}

void MainWindowWords::OnProcessNotice(int code) {
  if (code == kCloseRequest && m_peers.close) m_peers.close();
}

bool MainWindowWords::Listen(const std::string& name, QObject* window, std::string& error, const std::string& folder) {
  m_listener.reset();  // one socket per name: the old one goes first
  auto listener = std::make_unique<MainWindowNoticeListener>(name, window, error, folder);
  if (!listener->Listening()) return false;
  m_listener = std::move(listener);
  return true;
}

void MainWindowWords::OpenQuickOrder() {
  MainQuickOrder* box = m_peers.quickOrder.get();
  const auto realLogin = [this] { return m_peers.isRealLogin && m_peers.isRealLogin(); };
  if (!realLogin() && !m_bMarketPlaybackOpen && box) box->RunRealLogin();
  if ((realLogin() || m_bMarketPlaybackOpen) && box) box->Show();
}
