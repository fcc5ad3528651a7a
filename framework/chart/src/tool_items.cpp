/*
 * Checks and stores item texts, leaving the field unchanged on refusal, and empties the item
 * lists.
 */
#include "chart/tool_items.h"

#include "platform/codepage.h"

bool ToolTextFits(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Moves i past one code point, so the limit counts characters, not bytes.
    if (plat::NextUtf8CodePoint(text, i) == plat::kBadUtf8) return false;
    if (++chars > kToolTextMaxChars) return false;
  }
  return true;
}

bool SetToolText(std::string& field, std::string_view utf8) {
  if (!ToolTextFits(utf8)) return false;
  field.assign(utf8);
  return true;
}

void ToolDataSet::Clear() {
  arrySignal.clear();
  arryTra.clear();
  arryLine.clear();
  arryPoint.clear();
  arryTextRemark.clear();
}
