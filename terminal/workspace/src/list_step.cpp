// Both helpers find the text once and step one place round the list.
#include "workspace/list_step.h"

#include <algorithm>

namespace {

// The text `step` places from `text` (wrapping), or empty when `text` is absent.
std::string StepInList(const std::vector<std::string>& list, const std::string& text, int step) {
  const auto at = std::find(list.begin(), list.end(), text);
  if (at == list.end()) return {};
  const auto n = static_cast<long>(list.size());
  const long i = ((at - list.begin()) + step + n) % n;
  return list[static_cast<std::size_t>(i)];
}

}  // namespace

std::string Str_NextInList(const std::vector<std::string>& list, const std::string& text) {
  return StepInList(list, text, 1);
}

std::string Str_PrevInList(const std::vector<std::string>& list, const std::string& text) {
  return StepInList(list, text, -1);
}

std::string HqList_StepContract(const std::vector<HqExchangeGroup>& tree, const std::string& code, int step) {
  for (const HqExchangeGroup& exchange : tree) {
    for (const HqProductGroup& product : exchange.products) {
      const auto& rows = product.rows;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].code != code) continue;
        const long j = static_cast<long>(i) + step;
        if (j < 0 || j >= static_cast<long>(rows.size())) return {};
        return rows[static_cast<std::size_t>(j)].code;
      }
    }
  }
  return {};
}
