// COrderButton: an order key of the quick order box. The price text in the
// upper half (11-point "微软雅黑"), the action word in the lower half
// (14-point), a separator between; background RGB(215, 227, 241), pressed
// RGB(255, 180, 130), the frame RGB(114, 166, 217) or, while the mouse is
// over the key, the text colour. The texts live in an OrderKeyState (the
// box's model owns it), whose lock guards the price the order reads.
// Window thread.
#pragma once

#include <QAbstractButton>

#include "canvas/canvas.h"
#include "quickorder/order_key_state.h"

class COrderButton : public QAbstractButton {
 public:
  COrderButton(QWidget* parent, int id, OrderKeyState& state);

  // The colour becomes the text and hover-frame colour, the texts are
  // replaced and the corners become square (once, when the box builds it).
  void SetStyle(gdi::COLORREF color, const std::string& price, const std::string& action);
  // Both texts; repaints only when one of them changed.
  void SetPrice(const std::string& price, const std::string& action);
  // Repaints after the model changed the state itself.
  void Refresh() { update(); }

  int GetDlgCtrlID() const { return m_nID; }
  bool Hovered() const { return m_bHover; }
  // The key drawn in the given press state into its own rectangle.
  void DrawItem(gdi::Canvas& canvas, bool pressed) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int m_nID;
  OrderKeyState& m_state;
  gdi::Font m_priceFont;
  gdi::Font m_actionFont;
  gdi::COLORREF m_clrBk = gdi::RGB(215, 227, 241);
  gdi::COLORREF m_clrPressed = gdi::RGB(255, 180, 130);
  gdi::COLORREF m_clrText = gdi::RGB(240, 0, 0);
  gdi::COLORREF m_clrFrame = gdi::RGB(114, 166, 217);
  gdi::COLORREF m_clrHoverFrame = gdi::RGB(240, 0, 0);
  gdi::COLORREF m_clrSeparator = gdi::RGB(148, 150, 139);
  bool m_bHover = false;
  bool m_bRound = false;
};
