// libFuzzer target of the tick file reader: any bytes give ticks or a
// TickCsvError, never another exception or a crash; codes stay terminated
// and errors stay short.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "marketdata/tick_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (const QuoteRecord& q : quotepub::ParseTickCsv(text))
      if (q.instrumentCode[sizeof q.instrumentCode - 1] != 0 || q.exchangeCode[sizeof q.exchangeCode - 1] != 0)
        std::abort();
  } catch (const quotepub::TickCsvError& e) {
    if (std::string_view(e.what()).size() > 512) std::abort();
  }
  return 0;
}
