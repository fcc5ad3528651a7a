// The drawing tool box "工具箱": thirty image buttons that post their tool code
// (WND_TOOLBOX_TOOL, the code in `code`) to the main window on the window bus,
// and the pen (colour button, width and style boxes) that goes into the
// charts' DrawingPen after every change. One per process, created at the
// first Open with the main window as parent and hidden, not destroyed, when
// closed. Window thread only.
#pragma once

#include <array>

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "chartdialogs/tool_box_rules.h"

class CQRXToolBoxDlg : public QDialog {
 public:
  // Creates the tool box at the first call (as a tool window of `mainWindow`,
  // beside its focused chart, ToolBox_PlaceBeside) and shows it without
  // activation; the same box afterwards.
  static CQRXToolBoxDlg* Open(QWidget* mainWindow);
  // The tool box when it was created and still lives, else nullptr.
  static CQRXToolBoxDlg* Instance();
  // The main window was restored from minimised: shows the box again
  // without activation when the user left it open.
  static void OnMainWindowRestored();

  const DrawingPen& Pen() const { return m_pen; }
  bool IsLeftOpen() const { return m_bShown; }
  QToolButton* ToolButton(int id) const;
  QPushButton* ColorButton() const { return m_btnColor; }
  QComboBox* WidthBox() const { return m_widthBox; }
  QComboBox* StyleBox() const { return m_styleBox; }

  // A tool button's command: posts its code, or says "功能待装！" for an id without one.
  void OnToolButton(int id);
  // The colour button: the colour chooser with the pen's colour; a confirmed
  // colour becomes the pen's and the button's.
  void OnColorButton();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  explicit CQRXToolBoxDlg(QWidget* mainWindow);
  // Moves the box beside the main window's focused chart (object name "StockGraph").
  void PlaceBesideChart(QWidget* mainWindow);
  void OnLineWidthChange();
  void OnLineStyleChange();
  void PaintColorButton();

  std::array<QToolButton*, kToolBoxRows * kToolBoxColumns> m_btnTool{};
  QPushButton* m_btnColor = nullptr;
  QComboBox* m_widthBox = nullptr;
  QComboBox* m_styleBox = nullptr;
  DrawingPen m_pen;
  bool m_bShown = false;
};
