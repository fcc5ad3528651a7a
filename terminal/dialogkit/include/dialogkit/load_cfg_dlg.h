// CLoadCfgDlg: the strategy run-information panel "策略运行信息", a modeless
// window of the dialog library. The host (the terminal) creates it through
// the export CreateLoadCfgDlg, writes rows and the strategy name into the
// public members below and reads the user's requests back from them; the
// panel shows what it finds there on its one-second timer.
//
// The declaration is shared by the library and its host: the host touches
// only the public members and deletes the panel (the destructor is virtual
// and runs the library's code). Every other function is the library's own
// (hidden) and is called only inside it and by its tests. Window thread only.
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "dialogkit/run_info.h"
#include "dialogkit/ud_edge.h"

class CNoteListEx;
class CUDAdjustEdgeCtrl;
class CUDEdgeDlg;
class QLabel;
class QPushButton;

class CLoadCfgDlg : public QDialog, public UdEdgeOwner {
 public:
  // --- written and read by the host ---
  int m_nClickedRow = -1;       // row last pressed in the left list (0: header); the host resets it to -1
  bool m_bShowAll = false;      // "显示全部信息" was pressed; the host clears it
  bool m_bDetailChanged = false;  // the host replaced m_vecDetailRows; the panel clears it
  std::vector<RunInfoRow> m_vecAllRows;     // rows of the left list
  std::vector<RunInfoRow> m_vecDetailRows;  // rows of the right list
  std::string m_strStrategyName;            // waiting to be shown in the label; emptied by the panel

  explicit CLoadCfgDlg(QWidget* parent = nullptr);
  ~CLoadCfgDlg() override;

  // --- the library's own ---
  // Timer 1: row counts, the right list when marked changed, the label.
  void OnTimerTick();
  // Lays the lists, the splitter and the button out for the current size.
  void Relayout();
  int LeftWidth() const { return m_nLeftWidth; }
  CNoteListEx* LeftList() const { return m_left; }
  CNoteListEx* RightList() const { return m_right; }
  CUDAdjustEdgeCtrl* Splitter() const { return m_splitter; }
  QLabel* StrategyLabel() const { return m_label; }
  QPushButton* ShowAllButton() const { return m_showAll; }
  QWidget* DragLine() const;

  // UdEdgeOwner: the "LcdEdge" splitter's drag.
  void AddLeftWidth(int dx) override { m_nLeftWidth += dx; }
  void ShowDragLine(bool show) override;
  void PostLayout() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillList(CNoteListEx& list, const std::vector<RunInfoRow>& rows, bool left);

  CNoteListEx* m_left = nullptr;
  CNoteListEx* m_right = nullptr;
  CUDAdjustEdgeCtrl* m_splitter = nullptr;
  CUDEdgeDlg* m_dragLine = nullptr;
  QLabel* m_label = nullptr;
  QLabel* m_note = nullptr;
  QPushButton* m_showAll = nullptr;
  QTimer m_timer;
  QWidget* m_pressedList = nullptr;
  int m_nLeftWidth = 0;
  int m_nClientWidth = 0;
  int m_nInitWidth = 0;
  int m_nInitHeight = 0;
  bool m_bInitialised = false;
};
