// brokerlink-cli's parts beside main.cpp: the quotes command and the text helpers both use.
#pragma once

#include <iconv.h>

#include <string>
#include <vector>

namespace brokerlink_cli {

// The library's GBK texts as UTF-8 for the terminal.
inline std::string Utf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  std::string out(gbk.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char* to = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return gbk;
  out.resize(out.size() - outLeft);
  return out;
}

// "tcp://HOST:PORT" with a decimal port.
inline bool IsFront(const std::string& front) {
  if (front.rfind("tcp://", 0) != 0) return false;
  const size_t colon = front.rfind(':');
  if (colon <= 5 || colon + 1 >= front.size()) return false;
  return front.find_first_not_of("0123456789", colon + 1) == std::string::npos;
}

// brokerlink-cli quotes ... (args[0] is "quotes"); the exit status.
int RunQuotes(const std::vector<std::string>& args);

}  // namespace brokerlink_cli
