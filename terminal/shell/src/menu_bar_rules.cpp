/*
 * Computes the menu bar's title, logo path and child positions from plain values, without touching
 * a widget. The layout works from the right edge to the left, each place depending on the one
 * before, so a wider link pushes all links to its left. The only state is the leftmost repaint
 * position, which the caller keeps between calls.
 */
#include "shell/menu_bar_rules.h"

#include <algorithm>

std::string MenuBar_TitleLine(const std::string& displayName, const std::string& userTime,
                              const std::string& version) {
  std::string title = displayName;
  // Only the first closing bracket is moved to the end of the name: "[Demo]" with time "T" and
  // version "3.1" becomes "[Demo ]（T） V3.1".
  if (const auto bracket = title.find(']'); bracket != std::string::npos) {
    title[bracket] = ' ';
    title += ']';
  }
  title += "（" + userTime + "）";
  if (!version.empty()) title += " V" + version;
  return title;
}

std::string MenuBar_LogoPath(const std::string& installDir, bool customBrand,
                             const std::function<bool(const std::string& path)>& exists) {
  const std::string custom = installDir + "res/custom/logo.png";
  // A custom brand without its own logo file falls through to the house logo.
  if (customBrand && exists(custom)) return custom;
  const std::string house = installDir + "res/public/Title/Logo.png";
  return exists(house) ? house : std::string();
}

int MenuBar_TitleX(int logoWidth) { return logoWidth > 0 ? logoWidth + 25 : 35; }

MenuBarPlaces MenuBar_Layout(const gdi::RECT& client, const MenuBarWidths& w, int& leftmostRepaint) {
  MenuBarPlaces p;
  const int top = client.top + 8;
  const auto button = [&](int fromRight, gdi::SIZE size) {
    const int left = client.right - fromRight;
    return gdi::RECT{left, top, left + size.cx, top + size.cy};
  };
  p.close = button(25, w.close);
  p.maximise = button(50, w.maximise);
  p.minimise = button(75, w.minimise);
  const int linkTop = p.minimise.top;
  const auto endingAt = [&](int right, int width) { return gdi::RECT{right - width, linkTop, right, linkTop + w.linkHeight}; };
  p.watch = endingAt(p.minimise.left - 11, w.watch);
  // Placed by the text width, not the window width. With a text of 60 and a window of 65, the left
  // edge is 76 before the watch link and the right edge 11 before it, the same gap as endingAt
  // leaves elsewhere.
  const int loginLeft = p.watch.left - (w.loginText + 16);
  p.login = gdi::RECT{loginLeft, linkTop, loginLeft + w.login, linkTop + w.linkHeight};
  p.help1 = endingAt(p.login.left - 11, w.help1);
  p.help2 = endingAt(p.help1.left - 21, w.help2);
  p.risk = endingAt(p.help2.left - 11, w.risk);
  const int from = p.risk.left - 5;
  // This value only ever falls, so after a long risk text gives way to a short one the area of the
  // long one is still repainted.
  leftmostRepaint = std::min(leftmostRepaint, from);
  p.repaint = gdi::RECT{leftmostRepaint, client.top, p.help2.left - 5, client.bottom};
  return p;
}
