// The line protocol's framing, reading and masking.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "ctpapi/wire.h"

namespace {

// A line cut between two chunks waits in the buffer for its end: {"b" gives nothing after the
// first Append and {"b":2} after the second. The doubled "\n" yields an empty line, which is a
// value and not the same as no line.
TEST(CtpWire, LinesArriveWholeWhateverTheChunks) {
  ctpwire::LineBuffer buffer;
  bool tooLong = false;
  const std::string first = "{\"a\":1}\r\n{\"b\"", second = ":2}\n\n";
  buffer.Append(first.data(), first.size());
  EXPECT_EQ(buffer.NextLine(tooLong).value_or("-"), "{\"a\":1}");
  EXPECT_FALSE(buffer.NextLine(tooLong).has_value());
  buffer.Append(second.data(), second.size());
  EXPECT_EQ(buffer.NextLine(tooLong).value_or("-"), "{\"b\":2}");
  EXPECT_EQ(buffer.NextLine(tooLong).value_or("-"), "");
  EXPECT_FALSE(buffer.NextLine(tooLong).has_value());
  // Each call resets the flag, so this checks the last call alone.
  EXPECT_FALSE(tooLong);

  // One byte over the limit with no line end; exactly kMaxLineBytes would still count as an
  // unfinished line.
  const std::string huge(ctpwire::kMaxLineBytes + 1, 'x');
  buffer.Append(huge.data(), huge.size());
  EXPECT_FALSE(buffer.NextLine(tooLong).has_value());
  EXPECT_TRUE(tooLong);
}

// Each view is compared before the next call on the buffer, since that call may move or drop the
// text it points to.
TEST(CtpWire, LineViewsReadAsTheLinesDo) {
  ctpwire::LineBuffer buffer;
  bool tooLong = false;
  const std::string first = "{\"a\":1}\r\n{\"b\"", second = ":2}\n\nrest";
  buffer.Append(first.data(), first.size());
  EXPECT_EQ(buffer.NextLineView(tooLong).value_or("-"), "{\"a\":1}");
  EXPECT_FALSE(buffer.NextLineView(tooLong).has_value());
  buffer.Append(second.data(), second.size());
  const auto line = buffer.NextLineView(tooLong);
  EXPECT_EQ(line.value_or("-"), "{\"b\":2}");
  EXPECT_EQ(buffer.NextLineView(tooLong).value_or("-"), "");
  EXPECT_FALSE(buffer.NextLineView(tooLong).has_value());
  // Every line handed out: the next data starts the buffer again.
  const std::string third = "\n{\"c\":3}\n";
  // The leftover "rest" becomes a whole line only through this leading "\n". Views and copies can
  // be mixed afterwards because both advance the same position.
  buffer.Append(third.data(), third.size());
  EXPECT_EQ(buffer.NextLineView(tooLong).value_or("-"), "rest");
  EXPECT_EQ(buffer.NextLine(tooLong).value_or("-"), "{\"c\":3}");
  EXPECT_FALSE(buffer.NextLineView(tooLong).has_value());
  buffer.Append("x\n", 2);
  EXPECT_EQ(buffer.NextLineView(tooLong).value_or("-"), "x");
  EXPECT_FALSE(tooLong);
}

TEST(CtpWire, OnlyJsonObjectsAreMessages) {
  Json::Value m;
  std::string error;
  EXPECT_TRUE(ctpwire::ParseMessage(R"({"req":"ReqQryOrder","id":1})", m, error));
  EXPECT_EQ(m["req"].asString(), "ReqQryOrder");
  // In turn: no text, an array, a bare string, a missing brace, text after the object, a name
  // given twice.
  for (const char* bad : {"", "[1]", "\"text\"", "{\"a\":1", "{\"a\":1}x", "{\"a\":1,\"a\":2}"}) {
    // Cleared so that the previous input's message cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(ctpwire::ParseMessage(bad, m, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(CtpWire, SecretsAreMasked) {
  Json::Value f;
  f["UserID"] = "u1";
  f["Password"] = "s3cret";
  f["OldPassword"] = "old";
  f["NewPassword"] = "new";
  f["BankPassWord"] = "bank";
  f["AuthCode"] = "0123456789abcdef";
  f["AppID"] = "app";
  f["Password"] = "s3cret";
  const Json::Value masked = ctpwire::MaskSecrets(f);
  for (const char* key : {"Password", "OldPassword", "NewPassword", "BankPassWord", "AuthCode"})
    EXPECT_EQ(masked[key].asString(), "***") << key;
  EXPECT_EQ(masked["UserID"].asString(), "u1");
  EXPECT_EQ(masked["AppID"].asString(), "app");
  // An empty secret stays empty, so a masked record still shows that none was given.
  Json::Value empty;
  empty["Password"] = "";
  EXPECT_EQ(ctpwire::MaskSecrets(empty)["Password"].asString(), "");
}

// Ports 0 and 65536 lie just outside the accepted range, 12x has text after the number, and :41205
// has no host. Host and port are compared only for accepted addresses, as a refused one leaves
// them untouched.
TEST(CtpWire, FrontAddresses) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"tcp://127.0.0.1:41205", true, "127.0.0.1", 41205},
      {"127.0.0.1:41205", true, "127.0.0.1", 41205},
      {"tcp://front.example:1/", true, "front.example", 1},
      {"tcp://[::1]:5000", true, "::1", 5000},
      {"tcp://127.0.0.1", false, "", 0},
      {"tcp://127.0.0.1:0", false, "", 0},
      {"tcp://127.0.0.1:65536", false, "", 0},
      {"tcp://127.0.0.1:12x", false, "", 0},
      {":41205", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(ctpwire::ParseFrontAddress(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST(CtpWire, AFailedConnectionSaysWhy) {
  // A port of a socket that is bound but does not listen: nothing answers there.
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port lets the kernel choose a free one, which getsockname reads back in network
  // byte order. The socket stays open during the attempt so that the port remains taken.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &len);
  errno = 0;
  EXPECT_EQ(ctpwire::ConnectTcp("127.0.0.1", ntohs(addr.sin_port), -1, std::chrono::seconds(2)), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  ::close(holder);
}

}  // namespace
