// The strategy container: header, scrambled payload and zlib stream.
//
// The payload is scrambled and compressed over its known length (marker,
// password and text), never up to its first zero byte: a text byte equal to
// its key byte scrambles to zero, and everything after it would be lost.
#include "documents/strategy_container.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "foundation/scramble.h"
#include "foundation/text.h"
#include "platform/fileio.h"

namespace {

constexpr char kMagic[] = "Vrnq v2.00";
constexpr std::size_t kOffPasswordFlag = 30, kOffPlainSize = 32, kOffCompressedSize = 36,
                      kOffSample = 40, kSampleSize = 20;

std::uint32_t ReadU32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

void WriteU32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::size_t PaddedSize(std::size_t textLength) {
  return textLength < 1024 ? 1024 : textLength + 1024;
}

// The bytes in use (marker, password, text) of an inflated scrambled payload:
// the writer compresses twice their length (at most 1024 bytes) for fewer than
// 1024, else exactly them. 1024 inflated bytes are 1024 in use when the plain
// size says the text has 1024 bytes or more, else the bytes up to the last
// non-zero one (at least 512).
std::size_t UsedLength(const std::string& inflated, std::uint32_t plain) {
  const std::size_t n = inflated.size();
  if (n < 1024) return (n + 1) / 2;
  if (n > 1024) return n;
  const unsigned char marker = static_cast<unsigned char>(inflated[0] ^ Formula_GetScrambleKey()[0]);
  const std::size_t password = marker == 1 || marker < '0' ? 0 : std::min<std::size_t>(marker - '0', 30);
  if (plain >= 2048 + 1 + password) return 1024;
  std::size_t last = inflated.find_last_not_of('\0');
  return std::max<std::size_t>(512, last == std::string::npos ? 0 : last + 1);
}

}  // namespace

namespace {

// Runs a zlib call (compress or uncompress) into a work area of room + 2
// bytes, the limit given to zlib; `capacity` becomes the produced length (room
// + 2 when zlib fails) and the result is -4 when that exceeds the room.
template <class ZlibCall>
int RunZlib(ZlibCall call, std::string_view input, std::string& output, std::size_t& capacity) {
  std::string work(capacity + 2, '\0');
  uLongf produced = work.size();
  const int rc = call(reinterpret_cast<Bytef*>(work.data()), &produced,
                      reinterpret_cast<const Bytef*>(input.data()), input.size());
  if (rc == Z_MEM_ERROR) return kContainerCompressFailed;
  const std::size_t got = rc == Z_OK ? produced : capacity + 2;
  const std::size_t room = capacity;
  capacity = got;
  if (got > room) return kContainerCompressFailed;
  output.assign(work.data(), got);
  return kContainerOk;
}

}  // namespace

int Formula_CompressBuffer(std::string_view buffer, std::size_t length, std::string& output,
                           std::size_t& capacity) {
  const std::size_t input = length < 1024 ? std::min<std::size_t>(2 * length, 1024) : length;
  if (input > buffer.size()) return kContainerCompressFailed;
  return RunZlib([](Bytef* d, uLongf* n, const Bytef* s, uLong len) { return compress(d, n, s, len); },
                 buffer.substr(0, input), output, capacity);
}

int Formula_UncompressBuffer(std::string_view source, std::string& output, std::size_t& capacity) {
  return RunZlib([](Bytef* d, uLongf* n, const Bytef* s, uLong len) { return uncompress(d, n, s, len); },
                 source, output, capacity);
}

int Formula_WriteScriptFile(std::string_view text, std::string_view password, const std::string& path) {
  if (password.size() > kContainerMaxPassword) return kContainerPasswordTooLong;
  const std::size_t padded = PaddedSize(text.size());
  std::string buffer(padded + 32, '\0');
  buffer[0] = password.empty() ? char{1} : static_cast<char>('0' + password.size());
  std::memcpy(buffer.data() + 1, password.data(), password.size());
  std::memcpy(buffer.data() + 1 + password.size(), text.data(), text.size());
  const std::size_t used = 1 + password.size() + text.size();
  std::string scrambled;
  Formula_Enciphering(buffer.data(), used, scrambled);
  std::memcpy(buffer.data(), scrambled.data(), used);
  Str_SecureClear(scrambled);

  std::string compressed;
  std::size_t capacity = padded + 32;
  const int rc = Formula_CompressBuffer(buffer, used, compressed, capacity);
  Str_SecureClear(buffer);
  if (rc != kContainerOk) return rc;

  std::string file(kContainerHeaderSize, '\0');
  std::memcpy(file.data(), kMagic, sizeof kMagic);  // with its zero byte
  file[kOffPasswordFlag] = password.empty() ? 0 : 1;
  WriteU32(file.data() + kOffPlainSize, static_cast<std::uint32_t>(padded + 1 + password.size()));
  WriteU32(file.data() + kOffCompressedSize, static_cast<std::uint32_t>(compressed.size()));
  for (std::size_t i = 0; i < kSampleSize && 5 + i < compressed.size(); ++i)
    file[kOffSample + i] = compressed[5 + i];
  file += compressed;
  return plat::WriteFileAtomic(path, file) ? kContainerOk : kContainerFailed;
}

int Formula_GetScriptFileSize(const std::string& path) {
  bool cut = false;
  std::string why;
  auto head = plat::ReadDataFileHead(path, kContainerHeaderSize, cut, why);
  if (!head || head->empty()) return kContainerFailed;
  head->resize(kContainerHeaderSize, '\0');
  const std::uint32_t plain = ReadU32(head->data() + kOffPlainSize);
  if (plain > kContainerMaxPlainSize) return kContainerFailed;
  return static_cast<int>(plain + 30);
}

int Formula_ReadScriptFile(std::string& text, std::size_t capacity, std::string& password,
                           const std::string& path) {
  // A stream that inflates to at most 64 MiB is never much longer than that.
  constexpr std::uint64_t kMaxFile = kContainerHeaderSize + kContainerMaxPlainSize + (1u << 20);
  auto file = plat::ReadWholeFile(path, kMaxFile);
  if (!file || file->empty()) return kContainerFailed;
  std::string header = file->substr(0, kContainerHeaderSize);
  header.resize(kContainerHeaderSize, '\0');
  const bool scrambled = std::strcmp(header.c_str(), kMagic) == 0;
  const std::uint32_t plain = ReadU32(header.data() + kOffPlainSize);
  const std::uint32_t packed = ReadU32(header.data() + kOffCompressedSize);
  // Sizes are checked before anything is allocated for them.
  if (file->size() <= kContainerHeaderSize || plain > kContainerMaxPlainSize) return kContainerFailed;
  if (packed == 0 || packed > file->size() - kContainerHeaderSize) return kContainerFailed;

  std::string inflated;
  std::size_t length = std::size_t{plain} + 2;
  if (Formula_UncompressBuffer(std::string_view(*file).substr(kContainerHeaderSize, packed), inflated,
                               length) != kContainerOk) {
    return kContainerFailed;
  }
  if (scrambled && !inflated.empty()) {
    // Only the bytes in use were scrambled; the zero tail stays zero.
    const std::size_t used = UsedLength(inflated, plain);
    std::string plainBytes;
    Formula_Deciphering(inflated.data(), used, plainBytes);
    std::memcpy(inflated.data(), plainBytes.data(), used);
    std::fill(inflated.begin() + used, inflated.end(), '\0');
    Str_SecureClear(plainBytes);
  }
  if (length >= capacity || inflated.empty()) {
    Str_SecureClear(inflated);
    return kContainerFailed;
  }
  const unsigned char marker = static_cast<unsigned char>(inflated[0]);
  std::size_t start = 1;
  if (marker != 1) {
    if (marker < '0') {  // no writer makes one: a damaged payload
      Str_SecureClear(inflated);
      return kContainerFailed;
    }
    const std::size_t width = std::min<std::size_t>(marker - '0', kContainerMaxPassword);
    if (1 + width > inflated.size()) {
      Str_SecureClear(inflated);
      return kContainerFailed;
    }
    password.assign(inflated, 1, width);
    start = 1 + width;
  }
  const std::size_t end = inflated.find('\0', start);
  text.assign(inflated, start, end == std::string::npos ? std::string::npos : end - start);
  Str_SecureClear(inflated);
  return static_cast<int>(length);
}

int StrategyContainer::Write(const std::string& path, const std::string& text, const std::string& password) {
  std::string gbkPassword = Str_Utf8ToGbk(password);
  const int rc = Formula_WriteScriptFile(Str_Utf8ToGbk(text), gbkPassword, path);
  Str_SecureClear(gbkPassword);
  return rc;
}

bool StrategyContainer::Read(const std::string& path, std::string& text, std::string& password) {
  const int size = Formula_GetScriptFileSize(path);
  if (size < 0) return false;
  std::string raw, rawPassword;
  if (Formula_ReadScriptFile(raw, static_cast<std::size_t>(size), rawPassword, path) < 0) return false;
  text = Str_ToInternal(raw);
  if (!rawPassword.empty()) password = Str_ToInternal(rawPassword);
  Str_SecureClear(rawPassword);
  return true;
}
