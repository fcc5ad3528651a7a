// Two real evaluation programs: one per edition ("scorecard", "scorecard_Sp"),
// raised only for the same user.
#include "../../../common/tests/instance_checks.h"

namespace {

const instancetest::Program kEvaluation{
    "scorecard",
    "scorecard_Sp",
    "scorecard",
    "scorecard_Sp",
    "system/error/eval.txt",
    "Veltra评测系统-"};

TEST(ScorecardInstance, SecondStartEndsAndRaisesOnlyTheSameUser) {
  instancetest::SecondStartEndsAndRaisesOnlyTheSameUser(kEvaluation);
}
TEST(ScorecardInstance, EditionsRunSideBySideAndACloseRequestCloses) {
  instancetest::EditionsRunSideBySideAndACloseRequestCloses(kEvaluation);
}
TEST(ScorecardInstance, NoUsableArgumentMakesNothing) { instancetest::NoUsableArgumentMakesNothing(kEvaluation); }

}  // namespace
