// libFuzzer target of the upload body reader: any content type and body, read
// in pieces of any size, give the first file part or an error, never a crash,
// and the part's data is never more than the body. (The file name may be
// anything, "" included: the upload route checks it.)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "multipart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: the size of the reads; then the content type up to a line end, then the body.
  const size_t chunk = 1 + data[0] % 64;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t eol = rest.find('\n');
  const std::string contentType(rest.substr(0, eol == std::string_view::npos ? rest.size() : eol));
  const std::string_view body = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
  size_t at = 0;
  const suitesrv::BodyReader read = [&](char* buffer, size_t n) {
    const size_t take = std::min({n, chunk, body.size() - at});
    if (take > 0) std::memcpy(buffer, body.data() + at, take);
    at += take;
    return take;
  };
  size_t written = 0;
  const suitesrv::PartWriter write = [&](const char*, size_t n) {
    written += n;
    return true;
  };
  std::string fileName, error;
  const bool ok = suitesrv::CopyFirstFilePart(contentType, read, write, fileName, error);
  if (written > body.size()) std::abort();
  if (!ok && error.empty()) std::abort();
  return 0;
}
