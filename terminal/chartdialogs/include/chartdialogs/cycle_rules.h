// K-line cycles without a window: a cycle's text ("4 小时": count, one blank,
// unit word) and its (count, unit seconds) pair, the standard cycles, the
// checks and the duplicate rule of adding a custom cycle, the stored text of
// the custom cycles ("10 秒/2 小时/"), the button slots and the dialog's
// height. All functions are plain and may run on any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a cycle button sends: message WND_NOTIFY (15001), code 1, a CycleChoice.
#include "foundation/window_message.h"

// The unit words and their seconds; the first four can be added as custom units.
struct CycleUnitSpec {
  const char* word;
  int seconds;
};
extern const std::array<CycleUnitSpec, 7> kCycleUnits;
// The unit box's items (index 0 to 3), each with its leading blank.
extern const std::array<const char*, 4> kCycleUnitBoxItems;
// The twelve standard cycles in button order (ids 5100 to 5111).
extern const std::array<const char*, 12> kStandardCycles;
inline constexpr int kMaxCustomCycles = 20;
inline constexpr int kStandardCycleFirstId = 5100;
inline constexpr int kCustomCycleFirstId = 5112;

// The pair of a cycle text: the count is the first piece's whole number, the
// unit the seconds of the word after the first blank (a word not in the table
// counts as seconds). nullopt for a text without a blank or whose count is
// not a whole number from 1 up (such a stored text is dropped).
std::optional<CycleChoice> Cycle_Parse(std::string_view text);

// The count range of a unit box item: 5 to 1000 in steps of 5 for seconds,
// 1 to 1440, 1 to 24 and 1 to 30 by 1 for minutes, hours and days; `start` is
// where the count box goes when the unit is chosen.
struct CycleCountRange {
  int minimum, maximum, step, start;
};
CycleCountRange Cycle_CountRange(int unitIndex);

// Outcome of adding a custom cycle.
struct CycleAddResult {
  enum Kind { kAdded, kFull, kBadCount, kDuplicate, kNoUnit } kind;
  std::string message;  // the text a refusal shows ("" for kAdded, kDuplicate, kNoUnit)
  std::string text;     // the new cycle's text (kAdded)
};
// Adds `count` of unit box item `unitIndex` to `custom` unless it is full
// (20: "最多可添加周期 20 个"), the count is out of the unit's range
// ("请输入1到1000之间5的倍数", "请输入1到1440之间的整数值", "请输入1到24之间的整数值",
// "请输入1到30之间的整数值") or the text equals a custom or a standard cycle
// (nothing, no message).
CycleAddResult Cycle_AddCustom(std::vector<std::string>& custom, int unitIndex, int count);

// The stored text's custom cycles in order, without empty pieces, "/" and
// texts Cycle_Parse refuses; at most 20.
std::vector<std::string> Cycle_SplitStored(std::string_view stored);
// Every text followed by "/".
std::string Cycle_JoinStored(const std::vector<std::string>& custom);

// Button slots: 4 a row, slot width 71s, height 23s, gap 10s, rows 33s apart
// with 10s more after the third row; the first row 10s below the count box's
// bottom at its left edge (s the display scale, pixels truncated).
struct CycleSlotRect {
  int left, top, width, height;
};
CycleSlotRect Cycle_SlotRect(int slot, int countBoxLeft, int countBoxBottom, double scale);
// The dialog's height with `customCount` custom buttons: the template height,
// plus 33s for each started row of four and 8s once when there is any.
int Cycle_DialogHeight(int templateHeight, int customCount, double scale);
