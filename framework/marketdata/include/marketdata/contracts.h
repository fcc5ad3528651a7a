// The contract information service: every exchange, product and contract the
// terminal knows, their code forms and aliases, trading periods, holidays and
// one-year contracts.
//
// `CFuturesInstrumentInfo` is a class without instances: its members are
// process-wide. Unlike a plain table filled once, every member is guarded by
// one reader/writer lock, so lookups may run on any thread while a load or a
// cache fill runs on another. Network transfers never run under the lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "marketdata/brokers.h"

struct QuoteRecord;
struct InstrumentDetailInfo;  // formula/public.h
struct HqExchangeGroup;       // marketdata/quotelist.h
struct FeeInfo;               // marketdata/fees.h
struct AccountSummary;        // marketdata/fees.h

// One list of a product in the contract file ("ZL", "valid_instrument", ...).
struct GoodsAliasInfo {
  std::string title;                // "主力合约", "有效合约", a property name, or empty
  std::string key;                  // the member name in the file
  std::vector<std::string> values;  // e.g. "APZL(AP505)"
};

struct GoodsProductInfo {
  std::string name;  // display name ("othername"), e.g. 苹果
  std::string code;  // product code, e.g. AP
  std::vector<GoodsAliasInfo> lists;
};

struct GoodsInfo {
  std::string name;    // exchange display name
  std::string code;    // exchange key, e.g. CZCE
  std::string source;  // decimal text of "source" ("0" when absent)
  std::vector<GoodsProductInfo> products;
};

struct ContractRecord {
  std::string exchangeName;
  std::string exchangeCode;
  std::string productName;
  std::string displayName;
  std::string productCode;
  bool operator==(const ContractRecord&) const = default;
};

struct ExchangeProducts {
  std::string code;
  std::string name;
  std::vector<std::pair<std::string, std::string>> products;  // (code, name)
};

// A map of named text lists (the property lists of a product).
using StrListMap = std::map<std::string, std::vector<std::string>>;

// One contract's trading period.
struct ContractPeriod {
  std::string hy;         // contract code
  std::string startDate;  // YYYYMMDD of starttime
  std::string endDate;    // YYYYMMDD of endtime
  std::int32_t starttime = 0;
  std::int32_t endtime = 0;
  bool operator==(const ContractPeriod&) const = default;
};

// A trading-time range (start, end), seconds since 1970.
using TradeTimeRange = std::pair<std::int64_t, std::int64_t>;

// Indexes of the web-API path table.
enum WebApiPathIndex {
  WEBAPI_GOODS = 0,       // "hy/RecGoods.ashx?AppKey=%d"
  WEBAPI_DOMAINLIST = 1,  // "domain/domainlist.ashx?AppKey=%d"
  WEBAPI_CONTRACTDAY = 2, // "hy/RecContractDay.ashx?AppKey=%s|%d"
  WEBAPI_WORKLIST = 3,    // "hy/RecWorkList.ashx?t=%s&wtype=0&AppKey=%d"
  WEBAPI_ORDER = 4,       // "Trade/RecOrder.ashx?data=%s"
};

// The clock the market-data rules read (local seconds since 1970); tests set
// their own. An empty function restores the system clock.
std::time_t Md_Now();
void Md_SetClock(std::function<std::time_t()> clock);
// The market-data rules follow the server's clock: the computer's plus
// `offsetSeconds` (the terminal's start measures it), as if the computer's
// clock had been set to the server's. Replaces any clock set before.
void Md_FollowServerTime(std::int64_t offsetSeconds);

// One server of the server list: display name, address text, broker id.
struct ServerAddress {
  std::string ServerName;
  std::string ip;
  std::string brokerid;
};
using ServerGroupMap = std::map<std::string, std::map<std::string, std::vector<ServerAddress>>>;

// Where the history files of a contract and cycle letter lie.
struct DownloadAddress {
  std::string path;
  std::string path1;
  std::string ip;
  std::string filename;
  int port = 0;
};

// True for a host name or an IP address (no scheme, path, blanks or port).
bool Md_IsHostName(const std::string& text);

class CFuturesInstrumentInfo {
 public:
  CFuturesInstrumentInfo() = delete;

  // --- user identity and web-API paths ---
  static void SetUserId(const std::string& userId, const std::string& password,
                        const std::string& softVersion, int selectServer,
                        const std::string& compileTime);
  static std::string GetUserId();
  // The account the pre-loader registers before a login: the setting
  // "DefaultAccount" of config/sysset.json, "J791581" when it is not set.
  static std::string GetDefaultAccount();
  static std::string GetUserPassword();
  static std::string GetCompileTime();
  static std::string GetSoftVersion();
  static int GetSelectServer();
  // The quote server the login chose, by the name its server box showed
  // ("" before a login); the about page names it.
  static void SetSelectServerName(const std::string& name);
  static std::string GetSelectServerName();
  static void WebApiPaths_Init();
  static std::string GetWebApiPath(WebApiPathIndex index);
  // Fetch "GetUpdateTimeList.ashx" into data-file entry 3; true when it arrived.
  static bool DownloadUpdateTimeList();

  // --- user web requests and the bound account ---
  // A report to the business web server (types 1, 3-7); the answer as a
  // number, -1 when it is empty or the type is unknown.
  static int RequestWebApi(int type, const std::string& data);
  // A request of a caller's pattern (first "%s" the user id, a second one the data).
  static std::string RequestWebText(const std::string& pattern, const std::string& data);
  static bool GetFirmBinding(std::string& account, std::string& server);
  static bool GetBindAccount(std::string& account, std::string& server);

  // --- broker list and custom trading addresses ---
  // The broker list is "config/broke.json" (a text that does not read keeps
  // the list as it was). The custom trading addresses come from the product
  // configuration "自定义期货地址" through the hooks of brokers.h
  // (Data_SetBrokerHooks); SaveCustomAuthCodes writes their authentication
  // codes, scrambled, to "config/customcode.bin" (readable by the user only).
  static void GetCtpBroker();
  static std::map<std::string, BrokerInfo> GetBrokerMap();
  static void GetTradeServerAddresses(const std::string& serverName, BrokerServerMap& addresses);
  static void LoadCustomAddresses();
  static std::string BuildCustomAuthCodeText();
  static void SaveCustomAuthCodes();

  // --- code forms ---
  static std::string GetCodePrefix(const std::string& code);
  static bool IsOriginalCode(const std::string& code);
  static void ForeignCodeToDisplay(std::string& code);
  static void ForeignCodeToKey(std::string& code);
  static void ForeignKeyToCode(std::string& text);
  static std::string Change_CZCE_Code(const std::string& name, const std::string& exchangeCode,
                                      const std::string& code);
  static std::string MakeContractDisplayName(const std::string& code,
                                             const std::string& productCode,
                                             const std::string& name);
  static std::string MakeValidContractDisplay(const std::string& code,
                                              const std::string& productCode,
                                              const std::string& name);
  static void StrListMap_SetDisplayEntry(const std::string& code, const std::string& productCode,
                                         const std::string& name, StrListMap& map,
                                         const std::string& listName);
  static void StrListMap_SetOne(StrListMap& map, const std::string& key, const std::string& value);
  static int GetPreOpenFactor();

  // --- contract file and maps ---
  static void GetAndResolveGoods();
  static void CalGoodsAndExchangeData();
  static std::string GetExchangeByPrefix(const std::string& code);
  static void CopyGoodsMaps(std::map<std::string, ContractRecord>& contractMap,
                            std::vector<ExchangeProducts>& exchangeProducts,
                            std::map<std::string, StrListMap>& propertyMap);
  static std::string FindProductByName(const std::string& text,
                                       const std::map<std::string, StrListMap>& propertyMap);
  // Read access for the lookups of other parts.
  static std::vector<GoodsInfo> GetGoodsList();
  static bool GetContractRecord(const std::string& code, ContractRecord& out);
  static std::map<std::string, std::string> GetMainAliasMap();
  static void SetGoodsReady(bool ready);
  static bool IsGoodsReady();

  // --- aliases ---
  static std::string ToOriginalCode(const std::string& code);
  static std::string CalOriginalCode(const std::string& code);
  static bool MakeAliasQuotes(const QuoteRecord& quote, std::vector<QuoteRecord>& out);

  // --- trading periods, holidays, one-year contracts ---
  static bool GetInstrumentTradeFile(const std::string& name, std::vector<ContractPeriod>& periods);
  static bool HolidayInit(const std::string& range);
  // The holiday range asked of the server: from 2012 to the end of next year.
  static std::string HolidayRange();
  static bool OneYearGoodsInit();
  static bool IsHoliday(std::int32_t dayStart);
  // True once the holiday table holds any day.
  static bool HasHolidayData();
  static std::map<std::int32_t, std::string> GetHolidayMap();
  static bool GetOneYearGoods(const std::string& code, ContractPeriod& out);

  // --- contract details ---
  static bool GetCodeInfo(const std::string& code, InstrumentDetailInfo& info);
  static std::string GetExchangeCode(const std::string& code);
  // The display name GetCodeInfo gives a fresh record (from the cache when
  // it holds the code), without copying the whole record.
  static std::string GetCodeNameCh(const std::string& code);
  static bool IsShfeOrIne(const std::string& code);
  static bool IsNightTradingNow(const std::string& code);
  static bool IsMainContract(const std::string& code);

  // --- fees, commissions, margins and the account summary ---
  // The fee schedule of the code's product from the cache or the business web
  // server (when that gives no answer, from the installation's copy of its
  // last schedule); false (fee unchanged) when the product has none. A product without
  // a schedule is not asked again for kFeeMissSeconds.
  static bool GetFeeInfo(const std::string& code, FeeInfo& fee);
  // Commissions of `lots` at `price`. Without a schedule they come out 0 and
  // `feeKnown` (when given) is false: callers that report money show it.
  static double CalOpenCommision(const std::string& code, double price, int lots, bool* feeKnown = nullptr);
  static double CalCloseCommision(const std::string& code, double price, int lots, bool* feeKnown = nullptr);
  // The same from a schedule and the contract's money per price point
  // (`dOnePriceMoney`) the caller already holds (the local matcher, per fill).
  static double CalOpenCommision(const FeeInfo& fee, double onePriceMoney, double price, int lots);
  static double CalCloseCommision(const FeeInfo& fee, double onePriceMoney, double price, int lots);
  // Lots before price (an integer, then a floating-point number) is refused:
  // the arguments the other way round would compile into a wrong amount.
  template <class Lots, class Price>
    requires(std::is_integral_v<Lots> && std::is_floating_point_v<Price>)
  static double CalOpenCommision(const std::string&, Lots, Price, bool* = nullptr) = delete;
  template <class Lots, class Price>
    requires(std::is_integral_v<Lots> && std::is_floating_point_v<Price>)
  static double CalCloseCommision(const std::string&, Lots, Price, bool* = nullptr) = delete;
  // Margin of `lots` at `price`.
  static double CalMargin(const std::string& code, double price, int lots);
  template <class Lots, class Price>
    requires(std::is_integral_v<Lots> && std::is_floating_point_v<Price>)
  static double CalMargin(const std::string&, Lots, Price) = delete;
  // Price distance of `ticks` price ticks.
  static double CalJumpPrice(const std::string& code, int ticks);
  // Fetch the logged-in user's account summary; false only when the reply
  // holds no summary.
  static bool ReadAccuntInfoInit();
  static AccountSummary GetAccountSummary();
  static constexpr int kFeeMissSeconds = 60;

  // --- trading days and trading-time ranges ---
  static bool IsTradeWeekTime(std::int64_t t);
  static bool IsValidTradeDay(const std::string& name, std::int64_t day);
  static bool CalValidateTradeDayFromDay(const std::string& name, const std::string& startDay,
                                         const std::string& endDay, std::vector<std::string>& days,
                                         std::map<std::string, std::vector<std::string>>& daysByContract);
  static bool HasValidTradeDays(const std::string& name, const std::string& startDay,
                                const std::string& endDay);
  static std::string MakeTradeDayKey(const std::string& name, const std::string& day, int count);
  static void GetLastTradeDays(const std::string& name, const std::string& day, int count,
                               std::vector<std::string>& out);
  static int CalValidateTradeDayTimeZone(const std::string& day, const std::string& name,
                                         std::vector<TradeTimeRange>& ranges);

  // --- server lists and data-server addresses ---
  static bool GetServerJsonData();
  static void GetServerList(std::vector<std::string>& names, ServerGroupMap& groups);
  // The quote servers' names and addresses. The call that reads the list
  // (the first, and each while it stays empty) sets the chosen server to -1;
  // later calls keep the index the login stored (SetUserId).
  static void GetHqServerList(std::vector<std::string>& names, std::vector<std::string>& addresses);
  static bool QrxMqttAndHisServerInit();
  static void GetCodeDownloadAddr(const std::string& code, char cycleLetter, std::string& path, std::string& path1,
                                  std::string& ip, int& port, std::string& filename);
  static void SetCodeDownloadAddr(const std::string& code, char cycleLetter, const std::string& path,
                                  const std::string& path1, const std::string& ip, int port,
                                  const std::string& filename);

  // --- initialisation and the quote-list tree ---
  static void Goods_Data_Init();
  static std::vector<HqExchangeGroup> GetHqListData();

  // Empty every member (a new run, and tests).
  static void Reset();
};

// x raised to the integer power n.
double Cal_PowInt(int n, double x);

// --- cycle units ---
int Cycle_ValueUnitToSeconds(int count, char unit);
void Cycle_SecondsToValueUnit(int seconds, int& count, char& unit);
std::string Cycle_SecondsToText(int seconds);
