// The business web server's file service under "/UpFile/": uploads (multipart),
// upload confirmation, the list of a user's stored files and their download;
// and the publication of a strategy package ("/CL/CLUpdateFile.ashx").
//
// Stored files live in <data>/upfile/<folder kind>/<user id>/<uptime>_<name>.
// An upload streams from the spooled body into the folder; its stored name is
// chosen and taken under one lock and never replaces a stored file.
#include <fcntl.h>
#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "multipart.h"
#include "server.h"

namespace fs = std::filesystem;

namespace suitesrv {
namespace {

// The stored files' folder of a user, relative to the data folder ("" for
// names that are no plain names).
std::string UserFolder(const std::string& kind, const std::string& user) {
  if (!IsSafeName(kind) || !IsSafeName(user)) return {};
  return "upfile/" + kind + "/" + user;
}

void Text(httplib::Response& res, const std::string& text, int status = 200) {
  res.status = status;
  res.set_content(text, "text/plain");
}

// The stored files of a folder (absolute path): regular files only, never
// through a link.
std::vector<std::string> StoredFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec))) return names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (!n.empty() && n.front() != '.' && it->symlink_status(ec).type() == fs::file_type::regular)
      names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> StoredFilesOf(Server& server, const std::string& kind, const std::string& user) {
  const std::string folder = UserFolder(kind, user);
  return folder.empty() ? std::vector<std::string>() : StoredFiles(server.DataPath(folder));
}

// Writes all of `data` to `fd`.
bool WriteAll(int fd, const char* data, size_t n) {
  for (size_t done = 0; done < n;) {
    const ssize_t w = ::write(fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// The request's first file part stored in `folder` (relative to the data
// folder) under "<uptime>_<name>"; the stored path, or "" after answering
// the failure.
std::string StoreUpload(Server& server, const Request& req, httplib::Response& res, const std::string& folder) {
  if (!server.MakeDataFolders(folder)) return Text(res, "server error", 500), std::string();
  const std::string dir = server.DataPath(folder);

  // The part goes from the spooled body into a file of its own in the
  // folder, a block at a time.
  std::string temp = dir + "/.upload-XXXXXX";
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) return Text(res, "server error", 500), std::string();
  struct RemoveTemp {
    const std::string& path;
    ~RemoveTemp() { ::unlink(path.c_str()); }
  } removeTemp{temp};
  std::FILE* in = req.bodyPath.empty() ? nullptr : std::fopen(req.bodyPath.c_str(), "rbe");
  std::string fileName, error;
  const bool copied =
      in && CopyFirstFilePart(
                req.http.get_header_value(kOriginalContentType),
                [in](char* buffer, size_t n) { return std::fread(buffer, 1, n, in); },
                [out](const char* data, size_t n) { return WriteAll(out, data, n); }, fileName, error);
  if (in) std::fclose(in);
  const bool written = ::fchmod(out, 0644) == 0 && ::fsync(out) == 0;
  ::close(out);
  if (!copied) return Text(res, "bad upload", 400), std::string();
  if (!written) return Text(res, "server error", 500), std::string();
  const std::string name = fs::path(fileName).filename().string();
  if (!IsSafeName(name)) return Text(res, "bad file name", 400), std::string();

  // The upload time is the stored file's key, strictly increasing per
  // folder. link() never replaces a file: two uploads of one name at once
  // are both kept, under two times.
  std::lock_guard guard(server.StoreLock());
  long long uptime = static_cast<long long>(std::time(nullptr));
  for (const auto& stored : StoredFiles(dir)) uptime = std::max(uptime, std::atoll(stored.c_str()) + 1);
  for (;; ++uptime) {
    const std::string stored = std::to_string(uptime) + "_" + name;
    if (::link(temp.c_str(), (dir + "/" + stored).c_str()) == 0) return dir + "/" + stored;
    if (errno != EEXIST) return Text(res, "server error", 500), std::string();
  }
}

void Upload(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 5) return Text(res, "bad appKey", 400);
  const std::string folder = UserFolder(fields[4], fields[1]);
  if (folder.empty()) return Text(res, "bad appKey", 400);
  // Only the user stores into the user's folder (the third field is the login credential).
  if (!server.PasswordOk(fields[1], fields[2])) return Text(res, "bad credential", 403);
  if (StoreUpload(server, req, res, folder).empty()) return;
  Text(res, "ok");
}

// A strategy package offered for rent or sale: appKey "md5|<user>|pwd|0|<kind>",
// data the offer's eight fields joined by "|". The package is stored as an
// upload of the user (so UpdateReturn confirms it); the decoded fields beside
// it in ".<stored name>.offer", one a line.
void Publish(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 5) return Text(res, "bad appKey", 400);
  const std::string folder = UserFolder(fields[4], fields[1]);
  if (folder.empty()) return Text(res, "bad appKey", 400);
  const auto offer = SplitAppKey(req.http.get_param_value("data"));
  if (offer.size() != 8) return Text(res, "bad data", 400);
  const std::string stored = StoreUpload(server, req, res, folder);
  if (stored.empty()) return;
  std::string text;
  for (const std::string& f : offer) text += f + "\n";
  const fs::path path(stored);
  const std::string offerFile = (path.parent_path() / ("." + path.filename().string() + ".offer")).string();
  const int fd = ::open(offerFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  const bool kept = fd >= 0 && WriteAll(fd, text.data(), text.size());
  if (fd >= 0) ::close(fd);
  if (!kept) return Text(res, "server error", 500);
  Text(res, "ok");
}

void Confirm(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 2) return Text(res, "bad appKey", 400);
  Text(res, StoredFilesOf(server, fields[1], fields[0]).empty() ? "fail" : "ok");
}

void List(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 2) return Text(res, "bad appKey", 400);
  Json::Value list(Json::arrayValue);
  for (const auto& name : StoredFilesOf(server, fields[1], fields[0])) {
    Json::Value item;
    item["uptime"] = name.substr(0, name.find('_'));
    item["clname"] = name;
    list.append(item);
  }
  Json::Value root;
  root["list"] = list;
  server.SendData(res, Json::writeString(Json::StreamWriterBuilder(), root), "application/json");
}

void Download(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 3 || !IsSafeName(fields[0])) return server.NotFound(res);
  const std::string folder = UserFolder(fields[2], fields[1]);
  std::string data;
  if (folder.empty() || !server.ReadData(folder + "/" + fields[0], data)) return server.NotFound(res);
  res.set_content(std::move(data), "application/octet-stream");
}

}  // namespace

void AddFileServiceRoutes(Server& server) {
  server.Post(kWeb, "/UpFile/UpdateFile.ashx", Upload);
  server.Get(kWeb, "/UpFile/UpdateReturn.ashx", Confirm);
  server.Post(kWeb, "/CL/CLUpdateFile.ashx", Publish);
  server.Get(kWeb, "/UpFile/UpdateFileList.ashx", List);
  server.Get(kWeb, "/UpFile/DownFile.aspx", Download);
}

}  // namespace suitesrv
