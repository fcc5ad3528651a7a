// CTPAccountFlow, CTPAccountFlows: the private topic's flow of each account.
#include "gateways/ctp/ctp_account_flow.h"

#include "foundation/dirremove.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "gateways/ctp/ctp_trader.h"

CTPAccountFlow::CTPAccountFlow(std::string folder, std::shared_ptr<CTPDeliveredTrades> delivered)
    : m_folder(std::move(folder)),
      m_delivered(delivered ? std::move(delivered) : std::make_shared<CTPDeliveredTrades>()) {}

CTPAccountFlow::~CTPAccountFlow() {
  if (m_ownsFolder && !m_folder.empty()) File_DeleteDirectory(true, m_folder);
}

CTPAccountFlows::Lease::Lease(Lease&& other) noexcept
    : m_flow(std::move(other.m_flow)), m_accounts(other.m_accounts) {
  other.m_accounts = false;
}

CTPAccountFlows::Lease& CTPAccountFlows::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    GiveBack();
    m_flow = std::move(other.m_flow);
    m_accounts = other.m_accounts;
    other.m_accounts = false;
  }
  return *this;
}

CTPAccountFlows::Lease::~Lease() { GiveBack(); }

void CTPAccountFlows::Lease::GiveBack() {
  if (m_flow && m_accounts) m_flow->m_taken = false;
  m_flow.reset();
  m_accounts = false;
}

CTPAccountFlows& CTPAccountFlows::Instance() {
  static CTPAccountFlows flows;
  return flows;
}

CTPAccountFlows::Lease CTPAccountFlows::Take(const std::string& kind, const std::string& broker,
                                             const std::string& investor) {
  const std::string key = File_GetInstallDir() + '\n' + kind + '\n' + broker + '\n' + investor;
  std::lock_guard lock(m_lock);
  std::shared_ptr<CTPAccountFlow>& flow = m_flows[key];
  if (flow && !flow->m_taken && !File_IsDirectory(flow->Folder())) {
    // The folder went (removed from outside): where the topic stood is lost,
    // what was delivered is still known.
    Log_Default("CTPAccountFlows::Take", "账户的流目录已不存在,重新建立 流目录=%s 用户=%s", flow->Folder().c_str(),
                investor.c_str());
    // The new folder may get the old name: the old flow (a call-back object
    // may still hold it) leaves the path alone.
    flow->m_ownsFolder = false;
    flow = std::make_shared<CTPAccountFlow>(CreateFlowDir(), flow->Delivered());
  }
  if (!flow) flow = std::make_shared<CTPAccountFlow>(CreateFlowDir());
  if (flow->m_taken.exchange(true)) {
    Log_Default("CTPAccountFlows::Take", "账户的流目录正由另一个连接使用,本连接使用自己的流目录 流目录=%s 用户=%s",
                flow->Folder().c_str(), investor.c_str());
    return Lease(std::make_shared<CTPAccountFlow>(CreateFlowDir()), false);
  }
  return Lease(flow, true);
}
