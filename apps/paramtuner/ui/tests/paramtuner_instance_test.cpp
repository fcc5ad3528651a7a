// Two real optimisers: one per edition (the domestic one listens as
// "Paramtuner_Sp", the foreign-futures one as "Paramtuner"), raised only for
// the same user.
#include "../../../common/tests/instance_checks.h"

namespace {

const instancetest::Program kOptimiser{
    "paramtuner",
    "paramtuner_Sp",
    "Paramtuner_Sp",
    "Paramtuner",
    "system/error/optimize.txt",
    "策略优化-",
    "|||||S",
    "|127.0.0.1|1883|127.0.0.1|9010|S"};

TEST(OptimiserInstance, SecondStartEndsAndRaisesOnlyTheSameUser) {
  instancetest::SecondStartEndsAndRaisesOnlyTheSameUser(kOptimiser);
}
TEST(OptimiserInstance, ADrivenStartWhileTheEditionRunsFails) {
  instancetest::ADrivenStartWhileTheEditionRunsFails(kOptimiser);
}
TEST(OptimiserInstance, EditionsRunSideBySideAndACloseRequestCloses) {
  instancetest::EditionsRunSideBySideAndACloseRequestCloses(kOptimiser);
}
TEST(OptimiserInstance, NoUsableArgumentMakesNothing) { instancetest::NoUsableArgumentMakesNothing(kOptimiser); }

}  // namespace
