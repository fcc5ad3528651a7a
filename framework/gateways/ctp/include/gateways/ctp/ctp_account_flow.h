// The private topic's flow of one CTP account in the process: its flow
// folder (where the library keeps the trading day and number of the last
// private message it saw), the trades of its trading day delivered, and
// whether a login of the account has set where the topic stands.
//
// The flow belongs to the account (the broker and investor of one kind of
// gateway, in one installation), not to one gateway object: a new gateway of
// the account (the trading core's relogin, a new start of the same login)
// takes the flow up again, so its first connection resumes the private topic
// where the last one stopped and what the front published in between (a
// fill made while the core relogged in) arrives once after its login.
// Another account has a flow of its own; a new trading day numbers its
// messages afresh (the library) and empties the delivered trades (at its
// first login).
//
//   CTPAccountFlows::Lease flow = CTPAccountFlows::Instance().Take("CTPTrader", "9999", "u1");
//   api = CreateFtdcTraderApi(flow->Folder().c_str());
//   api->SubscribePrivateTopic(flow->Resumes() ? THOST_TERT_RESUME : THOST_TERT_QUICK);
//   spi = std::make_shared<CTPTraderSpi>(receiver, flow.Shared());
//   ... api->Release(); ...
//   flow = {};                                // given back: the account's next start resumes
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "gateways/ctp/ctp_delivered_trades.h"

class CTPAccountFlow {
 public:
  // A flow in `folder` (a path ending in '/'; "": none) with the delivered
  // trades `delivered` (null: a ledger of its own). No errors.
  explicit CTPAccountFlow(std::string folder = "", std::shared_ptr<CTPDeliveredTrades> delivered = nullptr);
  // Deletes the folder: its files and empty sub-folders, then the folder (a
  // sub-folder that is not empty stays, and the folder with it), unless the
  // flow was replaced because its folder went (a new folder may have its
  // name). Silent: it also runs at the end of the process.
  ~CTPAccountFlow();
  CTPAccountFlow(const CTPAccountFlow&) = delete;
  CTPAccountFlow& operator=(const CTPAccountFlow&) = delete;

  const std::string& Folder() const { return m_folder; }
  // The trades of the trading day the account's connections delivered.
  const std::shared_ptr<CTPDeliveredTrades>& Delivered() const { return m_delivered; }
  // True once a connection of the account logged in with this flow: the
  // library's flow file knows where the private topic stands, so the next
  // connection resumes from there (before it, a connection is quick: only
  // what is published after its login). Any thread.
  bool Resumes() const { return m_resumes; }
  // A login of the account's connection (the broker library's thread).
  void SetResumes() { m_resumes = true; }

 private:
  friend class CTPAccountFlows;

  const std::string m_folder;
  const std::shared_ptr<CTPDeliveredTrades> m_delivered;
  std::atomic<bool> m_resumes{false};
  std::atomic<bool> m_taken{false};       // a running gateway holds it (CTPAccountFlows::Lease)
  std::atomic<bool> m_ownsFolder{true};   // false once replaced: the folder is not its own any more
};

// The flows of the accounts, one per account, kept for the life of the
// process (its end deletes their folders). Its lock makes each call safe from
// any thread; the flows' own state is atomic or locked.
class CTPAccountFlows {
 public:
  // A running gateway's hold on a flow. The account's flow is given back when
  // the lease goes (the flow stays the account's); a flow of its own (see
  // Take) goes with the lease and the connection's call-back object, its
  // folder with it.
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&& other) noexcept;
    ~Lease();

    explicit operator bool() const { return m_flow != nullptr; }
    CTPAccountFlow* operator->() const { return m_flow.get(); }
    const std::shared_ptr<CTPAccountFlow>& Shared() const { return m_flow; }
    // True for the account's flow, false for one of its own.
    bool IsAccounts() const { return m_accounts; }

   private:
    friend class CTPAccountFlows;
    Lease(std::shared_ptr<CTPAccountFlow> flow, bool accounts) : m_flow(std::move(flow)), m_accounts(accounts) {}
    void GiveBack();

    std::shared_ptr<CTPAccountFlow> m_flow;
    bool m_accounts = false;
  };

  // The process's flows (the CTP gateways').
  static CTPAccountFlows& Instance();

  CTPAccountFlows() = default;
  CTPAccountFlows(const CTPAccountFlows&) = delete;
  CTPAccountFlows& operator=(const CTPAccountFlows&) = delete;

  // The flow of `investor` at `broker` for the gateway kind `kind` (its class
  // name: the broker systems bring libraries of their own) in the current
  // installation. The first call for an account makes it with a new flow
  // folder (CreateFlowDir); later ones give the same flow back, its folder,
  // delivered trades and resume state. A flow whose folder is gone gets a new
  // folder and starts quick again (its delivered trades stay). While another
  // gateway holds the account's flow, the lease is a flow of its own (new
  // folder, own delivered trades, quick), as for a first start, with a log
  // line: two connections never share a flow file. A folder that cannot be
  // made is logged (CreateFlowDir) and the start goes on without a flow file
  // (the next Take makes it again). Any thread.
  Lease Take(const std::string& kind, const std::string& broker, const std::string& investor);

 private:
  std::mutex m_lock;
  std::map<std::string, std::shared_ptr<CTPAccountFlow>> m_flows;  // by installation, kind, broker, investor
};
