// The streaming reader of multipart upload bodies.
#include <gtest/gtest.h>

#include <string>

#include "multipart.h"

namespace {

// Drives the streaming multipart copier from strings in memory and checks the file name, the bytes
// and the error text it gives back. Copy hands the body over in small reads and gathers the
// outcome in a Result, while Body wraps data in a well-formed single-part body. One test varies
// the read size over good bodies; the other feeds broken bodies and then a writer that refuses
// data.
struct Result {
  bool ok = false;
  std::string name, data, error;
};

// Reads `body` in pieces of `piece` bytes.
Result Copy(const std::string& contentType, const std::string& body, size_t piece) {
  Result r;
  size_t at = 0;
  r.ok = suitesrv::CopyFirstFilePart(
      contentType,
      [&](char* buffer, size_t n) {
        // The smallest of the buffer's room, the piece size and what is left, so a read after the
        // last byte returns 0. Body("") is 80 bytes long: pieces of 5 make sixteen full reads, and
        // the next gives 0.
        const size_t take = std::min({n, piece, body.size() - at});
        body.copy(buffer, take, at);
        at += take;
        return take;
      },
      [&](const char* data, size_t n) {
        r.data.append(data, n);
        return true;
      },
      r.name, r.error);
  return r;
}

std::string Body(const std::string& data, const std::string& boundary = "XyZ") {
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.zip\"\r\n\r\n" + data +
         "\r\n--" + boundary + "--\r\n";
}

TEST(Multipart, TheFirstFilePartWhateverThePieces) {
  // Data holding near-misses of the delimiter, and one ending in its start.
  const std::string data = "a\r\n--XyY\r\n-\r\n--Xy\r\r\n--";
  for (const size_t piece : {1u, 2u, 3u, 7u, 64u, 100000u}) {
    const Result r = Copy("multipart/form-data; boundary=XyZ", Body(data), piece);
    ASSERT_TRUE(r.ok) << piece << " " << r.error;
    EXPECT_EQ(r.name, "a.zip");
    EXPECT_EQ(r.data, data) << piece;
  }
  const std::string big(300000, '\x7f');
  // A quoted boundary may hold a space, and the parameter after it must not become part of it.
  EXPECT_EQ(Copy("multipart/form-data; boundary=\"q q\"; charset=x", Body(big, "q q"), 4096).data, big);
  EXPECT_EQ(Copy("multipart/form-data; boundary=XyZ", Body(""), 5).data, "");
}

TEST(Multipart, BrokenBodiesAreRefused) {
  const std::string type = "multipart/form-data; boundary=XyZ";
  const std::pair<std::string, std::string> cases[] = {
      {Body("x"), "no boundary"},  // with a content type that names none
      {"--XyZ\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nx\r\n--XyZ--\r\n", "no file name"},
      {"--XyZ\r\n\r\nfilename=\"a\"\r\n--XyZ--\r\n", "no file name"},  // a part without a head
      {"--XyW\r\nContent-Disposition: form-data; filename=\"a\"\r\n\r\nx\r\n--XyZ--\r\n", "no opening boundary"},
      {"--XyZ\r\nContent-Disposition: form-data; filename=\"a\"\r\n\r\nxxxx", "no closing boundary"},
      {"--XyZ\r\n" + std::string(20000, 'h'), "no end of the part's head"},
      {"", "no opening boundary"},
  };
  bool first = true;
  for (const auto& [body, error] : cases) {
    // Only the first case loses the boundary parameter. Its body is well formed, so the content
    // type alone causes the refusal.
    const Result r = Copy(first ? "multipart/form-data" : type, body, 100);
    first = false;
    EXPECT_FALSE(r.ok) << error;
    EXPECT_EQ(r.error, error);
  }
  // A writer that stops ends the copy.
  std::string name, error;
  size_t at = 0;
  const std::string body = Body(std::string(200000, 'd'));
  // The body itself is whole, so the failure can only come from the writer's false.
  EXPECT_FALSE(suitesrv::CopyFirstFilePart(
      type,
      [&](char* b, size_t n) {
        const size_t take = std::min(n, body.size() - at);
        body.copy(b, take, at);
        at += take;
        return take;
      },
      [](const char*, size_t) { return false; }, name, error));
  EXPECT_EQ(error, "the part could not be stored");
}

}  // namespace
