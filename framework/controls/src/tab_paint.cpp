/*
 * Draws two kinds of tab strips and a soft button on a Canvas, working from rectangles, texts and
 * state bits and not from widgets. The strip painters go through the items and rely on drawing
 * order to let the selected tab cover its neighbours. The button painter records focus and
 * highlight in DrawItem, and its gradient and frame methods read those flags. The main entry
 * points save the canvas state first and restore it at the end, so fonts, pens and colours do not
 * leak to the caller.
 */
#include "controls/tab_paint.h"

#include <sstream>

using namespace gdi;

// --- the dark strip ---

void ReTabPainter::Separator(Canvas& dc, int x, const RECT& item) const {
  dc.SelectPen(Pen::Solid(m_clrSeparator));
  // The line is shorter than the tab: for a tab from 0 to 24 it runs from y = 2 to y = 20.
  dc.MoveTo(x, item.top + 2);
  dc.LineTo(x, item.bottom - 4);
}

void ReTabPainter::OnPaint(Canvas& dc, const RECT& client, const std::vector<TabPaintItem>& items) const {
  const int saved = dc.SaveDC();
  // The dialog variant fills just the top 22 pixels of the strip and leaves the rest as it was.
  if (m_variant == ControlVariant::DialogKit) {
    dc.FillSolidRect(RECT{client.left, client.top, client.right, client.top + 22}, m_clrBack);
  } else {
    dc.FillSolidRect(client, m_clrBack);
  }
  dc.SelectFont(m_logFont);
  dc.SetBkMode(TRANSPARENT);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TabPaintItem& item = items[i];
    RECT rc = item.rect;
    // Each tab draws the line at its right side, so the first one needs an extra line on its left.
    if (i == 0 && m_bLeadingSeparator) Separator(dc, rc.left, rc);
    if (item.pressed) {
      // Starts 2 pixels to the left to cover the line at the end of the tab before, which has
      // already been drawn because the loop runs from left to right. The pressed tab draws no line
      // of its own.
      dc.FillSolidRect(RECT{rc.left - 2, rc.top, rc.right, rc.bottom}, m_clrSelBack);
      dc.SetTextColor(m_clrSelText);
    } else {
      dc.SetTextColor(m_clrText);
      Separator(dc, rc.right, rc);
    }
    // DT_CENTER centres only horizontally; this puts the text 3 pixels below the top of the tab.
    rc.top += 3;
    dc.DrawText(item.text, rc, DT_CENTER);
  }
  dc.RestoreDC(saved);
}

// --- tabs in three fills ---

void NewTabPainter::DrawItem(Canvas& dc, const DrawItemInfo& info, const TabPaintItem& item) const {
  RECT rc = info.rcItem;
  COLORREF fill = m_clrNormal;
  // Selected is tested first, so a tab that is both selected and disabled gets the selected fill.
  if (info.itemState & ODS_SELECTED) {
    fill = m_clrSelected;
  } else if (info.itemState & (ODS_GRAYED | ODS_DISABLED)) {
    fill = m_clrDisabled;
  }
  const int saved = dc.SaveDC();
  dc.FillSolidRect(rc, fill);
  dc.SelectFont(m_font);
  rc.top += GetSystemMetrics(SM_CYEDGE);
  // Takes back the offset added above: the text of a selected tab sits one edge height higher than
  // that of the others.
  if (info.itemState & ODS_SELECTED) rc.top -= GetSystemMetrics(SM_CYEDGE);
  if (item.image != nullptr && !item.image->isNull()) {
    rc.left += dc.GetTextExtent(" ").cx;
    const int y = rc.top + (rc.Height() - item.image->height()) / 2;
    dc.DrawImage(*item.image, rc.left, y);
    // The text is then centred in the space right of the image, not across the whole tab.
    rc.left += item.image->width();
  }
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_clrText);
  dc.DrawText(item.text, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.RestoreDC(saved);
}

void NewTabPainter::OnPaint(Canvas& dc, const std::vector<TabPaintItem>& items, int selected) const {
  const int saved = dc.SaveDC();
  // Draws left, top and right sides and leaves the bottom open, so a tab joins what lies below it.
  auto frame = [&dc](const RECT& rc) {
    dc.SelectPen(Pen::Solid(kFrame));
    dc.MoveTo(rc.left, rc.bottom);
    dc.LineTo(rc.left, rc.top);
    dc.LineTo(rc.right - 1, rc.top);
    dc.LineTo(rc.right - 1, rc.bottom);
  };
  // The index is signed because the loop ends by going below 0. The selected tab is left for last
  // so that it lies over its neighbours.
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    if (i == selected) continue;
    DrawItemInfo info;
    info.itemID = i;
    info.rcItem = items[i].rect;
    // Unselected tabs begin 1 pixel lower, so the selected one stands out above them.
    info.rcItem.top += 1;
    DrawItem(dc, info, items[i]);
    frame(info.rcItem);
  }
  if (selected >= 0 && selected < static_cast<int>(items.size())) {
    DrawItemInfo info;
    info.itemID = selected;
    info.itemState = ODS_SELECTED;
    info.rcItem = items[selected].rect;
    // Widened by 1 pixel on both sides to overlap the neighbours: a tab from 100 to 180 is drawn
    // from 99 to 181.
    info.rcItem.left -= 1;
    info.rcItem.right += 1;
    DrawItem(dc, info, items[selected]);
    frame(info.rcItem);
  }
  dc.RestoreDC(saved);
}

// --- the soft button ---

namespace {

std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  std::string part;
  while (in >> part) parts.push_back(part);
  return parts;
}

}  // namespace

void ButtonExPainter::DrawStateText(Canvas& dc, int x, int y, int cx, int cy, const std::string& text,
                                    bool disabled) const {
  // Prefix text in a box of cx x cy; disabled: embossed, the light copy one
  // pixel below right under the shadow copy.
  if (disabled) {
    const COLORREF old = dc.SetTextColor(kEmbossLight);
    dc.DrawText(text, RectXYWH(x + 1, y + 1, cx, cy), DT_SINGLELINE | DT_NOCLIP);
    dc.SetTextColor(kEmbossShadow);
    dc.DrawText(text, RectXYWH(x, y, cx, cy), DT_SINGLELINE | DT_NOCLIP);
    dc.SetTextColor(old);
  } else {
    dc.DrawText(text, RectXYWH(x, y, cx, cy), DT_SINGLELINE | DT_NOCLIP);
  }
}

// Draws the outline, the fill and then the caption, as one centred line or as two words above each
// other. It is not const because it stores the focus and highlight flags, which keep their values
// after the call.
void ButtonExPainter::DrawItem(Canvas& dc, const DrawItemInfo& info, const std::string& caption) {
  const int saved = dc.SaveDC();
  const std::string text = caption.size() > 260 ? caption.substr(0, 260) : caption;
  RECT rc = info.rcItem;

  // The outline one pixel inside, with the context's pen and no fill.
  dc.SelectBrush(Brush::Null());
  dc.Rectangle(RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1});

  m_bFocus = m_bHighlight = (info.itemState & ODS_FOCUS) ? 1 : 0;
  const bool pressed = (info.itemState & ODS_SELECTED) != 0;
  // The highlight covers more than the focus: a pressed or default button has it without the
  // focus.
  if (pressed || (info.itemState & ODS_DEFAULT)) m_bHighlight = 1;

  rc.left += GetSystemMetrics(SM_CXEDGE);
  rc.right -= GetSystemMetrics(SM_CXEDGE);
  rc.top += GetSystemMetrics(SM_CYEDGE);
  rc.bottom -= GetSystemMetrics(SM_CYEDGE);
  // The fill is inset by the system edge size.
  dc.FillRect(rc, m_bHover ? m_brHover : m_brNormal);

  const Font oldFont = dc.SelectFont(m_logFont);
  const SIZE whole = dc.GetTextExtent(text);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const bool disabled = (info.itemState & ODS_DISABLED) != 0;
  // A pressed button moves its caption 1 pixel right and down.
  const int shift = pressed ? 1 : 0;
  const int centreX = (rc.left + rc.right) / 2;
  const int centreY = (rc.top + rc.bottom) / 2;

  const std::vector<std::string> parts = SplitAtBlanks(text);
  // A caption without inner blanks, or an empty one, is centred as a whole.
  if (parts.size() <= 1) {
    DrawStateText(dc, centreX - whole.cx / 2 + shift, centreY - whole.cy / 2 + shift, whole.cx, whole.cy, text,
                  disabled);
  } else {
    const SIZE first = dc.GetTextExtent(parts[0]);
    // The first word goes into the upper half: with rc from 2 to 42 and a text height of 14, y is
    // (22 - 7) / 2 = 7.
    DrawStateText(dc, centreX - first.cx / 2 + shift, (centreY - first.cy / 2) / 2 + shift, first.cx, first.cy,
                  parts[0], disabled);
    const int x = centreX - whole.cx / 2 - (pressed ? 4 : 5);
    // The second word is centred three quarters down: with the same numbers, 44 / 4 * 3 - 7 = 26.
    const int y = (rc.top + rc.bottom) / 4 * 3 - whole.cy / 2 + shift;
    DrawStateText(dc, x, y, whole.cx, whole.cy, parts[1], disabled);
  }

  dc.SelectFont(oldFont);
  dc.SetBkMode(oldMode);
  dc.RestoreDC(saved);
}

// Gives a nearly white tone that darkens as i grows, from 255 at i = 0. At i = 63 the parts a, b
// and c are 240, 243 and 234, so a hovered button without highlight ends at RGB(240, 240, 243).
COLORREF ButtonExPainter::GradientShade(int i) const {
  const int a = 255 - i / 4;
  const int b = 255 - i / 5;
  const int c = 255 - i / 3;
  if (m_bHover) return m_bHighlight ? RGB(a, a, c) : RGB(a, a, b);
  return m_bHighlight ? RGB(c, c, a) : RGB(c, c, b);
}

void ButtonExPainter::DrawGradient(Canvas& dc, const RECT& rect) const {
  const int height = rect.Height();
  // Also guards the division by height below.
  if (height <= 0) return;
  for (int k = 0; k <= height; ++k) {
    // Maps the row to a shade from 0 to 63 whatever the height: row 7 of 21 uses shade 21.
    dc.FillRect(RECT{rect.left, rect.top + k, rect.right, rect.top + k + 1},
                Brush::Solid(GradientShade(63 * k / height)));
  }
}

void ButtonExPainter::DrawFrame(Canvas& dc, const RECT& rect) const {
  // Hovering wins over the focus: a focused button under the mouse gets the ordinary pens and no
  // dotted outline.
  const bool focusLook = m_bFocus && !m_bHover;
  // Fetched before the first SelectPen, because the caller's pen is put back after the sides are
  // drawn and again after the dotted outline.
  const Pen oldPen = dc.GetPen();
  dc.SelectPen(focusLook ? m_penFocusLeft : m_penLeft);
  dc.MoveTo(rect.left, rect.bottom - 1);
  dc.LineTo(rect.left, rect.top + 1);
  dc.SelectPen(focusLook ? m_penFocusRight : m_penRight);
  dc.MoveTo(rect.right - 1, rect.bottom - 1);
  dc.LineTo(rect.right - 1, rect.top + 1);
  dc.SelectPen(focusLook ? m_penFocusTop : m_penTop);
  dc.MoveTo(rect.left - 1, rect.top);
  dc.LineTo(rect.right - 1, rect.top);
  dc.SelectPen(focusLook ? m_penFocusBottom : m_penBottom);
  dc.MoveTo(rect.left - 1, rect.bottom);
  dc.LineTo(rect.right - 1, rect.bottom);
  dc.SelectPen(oldPen);
  if (focusLook) {
    // The focus rectangle: a dotted outline 3 pixels inside.
    const Brush oldBrush = dc.SelectBrush(Brush::Null());
    dc.SelectPen(Pen{PS_DOT, 1, RGB(0, 0, 0)});
    dc.Rectangle(RECT{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3});
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
  }
}
