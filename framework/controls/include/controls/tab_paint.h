// How the terminal's tab strips and its soft push button draw themselves,
// through the canvas; the widgets (tab_ctrls.h) hand in their items and
// states.
//
// - ReTabPainter: the dark tab strip of the main window (grey ground, white
//   text, the selected tab white with dark text, thin white separators). The
//   dialog library's strip fills only its top 22 pixels.
// - NewTabPainter: tabs in three fills with a light frame on their left, top
//   and right, the selected tab drawn last and one pixel wider on each side.
// - ButtonExPainter: a soft-filled button whose caption may be split into two
//   lines at a blank; disabled text embossed grey, pressed moved 1 pixel.
#pragma once

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "controls/owner_draw.h"
#include "controls/public_rules.h"

// One tab as its strip paints it.
struct TabPaintItem {
  std::string text;
  gdi::RECT rect;
  bool pressed = false;               // the selected tab of a button-style strip
  const gdi::Image* image = nullptr;  // the tab's picture, when it has one
};

class ReTabPainter {
 public:
  explicit ReTabPainter(ControlVariant variant = ControlVariant::Terminal) : m_variant(variant) {}

  // Background, then every tab from the first: the selected one filled white
  // (2 pixels further left) with dark text, the others white text with a
  // separator on their right; text centred 3 pixels below the tab's top.
  void OnPaint(gdi::Canvas& dc, const gdi::RECT& client, const std::vector<TabPaintItem>& items) const;
  ControlVariant variant() const { return m_variant; }

  gdi::Font m_logFont{"宋体", 13};
  gdi::COLORREF m_clrBack = gdi::RGB(77, 77, 77);
  gdi::COLORREF m_clrSelBack = gdi::RGB(255, 255, 255);
  gdi::COLORREF m_clrText = gdi::RGB(255, 255, 255);
  gdi::COLORREF m_clrSelText = gdi::RGB(77, 77, 77);
  gdi::COLORREF m_clrSeparator = gdi::RGB(255, 255, 255);
  bool m_bLeadingSeparator = false;

 private:
  void Separator(gdi::Canvas& dc, int x, const gdi::RECT& item) const;

  ControlVariant m_variant;
};

class NewTabPainter {
 public:
  // One tab (kind ODT_TAB): its fill by state, the picture after one blank,
  // the text centred on one line.
  void DrawItem(gdi::Canvas& dc, const gdi::DrawItemInfo& info, const TabPaintItem& item) const;
  // Every tab but the selected one from the last to the first (top 1 pixel
  // lower), then the selected one 1 pixel wider on each side; each framed on
  // its left, top and right. `selected` -1: none.
  void OnPaint(gdi::Canvas& dc, const std::vector<TabPaintItem>& items, int selected) const;

  gdi::Font m_font{"宋体", 12};
  // Set by the owner.
  gdi::COLORREF m_clrNormal = gdi::RGB(236, 238, 242);
  gdi::COLORREF m_clrSelected = gdi::RGB(255, 255, 255);
  gdi::COLORREF m_clrDisabled = gdi::RGB(210, 210, 210);
  gdi::COLORREF m_clrText = gdi::RGB(40, 40, 40);

  static constexpr gdi::COLORREF kFrame = gdi::RGB(200, 200, 200);
};

class ButtonExPainter {
 public:
  // The button in `info.rcItem` with its caption (state: ODS_SELECTED pressed,
  // ODS_FOCUS, ODS_DEFAULT, ODS_DISABLED). Remembers focus and highlight.
  void DrawItem(gdi::Canvas& dc, const gdi::DrawItemInfo& info, const std::string& caption);
  // One-pixel lines top to bottom from 64 shades; line k of a rectangle of
  // height h takes shade 63k / h, the line at the bottom shade 63.
  void DrawGradient(gdi::Canvas& dc, const gdi::RECT& rect) const;
  // The shade i of the gradient in the current hover and highlight.
  gdi::COLORREF GradientShade(int i) const;
  // Edges with the thick pens (the focus pens with focus and no hover).
  void DrawFrame(gdi::Canvas& dc, const gdi::RECT& rect) const;

  gdi::Pen m_penBlack{gdi::PS_INSIDEFRAME, 1, gdi::RGB(0, 0, 0)};
  gdi::Pen m_penLeft{gdi::PS_INSIDEFRAME, 3, gdi::RGB(250, 196, 88)};
  gdi::Pen m_penRight{gdi::PS_INSIDEFRAME, 3, gdi::RGB(251, 202, 106)};
  gdi::Pen m_penTop{gdi::PS_INSIDEFRAME, 2, gdi::RGB(252, 210, 121)};
  gdi::Pen m_penBottom{gdi::PS_INSIDEFRAME, 2, gdi::RGB(229, 151, 0)};
  gdi::Pen m_penFocusLeft{gdi::PS_INSIDEFRAME, 3, gdi::RGB(153, 198, 252)};
  gdi::Pen m_penFocusRight{gdi::PS_INSIDEFRAME, 3, gdi::RGB(162, 189, 252)};
  gdi::Pen m_penFocusTop{gdi::PS_INSIDEFRAME, 2, gdi::RGB(162, 201, 255)};
  gdi::Pen m_penFocusBottom{gdi::PS_INSIDEFRAME, 2, gdi::RGB(162, 201, 255)};
  gdi::Brush m_brHover = gdi::Brush::Solid(gdi::RGB(223, 222, 236));
  gdi::Brush m_brNormal = gdi::Brush::Solid(gdi::RGB(222, 223, 236));
  int m_bHover = 0;
  int m_nReserved = 0;
  int m_bFocus = 0;
  int m_bHighlight = 0;
  gdi::Font m_logFont{"宋体", 13};

  // The colours of embossed (disabled) text: light below right, shadow on top.
  static constexpr gdi::COLORREF kEmbossLight = gdi::RGB(255, 255, 255);
  static constexpr gdi::COLORREF kEmbossShadow = gdi::RGB(160, 160, 160);

 private:
  void DrawStateText(gdi::Canvas& dc, int x, int y, int cx, int cy, const std::string& text,
                     bool disabled) const;
};
