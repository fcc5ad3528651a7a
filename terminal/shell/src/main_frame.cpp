// The main window's frame rules: band geometry, separator lines, border
// zones, maximise and restore, and the key table (see main_frame.h).
#include "shell/main_frame.h"

#include <algorithm>
#include <string>

namespace {

using gdi::RECT;

// A scaled constant truncated to whole pixels.
int Px(double value) { return static_cast<int>(value); }

constexpr int kMargin = 5;

}  // namespace

int MainFrame_AdjustNoteListHeight(int current, int height, double scale, bool minimised) {
  if (minimised) return current;
  const double fixed = 30 * scale + 30 * scale + 25 * scale * 2 + 25 * scale;
  const int limit = Px(fixed + current + 200);
  if (height < limit) {
    // What is left for the pane; a very short window leaves nothing, never less.
    return std::max(0, Px(height - (fixed + 200)));
  }
  return std::max(current, 120);
}

FrameGeometry MainFrame_Layout(const FrameState& st) {
  FrameGeometry g;
  const double s = st.scale;
  const int right = st.width, bottom = st.height;
  const int k = st.productTabsShown ? 3 : 2;
  const int n = st.showNoteList ? st.noteListHeight : 0;
  g.menu = gdi::RectXYWH(0, 0, right, Px(30 * s));
  if (st.showNavBar) {
    // The bar's constants are whole pixels each.
    const int top = Px(37 * s) + Px(30 * s);
    const int h = bottom - Px(30 * s) - Px(37 * s) - Px(25 * s) - k * Px(25 * s) - n;
    g.navBar = gdi::RectXYWH(1, top, Px(32 * s), std::max(0, h));
    g.toolBar = RECT{1, Px(30 * s), right - 1, Px(30 * s + 37 * s)};
    g.paneLeft = Px(32 * s);
  } else {
    g.toolBar = RECT{1, Px(30 * s), right, Px(30 * s + 37 * s)};
    g.paneLeft = 0;
  }
  // The page area and the lower part: computed in double, truncated once.
  const double rowsAbove = k * 25 * s + 25 * s;
  const double top = 30 * s + 37 * s;
  const int w = right - g.paneLeft - 1;
  if (!st.showNoteList) {
    g.pages = gdi::RectXYWH(g.paneLeft, Px(top), w, std::max(0, Px(bottom - top - rowsAbove)));
  } else {
    g.pages = gdi::RectXYWH(g.paneLeft, Px(top), w, std::max(0, Px(bottom - top - n - rowsAbove)));
    const int edgeY = Px(bottom - n - rowsAbove);
    g.edge = gdi::RectXYWH(0, edgeY, right - 1, 5);
    g.noteList = RECT{1, edgeY + 5, right - 1, std::max(edgeY + 5, Px(bottom - rowsAbove))};
  }
  const int rowH = Px(25 * s - 2);
  g.accInfo = gdi::RectXYWH(0, Px(bottom - 25 * s), right, rowH);
  g.tabPages = gdi::RectXYWH(0, Px(bottom - 50 * s), right, rowH);
  g.tabExchanges = gdi::RectXYWH(0, Px(bottom - 75 * s), right, rowH);
  if (st.productTabsShown) g.tabProducts = gdi::RectXYWH(0, Px(bottom - 100 * s), right, rowH);
  return g;
}

int MainFrame_SeparatorLines(int width, int height, double scale, bool productTabsShown, RECT (&lines)[4]) {
  int count = 0;
  auto line = [&](int y) { lines[count++] = RECT{0, y - 3, width, y}; };
  line(height);
  line(Px(height - 50 * scale));
  line(Px(height - 25 * scale));
  if (productTabsShown) line(Px(height - 75 * scale));
  return count;
}

void MainFrame_Paint(gdi::Canvas& canvas, int width, int height, double scale, bool productTabsShown) {
  canvas.SetBkMode(gdi::TRANSPARENT);
  canvas.FillSolidRect(RECT{0, 0, width, height}, kFrameBackground);
  RECT lines[4];
  const int count = MainFrame_SeparatorLines(width, height, scale, productTabsShown, lines);
  for (int i = 0; i < count; ++i) canvas.FillSolidRect(lines[i], kFrameSeparator);
}

int MainFrame_BorderZone(int width, int height, gdi::POINT at) {
  const int l = 0, t = 0, r = width, b = height;
  const bool left = at.x <= l + kMargin, right = at.x >= r - kMargin;
  const bool top = at.y <= t + kMargin, low = at.y >= b - kMargin;
  if (left && top) return 13;
  if (right && low) return 17;
  if (right && top) return 14;
  if (left && low) return 16;
  if (left) return 10;
  if (right) return 11;
  if (top) return 12;
  if (low) return 15;
  return 0;
}

int MainFrame_SizingEdge(int zone) {
  switch (zone) {
    case 10: return 1;
    case 11: return 2;
    case 12: return 3;
    case 13: return 4;
    case 14: return 5;
    case 15: return 6;
    case 16: return 7;
    case 17: return 8;
    default: return 0;
  }
}

FrameCursor MainFrame_Cursor(int zone) {
  switch (zone) {
    case 10: case 11: return FrameCursor::WestEast;
    case 12: case 15: return FrameCursor::NorthSouth;
    case 13: case 17: return FrameCursor::NorthWestSouthEast;
    case 14: case 16: return FrameCursor::NorthEastSouthWest;
    default: return FrameCursor::Arrow;
  }
}

bool MainFrame_IsCaption(int width, double scale, gdi::POINT at) {
  return at.y > 2 && at.y < 30 * scale && at.x > 2 && at.x < width - 2;
}

RECT MainFrame_OffscreenWorkArea(const char* setting) {
  const RECT common{0, 0, 1600, 900};
  if (!setting) return common;
  const std::string text(setting);
  const std::size_t x = text.find_first_of("xX");
  auto number = [](const std::string& digits) {
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return -1;
    return std::stoi(digits);
  };
  if (x == std::string::npos) return common;
  const int width = number(text.substr(0, x)), height = number(text.substr(x + 1));
  auto fits = [](int v) { return v >= 640 && v <= 7680; };
  if (!fits(width) || !fits(height)) return common;
  return RECT{0, 0, width, height};
}

gdi::SIZE MainFrame_MinimumSize(int fullScreenWidth, int fullScreenHeight) {
  return gdi::SIZE{fullScreenWidth / 2, fullScreenHeight / 2};
}

RECT MainFrame_InitDefaultFrame(const RECT& workArea) {
  const int x = workArea.right / 8, y = workArea.bottom / 8;
  return RECT{x, y, x * 7, y * 7};
}

bool MainFrame_KeepsDefault(const RECT& window, const RECT& workArea, bool minimised) {
  return !minimised && !(window == workArea);
}

RECT MainFrame_ToggleMaximize(const RECT& window, const RECT& workArea, const RECT& restore) {
  if (window == workArea && restore.left >= 0) return restore;
  return workArea;
}

RECT MainFrame_DoubleClick(const RECT& window, const RECT& workArea, RECT& restore) {
  if (window == workArea) {
    if (restore == RECT{}) {
      const int x = workArea.left + (workArea.Width() - 1440) / 2;
      const int y = workArea.top + (workArea.Height() - 780) / 2;
      restore = gdi::RectXYWH(x, y, 1440, 780);
    }
    return restore;
  }
  if (restore.Width() != workArea.Width() || restore.Height() != workArea.Height()) restore = window;
  return workArea;
}

int MainFrame_EdgeMinY(int clientTop, double scale) { return Px(clientTop + 30 * scale + 37 * scale + 200); }

int MainFrame_EdgeMaxY(int clientBottom, double scale) { return Px(clientBottom - 2 * 25 * scale - 120); }

FrameKeyAction MainFrame_KeyAction(FrameKey key, bool playback) {
  switch (key) {
    case FrameKey::Enter: return playback ? FrameKeyAction::PlaybackPause : FrameKeyAction::None;
    case FrameKey::Letter: return playback ? FrameKeyAction::None : FrameKeyAction::ContractSearch;
    case FrameKey::Space: return FrameKeyAction::QuickOrder;  // before the shortcut table, in every mode
    default: break;
  }
  FrameKeyAction action = FrameKeyAction::Ignore;
  switch (key) {
    case FrameKey::CtrlR: action = FrameKeyAction::InvertAxis; break;
    case FrameKey::CtrlS: action = FrameKeyAction::SavePage; break;
    case FrameKey::Escape: action = FrameKeyAction::Back; break;
    case FrameKey::PageUp: action = FrameKeyAction::PrevContract; break;
    case FrameKey::PageDown: action = FrameKeyAction::NextContract; break;
    case FrameKey::F1: action = FrameKeyAction::Help; break;
    case FrameKey::F2: action = FrameKeyAction::RealLogin; break;
    case FrameKey::F3: action = FrameKeyAction::TickerSelection; break;
    case FrameKey::F4: action = FrameKeyAction::ContractPicker; break;
    case FrameKey::F5: action = FrameKeyAction::ToggleMinute; break;
    case FrameKey::F10: action = FrameKeyAction::DebugTrace; break;
    case FrameKey::F12: action = FrameKeyAction::QuickOrder; break;
    default: return FrameKeyAction::Ignore;
  }
  if (!playback) return action;
  const bool allowed = key == FrameKey::F2 || key == FrameKey::F4 || key == FrameKey::F5 || key == FrameKey::CtrlS;
  return allowed ? action : FrameKeyAction::None;
}

std::string MainFrame_HelpAddress(const std::string& site) {
  std::string base = site;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/help/index.aspx";
}
