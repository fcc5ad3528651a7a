// The chart style: one set of colours and switches for every chart of the
// process, built-in at start and replaced from the section "StockGraph" of a
// colour-scheme ini file when the main window starts and when the user
// switches schemes. Used on the window thread only; a new scheme shows with
// the next paint of each chart.
//
// Colours are COLORREF values (0x00BBGGRR), written in the file as decimal
// numbers.
#pragma once

#include <string>

#include "chart/chart_variant.h"
#include "canvas/canvas.h"

struct ChartStyle {
  gdi::COLORREF m_bk = 0;                // chart and text background, side panel
  gdi::COLORREF m_gridRect = 210;        // window frames, panel glyph and frames
  gdi::COLORREF m_up = 210;              // rising candles and prices, long signals
  gdi::COLORREF m_dowm = 56320;          // falling prices, short signals
  gdi::COLORREF m_up_1 = 210;            // the replay program's rising candles and columns
  gdi::COLORREF m_dowm_1 = 13816320;     // falling candles and volume bars, low marks
  gdi::COLORREF m_turn = 711900;         // last-value labels, reversal signals
  gdi::COLORREF m_text1 = 711900;        // count-down, indicator titles, tool texts
  gdi::COLORREF m_text2 = 14803425;      // title line, reference price
  gdi::COLORREF m_text3 = 8553090;       // axis labels, grid dots
  gdi::COLORREF m_splitterLine = 0xFFFFFF;
  gdi::COLORREF m_toolPoint = 0xFFFFFF;  // selection marks of drawn items
  gdi::COLORREF m_toolLine = 0xFFFFFF;   // read and kept; not drawn
  gdi::COLORREF m_crossLine = 0xFFFFFF;  // cross-hairs, order and position lines
  gdi::COLORREF m_selectPointDot = 0xFFFFFF;
  gdi::COLORREF m_tick = 0xFFFFFF;       // close line, minute price line, plain curves
  bool m_bMargin = false;                // candles outlined in m_margin
  gdi::COLORREF m_margin = 0;
  bool m_bUpSoild = true;                // rising candles hollow
  bool m_bDownSoild = false;             // falling candles hollow
  gdi::COLORREF m_line[5] = {15198183, 711900, 0xFF00FF, 61440, 7895160};  // first main-indicator lines
  gdi::COLORREF m_clrEntrustBuy = 255;   // the replay program's working-order markers
  gdi::COLORREF m_clrEntrustSell = 65280;
  std::string fontName = "宋体";         // face of the chart fonts; never read from a file

  // Replaces the style from the section "StockGraph" of `path` by the rules
  // of the program: every key of the program's list is read as a decimal
  // number (a missing key or file, or a text that does not start with a
  // number, reads 0); the switches are true when not 0. The replay program's
  // working-order colours change only when their keys are present. The
  // strategy programs never load a scheme. A relative path lies below the
  // installation folder.
  void Load(const std::string& path, ChartVariant variant);
};

// The process's chart style.
ChartStyle& Graph_Style();

// Loads a colour-scheme file into the process's chart style; the caller
// repaints the charts.
void Graph_LoadColorScheme(const std::string& path, ChartVariant variant = ChartVariant::Terminal);
