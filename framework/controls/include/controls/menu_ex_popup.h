// The toolkit's popup menu showing a CMenuEx: every item, sub-menus
// included, is measured and drawn by the CMenuEx that holds it, through a
// style of its own (no toolkit frame, margins or check marks). Every record
// is shown as appended: separators are never collapsed, a leading one too.
//
// The program's icon resources are the pictures laid out under
// "res/icon/<id>.png" of the installation folder; MenuEx_ProgramIcons
// is the loader a CMenuEx gets to show them.
#pragma once

#include <memory>

#include <QPoint>

#include "controls/menu_ex.h"

class QMenu;
class QStyle;
class QWidget;

// The icon resource `id` at width x height (scaled when the picture has
// another size); false when the program has no such icon.
bool MenuEx_LoadIconResource(int id, int width, int height, gdi::Image& out);
CMenuEx::IconLoader MenuEx_ProgramIcons();

class CMenuExPopup {
 public:
  // The records of `menu` (which must outlive the popup) as a toolkit menu.
  explicit CMenuExPopup(CMenuEx& menu, QWidget* parent = nullptr);
  ~CMenuExPopup();
  CMenuExPopup(const CMenuExPopup&) = delete;
  CMenuExPopup& operator=(const CMenuExPopup&) = delete;

  QMenu& menu() { return *m_menu; }
  // Shows the menu at a screen point until the user chooses or dismisses
  // it; the chosen command id, 0 for none.
  int Exec(QPoint screenPos);

 private:
  std::unique_ptr<QStyle> m_style;  // outlives the menus that use it
  std::unique_ptr<QMenu> m_menu;
};

// Builds the popup, shows it and returns the chosen command id (0: none).
int TrackPopupMenu(CMenuEx& menu, QPoint screenPos, QWidget* parent);
