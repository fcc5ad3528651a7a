// The registry of the copy-trading program's accounts: the main account
// (the one that places the follow orders, under the program user's id) and
// the followed accounts (futures accounts under their CTP id, platform
// accounts under their platform id), each logged in through a CTP gateway of
// its own. It handles every gateway message except fills (the follow engine's,
// through `onTrade`) and makes the rows the main window shows.
//
// Threads and locks. The window thread calls the Qry_* operations; every
// gateway calls Trade_CallBack1 on its own thread; the account worker (Start)
// stores funds answers and sends the queries scheduled after an order answer.
// The registry lock guards the entries, the id map and the main-account key;
// the account-queue lock the funds answers not yet stored (taken after the
// registry lock, never before); the order-list lock the order lists (never
// held with the registry lock). No lock is held while a gateway is called
// (Init, SendCommand, Stop): a gateway may answer on the calling thread, and
// a call-back never waits for the window. A binding is fetched before the
// lock is taken. Passwords are never logged.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gateways/tradebase.h"
#include "mirrordesk/logic/follow_records.h"
#include "tradeapi/records.h"

struct UserLoginInfo {
  bool bLogin = false;
  bool bLogout = false;
  bool bFundsUpdated = false;
  bool bPositionsUpdated = false;
  bool bError = false;
  std::string strQrxUserId;
  std::string strRealUserId;
  std::string strPwd;  // only for logging the gateway in; never logged
  std::string strFront;
  std::string strBroker;
  std::string strLastMsg;
  std::int64_t tLogoutTime = 0;
  std::vector<PositionDetailRecord> positions;
  TradeAccountInfo funds;
  std::shared_ptr<TradeBaseClass> gateway;
  bool bPause = true;
  UserRow tDtarySet;
  AccountRow row;
};

// One merged position row: code, name, "多"/"空", lots, today's, earlier
// lots, average open price, average position price.
struct PositionRow {
  std::string strCode, strName, strSide;
  int vol = 0, todayVol = 0, ydVol = 0;
  double sumOpen = 0, sumPosition = 0;
  std::string strOpenAvg, strPositionAvg;
};

// The accounts of one list: ids, paused flags and login flags, in key order.
struct UserListData {
  std::vector<std::string> ids;
  std::vector<bool> paused;
  std::vector<bool> loggedIn;
  std::vector<std::string> messages;  // each one's last broker text
};

// The upper-case initial (A-Z) of a name's first character: its pinyin
// initial for a Chinese character of the common set, the letter itself for a
// Latin letter; "" for anything else.
std::string Str_GetPinyinInitial(const std::string& utf8);

// Seconds since 1970 and a monotonic clock in milliseconds: the clocks the
// registry and the follow engine use unless given others.
std::int64_t Mirrordesk_Now();
std::int64_t Mirrordesk_SteadyMs();

// The server list's first trading server ("jyiplist") of a company: its
// address and broker id; false when the company has none.
bool Mirrordesk_TradeServer(const std::string& company, std::string& front, std::string& broker);
// The companies of the server list, in its order.
std::vector<std::string> Mirrordesk_CompanyNames();

class CAccountRegistry {
 public:
  struct Services {
    // A new CTP gateway.
    std::function<std::unique_ptr<TradeBaseClass>()> makeGateway;
    // Item 1 (front) and item 2 (broker) of a company's trading servers; false: none.
    std::function<bool(const std::string& company, std::string& front, std::string& broker)> tradeServer;
    // The binding of a platform account (the server data's Qry_GetBindAccount).
    std::function<bool(const std::string& qrxId, std::string& ctpId, std::string& server)> bindAccount;
    // The database: a row stored, a row removed.
    std::function<int(const UserRow& row, bool paused)> addRecord;
    std::function<int(const std::string& key)> delRecord;
    // The companies of the server list.
    std::function<std::vector<std::string>()> companyNames;
    // A contract's name and price decimals (false: unknown).
    std::function<bool(const std::string& code, std::string& name, int& decimals)> codeInfo;
    // A fill of an account (MSG_TRADER), with its key: the follow engine's.
    std::function<void(const std::string& key, const TradeRspMsg& msg)> onTrade;
    // An order message (5 to 8, 21, 38) of an account, with its key.
    std::function<void(const std::string& key, const TradeRspMsg& msg)> onOrderMessage;
    std::function<void(const char* function, const std::string& line)> log;
    std::function<std::int64_t()> now;                  // seconds since 1970
    std::function<std::int64_t()> steadyMs;             // a monotonic clock in ms
    std::atomic<bool>* listRefresh = nullptr;
    std::atomic<bool>* detailRefresh = nullptr;
  };

  CAccountRegistry(Services services, std::string programUserId);
  ~CAccountRegistry();
  CAccountRegistry(const CAccountRegistry&) = delete;
  CAccountRegistry& operator=(const CAccountRegistry&) = delete;

  // The account worker: funds answers stored, scheduled queries sent.
  void Start();
  // Wakes and joins it; then stops every gateway (no call-back runs afterwards).
  void Stop();

  void Qry_StartMainTrade(const std::string& front, const std::string& broker, const std::string& userId,
                          const std::string& password);
  bool Qry_AddUser(const UserRow& row, bool insert);
  std::string Qry_StartRealTrade(const std::string& qrxId, const std::string& front, const std::string& broker,
                                 const std::string& userId, const std::string& password);
  void Qry_Relogin(const std::string& key);
  void Qry_DelUser(const std::string& key);
  void Qry_SetPause(const std::string& key, bool pause);
  void Qry_SetPauseQuarrixUsers(bool pause);
  void Qry_SetPauseFutureUsers(bool pause);
  bool Qry_IsLogin(const std::string& key) const;
  bool Qry_IsLoginByRealId(const std::string& ctpId) const;
  // 6 account, 8 position details, 9 orders; only to a logged-in account.
  int Qry_SendCommand(int type, const std::string& key);
  void Qry_UpdateUserRow(const std::string& key);
  void Qry_GetUserRows(std::vector<AccountRow>& rows) const;
  void Qry_GetUserLists(UserListData& quarrix, UserListData& futures) const;
  void Qry_GetPositionRows(std::vector<PositionRow>& rows, const std::string& key) const;
  bool Qry_GetCompanyGroups(std::map<std::string, std::vector<std::string>>& groups) const;

  // Every message of every gateway.
  void Trade_CallBack1(const TradeRspMsg& msg);

  // The main-account key (the program user's id once the main account was started).
  std::string MainKey() const;
  bool MainLoggedIn() const;
  const std::string& ProgramUserId() const { return m_programUserId; }
  // A copy of an entry's state without its gateway (false: no such key).
  bool Entry(const std::string& key, UserLoginInfo& out) const;
  // The entry's follow rules replaced (the account dialog's modify).
  bool SetUserRow(const std::string& key, const UserRow& row);
  std::vector<EntrustData> OrderList(const std::string& key) const;
  // A command through the main account's gateway; `sent` false when it has none.
  int Qry_SendMainCommand(const TradeCommand& command, bool& sent);
  // The keys of the followed accounts, in key order.
  std::vector<std::string> FollowedKeys() const;
  // The main account's gateway stopped and its entry's login cleared.
  void CloseMainTrade();

 private:
  struct Started {
    std::shared_ptr<TradeBaseClass> gateway;
    TradeLoginInfo login;
    std::string key;
    bool fresh = false;  // the gateway was made for this start
  };
  struct Scheduled {
    std::int64_t dueMs = 0;
    int type = 0;
    std::string key;
  };
  Started StartRealTradeLocked(const std::string& qrxId, const std::string& front, const std::string& broker,
                               const std::string& userId, const std::string& password);
  void Launch(Started& s, bool setCallBack);
  std::string KeyOf(const std::string& ctpId) const;
  UserLoginInfo& EntryLocked(const std::string& key);
  void UpdateRowLocked(UserLoginInfo& e, const std::string& key);
  void Log(const char* function, const std::string& line) const;
  void Raise(std::atomic<bool>* flag) const;
  void Schedule(int type, const std::string& key, std::int64_t delayMs);
  void Worker();

  Services m_s;
  std::string m_programUserId;
  mutable std::mutex m_registryLock;
  std::map<std::string, UserLoginInfo> m_userLoginInfo;
  std::map<std::string, std::string> m_idMap;
  std::string m_mainKey;

  mutable std::mutex m_orderLock;
  std::map<std::string, std::vector<EntrustData>> m_orderLists;

  std::mutex m_queueLock;
  std::condition_variable m_wake;
  std::deque<std::pair<std::string, TradeAccountInfo>> m_accountQueue;
  std::vector<Scheduled> m_scheduled;
  bool m_stop = false;
  std::thread m_worker;
};
