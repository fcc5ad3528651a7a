// The first file part of a multipart/form-data body, read as a stream: the
// part's data goes to a writer as it is read, so an upload of any size costs
// a fixed amount of memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace suitesrv {

// Reads up to n bytes into the buffer; 0 at the end of the body.
using BodyReader = std::function<size_t(char* buffer, size_t n)>;
// Takes the next bytes of the part's data; false stops the copy.
using PartWriter = std::function<bool(const char* data, size_t n)>;

// Copies the data of the body's first part into `write` and sets `fileName`
// to the part's file name. The part must carry a file name, and its head may
// hold at most 16 KiB. False with `error` for a body that is no such
// multipart body (no boundary in the content type, no opening boundary, no
// file name, no closing boundary) or when the writer stops.
bool CopyFirstFilePart(const std::string& contentType, const BodyReader& read, const PartWriter& write,
                       std::string& fileName, std::string& error);

}  // namespace suitesrv
