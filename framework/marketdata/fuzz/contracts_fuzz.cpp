// libFuzzer target of the contract file reader (update/Instrument.json):
// any bytes give the tables or an error, never a crash or an exception, and
// what is kept never outgrows the text (every exchange, product and contract
// takes bytes of its own).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  md_detail::ContractFileCounts counts;
  std::string error;
  if (!md_detail::ReadContractText(text, counts, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (counts.exchanges + counts.products + counts.contracts > size) std::abort();
  return 0;
}
