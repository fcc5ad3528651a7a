// Byte scrambler and zlib/gzip helpers.
#include "foundation/scramble.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "foundation/install.h"
#include "foundation/zipdir.h"
#include "netlog.h"
#include "platform/ini.h"

namespace {

// "a,b,c,d,e" with each number 0-255 (decimal or 0x-hex).
bool ParseKey(const std::string& text, ScrambleKey& key) {
  std::stringstream in(text);
  std::string part;
  std::size_t n = 0;
  while (std::getline(in, part, ',')) {
    // Stops a surplus number before it would be written past the end of the key.
    if (n >= key.size()) return false;
    try {
      std::size_t used = 0;
      // Base 0 lets the prefix choose the number system: "0x1F" is 31, and a leading zero means
      // octal, so "010" is 8. An empty or non-numeric part throws and is caught below.
      const unsigned long v = std::stoul(part, &used, 0);
      while (used < part.size() && (part[used] == ' ' || part[used] == '\t')) ++used;
      // Anything but blanks behind the number fails the whole key, so "12x" is not taken as 12.
      if (used != part.size() || v > 255) return false;
      key[n++] = static_cast<std::uint8_t>(v);
    } catch (const std::exception&) {
      return false;
    }
  }
  // Too few numbers fail here; the caller then falls back to the complete default key and never
  // uses a half-filled one.
  return n == key.size();
}

}  // namespace

ScrambleKey Formula_GetScrambleKey() {
  const std::string text =
      plat::ReadIniValue(File_GetInstallDir() + "config/config.ini", "Scramble", "Key");
  if (text.empty()) return kDefaultScrambleKey;
  ScrambleKey key{};
  if (!ParseKey(text, key)) {
    foundation_detail::LogLine("Formula_GetScrambleKey",
                               "config.ini [Scramble] Key is not five numbers 0-255, default key used");
    return kDefaultScrambleKey;
  }
  return key;
}

// XORs each byte with the key byte at its position, starting the key over when it runs out.
// Applying the same key twice restores the input: 0x41 with key byte 0x03 gives 0x42, and 0x42
// with 0x03 gives 0x41 again.
std::string Formula_Scramble(std::string_view data, const ScrambleKey& key) {
  std::string out(data.size(), '\0');
  for (std::size_t i = 0; i < data.size(); ++i)
    out[i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^ key[i % key.size()]);
  return out;
}

// The key is read from the configuration on each call, so data scrambled before a key change no
// longer unscrambles after it. A null pointer leaves `out` as it was.
bool Formula_Enciphering(const char* data, std::size_t length, std::string& out) {
  if (!data) return false;
  out = Formula_Scramble(std::string_view(data, length), Formula_GetScrambleKey());
  return true;
}

bool Formula_Deciphering(const char* data, std::size_t length, std::string& out) {
  if (!data) return false;
  out = Formula_Scramble(std::string_view(data, length), Formula_GetScrambleKey());
  return true;
}

int File_GunzipFile(const std::string& target, const std::string& source) {
  return File_GunzipFile(target, source, File_MaxUnpackedBytes());
}

int File_GunzipFile(const std::string& target, const std::string& source, std::uint64_t maxBytes) {
  gzFile in = gzopen(source.c_str(), "rb");
  if (!in) return -1;
  // Unpacks beside the target and renames at the end, so an existing target is replaced only by a
  // complete file.
  const std::string temp = target + ".unpack";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    gzclose(in);
    return -1;
  }
  int result = 0;
  std::uint64_t unpacked = 0;
  std::vector<char> buffer(65535);
  for (;;) {
    const int n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n == 0) break;
    unpacked += n > 0 ? static_cast<std::uint64_t>(n) : 0;
    // The limit is tested before the write, so no more than maxBytes reach the disk. A negative n
    // stops the evaluation before it could be cast to a huge size.
    if (n < 0 || unpacked > maxBytes ||
        std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
      result = -1;  // broken data, more than the limit (a bomb), or a failed write
      break;
    }
  }
  // A truncated gzip member reads as a clean end in some zlib versions: check.
  int err = Z_OK;
  // Must come before gzclose, which frees the handle that holds the error state.
  gzerror(in, &err);
  if (err != Z_OK && err != Z_STREAM_END) result = -1;
  if (gzclose(in) != Z_OK) result = -1;
  // Buffered bytes may be written only now, so a full disk can first show up here.
  if (std::fclose(out) != 0) result = -1;
  std::error_code ec;
  if (result == 0) {
    std::filesystem::rename(temp, target, ec);
    if (ec) result = -1;
  }
  // Also covers a failed rename, which leaves the temporary file behind.
  if (result != 0) std::filesystem::remove(temp, ec);
  return result;
}

bool Str_Uncompress(const char* data, std::size_t length, std::string& out, std::size_t maxBytes) {
  if (!data || length == 0) return false;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  std::string result;
  std::vector<char> chunk(64 * 1024);
  // Set once: inflate moves next_in forward itself, and the slices below follow each other in the
  // same buffer.
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  std::size_t remaining = length;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (zs.avail_in == 0 && remaining > 0) {
      // avail_in is narrower than size_t on 64-bit systems, so long input is handed over in slices
      // of at most 1 GiB.
      const auto take = static_cast<uInt>(std::min<std::size_t>(remaining, 1u << 30));
      zs.avail_in = take;
      remaining -= take;
    }
    zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
    zs.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    result.append(chunk.data(), chunk.size() - zs.avail_out);
    // Checked after each chunk, so the buffer exceeds the limit by at most one chunk of 64 KiB.
    if (result.size() > maxBytes) {
      rc = Z_MEM_ERROR;
      break;
    }
    // Spare output room shows that inflate had nothing more to give. With a full chunk there may
    // be output pending, so the loop goes round again.
    if (rc == Z_OK && zs.avail_in == 0 && remaining == 0 && zs.avail_out != 0) {
      rc = Z_DATA_ERROR;  // input ended before the stream did
      break;
    }
  }
  inflateEnd(&zs);
  // `out` is touched only after the stream's proper end; all failures leave the caller's text
  // alone.
  if (rc != Z_STREAM_END) return false;
  out = std::move(result);
  return true;
}
