// The library's exports: the process-wide objects (the single engine, the
// engine list, the configuration object) and the checks made before an
// engine is called. Texts cross this boundary in GBK; inside they are UTF-8.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>

#include "brokerlink/brokerlink.h"
#include "brokerlink/engine/base_ctp_trade.h"
#include "brokerlink/engine/ctp_hq.h"
#include "brokerlink/engine/socket_server.h"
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
  // Taken by the exports, not by the helpers they call, since a shared_mutex must not be locked
  // twice by one thread. Where both locks are needed, this one comes before QuoteClients::lock, as
  // in login and release; the reverse order could deadlock.
  std::shared_mutex lock;
  // The order of the members matters: they are destroyed from the last to the first, so the
  // engines go before `lastTicks` and `config`, to which they were given plain pointers.
  brokerlink::TradeConfigClass config{File_GetInstallDir()};
  std::string workFolder;
  brokerlink::LastTickStore lastTicks;
  std::unique_ptr<CSpreadTrade> single;
  std::vector<std::unique_ptr<CSpreadTrade>> engines;
};

Library& Lib() {
  // Built on the first call, which C++ lets only one thread carry out while the others wait.
  static Library library;
  return library;
}

// The quote clients: the single-user one, the multi-user ones (handles), and
// among them the library's own, whose ticks fill the last-tick store. Their
// own lock: the engines' threads ask the library's client for codes.
struct QuoteClients {
  std::shared_mutex lock;
  std::unique_ptr<brokerlink::CtpHq> single;
  std::vector<std::unique_ptr<brokerlink::CtpHq>> multi;
  // Borrowed from `multi`, which owns the client; it must be set to null whenever that list is
  // cleared.
  brokerlink::CtpHq* own = nullptr;
  // Codes the library's client has accepted. They belong to that one client, so they are emptied
  // when it is made and when it is released.
  std::set<std::string> ownCodes;
};

QuoteClients& Quotes() {
  static QuoteClients quotes;
  return quotes;
}

// The socket servers CreatServer started; they run until the library unloads.
struct SocketServers {
  std::mutex lock;
  std::vector<std::unique_ptr<brokerlink::SocketServer>> list;
};

SocketServers& Servers() {
  static SocketServers servers;
  return servers;
}

std::string In(const std::string& text) { return Str_GbkToUtf8(text); }
std::string Out(const std::string& text) { return Str_Utf8ToGbk(text); }

// The engine of a handle, or null for a handle the list does not hold.
CSpreadTrade* Find(void* handle) {
  if (!handle) return nullptr;
  // The handle is only compared with the addresses in the list and not followed, so one from
  // before a release finds nothing to read through. The caller must hold the library's lock for as
  // long as it uses the result.
  for (const auto& engine : Lib().engines) {
    if (engine.get() == handle) return engine.get();
  }
  return nullptr;
}

BrokerlinkApi::TradeLoginType InternalLogin(const BrokerlinkApi::TradeLoginType& login) {
  // Only the texts listed here are converted; the other fields, the password among them, are
  // copied as given. The copy therefore holds a password too, which StartEngine wipes after the
  // login call.
  BrokerlinkApi::TradeLoginType copy = login;
  copy.strFront = In(login.strFront);
  copy.strBrokerId = In(login.strBrokerId);
  copy.strUserId = In(login.strUserId);
  copy.strCompanyName = In(login.strCompanyName);
  copy.strUserName = In(login.strUserName);
  return copy;
}

// The work folder of the quote clients' flow folders (InitTradeApi's, or the
// default one when it was not called).
std::string QuoteWorkFolder() {
  std::string work = Lib().workFolder;
  // The default folder is worked out on each call and not stored, so a later InitTradeApi still
  // decides for the clients made after it.
  if (work.empty()) {
    work = Lib().config.ProgramFolder() + "FutureConfig/";
    brokerlink::MakeFolder(work);
  }
  brokerlink::MakeFolder(work + "temp");
  return work;
}

std::unique_ptr<brokerlink::CtpHq> MakeQuoteClient() {
  brokerlink::CtpHq::Options options;
  options.queueCap = brokerlink::Brokerlink_QuoteQueueCap();
  return std::make_unique<brokerlink::CtpHq>(QuoteWorkFolder(), options);
}

// The host's callback behind a client: status texts leave in GBK.
brokerlink::CtpHq::TickCallBack HostCallBack(TickDataCallBack callback) {
  // No callback from the host gives an empty function, not a wrapper that would call nothing.
  if (!callback) return {};
  return [callback](TickData* tick, std::string* text) {
    // A call is either a tick or a status: with a text present the host gets null for the tick.
    // The converted text is a local, so the host may use its pointer only during the call.
    if (!text) return callback(tick, nullptr);
    std::string gbk = Out(*text);
    callback(nullptr, &gbk);
  };
}

// The library's own client: made by the first trade login, on the default
// front of the settings, its ticks kept in the last-tick store.
void StartOwnQuotes() {
  QuoteClients& q = Quotes();
  std::unique_lock lock(q.lock);
  // Tested under the exclusive lock, so two callers cannot both make a client. The later logins
  // end here until ReleaseQuoteClients sets `own` back to null.
  if (q.own) return;
  auto client = MakeQuoteClient();
  // Only ticks are used; status calls come with a null tick and are dropped.
  client->Connect(brokerlink::Brokerlink_MarketDataFront(), [](TickData* tick, std::string*) {
    if (tick) Lib().lastTicks.Put(*tick);
  }, 8);
  // Taken before the move below, which empties `client`. The object itself stays where it is, also
  // when the vector grows, so the pointer remains good.
  q.own = client.get();
  q.ownCodes.clear();
  q.multi.push_back(std::move(client));
}

// An engine holds `code`: the library's client is asked for it once.
void SubscribeOwnQuote(const std::string& code) {
  // Engines call this through their environment, so it takes the quote lock alone. Taking the
  // library's lock here could deadlock, as login and release hold that one while they work inside
  // an engine.
  QuoteClients& q = Quotes();
  std::unique_lock lock(q.lock);
  if (!q.own || q.ownCodes.count(code)) return;
  // A code is remembered only once the client accepts it; after a refusal the next request for the
  // same code tries again.
  if (q.own->SubCode(code)) q.ownCodes.insert(code);
}

brokerlink::CtpHq* FindQuoteClient(void* handle) {
  // Compares addresses as Find does, here under the quote lock, which the caller must hold. A null
  // handle matches nothing, since the list holds no null entries.
  for (const auto& client : Quotes().multi)
    if (client.get() == handle) return client.get();
  return nullptr;
}

void ReleaseQuoteClients() {
  QuoteClients& q = Quotes();
  std::unique_lock lock(q.lock);
  // Each client is told to release before it is destroyed. Engines may still be running when
  // ReleasData leads here: with `own` null their quote requests return at once, until the next
  // trade login makes a new client.
  if (q.single) q.single->Release();
  q.single.reset();
  for (auto& client : q.multi) client->Release();
  q.multi.clear();
  q.own = nullptr;
  q.ownCodes.clear();
}

// A user name (or the user id standing for it) that names a folder and a file.
bool UsableName(const BrokerlinkApi::TradeLoginType& login) {
  return brokerlink::IsUsableUserName(login.strUserName.empty() ? login.strUserId : login.strUserName);
}

std::unique_ptr<CSpreadTrade> StartEngine(const BrokerlinkApi::TradeLoginType& login) {
  // Comes before the engine exists, because SubscribeOwnQuote ignores a code while there is no
  // library client.
  StartOwnQuotes();
  brokerlink::EngineEnvironment env = brokerlink::Brokerlink_ComposeEngine(&Lib().config, &Lib().lastTicks);
  // Has to be set before the environment is moved into the engine on the next line.
  env.subscribeQuote = SubscribeOwnQuote;
  auto engine = std::make_unique<CSpreadTrade>(std::move(env));
  BrokerlinkApi::TradeLoginType copy = InternalLogin(login);
  // The outcome is not looked at here: the engine is returned either way, and GetLoginStatus tells
  // how the login went.
  engine->LoginCtp(copy);
  // Wipes this copy only; the caller's record is const and keeps its password.
  Str_SecureClear(copy.strPassword);
  return engine;
}

void ToGbk(FutureAccountType& r) {
  // The helpers of this kind convert in place, so each row may pass through once only. A text
  // field added to a record needs a place in its list, or it leaves in UTF-8.
  for (std::string* f : {&r.strAccountId, &r.strCompanyName, &r.strStatus}) *f = Out(*f);
}
// A template because orders and order records are separate types that share these five fields.
template <class Row>
void OrderToGbk(Row& r) {
  for (std::string* f : {&r.strCode, &r.strName, &r.strDirection, &r.strReportNo, &r.strMsg}) *f = Out(*f);
}
void StatToGbk(FuturePositionStatisticsType& r) {
  for (std::string* f : {&r.strCode, &r.strName, &r.strDirection, &r.strSide}) *f = Out(*f);
}

// Reads rows onto the end of the caller's list and converts just the new ones, since rows from an
// earlier call are already GBK and a second conversion would garble them. With 3 rows present and
// 2 added, `before` is 3 and the rows 3 and 4 are converted. Rows added by a read that answers
// false are converted as well.
template <class Row, class Read>
bool Append(std::vector<Row>& list, Read read, void (*convert)(Row&)) {
  const size_t before = list.size();
  const bool ok = read(list);
  for (size_t i = before; i < list.size(); ++i) convert(list[i]);
  return ok;
}

bool Account(CSpreadTrade* engine, FutureAccountType& account) {
  if (!engine) return false;
  // Filled aside first, so a failed read leaves the caller's record as it was.
  FutureAccountType filled;
  if (!engine->GetAccount(filled)) return false;
  ToGbk(filled);
  account = std::move(filled);
  return true;
}

void TradeMsg(CSpreadTrade* engine, std::string& text) {
  // Without an engine the caller's text stays untouched, it is not emptied.
  if (engine) text = Out(engine->MsgLog().GetAll());
}

void InstrumentTradeMsg(CSpreadTrade* engine, const std::string& code, std::string& first, std::string& second) {
  if (!engine) return;
  std::string a;
  std::string b;
  // Both outputs are written only after the key was found; otherwise the caller keeps what it had
  // in them.
  if (!engine->MsgLog().GetByKey(In(code), a, b)) return;
  first = Out(a);
  second = Out(b);
}

TradeErrorType Order(CSpreadTrade* engine, const std::string& code, DirectionType direction, double price,
                     unsigned volume, unsigned ticks) {
  if (!engine) return TRADE_ERROR_NOT_LOGGED_IN;
  // Receives the engine's order reference, which is not passed on: the host gets the error code
  // alone.
  int orderRef = -1;
  // The engine takes volume and ticks before the price, unlike the exports. Both are unsigned, so
  // swapping them would compile without complaint.
  return engine->SendOrder(In(code), direction, volume, ticks, orderRef, true, price);
}

TradeErrorType Cancel(CSpreadTrade* engine, const std::string& code, const std::string& reportNo) {
  if (!engine) return TRADE_ERROR_NOT_LOGGED_IN;
  if (reportNo.empty()) return TRADE_ERROR_NO_ORDER_NUMBER;
  // Nothing comes back from this call, so TRADE_ERROR_NONE below means that the request was handed
  // on, not that the order is cancelled.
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
  // Assigned from right to left: a volume of 3 puts 3 into the combination and into all three
  // legs, also when the third leg's code is empty.
  c.nLeg1Volume = c.nLeg2Volume = c.nLeg3Volume = c.nVolume = order.nVolume;
  c.strKey = In(order.strOpenKey);
  return c;
}

TradeErrorType Arbitrage(CSpreadTrade* engine, const CustomOrderType& order) {
  if (!engine) return TRADE_ERROR_NOT_LOGGED_IN;
  // Tested after the engine, so a host that is not logged in hears that first, whatever its order
  // holds.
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
  // The template argument picks the conversion for this row type; Append needs the list and the
  // converter to agree on it.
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
  // Joined as plain text, so `folder` needs its trailing separator: "Data/" leads to "Data/temp",
  // while "Data" would lead to "Datatemp" beside it.
  const std::string work = lib.config.ProgramFolder() + (folder.empty() ? std::string("FutureConfig/") : folder);
  if (!brokerlink::MakeFolder(work)) return false;
  lib.workFolder = work;
  if (!brokerlink::MakeFolder(work + "temp")) return false;
  // Reached only when both folders are there. The configuration gets the folder as the host gave
  // it, empty included, not the default chosen above.
  lib.config.SetFolder(folder);
  return true;
}

void ReleaseTradeApi() {
  Library& lib = Lib();
  // Waits until the exports holding the lock shared have left their engines, and keeps new ones
  // out until everything is released.
  std::unique_lock lock(lib.lock);
  // The engines go first: an instrument answer still arriving writes its
  // file into the folder of its login, never into the reset one.
  if (lib.single) {
    lib.single->LogOut();
    lib.single.reset();
  }
  // All engines are logged out before the first one is destroyed.
  for (auto& engine : lib.engines) engine->LogOut();
  lib.engines.clear();
  lib.config.Reset();
  // After the engines, because their threads ask the library's client for codes.
  ReleaseQuoteClients();
}

bool LoginCtp(const TradeLoginType& login) {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  // One single-user engine at a time: a second login is refused until LogOut or ReleaseTradeApi
  // has removed the first, even if that one's login failed.
  if (lib.single || !UsableName(login)) return false;
  lib.single = StartEngine(login);
  // Says that a login was started, not that it was accepted.
  return true;
}

void* LoginCtpMultiuser(const TradeLoginType& login) {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  if (!UsableName(login)) return nullptr;
  // No test for duplicates: the same login given twice makes two engines with two handles.
  lib.engines.push_back(StartEngine(login));
  // The handle is the engine's own address. It stays good while the list grows, since the vector
  // moves its pointers and not the engines.
  return lib.engines.back().get();
}

void LogOut() {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  if (!lib.single) return;
  lib.single->LogOut();
  // Removing the engine is what lets LoginCtp be called again.
  lib.single.reset();
}

void LogOut(void* handle) {
  Library& lib = Lib();
  std::unique_lock lock(lib.lock);
  // Unlike the single-user form this keeps the engine in the list: the handle is still found, and
  // its status and records can be asked for, until ReleaseTradeApi.
  if (CSpreadTrade* engine = Find(handle)) engine->LogOut();
}

ResponseType GetLoginStatus() {
  // Taken before `single` is read, or a LogOut on another thread could free the engine between the
  // test and the call.
  std::shared_lock lock(Lib().lock);
  // RESPONSE_NONE also stands for a missing engine, as it does for an unknown handle in the other
  // form.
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
  // False can mean nothing new or no engine; GetLoginStatus helps to tell them apart.
  return Lib().single && Lib().single->GetNeedRefresh();
}

bool GetNeedRefreshTradeData(void* handle) {
  std::shared_lock lock(Lib().lock);
  CSpreadTrade* engine = Find(handle);
  return engine && engine->GetNeedRefresh();
}

TradeErrorType SendOrder(const std::string& code, DirectionType direction, double price, unsigned int volume,
                         unsigned int priceTicks) {
  // A shared lock keeps the engine alive but does not put callers in line: two threads can be
  // sending orders through the same engine at once.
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
  // As in Cancel, this reports a request handed on and not its result.
  return TRADE_ERROR_NONE;
}

bool SplitSpreadInstrumentToSingle(const std::string& name, std::vector<std::string>& list) {
  // Works on the name alone, so it takes no lock and needs no login.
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
  // Same rule as in Append: only rows from this index on are converted, the caller's earlier ones
  // are in GBK already.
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

bool LoginData(std::string front, TickDataCallBack callback, int timeout) {
  bool connected = false;
  {
    QuoteClients& q = Quotes();
    std::unique_lock lock(q.lock);
    // Answers at once, without the wait below. A client whose Connect failed is kept too, so
    // another attempt needs ReleasData first.
    if (q.single) return false;
    q.single = MakeQuoteClient();
    connected = q.single->Connect(In(front), HostCallBack(callback), timeout);
  }
  // The lock ended with the block above, so other quote calls go on during this second of waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  return connected;
}

void* LoginDataMultiuser(std::string front, TickDataCallBack callback, int timeout) {
  void* handle = nullptr;
  {
    QuoteClients& q = Quotes();
    std::unique_lock lock(q.lock);
    q.multi.push_back(MakeQuoteClient());
    // The result is not part of the answer: the caller gets a handle whether or not the connection
    // came up.
    q.multi.back()->Connect(In(front), HostCallBack(callback), timeout);
    handle = q.multi.back().get();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  return handle;
}

bool Sub(std::string code) {
  // Shared is enough, as the list of clients is only read; making and releasing clients take the
  // lock alone.
  std::shared_lock lock(Quotes().lock);
  return Quotes().single && Quotes().single->SubCode(In(code));
}
bool Sub(void* handle, std::string code) {
  std::shared_lock lock(Quotes().lock);
  brokerlink::CtpHq* client = FindQuoteClient(handle);
  return client && client->SubCode(In(code));
}
bool UnSub(std::string code) {
  std::shared_lock lock(Quotes().lock);
  return Quotes().single && Quotes().single->UnSubCode(In(code));
}
bool UnSub(void* handle, std::string code) {
  std::shared_lock lock(Quotes().lock);
  brokerlink::CtpHq* client = FindQuoteClient(handle);
  return client && client->UnSubCode(In(code));
}
// The last tick of the code in the library's store, a zeroed record without one.
TickData GetInstrumentLastTv(const std::string& code) {
  TickData tick;
  Lib().lastTicks.Get(In(code), tick);
  return tick;
}
// Ends all quote clients, those behind handles and the library's own included, while the trade
// engines go on.
void ReleasData() { ReleaseQuoteClients(); }

// A receive-only server on address:port; a set-up that fails says why on
// standard error and throws 1.
void CreatServer(std::string address, unsigned int port) {
  brokerlink::SocketServer::Options options;
  options.maxConnections = brokerlink::Brokerlink_SocketServerMaxConnections();
  auto server = std::make_unique<brokerlink::SocketServer>(options);
  std::string error;
  // On failure the throw destroys the server, which never reaches the list. The host has to catch
  // an int, not a std::exception.
  if (!server->Start(In(address), port, error)) {
    std::fprintf(stderr, "brokerlink: %s\n", error.c_str());
    throw 1;
  }
  // Taken only once the server runs, so a slow start does not hold up another thread's
  // CreatServer.
  std::lock_guard guard(Servers().lock);
  Servers().list.push_back(std::move(server));
}

// Uses no engine, hence no lock, and works before any login.
std::string GetTradeError(TradeErrorType code) { return Out(brokerlink::TradeErrorText(code)); }

}  // namespace BrokerlinkApi
