// The business web server's strategy package uploads:
// - "/CLnew/CLUpfile.ashx?Appkey=<{"user":..,"policyname":..,..} encoded>":
//   the first file part of the multipart body (the editor's part "pic") is
//   stored as <data>/cloudupload/<user>/<policyname>.cz;
// - "/cl/CLByUser.ashx?appkey=<user>:count": the number of the user's phone
//   packages (<data>/md/override/CLByUser.json answers instead when present);
// - "/CL/CLUpdateFileM.ashx?appkey=<user>:<display name>": the phone package,
//   stored as <data>/phoneupload/<user>/<display name>.cz.
// Each path matches in any letter case; the decoded appKey is in the request
// log. A stored package replaces the one of the same name.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "multipart.h"
#include "server.h"

namespace fs = std::filesystem;

namespace suitesrv {
namespace {

void Text(httplib::Response& res, const std::string& text, int status = 200) {
  res.status = status;
  res.set_content(text, "text/plain");
}

// The query value of `key` in any letter case ("Appkey", "appkey", "appKey").
std::string ParamAnyCase(const httplib::Request& req, const std::string& key) {
  for (const auto& [k, v] : req.params) {
    if (k.size() == key.size() &&
        std::equal(k.begin(), k.end(), key.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return v;
  }
  return {};
}

// "<user>:<rest>" of a phone appkey; false when either part is no plain name.
bool UserAndRest(const std::string& appKey, std::string& user, std::string& rest) {
  const auto colon = appKey.find(':');
  if (colon == std::string::npos) return false;
  user = appKey.substr(0, colon);
  rest = appKey.substr(colon + 1);
  return IsSafeName(user) && !rest.empty();
}

// The first file part of the body into <folder>/<name>.cz, through a
// temporary file and a rename.
void StorePart(Server& server, const Request& req, httplib::Response& res, const std::string& folder,
               const std::string& name) {
  if (!IsSafeName(name + ".cz") || !server.MakeDataFolders(folder)) return Text(res, "bad name", 400);
  const std::string dir = server.DataPath(folder);
  std::string temp = dir + "/.upload-XXXXXX";
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) return Text(res, "server error", 500);
  std::FILE* in = req.bodyPath.empty() ? nullptr : std::fopen(req.bodyPath.c_str(), "rbe");
  std::string fileName, error;
  const bool copied =
      in && CopyFirstFilePart(
                req.http.get_header_value(kOriginalContentType),
                [in](char* buffer, size_t n) { return std::fread(buffer, 1, n, in); },
                [out](const char* data, size_t n) {
                  for (size_t done = 0; done < n;) {
                    const ssize_t w = ::write(out, data + done, n - done);
                    if (w <= 0) return false;
                    done += static_cast<size_t>(w);
                  }
                  return true;
                },
                fileName, error);
  if (in) std::fclose(in);
  const bool written = ::fchmod(out, 0644) == 0 && ::fsync(out) == 0;
  ::close(out);
  std::error_code ec;
  if (!copied || !written) {
    fs::remove(temp, ec);
    return Text(res, copied ? "server error" : "bad upload", copied ? 500 : 400);
  }
  std::lock_guard guard(server.StoreLock());
  fs::rename(temp, dir + "/" + name + ".cz", ec);
  if (ec) {
    fs::remove(temp, ec);
    return Text(res, "server error", 500);
  }
  Text(res, "ok");
}

void CloudUpload(Server& server, const Request& req, httplib::Response& res) {
  Json::Value key;
  std::istringstream text(ParamAnyCase(req.http, "appkey"));
  if (!Json::parseFromStream(Json::CharReaderBuilder(), text, &key, nullptr) || !key.isObject() ||
      !key["user"].isString() || !key["policyname"].isString() || !IsSafeName(key["user"].asString()))
    return Text(res, "bad appKey", 400);
  StorePart(server, req, res, "cloudupload/" + key["user"].asString(), key["policyname"].asString());
}

void PhoneCount(Server& server, const Request& req, httplib::Response& res) {
  std::string user, rest;
  if (!UserAndRest(ParamAnyCase(req.http, "appkey"), user, rest) || rest != "count")
    return Text(res, "bad appkey", 400);
  if (server.SendOverride("CLByUser", res, "text/plain")) return;
  int count = 0;
  std::error_code ec;
  const std::string folder = server.DataPath("phoneupload/" + user);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".cz") ++count;
  Text(res, std::to_string(count));
}

void PhoneUpload(Server& server, const Request& req, httplib::Response& res) {
  std::string user, name;
  if (!UserAndRest(ParamAnyCase(req.http, "appkey"), user, name)) return Text(res, "bad appkey", 400);
  StorePart(server, req, res, "phoneupload/" + user, name);
}

}  // namespace

void AddPolicyUploadRoutes(Server& server) {
  server.PostAnyCase(kWeb, "/CLnew/CLUpfile.ashx", CloudUpload);
  server.GetAnyCase(kWeb, "/cl/CLByUser.ashx", PhoneCount);
  server.PostAnyCase(kWeb, "/CL/CLUpdateFileM.ashx", PhoneUpload);
}

}  // namespace suitesrv
