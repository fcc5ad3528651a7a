// The draw-line order windows:
//   CDrawOrderDlg: the floating strip "手数" [lots] 警 买 卖 平 反 删 全删 退; a
//     kind button sends WND_DRAW_ORDER "DRAWORDER" with a DrawOrderLine, 删
//     "LINE_ORDER_DELETE", 全删 "LINE_ORDER_DELETEALL", all to the main
//     window; 退 hides it. One per process, made by the first Open.
//   CDrawOrderSelectDlg "请选择": which side a close (mode 1) or reverse
//     (mode 2) line takes when both are held; m_nResult 1, 2, or 0 on Esc.
//   CModifyDrawOrderLineParDlg "参数设置": price, lots and chase ticks of one line.
// Window thread only; messages go through the prompt interface.
#pragma once

#include <QDialog>
#include <QPointer>

#include "chart/order_marks.h"

class CPublicRectButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class CDrawOrderDlg : public QDialog {
 public:
  // Control ids of the buttons and the lots box.
  enum Id { kWarn = 1012, kBuy = 1046, kSell = 1011, kClose = 1047, kReverse = 1048, kDelete = 1015,
            kDeleteAll = 318, kExit = 275, kLots = 1028 };
  // The panel's note when a line asked for with an empty or zero lots box
  // goes with 1 lot.
  static constexpr const char* kLotsDefaulted = "手数为空或为0,已按1手下单";

  // Makes the panel at the first call (owned by `mainWindow`, at x = half the
  // desktop's width, y = 75), then shows it without activation and marks it
  // left open. The same panel afterwards.
  static CDrawOrderDlg* Open(QWidget* mainWindow);
  // The panel when made and alive, else null.
  static CDrawOrderDlg* Instance();
  // The main window came back from minimised: the panel shows again
  // (without activation) when it was made and the user left it open.
  static void OnMainWindowRestored();

  bool IsPanelVisible() const { return m_bPanelVisible; }
  // Digits only; what is typed stays (above 1000 it becomes "1000").
  QLineEdit* LotsBox() const { return m_editLots; }
  // The note right of the buttons (kLotsDefaulted), shown until the lots box
  // changes or a line goes with the lots typed.
  QLabel* Note() const { return m_labelNote; }
  CPublicRectButton* Button(int id) const;
  // The lots box as a whole number (0 when empty): where the up-down steps from.
  int Lots() const;
  // A button's command, as its click: kind buttons send "DRAWORDER", 删 and
  // 全删 their words, 退 hides. 买 卖 平 反 go with the box's lots; an empty
  // or zero box becomes "1" then and the note says so. 警 takes the box as
  // it is.
  void OnButton(int id);

 protected:
  void reject() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit CDrawOrderDlg(QWidget* mainWindow);
  void OnLotsChanged();
  void StepLots(int step);
  void Send(const char* word, const DrawOrderLine* line);
  void ShowNote(bool shown);

  QLineEdit* m_editLots = nullptr;
  QLabel* m_labelNote = nullptr;
  // The strip's width without the note.
  int m_nBarWidth = 0;
  bool m_bPanelVisible = false;
  bool m_bDragging = false;
  QPoint m_dragOffset;
};

class CDrawOrderSelectDlg : public QDialog {
 public:
  enum Id { kFirst = 1148, kSecond = 1149 };
  explicit CDrawOrderSelectDlg(int mode, QWidget* parent = nullptr);
  QPushButton* Choice(int id) const { return id == kFirst ? m_first : m_second; }

  int m_nMode = 0;
  int m_nResult = 0;

 private:
  QPushButton* m_first = nullptr;
  QPushButton* m_second = nullptr;
};

class CModifyDrawOrderLineParDlg : public QDialog {
 public:
  explicit CModifyDrawOrderLineParDlg(QWidget* parent = nullptr);

  // The line and its contract's minimum price change and decimals; call before exec.
  void SetLineOrder(const DrawOrderLine& line, double minChange, int decimals);
  // The line with the price, lots and chase ticks as confirmed.
  DrawOrderLine GetLineOrder() const { return m_line; }

  QLineEdit* DirectionBox() const { return m_editDirection; }
  QLineEdit* PriceBox() const { return m_editPrice; }
  QLineEdit* LotsBox() const { return m_editLots; }
  QLineEdit* ChaseBox() const { return m_editChase; }
  // One step of the price up-down (+1 up, -1 down).
  void StepPrice(int step);
  // 确定: the boxes read into the line; a price that is no positive number
  // or lots below 1 are refused with a message and the dialog stays.
  void accept() override;

 private:
  QLineEdit* NumberWithArrows(int row, const char* label, int id, const char* unit);
  void StepWhole(QLineEdit* box, int step);

  DrawOrderLine m_line;
  double m_dMinChange = 1.0;
  int m_nDecimals = 0;
  QLineEdit* m_editDirection = nullptr;
  QLineEdit* m_editPrice = nullptr;
  QLineEdit* m_editLots = nullptr;
  QLineEdit* m_editChase = nullptr;
};
