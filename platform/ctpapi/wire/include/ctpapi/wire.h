// The line protocol between the CTP-shaped trading library and the simulated
// front (servers/simfront/PROTOCOL.md describes it): one compact JSON object per
// line, UTF-8, ended by "\n". Both sides frame, read and write their lines
// here, so there is one reading of the protocol.
#pragma once

#include <json/value.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ctpwire {

// Longest line either side accepts; a longer one is a protocol error.
inline constexpr std::size_t kMaxLineBytes = 256 * 1024;

// Message keys.
inline constexpr const char* kHello = "hello";   // connection opening, both ways
inline constexpr const char* kReq = "req";       // request name (client -> front)
inline constexpr const char* kCb = "cb";         // call-back name (front -> client)
inline constexpr const char* kBye = "bye";       // front closes the connection, with a reason
inline constexpr const char* kId = "id";         // request id
inline constexpr const char* kLast = "last";     // last call-back of a series
inline constexpr const char* kFields = "f";      // the record, by field name
inline constexpr const char* kRspInfo = "rsp";   // {"ErrorID", "ErrorMsg"}
inline constexpr const char* kSeq = "seq";       // sequence number on the private topic
// Beside a login answer: the private topic's last number when the login was
// answered (where a quick subscription starts).
inline constexpr const char* kPrivateSeq = "privateSeq";

// Collects bytes read from a socket and hands out whole lines.
class LineBuffer {
 public:
  void Append(const char* data, std::size_t size);
  // The next whole line without its "\n" (a "\r" before it is dropped), or
  // nothing when no whole line is there yet. `tooLong` is set when the data
  // holds more than kMaxLineBytes without a line end: the peer is broken.
  std::optional<std::string> NextLine(bool& tooLong);
  // As NextLine, without a copy: the text stays valid until the next call of
  // Append, NextLine or NextLineView.
  std::optional<std::string_view> NextLineView(bool& tooLong);

 private:
  std::string m_data;
  std::size_t m_start = 0;
};

// One line as a JSON object; false with `error` set when it is not one.
bool ParseMessage(std::string_view line, Json::Value& message, std::string& error);
// Compact UTF-8 JSON text of a message, ended by "\n".
std::string FormatMessage(const Json::Value& message);

// Fields that hold passwords or authentication codes.
bool IsSecretField(std::string_view name);
// A copy of a record object with every non-empty secret field replaced by "***".
Json::Value MaskSecrets(const Json::Value& fields);

// "tcp://host:port" (also "host:port") into host and port; false when it
// does not read.
bool ParseFrontAddress(std::string_view address, std::string& host, int& port);

// Write all of `data` to a socket (no SIGPIPE); false when the connection failed.
bool SendAll(int fd, std::string_view data);

// A TCP connection to host:port, waiting at most `timeout` for it and giving
// up early when `wakeFd` becomes readable; the socket (blocking, TCP_NODELAY,
// writes that give up after 5 s) or -1 with errno telling why the last
// address failed (ECONNREFUSED: nothing listens there; ETIMEDOUT: no answer
// within `timeout`; EINTR: woken; EHOSTUNREACH for a name that does not resolve).
int ConnectTcp(const std::string& host, int port, int wakeFd, std::chrono::milliseconds timeout);

}  // namespace ctpwire
