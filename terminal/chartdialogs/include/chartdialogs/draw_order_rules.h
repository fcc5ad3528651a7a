// The rules of the draw-line order panel and its two dialogs, without
// windows: the lots box's bounds, the record a kind button sends, the texts
// of the line kinds and of the side chooser, the price box's stepping and
// the parameter dialog's checks. Plain functions: any thread.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "chart/order_marks.h"

// The lots box holds 1 ... 1000.
inline constexpr int kDrawOrderMinLots = 1;
inline constexpr int kDrawOrderMaxLots = 1000;

// The lots box after an edit: the text it must be rewritten to ("1000" above
// the top), or nothing when it stays as typed (an empty box and 0 too, so
// that a number can be typed anew).
std::optional<std::string> DrawOrder_ClampLotsText(const std::string& text);

// The lots a line is placed with: the box's whole number within 1 ... 1000;
// an empty box, 0 or any other text gives 1, `defaulted` set.
struct DrawOrderLots {
  int lots = kDrawOrderMinLots;
  bool defaulted = false;
  bool operator==(const DrawOrderLots&) const = default;
};
DrawOrderLots DrawOrder_LotsToPlace(const std::string& text);

// The record a kind button sends with "DRAWORDER": the kind, price 0, the
// lots, flag clear, reference 0, no code, chase ticks 2.
DrawOrderLine DrawOrder_PanelRecord(int kind, int lots);

// The parameter dialog's text of a line kind ("买" 2 ... "平空做多" 15; ""
// for kinds without one).
const char* DrawOrder_KindText(int kind);

// The side chooser's two button texts for mode 1 (close) and 2 (reverse);
// both empty for any other mode.
std::pair<const char*, const char*> DrawOrder_SideTexts(int mode);

// A price with `decimals` decimals ("%0.<n>f").
std::string DrawOrder_FormatPrice(double price, int decimals);
// One step of the price up-down: the box's number plus step × minChange,
// written with the same decimals (a text that is no number counts as 0).
std::string DrawOrder_StepPrice(const std::string& text, int step, double minChange, int decimals);

// The parameter dialog's OK: price, lots and chase ticks read from their
// boxes into `line`. Refused with `error` (the record unchanged) when the
// price is not a positive number, the lots are not a whole number of at
// least 1, or the chase ticks are not a whole number of at least 0.
bool DrawOrder_ReadParams(const std::string& price, const std::string& lots, const std::string& chase,
                          DrawOrderLine& line, std::string& error);
