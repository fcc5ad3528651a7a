// Byte scrambler for short secrets kept in files, and zlib/gzip helpers.
//
// The scrambler is obfuscation, not protection: it combines each byte with a
// five-byte key by exclusive or, so anyone holding one of our programs can
// read the files it writes. It keeps casual eyes off the broker authentication
// codes ("config/testcode.bin", "config/customcode.bin") and nothing more.
//
// The key belongs to the deployment: it is the setting "Key" of section
// "Scramble" in "config/config.ini" (five numbers 0-255 separated by commas),
// and every program that reads a file another one wrote must use the same key.
// The default is five 0xFF bytes, a value that never occurs in UTF-8 or GBK
// text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using ScrambleKey = std::array<std::uint8_t, 5>;

inline constexpr ScrambleKey kDefaultScrambleKey = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The key of this installation: the setting when it is present and well formed,
// the default otherwise (a malformed setting is logged).
ScrambleKey Formula_GetScrambleKey();

// Scramble / unscramble `length` bytes. False only for a null input; the result
// has exactly `length` bytes, whatever their values (zero bytes included), so a
// round trip always gives back the input.
bool Formula_Enciphering(const char* data, std::size_t length, std::string& out);
bool Formula_Deciphering(const char* data, std::size_t length, std::string& out);
// The same with an explicit key.
std::string Formula_Scramble(std::string_view data, const ScrambleKey& key);

// Unpack the gzip file `source` into `target`. 0 when the whole source was
// unpacked, -1 otherwise. The target is written beside itself and renamed into
// place only when the whole source unpacked, so a failure leaves no partial
// target and an earlier target file untouched. A source that unpacks to more
// than `maxBytes` (File_MaxUnpackedBytes() by default: a few kilobytes can
// unpack to gigabytes) fails the same way.
int File_GunzipFile(const std::string& target, const std::string& source);
int File_GunzipFile(const std::string& target, const std::string& source, std::uint64_t maxBytes);

// Inflate zlib data (the "deflate" content coding of our servers). True and the
// whole inflated bytes in `out`; false, `out` unchanged, for data that is not a
// complete zlib stream or that would inflate beyond `maxBytes`.
inline constexpr std::size_t kMaxUncompressedSize = std::size_t{512} << 20;
bool Str_Uncompress(const char* data, std::size_t length, std::string& out,
                    std::size_t maxBytes = kMaxUncompressedSize);
