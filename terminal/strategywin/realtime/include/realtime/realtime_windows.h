// The floating real-time profit-and-loss window and its parts (Qt, thin over
// curve_window.h and curve_rows.h):
//
// - `CRealTimeProfitAndLossCurveCtrl`: the frameless, top-most, translucent
//   top-level window. `CreateWnd` registers its thirteen UI events (owned by
//   the window: they go with it), builds the content, reads
//   "ProfitLossCurveCfg.json" (position, tab, transparency of at least 30)
//   and shows it 280 x 350 centred (or where it was). Its destructor writes
//   the file; "close" only hides. A 5-pixel border starts a system resize.
// - `CDlgRealTimeProfitAndLossCurveFull`: title bar, tabs "账户信息",
//   "按笔曲线", "按日曲线", the account grid and the money curve; timers
//   refresh the grid (2 s) and the curve (1 s, redrawn only on change).
// - `CDlgRealTimeProfitAndLossCurveTitle`: caption, minimise and close; a
//   press on it moves the whole window.
// - `CDlgRealTimeTransparentSetting`: the 30..100 % slider.
// - `CPLCurveManageDlg`: the per-trade points as a list, filled when it is
//   created (and once more when the server refresh it started has ended);
//   its button "设置窗口透明度" raises "setting_transparent".
//
// Everything runs on the GUI thread; the per-trade server refresh runs on a
// worker (RankDetailRefresh): the next curve tick draws its points, the data
// list refills when it has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "realtime/curve_rows.h"
#include "realtime/curve_window.h"

class CNewTabCtrl;
class CNoteListEx;
class CQXCurveCtrlEx;
class QPushButton;
class QSlider;
class QToolButton;

// Where the windows take their figures from (the trading core by default;
// tests give their own).
struct RealTimeCurveSources {
  std::function<AccountShowInfo()> account;
  // The per-trade points; `inBackground` lets a due server refresh run on a
  // worker instead of the calling thread.
  std::function<std::vector<MoneyPoint>(bool inBackground)> perTrade;
  std::function<std::vector<MoneyPoint>()> perDay;
  // Whether a background refresh of the per-trade points is still running.
  std::function<bool()> refreshing;
  // The trading core's account, per-trade and per-day lists.
  static RealTimeCurveSources Trading();
};

class CDlgRealTimeProfitAndLossCurveTitle : public QWidget {
 public:
  static constexpr int kHeight = 35;
  explicit CDlgRealTimeProfitAndLossCurveTitle(QWidget* parent = nullptr);
  QToolButton* CloseButton() const { return m_close; }
  QToolButton* MinButton() const { return m_min; }
  // The link "管理": the profit-curve data list.
  QToolButton* ManageLink() const { return m_manage; }
  // The move the last press asked of the window manager (tests).
  int MoveRequests() const { return m_moveRequests; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QToolButton* m_close = nullptr;
  bool m_dragging = false;   // the window manager could not move it: we do
  QPoint m_dragOffset;
  QToolButton* m_min = nullptr;
  QToolButton* m_manage = nullptr;
  int m_moveRequests = 0;
};

class CDlgRealTimeProfitAndLossCurveFull : public QWidget {
 public:
  CDlgRealTimeProfitAndLossCurveFull(RealTimeCurveSources sources, QWidget* parent = nullptr);

  // Selects a tab and runs its change handling (grid or curve mode, "change_tab").
  void SelectTab(int tab);
  int CurrentTab() const;
  void RefreshAccountGrid();
  void RefreshCurve();

  CDlgRealTimeProfitAndLossCurveTitle* TitleBar() const { return m_title; }
  CNewTabCtrl* Tabs() const { return m_tabs; }
  CNoteListEx* AccountGrid() const { return m_grid; }
  CQXCurveCtrlEx* Curve() const { return m_curve; }
  // How often the curve was drawn (tests: equal point lists skip it).
  int DrawCount() const { return m_drawCount; }
  const std::vector<MoneyPoint>& CurveCache() const { return m_cache; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnTabSelChange(int tab);
  void DrawCurve(const std::vector<MoneyPoint>& points);

  RealTimeCurveSources m_sources;
  CDlgRealTimeProfitAndLossCurveTitle* m_title = nullptr;
  CNewTabCtrl* m_tabs = nullptr;
  CNoteListEx* m_grid = nullptr;
  CQXCurveCtrlEx* m_curve = nullptr;
  std::vector<MoneyPoint> m_cache;
  int m_drawCount = 0;
  bool m_ready = false;
  QTimer m_gridTimer;
  QTimer m_curveTimer;
};

class CDlgRealTimeTransparentSetting : public QDialog {
 public:
  // `value`: the slider's start (the window's transparency).
  explicit CDlgRealTimeTransparentSetting(int value, QWidget* parent = nullptr);
  QSlider* Slider() const { return m_slider; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

 protected:
  void done(int result) override;

 private:
  QSlider* m_slider = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};

class CPLCurveManageDlg : public QDialog {
 public:
  static constexpr int kTemplate = 8880;
  // `points`: the per-trade points now; `refreshing`: whether a refresh of
  // them is still running (then the list fills again once it has ended).
  CPLCurveManageDlg(std::function<std::vector<MoneyPoint>()> points, std::function<bool()> refreshing = {},
                    QWidget* parent = nullptr);
  // Empties the list and fills it with the points of now.
  void FillList();
  CNoteListEx* List() const { return m_list; }
  QPushButton* TransparencyButton() const { return m_transparency; }
  QPushButton* ClearButton() const { return m_clear; }
  QPushButton* KeepButton() const { return m_keep; }

 private:
  std::function<std::vector<MoneyPoint>()> m_points;
  std::function<bool()> m_refreshing;
  QTimer m_refreshWait;
  CNoteListEx* m_list = nullptr;
  QPushButton* m_transparency = nullptr;
  QPushButton* m_clear = nullptr;
  QPushButton* m_keep = nullptr;
};

class CRealTimeProfitAndLossCurveCtrl : public QWidget {
 public:
  static constexpr int kMsgShowList = 1124;        // wParam 2 hides the list
  static constexpr int kMsgShowTransparency = 1125;

  explicit CRealTimeProfitAndLossCurveCtrl(RealTimeCurveSources sources = RealTimeCurveSources::Trading());
  // Writes the settings file, then goes (its events go with it).
  ~CRealTimeProfitAndLossCurveCtrl() override;

  // Creates and shows the window; 1 (0 when it cannot be created). GUI thread.
  int CreateWnd();
  // The settings file ("" leaves nothing written); the logged-in user's by default.
  void SetSettingsPath(std::string path) {
    m_settingsPath = std::move(path);
    m_pathChosen = true;
  }
  // Where "open_detail_profitloss" opens its page (the opener gets an argument, no shell).
  void SetFundCurveSite(std::string site) { m_site = std::move(site); }
  void SetOpener(std::function<void(const std::string&)> opener) { m_opener = std::move(opener); }
  void SetRowCallback(std::function<void(std::string&)> callback) { m_rowCallback = std::move(callback); }
  void SetDestroyCallback(std::function<void()> callback) { m_destroyCallback = std::move(callback); }

  void SetTransparency(float percent);
  float Transparency() const { return m_transparency; }
  int Alpha() const { return CurveWindowState::AlphaFromPercent(m_transparency); }
  bool IsTopmost() const;
  int TabIndex() const { return m_tabIndex; }
  CurveWindowGeometry::Mode Mode() const { return m_mode; }
  // The window's own messages, queued onto the GUI thread.
  void PostMessage(int message, int wParam);
  // Writes the settings file now (the owner does before it lets go).
  void SaveSettings();

  CDlgRealTimeProfitAndLossCurveFull* Content() const { return m_content; }
  CPLCurveManageDlg* DataList() const { return m_dataList.get(); }
  CDlgRealTimeTransparentSetting* TransparencyDialog() const { return m_transparencyDlg.get(); }
  // The resize edges the last border press asked for (tests).
  int LastResizeEdges() const { return m_lastResizeEdges; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RegisterEvents();
  void ApplyMode(CurveWindowGeometry::Mode mode);
  void Restore();
  void SetTopmost(bool on);
  void OnMessage(int message, int wParam);
  void PlaceAtMyCorner(QWidget* window);

  RealTimeCurveSources m_sources;
  CDlgRealTimeProfitAndLossCurveFull* m_content = nullptr;
  float m_transparency = 30.0f;
  int m_zone = 0;
  bool m_resizable = true;
  int m_tabIndex = 0;
  CurveWindowGeometry::Mode m_mode = CurveWindowGeometry::Mode::Grid;
  CurveWindowState m_state;
  std::string m_settingsPath;
  bool m_created = false;
  bool m_pathChosen = false;
  std::unique_ptr<CPLCurveManageDlg> m_dataList;  // top-level windows of their own, owned here
  std::unique_ptr<CDlgRealTimeTransparentSetting> m_transparencyDlg;
  std::function<void(std::string&)> m_rowCallback;
  std::function<void()> m_destroyCallback;
  std::function<void(const std::string&)> m_opener;
  std::string m_site;
  int m_lastResizeEdges = 0;
};

// The navigation bar's "账户": the first press creates the window, every
// press raises "topmost" with true. GUI thread.
void RealTimeCurve_OnAccountButton(std::unique_ptr<CRealTimeProfitAndLossCurveCtrl>& holder,
                                   RealTimeCurveSources sources = RealTimeCurveSources::Trading());
