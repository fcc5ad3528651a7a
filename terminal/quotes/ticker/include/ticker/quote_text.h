// Price texts of the ticker windows: a value with a count of decimals, and a
// quote's last price with its contract's decimals. Plain functions; the
// window thread (Quote_FormatLastPrice asks the contract service).
#pragma once

#include <string>

struct QuoteRecord;

// The value printed with `decimals` decimals ("%0.<n>f"); a count below 0 or
// above 7 prints one decimal.
std::string Str_FormatDecimals(int decimals, double value);

// The quote's last price with the price decimals of its contract (the
// contract service's record); a code the service does not know prints with
// the record's default of 0 decimals.
std::string Quote_FormatLastPrice(const std::string& code, const QuoteRecord& quote);
