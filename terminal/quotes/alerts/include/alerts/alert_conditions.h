// The tests of one quote against one contract's saved price alert, and the
// alerts they raise. Plain logic without threads or locks: the alert engine
// calls it under its alert lock, tests call it directly.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "marketdata/quote_record.h"
#include "settings/alert_engine.h"

// One alert an engine raised, for Warn_AddAlert.
struct FiredAlert {
  std::string strCode;
  std::string strName;
  std::string strMessage;
  int nDirection = 1;  // 1 upward, 2 downward
  int nListKind = 1;   // 1 price alerts; 2 or 3 radar alerts (2 pops the list up)

  bool operator==(const FiredAlert&) const = default;
};

// The most recent changes a contract's fast-move tests look back over.
inline constexpr std::size_t kFastMoveWindow = 10;

class AlertConditions {
 public:
  // Tests `quote` against `setting` in this order: price upper 1, lower 1,
  // upper 2, lower 2, rise, fall, current hand, volume, open interest upper
  // and lower, fast rise, fast fall, limit up, limit down; appends one alert
  // per condition that holds, in that order. A condition whose text is empty
  // is skipped; thresholds read as numbers (a text that is not one reads 0).
  // In mode 0 a condition that fired is emptied in `setting`; a limit flag
  // that fired is cleared in any mode. A reference price of 0 or less skips
  // rise, fall and the fast moves; a limit price of 0 or less skips its test.
  // The first quote of a contract only starts its current-hand and fast-move
  // history. Not thread-safe: one caller at a time.
  void Test(const QuoteRecord& quote, WarnCodeSetting& setting, std::vector<FiredAlert>& out);

  // True when no condition text is left and both limit flags are off.
  static bool IsSpent(const WarnCodeSetting& setting);

 private:
  std::unordered_map<std::string, double> m_prevVolume;
  std::unordered_map<std::string, std::deque<double>> m_changes;
};
