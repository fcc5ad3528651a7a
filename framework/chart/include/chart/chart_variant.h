// Which program a chart runs in, and the rules in which the programs' charts
// differ.
//
// The terminal, the market replay program and the strategy programs (editor,
// evaluation, generator) build the same chart engine; a few rules differ by
// program. A chart fixes its variant at construction and looks its rules up
// in one table, so each difference is one row of that table instead of a
// fork of the code. Every chart area adds the rows of its own rules here.
#pragma once

#include <string_view>

enum class ChartVariant {
  Terminal,  // dedizirez
  Replay,    // tickreel
  Editor,    // scriptstudio, scorecard, stratforge
};

// The variant of a program by its name ("tickreel", "scorecard_Sp", a path
// to the program, ...); programs without a variant of their own get Terminal.
ChartVariant ChartVariantOfProgram(std::string_view programName);

// How a colour-scheme file is read into the chart style.
enum class SchemeLoad {
  Standard,        // the 24 keys of the terminal
  WithReplayKeys,  // also the rising-candle colour and the working-order colours
  Never,           // the charts keep the built-in colours
};

struct ChartRules {
  SchemeLoad schemeLoad = SchemeLoad::Standard;
  // Rising candles, volume columns and high marks in the scheme's m_up_1 (else m_up).
  bool risingInUp1 = false;
  // The volume, volume-average and open-interest indicators stay the right
  // way up when the chart is turned upside down.
  bool uprightVolumeIndicators = false;
  // A formula text naming a chart icon (".bmp") draws that icon.
  bool iconTexts = true;
  // One upside-down switch for all charts of the program (else each chart's own).
  bool sharedUpsideDown = false;
  // An indicator that gets no title line besides "K线" (null: none).
  const char* hiddenTitle = nullptr;
  // The data window's rows are a text height apart and its box follows the
  // main window (else rows and box by the display scale).
  bool dataWindowByTextHeight = false;
  // The minute chart knows the "变色分时" and "传统分时" price indicators:
  // they replace the plain price line and colour the average line.
  bool minutePriceIndicators = true;
  // A quote replaces the last tick only at exactly its volume (else within 0.02 lots).
  bool exactVolumeTicks = false;
  // Big orders are five times the average volume per tick (else 50 lots).
  bool averageBigOrders = false;
  // A zoom also posts notice 17002 without a record.
  bool zoomPostsCursorTime = false;
  // The side panel has the four tabs and their modes, and its title cuts the name at its first blank.
  bool panelTabs = false;
  // A held arrow key moves the cross-hair at most once per this many
  // milliseconds, one limit for all charts (0: no limit).
  int keyMoveIntervalMs = 0;
  // The minute chart shows the order and position markers, and a press there
  // picks up order and position lines as on the K-line chart.
  bool minuteOrderLines = false;
  // The markers also show the working orders of the entry.
  bool workingOrderMarkers = false;
};

const ChartRules& ChartRulesOf(ChartVariant variant);
