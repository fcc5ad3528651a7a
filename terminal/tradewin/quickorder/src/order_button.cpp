// The order key: two texts, a separator, the press and hover looks, drawn
// through the canvas.
#include "quickorder/order_button.h"

#include <QPainter>

#include "canvas/qt_canvas.h"

// Paints one order key from the texts in the shared OrderKeyState and from its own press and hover
// looks. SetStyle and SetPrice write the texts through that state and request a repaint;
// paintEvent then hands the work to DrawItem. The state is held by reference and must outlive the
// button.
COrderButton::COrderButton(QWidget* parent, int id, OrderKeyState& state)
    : QAbstractButton(parent),
      m_nID(id),
      m_state(state),
      m_priceFont(gdi::Font::Point(110, "微软雅黑")),
      m_actionFont(gdi::Font::Point(140, "微软雅黑")) {
  setMouseTracking(true);
  // A click on the key leaves the keyboard focus where it was, for example in the volume edit.
  setFocusPolicy(Qt::NoFocus);
}

void COrderButton::SetStyle(gdi::COLORREF color, const std::string& price, const std::string& action) {
  m_clrText = color;
  m_clrHoverFrame = color;
  m_state.SetStyle(price, action);
  m_bRound = false;
  update();
}

void COrderButton::SetPrice(const std::string& price, const std::string& action) {
  if (m_state.SetPrice(price, action)) update();
}

// The separator at y 25 splits the key: the price is centred in 4 to 24, the action from 26 to h -
// 4, so a key 60 high gives the action 26 to 56.
void COrderButton::DrawItem(gdi::Canvas& canvas, bool pressed) const {
  const int w = width(), h = height();
  const gdi::RECT item{0, 0, w, h};
  canvas.FillSolidRect(item, pressed ? m_clrPressed : m_clrBk);
  canvas.SetBkMode(gdi::TRANSPARENT);
  canvas.SetTextColor(m_clrText);
  canvas.SelectFont(m_priceFont);
  canvas.DrawText(m_state.PriceText(), gdi::RECT{0, 4, w, 24}, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
  canvas.SelectFont(m_actionFont);
  canvas.DrawText(m_state.ActionText(), gdi::RECT{0, 26, w, h - 4},
                  gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
  canvas.SelectPen(gdi::Pen::Solid(m_clrSeparator));
  canvas.MoveTo(5, 25);
  canvas.LineTo(w - 5, 25);
  canvas.SelectPen(gdi::Pen::Solid(m_bHover ? m_clrHoverFrame : m_clrFrame));
  // The frame comes last, and the null brush keeps it from filling over the texts.
  canvas.SelectBrush(gdi::Brush::Null());
  if (m_bRound)
    canvas.RoundRect(item, 5, 5);
  else
    canvas.Rectangle(item);
}

void COrderButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  DrawItem(canvas, isDown());
}

void COrderButton::enterEvent(QEnterEvent* event) {
  m_bHover = true;
  update();
  QAbstractButton::enterEvent(event);
}

void COrderButton::leaveEvent(QEvent* event) {
  m_bHover = false;
  update();
  QAbstractButton::leaveEvent(event);
}
