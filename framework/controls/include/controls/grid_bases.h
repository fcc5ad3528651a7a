// The terminal's list grids and the spin cell.
//
// CNoteListEx and CReGridCtrl tell their parent window about every mouse
// click before the grid handles it: 15001 with 8 (double-click), 9 (right
// press; the grid then leaves its focus cell and selection alone), 10 (left
// press) or 11 (left release), and the point in the grid's client
// coordinates (gdi::POINT) as the payload. CNoteListEx sends at once;
// CReGridCtrl posts, with a copy of the point. With the header line on, a
// coloured line runs along the bottom of the fixed row.
//
// CGridCellSpin steps a number cell by 1 with the arrows of its right-hand
// 14-pixel strip (never below 0; the parent hears 6024 for the cell);
// CSpinInPlaceEdit, its editor, keeps to number text (number_text.h).
#pragma once

#include <QLineEdit>

#include "controls/grid_ctrl.h"

// The grid notification of a spin step.
constexpr int GVN_SPIN_STEPPED = 6024;

// What the two list grids share: the notifications and the header line.
class CNotifyGridCtrl : public CGridCtrl {
 public:
  void SetHeaderLine(bool on);
  bool HeaderLine() const { return m_bHeaderLine; }
  gdi::COLORREF HeaderLineColor() const { return m_clrHeaderLine; }

 protected:
  CNotifyGridCtrl(QWidget* parent, gdi::COLORREF headerLineColor);
  void OnDraw(gdi::Canvas& dc) override;
  bool PreMouseEvent(QMouseEvent* event, gdi::POINT client) override;
  // Hands one notification to the parent.
  virtual void Notify(int code, gdi::POINT client) = 0;

 private:
  bool m_bHeaderLine = false;
  gdi::COLORREF m_clrHeaderLine;
};

class CNoteListEx : public CNotifyGridCtrl {
 public:
  explicit CNoteListEx(QWidget* parent = nullptr);

 protected:
  void Notify(int code, gdi::POINT client) override;
};

class CReGridCtrl : public CNotifyGridCtrl {
 public:
  explicit CReGridCtrl(QWidget* parent = nullptr);
  gdi::POINT LastMousePoint() const { return m_ptLastMouse; }

 protected:
  void Notify(int code, gdi::POINT client) override;

 private:
  gdi::POINT m_ptLastMouse;
};

// The in-place editor of a spin cell: after every typed character the text
// is checked; a text that is not a number is shown corrected, one with too
// many digits goes back to what it was. Esc puts back the text it started
// with and ends the edit; Tab and Enter end it.
class CSpinInPlaceEdit : public QLineEdit {
 public:
  explicit CSpinInPlaceEdit(QWidget* parent);
  void SetInitialText(const QString& text) { m_strInitText = text; }
  const QString& InitialText() const { return m_strInitText; }
  int LastKey() const { return m_nLastChar; }
  // The key ends the edit (the grid's delegate asks).
  void EndKey(int key);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_strInitText;
  int m_nLastChar = 0;
};

class CGridCellSpin : public CGridCell {
 public:
  // Width of the arrow strip at the cell's right.
  static constexpr int kArrowStrip = 14;

  void Draw(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
            const CGridDelegate& delegate) override;
  QRect GetTextRect(const QRect& cell) const override;
  QWidget* Edit(QWidget* parent, const QStyleOptionViewItem& option) override;
  QRect EditRect(const QRect& cell) const override;
  void OnClickDown(QPoint relative) override;
  bool OnDblClick(QPoint relative) override;

 private:
  // Steps the value when the point lies on an arrow; true when it did.
  bool SpinStep(QPoint relative);

  // The cell as last drawn, in the grid's client coordinates.
  QRect m_rcCell;
};
