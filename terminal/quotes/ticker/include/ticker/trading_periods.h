// The contract trading-period picker's logic without widgets: the periods of
// a code (from the contract service's trading-time file), clipped at today,
// as rows of code, name, start date and end date, and the period a double
// click picks. Plain class; the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "marketdata/contracts.h"

class TradingPeriods {
 public:
  struct Services {
    // The periods of a code (live: CFuturesInstrumentInfo::GetInstrumentTradeFile;
    // empty: none).
    std::function<std::vector<ContractPeriod>(const std::string& code)> periods;
    // A contract's display name (live: the contract service's; empty: "").
    std::function<std::string(const std::string& code)> nameOf;
    // Seconds since 1970 (default: the clock).
    std::function<std::int64_t()> now;

    // periods and nameOf over the contract service, as the program's
    // composition gives them. Periods given none of them reach nothing
    // outside themselves.
    static Services Live();
  };
  static constexpr const char* kHeaders[4] = {"合约", "名称", "开始时间", "结束时间"};

  explicit TradingPeriods(Services services = {});

  // A new code: its periods, each ending after now ends now, today's date.
  // An empty code, or one without periods, keeps the rows shown before (none at first).
  void Query(const std::string& code);
  const std::vector<ContractPeriod>& Periods() const { return m_periods; }
  // The rows under the header: code, name, start date, end date.
  const std::vector<std::vector<std::string>>& Rows() const { return m_rows; }
  // A double click on grid row `row` (0 the header): the period of a data row.
  std::optional<ContractPeriod> DoubleClick(int row) const;

 private:
  Services m_services;
  std::vector<ContractPeriod> m_periods;
  std::vector<std::vector<std::string>> m_rows;
};
