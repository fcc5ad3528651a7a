// Upload of one local file as an HTTP POST in the multipart/form-data format.
//
// The body is laid out byte for byte as the suite's file server expects it:
// boundary "-----------------------------67491722032265", one part named
// "fileupload" announcing the file name (GBK), the file's bytes, the closing
// boundary; HTTP/1.0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct UploadFileRequest {
  std::string host;          // server name or dotted address (may carry "https://")
  std::string objectPath;    // URL path with its query
  std::string localFile;     // the file to send
  std::string announcedName; // file name announced in the form (UTF-8)
};

inline constexpr const char* kUploadBoundary = "-----------------------------67491722032265";

// The whole request body for `fileBytes` announced as `announcedName`, or
// nothing when the name cannot be announced (a quote, CR or LF in it).
std::optional<std::string> Http_BuildUploadBody(const std::string& announcedName,
                                                const std::string& fileBytes);

// Send the file. Nothing is sent when the file is missing or empty. True when
// the whole body went out and the server answered with a success status (2xx).
// The Referer header names the upload server of the setting
// "config/config.ini" [Upload] "RefererHost" (default: the request's host).
bool Http_UploadFile(const UploadFileRequest& request, std::uint16_t port);
