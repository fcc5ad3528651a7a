// The optimise command's ranges and the inputs it takes from the remembered settings.
#include "paramtuner/optimiseargs.h"

#include <gtest/gtest.h>

namespace {

using Paramtuner::OptimiseArgs;
using Paramtuner::OptimiserSettings;
using Paramtuner::RangeArg;

TEST(OptimiseArgs, Ranges) {
  struct Case {
    const char* text;
    const char* error;  // "" when taken
    // Rows that expect an error leave these at their defaults, since the loop moves on before
    // comparing them.
    int start = 0, end = 0, step = 0;
    bool fixed = false;
  };
  // A start of 0 is taken but an end of 0 is refused, because the engine reads a ParamRange with
  // end 0 as the parameter's current value. 2147483648 is one more than a 32-bit signed integer
  // holds. A single value, written as 8 or as 6:6:1, comes back fixed with step 0.
  const Case cases[] = {
      {"Fast=3:7:2", "", 3, 7, 2, false},
      {"Fast=0:10:5", "", 0, 10, 5, false},
      {"Fast=-9:-1:4", "", -9, -1, 4, false},
      {"Fast=8", "", 8, 8, 0, true},
      {"Fast=6:6:1", "", 6, 6, 0, true},  // one value
      {"Fast=7:3:1", "the start is above the end"},
      {"Fast=3:7:0", "the step must be 1 or more"},
      {"Fast=-5:0:1", "a range cannot end at 0"},
      {"Fast=1:2147483648:1", "\"2147483648\" is not a whole number"},
      {"Fast=1.5:3:1", "\"1.5\" is not a whole number"},
      {"Fast=1:3", "give NAME=START:END:STEP"},
      {"=1:3:1", "give NAME=START:END:STEP"},
      {"Fast", "give NAME=START:END:STEP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RangeArg r;
    const std::string error = Paramtuner::ParseRangeArg(c.text, r);
    if (*c.error != '\0') {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      // Searching backwards from position 0 can match only at the very start, so this checks the
      // message's prefix.
      EXPECT_EQ(error.rfind(std::string("--range ") + c.text + ": ", 0), 0u) << error;
      continue;
    }
    // A failure here ends the whole test, so the rows after it are not tried.
    ASSERT_EQ(error, "");
    EXPECT_EQ(r.name, "Fast");
    EXPECT_EQ(r.fixed, c.fixed);
    EXPECT_EQ(r.range.start, c.start);
    EXPECT_EQ(r.range.end, c.end);
    EXPECT_EQ(r.range.step, c.step);
  }
}

TEST(OptimiseArgs, LeftOutInputsComeFromTheSettings) {
  OptimiserSettings stored{"rbZL", "IF2509", 3600, 2, 300000, "20250102", "20250630"};
  OptimiseArgs args;
  args.code = "rb2505";  // given: kept
  Paramtuner::FillMissingInputs(args, stored, true);
  EXPECT_EQ(args.code, "rb2505");
  // Joined from the stored unit of 3600 and count of 2; SettingsOfRun below splits it back into
  // the same pair.
  EXPECT_EQ(args.cycle, "2h");
  // An unset capital reads as 0 and fails the comparison.
  EXPECT_EQ(args.capital.value_or(0), 300000);
  EXPECT_EQ(args.from, "20250102");
  EXPECT_EQ(args.to, "20250630");
  // What the start saves: the run's inputs, the edition default kept.
  const OptimiserSettings saved = Paramtuner::SettingsOfRun(args, stored);
  EXPECT_EQ(saved.ContractDef, "rbZL");
  EXPECT_EQ(saved.Contract, "rb2505");
  EXPECT_EQ(saved.CycType, 3600);
  EXPECT_EQ(saved.CycVal, 2);

  // Nothing stored: the window's defaults and no dates.
  OptimiseArgs fresh;
  OptimiserSettings none;
  none.ContractDef = "rbZL";
  // With nothing stored, the code falls back to ContractDef.
  Paramtuner::FillMissingInputs(fresh, none, false);
  EXPECT_EQ(fresh.code, "rbZL");
  EXPECT_EQ(fresh.cycle, "1f");
  EXPECT_EQ(fresh.capital.value_or(0), 1000000);
  EXPECT_EQ(fresh.from, "");
  BacktestArgs run;
  // Filling leaves missing dates empty without complaint; the conversion is what refuses them.
  EXPECT_EQ(Paramtuner::ToBacktestArgs(fresh, run), "give --from and --to (no earlier run of this user remembers them)");
}

}  // namespace
