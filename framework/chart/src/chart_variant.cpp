#include "chart/chart_variant.h"

#include <array>
#include <string>

namespace {

constexpr std::array<ChartRules, 3> kRules = {{
    /* Terminal */ {SchemeLoad::Standard},
    /* Replay   */ {SchemeLoad::WithReplayKeys},
    /* Editor   */ {SchemeLoad::Never},
}};

}  // namespace

ChartVariant ChartVariantOfProgram(std::string_view programName) {
  std::string_view name = programName;
  if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  if (name.size() > 3) {
    const std::string_view tail = name.substr(name.size() - 3);
    if (tail == "_Sp" || tail == "_sp" || tail == "_SP") name.remove_suffix(3);
  }
  if (name == "tickreel") return ChartVariant::Replay;
  if (name == "scriptstudio" || name == "scorecard" || name == "stratforge") return ChartVariant::Editor;
  return ChartVariant::Terminal;
}

const ChartRules& ChartRulesOf(ChartVariant variant) {
  return kRules[static_cast<std::size_t>(variant)];
}
