// The strategy container ".qrx": one formula script and, optionally, its
// viewing password, scrambled (scramble.h), compressed with zlib and written
// behind a fixed 72-byte header.
//
// File layout (integers 32-bit little-endian):
//   0  magic "Vrnq v2.00" and a zero byte   30 password flag (1 with a password)
//   32 plain size P + 1 + W                  36 compressed size
//   40 bytes 5..24 of the compressed payload (no reader uses them)
//   72 the zlib stream
// The inflated payload is the scrambled buffer: the marker (1 without a
// password, else '0' + its length), the password, the text, zero bytes. P is
// 1024 for a text shorter than 1024 bytes, else its length + 1024.
//
// The Formula_* operations work on the bytes as stored (the GBK code page);
// StrategyContainer converts to and from the program's UTF-8 and is what the
// editor calls. Writes go to a temporary file renamed into place, so a failed
// write leaves the old container whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kContainerHeaderSize = 72;
inline constexpr std::size_t kContainerMaxPassword = 30;
// The largest plain size a reader accepts before it allocates anything.
inline constexpr std::uint32_t kContainerMaxPlainSize = std::uint32_t{64} << 20;

// Result codes of the operations below.
enum ContainerResult : int {
  kContainerOk = 0,
  kContainerFailed = -1,          // cannot create, open, read, or the data is damaged
  kContainerPasswordTooLong = -2, // a password of more than 30 bytes: nothing written
  kContainerCompressFailed = -4,
};

// Writes `text` (bytes as stored, no terminating zero) with `password` (empty
// for none) to `path`. 0, -1, -2 or -4; on any failure the file is as it was.
int Formula_WriteScriptFile(std::string_view text, std::string_view password, const std::string& path);

// Reads the container at `path`: `text` receives the script text, `password`
// the stored password (left unchanged when there is none). The result is the
// inflated payload's length (marker, password, text and zero bytes), or -1 on
// any failure, also when that length is not smaller than `capacity`. A file
// without the magic is inflated and used without unscrambling.
int Formula_ReadScriptFile(std::string& text, std::size_t capacity, std::string& password,
                           const std::string& path);

// The plain size field + 30 (missing header bytes count as zero), the capacity
// to hand Formula_ReadScriptFile; -1 when nothing of the header can be read.
int Formula_GetScriptFileSize(const std::string& path);

// Compresses the first bytes of `buffer` given by `length`, the bytes in use
// (marker, password and text): min(2 * length, 1024) bytes when length < 1024,
// else `length` bytes; `buffer` must hold that many. `capacity` is the room on
// entry and the stream's length on return. 0, or -4 when it does not fit.
int Formula_CompressBuffer(std::string_view buffer, std::size_t length, std::string& output,
                           std::size_t& capacity);

// Inflates a zlib stream into `output`; `capacity` as above. 0, or -4 when the
// inflated data does not fit the room or the stream is damaged.
int Formula_UncompressBuffer(std::string_view source, std::string& output, std::size_t& capacity);

// The container in the program's terms: UTF-8 texts, converted to GBK at the
// file and back (a file holding valid UTF-8 is read as it is).
class StrategyContainer {
 public:
  // Formula_WriteScriptFile of the converted text and password.
  static int Write(const std::string& path, const std::string& text, const std::string& password);
  // Reads the whole container (size, then read); false when it cannot be read.
  static bool Read(const std::string& path, std::string& text, std::string& password);
};
