// The cloud trade server's protocol as the library's cloud trader speaks it:
// command envelopes published on "QrxServer", replies read from
// "QrxServerMsg" and the user's own topic, and the reply state (the logged-in
// flag, the position and entrust lists that several replies fill).
//
// Envelope: {"cmd":11 for a login (commandType 22) else 9,"strCmdDetail":<the
// command text>,"strSenderName":<sender>} in the compact form (members in
// ascending byte order of their keys, no spaces, "\n" after), the command
// text likewise: "commandType", "isToday", "orderRef", "price", "strCode",
// "strExchangeId", "strOrderSysID", "strUserName" (the current user), "vol".
// The peer protocol carries the login password in strCode of the login
// command, in the clear, on a topic every client of the broker may read: the
// broker's user, password and TLS are the only protection (connection
// settings of the library); the library never logs a command text.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "marketdata/instrumentconfig.h"
#include "tradeapi/records.h"

namespace brokerlink {

inline constexpr const char* kCloudCommandTopic = "QrxServer";
inline constexpr const char* kCloudReplyTopic = "QrxServerMsg";

// The command text of `command` with strUserName set to `currentUser`.
std::string Cloud_CommandDetail(const TradeCommand& command, const std::string& currentUser);
// The envelope published for `command`.
std::string Cloud_Envelope(const TradeCommand& command, const std::string& currentUser, const std::string& sender);
// The login (commandType 22, the password in strCode) and logout (19) commands.
TradeCommand Cloud_LoginCommand(const std::string& user, const std::string& password);
TradeCommand Cloud_LogoutCommand(const std::string& user);

// A reply read key by key (a missing key: 0, false, ""); a payload that is
// no JSON object gives a new message (type 0, orderRef -1).
TradeRspMsg Cloud_ReadReply(const std::string& payload);
// The records carried in strMsg (a text that is no JSON object: defaults).
TradeAccountInfo Cloud_ReadAccount(const std::string& text);
InstrumentRateInfo Cloud_ReadCommission(const std::string& text);
InstrumentRateInfo Cloud_ReadMargin(const std::string& text);

// Whether a position opened at `tradeTime` ("YYYY-MM-DD hh:mm:ss") counts as
// today's at `now` (local time): today's date before 16:00 both, or after
// 20:00 both; yesterday's after 15:00 (the night session).
bool Cloud_IsTodayTrade(const std::string& tradeTime, std::time_t now);

// "tcp://host:port" or "host:port" into host and port; false without ":"
// and a port of 1-65535.
bool Cloud_ParseFront(const std::string& front, std::string& host, int& port);

// The reply side of the cloud trader. Thread-safe: commands are sent from
// the engine's threads, replies handled on the network-loop thread.
class CloudReplies {
 public:
  using Deliver = std::function<void(const TradeRspMsg& reply)>;
  using Clock = std::function<std::time_t()>;

  explicit CloudReplies(Clock clock = {});

  void SetCurrentUser(const std::string& user);
  std::string CurrentUser() const;
  bool IsLogin() const;
  // A command is being sent: a position-detail query (8) empties the
  // position list, an order query (9) the entrust list.
  void CommandSent(std::int32_t commandType);
  // One reply payload; `deliver` gets what goes to the engine, with the
  // records attached (valid during the call).
  void Handle(const std::string& payload, const Deliver& deliver);

 private:
  Clock m_clock;
  mutable std::mutex m_lock;
  std::string m_currentUser;
  bool m_logined = false;
  std::vector<PositionDetailRecord> m_positions;
  std::vector<EntrustData> m_entrusts;
};

}  // namespace brokerlink
