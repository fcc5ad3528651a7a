// CToolTabDlg: what the editor's two tabbed tool windows (the function
// finder and the strategy information window) share: a modeless window of
// the main frame with a tab strip (CMFCTabCtrlEx) whose tabs switch between
// pages filling the area below it, and its rectangle kept in a position file
// of the user's folder (CWindowPosJson, default 0, 0, 350, 750).
//
// - Layout: the strip at left 10, top 10, the client width - 20 wide; every
//   page from below the strip to 10 pixels above the bottom, as wide.
// - The window is never smaller than 200 x 200: a smaller rectangle keeps its
//   left and top edges.
// - The tabs carry empty placeholders (never shown); a change of the active
//   tab reaches OnChangeActiveTab with the new tab's label.
// - Place (the main frame, at creation): the stored rectangle, centred over
//   the frame when asked, and moved onto a screen when it lies off all of them.
// - Going (destructor): the window's rectangle into the position file.
// Window thread.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "editor/shell/window_pos_json.h"

class CMFCTabCtrlEx;

inline constexpr int kToolWindowMinSize = 200;

// install folder + "user/<id>/" + file; "" for a user id that cannot name a folder.
std::string ToolWindow_PositionFile(const std::string& userId, const std::string& fileName);
// A widget's rectangle (x, y, width, height) and back.
WindowRect ToolWindow_Rect(const QRect& rect);
QRect ToolWindow_QRect(const WindowRect& rect);

class CToolTabDlg : public QDialog {
 public:
  ~CToolTabDlg() override;

  CMFCTabCtrlEx* TabCtrl() const { return m_tab; }
  const CWindowPosJson& Positions() const { return m_pos; }
  // The label of the active tab.
  std::string ActiveTab() const;
  // Makes the tab of that label active (its page shows as a click would).
  void SelectTab(const std::string& label);
  // Moves the window to its stored rectangle (centred over `frame` when
  // `centre`), onto a screen when none shows it.
  void Place(QWidget* frame, bool centre);

 protected:
  CToolTabDlg(const std::string& title, const std::string& userId, const std::string& positionFile,
              QWidget* parent);
  // The tabs, in order, and the pages the layout moves; called once by the
  // subclass after it made its pages. The first tab is active.
  void SetUpTabs(const std::vector<std::string>& labels, std::vector<QWidget*> pages);
  virtual void OnChangeActiveTab(const std::string& label) = 0;

  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();

  CMFCTabCtrlEx* m_tab = nullptr;
  std::vector<QWidget*> m_pages;
  CWindowPosJson m_pos;
  bool m_laidOut = false;
};
