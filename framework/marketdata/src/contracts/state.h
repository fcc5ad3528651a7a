// The members of the contract information service and their lock.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "marketdata/contracts.h"
#include "marketdata/fees.h"
#include "marketdata/quotelist.h"

namespace md_detail {

struct InfoState {
  std::shared_mutex lock;
  // user identity
  std::string userId, password, softVersion, compileTime;
  int selectServer = 0;
  std::string selectServerName;  // the quote server's name as the login showed it
  std::array<std::string, 5> webApiPaths;
  // contract file and maps
  std::vector<GoodsInfo> goodsList;
  std::map<std::string, GoodsInfo> productExchangeMap;  // product code -> its exchange (without the product list)
  std::map<std::string, ContractRecord> contractMap;
  std::vector<ExchangeProducts> exchangeProducts;
  std::map<std::string, StrListMap> productPropertyMap;
  std::map<std::string, std::string> mainAliasMap;
  std::map<std::string, std::vector<std::string>> aliasQuoteMap;
  bool goodsReady = false;
  // trading periods, holidays, one-year contracts
  std::map<std::string, std::vector<ContractPeriod>> tradeTimeCache;
  std::map<std::int32_t, std::string> holidayMap;
  std::map<std::string, ContractPeriod> oneYearGoodsMap;
  // names whose period file could not be had, and when
  std::map<std::string, std::chrono::steady_clock::time_point> tradeFileFailures;
  // contract details, trading days, quote-list tree
  std::map<std::string, InstrumentDetailInfo> codeInfoCache;
  // Counts the changes of contractMap and codeInfoCache other than a new
  // entry of the cache (made under the lock, after the change): what a
  // thread kept of an entry from before one is looked up afresh.
  std::atomic<std::uint64_t> contractChanges{0};
  std::set<std::string> mainContracts;
  std::map<std::string, std::vector<std::string>> tradeDayCache;
  std::vector<HqExchangeGroup> quoteListTree;
  // fee schedules by product, products without one (and when last asked),
  // the account summary
  std::map<std::string, FeeInfo> feeInfoMap;
  std::map<std::string, std::time_t> feeMisses;
  AccountSummary accountSummary;
};

InfoState& State();

// The CZCE year rule logs its year once per run.
extern std::atomic<bool> g_czceYearLogPending;

// Lookups on a state the caller has locked.
std::string ExchangeByPrefixLocked(const InfoState& s, const std::string& code);
std::string ToOriginalLocked(const InfoState& s, const std::string& code);

// Empty the server lists and download addresses (servers.cpp).
void ResetServerState();
// The account registered before login: the setting "DefaultAccount" of
// config/sysset.json, "J791581" when it is not set.
std::string DefaultAccount();

// Empty the broker list and the custom addresses (brokers.cpp).
void ResetBrokerState();

// Download a path of the business web server into a file of the installation
// folder (kept unchanged when the download fails).
bool DownloadFromBusiness(const std::string& path, const std::string& localFile);

// What the text of a contract file holds, read as a load reads it but kept
// apart from the tables (checks of the reader); false with `error` for text
// that is no contract file.
struct ContractFileCounts {
  size_t exchanges = 0, products = 0, contracts = 0;
};
bool ReadContractText(const std::string& text, ContractFileCounts& counts, std::string& error);

}  // namespace md_detail
