// The one broker gateway interface. Every connection to a broker (CTP and the
// brokers' systems on the CTP interface, the cloud simulated account, the
// split account, Sharp Point) is a plug-in behind `TradeBaseClass`: commands
// go in as `TradeCommand` through SendCommand, every reply and event comes back
// as one `TradeRspMsg` through the call-back given to SetCallBack.
//
// The call-back runs on the gateway's own threads (the broker library's
// call-back thread) and, for a request that fails at once, on the thread that
// called SendCommand. The message and what its `pData` points at live only
// for the call; the receiver copies what it keeps.
#pragma once

#include <functional>
#include <string>

struct TradeCommand;
struct TradeRspMsg;
struct TradeLoginInfo;
struct InstrumentConfigInfo;

// Receiver of every message of a gateway.
using TradeMsgCallBack = std::function<void(const TradeRspMsg*)>;

// Gateway types, as the trading manager numbers them.
enum TradeGatewayType {
  GATEWAY_SIM_NEW = 0,     // cloud simulated account
  GATEWAY_CTP = 1,         // CTP broker
  GATEWAY_FEN_CANG = 2,    // split account
  GATEWAY_SP = 3,          // Sharp Point
  GATEWAY_RONG_HANG = 4,   // broker system on the CTP interface, own library folder
  GATEWAY_JIN_NIU = 5,     // broker system on the CTP interface, own library folder
};
inline constexpr int kGatewayTypeCount = 6;

// Order result of a gateway: no order was placed.
inline constexpr int kGatewayOrderFailed = -99999999;
// Query result of a gateway: the answer to the previous query of the same kind
// is still arriving, so this one was not sent; ask again later.
inline constexpr int kGatewayQueryBusy = 0;

class TradeBaseClass {
 public:
  TradeBaseClass() = default;
  virtual ~TradeBaseClass() = default;
  TradeBaseClass(const TradeBaseClass&) = delete;
  TradeBaseClass& operator=(const TradeBaseClass&) = delete;

  // Connect with the login's front address, broker id, user id and password
  // and log in; the outcome arrives as messages.
  virtual void Init(const TradeLoginInfo& login) = 0;
  // The same with the login record of the gateway login file ("Hq_Config.ini"
  // beside the program); false when the file, its section or its user is missing.
  virtual bool StartFromConfig() = 0;
  // End the connection and release the broker library's objects.
  virtual void Stop() = 0;
  // Forget cached orders and positions.
  virtual void ClearData() = 0;
  // Execute one command; the result depends on the command.
  virtual int SendCommand(const TradeCommand& command) = 0;
  // The receiver of every message of this gateway (set it before Init).
  virtual void SetCallBack(TradeMsgCallBack callBack) = 0;
  // True while the gateway is logged in.
  virtual bool IsLogin() const = 0;
  // Authenticate the running connection again.
  virtual void Relogin() = 0;

  virtual std::string GetAccountId() const;
  virtual void SetUserName(const std::string& name);
  // Resets the record to its empty state (no gateway fills it).
  virtual void SetLoginInfo(InstrumentConfigInfo& info);
  // Load the client authentication values of a broker from the installation's
  // authentication-code files ("config/testcode.bin", "config/customcode.bin",
  // scrambled lines "broker,product information,auth code,app id"). A broker
  // that is not listed leaves the three values as they were.
  virtual void LoadAuthCode(const std::string& brokerName);

 protected:
  std::string m_strAccountId;
  std::string m_strUserName;
  std::string m_strProductInfo;
  std::string m_strAuthCode;
  std::string m_strAppId;
};
