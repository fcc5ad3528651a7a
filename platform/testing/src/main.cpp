/*
 * Pins number format and time zone before Google Test runs the tests.
 */
#include <gtest/gtest.h>

#include "platform/timezone.h"

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
