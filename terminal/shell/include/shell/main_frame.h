// The main window's frame in plain C++ (no Qt): where its fixed bands go
// (menu bar, toolbar, navigation bar, page area, splitter edge, note lists,
// the three tab rows and the account strip), the separator lines it paints,
// the border zones that size the frameless window, the menu band that moves
// it, maximise and restore, its minimum size and the keyboard's table. The
// window (main_window.h) only applies what these functions decide.
//
// Every function is pure and may run on any thread; none reports errors.
// Rectangles are client pixels with the right and bottom edges outside; the
// display scale s multiplies the pixel constants of the bands.
#pragma once

#include <string>

#include "canvas/canvas.h"

// What the layout depends on.
struct FrameState {
  int width = 0;    // client width
  int height = 0;   // client height (the client top is 0)
  double scale = 1.0;
  bool showNavBar = true;
  bool showNoteList = true;
  bool productTabsShown = false;
  int noteListHeight = 200;  // after MainFrame_AdjustNoteListHeight
};

// Where each band goes; a hidden band keeps an empty rectangle.
struct FrameGeometry {
  gdi::RECT menu;         // the menu bar across the top, 30·s high
  gdi::RECT toolBar;      // from 30·s to 30·s + 37·s
  gdi::RECT navBar;       // 32·s wide at the left edge, above the note lists
  gdi::RECT pages;        // the page window
  gdi::RECT edge;         // the 5-pixel splitter above the note lists
  gdi::RECT noteList;     // the note lists
  gdi::RECT accInfo;      // the account strip, 25·s above the bottom
  gdi::RECT tabPages;     // 50·s above the bottom
  gdi::RECT tabExchanges; // 75·s above the bottom
  gdi::RECT tabProducts;  // 100·s above the bottom, with the product row
  int paneLeft = 0;       // where the page area starts (the navigation bar's width or 0)
};

// The note-list height for a client `height` high: a window shorter than the
// limit (30·s + 30·s + 25·s·2 + 25·s + height + 200) shrinks the pane to what
// is left (below 120 if need be, never below 0); a window at or above it
// brings a pane below 120 back to 120. A minimised window keeps `current`.
int MainFrame_AdjustNoteListHeight(int current, int height, double scale, bool minimised);

// The bands for a state whose note-list height is already adjusted.
FrameGeometry MainFrame_Layout(const FrameState& state);

// The separator lines, 3 pixels across the full width in RGB(236,233,217),
// in painting order: the bottom edge, 50·s above it, 25·s above it and, with
// the product row, 75·s above it. Their count is returned (at most 4).
int MainFrame_SeparatorLines(int width, int height, double scale, bool productTabsShown, gdi::RECT (&lines)[4]);
// The background RGB(44,44,44) over the client, then the separator lines.
void MainFrame_Paint(gdi::Canvas& canvas, int width, int height, double scale, bool productTabsShown);
inline constexpr gdi::COLORREF kFrameBackground = gdi::RGB(44, 44, 44);
inline constexpr gdi::COLORREF kFrameSeparator = gdi::RGB(236, 233, 217);

// Border zones (the hit-test codes): 10 left, 11 right, 12 top, 13 top-left,
// 14 top-right, 15 bottom, 16 bottom-left, 17 bottom-right, 0 none. The first
// rule that matches within 5 pixels of the client edges: top-left,
// bottom-right, top-right, bottom-left, left, right, top, bottom.
int MainFrame_BorderZone(int width, int height, gdi::POINT at);
// The sizing loop's edge of a zone: 1 left, 2 right, 3 top, 4 top-left,
// 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right; 0 for no zone.
int MainFrame_SizingEdge(int zone);
enum class FrameCursor { Arrow, WestEast, NorthSouth, NorthWestSouthEast, NorthEastSouthWest };
FrameCursor MainFrame_Cursor(int zone);
// The menu band answers as the caption: 2 < y < 30·s and 2 < x < width − 2.
bool MainFrame_IsCaption(int width, double scale, gdi::POINT at);

// The work area off screen, where no desktop gives one: `setting` (the
// environment's DEDIZIREZ_SCREEN) as "WIDTHxHEIGHT", e.g. "1366x768", each
// from 640 to 7680; a missing or bad setting gives 1600 x 900 at 0, 0.
gdi::RECT MainFrame_OffscreenWorkArea(const char* setting);
// The smallest window: half a full-screen window's client size (integer halves).
gdi::SIZE MainFrame_MinimumSize(int fullScreenWidth, int fullScreenHeight);
// The restore frame at start: (R/8, B/8, (R/8)·7, (B/8)·7) of the work area's right and bottom.
gdi::RECT MainFrame_InitDefaultFrame(const gdi::RECT& workArea);
// Whether a move or size to `window` is kept as the restore frame: not
// minimised and not the work area (so maximising keeps the old one).
bool MainFrame_KeepsDefault(const gdi::RECT& window, const gdi::RECT& workArea, bool minimised);
// Maximise and restore (15001 case 5): a window filling the work area goes
// back to `restore` when its left is 0 or more, every other to the work area.
gdi::RECT MainFrame_ToggleMaximize(const gdi::RECT& window, const gdi::RECT& workArea, const gdi::RECT& restore);
// A double click on the caption. A window filling the work area goes to
// `restore`, or, when that is empty, to 1440 × 780 centred on the work area,
// which becomes `restore`; any other window fills the work area, and its own
// frame becomes `restore` unless `restore` already has the work area's size.
gdi::RECT MainFrame_DoubleClick(const gdi::RECT& window, const gdi::RECT& workArea, gdi::RECT& restore);

// The splitter's range in client pixels: top + 30·s + 37·s + 200 and
// bottom − 2·25·s − 120.
int MainFrame_EdgeMinY(int clientTop, double scale);
int MainFrame_EdgeMaxY(int clientBottom, double scale);

// --- keyboard ---
enum class FrameKey {
  Enter, Letter, Space, Escape, PageUp, PageDown, F1, F2, F3, F4, F5, F10, F12, CtrlR, CtrlS, Other,
};
enum class FrameKeyAction {
  None,             // taken, nothing happens (Enter outside playback, letters in playback)
  Ignore,           // the key goes on to the window's default handling
  PlaybackPause,    // 2025 "PLAYBACK_PAUSE"
  ContractSearch,   // the contract picker searched for the typed letter
  QuickOrder,       // the quick-order box (space, F12)
  InvertAxis,       // Ctrl+R: the focused charts' price axes
  SavePage,         // Ctrl+S: the current page saved, "保存成功！"
  Back,             // Esc: the focused pane's earlier content
  PrevContract,     // PageUp
  NextContract,     // PageDown
  Help,             // F1: the help page in the browser
  RealLogin,        // F2
  TickerSelection,  // F3: the menu bar's ticker contracts
  ContractPicker,   // F4: the contract picker without a first character
  ToggleMinute,     // F5: minute chart ↔ K-line chart
  DebugTrace,       // F10: the trace "f10"
};
// What a key press does; in history playback only Enter (pause), F2, F4, F5
// and Ctrl+S act and letters are taken without effect.
FrameKeyAction MainFrame_KeyAction(FrameKey key, bool playback);
// The help page: the address setting + "/help/index.aspx" (one slash between).
std::string MainFrame_HelpAddress(const std::string& site);
