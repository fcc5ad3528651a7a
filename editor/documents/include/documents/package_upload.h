// Uploads of strategy packages to the suite's business web server (server
// kind 1): the cloud upload of a desktop package and, for the phone build,
// the count of the user's phone strategies and the phone package's upload.
// Both uploads post the package as multipart form data, one file part "pic"
// of type application/octet-stream, without "Expect: 100-continue"; an upload
// has succeeded only with a 2xx status. The requests block the caller for at
// most their time-out; the window's worker runs them.
//
// The server's address is the host of the server entry with its port (a host
// that names its own port keeps it).
#pragma once

#include <string>

class DocumentPrompts;

inline constexpr const char* kUploadOk = "策略上传成功。";
inline constexpr const char* kUploadFailed = "策略上传失败。";
inline constexpr const char* kPhoneUploadLimit = "上传的策略超过10个,不能继续上传!";
// The phone service keeps fewer than this many strategies of a user.
inline constexpr int kPhonePolicyLimit = 10;

// "http://<host>[:port]" of the business web server; empty when none is set.
std::string Cloud_BusinessServerBase();

// The cloud upload's query text, not yet encoded: {"user":"<id>","policyname":
// "<name>","type":"电脑","comments":"用户上传" } (no blanks but the one before
// the closing brace; quotes and backslashes in the values escaped).
std::string Cloud_UploadQueryText(const std::string& userId, const std::string& policyName);

// Posts `packagePath` as the part "pic" to `url`; true on a 2xx status.
bool Http_PostPackage(const std::string& url, const std::string& packagePath, int timeoutSeconds);

// The cloud upload's request alone (no message); true on a 2xx status. Any thread.
bool Cloud_PostPolicyPackage(const std::string& packagePath, const std::string& userId);

// The cloud upload of a package (its base name is the policy name):
// "策略上传成功。" or "策略上传失败。" (the package stays where it is). True on success.
bool Cloud_UploadPolicyPackage(const std::string& packagePath, const std::string& userId, DocumentPrompts& prompts);

// The count of the user's strategies on the phone service
// ("/cl/CLByUser.ashx?appkey=<id>:count", 6 s); -1 without an answer or with
// one that is no decimal number.
int Phone_CountUserPolicies(const std::string& userId);

// The phone upload of a package under the display name (percent-encoded as
// UTF-8 in "/CL/CLUpdateFileM.ashx?appkey=<id>:<name>"); true on a 2xx status.
bool Phone_UploadPackage(const std::string& packagePath, const std::string& userId, const std::string& displayName);

// The message of a successful phone upload.
std::string Phone_UploadOkMessage();
