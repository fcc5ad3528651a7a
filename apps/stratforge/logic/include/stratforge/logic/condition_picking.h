// The condition-picking panels without a widget: where the run-time controls
// of the picking panel (quick check boxes, their add buttons and group
// boxes), of the condition formula sub-dialog (one row a parameter) and of
// the indicator parameter panel lie, and how their texts are read back.
// Pixels in the panel's own coordinates.
#pragma once

#include <string>
#include <vector>

#include "stratforge/logic/generator_window_logic.h"

// The four add buttons of the operand row and the group box around the boxes.
struct PickingControl {
  int id = 0;
  GeneratorRect rect;
  std::string text;
  int style = 0;  // colour style of an image button, 0 for other controls
};

// The six strategy command buttons along the panel's top edge, left to right
// 新建策略, 保存策略, 保存并编译策略, 预览策略, 回测评估, 评测记录 (the template's
// dialog units x 7, 72, 137, 212, 277, 342 at y 4, 16 high, 61 wide, 71 and
// 66 for the two longer captions, at 1.5 pixels a unit), colour style 11.
std::vector<PickingControl> Generator_CommandButtons();

// The fixed controls of the picking panel in creation order: the three boxes
// 1014 (left), 1016 (operator), 1015 (right), the add buttons 1007 ... 1010
// and the group box 1021 "组合选择".
std::vector<PickingControl> Generator_OperandControls();

// The quick selection built from the two groups' texts: check boxes 150 x 20
// five to a row 5 apart from x 20 (group 1 from y 130, group 2 from b1 + 90),
// ids from 123 counting check boxes and group boxes; the add buttons of a
// group with any text; the group boxes; the scroll height b2 + 60.
struct QuickSelectionLayout {
  std::vector<PickingControl> openLong;   // group 1's check boxes (empty texts left out)
  std::vector<PickingControl> openShort;  // group 2's
  std::vector<PickingControl> extra;      // add buttons and the two group boxes, in creation order
  int b1 = 125;
  int b2 = 210;
  int scrollHeight = 270;
};
QuickSelectionLayout Generator_QuickSelectionLayout(const std::vector<std::string>& group1,
                                                    const std::vector<std::string>& group2);

// An add button's rectangle in the formula layout: moved left by the distance
// from the new-strategy button's left edge to 1007's, and 20 up.
GeneratorRect Generator_FormulaLayoutRect(const GeneratorRect& operand, int newButtonLeft, int firstAddLeft);

// One parameter row of the condition formula sub-dialog (row i since the last
// clear, ids from `firstId`): label, edit and spin ids, the label drawn up to
// x 120 so that the edit (125-175) stays clickable.
struct FormulaRowGeometry {
  int labelId = 0, editId = 0, spinId = 0;
  GeneratorRect label, edit;
  int bottom = 0;
};
inline constexpr int kFormulaFirstControlId = 100;
FormulaRowGeometry Generator_FormulaRow(int index, int firstId = kFormulaFirstControlId);

// Where the sub-dialog goes in the picking panel: (0, 65) at its own width;
// its own height unless the last row's bottom (-1 none) exceeds it, then that
// bottom + 105. The panel's scroll height is its bottom + 2.
GeneratorRect Generator_FormulaDialogRect(int width, int height, int lastRowBottom);

// One row of the indicator parameter panel: label (20, 25i + 40)-(150, 25i + 60),
// edit (150, ...)-(200, ...); the caption above the rows.
struct ParamRowGeometry {
  GeneratorRect label, edit;
  int bottom = 0;
};
ParamRowGeometry Generator_ParamRow(int index);
inline constexpr GeneratorRect kParamCaptionRect{20, 10, 220, 40};
inline constexpr const char* kParamCaptionSuffix = "参数设置：";

// The leading decimal integer of a text (optional sign), 0 when it has none:
// "12ab" 12, "" 0, "-3" -3; clamped to the int range.
int Generator_LeadingInt(const std::string& text);
// The leading number of a text ("1.5x" 1.5); false when the text does not
// begin with one (the empty text included).
bool Generator_LeadingNumber(const std::string& text, double& value);
