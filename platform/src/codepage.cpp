#include "platform/codepage.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include <iconv.h>

namespace plat {
namespace {

const char* IconvName(int codePage) {
  switch (codePage) {
    case 0:
    case 65001: return "UTF-8";
    case 936: return "CP936";
    case 54936: return "GB18030";
    case 950: return "BIG5";
    case 1200: return "UTF-16LE";
    default: return nullptr;
  }
}

// One converter per (from, to) pair and thread: iconv_t objects carry state
// and are not safe to share between threads.
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& [key, cd] : m_cds) iconv_close(cd);
  }
  iconv_t get(const char* from, const char* to) {
    auto key = std::make_pair(std::string(from), std::string(to));
    auto it = m_cds.find(key);
    if (it != m_cds.end()) {
      iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // reset shift state
      return it->second;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    m_cds.emplace(std::move(key), cd);
    return cd;
  }

 private:
  std::map<std::pair<std::string, std::string>, iconv_t> m_cds;
};

thread_local IconvCache t_cache;

// Convert `in` with the converter; on an unreadable or unmappable unit write
// `replacement` and skip `skip` input bytes.
std::string Run(iconv_t cd, std::string_view in, std::string_view replacement, size_t skip) {
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
    if (dstLeft < replacement.size()) {
      const size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2 + replacement.size());
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    std::memcpy(dst, replacement.data(), replacement.size());
    dst += replacement.size();
    dstLeft -= replacement.size();
    const size_t step = std::min(skip, srcLeft);
    src += step;
    srcLeft -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

}  // namespace

bool IsKnownCodePage(int codePage) { return IconvName(codePage) != nullptr; }

char32_t NextUtf8CodePoint(std::string_view s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  size_t len;
  uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    ++i;
    return kBadUtf8;
  }
  if (i + len > s.size()) {
    ++i;
    return kBadUtf8;
  }
  for (size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return kBadUtf8;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kBadUtf8;
  }
  i += len;
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (NextUtf8CodePoint(s, i) == kBadUtf8) return false;
  }
  return true;
}

std::u16string DecodeToUtf16(std::string_view text, int codePage) {
  const char* name = IconvName(codePage);
  if (!name || text.empty()) return {};
  iconv_t cd = t_cache.get(name, "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  static constexpr char kReplacement[] = {'\xFD', '\xFF'};  // U+FFFD little endian
  const std::string bytes = Run(cd, text, std::string_view(kReplacement, 2), 1);
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::string EncodeFromUtf16(std::u16string_view text, int codePage) {
  const char* name = IconvName(codePage);
  if (!name || text.empty()) return {};
  iconv_t cd = t_cache.get("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return Run(cd, bytes, "?", 2);
}

std::string ConvertCodePage(std::string_view text, int fromCodePage, int toCodePage) {
  const char* from = IconvName(fromCodePage);
  const char* to = IconvName(toCodePage);
  if (!from || !to || text.empty()) return {};
  if (std::strcmp(from, to) == 0 && (std::strcmp(from, "UTF-8") != 0 || IsValidUtf8(text))) {
    return std::string(text);
  }
  return EncodeFromUtf16(DecodeToUtf16(text, fromCodePage), toCodePage);
}

}  // namespace plat
