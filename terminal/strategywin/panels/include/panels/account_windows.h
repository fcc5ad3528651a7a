// The account strip along the main window's bottom (CBottomAccInfoDlg) and
// the process's one money curve window (CMoneyCurveDlg). Both show what
// AccountStripTexts and MoneyCurveModel compute; window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "panels/account_texts.h"
#include "panels/run_panel_model.h"

class CNoteListEx;
class CQXCurveCtrlEx;
class QComboBox;
class QLabel;
class QPushButton;

// What the two windows read: the account summary, the real-account login
// state, the money service and the user key of its server refresh. The
// program's composition hands in the trading core's (TradingCore); a window
// given none shows an empty account, no login and no curve.
struct AccountWindowSources {
  std::function<AccountShowInfo()> account;
  std::function<bool()> realLogin;
  std::function<TradeMoneyClass&()> money;
  std::function<std::string()> userKey;
  std::function<double()> scale;  // the display factor (1.0 when empty)
  static AccountWindowSources TradingCore();
};

// The money curve window (template 8100, "实时盈亏曲线"): the account grid
// (8102), the curve choice (8101), the curve button (8103), the hidden 1231
// "盈亏曲线管理" and the curve (13020, "MoneyCurve").
class CMoneyCurveDlg : public QDialog {
 public:
  explicit CMoneyCurveDlg(AccountWindowSources sources, QWidget* parent = nullptr);
  ~CMoneyCurveDlg() override;

  // The process's window, made on the first call (the strip's parent as
  // its parent), shown without activation each time.
  static CMoneyCurveDlg& ShowShared(QWidget* parent, const AccountWindowSources& sources);
  static CMoneyCurveDlg* Shared();

  void RefreshAccount();
  void RefreshCurve();
  void SelectChoice(int index);
  void ToggleCurve();  // button 8103
  const MoneyCurveModel& Model() const { return m_model; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Layout();

  AccountWindowSources m_sources;
  MoneyCurveModel m_model;
  CNoteListEx* m_grid = nullptr;
  CQXCurveCtrlEx* m_curve = nullptr;
  QComboBox* m_choice = nullptr;
  QPushButton* m_toggle = nullptr;
  QPushButton* m_manage = nullptr;
  QTimer m_accountTimer;  // 1504
  QTimer m_reloadTimer;   // 1505
  bool m_ready = false;
};

// The curve-only form for the editor and the other programs: window text
// "Curve", the curve control (13020) over the client area less 10 pixels, its
// points given by the host.
class CMoneyCurveOnlyDlg : public QDialog {
 public:
  explicit CMoneyCurveOnlyDlg(QWidget* parent = nullptr);
  // Draws `points` when they differ from the ones drawn.
  void SetPoints(const std::vector<MoneyPoint>& points);
  const std::vector<MoneyPoint>& Points() const { return m_points; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CQXCurveCtrlEx* m_curve = nullptr;
  std::vector<MoneyPoint> m_points;
};

// The account strip (template 9080): eight figures and a clock; a double
// click on the figures opens the money curve window.
class CBottomAccInfoDlg : public QWidget {
 public:
  CBottomAccInfoDlg(QWidget* parent, AccountWindowSources sources);
  ~CBottomAccInfoDlg() override;

  // Rebuilds the eight cells (timer 6004; the main window's 15001/26).
  void RefreshAccountInfo();
  std::vector<std::string> CellTexts() const;
  QString ClockText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void InitGrid();
  // The figures' columns for a grid this wide (AccountStripTexts::ColumnWidths).
  void SizeColumns(int gridWidth);

  AccountWindowSources m_sources;
  CNoteListEx* m_grid = nullptr;
  std::vector<int> m_textWidths;  // the start texts in the strip font
  QLabel* m_clock = nullptr;
  QTimer m_accountTimer;  // 6004
  QTimer m_clockTimer;    // 6005
  bool m_ready = false;
};
