/*
 * Turns cycle texts such as "5 分钟" into a count and unit seconds, checks and adds the user's own
 * cycles, and lays out the cycle buttons. Cycle_AddCustom builds a text that Cycle_JoinStored
 * writes out and Cycle_SplitStored reads back, using Cycle_Parse to drop pieces that are no cycle.
 * Nothing is kept between calls: the caller owns the list of custom texts and passes it in.
 */
#include "chartdialogs/cycle_rules.h"

#include <algorithm>
#include <charconv>

const std::array<CycleUnitSpec, 7> kCycleUnits = {{
    {"秒", 1}, {"分钟", 60}, {"小时", 3600}, {"日", 86400}, {"周", 432000}, {"月", 2592000}, {"年", 25920000},
}};
// The leading blank becomes the separator in the built text, and Cycle_Parse splits at it. The
// order must match the unit indexes in Cycle_CountRange and kMessages.
const std::array<const char*, 4> kCycleUnitBoxItems = {" 秒", " 分钟", " 小时", " 日"};
const std::array<const char*, 12> kStandardCycles = {
    "1 分钟", "3 分钟", "5 分钟", "10 分钟", "15 分钟", "30 分钟", "1 小时", "2 小时", "3 小时", "1 日", "1 周", "1 月",
};

std::optional<CycleChoice> Cycle_Parse(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  int count = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + blank, count);
  // The digits must run right up to the blank, so "5x 分钟" and a count of 0 are refused.
  if (ec != std::errc() || end != text.data() + blank || count < 1) return std::nullopt;
  const std::string_view word = text.substr(blank + 1);
  int seconds = 1;
  for (const CycleUnitSpec& u : kCycleUnits)
    if (word == u.word) seconds = u.seconds;
  return CycleChoice{count, seconds};
}

CycleCountRange Cycle_CountRange(int unitIndex) {
  switch (unitIndex) {
    case 0: return {5, 1000, 5, 5};
    case 2: return {1, 24, 1, 1};
    case 3: return {1, 30, 1, 1};
    default: return {1, 1440, 1, 1};
  }
}

CycleAddResult Cycle_AddCustom(std::vector<std::string>& custom, int unitIndex, int count) {
  if (static_cast<int>(custom.size()) >= kMaxCustomCycles) return {CycleAddResult::kFull, "最多可添加周期 20 个", {}};
  if (unitIndex < 0 || unitIndex >= static_cast<int>(kCycleUnitBoxItems.size())) return {CycleAddResult::kNoUnit, {}, {}};
  static const char* const kMessages[] = {"请输入1到1000之间5的倍数", "请输入1到1440之间的整数值",
                                          "请输入1到24之间的整数值", "请输入1到30之间的整数值"};
  // Seconds take 1 to 1000 in multiples of 5 (so 5 up); the others their box range.
  const CycleCountRange range = Cycle_CountRange(unitIndex);
  // The seconds box starts at 5, but the check starts at 1 and leaves the rest to the multiple
  // test: 7 is refused, 10 passes.
  const int minimum = unitIndex == 0 ? 1 : range.minimum;
  if (count < minimum || count > range.maximum || (unitIndex == 0 && count % 5 != 0))
    return {CycleAddResult::kBadCount, kMessages[unitIndex], {}};
  const std::string text = std::to_string(count) + kCycleUnitBoxItems[unitIndex];
  // Duplicates are found by text, not by length: 5 with unit 1 gives "5 分钟", already a standard
  // cycle, while "60 分钟" is accepted beside "1 小时".
  if (std::find(custom.begin(), custom.end(), text) != custom.end() ||
      std::find(kStandardCycles.begin(), kStandardCycles.end(), text) != kStandardCycles.end())
    return {CycleAddResult::kDuplicate, {}, {}};
  custom.push_back(text);
  return {CycleAddResult::kAdded, {}, text};
}

std::vector<std::string> Cycle_SplitStored(std::string_view stored) {
  std::vector<std::string> out;
  std::size_t from = 0;
  // With "5 秒/" the last round starts at the end of the text, finds an empty piece and stops.
  // Pieces beyond kMaxCustomCycles are not read.
  while (from <= stored.size() && static_cast<int>(out.size()) < kMaxCustomCycles) {
    std::size_t slash = stored.find('/', from);
    if (slash == std::string_view::npos) slash = stored.size();
    const std::string_view piece = stored.substr(from, slash - from);
    if (!piece.empty() && Cycle_Parse(piece)) out.emplace_back(piece);
    from = slash + 1;
  }
  return out;
}

std::string Cycle_JoinStored(const std::vector<std::string>& custom) {
  std::string out;
  for (const std::string& text : custom) out += text + "/";
  return out;
}

namespace {
int Px(int units, double scale) { return static_cast<int>(units * scale); }
}  // namespace

CycleSlotRect Cycle_SlotRect(int slot, int countBoxLeft, int countBoxBottom, double scale) {
  const int row = slot / 4;
  const int column = slot % 4;
  // Four slots to a row. The twelve standard cycles fill rows 0 to 2, and later rows sit an extra
  // 10 lower: at scale 1 slot 13 (row 3, column 1) is 119 below the count box and 81 to the right.
  const int top = countBoxBottom + Px(10, scale) + row * Px(33, scale) + (row >= 3 ? Px(10, scale) : 0);
  const int left = countBoxLeft + column * (Px(71, scale) + Px(10, scale));
  return {left, top, Px(71, scale), Px(23, scale)};
}

int Cycle_DialogHeight(int templateHeight, int customCount, double scale) {
  if (customCount <= 0) return templateHeight;
  // Rounds up to whole rows: 5 custom cycles need 2 rows, adding 66 + 8 = 74 at scale 1.
  const int rows = (customCount + 3) / 4;
  return templateHeight + Px(33, scale) * rows + Px(8, scale);
}
