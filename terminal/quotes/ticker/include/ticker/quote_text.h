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

// The trading-variety page of a contract on the business web server:
// "http://<host>:<port>/HY/HyABC.aspx?appKey=<code>", the code percent-encoded
// (an empty code gives an empty "appKey").
std::string VarietyInfo_Address(const std::string& host, int port, const std::string& code);
// The same for the business web server configured now and the real contract
// behind `code` (a main-contract alias asks for its real code). "" when no
// business web server is configured.
std::string VarietyInfo_CurrentAddress(const std::string& code);
