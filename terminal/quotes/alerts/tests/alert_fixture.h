// Quotes and alerts for the engine's tests.
#pragma once

#include <cstring>
#include <string>

#include "marketdata/quote_record.h"
#include "settings/alert_engine.h"

namespace alerttest {

// The defaults describe a quiet quote: the last price equals the reference (a change of 0 %) and
// lies between both limits.
struct QuoteSpec {
  double time = 1.0;
  double last = 3500;
  double volume = 100;
  double interest = 5000;
  double reference = 3500;
  double upperLimit = 3800;
  double lowerLimit = 3200;
};

// Starts from EmptyQuote, so fields not listed in QuoteSpec keep its values. The copy stops one
// byte short of the buffer, so a long code is cut.
inline QuoteRecord Quote(const std::string& code, const QuoteSpec& s) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::strncpy(q.instrumentCode, code.c_str(), sizeof q.instrumentCode - 1);
  q.tradeTime = s.time;
  q.close = s.last;
  q.volume = s.volume;
  q.interest = s.interest;
  q.preSettlement = s.reference;
  q.upperLimit = s.upperLimit;
  q.lowerLimit = s.lowerLimit;
  return q;
}

// Sets no condition. A code of four characters or fewer goes into the name whole.
inline WarnCodeSetting Alert(const std::string& code, int mode = 0) {
  WarnCodeSetting s;
  s.strCode = code;
  s.strRemark = "螺纹钢" + code.substr(code.size() > 4 ? code.size() - 4 : 0);
  s.nMode = mode;
  return s;
}

}  // namespace alerttest
