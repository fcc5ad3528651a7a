#include "chart/chart_variant.h"

#include <array>
#include <string>

#include "foundation/programs.h"

namespace {

constexpr std::array<ChartRules, 3> kRules = {{
    /* Terminal */ {SchemeLoad::Standard},
    /* Replay   */ {SchemeLoad::WithReplayKeys},
    /* Editor   */ {SchemeLoad::Never},
}};

}  // namespace

ChartVariant ChartVariantOfProgram(std::string_view programName) {
  const std::string name = Sys_ProgramBaseName(programName);
  if (name == "tickreel") return ChartVariant::Replay;
  if (name == "scriptstudio" || name == "scorecard" || name == "stratforge") return ChartVariant::Editor;
  return ChartVariant::Terminal;
}

const ChartRules& ChartRulesOf(ChartVariant variant) {
  return kRules[static_cast<std::size_t>(variant)];
}
