#include "foundation/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kMethod = "pbkdf2-sha256";
constexpr int kIterations = 600000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

std::optional<std::vector<unsigned char>> FromHex(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
    if (ec != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
    out[i] = static_cast<unsigned char>(value);
  }
  return out;
}

struct Parts {
  int iterations = 0;
  std::vector<unsigned char> salt, hash;
};

std::optional<Parts> Split(std::string_view text) {
  if (text.substr(0, kMethod.size()) != kMethod || text.size() <= kMethod.size() || text[kMethod.size()] != '$')
    return std::nullopt;
  text.remove_prefix(kMethod.size() + 1);
  const auto first = text.find('$');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find('$', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  Parts parts;
  const std::string_view count = text.substr(0, first);
  const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), parts.iterations);
  if (ec != std::errc() || end != count.data() + count.size() || parts.iterations < 1 || parts.iterations > 10000000)
    return std::nullopt;
  auto salt = FromHex(text.substr(first + 1, second - first - 1));
  auto hash = FromHex(text.substr(second + 1));
  if (!salt || !hash || hash->size() != kHashBytes) return std::nullopt;
  parts.salt = std::move(*salt);
  parts.hash = std::move(*hash);
  return parts;
}

bool Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            std::array<unsigned char, kHashBytes>& out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                           out.data()) == 1;
}

}  // namespace

std::string Password_Protect(const std::string& password) {
  if (password.empty()) return {};
  std::vector<unsigned char> salt(kSaltBytes);
  std::array<unsigned char, kHashBytes> hash{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !Derive(password, salt, kIterations, hash))
    return {};
  std::string out(kMethod);
  out += '$' + std::to_string(kIterations) + '$' + Hex(salt.data(), salt.size()) + '$' + Hex(hash.data(), hash.size());
  OPENSSL_cleanse(hash.data(), hash.size());
  return out;
}

bool Password_IsProtected(const std::string& text) { return Split(text).has_value(); }

bool Password_Matches(const std::string& password, const std::string& stored) {
  const auto parts = Split(stored);
  if (!parts) return false;
  std::array<unsigned char, kHashBytes> hash{};
  if (!Derive(password, parts->salt, parts->iterations, hash)) return false;
  const bool same = CRYPTO_memcmp(hash.data(), parts->hash.data(), kHashBytes) == 0;
  OPENSSL_cleanse(hash.data(), hash.size());
  return same;
}
