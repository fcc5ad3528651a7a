// The note list's column settings: saved widths (-1 automatic) and hidden
// flags (1 hidden) per tab, kept in the user's "Nl_Col_Width.json" (with
// "bIsReset1") and "Nl_Hide_Col.json". Each file is one JSON object whose
// members "策略运行", "委托单", "条件单", "持仓明细", "成交记录" hold the tab's
// integers joined by "/" ("" for none); "期权持仓" has no member and lives only
// while the window does.
//
// Settings read without "bIsReset1": true are dropped once (the next write
// sets the flag). Both files are written when a width or a hidden flag
// changes and when the window closes, each through a temporary file renamed
// into place. Window thread only.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

class NoteColumnSettings {
 public:
  // The tabs with a member in the files, in file order.
  static const std::array<const char*, 5> kKeyedTabs;

  // The files of the logged-in user below the installation folder ("" when
  // no user is known: nothing is read or written).
  static NoteColumnSettings ForUser();
  // The files at these paths (relative to the installation folder or absolute).
  NoteColumnSettings(std::string widthsPath, std::string hiddenPath);

  // Reads both files; a missing or unparsable file reads nothing, a member
  // that is not a text or a piece that is not an integer is logged and
  // skipped (a bad piece counts as -1, so later columns keep their places).
  void Load();
  // Writes both files from the maps (a tab without entries writes ""); false
  // when either could not be written (the old file then stays whole).
  bool Save();

  // Steps of a layout for `label`: the saved widths replace the measured
  // ones where not -1, the saved list grows with -1 up to the column count
  // (a longer list is kept), hidden flags 1 give width 0 from column 1 on;
  // the widths to set (0 or more).
  std::vector<int> Apply(const std::string& label, std::vector<int> measured);

  // The user resized column `column` of `label`'s list to `width`: inside
  // the saved list the entry becomes the width, past its end -1 is appended.
  // Writes the files unless `save` is false.
  void ColumnResized(const std::string& label, int column, int width, bool save = true);
  // Toggles the hidden flag of a column (1 becomes 0, anything else 1; the
  // list grows with 0 as needed). Writes the files.
  void ToggleHidden(const std::string& label, int column);

  std::vector<int>& Widths(const std::string& label) { return m_mapColWidth[label]; }
  std::vector<int>& Hidden(const std::string& label) { return m_mapHideCol[label]; }
  bool WidthsReset() const { return m_bWidthsReset; }

 private:
  // "-1/0/80" into integers; false (logged) for a piece that is not one.
  static bool ParseList(const std::string& text, std::vector<int>& out);
  static std::string JoinList(const std::vector<int>& list);
  void ReadFile(const std::string& path, std::map<std::string, std::vector<int>>& map, bool widths);
  bool WriteFile(const std::string& path, std::map<std::string, std::vector<int>>& map, bool widths);

  std::string m_widthsPath;
  std::string m_hiddenPath;
  std::map<std::string, std::vector<int>> m_mapColWidth;
  std::map<std::string, std::vector<int>> m_mapHideCol;
  bool m_bWidthsReset = false;
};
