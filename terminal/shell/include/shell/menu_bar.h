// CDlgMenu: the main window's top strip, standing in for its caption. It
// paints the dark strip with the logo and the title line (display name, the
// user time fetched from the business web server, the version), carries the
// minimise, maximise and close buttons and three links: the risk-control text
// (the risk settings), "盯盘" (command 3005) and the trading login ("登陆交易",
// or "账号：" and the account, which logs out). It owns the ticker contracts:
// checked and subscribed at its start, changed through the multi-contract
// picker (at most 13).
//
// Window thread, except the user-time request, which runs on a worker the bar
// owns and hands its reply back as a queued call; the bar joins it when it
// goes. What the bar reaches outside itself comes in as Services.
#pragma once

#include <QPointer>
#include <QWidget>

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/window_message.h"
#include "shell/menu_bar_rules.h"
#include "ticker/risk_notice.h"
#include "ticker/ticker_lists.h"
#include "ui/contract_pick.h"

class CHyperLink;
class CPublicColorButton;
class CSelectHYDlg;
class ContractPickerData;
class QTimer;

class CDlgMenu : public QWidget {
 public:
  // Timer ids: 1 the trading-login link (5000 ms), 2 the risk notice (1000 ms).
  enum TimerId { kTimerLogin = 1, kTimerRisk = 2 };
  // Control ids of the buttons and links.
  enum ControlId {
    kClose = 2001, kMaximise = 2002, kMinimise = 2003,
    kHelp1 = 1236, kHelp2 = 1237, kLogin = 1238, kWatch = 1239, kRisk = 1240,
  };
  static constexpr int kTickerMaximum = 13;

  struct Services {
    // The reply of "User/GetUserTime.ashx?AppKey=<user>" (worker thread; ""
    // when nothing came; `stop` is asked when the bar goes, which then waits
    // for the call). Live: the business web server.
    std::function<std::string(const std::string& userId, std::stop_token stop)> fetchUserTime;
    // The trading core (live: Trade_IsRealLogin, Trade_GetLoginAccount,
    // Trade_GetRiskControlText, Trade_CloseTrade, TradeSetEnv).
    std::function<bool()> isRealLogin;
    std::function<std::string()> loginAccount;
    std::function<std::string()> riskText;
    std::function<void()> closeTrade;
    std::function<void(int env)> setTradeEnv;
    // The strategy host: whether any model exists, and their release (Modal_*).
    std::function<bool()> modelsExist;
    std::function<void()> releaseModels;
    // The contract table knows the code (live: the contract service).
    std::function<bool(const std::string& code)> knownCode;
    // The ticker subscriptions (default: the data service's cached quotes).
    TopCodeSubscriber subscriber;
    // The picker's data (live: rebuilt from the contract service).
    std::function<void(ContractPickerData&)> rebuildPickerData;
    // Runs the ticker picker, already filled, and returns its end code
    // (default: exec()). Tests act in it instead.
    std::function<int(CSelectHYDlg&)> execPicker;
    // The title's parts (live: the account data's 显示名称, the soft version).
    std::function<std::string()> displayName;
    std::function<std::string()> version;
    // The windows the links run: the risk settings (1240) and the real-account
    // login (1238 while logged out). Null: nothing opens.
    std::function<void()> runRiskSettings;
    std::function<void()> runRealLogin;
    // The quick-order box closed and forgotten by the main window (log-out).
    std::function<void()> closeQuickOrder;
    // Messages to the main window: sent (default: the bus, to the parent),
    // posted (default: the bus, queued), a command (3005; null: nothing).
    std::function<void(const WindowMessage&)> sendToMain;
    std::function<void(const WindowMessage&)> postToMain;
    std::function<void(int id)> menuCommand;
    // The main window minimised and closed (defaults: the parent's own).
    std::function<void()> minimiseMain;
    std::function<void()> closeMain;
    // Timer periods are multiplied by this; false leaves the timers unarmed
    // (a test ticks them by OnTimer).
    double timerScale = 1.0;
    bool armTimers = true;

    // The services over the trading core, the strategy host, the contract
    // service and the business web server, as the program's composition gives
    // them (the windows and the messages stay empty). A bar given none of
    // them does nothing outside itself.
    static Services Live();
  };

  CDlgMenu(QWidget* parent, Services services);
  ~CDlgMenu() override;

  // Sets the trading-login link's text when it differs, then lays the bar out.
  void SetTradeLinkText(const std::string& text);
  // The ticker picker (command 5000, F3): filled with the stored tickers, at
  // most 13; a confirmed choice is applied (TopCode_ApplySelection).
  void OpenTickerPicker();
  // Timer 1: the login link follows the real login; timer 2: the risk notice.
  void OnTimer(int id);
  // The links' and buttons' actions.
  void ToggleTradeLogin();
  void OnBtnClose();
  void OnBtnMax();
  void OnBtnMin();
  void OnRiskLink();
  void OnWatchLink();

  // What the bar shows (tests).
  std::string TitleLine() const;
  const std::string& UserTime() const { return m_strUserTime; }
  const std::string& LogoPath() const { return m_strLogoPath; }
  CHyperLink* Link(int id) const;
  CPublicColorButton* Button(int id) const;
  gdi::COLORREF RiskColour() const { return m_riskBlink.Colour(); }
  const std::vector<ContractNameCode>& Tickers() const { return m_tickers; }
  bool TimerArmed(int id) const;
  // Waits for nothing: true once the user-time reply was taken in.
  bool UserTimeArrived() const { return m_bUserTimeArrived; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Mouse presses are left to the main window: the bar is its caption band.
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnInitDialog();
  void Layout();
  void FitLink(int id);
  // A confirmed choice was applied; `saved` false: the file was not written (told to the user).
  void OnTickersChosen(const std::vector<ContractNameCode>& pairs, bool saved);
  void SendToMain(const WindowMessage& m);
  void PostToMain(const WindowMessage& m);

  Services m_services;
  std::string m_strUserTime;
  bool m_bUserTimeArrived = false;
  std::string m_strLogoPath;
  std::map<int, CPublicColorButton*> m_buttons;
  std::map<int, CHyperLink*> m_links;
  std::map<int, QTimer*> m_timers;
  std::unique_ptr<ContractPickerData> m_pickerData;
  std::vector<ContractNameCode> m_tickers;
  RiskNoticeBlink m_riskBlink;
  int m_nLeftmostRepaint = INT_MAX;
  // Last: joined (stop asked first) before anything above goes.
  std::jthread m_userTimeWorker;
};
