// The suite's main job for `./build.sh demo`: runs on the embedded default
// and prints what it did.
#include <cstdio>

#include "platform/installdir.h"
#include "platform/timezone.h"
#include "suite_version.h"

int main() {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  std::printf("futures trading suite %s\n", SUITE_VERSION);
  std::printf("installation folder: %s/\n", plat::ProgramDir().c_str());
  return 0;
}
