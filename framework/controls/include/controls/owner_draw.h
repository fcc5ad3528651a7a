// What owner-drawn controls are told when they draw an item, and the system
// sizes their rules are written with.
//
// The item state and kind flags keep the numbers the controls' rules name
// (ODS_SELECTED, ODT_TAB, ...). The system sizes are those of a screen at 96
// pixels per inch; a window that knows its real scroll-bar width asks its
// toolkit instead.
#pragma once

#include "canvas/canvas.h"

namespace gdi {

// Owner-drawn item kinds.
enum : unsigned { ODT_MENU = 1, ODT_BUTTON = 4, ODT_TAB = 101 };

// Owner-drawn item states.
enum : unsigned {
  ODS_SELECTED = 0x0001,  // a menu item under the mouse, a pressed button, the selected tab
  ODS_GRAYED = 0x0002,
  ODS_DISABLED = 0x0004,
  ODS_CHECKED = 0x0008,
  ODS_FOCUS = 0x0010,
  ODS_DEFAULT = 0x0020,
};

// One item to draw: which one, in what state, where.
struct DrawItemInfo {
  unsigned itemAction = 0;
  unsigned itemState = 0;
  int itemID = 0;
  RECT rcItem;
};

enum SystemMetric : int {
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYMENU = 15,
  SM_CXEDGE = 45,
  SM_CYEDGE = 46,
};

// The size at 96 pixels per inch: menu bar 20, 3-D edge 2, scroll bars 17;
// 0 for a metric not listed.
int GetSystemMetrics(int metric);

// The toolkit's default font for menus and dialogs, as the terminal's
// language version of the desktop has it: 12 pixels of "宋体".
Font DefaultGuiFont();

}  // namespace gdi
