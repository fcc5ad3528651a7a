// A simple tick file: one quote per line, comma-separated, with a header line
// naming the columns. Lines starting with '#' and blank lines are skipped.
//
//   code,exchange,time,last,volume,interest,bid,bidVolume,ask,askVolume,open,high,low
//   rb2501,SHFE,1700000000,3521,100,2000,3520,5,3522,7,3508,3530,3490
//
// Column names (case does not matter; the QuoteRecord field names work too):
//   code (instrumentCode), exchange (exchangeCode), time (tradeTime), last
//   (close, price), volume, interest, bid (bidPrice), bidVolume, ask
//   (askPrice), askVolume, preClose, dayOpen, preSettlement, aux1, lowerLimit,
//   upperLimit, preInterest, aux2, open, high, low; unknown columns are ignored.
// "code" and "time" are required. "time" is seconds since 1970 UTC (with a
// fraction) or a local exchange time "YYYY-MM-DD HH:MM:SS[.fff]"; when a
// "date" column (YYYYMMDD) is present, "time" is HHMMSS[.fff] of that day.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "marketdata/quote_record.h"

namespace quotepub {

// A file that cannot be read: the message names the line ("line N: ..." from
// ParseTickCsv, "PATH:N: ..." from ReadTickCsv).
class TickCsvError : public std::runtime_error {
 public:
  explicit TickCsvError(const std::string& message, size_t line = 0, std::string reason = {})
      : std::runtime_error(message), m_line(line), m_reason(std::move(reason)) {}
  // Line of the fault (0: the file as a whole) and the fault without the line.
  size_t line() const { return m_line; }
  const std::string& reason() const { return m_reason; }

 private:
  size_t m_line;
  std::string m_reason;
};

// All ticks of the text, in file order; throws TickCsvError (nothing is
// returned from a broken file).
std::vector<QuoteRecord> ParseTickCsv(std::string_view text);
// The ticks of a file; a path that is no regular file (a FIFO, a device) or
// holds more than 4 GiB is refused before it is opened or read
// (plat::ReadDataFile: "PATH: not a regular file (a FIFO)").
std::vector<QuoteRecord> ReadTickCsv(const std::string& path);

}  // namespace quotepub
