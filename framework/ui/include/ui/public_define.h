// What all windows of the terminal need alike: the display scale, the fonts
// of one face, the base row height of lists, the contract the user chose
// last and the tables that turn codes into names, quote subscriptions on a
// window's behalf; beside it the free helpers for measuring text, filling a
// grid cell and the current user's folder.
//
// One object per process, made by the first GetInstance (on the window
// thread, at the application's start) and used from the window thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "ui/contract_pick.h"
#include "marketdata/contracts.h"

class QTableView;
class QWidget;

class CPublicDefine {
 public:
  static CPublicDefine& GetInstance();

  // Font by a size code in tenths of a point: 0 the second 11-point font;
  // 105, 110, 130, 150 those sizes; every other code the 9-point font.
  const gdi::Font& GetFont(int size) const;

  // The screen's horizontal pixels per inch: the scale becomes
  // (dpi - 96) * 1.041666 / 100 + 1 and the point fonts are made again for
  // that screen.
  void SetScreenDpi(int dpi);
  double GetScale() const { return m_dScale; }
  void SetScale(double scale) { m_dScale = scale; }
  // A size in pixels at scale 1.0, scaled and truncated toward zero.
  int Scaled(int pixels) const { return static_cast<int>(pixels * m_dScale); }
  // Height of a list row: 22 x scale, truncated.
  int RowHeight() const { return Scaled(m_nRowHeight); }

  void SubContract(const std::string& code);
  void UnSubContract(const std::string& code);

  // Stores the contract chosen in any window, then lets the quick-order box
  // follow it (the box registers itself when it exists).
  void SetSelectedContract(const std::string& code);
  const std::string& GetSelectedContract() const { return m_strSelectedCode; }
  void SetQuickOrderSync(std::function<void()> synCode) { m_quickOrderSync = std::move(synCode); }
  // Whether a market playback runs (the shell tells; none: never).
  void SetPlaybackQuery(std::function<bool()> isPlayback) { m_isPlayback = std::move(isPlayback); }

  // Name and code of the selected contract: the code resolved from an alias
  // (kept as it is during a playback), the name looked up for exactly that
  // code; a code not in the table keeps the name found before.
  ContractNameCode GetCurrentContract();
  // The same resolution on a record: its code resolved, its name set when found.
  void FillContractName(ContractNameCode& record);
  // The name for exactly this code, or "".
  std::string GetContractName(const std::string& code);

  // Width and height of the text in the font on the window.
  const gdi::SIZE& MeasureText(const std::string& text, const gdi::Font& font, const QWidget* window);

  // Caption of the main window's selected page tab.
  void SetSelectedPage(const std::string& caption) { m_strSelectedPage = caption; }
  const std::string& GetSelectedPage() const { return m_strSelectedPage; }
  // While false, chart windows ignore new ticks (the page manager clears it
  // while it destroys a page's windows).
  void SetChartsTakeTicks(bool take) { m_bChartsTakeTicks = take; }
  bool ChartsTakeTicks() const { return m_bChartsTakeTicks; }

 private:
  CPublicDefine();
  void MakeFonts(int dpi);
  void CopyMapsOnce();
  std::string ResolveCode(const std::string& code) const;

  double m_dScale = 1.0;
  // 9, 10, 10.5, 11, 13, 15 points and a second 11-point font.
  std::array<gdi::Font, 7> m_fonts;
  std::string m_strSelectedPage;
  std::map<std::string, ContractRecord> m_mapContracts;
  std::vector<ExchangeProducts> m_aliasList;
  std::map<std::string, StrListMap> m_mapProducts;
  std::string m_strSelectedCode;
  std::string m_strCurName;
  std::string m_strCurCode;
  int m_nRowHeight = 22;
  gdi::SIZE m_measuredSize;
  bool m_bChartsTakeTicks = true;
  std::function<void()> m_quickOrderSync;
  std::function<bool()> m_isPlayback;
};

// The scale factor of a screen with that many pixels per inch.
double UI_ScaleForDpi(int dpi);
// Width and height of the text in the font on the window, into the caller's size.
gdi::SIZE UI_GetTextExtent(const std::string& text, const gdi::Font& font, const QWidget* window);
// One cell of a grid: the text centred on one line with an ellipsis at its
// end, black on white, in the font. False when the cell is outside the grid.
bool UI_SetGridCell(const std::string& text, int row, int column, QTableView* grid, const gdi::Font& font);
// "<installation folder>user/<user id>/"; "" while the user id is not a
// plain name (before the login, or one holding a separator or "..").
std::string Path_GetCurrentUserDir();
