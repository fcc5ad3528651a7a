// The replay window's pane layout as plain arithmetic: the seven rectangles
// of the client area, the bottom height's correction at each resize, the two
// edge bars' drags; and the window's key rules. Pixels, client coordinates
// (the edge bars' limits in window coordinates). No window is touched.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

struct ReplayRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const ReplayRect&) const = default;
};

// The panes by their index in the layout.
enum ReplayPane : std::size_t {
  kPaneFund = 0,       // fund panel tab control
  kPaneCurve = 1,      // profit curve
  kPaneChart = 2,      // chart page window
  kPaneUdEdge = 3,     // horizontal edge bar "udEdge"
  kPaneUpperList = 4,  // upper list tab control
  kPaneLrEdge = 5,     // vertical edge bar "lrEdge"
  kPaneLowerList = 6,  // lower list tab control
  kPaneCount = 7,
};
using ReplayRects = std::array<ReplayRect, kPaneCount>;

// The bottom height at start.
inline constexpr int kReplayStartBottomHeight = 200;
// The least bottom height a resize leaves (unless the client is too low).
inline constexpr int kReplayMinBottomHeight = 120;
// The edge bars' colour: red, green, blue.
inline constexpr int kReplayEdgeColour[3] = {236, 233, 217};

// The border between the two lists: L + (R - 193) / 2 + 255, truncating
// toward zero.
int Replay_ListBorder(const ReplayRect& client);
// The seven rectangles of a client rectangle with bottom height h.
ReplayRects Replay_LayoutRects(const ReplayRect& client, int bottomHeight);
// The bottom height a resize leaves: B - 200 when h + 200 > B, else at least 120.
int Replay_CorrectBottomHeight(int bottomHeight, int clientBottom);

// One control of the window's top row: its template place (x and width) and
// the least width that still shows its text.
struct ReplayRowItem {
  int left = 0;
  int width = 0;
  int least = 0;
};
// The top row fitted left of `right`: the template places while they fit;
// else the gaps between the controls close towards `leastGap`, then each
// control gives up its width beyond its least, both in proportion, the order
// kept. Returns each control's left and width. A row that cannot fit even so
// keeps the least widths (it runs past `right`).
std::vector<std::pair<int, int>> Replay_FitRow(const std::vector<ReplayRowItem>& items, int right, int leastGap);

// The window's layout state: the bottom height, the initialised flag and the
// rectangles.
class ReplayLayout {
 public:
  // The start: rectangles with h = 200 (before the window is shown).
  void Init(const ReplayRect& client);
  // Initialisation done: resizes lay out from now on.
  void SetInitialised() { m_initialised = true; }
  // A resize: false (nothing changed) before initialisation or while
  // minimised; otherwise h corrected and the rectangles recomputed (the
  // list border back at M).
  bool OnSize(const ReplayRect& client, bool minimised);

  // The bottom height "udEdge" left while it is dragged (the edge bar,
  // controls/adjust_edge.h, keeps the drag inside its limits); the panes
  // follow at the release (OnSize). "lrEdge" moves the lists itself; the next
  // OnSize puts their border back at M.
  void SetBottomHeight(int bottomHeight) { m_bottomHeight = bottomHeight; }

  int BottomHeight() const { return m_bottomHeight; }
  bool Initialised() const { return m_initialised; }
  const ReplayRects& Rects() const { return m_rects; }

 private:
  int m_bottomHeight = kReplayStartBottomHeight;
  bool m_initialised = false;
  ReplayRects m_rects{};
};

// What a key press does in the replay window.
enum class ReplayKeyAction {
  NotConsumed,  // Enter, Escape: returned unhandled, without the dialog's own key processing
  OpenPicker,   // a letter while idle: the contract picker, the letter handed to it
  Default,      // the dialog's own processing (the focused control gets it)
};
// `key` is the key's code: '\r' Enter, 27 Escape, 'A'..'Z' the letters;
// `replayRunning` as CHandleTickClass::IsRunning.
ReplayKeyAction Replay_KeyAction(int key, bool replayRunning);
// The text the picker writes into its search box for a letter key: the lower-case letter.
char Replay_PickerLetter(int key);
// The picker's delay before it writes the letter (its timer 1509), ms.
inline constexpr int kReplayPickerDelayMs = 100;
inline constexpr int kReplayPickerTimer = 1509;
