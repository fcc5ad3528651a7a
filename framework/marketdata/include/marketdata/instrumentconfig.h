// The local instrument configuration: each contract's trading parameters
// (exchange, name, product, volume multiple, price tick, dates, margin ratios)
// from "config/InstrumentConfigSim.json", and the margin-rate, commission-rate
// and code-time tables of "config/marginConfig.json",
// "config/CommissionConfig.json" and "config/codeTime.txt".
//
// One `InstrumentClass` object lives for the whole process behind
// `g_pInstrumentClass`. Its tables sit behind a reader/writer lock, so the
// trading core's and the strategies' threads may look contracts up while a
// load runs on another thread.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

// A contract's trading parameters; texts empty and numbers 0 when new.
struct InstrumentConfigInfo {
  std::string strCode;          // contract code, the lookup key
  std::string strExchangeId;    // CZCE, SHFE, DCE, CFFEX, INE, ...
  std::string strExchangeName;  // filled on lookup from the exchange code
  std::string strCodeName;      // the contract's display name
  std::string strProductCode;
  std::int32_t nVolumeMultiple = 0;
  double dPriceTick = 0;
  std::string strCreateDate;  // the broker's eight-digit dates
  std::string strOpenDate;
  std::string strExpireDate;
  std::string strStartDelivDate;
  std::string strEndDelivDate;
  double dLongMarginRatio = 0;
  double dShortMarginRatio = 0;
  std::int32_t nFlag = 0;
  std::int32_t nMaxLimitOrderVolume = 0;  // the largest volume of one limit order; 0 unknown
  bool operator==(const InstrumentConfigInfo&) const = default;
};

// The rates of one contract. A commission record uses the six commission
// rates, a margin record the four margin rates; "by money" multiplies the
// turnover, "by volume" the lots.
struct InstrumentRateInfo {
  std::string strCode;
  double OpenRatioByMoney = 0;
  double OpenRatioByVolume = 0;
  double CloseRatioByMoney = 0;
  double CloseRatioByVolume = 0;
  double CloseTodayRatioByMoney = 0;
  double CloseTodayRatioByVolume = 0;
  double LongMarginRatioByMoney = 0;
  double LongMarginRatioByVolume = 0;
  double ShortMarginRatioByMoney = 0;
  double ShortMarginRatioByVolume = 0;
  bool operator==(const InstrumentRateInfo&) const = default;
};

// One record of a broker's instrument list, as the gateways hand it over.
struct BrokerInstrumentInfo {
  std::string InstrumentID;
  std::string ExchangeID;
  std::string InstrumentName;
  std::string ProductID;
  std::int32_t VolumeMultiple = 0;
  double PriceTick = 0;
  std::string CreateDate;
  std::string OpenDate;
  std::string ExpireDate;
  std::string StartDelivDate;
  std::string EndDelivDate;
  double LongMarginRatio = 0;
  double ShortMarginRatio = 0;
  std::int32_t MaxLimitOrderVolume = 0;
};

class InstrumentClass {
 public:
  // Load all four files: contracts, margins, commissions, code times.
  void Init();
  // Fill the contract and product tables from "config/InstrumentConfigSim.json",
  // unless contracts are already loaded (the table loads once per process).
  void ReadInstrumentConfigSim();
  // The record of `code`, with its exchange name; true when the code itself is
  // listed. Otherwise `out` gets the record of a main-contract alias's real
  // contract when that is listed, else the product's record (or an empty one).
  bool GetInstrumentInfo(const std::string& code, InstrumentConfigInfo& out) const;
  // Product prefix: "rbZL" -> "rb", "rb2405" -> "rb", "IF" -> "IF".
  static std::string GetCodePrefix(const std::string& code);
  // A record of the broker's instrument list in the local form; the name of a
  // known product gets its Chinese product name ("ni2405" -> "镍2405").
  static InstrumentConfigInfo ToInstrumentConfigInfo(const BrokerInstrumentInfo& field);
  // Replace "config/InstrumentConfigSim.json" with the records, one line each:
  // thirteen fields, and for a record with a largest limit-order volume the
  // flag and that volume as fields 14 and 15. False (and the file untouched)
  // for an empty list or a failed write.
  bool WriteInstrumentConfigSim(const std::vector<InstrumentConfigInfo>& records) const;
  void ReadMarginConfig();
  void ReadCommissionConfig();
  void ReadCodeTime();
  // Read and parse the JSON file at the absolute `path`; false (logged) when
  // it cannot be read or does not parse.
  static bool ReadValueFromJsonFile(Json::Value& root, const std::string& path);

  // Whether the local time of day of `time` (seconds since 1970), as six
  // digits hhmmss, lies inside one of the code-time segments of the code's
  // product (GetCodePrefix; "config/codeTime.txt"), bounds included,
  // compared as text. A segment that passes midnight ("210000-010000")
  // holds the times from its start to midnight and from midnight to its
  // end. False for a product without segments. Any thread.
  bool IsInTradeTime(const std::string& code, std::int64_t time) const;

  // Copies of the tables, for the trading core and tests.
  bool HasInstruments() const;
  std::map<std::string, InstrumentRateInfo> GetMarginMap() const;
  std::map<std::string, InstrumentRateInfo> GetCommissionMap() const;
  std::map<std::string, std::vector<std::string>> GetCodeTimeMap() const;
  // Empty every table (tests, a new run).
  void Clear();

 private:
  mutable std::shared_mutex m_lock;
  std::map<std::string, InstrumentConfigInfo> m_instrumentMap;
  std::map<std::string, InstrumentConfigInfo> m_productMap;
  std::map<std::string, InstrumentRateInfo> m_marginMap;
  std::map<std::string, InstrumentRateInfo> m_commissionMap;
  std::map<std::string, std::vector<std::string>> m_codeTimeMap;
};

// The process's one instrument configuration, never deleted.
extern InstrumentClass* const g_pInstrumentClass;
