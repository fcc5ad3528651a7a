// Hands out strategy ids from the installation folder given as the first
// argument and prints them, one per line: "policyid_probe DIR [COUNT [BLOCK]]";
// with BLOCK, a block of that many ids is reserved first (ReserveIds).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/installdir.h"
#include "strategyhost/policyids.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: policyid_probe DIR [COUNT]\n");
    return 2;
  }
  plat::SetProgramDirOverride(argv[1]);
  const int count = argc > 2 ? std::atoi(argv[2]) : 1;
  PolicyIdTable& table = Pm_GetPolicyIdTable();  // reads (or creates) the counter
  if (argc > 3 && !table.ReserveIds(std::atoi(argv[3]))) std::printf("no block\n");
  for (int i = 0; i < count; ++i) std::printf("%d\n", table.NextId());
  return 0;
}
