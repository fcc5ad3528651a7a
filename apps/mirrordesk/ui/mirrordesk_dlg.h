// CMirrordeskDlg: the copy-trading program's main window
// ("<product>跟单系统-<user>  [未登录]"). On the left the platform-account
// list (tab 123, grid 124) and the futures-account list (tab 125, grid 126),
// each row with its login state and a run/stop cell, and the profit curve
// below them; on the right the account tabs (130) over the order tabs (129).
// The five areas, the title, the 23:30 close and what a press on a list means
// are the plain rules of mirrordesk/logic/mirrordesk_window_logic.h; the
// engine is reached only through the services and the process-wide flags the
// timers poll. Enter and Esc do nothing. Window thread only.
#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/curvetip.h"
#include "mirrordesk/logic/mirrordesk_window_logic.h"
#include "panels/account_windows.h"

class CMFCTabCtrlEx;
class CNoteListEx;
class CQXCurveCtrlEx;
class QLabel;
class QPushButton;

// The flags the engine's threads and the login set and the window's timers test and clear.
struct MirrordeskFlags {
  std::atomic<bool> listRefresh{true};
  std::atomic<bool> detailRefresh{true};
  std::atomic<bool> mainLoggedIn{false};
  std::atomic<bool> contractReady{false};
};

// The rows the services give for the selected account's money curve: amount and seconds since 1970.
inline constexpr const char* kMirrordeskCurveTab = "盈亏曲线";

class CMirrordeskDlg : public QDialog {
 public:
  struct Services {
    std::string productTitle;  // "<product>跟单系统"
    MirrordeskFlags* flags = nullptr;
    // Seconds since 1970.
    std::function<std::int64_t()> now;
    // A line of the program's log under a function name.
    std::function<void(const char* function, const std::string& line)> log;
    // Opens the follow database and starts the engine; false: the database could not be opened.
    std::function<bool()> init;
    // Stops the engine's workers.
    std::function<void()> exit;
    // The two lists (0 platform accounts, 1 futures accounts) in the engine's order.
    std::function<std::array<std::vector<AccountListEntry>, 2>()> userLists;
    // True when the main account (the program's user) is logged in.
    std::function<bool()> mainLoggedIn;
    std::function<void(const std::string& id, bool pause)> setPause;
    // Runs (false) or stops (true) every account of a list.
    std::function<void(int list, bool pause)> setPauseAll;
    std::function<void(const std::string& id)> delUser;
    std::function<void(const std::string& id)> relogin;
    // The account dialog for a new account (true when one was added) or to change one.
    std::function<bool()> addAccount;
    std::function<void(const std::string& id)> changeAccount;
    std::function<void()> followSettings;
    std::function<void()> mainLogin;
    // The selected account was chosen (its details asked for).
    std::function<void(const std::string& id)> selected;
    // The rows of a detail tab for the selected account ("" none), without
    // their numbers; none: the headings only. `ask`: fetch what a server
    // holds afresh (the rows come later, with the detail flag raised).
    std::function<std::vector<std::vector<std::string>>(const std::string& tab, const std::string& selected, bool ask)>
        tabRows;
  };

  // Window ids of the controls the window creates.
  enum : int {
    kAddButton = 12001, kSettingsButton = 12002, kStartButton = 12003,
    kDeleteCommand = 12011, kChangeCommand = 12012, kReloginCommand = 12013,
    kQuarrixTab = 123, kQuarrixGrid = 124, kFuturesTab = 125, kFuturesGrid = 126, kCurve = 127,
    kInfoGrid = 128, kOrderTab = 129, kInfoTab = 130, kDetailLabel = 5,
  };

  CMirrordeskDlg(const std::string& userId, Services services, QWidget* parent = nullptr);
  ~CMirrordeskDlg() override;

  const MirrordeskWindowLogic& Logic() const { return m_logic; }
  CMoneyCurveOnlyDlg* MoneyCurve() const { return m_moneyCurve; }
  CNoteListEx* List(int list) const { return m_lists[list]; }
  QWidget* Area(int area) const;
  QPushButton* Button(int id) const;
  QLabel* DetailLabel() const { return m_label; }
  void RaiseWindow();
  // One tick of each timer (the timers call them; tests too).
  void OnSecondTimer();
  void OnDetailTimer();
  // A menu command on the account last right-clicked.
  void OnMenuCommand(int id);
  // The size the window opens with: 797 x 429 dialog units of its 9-point font.
  static QSize DialogSize();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void OnInitDialog();
  void MakeList(int list);
  void RefillList(int list);
  void LayoutAreas();
  void OnListPress(int list, int code, QPoint client);
  void OnTabButton(int id);
  void FillTab(CNoteListEx& grid, const std::string& tab, bool ask = true);
  // The selected account's money curve ("Curve", legend "盈亏曲线"; non-finite amounts skipped).
  void FillCurve(bool ask);
  // The money-curve window ("实时盈亏曲线") with the curve's points, shown.
  void ShowMoneyCurve();
  void OnAdd();
  void Destroy();

  std::string m_userId;
  Services m_services;
  MirrordeskWindowLogic m_logic;
  std::array<CMFCTabCtrlEx*, 2> m_listTabs{};
  std::array<CNoteListEx*, 2> m_lists{};
  CMFCTabCtrlEx* m_infoTab = nullptr;
  CMFCTabCtrlEx* m_orderTab = nullptr;
  CNoteListEx* m_infoGrid = nullptr;
  CNoteListEx* m_orderGrid = nullptr;
  CQXCurveCtrlEx* m_curve = nullptr;
  CurveTipThrottle m_curveTip;
  // The larger money-curve window, made at the first double click on the
  // curve and kept until the window goes; fed the curve's points at each.
  QPointer<CMoneyCurveOnlyDlg> m_moneyCurve;
  QLabel* m_label = nullptr;
  std::vector<QPushButton*> m_buttons;
  bool m_initialised = false;
  bool m_destroyed = false;
};
