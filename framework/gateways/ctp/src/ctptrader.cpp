// CTPTrader: start and stop of a CTP connection with its flow folder, and the
// command table.
#include "gateways/ctp/ctp_trader.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "foundation/dirremove.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "gateways/ctp/ctp_trader_spi.h"
#include "tradeapi/records.h"

namespace {

std::mutex g_flowDirLock;
std::string g_strFlowDir;  // the current flow folder of the process

}  // namespace

std::string CreateFlowDir() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = File_GetInstallDir() + "system/temp/";
  File_CreateDirectories(base);
  // Named after the clock in seconds; a folder that exists already belongs to
  // another connection, so the number is counted up to a new one.
  TimeValue seconds = Time_GetNow();
  std::string dir;
  int created = 0;
  for (int attempt = 0; attempt < 1000; ++attempt, ++seconds) {
    dir = Str_Format("%s%lld/", base.c_str(), static_cast<long long>(seconds));
    if (::mkdir(dir.c_str(), 0700) == 0) {
      created = 1;
      break;
    }
    if (errno != EEXIST) break;
  }
  {
    std::lock_guard lock(g_flowDirLock);
    g_strFlowDir = dir;
  }
  Log_Default("CreateFlowDir", "建立流目录=%s 建立返回值=%d", dir.c_str(), created);
  return dir;
}

bool DeleteDirectory() {
  std::string dir;
  {
    std::lock_guard lock(g_flowDirLock);
    dir = g_strFlowDir;
  }
  if (dir.empty()) return false;
  Log_Default("DeleteDirectory", "删除流目录=%s", dir.c_str());
  if (!File_DeleteDirectory(true, dir)) return false;
  Log_Default("DeleteDirectory", "删除流目录 结束=%s", dir.c_str());
  return true;
}

CTPTrader::CTPTrader() = default;

CTPTrader::~CTPTrader() { Stop(); }

void CTPTrader::Init(const TradeLoginInfo& login) {
  Start(login.strFrontAddress, login.strBrokerId, login.strUserId, login.strPassword);
}

bool CTPTrader::StartFromConfig() {
  if (!HqConfig_Read("CTP TRADE", m_config)) return false;
  Start(m_config.IP, m_config.Port, m_config.User, m_config.Password);
  // The connection keeps its own copy of the password.
  m_config.ClearPassword();
  return true;
}

CThostFtdcTraderApi* CTPTrader::CreateApi(const std::string& flowDir) {
  return CThostFtdcTraderApi::CreateFtdcTraderApi(flowDir.c_str());
}

void CTPTrader::Start(const std::string& front, const std::string& broker, const std::string& user,
                      const std::string& password) {
  if (front.empty() || broker.empty() || user.empty() || password.empty()) return;
  const std::string origin = std::string(LogName()) + "::Start";
  if (!AcceptsFront(front)) {
    Log_Default(origin.c_str(), "前置地址不可用,不启动 front=%s", front.c_str());
    return;
  }
  Stop();
  // The account's flow: a later gateway of the same account resumes it.
  CTPAccountFlows::Lease flow = CTPAccountFlows::Instance().Take(LogName(), LoginBrokerId(broker), user);
  const std::string flowDir = flow->Folder();
  const bool resume = flow->Resumes();
  Log_Default(origin.c_str(), "启动登录 front=%s \r\nbroker=%s \r\nuserId=%s  strFlowDir=%s \r\n", front.c_str(),
              broker.c_str(), user.c_str(), flowDir.c_str());
  CThostFtdcTraderApi* api = CreateApi(flowDir);
  if (!api) {
    Log_Default(origin.c_str(), "交易接口创建失败 strFlowDir=%s", flowDir.c_str());
    return;
  }
  auto spi = std::make_shared<CTPTraderSpi>(m_callback, flow.Shared());
  api->RegisterSpi(spi.get());
  spi->SetApi(api);
  // The account's first connection takes only what is published after its
  // login; once a connection of the account has logged in, every later one
  // (a reconnection, a new start, a new gateway object) resumes where the
  // flow stands, so nothing published in between is missed.
  Log_Default(origin.c_str(), "私有流订阅=%s strFlowDir=%s", resume ? "续传(resume)" : "快速(quick)", flowDir.c_str());
  api->SubscribePrivateTopic(resume ? THOST_TERT_RESUME : THOST_TERT_QUICK);
  api->SubscribePublicTopic(THOST_TERT_QUICK);
  spi->SetLoginValues({front, LoginBrokerId(broker), user, password, m_strProductInfo, m_strAuthCode, m_strAppId});
  {
    std::lock_guard lock(m_lock);
    m_pSpi = spi;
    m_pApi = api;
  }
  m_flow = std::move(flow);
  std::string address = front;
  api->RegisterFront(address.data());
  api->Init();  // from here on the library calls back on its own thread
}

void CTPTrader::Stop() {
  std::shared_ptr<CTPTraderSpi> spi;
  CThostFtdcTraderApi* api = nullptr;
  {
    std::lock_guard lock(m_lock);
    spi = std::move(m_pSpi);
    api = m_pApi;
    m_pApi = nullptr;
  }
  if (!api) return;
  api->RegisterSpi(nullptr);
  spi->SetApi(nullptr);  // a command still running on the old connection sends nothing more
  api->Release();        // no call-back runs after this; the library has saved the flow
  spi.reset();
  // The folder stays with the account for its next start (one of the
  // connection's own goes with it).
  Log_Default((std::string(LogName()) + "::Stop").c_str(), "停止连接 流目录%s=%s",
              m_flow.IsAccounts() ? "保留给账户下次登录" : "随连接删除", m_flow->Folder().c_str());
  m_flow = {};
}

void CTPTrader::SetCallBack(TradeMsgCallBack callBack) { m_callback = std::move(callBack); }

std::shared_ptr<CTPTraderSpi> CTPTrader::CurrentSpi() const {
  std::lock_guard lock(m_lock);
  return m_pSpi;
}

bool CTPTrader::IsLogin() const {
  const auto spi = CurrentSpi();
  return spi && spi->IsLogin();
}

void CTPTrader::Relogin() {
  if (const auto spi = CurrentSpi()) spi->Relogin();
}

std::string CTPTrader::GetAccountId() const {
  const auto spi = CurrentSpi();
  return spi ? spi->GetInvestorInfo() : std::string();
}

int CTPTrader::SendCommand(const TradeCommand& c) {
  const auto spi = CurrentSpi();
  if (!spi) return -1;
  const std::string originText = std::string(LogName()) + "::SendCommand";
  const char* origin = originText.c_str();
  switch (c.commandType) {
    case COMMAND_SHORT_BUY:
    case COMMAND_SHORT_SELL:
    case COMMAND_LONG_BUY:
    case COMMAND_LONG_SELL: {
      // The order commands are numbered as the directions they place.
      static const char* const kLabels[] = {"", "开空", "平空", "开多", "平多"};
      Log_Default(origin, "===============%s=============== orderRef=%d", kLabels[c.commandType], c.orderRef);
      return spi->Order(c.orderRef, c.strCode, c.commandType, c.vol, c.strExchangeId, c.bCloseToday, c.nHedgeFlag,
                        c.price);
    }
    case COMMAND_CANCEL_ORDER:
      Log_Default(origin, "===============撤单=============== orderRef=%d", c.orderRef);
      spi->SetMaxRef(c.orderRef);
      spi->Order_Cancle(c.orderRef, c.strOrderSysID, c.strCode, c.strExchangeId);
      return -1;
    case COMMAND_QRY_ACCOUNT:
    case COMMAND_QRY_POSITION:
    case COMMAND_QRY_POSITION_DETAIL:
    case COMMAND_QRY_ORDER:
    case COMMAND_QRY_TRADE:
    case COMMAND_QRY_COMMISION:
    case COMMAND_QRY_MARGIN:
    case COMMAND_QRY_ALL_INSTRUMENT:
    case COMMAND_QRY_SETTLEMENT:
    case COMMAND_QRY_NOTICE:
    case COMMAND_QRY_INVESTOR:
    case COMMAND_QRY_PRODUCT_MARGIN:
      return spi->QueryCommand(c);
    case COMMAND_QRY_ACCOUNTREGISTER:
    case COMMAND_QRY_CONTRACT_BANK:
    case COMMAND_QRY_BANK_MONEY:
    case COMMAND_QRY_TRANSFER_SERIAL:
    case COMMAND_REQ_FUTURE_TO_BANK:
    case COMMAND_REQ_BANK_TO_TUTURE:
    case COMMAND_REQ_MODIFY_TPW:
    case COMMAND_REQ_MODIFY_MPW:
      spi->BankCommand(c);
      return 1;
    case COMMAND_QRY_LOGOUT:
      spi->ReqUserLogout();
      return 1;
    case COMMAND_ARBITRAGE_ORDER:
      spi->ArbitrageOrder(c.orderRef, c.strCode, c.vol, c.price);
      return 1;
    case COMMAND_REQ_LOGIN:
      spi->ReqUserLogin();
      return 1;
    case COMMAND_QRY_LOGIN:
    default:
      return -1;
  }
}
