// The menu bar's risk-control notice: every tick (each second) the link's
// colour alternates red and white, and the trading core's risk text is put
// into the link only when it differs from the text last shown. Plain class;
// the window thread.
#pragma once

#include <string>

#include "canvas/canvas.h"

class RiskNoticeBlink {
 public:
  static constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0);
  static constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);

  // One tick with the current risk text: flips the colour (red first) and
  // returns true when `text` differs from the text last shown, which it then
  // remembers (the caller writes it into the link and lays the bar out).
  bool Tick(const std::string& text);
  gdi::COLORREF Colour() const { return m_colour; }
  bool BlinkOn() const { return m_on; }
  const std::string& ShownText() const { return m_shown; }

 private:
  bool m_on = false;
  gdi::COLORREF m_colour = kWhite;
  std::string m_shown;
};
