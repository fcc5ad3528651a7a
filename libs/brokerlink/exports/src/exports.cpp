// The library's exports: the process-wide objects (the single engine, the
// engine list, the configuration object) and the checks made before an
// engine is called. Texts cross this boundary in GBK; inside they are UTF-8.
#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "brokerlink/brokerlink.h"
#include "brokerlink/engine/base_ctp_trade.h"
#include "brokerlink/engine/records_text.h"
#include "brokerlink/engine/trade_config.h"
#include "compose.h"
#include "foundation/install.h"
#include "foundation/text.h"

namespace {

using brokerlink::CSpreadTrade;
using namespace BrokerlinkApi;

// The objects of the loaded library. Set-up, login, logout and release take
// the lock alone; the other exports share it while they use an engine, so a
// release never frees an engine another export is inside.
struct Library {
  std::shared_mutex lock;
  brokerlink::TradeConfigClass config{File_GetInstallDir()};
  std::string workFolder;
  brokerlink::LastTickStore lastTicks;
  std::unique_ptr<CSpreadTrade> single;
  std::vector<std::unique_ptr<CSpreadTrade>> engines;
};

Library& Lib() {
  static Library library;
  return library;
}

std::string In(const std::string& text) { return Str_GbkToUtf8(text); }
std::string Out(const std::string& text) { return Str_Utf8ToGbk(text); }

// The engine of a handle, or null for a handle the list does not hold.
CSpreadTrade* Find(void* handle) {
  if (!handle) return nullptr;
  for (const auto& engine : Lib().engines) {
    if (engine.get() == handle) return engine.get();
  }
  return nullptr;
}

BrokerlinkApi::TradeLoginType InternalLogin(const BrokerlinkApi::TradeLoginType& login) {
  BrokerlinkApi::TradeLoginType copy = login;
  copy.strFront = In(login.strFront);
  copy.strBrokerId = In(login.strBrokerId);
  copy.strUserId = In(login.strUserId);
  copy.strCompanyName = In(login.strCompanyName);
  copy.strUserName = In(login.strUserName);
  return copy;
}

// A user name (or the user id standing for it) that names a folder and a file.
bool UsableName(const BrokerlinkApi::TradeLoginType& login) {
  return brokerlink::IsUsableUserName(login.strUserName.empty() ? login.strUserId : login.strUserName);
}

std::unique_ptr<CSpreadTrade> StartEngine(const BrokerlinkApi::TradeLoginType& login) {
  auto engine = std::make_unique<CSpreadTrade>(brokerlink::Brokerlink_ComposeEngine(&Lib().config, &Lib().lastTicks));
  BrokerlinkApi::TradeLoginType copy = InternalLogin(login);
  engine->LoginCtp(copy);
  Str_SecureClear(copy.strPassword);
  return engine;
}

void ToGbk(FutureAccountType& r) {
  for (std::string* f : {&r.strAccountId, &r.strCompanyName, &r.strStatus}) *f = Out(*f);
}
template <class Row>
void OrderToGbk(Row& r) {
  for (std::string* f : {&r.strCode, &r.strName, &r.strDirection, &r.strReportNo, &r.strMsg}) *f = Out(*f);
}
void StatToGbk(FuturePositionStatisticsType& r) {
  for (std::string* f : {&r.strCode, &r.strName, &r.strDirection, &r.strSide}) *f = Out(*f);
}

template <class Row, class Read>
bool Append(std::vector<Row>& list, Read read, void (*convert)(Row&)) {
  const size_t before = list.size();
  const bool ok = read(list);
  for (size_t i = before; i < list.size(); ++i) convert(list[i]);
  return ok;
}

bool Account(CSpreadTrade* engine, FutureAccountType& account) {
  if (!engine) return false;
  FutureAccountType filled;
  if (!engine->GetAccount(filled)) return false;
  ToGbk(filled);
  account = std::move(filled);
  return true;
}

void TradeMsg(CSpreadTrade* engine, std::string& text) {
  if (engine) text = Out(engine->MsgLog().GetAll());
}

void InstrumentTradeMsg(CSpreadTrade* engine, const std::string& code, std::string& first, std::string& second) {
  if (!engine) return;
  std::string a;
  std::string b;
  if (!engine->MsgLog().GetByKey(In(code), a, b)) return;
  first = Out(a);
  second = Out(b);
}

TradeErrorType Order(CSpreadTrade* engine, const std::string& code, DirectionType direction, double price,
                     unsigned volume, unsigned ticks) {
  if (!engine) return TRADE_ERROR_NOT_LOGGED_IN;
  int orderRef = -1;
  return engine->SendOrder(In(code), direction, volume, ticks, orderRef, true, price);
}

TradeErrorType Cancel(CSpreadTrade* engine, const std::string& code, const std::string& reportNo) {
  if (!engine) return TRADE_ERROR_NOT_LOGGED_IN;
  if (reportNo.empty()) return TRADE_ERROR_NO_ORDER_NUMBER;
  engine->OrderCancel(In(code), In(reportNo));
  return TRADE_ERROR_NONE;
}

// The caller's combination as the engine's record: every leg volume the
// combination's, every price as given (both forms), texts in UTF-8.
brokerlink::CombinationOrder Combination(const CustomOrderType& order) {
  brokerlink::CombinationOrder c;
  c.strSpreadCode = In(order.strSpreadCode);
  c.strLeg1Code = In(order.strLeg1Code);
  c.strLeg2Code = In(order.strLeg2Code);
  c.strLeg3Code = In(order.strLeg3Code);
  c.dLeg1Price = order.dLeg1Price;
  c.dLeg2Price = order.dLeg2Price;
  c.dLeg3Price = order.dLeg3Price;
  c.dSpreadPrice = order.dSpreadPrice;
  c.nDirection = order.nDirection;
  c.nPriceTicks = order.nPriceTicks;
  c.strRemark = In(order.strRemark);
  c.nLeg1Volume = c.nLeg2Volume = c.nLeg3Volume = c.nVolume = order.nVolume;
  c.strKey = In(order.strOpenKey);
  return c;
}

TradeErrorType Arbitrage(CSpreadTrade* engine, const CustomOrderType& order) {
  if (!engine) return TRADE_ERROR_NOT_LOGGED_IN;
  if (order.strSpreadCode.empty()) return TRADE_ERROR_NO_SPREAD_CODE;
  return engine->SendArbitrageOrder(Combination(order));
}

void SpreadEntrustToGbk(FutureSpreadEntrustDataType& r) {
  for (std::string* f : {&r.strSpreadCode, &r.strOrder1State, &r.strOrder2State, &r.strOrder3State, &r.strDirection,
                         &r.strRemark})
    *f = Out(*f);
}
void SpreadPositionToGbk(FutureSpreadPositionDataType& r) {
  for (std::string* f : {&r.strSpreadCode, &r.strDirection, &r.strLegs, &r.strRemark}) *f = Out(*f);
}

bool OrderData(CSpreadTrade* engine, std::vector<FutureOrderype>& list) {
  if (!engine) return false;
  return Append(list, [&](auto& l) { return engine->GetOrderData(l); }, &OrderToGbk<FutureOrderype>);
}

bool StatisticsData(CSpreadTrade* engine, std::vector<FuturePositionStatisticsType>& list) {
  if (!engine) return false;
  return Append(list, [&](auto& l) { return engine->GetPositionStatisticsData(l); }, &StatToGbk);
}

}  // namespace

namespace BrokerlinkApi {

bool InitTradeApi(std::string folder) {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  const std::string work = lib.config.ProgramFolder() + (folder.empty() ? std::string("FutureConfig/") : folder);
  if (!brokerlink::MakeFolder(work)) return false;
  lib.workFolder = work;
  if (!brokerlink::MakeFolder(work + "temp")) return false;
  lib.config.SetFolder(folder);
  return true;
}

void ReleaseTradeApi() {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  // The engines go first: an instrument answer still arriving writes its
  // file into the folder of its login, never into the reset one.
  if (lib.single) {
    lib.single->LogOut();
    lib.single.reset();
  }
  for (auto& engine : lib.engines) engine->LogOut();
  lib.engines.clear();
  lib.config.Reset();
}

bool LoginCtp(const TradeLoginType& login) {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  if (lib.single || !UsableName(login)) return false;
  lib.single = StartEngine(login);
  return true;
}

void* LoginCtpMultiuser(const TradeLoginType& login) {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  if (!UsableName(login)) return nullptr;
  lib.engines.push_back(StartEngine(login));
  return lib.engines.back().get();
}

void LogOut() {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  if (!lib.single) return;
  lib.single->LogOut();
  lib.single.reset();
}

void LogOut(void* handle) {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  if (CSpreadTrade* engine = Find(handle)) engine->LogOut();
}

ResponseType GetLoginStatus() {
  std::shared_lock lock(Lib().lock);
  return Lib().single ? Lib().single->GetLoginStatus() : RESPONSE_NONE;
}

ResponseType GetLoginStatus(void* handle) {
  std::shared_lock lock(Lib().lock);
  CSpreadTrade* engine = Find(handle);
  return engine ? engine->GetLoginStatus() : RESPONSE_NONE;
}

void GetTradeMsg(std::string& text) {
  std::shared_lock lock(Lib().lock);
  TradeMsg(Lib().single.get(), text);
}

void GetTradeMsg(void* handle, std::string& text) {
  std::shared_lock lock(Lib().lock);
  TradeMsg(Find(handle), text);
}

void GetInstrumentTradeMsg(const std::string& code, std::string& first, std::string& second) {
  std::shared_lock lock(Lib().lock);
  InstrumentTradeMsg(Lib().single.get(), code, first, second);
}

void GetInstrumentTradeMsg(void* handle, const std::string& code, std::string& first, std::string& second) {
  std::shared_lock lock(Lib().lock);
  InstrumentTradeMsg(Find(handle), code, first, second);
}

bool GetAccount(FutureAccountType& account) {
  std::shared_lock lock(Lib().lock);
  return Account(Lib().single.get(), account);
}

bool GetAccount(void* handle, FutureAccountType& account) {
  std::shared_lock lock(Lib().lock);
  return Account(Find(handle), account);
}

bool GetNeedRefreshTradeData() {
  std::shared_lock lock(Lib().lock);
  return Lib().single && Lib().single->GetNeedRefresh();
}

bool GetNeedRefreshTradeData(void* handle) {
  std::shared_lock lock(Lib().lock);
  CSpreadTrade* engine = Find(handle);
  return engine && engine->GetNeedRefresh();
}

TradeErrorType SendOrder(const std::string& code, DirectionType direction, double price, unsigned int volume,
                         unsigned int priceTicks) {
  std::shared_lock lock(Lib().lock);
  return Order(Lib().single.get(), code, direction, price, volume, priceTicks);
}

TradeErrorType SendOrder(void* handle, const std::string& code, DirectionType direction, double price,
                         unsigned int volume, unsigned int priceTicks) {
  std::shared_lock lock(Lib().lock);
  return Order(Find(handle), code, direction, price, volume, priceTicks);
}

TradeErrorType OrderCancel(const std::string& code, const std::string& reportNo) {
  std::shared_lock lock(Lib().lock);
  return Cancel(Lib().single.get(), code, reportNo);
}

TradeErrorType OrderCancel(void* handle, const std::string& code, const std::string& reportNo) {
  std::shared_lock lock(Lib().lock);
  return Cancel(Find(handle), code, reportNo);
}

TradeErrorType SendCustomArbitrageOrder(const CustomOrderType& order) {
  std::shared_lock lock(Lib().lock);
  return Arbitrage(Lib().single.get(), order);
}

TradeErrorType SendCustomArbitrageOrder(void* handle, const CustomOrderType& order) {
  std::shared_lock lock(Lib().lock);
  return Arbitrage(Find(handle), order);
}

TradeErrorType SpreadOrderCancel(const std::string& key, ArbitrageMode mode) {
  std::shared_lock lock(Lib().lock);
  if (!Lib().single) return TRADE_ERROR_NOT_LOGGED_IN;
  if (key.empty()) return TRADE_ERROR_NO_ORDER_NUMBER;
  Lib().single->SpreadOrderCancel(In(key), mode);
  return TRADE_ERROR_NONE;
}

bool SplitSpreadInstrumentToSingle(const std::string& name, std::vector<std::string>& list) {
  return brokerlink::SplitSpreadName(name, list);
}

bool GetOrderData(std::vector<FutureOrderype>& list) {
  std::shared_lock lock(Lib().lock);
  return OrderData(Lib().single.get(), list);
}

bool GetOrderData(void* handle, std::vector<FutureOrderype>& list) {
  std::shared_lock lock(Lib().lock);
  return OrderData(Find(handle), list);
}

bool GetOrderRecordData(std::vector<FutureOrderRecordype>& list) {
  std::shared_lock lock(Lib().lock);
  CSpreadTrade* engine = Lib().single.get();
  if (!engine) return false;
  return Append(list, [&](auto& l) { return engine->GetOrderRecordData(l); }, &OrderToGbk<FutureOrderRecordype>);
}

bool GetPositionDetailData(std::vector<FuturePositionDetailType>&) {
  std::shared_lock lock(Lib().lock);
  return Lib().single != nullptr;
}

bool GetPositionDetailData(void* handle, std::vector<FuturePositionDetailType>&) {
  std::shared_lock lock(Lib().lock);
  return Find(handle) != nullptr;
}

bool GetPositionStatisticsData(std::vector<FuturePositionStatisticsType>& list) {
  std::shared_lock lock(Lib().lock);
  return StatisticsData(Lib().single.get(), list);
}

bool GetPositionStatisticsData(void* handle, std::vector<FuturePositionStatisticsType>& list) {
  std::shared_lock lock(Lib().lock);
  return StatisticsData(Find(handle), list);
}

// Both answer false also after appending (the interface's contract): a
// caller judges by the list.
bool GetSpreadPositionData(std::vector<FutureSpreadPositionDataType>& list) {
  std::shared_lock lock(Lib().lock);
  if (!Lib().single) return false;
  const size_t before = list.size();
  Lib().single->SpreadBook().GetPositionData(list);
  for (size_t i = before; i < list.size(); ++i) SpreadPositionToGbk(list[i]);
  return false;
}

bool GetSpreadEntrustData(std::vector<FutureSpreadEntrustDataType>& list) {
  std::shared_lock lock(Lib().lock);
  if (!Lib().single) return false;
  const size_t before = list.size();
  Lib().single->SpreadBook().GetEntrustData(list);
  for (size_t i = before; i < list.size(); ++i) SpreadEntrustToGbk(list[i]);
  return false;
}

// The market-data client comes with the CTP market-data side of our API
// layer; until then no quote connection is made and the calls say so.
bool LoginData(std::string, TickDataCallBack, int) { return false; }
void* LoginDataMultiuser(std::string, TickDataCallBack, int) { return nullptr; }
bool Sub(std::string) { return false; }
bool Sub(void*, std::string) { return false; }
bool UnSub(std::string) { return false; }
bool UnSub(void*, std::string) { return false; }
// The last tick of the code in the library's store, a zeroed record without one.
TickData GetInstrumentLastTv(const std::string& code) {
  TickData tick;
  Lib().lastTicks.Get(In(code), tick);
  return tick;
}
void ReleasData() {}

// The receiving socket server is not part of this build: setting it up
// fails as a failed set-up does.
void CreatServer(std::string, unsigned int) { throw 1; }

std::string GetTradeError(TradeErrorType code) { return Out(brokerlink::TradeErrorText(code)); }

}  // namespace BrokerlinkApi
