/*
 * Shows a CMenuEx tree as toolkit menus and reports the ID of the chosen item. Fill makes one
 * QMenu for each list of records, registers it with the shared style and stamps each action with
 * the index of its record. When the toolkit measures or paints an item, the style follows menu and
 * index back to the CMenuEx and lets it do the work. Only pointers to the CMenuEx objects are
 * kept, so they must outlive the popup, and their records must not change while it exists.
 */
#include "controls/menu_ex_popup.h"

#include <map>
#include <string>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "canvas/qt_canvas.h"
#include "foundation/install.h"

using namespace gdi;

// On failure out is left as it was. An image of another size is stretched to the exact size asked
// for, without keeping its proportions.
bool MenuEx_LoadIconResource(int id, int width, int height, Image& out) {
  if (id <= 0 || width <= 0 || height <= 0) return false;
  // The install directory has to end with a separator, as none is added here. The ID 5 gives
  // res/icon/5.png below it.
  const std::string path = File_GetInstallDir() + "res/icon/" + std::to_string(id) + ".png";
  QImage image(QString::fromStdString(path));
  if (image.isNull()) return false;
  if (image.width() != width || image.height() != height) {
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  out = FromQImage(image);
  return true;
}

CMenuEx::IconLoader MenuEx_ProgramIcons() { return &MenuEx_LoadIconResource; }

namespace {

constexpr const char* kRecordIndex = "menuExRecord";

// Measures and draws the items of every menu built from a CMenuEx tree by
// asking the CMenuEx that holds them; the menus themselves get no frame and
// no margins, the items draw the frame lines.
class MenuExStyle : public QProxyStyle {
 public:
  // The proxy takes ownership of the Fusion style, which handles whatever the overrides below pass
  // on.
  MenuExStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

  void Register(const QMenu* menu, const CMenuEx* records) { m_menus[menu] = records; }

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_MenuPanelWidth:
      case PM_MenuHMargin:
      case PM_MenuVMargin:
      case PM_MenuDesktopFrameWidth:
      case PM_MenuTearoffHeight:
        // With no margins or frame, the item rectangles reach the menu's edges and the frame lines
        // drawn by the items join into one border.
        return 0;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Disabled items are highlighted under the mouse too; the menu draws
    // them with its normal background.
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    // No mask is wanted: the menu keeps its full rectangle.
    if (hint == SH_Menu_Mask) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // For a widget that is not a menu the cast gives null, which is not registered, so the base
    // style answers.
    const auto it = m_menus.find(qobject_cast<const QMenu*>(widget));
    if (type == CT_MenuItem && item != nullptr && it != m_menus.end()) {
      // The size depends on the kind only (the menu has no geometry yet).
      MenuExItem probe;
      // Popup records are measured as commands, because MeasureItem tells only separators from the
      // rest.
      probe.nKind = item->menuItemType == QStyleOptionMenuItem::Separator ? MENUEX_SEPARATOR : MENUEX_COMMAND;
      const SIZE s = it->second->MeasureItem(probe);
      return QSize(s.cx, s.cy);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // The panel is filled in the menu's own background colour. The frame is deliberately left
    // undrawn, since the items draw it.
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
      if (element == PE_PanelMenu) painter->fillRect(option->rect, ToQColor(Background(widget)));
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuEmptyArea) {
      painter->fillRect(option->rect, ToQColor(Background(widget)));
      return;
    }
    if (element == CE_MenuItem) {
      const auto [menu, item] = Find(widget, option);
      // An item without a matching record falls through to the base style.
      if (menu != nullptr && item != nullptr) {
        DrawItem(*menu, *item, *option, *painter);
        return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

 private:
  struct Hit {
    const CMenuEx* menu = nullptr;
    const MenuExItem* item = nullptr;
  };

  COLORREF Background(const QWidget* widget) const {
    const auto it = m_menus.find(qobject_cast<const QMenu*>(widget));
    // A menu that is not registered gets the background of a default CMenuEx.
    return it == m_menus.end() ? CMenuEx().m_clrBack : it->second->m_clrBack;
  }

  // The record behind the item an option paints: the menu's action at the
  // option's rectangle.
  Hit Find(const QWidget* widget, const QStyleOption* option) const {
    const auto* qmenu = qobject_cast<const QMenu*>(widget);
    const auto it = m_menus.find(qmenu);
    if (it == m_menus.end() || option == nullptr || option->rect.isEmpty()) return {};
    for (QAction* action : qmenu->actions()) {
      // The paint option does not name its action, so the rectangles are compared; they must match
      // exactly.
      if (qmenu->actionGeometry(action) != option->rect) continue;
      const QVariant index = action->property(kRecordIndex);
      if (!index.isValid()) return {};
      // Item checks the index and gives null past the end of the list, in which case drawControl
      // lets the base style paint.
      return Hit{it->second, it->second->Item(index.toULongLong())};
    }
    return {};
  }

  static void DrawItem(const CMenuEx& menu, const MenuExItem& item, const QStyleOption& option,
                       QPainter& painter) {
    DrawItemInfo info;
    info.itemID = static_cast<int>(item.nID);
    info.rcItem = RectXYWH(option.rect.x(), option.rect.y(), option.rect.width(), option.rect.height());
    // Grey and disabled come from the record's flags, not from the option. A record that is only
    // disabled cannot be chosen but keeps its normal text colour.
    if (item.nFlags & MF_GRAYED) info.itemState |= ODS_GRAYED;
    if (item.nFlags & MF_DISABLED) info.itemState |= ODS_DISABLED;
    if (option.state & State_Selected) info.itemState |= ODS_SELECTED;
    QtCanvas dc(painter);
    menu.DrawItem(dc, &item, info);
    if (item.nKind == MENUEX_POPUP) {
      // The sub-menu arrow the desktop's menu adds to such an item.
      const RECT& rc = info.rcItem;
      const int cx = rc.right - 12;
      const int cy = rc.top + rc.Height() / 2;
      const COLORREF colour = (info.itemState & ODS_GRAYED) ? menu.m_clrGrayText : menu.m_clrText;
      // Pen and brush are set again because DrawItem has restored the canvas to its earlier state.
      dc.SelectPen(Pen::Solid(colour));
      dc.SelectBrush(Brush::Solid(colour));
      // A triangle pointing right: for a right edge of 200 and a middle of 10 its corners are
      // (188, 6), (192, 10) and (188, 14).
      dc.Polygon({{cx, cy - 4}, {cx + 4, cy}, {cx, cy + 4}});
    }
  }

  std::map<const QMenu*, const CMenuEx*> m_menus;
};

// Calls itself for each sub-menu, so the tree must not lead back to a menu already on the path.
void Fill(QMenu& qmenu, CMenuEx& records, MenuExStyle& style) {
  // setStyle does not take ownership, so the style has to outlive each menu filled here.
  qmenu.setStyle(&style);
  // Every record is shown as appended (a leading separator too), so the
  // menu's height is the sum of the heights MeasureItem gives.
  qmenu.setSeparatorsCollapsible(false);
  style.Register(&qmenu, &records);
  for (std::size_t i = 0; i < records.Items().size(); ++i) {
    const MenuExItem& item = *records.Items()[i];
    QAction* action = nullptr;
    if (item.nKind == MENUEX_SEPARATOR) {
      action = qmenu.addSeparator();
    } else if (item.nKind == MENUEX_POPUP && item.pSubMenu != nullptr) {
      auto* sub = new QMenu(QString::fromStdString(item.strText), &qmenu);  // owned by the parent menu
      Fill(*sub, *item.pSubMenu, style);
      action = qmenu.addMenu(sub);
    } else {
      action = qmenu.addAction(QString::fromStdString(item.strText));
      // Only commands carry data; Exec uses its absence to tell that no command was chosen.
      action->setData(static_cast<qulonglong>(item.nID));
    }
    // The index counts within this menu's own list. The action that opens a sub-menu therefore
    // refers to the popup record in the parent's list.
    action->setProperty(kRecordIndex, static_cast<qulonglong>(i));
    if (item.nFlags & (MF_GRAYED | MF_DISABLED)) action->setEnabled(false);
  }
}

}  // namespace

CMenuExPopup::CMenuExPopup(CMenuEx& menu, QWidget* parent)
    : m_style(std::make_unique<MenuExStyle>()), m_menu(std::make_unique<QMenu>(parent)) {
  Fill(*m_menu, menu, static_cast<MenuExStyle&>(*m_style));
}

// The menus go first, while the style they point to still exists.
CMenuExPopup::~CMenuExPopup() { m_menu.reset(); }

// Blocks until the menu closes. Dismissing it returns 0, so a command whose ID is 0 cannot be told
// from no choice.
int CMenuExPopup::Exec(QPoint screenPos) {
  const QAction* chosen = m_menu->exec(screenPos);
  if (chosen == nullptr || !chosen->data().isValid()) return 0;
  return static_cast<int>(chosen->data().toULongLong());
}

// The popup lives only for this call, so the menu and its sub-menus need to stay valid only until
// it returns.
int TrackPopupMenu(CMenuEx& menu, QPoint screenPos, QWidget* parent) {
  CMenuExPopup popup(menu, parent);
  return popup.Exec(screenPos);
}
