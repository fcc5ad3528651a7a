// CWindowPosJson: where a tool window of the editor was left, one rectangle
// in a small JSON file of the user's folder ("user/<id>/FunWndDlgPos.json",
// "user/<id>/PolicyInfoDlgPos.json"):
//
//   {"current_pos": {"bottom": 750, "left": 0, "right": 350, "top": 0}}
//
// - Load (at the owner's construction): a file that cannot be read gives the
//   default rectangle and is written with it; a file that does not parse, or
//   a stored rectangle that is not valid (a negative value, left >= right or
//   top >= bottom), gives the default. Either way UsedDefault() is set.
// - Save (when the owner window goes): a rectangle that is not valid (the
//   window partly left of or above the primary screen) stores nothing; else
//   it becomes the current one and is written into "current_pos", keeping
//   every other member of the file. A file that no longer parses (or is not
//   an object) is replaced by a fresh object holding the rectangle.
//
// Plain: the owner hands in its rectangle in screen coordinates. The file is
// replaced whole (temporary file and rename). Window thread.
#pragma once

#include <string>
#include <vector>

#include "canvas/canvas.h"

// A rectangle as left, top, right, bottom (right and bottom exclusive).
using WindowRect = gdi::RECT;

// None of the four values negative, left < right and top < bottom.
bool WindowRect_IsValid(const WindowRect& rect);
// `rect` itself when it meets one of `screens`; otherwise moved (its size
// kept, at most the screen's) into the screen nearest to it, so a window
// stored on a monitor that is gone comes back within reach.
WindowRect WindowRect_OntoScreens(const WindowRect& rect, const std::vector<WindowRect>& screens);
// `rect` with its centre moved onto the centre of `over`, the size kept.
WindowRect WindowRect_CentredOver(const WindowRect& rect, const WindowRect& over);

class CWindowPosJson {
 public:
  void SetPath(std::string path) { m_path = std::move(path); }
  void SetDefaultRect(const WindowRect& rect) { m_default = rect; }
  void Load();
  // False when nothing was stored (an invalid rectangle, a failed write).
  bool Save(const WindowRect& rect);

  const std::string& Path() const { return m_path; }
  const WindowRect& CurrentRect() const { return m_current; }
  const WindowRect& DefaultRect() const { return m_default; }
  bool UsedDefault() const { return m_usedDefault; }

 private:
  bool Write(const WindowRect& rect);

  std::string m_path;
  WindowRect m_current;
  WindowRect m_default;
  bool m_usedDefault = false;
};
