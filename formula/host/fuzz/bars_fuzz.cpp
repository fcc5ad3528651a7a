// libFuzzer target of the bar file reader: any bytes give bars or an error,
// never a crash; bars read are in time order with dates of the calendar, a
// failed read leaves the caller's bars as they were, and errors stay short.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula/bars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<TickValue> bars(1);
  bars[0].close = 7;
  std::string error;
  if (!formula_host::ParseBars(text, bars, error)) {
    if (bars.size() != 1 || bars[0].close != 7 || error.empty()) std::abort();
    if (error.size() > 512) std::abort();  // values quoted in errors are cut
    return 0;
  }
  if (bars.empty()) std::abort();  // a file without bars is an error
  for (size_t i = 1; i < bars.size(); ++i)
    if (bars[i].tradeTime < bars[i - 1].tradeTime) std::abort();
  return 0;
}
