/*
 * Cuts received bytes into lines, converts lines to and from JSON objects, hides secrets in
 * records, and opens and writes TCP sockets. Incoming bytes pass through LineBuffer and then
 * ParseMessage; outgoing messages pass through FormatMessage and then SendAll. Only LineBuffer
 * keeps state between calls, and it takes no lock, so threads sharing one must do their own
 * locking.
 */
#include "ctpapi/wire.h"

#include "platform/json.h"

#include <fcntl.h>
#include <json/writer.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>

namespace ctpwire {

void LineBuffer::Append(const char* data, std::size_t size) {
  if (m_start == m_data.size()) {  // every line handed out: start again at the front
    m_data.clear();
    m_start = 0;
  }
  m_data.append(data, size);
}

// An empty result means either "not yet" or "too long", and only the flag tells them apart. An
// overlong line is not consumed, so later calls report it again.
std::optional<std::string_view> LineBuffer::NextLineView(bool& tooLong) {
  tooLong = false;
  const std::size_t end = m_data.find('\n', m_start);
  if (end == std::string::npos) {
    if (m_data.size() - m_start > kMaxLineBytes) tooLong = true;
    // Keep the buffer from growing with consumed lines.
    if (m_start > 0 && m_start * 2 >= m_data.size()) {
      // Moving the tail only once at least half the buffer is consumed keeps the copying low: with
      // 9 of 13 bytes consumed, the remaining 4 move to the front. This path returns no view, so
      // only views from earlier calls become invalid.
      m_data.erase(0, m_start);
      m_start = 0;
    }
    return std::nullopt;
  }
  if (end - m_start > kMaxLineBytes) {
    tooLong = true;
    return std::nullopt;
  }
  std::size_t stop = end;
  // The first test keeps an empty line at the very start of the buffer from reading before it.
  if (stop > m_start && m_data[stop - 1] == '\r') --stop;
  const std::string_view line(m_data.data() + m_start, stop - m_start);
  m_start = end + 1;
  return line;
}

std::optional<std::string> LineBuffer::NextLine(bool& tooLong) {
  const auto line = NextLineView(tooLong);
  if (!line) return std::nullopt;
  return std::string(*line);
}

bool ParseMessage(std::string_view line, Json::Value& message, std::string& error) {
  plat::JsonReadOptions options;
  options.strict = true;
  return plat::ParseJsonObject(line, message, &error, options);
}

std::string FormatMessage(const Json::Value& message) {
  // Without indentation the writer puts everything on one line, and line breaks inside strings are
  // escaped, so the only "\n" is the one added at the end.
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, message) + "\n";
}

// Names match exactly, including the capital W of BankPassWord. A new secret field must be added
// here, or MaskSecrets copies it in clear.
bool IsSecretField(std::string_view name) {
  return name == "Password" || name == "OldPassword" || name == "NewPassword" ||
         name == "BankPassWord" || name == "AuthCode";
}

// Looks only at the top level, so pass the record itself and not the message around it. A secret
// that is not a string is masked too.
Json::Value MaskSecrets(const Json::Value& fields) {
  if (!fields.isObject()) return fields;
  Json::Value masked = fields;
  for (const auto& name : fields.getMemberNames()) {
    if (!IsSecretField(name)) continue;
    const Json::Value& v = fields[name];
    if (v.isString() && v.asString().empty()) continue;
    masked[name] = "***";
  }
  return masked;
}

bool ParseFrontAddress(std::string_view address, std::string& host, int& port) {
  constexpr std::string_view kScheme = "tcp://";
  if (address.substr(0, kScheme.size()) == kScheme) address.remove_prefix(kScheme.size());
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  // The last colon splits off the port, since an IPv6 host has colons of its own: [::1]:5000 gives
  // [::1] and 5000, and the brackets are then removed.
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view h = address.substr(0, colon);
  const std::string_view p = address.substr(colon + 1);
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  int value = 0;
  // from_chars stops at the first character that is no digit, so the end pointer must be checked
  // as well: 12x reads as 12 with x left over.
  const auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
  if (ec != std::errc() || ptr != p.data() + p.size() || value <= 0 || value > 65535) return false;
  host.assign(h);
  port = value;
  return true;
}

// One send may take only part of the data, hence the loop. After false, part of a line may already
// be out, so the connection cannot carry further messages.
bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int ConnectTcp(const std::string& host, int port, int wakeFd, std::chrono::milliseconds timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // getaddrinfo returns its own error codes, so errno is set by hand.
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    errno = EHOSTUNREACH;
    return -1;
  }
  int result = -1;
  int why = EHOSTUNREACH;  // errno of the last address that failed
  for (addrinfo* a = found; a && result < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      why = errno;
      continue;
    }
    bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    why = connected ? 0 : errno;
    bool woken = false;
    if (!connected && why == EINPROGRESS) {
      // Assumed in advance: it stands if poll runs out of time, and is replaced once the outcome
      // is known.
      why = ETIMEDOUT;
      pollfd p[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
      if (::poll(p, wakeFd >= 0 ? 2 : 1, static_cast<int>(timeout.count())) > 0) {
        // A wake-up wins even if the connection completed at the same moment. Without a wakeFd the
        // second entry is not polled and its revents stays 0.
        woken = p[1].revents & POLLIN;
        if (woken) why = EINTR;
        if (!woken && (p[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
          int error = 0;
          socklen_t len = sizeof error;
          // A writable socket only means that the attempt has ended; SO_ERROR tells whether it
          // succeeded.
          connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
          if (!connected) why = error ? error : errno;
        }
      }
    }
    if (!connected) {
      ::close(fd);
      if (woken) break;
      continue;
    }
    // Blocking from here on: the reader polls, writers may wait a little.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval sendLimit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    result = fd;
  }
  ::freeaddrinfo(found);
  // Set last, because the clean-up calls above may change errno.
  if (result < 0) errno = why;
  return result;
}

}  // namespace ctpwire
