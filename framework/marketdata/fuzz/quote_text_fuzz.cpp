// libFuzzer target of the quote text reader: any bytes, as a payload from the
// broker or a server reply, must be read without a crash or an out-of-bounds
// access, and every message the strict reader takes must survive a round trip
// through the writer unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "marketdata/quote_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  QuoteRecord lenient = quotefeed::EmptyQuote();
  quotefeed::ReadQuoteText(text, lenient);
  if (lenient.instrumentCode[31] != 0 || lenient.exchangeCode[9] != 0) std::abort();

  QuoteRecord strict;
  if (quotefeed::ParseQuoteMessage(text, strict).ok()) {
    QuoteRecord back;
    const std::string written = quotefeed::FormatQuoteText(strict);
    if (!quotefeed::ParseQuoteMessage(written, back).ok()) std::abort();
    if (std::memcmp(&strict, &back, sizeof strict) != 0) std::abort();
  }
  return 0;
}
