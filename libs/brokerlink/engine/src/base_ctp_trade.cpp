// The engine around the positions: login, the call-back table, queries,
// order commands, the workers and the data the exports read.
#include "brokerlink/engine/base_ctp_trade.h"

#include <algorithm>
#include <chrono>

#include "brokerlink/engine/records_text.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/instrumentconfig.h"

namespace brokerlink {

namespace {

// The gateways deliver the instrument list as message 39.
constexpr int kMsgInstruments = MSG_CTP_USER_LOGIN_SUCCESS;
constexpr int kQueryPauseMs = 1200;
constexpr int kReloginCheckMs = 5000;
constexpr int kAccountQueryMs = 5000;
constexpr int kCloudAccountQueryMs = 60000;

bool IsClose(int direction) { return direction == 4 || direction == 2; }

// "tcp://host:port" with a host and a port of 1-65535.
bool IsFrontAddress(const std::string& front) {
  static const std::string kScheme = "tcp://";
  if (front.compare(0, kScheme.size(), kScheme) != 0) return false;
  const std::string rest = front.substr(kScheme.size());
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size()) return false;
  const std::string port = rest.substr(colon + 1);
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  const long number = std::stol(port);
  return number >= 1 && number <= 65535;
}

}  // namespace

CBaseCtpTrade::CBaseCtpTrade(EngineEnvironment environment)
    : m_env(std::move(environment)),
      m_msgLog(m_env.nowText, m_env.messageLogLines),
      m_spreadBook(SpreadOrderBook::Clock{m_env.steadyMs, m_env.nowText}) {}

CBaseCtpTrade::~CBaseCtpTrade() {
  StopWorkers();
  // No call-back runs once the gateway is gone; it goes before the data.
  if (m_gateway) m_gateway->Stop();
  m_gateway.reset();
  Str_SecureClear(m_login.strPassword);
}

void CBaseCtpTrade::Sleep(int ms) {
  std::unique_lock lock(m_sleepLock);
  m_wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopping; });
}

void CBaseCtpTrade::WakeTradeData() {
  {
    std::lock_guard lock(m_sleepLock);
    m_tradeDataPending = true;
  }
  m_tradeDataWake.notify_one();
}

void CBaseCtpTrade::SleepForTradeData(int ms) {
  std::unique_lock lock(m_sleepLock);
  m_tradeDataWake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopping || m_tradeDataPending; });
  m_tradeDataPending = false;
}

bool CBaseCtpTrade::TradeDataQueued() {
  std::lock_guard lock(m_queueLock);
  return !m_entrustMsgs.empty() || !m_tradeMsgs.empty();
}

std::string CBaseCtpTrade::CtpStatusText() const {
  std::lock_guard lock(m_lock);
  return m_ctpStatus;
}

void CBaseCtpTrade::FailLogin(const std::string& reason) {
  m_loginStartMs = -1;
  m_msgLog.AddStatus(Str_Format("登陆失败,原因:%s", reason.c_str()));
  m_loginStatus = BrokerlinkApi::RESPONSE_LOGIN_FAILED;
}

// ---- Login and logout --------------------------------------------------------------

void CBaseCtpTrade::StartWorkers() {
  {
    std::lock_guard lock(m_sleepLock);
    m_stopping = false;
  }
  if (!m_env.startWorkers) return;
  // Raised priorities need privileges the library does not ask for: every
  // worker runs at normal priority.
  m_queryThread.Start([this](void*) { return QueryStep(); }, "处理Ctp查询命令的线程");
  m_tradeDataThread.Start([this](void*) { return TradeDataStep(); }, "处理交易数据的线程");
  m_reloginThread.Start([this](void*) { return ReloginStep(); }, "处理重新登陆等的线程");
}

void CBaseCtpTrade::StopWorkers() {
  {
    std::lock_guard lock(m_sleepLock);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_tradeDataWake.notify_all();
  m_queryThread.Stop();
  m_tradeDataThread.Stop();
  m_reloginThread.Stop();
}

bool CBaseCtpTrade::LoginCtp(const BrokerlinkApi::TradeLoginType& login) {
  Str_SecureClear(m_login.strPassword);
  m_login = login;
  if (m_login.strUserName.empty()) m_login.strUserName = m_login.strUserId;
  m_loginStatus = BrokerlinkApi::RESPONSE_LOGGING_IN;
  m_frontDisconnected = false;
  {
    std::lock_guard lock(m_queryLock);
    m_queries.clear();
    m_querySent = false;
  }
  m_reloginCheckMs = -1;
  m_accountQueryMs = -1;
  StartWorkers();
  if (!m_gateway && m_env.makeGateway) m_gateway = m_env.makeGateway(m_login.nLoginType);
  {
    std::lock_guard lock(m_lock);
    m_ctpStatus = "ctp初始化";
  }
  m_msgLog.Reset();
  m_msgLog.AddStatus("开始登陆");
  if (!m_gateway) {
    FailLogin(Str_Format("没有登录类型%d的交易接口", m_login.nLoginType));
  } else if (m_login.strFront.empty() || m_login.strBrokerId.empty() || m_login.strUserId.empty() ||
             m_login.strPassword.empty()) {
    FailLogin("前置地址、经纪商代码、用户名和密码都不能为空");
  } else if (!IsFrontAddress(m_login.strFront)) {
    FailLogin(Str_Format("前置地址格式不对(%s),应为tcp://主机:端口", m_login.strFront.c_str()));
  } else {
    m_gateway->SetCallBack([this](const TradeRspMsg* message) {
      if (message) TradeCallBack(*message);
    });
    m_loginStartMs = m_env.steadyMs();
    Relogin();
  }
  if (!m_env.config) return false;
  return MakeFolder(m_env.config->GetPath() + m_login.strUserName);
}

void CBaseCtpTrade::Relogin() {
  if (!m_gateway) return;
  TradeLoginInfo info;
  info.strFrontAddress = m_login.strFront;
  info.strBrokerId = m_login.strBrokerId;
  info.strUserId = m_login.strUserId;
  info.strPassword = m_login.strPassword;
  m_gateway->Init(info);
  Str_SecureClear(info.strPassword);
}

void CBaseCtpTrade::LogOut() {
  m_loginStatus = BrokerlinkApi::RESPONSE_LOGGING_IN;
  m_loginStartMs = -1;
  StopWorkers();
  {
    std::lock_guard lock(m_queryLock);
    m_queries.clear();
  }
  if (m_gateway) m_gateway->Stop();
  {
    std::lock_guard lock(m_lock);
    m_positionList.clear();
    m_positionListSet = false;
    m_workingList.clear();
    m_workingListSet = false;
    m_recordList.clear();
    m_recordListSet = false;
    m_orderRecords.clear();
    m_recordIndex.clear();
  }
  Str_SecureClear(m_login.strPassword);
}

bool CBaseCtpTrade::ReceiveCtpMsg(const TradeRspMsg&) { return true; }

// ---- The call-back -------------------------------------------------------------------

void CBaseCtpTrade::HandleLoginSuccess() {
  m_loginStartMs = -1;
  m_msgLog.AddStatus("登陆上服务器,获取数据中...");
  m_nextOrderRef = std::stoi(m_env.timeOfDay()) + 201807050;
  bool knowsInstruments = false;
  {
    std::lock_guard lock(m_lock);
    m_ctpStatus = "成功登陆到CTP服务器!";
    knowsInstruments = !m_instruments.empty();
  }
  PushQryCommand(COMMAND_QRY_ACCOUNT);
  if (knowsInstruments) {
    PushQryCommand(COMMAND_QRY_POSITION_DETAIL);
    PushQryCommand(COMMAND_QRY_ORDER);
    PushQryCommand(COMMAND_QRY_ALL_INSTRUMENT);
  } else {
    PushQryCommand(COMMAND_QRY_ALL_INSTRUMENT);
    PushQryCommand(COMMAND_QRY_POSITION_DETAIL);
    PushQryCommand(COMMAND_QRY_ORDER);
  }
}

void CBaseCtpTrade::TradeCallBack(const TradeRspMsg& m) {
  const int type = m.rspMsgType;
  if (type != MSG_QRY_ACCOUNT && type != MSG_QRY_COMMISION && type != MSG_QRY_MARGIN) m_needRefresh = true;
  const std::string code = m.strCode;
  switch (type) {
    case MSG_LOGIN_SUCCESS:
      HandleLoginSuccess();
      break;
    case MSG_LOGIN_FAIL:
      FailLogin(m.strMsg);
      break;
    case MSG_SUBMIT_SUCCESS:
      if (IsClose(m.direction)) CalPositionCanUserVol(code, m.direction, m.isCloseToday, -m.orderVolume);
      UpdateOrderRecord(m);
      break;
    case MSG_SUBMIT_FAIL:
    case MSG_ENTRUST:
    case MSG_TRADER:
    case MSG_CANCEL_ORDER_SUCCESS: {
      std::string text;
      if (type == MSG_SUBMIT_FAIL) {
        text = Str_Format("%s委托失败(%s)", code.c_str(), m.strMsg.c_str());
      } else if (type == MSG_ENTRUST) {
        text = Str_Format("委托成功(%s,委托号:%s)", code.c_str(), TrimBlanks(m.strReportNo).c_str());
      } else if (type == MSG_TRADER) {
        text = Str_Format("成交(%s,%s,%.2f,%d,委托号:%s,成交号:%s)", code.c_str(), DirectionText(m.direction).c_str(),
                          m.tradePrice, m.tradedVolume, TrimBlanks(m.strReportNo).c_str(),
                          TrimBlanks(m.strTradeNo).c_str());
      } else {
        if (IsClose(m.direction)) CalPositionCanUserVol(code, m.direction, m.isCloseToday, m.orderVolume);
        text = Str_Format("撤单成功(%s,委托号:%s)", code.c_str(), TrimBlanks(m.strReportNo).c_str());
      }
      m_msgLog.AddOrderMessage(m.orderRef, text);
      {
        std::lock_guard lock(m_queueLock);
        (type == MSG_TRADER ? m_tradeMsgs : m_entrustMsgs).push_back(m);
      }
      WakeTradeData();
      StoreLastRspMsg(m.orderRef, m);
      UpdateOrderRecord(m);
      break;
    }
    case MSG_FRONT_DISCONNECTED:
      {
        std::lock_guard lock(m_lock);
        m_ctpStatus = "CTP账户主动断开链接!";
      }
      m_frontDisconnected = true;
      ReceiveCtpMsg(m);
      break;
    case MSG_ORDER_FAILE:
    case MSG_IMPORT_MSG:
      if (IsClose(m.direction)) CalPositionCanUserVol(code, m.direction, m.isCloseToday, m.orderVolume);
      m_msgLog.AddStatus(CleanFailureText(m.strMsg));
      break;
    case MSG_QRY_ACCOUNT:
      if (!m.pData) break;
      if (m_loginStatus == BrokerlinkApi::RESPONSE_LOGGING_IN) {
        {
          std::lock_guard lock(m_lock);
          m_ctpStatus = "获取CTP账户信息成功!";
        }
        m_msgLog.AddStatus("获取账户信息成功!");
      }
      {
        std::lock_guard lock(m_lock);
        m_account = *static_cast<const TradeAccountInfo*>(m.pData);
        m_hasAccount = true;
      }
      break;
    case MSG_QRY_POSITION:
      if (!m.pData) break;
      {
        std::lock_guard lock(m_lock);
        m_ctpStatus = "获取CTP账户持仓信息成功!";
        m_positionList = *static_cast<const std::vector<PositionDetailRecord>*>(m.pData);
        m_positionListSet = true;
      }
      m_msgLog.AddStatus("获取账户持仓信息成功!");
      WakeTradeData();
      break;
    case MSG_QRY_ENTRUST: {
      bool ready = false;
      {
        std::lock_guard lock(m_lock);
        if (m.pData) {
          m_workingList = *static_cast<const std::vector<EntrustData>*>(m.pData);
          m_workingListSet = true;
        }
        if (m.pData2) {
          m_recordList = *static_cast<const std::vector<EntrustData>*>(m.pData2);
          m_recordListSet = true;
        }
        if (m_loginStatus == BrokerlinkApi::RESPONSE_LOGGING_IN && m_ctpStatus == "获取CTP账户持仓信息成功!") {
          m_ctpStatus = "获取CTP账户委托信息成功!";
          ready = true;
        }
      }
      if (ready) {
        m_msgLog.AddStatus("获取账户委托信息成功!");
        m_msgLog.AddStatus("登陆服务器成功!");
        {
          std::lock_guard lock(m_lock);
          m_ctpStatus = "登陆CTP服务器成功!";
        }
        m_loginStatus = BrokerlinkApi::RESPONSE_READY;
        ReceiveCtpMsg(m);
      }
      WakeTradeData();
      break;
    }
    case MSG_QRY_COMMISION:
    case MSG_QRY_MARGIN:
      if (m.pData) {
        const auto& rate = *static_cast<const InstrumentRateInfo*>(m.pData);
        std::lock_guard lock(m_rateLock);
        (type == MSG_QRY_COMMISION ? m_commissions : m_margins)[rate.strCode.empty() ? code : rate.strCode] = rate;
      }
      break;
    case kMsgInstruments:
      if (m.pData) {
        InstrumentMap copy;
        {
          std::lock_guard lock(m_lock);
          for (const BrokerInstrumentInfo& f : *static_cast<const std::vector<BrokerInstrumentInfo>*>(m.pData))
            m_instruments[f.InstrumentID] = f;
          copy = m_instruments;
        }
        if (m_env.config) m_env.config->SaveInstruments(copy, m_login.strUserName);
      }
      break;
    default:
      break;
  }
}

void CBaseCtpTrade::InsertRecordLocked(const EntrustData& order, const std::string& timeText) {
  auto old = m_orderRecords.find(order.orderRef);
  if (old != m_orderRecords.end()) m_recordIndex.erase({old->second.timeText, old->second.seq});
  OrderEntry entry{order, timeText, ++m_recordSeq};
  m_recordIndex[{timeText, entry.seq}] = order.orderRef;
  m_orderRecords[order.orderRef] = std::move(entry);
}

void CBaseCtpTrade::UpdateOrderRecord(const TradeRspMsg& m) {
  std::lock_guard lock(m_lock);
  auto it = m_orderRecords.find(m.orderRef);
  if (it == m_orderRecords.end()) {
    EntrustData order;
    order.strCode = m.strCode;
    order.direction = m.direction;
    order.price = m.tradePrice != 0 ? m.tradePrice : m.openPrice;
    order.orderVolume = m.orderVolume;
    order.tradedVolume = m.tradedVolume;
    order.surplusVolume = m.surplusVolume;
    order.strReportNo = TrimBlanks(m.strReportNo);
    order.strStatusMsg = m.strMsg;
    order.isCloseToday = m.isCloseToday ? 1 : 0;
    order.orderRef = m.orderRef;
    const std::string timeText = m.tradeTime != 0 ? Time_TimeToString(m.tradeTime, 0) : m_env.nowText();
    order.strOpenTime = timeText;
    InsertRecordLocked(order, timeText);
    return;
  }
  EntrustData& order = it->second.order;
  order.tradedVolume = m.tradedVolume;
  order.surplusVolume = m.surplusVolume;
  order.strStatusMsg = m.strMsg;
  if (!m.strReportNo.empty()) order.strReportNo = TrimBlanks(m.strReportNo);
}

// ---- Queries and commands --------------------------------------------------------------

void CBaseCtpTrade::PushQryCommand(int command, const std::string& code) {
  TradeCommand c;
  c.commandType = command;
  if (command == COMMAND_QRY_COMMISION || command == COMMAND_QRY_MARGIN) c.strCode = code;
  std::lock_guard lock(m_queryLock);
  m_queries.push_back(std::move(c));
}

std::vector<int> CBaseCtpTrade::QueuedQueries() const {
  std::lock_guard lock(m_queryLock);
  std::vector<int> out;
  for (const TradeCommand& c : m_queries) out.push_back(c.commandType);
  return out;
}

void CBaseCtpTrade::SendQryCommand(int command, const std::string& code) {
  TradeCommand c;
  c.commandType = command;
  c.orderRef = m_nextOrderRef++;
  if (command == COMMAND_QRY_COMMISION || command == COMMAND_QRY_MARGIN) c.strCode = code;
  if (m_gateway) m_gateway->SendCommand(c);
}

int CBaseCtpTrade::SendTradeCommand(const TradeCommand& command) {
  TradeCommand c = command;
  if (c.orderRef == -1) c.orderRef = m_nextOrderRef++;
  if (c.strExchangeId.empty()) c.strExchangeId = GetInstrumentInfo(c.strCode).ExchangeID;
  m_msgLog.AddOrderMessage(c.orderRef, Str_Format("委托发出(%s,%.2f,%d,%s)", c.strCode.c_str(), c.price, c.vol,
                                                 DirectionText(c.commandType).c_str()));
  if (m_gateway) m_gateway->SendCommand(c);
  return c.orderRef;
}

int CBaseCtpTrade::OrderCancel(const std::string& code, const std::string& reportNo) {
  TradeCommand c;
  c.commandType = COMMAND_CANCEL_ORDER;
  c.strOrderSysID = reportNo;
  c.strCode = code;
  c.strExchangeId = GetInstrumentInfo(code).ExchangeID;
  return m_gateway ? m_gateway->SendCommand(c) : -1;
}

void CBaseCtpTrade::EnsureRateQuery(const std::string& code) {
  const std::string product = GetInstrumentInfo(code).ProductID;
  bool commission = false;
  bool margin = false;
  {
    std::lock_guard lock(m_rateLock);
    const auto own = m_commissions.find(code);
    const bool hasOwn = own != m_commissions.end() && !own->second.strCode.empty();
    const bool hasProduct = !product.empty() && m_commissions.count(product) != 0;
    if (!hasOwn && !hasProduct && own == m_commissions.end()) {
      m_commissions[code] = InstrumentRateInfo{};
      commission = true;
    }
    if (m_margins.count(code) == 0) {
      m_margins[code] = InstrumentRateInfo{};
      margin = true;
    }
  }
  if (commission) PushQryCommand(COMMAND_QRY_COMMISION, code);
  if (margin) PushQryCommand(COMMAND_QRY_MARGIN, code);
}

void CBaseCtpTrade::StoreLastRspMsg(int orderRef, const TradeRspMsg& message) {
  TradeRspMsg copy = message;
  copy.pData = copy.pData2 = nullptr;
  std::lock_guard lock(m_lastMsgLock);
  m_lastMsgs[orderRef] = std::move(copy);
}

void CBaseCtpTrade::GetLastRspMsg(int orderRef, TradeRspMsg& out) {
  std::lock_guard lock(m_lastMsgLock);
  const auto it = m_lastMsgs.find(orderRef);
  if (it != m_lastMsgs.end()) out = it->second;
}

// ---- Data the exports read -------------------------------------------------------------

const InstrumentInfoRecord* CBaseCtpTrade::InstrumentLocked(const std::string& code) const {
  const auto it = m_instruments.find(code);
  return it == m_instruments.end() ? nullptr : &it->second;
}

InstrumentInfoRecord CBaseCtpTrade::GetInstrumentInfo(const std::string& code) {
  std::lock_guard lock(m_lock);
  const InstrumentInfoRecord* r = InstrumentLocked(code);
  return r ? *r : InstrumentInfoRecord{};
}

std::string CBaseCtpTrade::GetInstrumentName(const std::string& code) { return GetInstrumentInfo(code).InstrumentName; }

bool CBaseCtpTrade::GetAccount(BrokerlinkApi::FutureAccountType& account) {
  if (m_loginStatus != BrokerlinkApi::RESPONSE_READY) return false;
  std::lock_guard lock(m_lock);
  account = AccountRecord(m_account, m_login.strCompanyName);
  return true;
}

template <class Row>
Row CBaseCtpTrade::OrderRow(const EntrustData& o, const std::string& timeText) {
  Row row;
  row.strCode = o.strCode;
  const InstrumentInfoRecord* instrument = InstrumentLocked(o.strCode);
  row.strName = instrument ? instrument->InstrumentName : std::string();
  row.strDirection = DirectionText(o.direction);
  row.strPrice = PriceText(o.price);
  row.strOrderVolume = IntText(o.orderVolume);
  row.strTradedVolume = IntText(o.tradedVolume);
  row.strSurplusVolume = IntText(o.surplusVolume);
  row.strReportNo = o.strReportNo;
  row.strTradeTime = timeText;
  row.strMsg = o.strStatusMsg;
  return row;
}

bool CBaseCtpTrade::GetOrderData(std::vector<BrokerlinkApi::FutureOrderype>& list) {
  std::lock_guard lock(m_lock);
  for (const auto& [reportNo, entry] : m_workingOrders) {
    list.push_back(OrderRow<BrokerlinkApi::FutureOrderype>(entry.order, entry.timeText));
  }
  return true;
}

bool CBaseCtpTrade::GetOrderRecordData(std::vector<BrokerlinkApi::FutureOrderRecordype>& list) {
  std::lock_guard lock(m_lock);
  // Newest first; of equal times the later arrival first.
  for (auto it = m_recordIndex.rbegin(); it != m_recordIndex.rend(); ++it) {
    const OrderEntry& entry = m_orderRecords.at(it->second);
    list.push_back(OrderRow<BrokerlinkApi::FutureOrderRecordype>(entry.order, entry.timeText));
  }
  return true;
}

// ---- Workers -------------------------------------------------------------------------

bool CBaseCtpTrade::QueryStep() {
  TradeCommand command;
  {
    std::lock_guard lock(m_queryLock);
    const std::int64_t now = m_env.steadyMs();
    if (m_queries.empty() || (m_querySent && now - m_lastQueryMs < kQueryPauseMs)) {
      command.commandType = COMMAND_NO_COMMAND;
    } else {
      command = std::move(m_queries.front());
      m_queries.pop_front();
      m_lastQueryMs = now;
      m_querySent = true;
    }
  }
  if (command.commandType == COMMAND_NO_COMMAND) {
    Sleep(10);
    return true;
  }
  SendQryCommand(command.commandType, command.strCode);
  return true;
}

void CBaseCtpTrade::HandlePositionList() {
  std::vector<PositionDetailRecord> list;
  {
    std::lock_guard lock(m_lock);
    if (!m_positionListSet) return;
    list.swap(m_positionList);
    m_positionListSet = false;
  }
  // The reply is the whole picture: it replaces both maps.
  m_longPositions.clear();
  m_shortPositions.clear();
  for (const PositionDetailRecord& p : list) {
    (p.direction == 3 ? m_longPositions : m_shortPositions)[p.strCode].push_back(p);
    EnsureRateQuery(p.strCode);
  }
  for (auto& [code, records] : m_longPositions) {
    std::reverse(records.begin(), records.end());
    CalPositionDetail(code, 3);
  }
  for (auto& [code, records] : m_shortPositions) {
    std::reverse(records.begin(), records.end());
    CalPositionDetail(code, 1);
  }
  // Statistics of codes the reply no longer holds read flat.
  std::vector<std::pair<std::string, int>> gone;
  {
    std::lock_guard lock(m_lock);
    for (const auto& [code, sides] : m_stats) {
      if (sides.first.volume != 0 && m_longPositions.count(code) == 0) gone.emplace_back(code, 3);
      if (sides.second.volume != 0 && m_shortPositions.count(code) == 0) gone.emplace_back(code, 1);
    }
  }
  for (const auto& [code, side] : gone) CalPositionDetail(code, side);
}

void CBaseCtpTrade::HandleWorkingOrderLists() {
  std::vector<EntrustData> working;
  std::vector<EntrustData> records;
  bool hasWorking = false;
  bool hasRecords = false;
  {
    std::lock_guard lock(m_lock);
    if (m_workingListSet) {
      working.swap(m_workingList);
      m_workingListSet = false;
      hasWorking = true;
    }
    if (m_recordListSet) {
      records.swap(m_recordList);
      m_recordListSet = false;
      hasRecords = true;
    }
    for (const EntrustData& o : working) {
      m_workingOrders[o.strReportNo] = OrderEntry{o, o.strOpenTime, 0};
    }
    if (hasRecords) {
      m_orderRecords.clear();
      m_recordIndex.clear();
      for (const EntrustData& o : records) InsertRecordLocked(o, o.strOpenTime);
    }
  }
  if (!hasWorking) return;
  for (const EntrustData& o : working) {
    if (IsClose(o.direction)) CalPositionCanUserVol(o.strCode, o.direction, o.isCloseToday != 0, -o.orderVolume);
  }
}

void CBaseCtpTrade::HandleEntrustData() {
  TradeRspMsg m;
  {
    std::lock_guard lock(m_queueLock);
    if (m_entrustMsgs.empty()) return;
    m = std::move(m_entrustMsgs.front());
    m_entrustMsgs.pop_front();
  }
  std::lock_guard lock(m_lock);
  const std::string reportNo = TrimBlanks(m.strReportNo);
  // The working message of a filled order (nothing left) may come after its
  // fill: it must not bring the order back into the working list.
  if (m.rspMsgType == MSG_ENTRUST && m.surplusVolume <= 0 && m.orderVolume > 0) {
    m_workingOrders.erase(reportNo);
  } else if (m.rspMsgType == MSG_ENTRUST) {
    EntrustData o;
    o.strCode = m.strCode;
    o.direction = m.direction;
    o.isCloseToday = m.isCloseToday ? 1 : 0;
    o.price = m.tradePrice;
    o.orderVolume = m.orderVolume;
    o.tradedVolume = m.tradedVolume;
    o.surplusVolume = m.surplusVolume;
    o.strReportNo = reportNo;
    o.strOpenTime = m.strTradeTime;
    o.strStatusMsg = m.strMsg;
    o.orderRef = m.orderRef;
    m_workingOrders[reportNo] = OrderEntry{o, m.strTradeTime, 0};
  } else if (m.rspMsgType == MSG_CANCEL_ORDER_SUCCESS) {
    m_workingOrders.erase(reportNo);
  }
}

void CBaseCtpTrade::HandleTradeData() {
  TradeRspMsg m;
  {
    std::lock_guard lock(m_queueLock);
    if (m_tradeMsgs.empty()) return;
    m = std::move(m_tradeMsgs.front());
    m_tradeMsgs.pop_front();
  }
  {
    std::lock_guard lock(m_lock);
    // A partly filled order keeps working; the next working message puts
    // it back with its new lots.
    m_workingOrders.erase(TrimBlanks(m.strReportNo));
  }
  PositionDetailRecord p;
  p.strCode = m.strCode;
  p.direction = m.direction;
  p.dCostPrice = p.dOpenPrice = m.tradePrice;
  p.vol = m.realTradeVolume;
  p.strTradeId = m.strTradeNo;
  p.strOpenTime = m.strTradeTime;
  p.nOpenToday = 1;
  switch (m.direction) {
    case 3:
      m_longPositions[m.strCode].push_back(p);
      CalPositionDetail(m.strCode, 3);
      break;
    case 1:
      m_shortPositions[m.strCode].push_back(p);
      CalPositionDetail(m.strCode, 1);
      break;
    case 4:
      CalCloseOrder(m);
      CalPositionDetail(m.strCode, 3);
      break;
    case 2:
      CalCloseOrder(m);
      CalPositionDetail(m.strCode, 1);
      break;
    default:
      break;
  }
}

bool CBaseCtpTrade::TradeDataStep() {
  if (m_loginStatus != BrokerlinkApi::RESPONSE_READY) {
    Sleep(100);
    return true;
  }
  HandlePositionList();
  HandleWorkingOrderLists();
  HandleEntrustData();
  HandleTradeData();
  HandleDynamicProfitLoss();
  m_spreadBook.Rebuild([this](int orderRef, TradeRspMsg& out) { GetLastRspMsg(orderRef, out); }, m_env.lastTicks);
  // One message of each kind a pass: the next pass comes at once while
  // messages wait, else at the next message or after 10 ms.
  if (!TradeDataQueued()) SleepForTradeData(10);
  return true;
}

bool CBaseCtpTrade::ReloginStep() {
  const std::int64_t now = m_env.steadyMs();
  const std::int64_t started = m_loginStartMs.load();
  if (m_loginStatus == BrokerlinkApi::RESPONSE_LOGGING_IN && started >= 0 && now - started > m_env.loginTimeoutMs) {
    FailLogin("连接交易服务器超时,请确认前置地址和网络");
  }
  if (m_loginStatus == BrokerlinkApi::RESPONSE_READY) {
    if (m_reloginCheckMs < 0) {
      m_reloginCheckMs = now;
    } else if (now - m_reloginCheckMs >= kReloginCheckMs) {
      m_reloginCheckMs = now;
      const std::string t = m_env.timeOfDay();
      if ((t >= "203000" && t <= "203005") || (t >= "083000" && t <= "083005")) Relogin();
    }
    const int interval = m_login.nLoginType == 2 ? kCloudAccountQueryMs : kAccountQueryMs;
    if (m_accountQueryMs < 0 || now - m_accountQueryMs > interval) {
      m_accountQueryMs = now;
      if (m_env.hours.Contains(m_env.timeOfDay())) PushQryCommand(COMMAND_QRY_ACCOUNT);
    }
  }
  Sleep(100);
  return true;
}

}  // namespace brokerlink
