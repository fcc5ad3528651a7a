// The copy-trading program's wiring, in one list: the start-up steps in their
// order, the follow database and the accounts it holds, the window's
// services, the notices of the running instance.
#include "compose.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "account_dialogs.h"
#include "bookkeeping/program_layer.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "foundation/text.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "gateways/factory.h"
#include "marketdata/sessionclock.h"
#include "mirrordesk/logic/account_registry.h"
#include "mirrordesk/logic/follow_engine.h"
#include "mirrordesk/logic/follow_store.h"
#include "mirrordesk/logic/server_data.h"
#include "settings/setfiletojson.h"
#include "ui/browser.h"
#include "satellite/start_steps.h"
#include "settings/startup.h"
#include "trading/trade_db.h"
#include "ui/program_main.h"
#include "ui/prompt.h"

namespace {

constexpr auto kDataWorkerWait = std::chrono::seconds(5);

// The account list's application key: a setting ("AccountListAppKey" of the configuration).
std::string AccountListKey() {
  // Read again for each request, so nothing is cached here. An empty value falls back to the
  // built-in key.
  const std::string key = File_GetConfigValue("AccountListAppKey");
  return key.empty() ? "kmw905" : key;
}

}  // namespace

namespace {

// The business server's lists of the selected account (模型运行, 条件单,
// 成交记录), asked on a worker of their own so that the window never waits
// for the server: a tab asked for gets what was last fetched and a fetch;
// the fetched rows raise the detail flag, and the window's timer shows them.
class ServerTabs {
 public:
  using Fetch = std::function<std::vector<std::vector<std::string>>(const std::string& tab, const std::string& key)>;
  // The worker starts inside the constructor. It calls the fetch function on its own thread, so
  // whatever that function touches must be ready for use from there.
  ServerTabs(Fetch fetch, std::atomic<bool>& detailRefresh)
      : m_fetch(std::move(fetch)), m_refresh(detailRefresh), m_thread([this] { Run(); }) {}
  ~ServerTabs() {
    {
      // The flag is set under the lock so that the worker cannot miss it between testing its
      // condition and going to sleep.
      std::lock_guard hold(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
    // A fetch already running is finished first, so this can block for as long as the server
    // takes. Asks still waiting are dropped, because Run tests m_stop before the queue.
    m_thread.join();
  }
  // Returns at once with a copy of the rows last fetched, and with none the first time a tab and
  // key are asked for. With ask false it only reads. A caller therefore asks once, waits for the
  // refresh flag and then reads again.
  std::vector<std::vector<std::string>> Rows(const std::string& tab, const std::string& key, bool ask) {
    std::lock_guard hold(m_lock);
    if (ask) {
      const std::pair<std::string, std::string> asked{tab, key};
      // Repeated asks collapse while one is waiting. An ask already being fetched has left the
      // queue, so the same tab and key can be queued once more behind it.
      if (std::find(m_pending.begin(), m_pending.end(), asked) == m_pending.end()) {
        // A few at a time: the oldest asks give way to the newest.
        if (m_pending.size() >= 8) m_pending.pop_front();
        m_pending.push_back(asked);
      }
      m_wake.notify_all();
    }
    // Keyed by tab and account together, so the rows of one account are never returned for
    // another. find is used so that a mere look leaves no empty entry behind.
    auto it = m_rows.find({tab, key});
    return it == m_rows.end() ? std::vector<std::vector<std::string>>{} : it->second;
  }

 private:
  void Run() {
    std::unique_lock hold(m_lock);
    for (;;) {
      m_wake.wait(hold, [this] { return m_stop || !m_pending.empty(); });
      if (m_stop) return;
      const auto asked = m_pending.front();
      m_pending.pop_front();
      // The lock is released for the fetch; otherwise Rows, called by the window, would wait for
      // the server. asked is a copy, so changes to the queue meanwhile do not matter.
      hold.unlock();
      auto rows = m_fetch(asked.first, asked.second);
      hold.lock();
      // The new rows replace the old ones even when the fetch brought none. The flag is raised
      // after the store, so whoever reacts to it finds the new rows.
      m_rows[asked] = std::move(rows);
      m_refresh = true;
    }
  }
  Fetch m_fetch;
  // Refers to a flag owned elsewhere, which must outlive this object; the composition declares its
  // flags ahead of serverTabs for that.
  std::atomic<bool>& m_refresh;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::pair<std::string, std::string>> m_pending;
  std::map<std::pair<std::string, std::string>, std::vector<std::vector<std::string>>> m_rows;
  bool m_stop = false;
  // Must stay the last member: members are initialised in declaration order, and the thread uses
  // the lock, the queue and m_stop as soon as it starts.
  std::thread m_thread;
};

}  // namespace

// Owns what the running program shares. The services built below hold a reference or plain pointer
// to it, so it must outlive the window and its dialogs; the start-up steps keep it alive through a
// shared_ptr.
struct MirrordeskComposition {
  std::unique_ptr<ProgramInstance> instance;
  MirrordeskFlags flags;
  std::string productTitle;
  std::string programUserId;
  // The contract-data thread: told to stop by the window's end, waited for at most 5 s.
  std::thread dataWorker;
  // Used with dataDone to hand over flags.contractReady from the data thread to the step that
  // waits for it at the end.
  std::mutex dataLock;
  std::condition_variable dataDone;
  // Set when that wait runs out; it decides whether the destructor joins or detaches the thread.
  bool dataAbandoned = false;
  // The bookkeeping layer, started with the program (the follow engine gives it its environment).
  std::unique_ptr<bookkeeping::ProgramLayer> layer;
  // The follow database, the business server's account data and the accounts' registry.
  std::unique_ptr<FollowStore> store;
  std::unique_ptr<CMirrordeskServerData> data;
  std::unique_ptr<CAccountRegistry> registry;
  std::unique_ptr<CFollowEngine> engine;
  std::unique_ptr<ServerTabs> serverTabs;
  ~MirrordeskComposition() {
    // Users go before what they use. The tabs' worker reads data, the engine holds a plain pointer
    // to the registry, and the registry's callbacks reach store and data, which are destroyed
    // later as members.
    serverTabs.reset();
    engine.reset();
    registry.reset();
    // Destroying a std::thread that is still joinable terminates the program, so it has to be
    // joined or detached here.
    if (dataWorker.joinable()) {
      if (dataAbandoned) dataWorker.detach();
      else dataWorker.join();
    }
  }
};

bool Mirrordesk_DataWorkerAbandoned(const MirrordeskComposition& state) { return state.dataAbandoned; }

// Null until Init has run. The composition keeps ownership.
CAccountRegistry* Mirrordesk_Registry(MirrordeskComposition& state) { return state.registry.get(); }

namespace {

// The line is passed as an argument and not as the format, so a percent sign in an account name or
// message is printed as it is.
void Log(const char* function, const std::string& line) { Log_Default(function, "%s\n", line.c_str()); }

// Callers see only the text, so an empty answer is their one sign that nothing came;
// downloadAccountList uses it that way.
std::string BusinessGet(const std::string& path) {
  std::string answer;
  Data_HttpGetFromServer(path, answer, SERVER_BUSINESS);
  return answer;
}

// The registry over the program's gateways, server list, business server and database.
std::unique_ptr<CAccountRegistry> MakeRegistry(MirrordeskComposition& c, const std::string& userId) {
  // The callbacks look up store and engine when they are called, not now: the engine is created
  // after the registry, so messages arriving before that find it null and are passed over.
  CAccountRegistry::Services r;
  r.makeGateway = [] { return Gateway_Create(GATEWAY_CTP); };
  r.tradeServer = Mirrordesk_TradeServer;
  r.bindAccount = [&c](const std::string& id, std::string& ctp, std::string& server) {
    // data is used without a test because Init creates it before the registry.
    return c.data->Qry_GetBindAccount(id, ctp, server);
  };
  // -1 reports that there is no database to write to.
  r.addRecord = [&c](const UserRow& row, bool paused) { return c.store ? c.store->Qry_AddOneRecord(row, paused) : -1; };
  r.delRecord = [&c](const std::string& key) { return c.store ? c.store->Qry_DelOneRecord(key) : -1; };
  r.companyNames = Mirrordesk_CompanyNames;
  r.codeInfo = [](const std::string& code, std::string& name, int& decimals) {
    InstrumentDetailInfo info;
    if (!CFuturesInstrumentInfo::GetCodeInfo(code, info)) return false;
    name = info.strInstrumentNameCh;
    decimals = info.nReserveNum;
    return true;
  };
  r.onTrade = [&c](const std::string& key, const TradeRspMsg& msg) {
    if (c.engine) c.engine->OnTrade(key, msg);
  };
  r.onOrderMessage = [&c](const std::string& key, const TradeRspMsg& msg) {
    // Only the main account's order messages reach the engine; those of the following accounts
    // stop here. Trades, by contrast, are passed on for every key.
    if (c.engine && c.registry && key == c.registry->MainKey()) c.engine->OnMainOrderMessage(msg);
  };
  r.log = [](const char* function, const std::string& line) { Log(function, line); };
  // The registry gets the addresses of these two flags, so the composition must outlive it.
  r.listRefresh = &c.flags.listRefresh;
  r.detailRefresh = &c.flags.detailRefresh;
  return std::make_unique<CAccountRegistry>(std::move(r), userId);
}

// The follow engine over the registry, the database and the latest-tick server.
std::unique_ptr<CFollowEngine> MakeEngine(MirrordeskComposition& c) {
  CFollowEngine::Services e;
  // A plain pointer: the registry has to exist before this function is called, and the engine must
  // be destroyed first.
  e.registry = c.registry.get();
  e.addRev = [&c](const TradeDataRecord& t) { return c.store ? c.store->Qry_AddDataToRevTradeData(t) : -1; };
  e.addSend = [&c](const TradeDataRecord& t) { return c.store ? c.store->Qry_AddDataToSendTradeData(t) : -1; };
  e.sendStateChanged = [&c](const TradeDataRecord& t) {
    if (c.store) c.store->Qry_SetSendTradeState(t);
  };
  // Each false return leaves q untouched, so the engine must not use it then.
  e.quote = [](const std::string& code, FollowQuote& q) {
    std::map<std::string, std::vector<QuoteRecord>> ticks;
    if (!Data_GetLastestTickData(code, ticks)) return false;
    auto it = ticks.find(code);
    if (it == ticks.end() || it->second.empty()) return false;
    // With two or more records for the code the second is taken, otherwise the only one. The test
    // for an empty list above makes index 0 valid.
    const QuoteRecord& r = it->second.size() > 1 ? it->second[1] : it->second[0];
    // Filled by position: first-level bid, first-level ask, upper limit, lower limit. Reordering
    // the fields of FollowQuote would silently swap prices.
    q = {r.bidPrice[0], r.askPrice[0], r.upperLimit, r.lowerLimit};
    return true;
  };
  e.priceTick = [](const std::string& code) {
    InstrumentDetailInfo info;
    // An unknown contract gives a tick of 0.0, which the engine has to expect.
    return CFuturesInstrumentInfo::GetCodeInfo(code, info) ? info.dMinChange : 0.0;
  };
  e.exchange = [](const std::string& code) {
    InstrumentDetailInfo info;
    return CFuturesInstrumentInfo::GetCodeInfo(code, info) ? info.strExchangeCode : std::string();
  };
  e.tradingTime = [] { return Time_IsTradeTime(); };
  e.log = [](const char* function, const std::string& line) { Log(function, line); };
  return std::make_unique<CFollowEngine>(std::move(e));
}

// Declared ahead because Init passes it to the server tabs before its definition.
std::vector<std::vector<std::string>> ServerRows(MirrordeskComposition& c, const std::string& tab,
                                                 const std::string& key);

// Opens the database, registers its accounts (each paused as stored) and
// reads the two trade lists; false when the database cannot be opened.
bool Init(MirrordeskComposition& s, const std::string& userId) {
  // The store is created anew on each call, while data, registry, engine and tabs are kept if they
  // exist.
  s.store = std::make_unique<FollowStore>(userId, [](const std::string& f, const std::string& t) { Log(f.c_str(), t); });
  // A failure does not end the start: the registry, engine and tabs are still set up, and the
  // result is only reported at the end.
  const bool opened = s.store->Qry_OpenDb() == 1;
  if (!s.data) s.data = std::make_unique<CMirrordeskServerData>(BusinessGet, userId);
  if (!s.registry) s.registry = MakeRegistry(s, userId);
  // Started before the stored accounts are added to it.
  s.registry->Start();
  int count = 0;
  s.store->Qry_ReadDb([&](const UserRow& row, bool paused) {
    // A row the registry refuses is skipped and not counted. The pause state is set after adding,
    // since the entry must exist by then.
    if (!s.registry->Qry_AddUser(row, false)) return;
    s.registry->Qry_SetPause(row.strId, paused);
    ++count;
  });
  std::vector<TradeDataRecord> received, sent;
  s.store->Qry_ReadTradeData(received, "RevTradeData");
  s.store->Qry_ReadTradeData(sent, "SendTradeData");
  if (!s.engine) s.engine = MakeEngine(s);
  if (!s.serverTabs)
    s.serverTabs = std::make_unique<ServerTabs>(
        [&s](const std::string& tab, const std::string& key) { return ServerRows(s, tab, key); },
        s.flags.detailRefresh);
  // Comes last: the accounts are registered by now, and the engine takes over both lists of
  // earlier trades by move.
  s.engine->Qry_Init(std::move(received), std::move(sent));
  Log("Qry_Init", Str_Format("跟单账户 %d 个", count));
  return opened;
}

std::string ContractName(const std::string& code) {
  InstrumentDetailInfo info;
  return CFuturesInstrumentInfo::GetCodeInfo(code, info) ? info.strInstrumentNameCh : std::string();
}

// The rows of the detail tabs the registry holds: the accounts' funds, the
// selected account's working orders and positions.
// The business server's rows of a tab (on the server tabs' worker).
std::vector<std::vector<std::string>> ServerRows(MirrordeskComposition& c, const std::string& tab,
                                                 const std::string& key) {
  std::vector<std::vector<std::string>> rows;
  if (!c.data) return rows;
  // The tab's caption selects the query, compared as exact text. A caption that matches no branch
  // gives no rows, so renaming a tab means changing it here and in TabRows as well.
  if (tab == "模型运行") {
    std::vector<ServerModelRow> models;
    c.data->Qry_ParseModels(models, key);
    for (const ServerModelRow& m : models) rows.push_back(m.Cells());
  } else if (tab == "条件单") {
    std::vector<ServerOrderRow> orders;
    c.data->Qry_ParseOrders(orders, key);
    for (const ServerOrderRow& o : orders)
      rows.push_back({o.strCode, o.strName, o.strDirect, o.strOffset, o.strPrice, o.strVol, o.strValidity,
                      o.strCondition, o.strStatus, o.strReportTime});
  } else if (tab == kMirrordeskCurveTab) {
    std::vector<ServerCurvePoint> points;
    c.data->Qry_ParseUserCurve(points, key);
    // These cells carry numbers as text, the amount with six decimals and then the time.
    for (const ServerCurvePoint& p : points) rows.push_back({Str_Format("%.6f", p.amount), std::to_string(p.time)});
  } else if (tab == "成交记录") {
    std::vector<ServerTradeRow> trades;
    c.data->Qry_ParseTrades(trades, key);
    // The last returned row first.
    for (auto it = trades.rbegin(); it != trades.rend(); ++it)
      rows.push_back({it->strCode, it->strName, it->strDirect, it->strOffset, it->strPrice, it->strVol,
                      it->strCommission, it->strOrderTime, it->strReportTime, it->strTradeTime, it->strReportNo,
                      it->strTradeNo, it->strCondition});
  }
  return rows;
}

// Chooses the source by tab caption: server lists come from the worker's cache, trades from the
// engine, and funds, positions and working orders from the registry. Only the server lists heed
// ask.
std::vector<std::vector<std::string>> TabRows(MirrordeskComposition& c, const std::string& tab,
                                              const std::string& selected, bool ask) {
  std::vector<std::vector<std::string>> rows;
  if (!c.registry) return rows;
  if (tab == "模型运行" || tab == "条件单" || tab == "成交记录" || tab == kMirrordeskCurveTab) {
    // These lists belong to one account, so without a selection there is nothing to ask for.
    if (selected.empty() || !c.serverTabs) return rows;
    return c.serverTabs->Rows(tab, selected, ask);
  }
  if ((tab == "跟单账号成交纪录" || tab == "跟单纪录") && c.engine) {
    std::vector<TradeDataRecord> list;
    // One caption shows what was sent, the other what was received; both share the row layout
    // below.
    if (tab == "跟单纪录") c.engine->Qry_GetSendTradeData(list);
    else c.engine->Qry_GetRevTradeData(list);
    for (const TradeDataRecord& t : list)
      rows.push_back({t.strUserId, t.strCode, Mirrordesk_DirectionText(t.direction), t.strTradeNo,
                      Str_Format("%.2f", t.tradePrice), std::to_string(t.tradedVolume), t.tradeTime, t.strState});
  } else if (tab == "运行情况") {
    std::vector<AccountRow> accounts;
    c.registry->Qry_GetUserRows(accounts);
    // The columns are picked from the registry's row by index, so a changed cell order in
    // AccountRow would put values under the wrong headings here without an error.
    for (const AccountRow& a : accounts)
      rows.push_back({a.cells[0], a.cells[11], a.cells[6], a.cells[1], a.texts[2], a.texts[3], a.cells[5], a.cells[12],
                      a.cells[3], a.cells[2], a.cells[17]});
  } else if (tab == "持仓明细" && !selected.empty()) {
    std::vector<PositionRow> positions;
    c.registry->Qry_GetPositionRows(positions, selected);
    for (const PositionRow& p : positions)
      rows.push_back({p.strCode, p.strName, p.strSide, std::to_string(p.vol), std::to_string(p.ydVol),
                      std::to_string(p.todayVol), p.strOpenAvg, p.strPositionAvg});
  } else if (tab == "委托单" && !selected.empty()) {
    // The direction code holds two answers: 2 and 3 buy, 1 and 3 open. So 3 shows as 买 开, 2 as 买
    // 平, 1 as 卖 开, and 0 as 卖 平.
    for (const EntrustData& o : c.registry->OrderList(selected))
      rows.push_back({o.strCode, ContractName(o.strCode), o.direction == 2 || o.direction == 3 ? "买" : "卖",
                      o.direction == 1 || o.direction == 3 ? "开" : "平", Str_Format("%.2f", o.price),
                      std::to_string(o.orderVolume), "", "委托", o.strReportNo, o.strOpenTime});
  }
  return rows;
}

// The callbacks hold c as a plain pointer, which is enough because the dialog is a local object
// that ends before the composition does.
CAddUserDlg::Services AddUserServices(MirrordeskComposition* c, const std::string& userId) {
  CAddUserDlg::Services a;
  a.companyGroups = [c] {
    CompanyGroups groups;
    if (c->registry) c->registry->Qry_GetCompanyGroups(groups);
    return groups;
  };
  a.downloadAccountList = [](std::string& answer) {
    // The key is encoded because it goes into a query string, where characters such as & would
    // otherwise cut it short.
    answer = BusinessGet("Domain/DomainlistB.ashx?appKey=" + Str_UrlEncodeComponent(AccountListKey()));
    // An empty answer counts as a failed download, which makes the dialog try again.
    return !answer.empty();
  };
  a.addUser = [c](const UserRow& row) { return c->registry && c->registry->Qry_AddUser(row, true); };
  a.accountRow = [c](const std::string& id, UserRow& row) {
    UserLoginInfo e;
    if (!c->registry || !c->registry->Entry(id, e)) return false;
    // Written only when the entry was found, so the caller's row is otherwise unchanged.
    row = e.tDtarySet;
    return true;
  };
  a.modifyUser = [c](const UserRow& row) {
    // The pause state is not part of the row and is taken from the registry. If the entry cannot
    // be read, the record is stored as paused, so an account in doubt does not start following.
    bool paused = true;
    if (c->registry) {
      // The registry is updated first and the database after it, with the pause state read in
      // between, so an edit does not change whether the account is paused.
      c->registry->SetUserRow(row.strId, row);
      UserLoginInfo e;
      if (c->registry->Entry(row.strId, e)) paused = e.bPause;
    }
    if (c->store) c->store->Qry_ModifyOneRecord(row, paused);
  };
  // userId is captured by value because the callback runs after this function has returned.
  a.pickContract = [userId](QWidget* parent, std::string& code, std::string& name) {
    std::map<std::string, ContractRecord> contracts;
    std::vector<ExchangeProducts> aliases;
    std::map<std::string, StrListMap> products;
    CFuturesInstrumentInfo::CopyGoodsMaps(contracts, aliases, products);
    ContractNameCode record;
    // The picker gets a full path, while settingsFile below stays relative to the installation.
    const std::string settings = File_GetInstallDir() + UI_GetUserSettingFileOf(userId, 0);
    const int result = DialogKit_ShowDlg(parent, record, contracts, aliases, products, settings);
    // Code and name are filled only for 1, the value OnPickContract tests for; any other result is
    // passed on unchanged.
    if (result == 1) {
      code = record.code;
      name = record.name;
    }
    return result;
  };
  // The follow settings dialog is given the same file, each dialog saving under a key of its own.
  a.settingsFile = UI_GetUserSettingFileOf(userId, 10);
  a.programUserId = userId;
  return a;
}

CTradeAccountLoginDlg::Services LoginServices(MirrordeskComposition* c, const std::string& userId) {
  CTradeAccountLoginDlg::Services l;
  l.programUserId = userId;
  // Without the server data this returns false and leaves both strings empty, so the dialog shows
  // the program's user id.
  l.userBind = [c](std::string& ctp, std::string& group) { return c->data && c->data->Qry_GetUserBindAccount(ctp, group); };
  l.serverList = [] {
    std::vector<std::string> names;
    ServerGroupMap groups;
    // The names are a required output of the call and are dropped; the dialog needs only the
    // groups.
    CFuturesInstrumentInfo::GetServerList(names, groups);
    return groups;
  };
  l.startMainTrade = [c](const std::string& front, const std::string& broker, const std::string& ctp,
                         const std::string& password) {
    if (c->registry) c->registry->Qry_StartMainTrade(front, broker, ctp, password);
  };
  l.isLoginByRealId = [c](const std::string& ctp) { return c->registry && c->registry->Qry_IsLoginByRealId(ctp); };
  l.setMainLoggedIn = [c] { c->flags.mainLoggedIn = true; };
  // The trading layer's log-out: the main account's gateway and the layer's real-account lists.
  l.closeTrade = [c] {
    Log("Trade_CloseTrade", "Trade_CloseTrade");
    if (c->registry) c->registry->CloseMainTrade();
    // The layer exists only after the tradeInit step, hence the test.
    if (c->layer) c->layer->Get().Book().ClearEnvData(bookkeeping::ENV_REAL);
  };
  l.releaseRealSubscriptions = [] { Log("TradeList_ReleaseRealSubscriptions", "实盘订阅已释放"); };
  l.setEnv = [](int env) { Log("TradeSetEnv", Str_Format("设置交易环境 TradeSetEnv tradeEnv=%d", env)); };
  return l;
}

}  // namespace

// The window keeps callbacks with a plain pointer taken from state, so the caller must hold the
// shared_ptr for as long as the window lives.
CMirrordeskDlg::Services Mirrordesk_WindowServices(const std::shared_ptr<MirrordeskComposition>& state,
                                                   const std::string& userId) {
  CMirrordeskDlg::Services s;
  MirrordeskComposition* c = state.get();
  s.productTitle = c->productTitle;
  s.flags = &c->flags;
  s.now = [] { return static_cast<std::int64_t>(QDateTime::currentSecsSinceEpoch()); };
  s.log = [](const char* function, const std::string& line) { Log(function, line); };
  s.init = [c, userId] { return Init(*c, userId); };
  s.exit = [c] {
    // The order matters: the worker is joined first because it reads data, then engine and
    // registry are stopped, and the store closes last because both write through it.
    c->serverTabs.reset();
    if (c->engine) c->engine->Qry_Exit();
    if (c->registry) c->registry->Stop();
    if (c->store) c->store->Close();
    Log("Qry_Exit", "跟单退出");
  };
  s.userLists = [c] {
    std::array<std::vector<AccountListEntry>, 2> lists;
    // Before init has made the registry, both lists are empty.
    if (!c->registry) return lists;
    UserListData quarrix, futures;
    c->registry->Qry_GetUserLists(quarrix, futures);
    // Position 0 is the quarrix list and position 1 the futures list; setPauseAll uses the same
    // numbers.
    const UserListData* both[] = {&quarrix, &futures};
    // UserListData keeps parallel arrays. The loop runs over ids, so loggedIn, paused and messages
    // must be at least as long.
    for (int l = 0; l < 2; ++l)
      for (std::size_t i = 0; i < both[l]->ids.size(); ++i)
        lists[l].push_back({both[l]->ids[i], both[l]->loggedIn[i], both[l]->paused[i], both[l]->messages[i]});
    return lists;
  };
  s.mainLoggedIn = [c] { return c->registry && c->registry->MainLoggedIn(); };
  s.setPause = [c](const std::string& id, bool pause) {
    if (c->registry) c->registry->Qry_SetPause(id, pause);
  };
  s.setPauseAll = [c](int list, bool pause) {
    if (!c->registry) return;
    // List 0 is the quarrix list; any other number pauses or resumes the futures accounts.
    if (list == 0) c->registry->Qry_SetPauseQuarrixUsers(pause);
    else c->registry->Qry_SetPauseFutureUsers(pause);
  };
  s.delUser = [c](const std::string& id) {
    if (c->registry) c->registry->Qry_DelUser(id);
  };
  s.relogin = [c](const std::string& id) {
    if (c->registry) c->registry->Qry_Relogin(id);
  };
  s.addAccount = [c, userId] {
    // activeWindow is null when none of the program's windows has the focus; the dialog then opens
    // without a parent.
    CAddUserDlg dlg(AddUserServices(c, userId), "", QApplication::activeWindow());
    return dlg.exec() == QDialog::Accepted;
  };
  s.changeAccount = [c, userId](const std::string& id) {
    // id must not be empty, because the dialog takes an empty one as add mode.
    CAddUserDlg dlg(AddUserServices(c, userId), id, QApplication::activeWindow());
    dlg.exec();
  };
  s.followSettings = [c, userId] {
    CDtarySetDlg::Services d;
    // Must name the same file as AddUserServices, where the account dialog keeps its remembered
    // rules.
    d.settingsFile = UI_GetUserSettingFileOf(userId, 10);
    d.modifySetting = [c](int nCancel, int nRepeatNum, int emRepeat) {
      if (c->store) c->store->Qry_ModifySetting(nCancel, nRepeatNum, emRepeat);
    };
    CDtarySetDlg dlg(std::move(d), QApplication::activeWindow());
    dlg.exec();
  };
  s.mainLogin = [c, userId] {
    CTradeAccountLoginDlg dlg(LoginServices(c, userId), QApplication::activeWindow());
    // The result is not needed: on success the dialog raises flags.mainLoggedIn through
    // setMainLoggedIn.
    dlg.exec();
  };
  s.tabRows = [c](const std::string& tab, const std::string& selected, bool ask) {
    return TabRows(*c, tab, selected, ask);
  };
  // The selected account's working orders are asked for.
  s.selected = [c](const std::string& id) {
    Log("CMirrordeskDlg::OnSelect", id);
    // Requests the orders that TabRows later reads from the registry for the 委托单 tab.
    if (c->registry) c->registry->Qry_SendCommand(COMMAND_QRY_ORDER, id);
  };
  return s;
}

// Only builds the list of steps; nothing is loaded or shown until the steps are run.
// screenshotFailed is captured by reference and must therefore outlive them.
CMirrordeskApp::Steps Mirrordesk_ComposeStartup(const MirrordeskProgramOptions& options,
                                                std::shared_ptr<MirrordeskComposition>& state, bool& screenshotFailed) {
  state = std::make_shared<MirrordeskComposition>();
  // What is logged before the log's path is set goes to standard error.
  Log_SetUnsetDefaultToStderr(true);
  CMirrordeskApp::Steps s;
  s.readArgument = [argument = options.argument] { return argument; };
  // Comes before the assignments below: displayName is used on the next line, and a step set
  // afterwards replaces one set here.
  Satellite_ComposeStartSteps(s, kMirrordeskCaption, Mirrordesk_InstanceName(Sys_IsSpProgram()), state,
                              &state->instance);
  state->productTitle = Mirrordesk_ProductTitle(s.displayName());
  s.fileSettingInitFor = [](const std::string& marketType) {
    Log_Default("CMirrordeskApp::InitInstance", "市场类型 %s\n", marketType.c_str());
    UI_FileSettingInit("");
  };
  s.setProgramUserId = [state](const std::string& userId) { state->programUserId = userId; };
  // The bookkeeping layer's start: its trade database, the broker auth codes and the user's order list.
  s.tradeInit = [state] { state->layer = std::make_unique<bookkeeping::ProgramLayer>(true); };
  s.startDataWorker = [state] {
    // The thread gets a plain pointer, so it does not keep the composition alive; the destructor
    // deals with a thread that is still running.
    state->dataWorker = std::thread([c = state.get()] {
      // The load runs outside the lock, so the wait at the end can take the lock and time out
      // while loading goes on.
      CFuturesInstrumentInfo::Goods_Data_Init();
      // Setting the flag under the lock closes the gap in which the waiting side has tested it but
      // is not yet asleep, and would miss the notice.
      std::lock_guard<std::mutex> hold(c->dataLock);
      c->flags.contractReady = true;
      c->dataDone.notify_all();
    });
  };
  s.runWindow = [state, screenshot = options.screenshot, &screenshotFailed](const std::string& userId) {
    CMirrordeskDlg dlg(userId, Mirrordesk_WindowServices(state, userId));
    std::string error;
    const bool listening = Ui_ListenForNotices(
        *state->instance, dlg, "CMirrordeskApp::InitInstance", userId, [](CMirrordeskDlg& w) { w.RaiseWindow(); },
        [](CMirrordeskDlg& w) {
          Log_Default("CMirrordeskApp::InitInstance", "close\n");
          w.accept();
        },
        error);
    // The window still runs when notices cannot be received; the error is only logged.
    if (!listening) Log_Default("CMirrordeskApp::InitInstance", "通知无法接收: %s\n", error.c_str());
    Ui_PictureOnceShown(dlg, screenshot, 300, screenshotFailed, [&dlg] { dlg.accept(); });
    // A zero timer fires once the event loop runs, so the title is logged from inside exec.
    QTimer::singleShot(0, &dlg, [&dlg] {
      Log_Default("CMirrordeskDlg::OnInitDialog", "%s\n", dlg.windowTitle().toStdString().c_str());
    });
    dlg.exec();
    return 0;
  };
  s.stopDataWorker = [state] {
    std::unique_lock<std::mutex> hold(state->dataLock);
    // Returns at once if the data is already loaded. A load finished after 3 seconds ends the wait
    // then and the thread is joined later; one that needs 7 seconds is given up at 5, and the
    // destructor detaches it.
    if (!state->dataDone.wait_for(hold, kDataWorkerWait, [&] { return state->flags.contractReady.load(); })) {
      state->dataAbandoned = true;
      Log_Default("CMirrordeskApp::ExitInstance", "合约数据未在5秒内载入完成, 不再等待\n");
    }
  };
  return s;
}
