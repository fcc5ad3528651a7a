// The main window's two strips: the toolbar `CMyMFCToolBar` (43 image
// buttons whose clicks are the window's commands 3001-3054; those a narrow
// window has no room for go into a "»" menu) and the
// navigation bar `CDlgNavigationBar` (six stacked buttons at the left edge:
// 账户, 龙虎榜, 期货圈, 线上课堂, 线下活动, 资讯). The rules (button order,
// tool tips, the bar's layout, the pages) are plain functions a test drives.
//
// Window thread only.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"

class QMenu;
class QToolButton;
class CPublicRectButton;

// --- the toolbar ---
// The command ids of the toolbar's buttons, in their order (43).
const std::vector<int>& Toolbar_ButtonIds();
// A button's tool tip: its caption of the main menu's table, with "(F2)",
// "(F5)", "(F12)" or "(Ctrl+S)" after 实盘登录, 分时图, 下单窗口 and 保存; "" for
// an id without a caption.
std::string Toolbar_TooltipText(int id);
// The mark a button's image shows ("画线\n下单" on two lines for 画线下单, 3038; "✎" for 画线工具, 3033).
std::string Toolbar_ImageGlyph(int id);
// The toolbar's background (236, 233, 217).
inline constexpr gdi::COLORREF kToolbarBackground = gdi::RGB(236, 233, 217);
inline constexpr int kToolbarImageWidth = 28;
inline constexpr int kToolbarImageHeight = 26;

// How a row of `count` buttons, each `buttonWidth` wide from x 2, lies on a
// toolbar `width` wide: all of them while the last ends inside it; else the
// leading ones that leave room after them for a "»" button `moreWidth` wide
// at `moreX`, whose menu holds the rest in their order (moreX -1: no "»").
struct ToolbarRow {
  int shown = 0;
  int moreX = -1;
};
ToolbarRow Toolbar_Fit(int count, int buttonWidth, int moreWidth, int width);
inline constexpr int kToolbarMoreWidth = 20;

class CMyMFCToolBar : public QWidget {
 public:
  // The buttons in order, each sending `onCommand(id)` when clicked.
  CMyMFCToolBar(QWidget* parent, std::function<void(int id)> onCommand);
  // A button's image: one of the user images 0-3 (signal off/on, sound
  // off/on); any other image keeps the button's own.
  void SetUserImage(int id, int image);
  QToolButton* Button(int id) const;
  // The user image a button shows (-1: its own).
  int UserImage(int id) const;
  // The tool tip the button shows (Toolbar_TooltipText).
  std::string ToolTipOf(int id) const;
  // The "»" button ("toolbar_more"), shown while the strip is too narrow for
  // every button; its menu (built as it opens) holds the buttons that did
  // not fit, each sending its id.
  QToolButton* MoreButton() const { return m_more; }
  std::vector<int> FoldedIds() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillMoreMenu();

  std::vector<QToolButton*> m_buttons;
  std::vector<int> m_userImages;
  std::function<void(int)> m_onCommand;
  QToolButton* m_more = nullptr;
  QMenu* m_moreMenu = nullptr;
  int m_shown = 0;  // the leading buttons on the strip (Toolbar_Fit)
};

// --- the navigation bar ---
struct NavButtonRow {
  int id;
  const char* caption;  // one character a line ("\r\n" between)
  int width, height;    // before the scale factor
};
// The six buttons top to bottom.
const std::array<NavButtonRow, 6>& NavBar_Buttons();
// Where the buttons go in a client area `width` x `height`: each centred,
// the first at `firstTop`, each next 15 pixels below the previous bottom,
// shown when its bottom lies within the client area. With the custom brand
// only 账户 and 龙虎榜 take part; the others stay hidden. `scale` multiplies
// the sizes.
struct NavButtonPlace {
  int id = 0;
  gdi::RECT rect;
  bool shown = false;
};
std::vector<NavButtonPlace> NavBar_Layout(int width, int height, bool customBrand, double scale, int firstTop = 5);
// The "︾" button of a bar too short for every button that takes part: the
// width of the bar's narrowest button, 16·s high, 2·s below the lowest shown
// button, when it ends inside the client area `height` high; its menu holds
// the hidden buttons that take part, top to bottom. `shown` false (and no
// ids) while every such button is shown or there is no room for it.
struct NavMorePlace {
  gdi::RECT rect;
  bool shown = false;
  std::vector<int> folded;
};
NavMorePlace NavBar_More(const std::vector<NavButtonPlace>& places, int width, int height, bool customBrand,
                         double scale);
// A button's caption on one line (its menu entry).
std::string NavBar_Caption(int id);
// A page of the product web site (the setting "ProductWebSite", else the
// business web server), `path` below it.
std::string NavBar_PageUrl(const std::string& path);

class CDlgNavigationBar : public QWidget {
 public:
  struct Services {
    // 账户: the first press creates the real-time profit-and-loss window
    // (kept for the bar's life), every press raises "topmost" with true.
    std::function<void()> onAccount;
    // 龙虎榜 and 资讯: the browser window with that title and page (null: a
    // CDlgBrowser run modally).
    std::function<void(const std::string& title, const std::string& url)> runBrowser;
    // 期货圈, 线上课堂, 线下活动: the page in the desktop's browser; returns at
    // once (null: File_ShellOpen).
    std::function<void(const std::string& url)> openAddress;
    // Whether the brand picture is hidden (null: the branding data).
    std::function<bool()> customBrand;
    double scale = 1.0;
  };
  CDlgNavigationBar(QWidget* parent, Services services);
  // A button's action (the buttons' clicks; also callable from tests).
  void OnButton(int id);
  CPublicRectButton* Button(int id) const;
  // The "︾" button ("nav_more", NavBar_More) and the ids its menu holds.
  QToolButton* MoreButton() const { return m_more; }
  const std::vector<int>& FoldedIds() const { return m_folded; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  void FillMoreMenu();
  Services m_services;
  std::vector<CPublicRectButton*> m_buttons;
  QToolButton* m_more = nullptr;
  QMenu* m_moreMenu = nullptr;
  std::vector<int> m_folded;
};
