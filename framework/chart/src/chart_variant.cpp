/*
 * Picks one of three fixed rule sets for the charts from the name of the running program.
 * ChartVariantOfProgram turns the name into a variant, and ChartRulesOf uses that variant as the
 * index of its row in a constant table, so neither function keeps state.
 */
#include "chart/chart_variant.h"

#include <array>
#include <string>

#include "foundation/programs.h"

namespace {

// The initialisers are positional and ChartRulesOf indexes by the enum's numeric value. A new
// field therefore needs a value at the same place in each row, and the rows must stay in the order
// of ChartVariant.
constexpr std::array<ChartRules, 3> kRules = {{
    //               scheme                    risingInUp1  uprightVolume  iconTexts  sharedUpsideDown
    //               hiddenTitle                 dataWindowByTextHeight
    //               minutePriceIndicators  exactVolumeTicks  averageBigOrders  zoomPostsCursorTime  panelTabs
    //               keyMoveIntervalMs  minuteOrderLines  workingOrderMarkers
    /* Terminal */ {SchemeLoad::Standard,       false,       false,         true,      false,
                    nullptr,                     false,
                    true,                   false,            false,            false,               false,
                    0,                 false,            false},
    /* Replay   */ {SchemeLoad::WithReplayKeys, true,        true,          false,     true,
                    "NineTurn  神奇九转",        true,
                    false,                  true,             true,             true,                true,
                    50,                true,             true},
    /* Editor   */ {SchemeLoad::Never,          false,       false,         true,      false,
                    nullptr,                     false,
                    true,                   false,            false,            false,               false,
                    0,                 false,            false},
}};

}  // namespace

// The comparison is exact on the base name; a name not listed here falls through to Terminal.
ChartVariant ChartVariantOfProgram(std::string_view programName) {
  const std::string name = Sys_ProgramBaseName(programName);
  if (name == "tickreel") return ChartVariant::Replay;
  if (name == "scriptstudio" || name == "scorecard" || name == "stratforge") return ChartVariant::Editor;
  return ChartVariant::Terminal;
}

// The reference is to constant data that lives as long as the program.
const ChartRules& ChartRulesOf(ChartVariant variant) {
  return kRules[static_cast<std::size_t>(variant)];
}
