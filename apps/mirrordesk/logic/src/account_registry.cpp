#include "mirrordesk/logic/account_registry.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "foundation/text.h"
#include "marketdata/contracts.h"

namespace {

constexpr std::size_t kAccountQueueLimit = 10000;
// An order answer's position-detail query goes this long after it.
constexpr std::int64_t kPositionQueryDelayMs = 1000;

std::string Money(double value) { return Str_Format("%.2f", value); }

}  // namespace

std::string Str_GetPinyinInitial(const std::string& utf8) {
  if (utf8.empty()) return {};
  const unsigned char first = static_cast<unsigned char>(utf8[0]);
  if (first < 0x80) {
    const char c = static_cast<char>(first);
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if (c >= 'A' && c <= 'Z') return std::string(1, c);
    return {};
  }
  const std::string gbk = Str_Utf8ToGbk(utf8);
  if (gbk.size() < 2) return {};
  const int code = static_cast<unsigned char>(gbk[0]) * 256 + static_cast<unsigned char>(gbk[1]);
  // The common characters of GB 2312 are ordered by their reading: the first
  // character of each initial.
  static constexpr struct {
    int from;
    char letter;
  } kStarts[] = {{0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
                 {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
                 {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
                 {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'}};
  if (code < 0xB0A1 || code > 0xD7F9) return {};
  char letter = 'A';
  for (const auto& s : kStarts)
    if (code >= s.from) letter = s.letter;
  return std::string(1, letter);
}

bool Mirrordesk_TradeServer(const std::string& company, std::string& front, std::string& broker) {
  std::vector<std::string> names;
  ServerGroupMap groups;
  CFuturesInstrumentInfo::GetServerList(names, groups);
  auto group = groups.find(company);
  if (group == groups.end()) return false;
  auto list = group->second.find("jyiplist");
  if (list == group->second.end() || list->second.empty()) return false;
  front = list->second.front().ip;
  broker = list->second.front().brokerid;
  return !front.empty();
}

std::vector<std::string> Mirrordesk_CompanyNames() {
  std::vector<std::string> names;
  ServerGroupMap groups;
  CFuturesInstrumentInfo::GetServerList(names, groups);
  return names;
}

std::int64_t Mirrordesk_Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t Mirrordesk_SteadyMs() {
  return static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

CAccountRegistry::CAccountRegistry(Services services, std::string programUserId)
    : m_s(std::move(services)), m_programUserId(std::move(programUserId)) {
  if (!m_s.now) m_s.now = Mirrordesk_Now;
  if (!m_s.steadyMs) m_s.steadyMs = Mirrordesk_SteadyMs;
}

CAccountRegistry::~CAccountRegistry() { Stop(); }

void CAccountRegistry::Log(const char* function, const std::string& line) const {
  if (m_s.log) m_s.log(function, line);
}

void CAccountRegistry::Raise(std::atomic<bool>* flag) const {
  if (flag) flag->store(true);
}

void CAccountRegistry::Start() {
  std::lock_guard hold(m_queueLock);
  if (m_worker.joinable()) return;
  m_stop = false;
  m_worker = std::thread([this] { Worker(); });
}

void CAccountRegistry::Stop() {
  {
    std::lock_guard hold(m_queueLock);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
  std::vector<std::shared_ptr<TradeBaseClass>> gateways;
  {
    std::lock_guard hold(m_registryLock);
    for (auto& [key, e] : m_userLoginInfo)
      if (e.gateway) gateways.push_back(std::move(e.gateway));
  }
  for (auto& g : gateways) g->Stop();
}

void CAccountRegistry::Schedule(int type, const std::string& key, std::int64_t delayMs) {
  {
    std::lock_guard hold(m_queueLock);
    if (m_scheduled.size() >= kAccountQueueLimit) {
      Log("CAccountRegistry::Schedule", Str_Format("查询队列已满, 丢弃 %d", type));
      return;
    }
    m_scheduled.push_back({m_s.steadyMs() + delayMs, type, key});
  }
  m_wake.notify_all();
}

void CAccountRegistry::Worker() {
  std::unique_lock hold(m_queueLock);
  while (!m_stop) {
    std::deque<std::pair<std::string, TradeAccountInfo>> funds;
    funds.swap(m_accountQueue);
    std::vector<Scheduled> due;
    const std::int64_t now = m_s.steadyMs();
    std::int64_t next = now + 10;
    for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
      if (it->dueMs <= now) {
        due.push_back(*it);
        it = m_scheduled.erase(it);
      } else {
        next = std::min(next, it->dueMs);
        ++it;
      }
    }
    hold.unlock();
    if (!funds.empty()) {
      std::lock_guard reg(m_registryLock);
      for (auto& [key, account] : funds) {
        auto it = m_userLoginInfo.find(key);
        if (it == m_userLoginInfo.end()) continue;
        it->second.funds = account;
        it->second.bFundsUpdated = true;
        UpdateRowLocked(it->second, key);
      }
      Raise(m_s.listRefresh);
    }
    for (const Scheduled& s : due) Qry_SendCommand(s.type, s.key);
    hold.lock();
    if (m_stop) break;
    if (m_accountQueue.empty())
      m_wake.wait_for(hold, std::chrono::milliseconds(std::max<std::int64_t>(1, next - m_s.steadyMs())));
  }
}

std::string CAccountRegistry::KeyOf(const std::string& ctpId) const {
  auto it = m_idMap.find(ctpId);
  return it == m_idMap.end() ? ctpId : it->second;
}

UserLoginInfo& CAccountRegistry::EntryLocked(const std::string& key) { return m_userLoginInfo[key]; }

CAccountRegistry::Started CAccountRegistry::StartRealTradeLocked(const std::string& qrxId, const std::string& front,
                                                                 const std::string& broker, const std::string& userId,
                                                                 const std::string& password) {
  Log("Qry_StartRealTrade",
      Str_Format("strQrxUserId=%s userId=%s front=%s", qrxId.c_str(), userId.c_str(), front.c_str()));
  Started s;
  s.key = qrxId.empty() ? userId : qrxId;
  UserLoginInfo& e = EntryLocked(s.key);
  e.strQrxUserId = qrxId;
  e.strRealUserId = userId;
  e.strPwd = password;
  e.strFront = front;
  e.strBroker = broker;
  if (front.empty() || broker.empty() || userId.empty() || password.empty()) {
    Log("Qry_StartRealTrade", Str_Format("%s 缺少交易服务器或账号, 不登陆", s.key.c_str()));
    return s;
  }
  if (!e.gateway && m_s.makeGateway) {
    std::unique_ptr<TradeBaseClass> made = m_s.makeGateway();
    e.gateway = std::shared_ptr<TradeBaseClass>(std::move(made));
    s.fresh = true;
  }
  s.gateway = e.gateway;
  s.login.strFrontAddress = front;
  s.login.strBrokerId = broker;
  s.login.strUserId = userId;
  s.login.strPassword = password;
  return s;
}

void CAccountRegistry::Launch(Started& s, bool setCallBack) {
  if (!s.gateway) return;
  // Set once, before the gateway's first start: its thread may be in it later.
  if (setCallBack)
    s.gateway->SetCallBack([this](const TradeRspMsg* m) {
      if (m) Trade_CallBack1(*m);
    });
  s.gateway->Init(s.login);
  Str_SecureClear(s.login.strPassword);
}

std::string CAccountRegistry::Qry_StartRealTrade(const std::string& qrxId, const std::string& front,
                                                 const std::string& broker, const std::string& userId,
                                                 const std::string& password) {
  Started s;
  {
    std::lock_guard hold(m_registryLock);
    s = StartRealTradeLocked(qrxId, front, broker, userId, password);
  }
  Launch(s, s.fresh);
  return s.key;
}

void CAccountRegistry::Qry_StartMainTrade(const std::string& front, const std::string& broker,
                                          const std::string& userId, const std::string& password) {
  if (userId.empty()) return;
  Started s;
  {
    std::lock_guard hold(m_registryLock);
    m_mainKey = m_programUserId;
    s = StartRealTradeLocked(m_programUserId, front, broker, userId, password);
    m_idMap[userId] = m_programUserId;
  }
  Launch(s, s.fresh);
}

bool CAccountRegistry::Qry_AddUser(const UserRow& row, bool insert) {
  {
    std::lock_guard hold(m_registryLock);
    if (m_userLoginInfo.count(row.strId)) return false;
  }
  std::string qrxId;
  std::string ctpId = row.strId;
  std::string company = row.strFutCom;
  if (row.strFutCom == kQuarrixCompany) {
    qrxId = row.strId;
    std::string bound, server;
    if (m_s.bindAccount) m_s.bindAccount(qrxId, bound, server);
    ctpId = bound;
    if (!server.empty()) company = server;
  }
  std::string front, broker;
  if (!m_s.tradeServer || !m_s.tradeServer(company, front, broker)) front.clear(), broker.clear();
  Started s;
  {
    std::lock_guard hold(m_registryLock);
    // Another thread may have added it while the binding was asked.
    if (m_userLoginInfo.count(row.strId)) return false;
    s = StartRealTradeLocked(qrxId, front, broker, ctpId, row.strPwd);
    UserLoginInfo& e = EntryLocked(s.key);
    e.tDtarySet = row;
    e.bPause = true;
    if (!ctpId.empty()) m_idMap[ctpId] = s.key;
    UpdateRowLocked(e, s.key);
  }
  if (insert && m_s.addRecord) m_s.addRecord(row, true);
  Launch(s, s.fresh);
  Raise(m_s.listRefresh);
  return true;
}

void CAccountRegistry::Qry_Relogin(const std::string& key) {
  Log("Qry_Relogin", Str_Format("strRealUserId=%s", key.c_str()));
  Started s;
  {
    std::lock_guard hold(m_registryLock);
    auto it = m_userLoginInfo.find(key);
    if (it == m_userLoginInfo.end() || !it->second.gateway) return;
    const UserLoginInfo& e = it->second;
    s.gateway = e.gateway;
    s.key = key;
    s.login.strFrontAddress = e.strFront;
    s.login.strBrokerId = e.strBroker;
    s.login.strUserId = e.strRealUserId;
    s.login.strPassword = e.strPwd;
  }
  Launch(s, false);
}

void CAccountRegistry::Qry_DelUser(const std::string& key) {
  std::shared_ptr<TradeBaseClass> gateway;
  {
    std::lock_guard hold(m_registryLock);
    auto it = m_userLoginInfo.find(key);
    if (it == m_userLoginInfo.end()) return;
    it->second.bPause = true;
    gateway = std::move(it->second.gateway);
    std::erase_if(m_idMap, [&](const auto& p) { return p.second == key; });
    m_userLoginInfo.erase(it);
  }
  {
    std::lock_guard hold(m_orderLock);
    m_orderLists.erase(key);
  }
  // Stopped without the lock: its call-back thread may be waiting for it.
  if (gateway) gateway->Stop();
  if (m_s.delRecord) m_s.delRecord(key);
  Raise(m_s.listRefresh);
}

void CAccountRegistry::CloseMainTrade() {
  std::shared_ptr<TradeBaseClass> gateway;
  {
    std::lock_guard hold(m_registryLock);
    if (m_mainKey.empty()) return;
    auto it = m_userLoginInfo.find(m_mainKey);
    if (it == m_userLoginInfo.end()) return;
    gateway = std::move(it->second.gateway);
    it->second.bLogin = false;
  }
  if (gateway) gateway->Stop();
  Raise(m_s.listRefresh);
}

void CAccountRegistry::Qry_SetPause(const std::string& key, bool pause) {
  std::lock_guard hold(m_registryLock);
  auto it = m_userLoginInfo.find(key);
  if (it != m_userLoginInfo.end()) it->second.bPause = pause;
}

void CAccountRegistry::Qry_SetPauseQuarrixUsers(bool pause) {
  std::lock_guard hold(m_registryLock);
  for (auto& [key, e] : m_userLoginInfo)
    if (!e.strQrxUserId.empty()) e.bPause = pause;
}

void CAccountRegistry::Qry_SetPauseFutureUsers(bool pause) {
  std::lock_guard hold(m_registryLock);
  for (auto& [key, e] : m_userLoginInfo)
    if (e.strQrxUserId.empty()) e.bPause = pause;
}

bool CAccountRegistry::Qry_IsLogin(const std::string& key) const {
  std::lock_guard hold(m_registryLock);
  auto it = m_userLoginInfo.find(key);
  return it != m_userLoginInfo.end() && it->second.gateway && it->second.gateway->IsLogin();
}

bool CAccountRegistry::Qry_IsLoginByRealId(const std::string& ctpId) const {
  std::lock_guard hold(m_registryLock);
  auto it = m_userLoginInfo.find(KeyOf(ctpId));
  return it != m_userLoginInfo.end() && it->second.gateway && it->second.gateway->IsLogin();
}

int CAccountRegistry::Qry_SendCommand(int type, const std::string& key) {
  std::shared_ptr<TradeBaseClass> gateway;
  {
    std::lock_guard hold(m_registryLock);
    auto it = m_userLoginInfo.find(key);
    if (it == m_userLoginInfo.end() || !it->second.bLogin || !it->second.gateway) return -1;
    gateway = it->second.gateway;
  }
  TradeCommand command;
  command.commandType = type;
  return gateway->SendCommand(command);
}

int CAccountRegistry::Qry_SendMainCommand(const TradeCommand& command, bool& sent) {
  std::shared_ptr<TradeBaseClass> gateway;
  {
    std::lock_guard hold(m_registryLock);
    auto it = m_mainKey.empty() ? m_userLoginInfo.end() : m_userLoginInfo.find(m_mainKey);
    if (it != m_userLoginInfo.end()) gateway = it->second.gateway;
  }
  sent = gateway != nullptr;
  return gateway ? gateway->SendCommand(command) : -1;
}

std::vector<std::string> CAccountRegistry::FollowedKeys() const {
  std::vector<std::string> keys;
  std::lock_guard hold(m_registryLock);
  for (const auto& [key, e] : m_userLoginInfo)
    if (!key.empty() && key != m_mainKey) keys.push_back(key);
  return keys;
}

std::string CAccountRegistry::MainKey() const {
  std::lock_guard hold(m_registryLock);
  return m_mainKey;
}

bool CAccountRegistry::MainLoggedIn() const {
  std::lock_guard hold(m_registryLock);
  auto it = m_mainKey.empty() ? m_userLoginInfo.end() : m_userLoginInfo.find(m_mainKey);
  return it != m_userLoginInfo.end() && it->second.bLogin;
}

bool CAccountRegistry::Entry(const std::string& key, UserLoginInfo& out) const {
  std::lock_guard hold(m_registryLock);
  auto it = m_userLoginInfo.find(key);
  if (it == m_userLoginInfo.end()) return false;
  out = it->second;
  out.gateway.reset();
  return true;
}

bool CAccountRegistry::SetUserRow(const std::string& key, const UserRow& row) {
  std::lock_guard hold(m_registryLock);
  auto it = m_userLoginInfo.find(key);
  if (it == m_userLoginInfo.end()) return false;
  it->second.tDtarySet = row;
  UpdateRowLocked(it->second, key);
  return true;
}

std::vector<EntrustData> CAccountRegistry::OrderList(const std::string& key) const {
  std::lock_guard hold(m_orderLock);
  auto it = m_orderLists.find(key);
  return it == m_orderLists.end() ? std::vector<EntrustData>{} : it->second;
}

void CAccountRegistry::Trade_CallBack1(const TradeRspMsg& msg) {
  switch (msg.rspMsgType) {
    case MSG_LOGIN_SUCCESS: {
      std::string key;
      {
        std::lock_guard hold(m_registryLock);
        key = KeyOf(msg.strUserId);
        Log("Trade_CallBack1", Str_Format("strRealUserId=%s 登陆成功", key.c_str()));
        UserLoginInfo& e = EntryLocked(key);
        e.bLogin = true;
        e.strLastMsg.clear();
        UpdateRowLocked(e, key);
      }
      Qry_SendCommand(COMMAND_QRY_ACCOUNT, key);
      // The main account's lots, by which closes are split.
      if (key == MainKey()) Schedule(COMMAND_QRY_POSITION_DETAIL, key, 0);
      Raise(m_s.listRefresh);
      break;
    }
    case MSG_LOGIN_FAIL: {
      std::lock_guard hold(m_registryLock);
      const std::string key = KeyOf(msg.strUserId);
      EntryLocked(key).strLastMsg = msg.strMsg;
      Log("Trade_CallBack1", Str_Format("strRealUserId=%s 登陆失败 %s", key.c_str(), msg.strMsg.c_str()));
      Raise(m_s.listRefresh);
      break;
    }
    case MSG_LOGOUT: {
      std::lock_guard hold(m_registryLock);
      UserLoginInfo& e = EntryLocked(KeyOf(msg.strUserId));
      e.bLogout = true;
      e.tLogoutTime = m_s.now();
      break;
    }
    case MSG_TRADER: {
      std::string key;
      bool main = false;
      {
        std::lock_guard hold(m_registryLock);
        key = KeyOf(msg.strUserId);
        main = key == m_mainKey;
      }
      if (main) Schedule(COMMAND_QRY_POSITION_DETAIL, key, 300);
      if (m_s.onTrade) m_s.onTrade(key, msg);
      break;
    }
    case MSG_SUBMIT_SUCCESS:
    case MSG_SUBMIT_FAIL:
    case MSG_ENTRUST:
    case MSG_ENTRUST_FAIL:
    case MSG_ORDER_FAILE:
    case MSG_IMPORT_MSG: {
      std::string key;
      {
        std::lock_guard hold(m_registryLock);
        key = KeyOf(msg.strUserId);
      }
      if (m_s.onOrderMessage) m_s.onOrderMessage(key, msg);
      break;
    }
    case MSG_FRONT_DISCONNECTED: {
      std::lock_guard hold(m_registryLock);
      const std::string key = KeyOf(msg.strUserId);
      Log("Trade_CallBack1", Str_Format("strRealUserId=%s 退出登陆", key.c_str()));
      UserLoginInfo& e = EntryLocked(key);
      e.bLogin = false;
      e.strLastMsg.clear();
      UpdateRowLocked(e, key);
      Raise(m_s.listRefresh);
      break;
    }
    case MSG_QRY_ACCOUNT: {
      if (!msg.pData) break;
      std::lock_guard hold(m_registryLock);
      const std::string key = KeyOf(msg.strUserId);
      {
        std::lock_guard queue(m_queueLock);
        if (m_accountQueue.size() < kAccountQueueLimit)
          m_accountQueue.emplace_back(key, *static_cast<const TradeAccountInfo*>(msg.pData));
        else
          Log("Trade_CallBack1", Str_Format("资金队列已满, 丢弃 %s", key.c_str()));
      }
      m_wake.notify_all();
      break;
    }
    case MSG_QRY_POSITION: {
      std::lock_guard hold(m_registryLock);
      UserLoginInfo& e = EntryLocked(KeyOf(msg.strUserId));
      e.positions = msg.pData ? *static_cast<const std::vector<PositionDetailRecord>*>(msg.pData)
                              : std::vector<PositionDetailRecord>{};
      e.bPositionsUpdated = true;
      Raise(m_s.detailRefresh);
      break;
    }
    case MSG_QRY_ENTRUST: {
      std::string key;
      {
        std::lock_guard hold(m_registryLock);
        key = KeyOf(msg.strUserId);
      }
      {
        std::lock_guard hold(m_orderLock);
        m_orderLists[key] =
            msg.pData ? *static_cast<const std::vector<EntrustData>*>(msg.pData) : std::vector<EntrustData>{};
      }
      Raise(m_s.detailRefresh);
      // The position details follow on the account worker, never on this thread.
      Schedule(COMMAND_QRY_POSITION_DETAIL, key, kPositionQueryDelayMs);
      break;
    }
    case MSG_UNKNOW_MSG: {
      std::lock_guard hold(m_registryLock);
      Log("Trade_CallBack1", Str_Format("错误消息MSG_UNKNOW_MSG msg=%s", msg.strMsg.c_str()));
      UserLoginInfo& e = EntryLocked(KeyOf(msg.strUserId));
      e.bError = true;
      e.strLastMsg = msg.strMsg;
      break;
    }
    default:
      break;
  }
}

void CAccountRegistry::UpdateRowLocked(UserLoginInfo& e, const std::string& key) {
  AccountRow& r = e.row;
  const TradeAccountInfo& f = e.funds;
  r.cells[0] = key;
  r.cells[1] = Money(f.Available);
  r.cells[2] = Money(f.PreBalance + f.PositionProfit + f.CloseProfit - f.Commission);
  r.cells[3] = Money(f.PreBalance);
  r.cells[5] = Money(f.CloseProfit + f.PositionProfit);
  r.cells[6] = Money(f.CurrMargin);
  r.cells[11] = Money(f.PreBalance);
  r.cells[12] = Money(f.Commission);
  r.cells[15] = e.bLogin ? "已登陆" : "未登陆";
  r.cells[16] = !e.bPause ? "已启动" : "未停止";
  switch (e.tDtarySet.emDirection) {
    case 16: r.cells[17] = "只跟开仓"; break;
    case 17: r.cells[17] = "只跟平仓"; break;
    case 18: r.cells[17] = "开平全跟"; break;
    default: break;
  }
  r.texts[2] = Money(f.CloseProfit);
  r.texts[3] = Money(f.PositionProfit);
}

void CAccountRegistry::Qry_UpdateUserRow(const std::string& key) {
  std::lock_guard hold(m_registryLock);
  auto it = m_userLoginInfo.find(key);
  if (it != m_userLoginInfo.end()) UpdateRowLocked(it->second, key);
}

void CAccountRegistry::Qry_GetUserRows(std::vector<AccountRow>& rows) const {
  std::lock_guard hold(m_registryLock);
  for (const auto& [key, e] : m_userLoginInfo) {
    if (key == m_mainKey || key.empty() || e.row.cells[0].empty()) continue;
    AccountRow row = e.row;
    row.texts[1] = e.strLastMsg;
    rows.push_back(std::move(row));
  }
}

void CAccountRegistry::Qry_GetUserLists(UserListData& quarrix, UserListData& futures) const {
  std::lock_guard hold(m_registryLock);
  for (const auto& [key, e] : m_userLoginInfo) {
    if (key == m_mainKey || key.empty()) continue;
    UserListData& list = e.strQrxUserId.empty() ? futures : quarrix;
    list.ids.push_back(e.strQrxUserId.empty() ? e.strRealUserId : e.strQrxUserId);
    list.paused.push_back(e.bPause);
    list.loggedIn.push_back(e.bLogin);
    list.messages.push_back(e.strLastMsg);
  }
}

void CAccountRegistry::Qry_GetPositionRows(std::vector<PositionRow>& rows, const std::string& key) const {
  if (key.empty()) return;
  std::map<std::string, PositionRow> merged;
  std::lock_guard hold(m_registryLock);
  auto it = m_userLoginInfo.find(key);
  if (it == m_userLoginInfo.end()) return;
  for (const PositionDetailRecord& d : it->second.positions) {
    const std::string side = d.strCode + (d.direction == 3 ? "LONG" : "SHORT");
    const bool today = d.nOpenToday != 0;
    auto found = merged.find(side);
    if (found == merged.end()) {
      PositionRow r;
      r.strCode = d.strCode;
      int decimals = 2;
      if (m_s.codeInfo) m_s.codeInfo(d.strCode, r.strName, decimals);
      r.strSide = d.direction == 3 ? "多" : "空";
      r.vol = d.vol;
      r.todayVol = today ? d.vol : 0;
      r.ydVol = today ? 0 : d.vol;
      r.sumOpen = d.vol * d.dOpenPrice;
      r.sumPosition = d.vol * d.dCostPrice;
      r.strOpenAvg = Str_DoubleToString(decimals, d.dOpenPrice);
      r.strPositionAvg = Str_DoubleToString(decimals, d.dCostPrice);
      merged.emplace(side, std::move(r));
      continue;
    }
    PositionRow& r = found->second;
    r.vol += d.vol;
    (today ? r.todayVol : r.ydVol) += d.vol;
    r.sumOpen += d.vol * d.dOpenPrice;
    r.sumPosition += d.vol * d.dCostPrice;
    if (r.vol > 0) {
      r.strOpenAvg = Money(r.sumOpen / r.vol);
      r.strPositionAvg = Money(r.sumPosition / r.vol);
    }
  }
  for (auto& [k, r] : merged) rows.push_back(std::move(r));
}

bool CAccountRegistry::Qry_GetCompanyGroups(std::map<std::string, std::vector<std::string>>& groups) const {
  std::lock_guard hold(m_registryLock);
  if (m_s.companyNames)
    for (const std::string& name : m_s.companyNames()) {
      const std::string initial = Str_GetPinyinInitial(name);
      if (!initial.empty()) groups[initial].push_back(name);
    }
  groups[std::string(" ") + kQuarrixCompany].push_back(kQuarrixCompany);
  return true;
}
