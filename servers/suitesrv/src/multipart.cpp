#include "multipart.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace suitesrv {
namespace {

constexpr size_t kMaxHead = 16 * 1024;
constexpr size_t kChunk = 64 * 1024;

// The boundary of a multipart content type ("...; boundary=XYZ" or quoted).
std::string BoundaryOf(const std::string& contentType) {
  const auto b = contentType.find("boundary=");
  if (b == std::string::npos) return {};
  std::string boundary = contentType.substr(b + 9);
  const auto end = boundary.find(';');
  if (end != std::string::npos) boundary.resize(end);
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
    boundary = boundary.substr(1, boundary.size() - 2);
  // RFC 2046: 1 to 70 characters.
  if (boundary.empty() || boundary.size() > 70) return {};
  return boundary;
}

}  // namespace

bool CopyFirstFilePart(const std::string& contentType, const BodyReader& read, const PartWriter& write,
                       std::string& fileName, std::string& error) {
  const std::string boundary = BoundaryOf(contentType);
  if (boundary.empty()) {
    error = "no boundary";
    return false;
  }
  std::string buffer;
  std::vector<char> chunk(kChunk);
  bool ended = false;
  // Reads more of the body into the buffer; false at its end.
  auto more = [&]() {
    if (ended) return false;
    const size_t n = read(chunk.data(), chunk.size());
    if (n == 0) {
      ended = true;
      return false;
    }
    buffer.append(chunk.data(), n);
    return true;
  };

  // The opening boundary line and the part's head.
  const std::string open = "--" + boundary + "\r\n";
  size_t headEnd;
  for (;;) {
    headEnd = buffer.find("\r\n\r\n");
    if (headEnd != std::string::npos || buffer.size() > open.size() + kMaxHead) break;
    if (!more()) break;
  }
  if (buffer.compare(0, open.size(), open) != 0) {
    error = "no opening boundary";
    return false;
  }
  if (headEnd == std::string::npos || headEnd > open.size() + kMaxHead) {
    error = "no end of the part's head";
    return false;
  }
  // A part without a head: its blank line follows the boundary line at once
  // (the head's end is then found in the boundary line's own line end).
  if (headEnd < open.size()) {
    error = "no file name";
    return false;
  }
  const std::string_view head(buffer.data() + open.size(), headEnd - open.size());
  const auto fn = head.find("filename=\"");
  const auto fnEnd = fn == std::string_view::npos ? fn : head.find('"', fn + 10);
  if (fnEnd == std::string_view::npos) {
    error = "no file name";
    return false;
  }
  fileName = std::string(head.substr(fn + 10, fnEnd - fn - 10));
  buffer.erase(0, headEnd + 4);

  // The data up to the closing delimiter; a tail that could be the start of
  // the delimiter is kept until the next bytes decide.
  const std::string delimiter = "\r\n--" + boundary;
  for (;;) {
    const size_t at = buffer.find(delimiter);
    if (at != std::string::npos) {
      if (at > 0 && !write(buffer.data(), at)) {
        error = "the part could not be stored";
        return false;
      }
      return true;
    }
    const size_t keep = std::min(buffer.size(), delimiter.size() - 1);
    const size_t ready = buffer.size() - keep;
    if (ready > 0) {
      if (!write(buffer.data(), ready)) {
        error = "the part could not be stored";
        return false;
      }
      buffer.erase(0, ready);
    }
    if (!more()) {
      error = "no closing boundary";
      return false;
    }
  }
}

}  // namespace suitesrv
