/*
 * Keeps a popup menu as a list of records and draws them one at a time on a canvas. The append
 * methods fill a record and hand it to Add, which loads the icon and keeps the first, middle and
 * last marks. DrawItem relies on those marks for the frame lines and on m_bHasIcons for the
 * caption's indent. Records belong to their menu, but a sub-menu is only pointed to and must
 * outlive the records that refer to it. The running numbers for separators and popups are shared
 * by all menus of the process.
 */
#include "controls/menu_ex.h"

#include <algorithm>
#include <atomic>

using namespace gdi;

namespace {

// Running numbers that fill nID of separators and popups appended through
// AppendEx; each goes up after such an append.
std::atomic<unsigned> g_nMenuSeparatorId{0};
std::atomic<unsigned> g_nMenuPopupId{0};

}  // namespace

// The loader may be empty; Add then appends records without icons.
CMenuEx::CMenuEx(IconLoader iconLoader)
    : m_nFontHeight(DefaultGuiFont().height),
      m_nItemHeight(GetSystemMetrics(SM_CYMENU)),
      m_strFontName(DefaultGuiFont().face),
      m_iconLoader(std::move(iconLoader)) {}

CMenuEx::~CMenuEx() = default;

// Fails while the menu already counts as created. The append methods do not look at this state, so
// records can be added before or after.
bool CMenuEx::CreatePopupMenu() {
  if (m_bCreated) return false;
  m_bCreated = true;
  return true;
}

// Returns whether the menu was created. The records stay; ClearItems is what drops them.
bool CMenuEx::DestroyMenu() {
  const bool was = m_bCreated;
  m_bCreated = false;
  return was;
}

// The flags are tested in order, so a separator wins over a check mark. Flags given together with
// MF_CHECKED are not stored: a call with MF_CHECKED and MF_GRAYED adds an item that is not grey.
int CMenuEx::AppendEx(unsigned flags, unsigned id, const std::string& text) {
  if (flags & MF_SEPARATOR) {
    AppendSeparator();
    // The number goes up after the append, so the first separator gets 0 and the next one 1. A
    // direct call of AppendSeparator leaves the number alone, and the next separator then shares
    // it.
    ++g_nMenuSeparatorId;
  } else if (flags & MF_CHECKED) {
    // The check is the icon's; the toolkit is told no flag at all.
    AppendItem(0, id, text, {}, IDI_MENU_CHECK);
  } else {
    // A sub-menu comes with its menu (the other overload).
    AppendItem(flags & ~MF_POPUP, id, text);
  }
  return 1;
}

int CMenuEx::AppendEx(unsigned /*flags: MF_POPUP*/, CMenuEx& subMenu, const std::string& text) {
  AppendPopup(text, subMenu);
  ++g_nMenuPopupId;
  return 1;
}

void CMenuEx::AppendSeparator() {
  auto item = std::make_unique<MenuExItem>();
  item->nFlags = MF_SEPARATOR | MF_OWNERDRAW;
  item->nID = g_nMenuSeparatorId;
  item->nKind = MENUEX_SEPARATOR;
  Add(std::move(item), 0);
}

void CMenuEx::AppendPopup(const std::string& text, CMenuEx& subMenu, int iconResource) {
  auto item = std::make_unique<MenuExItem>();
  item->nFlags = MF_POPUP | MF_OWNERDRAW;
  item->nID = g_nMenuPopupId;
  item->strText = text;
  item->nKind = MENUEX_POPUP;
  item->pSubMenu = &subMenu;
  Add(std::move(item), iconResource);
}

void CMenuEx::AppendItem(unsigned flags, unsigned id, const std::string& text, const std::string& extra,
                         int iconResource) {
  auto item = std::make_unique<MenuExItem>();
  item->nFlags = flags | MF_OWNERDRAW;
  item->nID = id;
  item->strText = text;
  item->strExtra = extra;
  item->nKind = MENUEX_COMMAND;
  Add(std::move(item), iconResource);
}

// An icon that cannot be loaded does not stop the append; the record simply has none.
MenuExItem& CMenuEx::Add(std::unique_ptr<MenuExItem> item, int iconResource) {
  if (iconResource != 0 && m_iconLoader) {
    Image icon;
    if (m_iconLoader(iconResource, m_nIconWidth, m_nIconHeight, icon) && !icon.isNull()) {
      item->hIcon = std::move(icon);
      // One icon is enough to move the captions of all items to the right of the icon column, so
      // that they stay aligned.
      m_bHasIcons = true;
    }
  }
  // Exactly one record is last: the former last one moves to the middle.
  if (m_vecItems.empty()) {
    // Appending A, B and C gives A first, B middle and C last. A single record is marked first and
    // not last, which is why DrawItem also checks the count before it draws the bottom line.
    item->nPos = MENUEX_FIRST;
  } else {
    for (auto& other : m_vecItems) {
      if (other->nPos == MENUEX_LAST) other->nPos = MENUEX_MIDDLE;
    }
    item->nPos = MENUEX_LAST;
  }
  m_vecItems.push_back(std::move(item));
  // The reference stays valid while the list grows, because the vector moves only the pointers and
  // not the records. ClearItems ends it.
  return *m_vecItems.back();
}

void CMenuEx::ClearItems() {
  m_vecItems.clear();
  DestroyMenu();
}

const MenuExItem* CMenuEx::Item(std::size_t index) const {
  return index < m_vecItems.size() ? m_vecItems[index].get() : nullptr;
}

// Compares addresses and never reads through the pointer, so a null pointer or a record of another
// menu just gives false.
bool CMenuEx::Owns(const MenuExItem* item) const {
  return item != nullptr && std::any_of(m_vecItems.begin(), m_vecItems.end(),
                                        [item](const auto& own) { return own.get() == item; });
}

// Only the kind matters, not the caption: the width is the same for every item and a long text
// does not widen the menu.
SIZE CMenuEx::MeasureItem(const MenuExItem& item) const {
  const int height = item.nKind == MENUEX_SEPARATOR ? m_nSeparatorHeight : m_nItemHeight;
  return SIZE{m_nItemWidth, height};
}

void CMenuEx::DrawItem(Canvas& dc, const MenuExItem* item, const DrawItemInfo& info) const {
  // The record must belong to this menu, since its colours, icon column and record count are used
  // below.
  if (!Owns(item)) return;
  const RECT& rc = info.rcItem;
  const int saved = dc.SaveDC();

  if (item->nKind == MENUEX_SEPARATOR) {
    dc.FillSolidRect(rc, m_clrBack);
    const int middle = rc.top + rc.Height() / 2;
    // A line one pixel high that stops 5 short of either side. For a record at top 40 with height
    // 8 it lies at 44.
    dc.Draw3dRect(RECT{rc.left + 5, middle, rc.right - 5, middle + 1}, m_clrSeparator, m_clrSeparator);
  } else {
    // A grey item keeps the normal background even under the mouse.
    if (info.itemState & ODS_GRAYED) {
      dc.FillSolidRect(rc, m_clrBack);
      dc.SetTextColor(m_clrGrayText);
    } else {
      dc.FillSolidRect(rc, (info.itemState & ODS_SELECTED) ? m_clrSelBack : m_clrBack);
      dc.SetTextColor(m_clrText);
    }
    dc.SetBkMode(TRANSPARENT);
    if (item->hIcon) {
      // Centres the icon in its column: 16 in a column of 30 leaves 7 on the left.
      const int x = rc.left + (m_nIconColumn - m_nIconWidth) / 2;
      const int y = rc.top + (rc.Height() - m_nIconHeight) / 2;
      dc.StretchImage(*item->hIcon, RectXYWH(x, y, m_nIconWidth, m_nIconHeight));
    }
    Font font = dc.GetFont();
    font.height = m_nFontHeight;
    if (!m_strFontName.empty()) font.face = m_strFontName;
    dc.SelectFont(font);
    const int x = rc.left + (m_bHasIcons ? m_nIconColumn : 10);
    // Centred by the height the font's lines take, which is more than the
    // character height: the caption stays clear of the frame lines.
    const int lineHeight = std::max(m_nFontHeight, dc.GetTextExtent(item->strText).cy);
    // In a record 20 high, a line height of 14 starts 3 below the top.
    dc.TextOut(x, rc.top + (rc.Height() - lineHeight) / 2, item->strText);
  }

  // Frame: left and right on every item, the top on the first record, the
  // bottom on the last one (both on a single record).
  dc.SelectPen(Pen::Solid(m_clrFrame));
  dc.MoveTo(rc.left, rc.top);
  dc.LineTo(rc.left, rc.bottom);
  // The right and bottom edges of the rectangle are exclusive, so the last visible column and row
  // are one less.
  dc.MoveTo(rc.right - 1, rc.top);
  dc.LineTo(rc.right - 1, rc.bottom);
  if (item->nPos == MENUEX_FIRST) {
    dc.MoveTo(rc.left, rc.top);
    dc.LineTo(rc.right, rc.top);
  }
  if (item->nPos == MENUEX_LAST || m_vecItems.size() == 1) {
    dc.MoveTo(rc.left, rc.bottom - 1);
    dc.LineTo(rc.right, rc.bottom - 1);
  }
  // Puts back the font, pen and colours, so one item's settings do not reach the next.
  dc.RestoreDC(saved);
}

// Builds a new map on each call. The numbers have gaps (3009 and 3012, for example), and 3003 and
// 3004 share one caption, so a caption does not identify a command.
std::map<int, std::string> CMenuEx::GetMainMenuItems() {
  return {
      {3001, "返回"},       {3002, "实盘登录"},   {3003, "窗口风格"},     {3004, "窗口风格"},
      {3005, "关注合约"},   {3006, "保存"},       {3007, "下单窗口"},     {3008, "刷新"},
      {3010, "分时图"},     {3011, "蜡烛图"},     {3013, "5秒"},          {3014, "10秒"},
      {3015, "15秒"},       {3016, "30秒"},       {3017, "1分钟"},        {3018, "3分钟"},
      {3019, "5分钟"},      {3020, "10分钟"},     {3021, "15分钟"},       {3022, "30分钟"},
      {3023, "1小时"},      {3024, "2小时"},      {3025, "3小时"},        {3026, "4小时"},
      {3027, "日线"},       {3028, "周线"},       {3029, "月线"},         {3030, "季线"},
      {3031, "年线"},       {3032, "自定义周期"}, {3033, "画线工具"},     {3034, "信号"},
      {3035, "声音"},       {3037, "一跟多系统"}, {3038, "画线下单"},     {3039, "Ravola"},
      {3040, "策略商城"},   {3041, "行情监控"},   {3042, "行情回放"},     {3043, "高级回放"},
      {3044, "评估回测"},   {3045, "自由组合策略"}, {3046, "高级策略编辑"}, {3047, "评估回测记录"},
      {3048, "历史成交记录"}, {3049, "系统设置"},   {3051, "期货套利"},     {3052, "期货对冲"},
      {3053, "公式智选"},   {3054, "消息中心"},
  };
}
