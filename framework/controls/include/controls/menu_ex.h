// The terminal's owner-drawn popup menu and its command table.
//
// CMenuEx keeps one record per item (command, separator, sub-menu) in append
// order and draws each item flat through the canvas: light grey, an optional
// 16 x 16 icon column, one-pixel frame lines around the whole menu (left and
// right on every item, the top on the first item, the bottom on the last),
// thin separators. A checked entry shows the check-mark icon instead of a
// toolkit check. The menu owns its records and frees them with itself.
//
// The records are shown by the toolkit's popup menu (menu_ex_popup.h), whose
// style asks MeasureItem and DrawItem here. Icons come from the icon loader
// given at construction (the program's icon resources, menu_ex_popup.h);
// without one no item has an icon.
//
// GetMainMenuItems is the table of captions of the main window's commands
// 3001 to 3054, which the toolbar builds its tool tips from.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "controls/owner_draw.h"

namespace gdi {

// Menu item flags.
enum : unsigned {
  MF_STRING = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_OWNERDRAW = 0x0100,
  MF_SEPARATOR = 0x0800,
};

}  // namespace gdi

// The icon resource of the check mark.
inline constexpr int IDI_MENU_CHECK = 309;

class CMenuEx;

enum MenuExKind : int { MENUEX_COMMAND = 0, MENUEX_SEPARATOR = 1, MENUEX_POPUP = 2 };
enum MenuExPos : int { MENUEX_FIRST = 0, MENUEX_MIDDLE = 1, MENUEX_LAST = 2 };

// One item of the menu, the data the toolkit hands back when it draws it.
struct MenuExItem {
  unsigned nFlags = 0;  // the item's flags, always with MF_OWNERDRAW
  unsigned nID = 0;     // command id; separators and popups: a running number
  std::optional<gdi::Image> hIcon;  // the item's icon, when one was loaded
  std::string strText;
  std::string strExtra;
  int nKind = MENUEX_COMMAND;
  int nPos = MENUEX_FIRST;
  CMenuEx* pSubMenu = nullptr;  // popup: the sub-menu shown, owned by the caller
};

class CMenuEx {
 public:
  // Loads an icon resource at the given size; false when there is none.
  using IconLoader = std::function<bool(int resourceId, int width, int height, gdi::Image& out)>;

  explicit CMenuEx(IconLoader iconLoader = {});
  ~CMenuEx();
  CMenuEx(const CMenuEx&) = delete;
  CMenuEx& operator=(const CMenuEx&) = delete;

  // The menu exists between CreatePopupMenu and DestroyMenu (or ClearItems).
  bool CreatePopupMenu();
  bool DestroyMenu();
  bool IsCreated() const { return m_bCreated; }

  // What the users call instead of appending items themselves; returns 1.
  //   MF_SEPARATOR: a separator; MF_CHECKED: a command with the check-mark
  //   icon and no other flag; anything else: a command with the flags.
  int AppendEx(unsigned flags, unsigned id, const std::string& text);
  // MF_POPUP: a sub-menu item showing `subMenu`, which the caller keeps alive
  // while this menu is shown.
  int AppendEx(unsigned flags, CMenuEx& subMenu, const std::string& text);

  void AppendSeparator();
  void AppendPopup(const std::string& text, CMenuEx& subMenu, int iconResource = 0);
  void AppendItem(unsigned flags, unsigned id, const std::string& text, const std::string& extra = {},
                  int iconResource = 0);

  // Deletes every record and destroys the menu.
  void ClearItems();

  const std::vector<std::unique_ptr<MenuExItem>>& Items() const { return m_vecItems; }
  // The record of one appended item, or null.
  const MenuExItem* Item(std::size_t index) const;
  bool Owns(const MenuExItem* item) const;

  // Separator: 7 high; other items: the menu height; all 180 wide.
  gdi::SIZE MeasureItem(const MenuExItem& item) const;
  // Draws one item; `item` must be one of this menu's records (others are
  // left alone).
  void DrawItem(gdi::Canvas& dc, const MenuExItem* item, const gdi::DrawItemInfo& info) const;

  // Captions of the main window's commands 3001 ... 3054 (3009, 3012, 3036
  // and 3050 have none), a new map on each call.
  static std::map<int, std::string> GetMainMenuItems();

  // Looks (public, as the users set them before they append).
  int m_nReserved = 0;
  int m_nFontHeight;
  int m_nItemHeight;
  std::string m_strFontName;
  int m_nIconColumn = 30;
  int m_nIconWidth = 16;
  int m_nIconHeight = 16;
  int m_nItemWidth = 180;
  int m_nSeparatorHeight = 7;
  bool m_bHasIcons = false;
  gdi::COLORREF m_clrBack = gdi::RGB(240, 240, 240);
  gdi::COLORREF m_clrSelBack = gdi::RGB(210, 210, 210);
  gdi::COLORREF m_clrText = gdi::RGB(0, 0, 0);
  gdi::COLORREF m_clrGrayText = gdi::RGB(150, 150, 150);
  gdi::COLORREF m_clrSeparator = gdi::RGB(210, 210, 210);
  gdi::COLORREF m_clrFrame = gdi::RGB(150, 150, 150);

 private:
  MenuExItem& Add(std::unique_ptr<MenuExItem> item, int iconResource);

  std::vector<std::unique_ptr<MenuExItem>> m_vecItems;
  IconLoader m_iconLoader;
  bool m_bCreated = false;
};
