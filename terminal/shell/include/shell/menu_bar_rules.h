// The menu bar's rules without widgets: its title line, which logo it draws
// and where its buttons and links go. Plain functions; any thread.
#pragma once

#include <functional>
#include <string>

#include "canvas/canvas.h"

// The title line: the display name with its first "]" turned into a blank and
// "]" appended ("[abc]def" → "[abc def]"), then "（", the user time, "）",
// then " V" and the version when there is one.
std::string MenuBar_TitleLine(const std::string& displayName, const std::string& userTime,
                              const std::string& version);

// The logo file under `installDir` (ending in "/"): "res/custom/logo.png" with a
// custom brand when it exists, else "res/public/Title/Logo.png" when it exists,
// else "" (no logo). `exists` answers for a full path.
std::string MenuBar_LogoPath(const std::string& installDir, bool customBrand,
                             const std::function<bool(const std::string& path)>& exists);
// Where the title line starts: the logo's width + 25, 35 without a logo.
int MenuBar_TitleX(int logoWidth);

// The bar's controls in client pixels, laid out from the right.
struct MenuBarWidths {
  gdi::SIZE close, maximise, minimise;  // the buttons keep their sizes
  int watch = 0;                         // "盯盘" (1239), its window width
  int loginText = 0;                     // the trading-login link's text width
  int login = 0;                         // its window width
  int help1 = 0, help2 = 0;              // 1236 and 1237 (hidden)
  int risk = 0;                          // the risk-control link (1240)
  int linkHeight = 16;
};
struct MenuBarPlaces {
  gdi::RECT close, maximise, minimise, watch, login, help1, help2, risk;
  // The strip repainted so that a shorter text leaves no trace.
  gdi::RECT repaint;
};
// `client` is the bar's client rectangle; `leftmostRepaint` the furthest left
// a repaint ever started (start with INT_MAX; updated here).
MenuBarPlaces MenuBar_Layout(const gdi::RECT& client, const MenuBarWidths& widths, int& leftmostRepaint);
