/*
 * Computes positions, ids and texts for the controls of the picking area and reads numbers from
 * edit texts. No window is touched: the functions return plain rectangles built from fixed
 * offsets. In the quick selection each part hangs on the bottom of the one above, so the second
 * group moves down as the first gets more rows.
 */
#include "stratforge/logic/condition_picking.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kQuickFirstId = 123;
constexpr int kQuickWidth = 150, kQuickHeight = 20, kQuickGap = 5, kQuickPerRow = 5;
constexpr int kQuickLeft = 20, kQuickRowStep = 25;

// Check boxes of one group from row top `top`; `right` follows the rightmost one.
// The bottom of the last row, or `none` when no box was made.
int PlaceGroup(const std::vector<std::string>& texts, int top, int none, int& nextId, int& right,
               std::vector<PickingControl>& out) {
  int bottom = none;
  int k = 0;
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    // k counts only the boxes made, so empty texts leave no gap. The seventh box (k = 6) lands in
    // the second column of the second row, at x = 20 + 155 = 175 and 25 below top.
    const int x = kQuickLeft + (k % kQuickPerRow) * (kQuickWidth + kQuickGap);
    const int y = top + (k / kQuickPerRow) * kQuickRowStep;
    out.push_back({nextId++, {x, y, x + kQuickWidth, y + kQuickHeight}, text, 0});
    bottom = y + kQuickHeight;
    if (x + kQuickWidth > right) right = x + kQuickWidth;
    ++k;
  }
  return bottom;
}

void AddButtons(int bottom, int leftId, const char* leftText, int leftStyle, int rightId, const char* rightText,
                int rightStyle, std::vector<PickingControl>& out) {
  out.push_back({leftId, {20, bottom + 10, 115, bottom + 35}, leftText, leftStyle});
  out.push_back({rightId, {125, bottom + 10, 220, bottom + 35}, rightText, rightStyle});
}

}  // namespace

std::vector<PickingControl> Generator_CommandButtons() {
  const struct {
    int id, x, width;
    const char* text;
  } units[] = {{kGenNewStrategy, 7, 61, "新建策略"},       {kGenSave, 72, 61, "保存策略"},
               {kGenSaveCompile, 137, 71, "保存并编译策略"}, {kGenPreview, 212, 61, "预览策略"},
               {kGenBacktest, 277, 61, "回测评估"},         {kGenEvaluationRecords, 342, 66, "评测记录"}};
  std::vector<PickingControl> out;
  for (const auto& u : units) {
    // Integer scaling by 3/2 drops the half: x 7 becomes 10 and width 61 becomes 91, so the first
    // button spans 10 to 101.
    const int x = u.x * 3 / 2, y = 4 * 3 / 2;
    out.push_back({u.id, {x, y, x + u.width * 3 / 2, y + 16 * 3 / 2}, u.text, 11});
  }
  return out;
}

std::vector<PickingControl> Generator_OperandControls() {
  return {{kGenLeftOperand, {20, 60, 130, 85}, "", 0},
          {kGenOperator, {140, 60, 190, 85}, "", 0},
          {kGenRightOperand, {200, 60, 310, 85}, "", 0},
          {kGenAddOpenLong, {320, 60, 410, 85}, "加入开多条件", 7},
          {kGenAddCloseLong, {420, 60, 510, 85}, "加入平多条件", 7},
          {kGenAddOpenShort, {520, 60, 610, 85}, "加入开空条件", 2},
          {kGenAddCloseShort, {620, 60, 710, 85}, "加入平空条件", 2},
          {kGenCombinationBox, {10, 40, 730, 95}, "组合选择", 0}};
}

// nextId runs on through both groups and their frames, so later ids shift with the number of
// texts. Seven non-empty texts in group1 take ids 123 to 129 in two rows: b1 is 155 + 20 = 175,
// the frame gets id 130 and the second group starts at 265. With an empty group1, b1 is 125.
QuickSelectionLayout Generator_QuickSelectionLayout(const std::vector<std::string>& group1,
                                                    const std::vector<std::string>& group2) {
  QuickSelectionLayout l;
  int nextId = kQuickFirstId;
  int right = 0;
  l.b1 = PlaceGroup(group1, 130, 125, nextId, right, l.openLong);
  if (!group1.empty())
    AddButtons(l.b1, kGenQuickOpenLong, "加入开多条件", 7, kGenQuickCloseShort, "加入平空条件", 2, l.extra);
  l.extra.push_back({nextId++, {10, 105, right + 10, l.b1 + 47}, "开多平空条件快捷选择", 0});
  l.b2 = PlaceGroup(group2, l.b1 + 90, l.b1 + 85, nextId, right, l.openShort);
  if (!group2.empty())
    AddButtons(l.b2, kGenQuickOpenShort, "加入开空条件", 2, kGenQuickCloseLong, "加入平多条件", 7, l.extra);
  l.extra.push_back({nextId++, {10, l.b1 + 65, right + 10, l.b2 + 42}, "开空平多条件快捷选择", 0});
  l.scrollHeight = l.b2 + 60;
  return l;
}

GeneratorRect Generator_FormulaLayoutRect(const GeneratorRect& operand, int newButtonLeft, int firstAddLeft) {
  // The shift puts the first add button where the new-strategy button starts: with lefts of 320
  // and 10, dx is 310.
  const int dx = firstAddLeft - newButtonLeft;
  return {operand.left - dx, operand.top - 20, operand.right - dx, operand.bottom - 20};
}

// Each row uses three ids in sequence: with firstId 100, row 2 takes 106, 107 and 108 at y = 100.
FormulaRowGeometry Generator_FormulaRow(int index, int firstId) {
  FormulaRowGeometry g;
  const int y = 50 + 25 * index;
  g.labelId = firstId + 3 * index;
  g.editId = g.labelId + 1;
  g.spinId = g.labelId + 2;
  g.label = {50, y + 3, 120, y + 20};
  g.edit = {125, y, 175, y + 20};
  g.bottom = y + 20;
  return g;
}

// Grows only when the rows pass the given height: height 300 with a last bottom of 320 gives h =
// 425, so the rectangle ends at 490.
GeneratorRect Generator_FormulaDialogRect(int width, int height, int lastRowBottom) {
  const int h = lastRowBottom > height ? lastRowBottom + 105 : height;
  return {0, 65, width, 65 + h};
}

ParamRowGeometry Generator_ParamRow(int index) {
  const int y = 25 * index + 40;
  return {{20, y, 150, y + 20}, {150, y, 200, y + 20}, y + 20};
}

// Reads an optional sign and the digits right after it and ignores the rest: "12.7" gives 12,
// while "abc" and an empty text give 0.
int Generator_LeadingInt(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    any = true;
    // Once past INT_MAX the value stops growing, so no number of digits can overflow long long;
    // the clamps below then bring it into int range.
    if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
  }
  if (!any) return 0;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool Generator_LeadingNumber(const std::string& text, double& value) {
  // Digits, a sign or a point first: "inf", "nan" and hex forms are no parameter value.
  if (text.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  if (!std::isdigit(first) && first != '+' && first != '-' && first != '.') return false;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  // Parses in single precision, so 0.1 becomes the nearest float, widened to double. "1e99"
  // overflows to infinity and is refused, while "12abc" gives 12. On false, value is left alone.
  const float f = std::strtof(begin, &end);
  if (end == begin || !std::isfinite(f)) return false;
  value = static_cast<double>(f);
  return true;
}
