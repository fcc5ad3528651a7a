// CWndNoteList: the strip under the main window's charts. Left, a tab
// control "策略运行", "委托单", "条件单" over one list of real cells (changed
// cells rewritten in place); right, "持仓明细", "期权持仓", "成交记录" over one
// list in virtual mode (NoteRightModel); a pane edge between them. The rows
// are NoteRows', the column widths and hidden columns NoteColumnSettings'.
//
// The window lays its children out, rebuilds a list when its tab changes,
// refreshes on timers 1501 and 1502 (once a second, while StartTimers runs
// them) as the trading core's change flags ask, revalues "持仓明细" at the
// quotes' prices on timer 1503 (armed 250 ms after each of its ticks), keeps a column the user
// resizes (written within 200 ms, timer 1512) and writes the settings when
// it closes. Window thread only.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "controls/adjust_edge_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "notelist/bar_commands.h"
#include "notelist/note_column_settings.h"
#include "notelist/note_list_events.h"
#include "notelist/note_right_model.h"
#include "notelist/note_rows.h"
#include "notelist/running_strategies.h"

// What the window's bar commands and running strategies reach: the strategy
// host, the strategy windows, the trading core, the two account windows.
// A prompt left empty becomes the window's message boxes.
struct NoteCommandServices {
  RunningStrategyServices strategies;
  NoteBarServices bar;
  // A list's pick for the quick order box (its SynCodeHn), when there is one.
  std::function<void(const ContractPick&)> quickOrderPick;
  // The live host, trading core and user files; the strategy windows given
  // (null: none); 风控设置 and 详细成交记录 open nothing until set.
  static NoteCommandServices Live(std::shared_ptr<StrategyWindowFactory> windows = nullptr);
};

class CWndNoteList : public QWidget {
 public:
  // The window's control id in the main window.
  static constexpr int kControlId = 2009;

  // Builds the window and its children (tabs, lists, edge), reads the
  // settings and fills the first tab of each half. The commands come from
  // the composition (NoteCommandServices::Live() there).
  CWndNoteList(QWidget* parent, NoteListSources sources, NoteColumnSettings settings, NoteCommandServices commands);
  // Writes the column settings and "PolicySort.json", closes the run panels.
  ~CWndNoteList() override;

  // The two button rows on the tab controls (BarLayout at the display
  // scale): buttons named "noteButton<id>", made once, with a "»" button of
  // each row ("noteMoreLeft", "noteMoreRight") for the buttons a narrow half
  // has no room for.
  void CreateButtonBar();
  // A button of the left (1-9) or the right row (20-27).
  void OnLeftBarCommand(int id);
  void OnRightBarCommand(int id);
  // The "持仓明细" row selected for the quick order box; `pick` stays as it is
  // without one.
  void GetSelectedPosition(PositionPick& pick) const;
  RunningStrategies& Strategies() { return *m_strategies; }
  NoteBarCommands& Commands() { return *m_commands; }
  // The lists' mouse events and menus (double clicks, right clicks, presses).
  NoteListEvents& Events() { return *m_events; }
  const std::vector<QPushButton*>& Buttons() const { return m_vecButtons; }

  // Timers 1501 and 1502, every 1000 ms, and 1503 about every 250 ms; the main
  // window runs them while the bottom panes show.
  void StartTimers();
  void StopTimers();
  // One tick of a timer (1501, 1502, 1503 or 1512).
  void OnTimer(int timerId);

  // Rebuilds (bForce) or updates the left list for a tab.
  void FillLeftList(const std::string& label, bool bForce);
  // Refreshes the right list for a tab.
  void FillRightList(const std::string& label);
  // Lays the children out in the client area: the left tabs over the left
  // half, the edge 5 pixels wide, the right tabs over the rest. A resize
  // does it again until the user moves the edge.
  void ResizeChildren();

  std::string ActiveLeftLabel() const;
  std::string ActiveRightLabel() const;

  CMFCTabCtrlEx& LeftTabs() { return *m_tabLeft; }
  CMFCTabCtrlEx& RightTabs() { return *m_tabRight; }
  CNoteListEx& LeftList() { return *m_listLeft; }
  QTableView& RightList() { return *m_listRight; }
  // The status line under the right list ("noteRightStatus"): shown while
  // the active right tab has one (NoteRows::RightStatus).
  QLabel& RightStatus() { return *m_rightStatus; }
  const NoteRows& Rows() const { return m_rows; }
  NoteColumnSettings& Settings() { return m_settings; }
  // Width and height of "A" in the list font.
  QSize CharSize() const { return m_sizeChar; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnChangeActiveTab(int index, CMFCTabCtrlEx* tabs);
  void LayoutRightList(const std::string& label);
  void SetLeftCell(int row, int column, bool header);
  void PlaceList(CMFCTabCtrlEx& tabs, QWidget& list);
  // Shows or hides the right status line for the active right tab.
  void UpdateRightStatus();
  // Lays both rows into their tab controls' widths (BarLayout::Fit).
  void PlaceButtons();
  // A user resized a section of a list's header.
  void OnSectionResized(const std::string& label, int column, int width);
  bool Prompt(const NoteNotice& notice);
  class View;
  class EventPort;

  NoteRows m_rows;
  NoteColumnSettings m_settings;
  QFont m_font;
  QSize m_sizeChar;
  CMFCTabCtrlEx* m_tabLeft = nullptr;
  CMFCTabCtrlEx* m_tabRight = nullptr;
  CNoteListEx* m_listLeft = nullptr;
  // The texts the left list shows, row 0 the header.
  NoteRowTable m_shownLeft;
  QTableView* m_listRight = nullptr;
  NoteRightModel* m_rightModel = nullptr;
  QLabel* m_rightStatus = nullptr;
  CAdjustEdgeCtrl* m_edge = nullptr;
  bool m_bRightLayoutStale = false;
  // Where the last ResizeChildren put the edge.
  int m_nEdgeX = -1;
  // Widths set by the window itself, not by the user.
  bool m_bLayingOut = false;
  QTimer m_timer1501;
  QTimer m_timer1502;
  QTimer m_timer1503;
  QTimer m_timer1512;
  // Resized columns not yet written: (label, column) -> width.
  std::map<std::pair<std::string, int>, int> m_pendingWidths;
  std::shared_ptr<StrategyWindowFactory> m_windows;
  std::unique_ptr<RunningStrategies> m_strategies;
  std::unique_ptr<NoteBarCommands> m_commands;
  std::unique_ptr<View> m_view;
  std::unique_ptr<EventPort> m_eventPort;
  std::unique_ptr<NoteListEvents> m_events;
  std::vector<QPushButton*> m_vecButtons;
  QPushButton* m_moreLeft = nullptr;
  QPushButton* m_moreRight = nullptr;
  // The ids each row's "»" menu holds now.
  std::vector<int> m_foldedLeft;
  std::vector<int> m_foldedRight;
};
