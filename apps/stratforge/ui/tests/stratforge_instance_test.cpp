// Two real generators: one per edition (the domestic one listens as
// "stratforge_Sp", the foreign-futures one as "stratforge"), raised only for
// the same user.
#include "../../../common/tests/instance_checks.h"

namespace {

const instancetest::Program kGenerator{
    "stratforge",
    "stratforge_Sp",
    "stratforge_Sp",
    "stratforge",
    "system/error/stratforge.txt",
    "Quarrix智能策略平台-"};

TEST(GeneratorInstance, SecondStartEndsAndRaisesOnlyTheSameUser) {
  instancetest::SecondStartEndsAndRaisesOnlyTheSameUser(kGenerator);
}
TEST(GeneratorInstance, ADrivenStartWhileTheEditionRunsFails) {
  instancetest::ADrivenStartWhileTheEditionRunsFails(kGenerator);
}
TEST(GeneratorInstance, EditionsRunSideBySideAndACloseRequestCloses) {
  instancetest::EditionsRunSideBySideAndACloseRequestCloses(kGenerator);
}
TEST(GeneratorInstance, NoUsableArgumentMakesNothing) { instancetest::NoUsableArgumentMakesNothing(kGenerator); }

}  // namespace
