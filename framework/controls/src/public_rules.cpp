/*
 * Holds the decisions behind the buttons, dialogs and input fields as free functions that work
 * from their arguments and keep no changing state. For a styled button the program's variant and
 * the setter decide whether a style number is accepted, its table row fills the image state, and
 * drawing picks the colours from that state. The geometry functions turn sizes and mouse positions
 * into zones, offsets and rectangles for the widgets to apply. The edit functions judge single
 * keys and whole text changes by the same idea of a decimal number.
 */
#include "controls/public_rules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

#include "foundation/programs.h"
#include "platform/codepage.h"

using gdi::COLORREF;
using gdi::RGB;

// A program name that is not listed falls back to Terminal, so a new program gets that set of
// styles until it is added here.
ControlVariant ControlVariantOfProgram(std::string_view programName) {
  const std::string name = Sys_ProgramBaseName(programName);
  if (name == "tickreel") return ControlVariant::Replay;
  if (name == "stratforge") return ControlVariant::StrategyGenerator;
  if (name == "dialogkit") return ControlVariant::DialogKit;
  if (name == "scriptstudio") return ControlVariant::StrategyEditor;
  if (name == "scorecard") return ControlVariant::Evaluation;
  if (name == "paramtuner") return ControlVariant::Optimiser;
  return ControlVariant::Terminal;
}

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

struct StyleRow {
  int style;
  COLORREF normal;
  COLORREF active;
  COLORREF text;
  // kNoColor means that the outline takes the fill colour, so a row names a border just when it
  // differs.
  COLORREF normalBorder = kNoColor;
};

// Every style any program knows; which of them a setter knows is below.
constexpr std::array<StyleRow, 8> kStyles = {{
    {2, RGB(0, 150, 136), RGB(50, 170, 159), kWhite},
    {6, RGB(77, 77, 77), RGB(0, 0, 0), kWhite, RGB(0, 0, 0)},
    {7, RGB(226, 80, 4), RGB(204, 74, 4), kWhite},
    {8, RGB(199, 69, 71), RGB(205, 90, 94), kWhite},
    {9, RGB(64, 158, 96), RGB(74, 183, 113), kWhite},
    {10, RGB(49, 125, 194), RGB(65, 139, 207), kWhite},
    {11, RGB(70, 177, 255), RGB(70, 177, 255), kWhite},
    {12, kWhite, kWhite, RGB(38, 131, 245)},
}};

// The setter matters as much as the number: Terminal takes 6 through SetStyle but not through
// SetStyleEx, which takes 10 instead. A number accepted here also needs a row in kStyles, or
// PublicRect_ApplyStyle still returns false.
bool Knows(ControlVariant variant, RectStyleSetter setter, int style) {
  auto in = [style](std::initializer_list<int> styles) {
    return std::find(styles.begin(), styles.end(), style) != styles.end();
  };
  const bool ex = setter == RectStyleSetter::SetStyleEx;
  switch (variant) {
    case ControlVariant::Terminal:
    case ControlVariant::StrategyEditor:
    case ControlVariant::Evaluation:
    case ControlVariant::Optimiser:
      return ex ? in({7, 10}) : in({6, 7});
    case ControlVariant::StrategyGenerator:
      return ex ? in({7, 10}) : in({2, 7, 11});
    case ControlVariant::DialogKit:
      return ex ? (style >= 7 && style <= 12) : in({6, 7});
    case ControlVariant::Replay:  // one setter only, with the styles 7 to 12
      return style >= 7 && style <= 12;
  }
  return false;
}

// Code points of UTF-8 text (a broken byte counts as one).
int CodePoints(std::string_view text) {
  // Bytes are not characters here: "鸟a" has four bytes in UTF-8 but counts as 2. The loop ends
  // because each call moves i forward.
  int n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    plat::NextUtf8CodePoint(text, i);
    ++n;
  }
  return n;
}

}  // namespace

// Writes the colours and nothing else, so caption, rounding and font size survive. A refused style
// leaves the state untouched.
bool PublicRect_ApplyStyle(PublicImageState& state, ControlVariant variant, RectStyleSetter setter, int style) {
  if (!Knows(variant, setter, style)) return false;
  for (const StyleRow& row : kStyles) {
    if (row.style != style) continue;
    state.normalColor = row.normal;
    state.activeColor = row.active;
    state.textColor = row.text;
    state.normalBorder = row.normalBorder;
    state.activeBorder = kNoColor;
    return true;
  }
  return false;
}

// Placement changes the result as well as activity. An idle button without a place ignores its
// style and is white with a grey outline; an active one has its active fill but grey text. Style 6
// when placed has a fill of 77 with a black outline, and turns fully black when active.
RectButtonColors PublicRect_Colors(const PublicImageState& state, bool active, bool placed) {
  if (active) {
    return {state.activeColor, state.activeBorder == kNoColor ? state.activeColor : state.activeBorder,
            placed ? state.textColor : RGB(201, 201, 201)};
  }
  if (placed) {
    return {state.normalColor, state.normalBorder == kNoColor ? state.normalColor : state.normalBorder,
            state.textColor};
  }
  return {kWhite, RGB(230, 230, 230), RGB(201, 201, 201)};
}

PublicImageState PublicRect_DisabledLook(const PublicImageState& state) {
  PublicImageState off = state;
  // Both fills get the same grey, so the result does not depend on the active flag. Caption,
  // rounding and outer colour are kept from the copy.
  off.normalColor = off.activeColor = RGB(200, 200, 200);
  off.normalBorder = off.activeBorder = kNoColor;
  off.textColor = RGB(245, 245, 245);
  return off;
}

// Line breaks are left out exactly as in PublicRect_StackedText, so the count equals the number of
// stacked lines: "AB" and "CD" on two lines give 4.
int PublicRect_CaptionLength(std::string_view caption) {
  std::string plain;
  for (char c : caption) {
    if (c != '\r' && c != '\n') plain += c;
  }
  return CodePoints(plain);
}

// Two characters of height 20 in a button of height 100 start at (100 - 40) / 2 = 30. A caption
// taller than the button gives a negative offset: three of them in 40 give -10.
int PublicRect_StackedOffsetY(int height, std::string_view caption, int charHeight) {
  return (height - PublicRect_CaptionLength(caption) * charHeight) / 2;
}

std::string PublicRect_StackedText(std::string_view caption) {
  std::string plain;
  for (char c : caption) {
    if (c != '\r' && c != '\n') plain += c;
  }
  std::string out;
  std::size_t i = 0;
  while (i < plain.size()) {
    // The whole code point is copied at once, so a character of several bytes is not torn apart.
    // Breaks go between characters and not after the last one: "AB" becomes A, break, B.
    std::size_t next = i;
    plat::NextUtf8CodePoint(plain, next);
    if (!out.empty()) out += "\r\n";
    out.append(plain, i, next - i);
    i = next;
  }
  return out;
}

void PublicRect_Draw(gdi::Canvas& canvas, const PublicImageState& state, const gdi::RECT& item, bool active,
                     bool placed, const gdi::Font& font, gdi::POINT offset) {
  // The full rectangle is filled first because a rounded shape leaves its corners uncovered, and
  // these must show the outer colour.
  canvas.FillSolidRect(item, state.outerColor);
  const RectButtonColors colors = PublicRect_Colors(state, active, placed);
  const gdi::Pen oldPen = canvas.SelectPen(gdi::Pen::Solid(colors.outline));
  const gdi::Brush oldBrush = canvas.SelectBrush(gdi::Brush::Solid(colors.fill));
  const int cw = state.rounded == 0 ? 0 : state.cornerWidth;
  const int ch = state.rounded == 0 ? 0 : state.cornerHeight;
  canvas.RoundRect(item, cw, ch);
  canvas.SelectPen(oldPen);
  canvas.SelectBrush(oldBrush);

  if (state.caption.empty()) return;
  const gdi::Font oldFont = canvas.SelectFont(font);
  canvas.SetBkMode(gdi::TRANSPARENT);
  canvas.SetTextColor(colors.text);
  if (state.horizontal != 0) {
    canvas.DrawText(state.caption, item, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
  } else {
    // The rectangle is shifted as a whole, not shrunk, by the offset worked out when the button
    // was placed. That offset carries the vertical centring of the stacked lines.
    gdi::RECT moved{item.left + offset.x, item.top + offset.y, item.right + offset.x, item.bottom + offset.y};
    canvas.DrawText(PublicRect_StackedText(state.caption), moved, gdi::DT_CENTER | gdi::DT_VCENTER);
  }
  canvas.SelectFont(oldFont);
}

// The noHover flag beats the other three, so with it set even a pressed button keeps its idle
// look.
bool PublicButton_IsActive(bool pressed, bool focused, bool down, bool noHover) {
  return !noHover && (pressed || focused || down);
}

// For a 60 by 70 button with a caption band of 17 and a 32 by 32 picture the offset is (14, 10),
// the halves cut to whole pixels. A picture larger than its space gets a negative offset and
// sticks out.
gdi::POINT PublicBk_PictureOffset(int width, int height, int captionHeight, int pictureWidth, int pictureHeight) {
  return {(width - pictureWidth) / 2, (height - captionHeight - pictureHeight) / 2};
}

void PublicImage_Scale(gdi::Image& image, double factor) {
  // Zero is the mark for no scaling, not for black.
  if (factor == 0.0 || image.isNull()) return;
  auto scale = [factor](std::uint32_t v) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v * factor), 0, 255));
  };
  std::uint32_t* px = image.bits();
  // The pixels are walked as one run, which relies on rows without gaps between them. Widening the
  // width first keeps the product from overflowing int.
  const std::size_t count = static_cast<std::size_t>(image.width()) * image.height();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = px[i];
    // Alpha is carried over unchanged. Colour channels are cut to whole numbers and held within a
    // byte: at factor 1.5 a channel of 200 gives 300 and ends as 255.
    px[i] = (p & 0xFF000000u) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
  }
}

// Moves a button with its parent and leaves its size alone. A button with at most 49 pixels to the
// right edge keeps that distance: left 359 goes to 559 when the parent grows from 400 to 600.
// Further away the left side scales instead, so with a right side of 180 a left of 100 goes to
// 150. A top within 49 pixels of the parent's top stays; lower ones scale. The checks for a
// positive old size avoid a division by zero.
gdi::RECT PublicButton_FollowParentSize(const gdi::RECT& placement, const gdi::RECT& oldParent,
                                        const gdi::RECT& newParent) {
  const int oldW = oldParent.Width();
  const int oldH = oldParent.Height();
  const int newW = newParent.Width();
  const int newH = newParent.Height();
  int left = placement.left;
  int top = placement.top;
  if (oldParent.right - placement.right > 49) {
    if (oldW > 0) left = static_cast<int>(static_cast<long long>(placement.left) * newW / oldW);
  } else {
    left = placement.left + newW - oldW;
  }
  if (placement.top - oldParent.top > 49 && oldH > 0) {
    top = static_cast<int>(static_cast<long long>(placement.top) * newH / oldH);
  }
  return gdi::RectXYWH(left, top, placement.Width(), placement.Height());
}

HitZone PublicDlg_HitZone(gdi::SIZE window, gdi::POINT at, bool resizable) {
  // A dialog of fixed size is one large caption, so a press anywhere on its free area moves it.
  if (!resizable) return HitZone::Caption;
  const bool left = at.x < kSizingBand;
  const bool right = at.x >= window.cx - kSizingBand;
  const bool top = at.y < kSizingBand;
  const bool bottom = at.y >= window.cy - kSizingBand;
  // Corners are tested before edges, since a corner point also lies within two edge bands.
  if (top && left) return HitZone::TopLeft;
  if (top && right) return HitZone::TopRight;
  if (bottom && left) return HitZone::BottomLeft;
  if (bottom && right) return HitZone::BottomRight;
  if (left) return HitZone::Left;
  if (right) return HitZone::Right;
  if (top) return HitZone::Top;
  if (bottom) return HitZone::Bottom;
  return HitZone::Caption;
}

// PublicDlg_DragGeometry uses these numbers to tell which edges move, so the two have to change
// together. Zero stands for no edge.
int PublicDlg_SizingCode(HitZone zone) {
  switch (zone) {
    case HitZone::Left: return 1;
    case HitZone::Right: return 2;
    case HitZone::Top: return 3;
    case HitZone::TopLeft: return 4;
    case HitZone::TopRight: return 5;
    case HitZone::Bottom: return 6;
    case HitZone::BottomLeft: return 7;
    case HitZone::BottomRight: return 8;
    case HitZone::Caption: break;
  }
  return 0;
}

SizeCursor PublicDlg_Cursor(HitZone zone) {
  switch (zone) {
    case HitZone::Left:
    case HitZone::Right: return SizeCursor::WestEast;
    case HitZone::Top:
    case HitZone::Bottom: return SizeCursor::NorthSouth;
    case HitZone::TopLeft:
    case HitZone::BottomRight: return SizeCursor::NorthWestSouthEast;
    case HitZone::TopRight:
    case HitZone::BottomLeft: return SizeCursor::NorthEastSouthWest;
    case HitZone::Caption: break;
  }
  return SizeCursor::Arrow;
}

gdi::RECT PublicDlg_DragGeometry(HitZone zone, const gdi::RECT& start, gdi::POINT delta, gdi::SIZE minimum) {
  gdi::RECT r = start;
  if (zone == HitZone::Caption) {
    return gdi::RectXYWH(start.left + delta.x, start.top + delta.y, start.Width(), start.Height());
  }
  const int code = PublicDlg_SizingCode(zone);
  const bool left = code == 1 || code == 4 || code == 7;
  const bool right = code == 2 || code == 5 || code == 8;
  const bool top = code == 3 || code == 4 || code == 5;
  const bool bottom = code == 6 || code == 7 || code == 8;
  // The opposite edge stays fixed and the dragged one stops at the minimum size. With left 100,
  // right 400 and a minimum of 120, a pull of 250 to the right stops at 280 instead of 350.
  if (left) r.left = std::min(start.left + delta.x, start.right - minimum.cx);
  if (right) r.right = std::max(start.right + delta.x, start.left + minimum.cx);
  if (top) r.top = std::min(start.top + delta.y, start.bottom - minimum.cy);
  if (bottom) r.bottom = std::max(start.bottom + delta.y, start.top + minimum.cy);
  return r;
}

// In a client area 400 wide the button spans 359 to 399 and 1 to 29, leaving one pixel at the top
// and right for the border.
gdi::RECT PublicDlg_CloseButtonRect(const gdi::RECT& client) {
  return gdi::RectXYWH(client.right - 41, client.top + 1, 40, 28);
}

void PublicDlg_DrawBackground(gdi::Canvas& canvas, const gdi::RECT& client, COLORREF background, COLORREF border,
                              std::string_view title, const gdi::Font& font, gdi::SIZE charSize) {
  const gdi::Pen oldPen = canvas.SelectPen(gdi::Pen::Solid(border));
  const gdi::Brush oldBrush = canvas.SelectBrush(gdi::Brush::Solid(background));
  canvas.Rectangle(client);
  canvas.SelectPen(oldPen);
  canvas.SelectBrush(oldBrush);
  if (title.empty()) return;
  const gdi::Font oldFont = canvas.SelectFont(font);
  canvas.SetBkMode(gdi::TRANSPARENT);
  canvas.SetTextColor(RGB(0, 0, 0));
  // The width allows one full character cell for each code point: four characters in cells of 13
  // by 17 give a box from (9, 6) to (61, 23).
  const gdi::RECT box{9, 6, 9 + charSize.cx * CodePoints(title), 6 + charSize.cy};
  canvas.DrawText(title, box, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
  canvas.SelectFont(oldFont);
}

bool ReEdit_KeyPasses(EditKey key, bool ctrl, std::string_view text) {
  switch (key) {
    case EditKey::Digit: return !ctrl;
    case EditKey::Backspace:
    case EditKey::Delete:
    case EditKey::Left:
    case EditKey::Right:
    case EditKey::Up:
    case EditKey::Down: return true;
    // The text is the field before the key takes effect, so a point cannot be the first character
    // nor the second point.
    case EditKey::DecimalPoint: return !ctrl && !text.empty() && text.find('.') == std::string_view::npos;
    case EditKey::Other: break;
  }
  return false;
}

// Finds what was put in by cutting off the common start and end, then checks just that piece. From
// "12" to "1.52" the piece is ".5", which passes. A pure deletion inserts nothing and passes,
// while ".5" into an empty field is refused.
bool ReEdit_EditPasses(std::string_view before, std::string_view after) {
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  // The suffix may not reach into the prefix. From "11" to "111" the prefix is 2, so the suffix
  // must stay 0; counting the same characters twice would make the inserted length wrap around.
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  std::string field(before.substr(0, prefix));
  field += before.substr(before.size() - suffix);
  const std::string_view inserted = after.substr(prefix, after.size() - prefix - suffix);
  for (char c : inserted) {
    if (c >= '0' && c <= '9') {
      // The field collects characters in order of arrival, not position, which is enough because
      // it is asked only whether it is empty or holds a point.
      field += c;
    } else if (c == '.' && !field.empty() && field.find('.') == std::string::npos) {
      field += c;
    } else {
      return false;
    }
  }
  return true;
}

bool HyperLink_IsWebAddress(std::string_view address) {
  auto startsWith = [address](std::string_view prefix) {
    if (address.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = address[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

std::string HyperLink_OpenErrorText(int code) {
  char text[160];
  std::snprintf(text, sizeof text, "打开网页错误:%d,找不到浏览器，请设置默认浏览器后再次打开", code);
  return text;
}

// Squares of 38 pixels follow each other every 48 pixels, which leaves gaps of 10: index 0 spans
// 10 to 48 downwards, index 1 spans 58 to 96.
gdi::RECT InterfaceDlg_ButtonRect(int index) { return gdi::RECT{10, 10 + 48 * index, 48, 48 + 48 * index}; }

// A cursor at (200, 100) puts the panel at (170, 130), below the cursor and roughly centred on it.
gdi::RECT InterfaceDlg_PanelRect(gdi::POINT cursor) { return gdi::RectXYWH(cursor.x - 30, cursor.y + 30, 63, 230); }

// The bar is two pixels high at the mouse's height and as wide as the owner; a mouseY outside the
// owner is not corrected.
gdi::RECT EdgeDlg_BarRect(const gdi::RECT& ownerScreen, int mouseY) {
  return gdi::RectXYWH(ownerScreen.left, mouseY, ownerScreen.Width(), 2);
}
