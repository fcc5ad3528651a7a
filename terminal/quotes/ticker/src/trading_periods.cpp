#include "ticker/trading_periods.h"

#include <ctime>

#include "formula/public.h"
#include "foundation/timeutil.h"

TradingPeriods::Services TradingPeriods::Services::Live() {
  Services s;
  s.periods = [](const std::string& code) {
    std::vector<ContractPeriod> periods;
    CFuturesInstrumentInfo::GetInstrumentTradeFile(code, periods);
    return periods;
  };
  s.nameOf = [](const std::string& code) {
    InstrumentDetailInfo info;
    CFuturesInstrumentInfo::GetCodeInfo(code, info);
    return info.strInstrumentNameCh;
  };
  return s;
}

TradingPeriods::TradingPeriods(Services services) : m_services(std::move(services)) {
  Services& s = m_services;
  if (!s.periods) s.periods = [](const std::string&) { return std::vector<ContractPeriod>(); };
  if (!s.nameOf) s.nameOf = [](const std::string&) { return std::string(); };
  if (!s.now) s.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

void TradingPeriods::Query(const std::string& code) {
  m_periods = code.empty() ? std::vector<ContractPeriod>{} : m_services.periods(code);
  const std::int64_t now = m_services.now();
  for (ContractPeriod& p : m_periods) {
    if (p.endtime > now) {
      p.endtime = static_cast<std::int32_t>(now);
      p.endDate = Time_TimeToString(static_cast<TimeValue>(now), 4);
    }
  }
  if (m_periods.empty()) return;  // the grid keeps what it showed
  m_rows.clear();
  for (const ContractPeriod& p : m_periods) m_rows.push_back({p.hy, m_services.nameOf(p.hy), p.startDate, p.endDate});
}

std::optional<ContractPeriod> TradingPeriods::DoubleClick(int row) const {
  if (row < 1 || row > static_cast<int>(m_rows.size()) || row > static_cast<int>(m_periods.size())) return std::nullopt;
  return m_periods[static_cast<std::size_t>(row - 1)];
}
