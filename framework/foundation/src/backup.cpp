// Kept versions: the backup folder, its version names and their order.
#include "foundation/backup.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <json/value.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <log4cpp/Category.hh>

#include "foundation/jsonconfig.h"
#include "foundation/text.h"
#include "platform/fileio.h"

namespace fs = std::filesystem;

namespace {

// Copies folder trees with exclusions, and picks and prunes the version-named folders of the
// backup folder. SetRootDir and SetConfigFile come first, since LoadConfig derives the source,
// destination, limits and exclusions from them. LoadConfig only stores these values; CopyTree
// takes its folders and exclusions as arguments, so the caller passes them on. CleanBackupDir asks
// GetLatestBackup which version to keep, and that choice rests on Sys_CompareVersion. After Close
// the getters answer with empty values.
constexpr const char* kLogCategory = "backup";

// Three decimal parts separated by two dots, each a whole number.
bool ParseVersion(const std::string& text, long parts[3]) {
  if (text.empty()) return false;
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t dot = text.find('.', start);
    const bool last = i == 2;
    if (last != (dot == std::string::npos)) return false;
    const size_t end = last ? text.size() : dot;
    const char* first = text.data() + start;
    const char* stop = text.data() + end;
    if (first == stop) return false;
    const auto [ptr, ec] = std::from_chars(first, stop, parts[i]);
    // A ptr short of stop means trailing text, as in "3b"; a number too large for long sets ec.
    if (ec != std::errc() || ptr != stop) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

struct BackupInterface::Impl {
  int countLimit = 0;
  int volumeLimit = 0;
  std::string rootDir;
  std::string configFile;
  std::string source;
  std::string destination;
  std::set<std::string> exclusions;
  // Lines go to the sink the owner sets, else to the "backup" category; the
  // object opens no log file of its own.
  std::function<void(const std::string&)> sink;
  log4cpp::Category& log = log4cpp::Category::getInstance(kLogCategory);

  void Line(const std::string& text) const {
    if (sink)
      sink(text);
    else
      log.info(text);
  }
  // An empty root stays empty, so paths built on it are relative to the current folder.
  std::string Root() const {
    std::string root = rootDir;
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
  }
};

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// True when `path` is `folder` or lies under it, by whole components.
bool IsAtOrUnder(const std::string& path, const std::string& folder) {
  const std::string p = WithoutTrailingSlash(path), f = WithoutTrailingSlash(folder);
  if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
  // A matching prefix counts only at a component border: "/app/backup2" is not under
  // "/app/backup". The root "/" needs its own case because its slash is already part of the
  // prefix. Only text is compared, so both paths must be spelled the same way.
  return p.size() == f.size() || p[f.size()] == '/' || f == "/";
}

// Every level of `folder` made; false at the first that cannot be.
bool MakeLevels(const std::string& folder, std::error_code& ec) {
  ec.clear();
  fs::create_directories(folder, ec);
  // create_directories returns false for a folder that already exists, so its result is ignored
  // and the folder itself is tested.
  return !ec && fs::is_directory(folder);
}

// Returns the number of failures and goes on after a failed entry, so one unreadable file does not
// stop the rest. A folder that cannot be made counts once and its contents are skipped; excluded
// entries are not failures. Existing files are overwritten, and files the source lacks are left in
// the destination.
int CopyTreeInto(const BackupInterface::Impl& impl, const std::string& source, const std::string& destination,
                 const std::set<std::string>& exclusions) {
  int failures = 0;
  const std::string dd = WithoutTrailingSlash(destination);
  std::error_code ec;
  if (!fs::exists(dd, ec)) {
    if (!MakeLevels(dd, ec)) {
      impl.Line(Str_Format("创建目录出错：%s,错误码：%d", dd.c_str(), ec.value()));
      return failures + 1;
    }
    impl.Line(Str_Format("创建文件夹:[%s]", dd.c_str()));
  }
  fs::directory_iterator it(source, ec), end;
  if (ec) {
    impl.Line(Str_Format("拷贝文件出错：%s ——>> %s,错误码：%d", source.c_str(), dd.c_str(), ec.value()));
    return failures + 1;
  }
  for (; it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string p = entry.path().string();
    const std::string t = dd + "/" + entry.path().filename().string();
    // Skips the entry that is or holds the destination, or the backup would copy itself into
    // itself. With source "/app" and destination "/app/backup/1.2.0", the entry "/app/backup" is
    // passed over whole.
    if (IsAtOrUnder(dd, p)) {
      impl.Line(Str_Format("禁止备份目录:%s", p.c_str()));
      continue;
    }
    bool excluded = false;
    for (const std::string& e : exclusions) excluded = excluded || IsAtOrUnder(p, e);
    if (excluded) {
      impl.Line(Str_Format("忽略预设目录：%s", p.c_str()));
      continue;
    }
    std::error_code typeError;
    // Links to folders are not entered but copied as links below, so a link cycle cannot make the
    // recursion endless.
    if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
      std::error_code made;
      if (!MakeLevels(t, made)) {
        impl.Line(Str_Format("创建目录出错：%s,错误码：%d", t.c_str(), made.value()));
        ++failures;
        continue;
      }
      failures += CopyTreeInto(impl, p, t, exclusions);
      continue;
    }
    std::error_code copied;
    if (entry.is_symlink(typeError)) {
      // copy_symlink fails when the target exists, so the old one goes first.
      fs::remove(t, copied);
      fs::copy_symlink(entry.path(), t, copied);
    } else {
      fs::copy_file(entry.path(), t, fs::copy_options::overwrite_existing, copied);
    }
    if (copied) {
      impl.Line(Str_Format("拷贝文件出错：%s ——>> %s,错误码：%d", p.c_str(), t.c_str(), copied.value()));
      ++failures;
    }
  }
  // A failed increment yields the end iterator and the loop just stops. Nothing inside the loop
  // touches ec, so it tells this from a finished listing.
  if (ec) {
    impl.Line(Str_Format("拷贝文件出错：%s ——>> %s,错误码：%d", source.c_str(), dd.c_str(), ec.value()));
    ++failures;
  }
  return failures;
}

int IntMember(const Json::Value& root, const char* key) {
  const Json::Value& v = root[key];
  return v.isInt() ? v.asInt() : 0;
}

std::string TextMember(const Json::Value& root, const char* key) {
  const Json::Value& v = root[key];
  return v.isString() ? v.asString() : std::string();
}

}  // namespace

BackupInterface::BackupInterface() : m_impl(std::make_shared<Impl>()) {}

void BackupInterface::SetRootDir(const std::string& folder) {
  // LoadConfig resolves the exclusions with the same function, so both begin with the same root
  // text, which the comparison in CopyTreeInto relies on.
  if (m_impl) m_impl->rootDir = Path_GetLongPath(folder);
}

void BackupInterface::SetLogSink(std::function<void(const std::string&)> sink) {
  if (m_impl) m_impl->sink = std::move(sink);
}

void BackupInterface::SetConfigFile(const std::string& path) {
  if (m_impl) m_impl->configFile = path;
}

// Returns 0 on success, -2 after Close or when the file cannot be read, and -3 when it is not a
// JSON object. Without a configuration file the whole root is the source, and limits and
// exclusions stay as they are.
int BackupInterface::LoadConfig() {
  if (!m_impl) return -2;
  Impl& d = *m_impl;
  const std::string root = d.Root();
  if (d.configFile.empty()) {
    d.Line("源代码配置方式工作");
    d.source = WithoutTrailingSlash(root);
    d.destination = root + "backup";
  } else {
    d.Line("json配置方式工作");
    const std::optional<std::string> text = plat::ReadWholeFile(d.configFile);
    if (!text) {
      d.Line(Str_Format("打开配置文件:%s失败", d.configFile.c_str()));
      return -2;
    }
    Json::Value config;
    if (!Json_ParseString(*text, config) || !config.isObject()) {
      d.Line(Str_Format("解析配置文件:%s失败", d.configFile.c_str()));
      return -3;
    }
    d.source = WithoutTrailingSlash(root + TextMember(config, "backup_src"));
    d.destination = WithoutTrailingSlash(root + TextMember(config, "backup_dest"));
    d.volumeLimit = IntMember(config, "backup_vol_limited");
    d.countLimit = IntMember(config, "backup_count_limited");
    d.exclusions.clear();
    const Json::Value& list = config["backup_exclude"];
    // An item names a base folder and then entries in it: with root "/app/", "user|cache|tmp"
    // excludes "/app/user/cache" and "/app/user/tmp". An item with fewer than two pieces is
    // ignored.
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
      if (!list[i].isString()) continue;
      std::vector<std::string> pieces;
      Str_Split("|", list[i].asString(), pieces);
      if (pieces.size() < 2) continue;
      std::string base = root + pieces[0];
      if (base.back() != '/') base += '/';
      for (std::size_t k = 1; k < pieces.size(); ++k)
        d.exclusions.insert(WithoutTrailingSlash(Path_GetLongPath(base + pieces[k])));
    }
  }
  d.Line(Str_Format("备份源文件夹:%s", d.source.c_str()));
  d.Line("备份目标文件夹");
  return 0;
}

// Reduces the backup folder to the newest version older than `installed`, plus `alsoKeep`. With
// 1.0.0, 1.1.0 and 1.2.0 present and 1.2.0 installed, only 1.1.0 stays unless alsoKeep names
// another. The whole folder is renamed aside, the kept versions are moved back and the rest is
// deleted, loose files included. Returns 0 only after a cleanup; -1 means a failure or nothing to
// clean.
int BackupInterface::CleanBackupDir(const std::string& installed, const std::string& alsoKeep) {
  if (!m_impl) return -1;
  Impl& d = *m_impl;
  d.Line("开始清理Backup目录");
  const std::string dest = d.destination.empty() ? d.Root() + "backup" : d.destination;
  const std::string backup0 = dest + "0";
  std::error_code ec;
  // A run stopped between the rename and the move back left every kept
  // version in backup0: they go back before anything else is decided.
  if (fs::is_directory(backup0, ec)) {
    fs::create_directories(dest, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(backup0, ec)) {
      const fs::path target = fs::path(dest) / e.path().filename();
      std::error_code moved;
      // A version already in the backup folder wins; its duplicate in backup0 is deleted below.
      if (fs::exists(target, moved)) continue;
      fs::rename(e.path(), target, moved);
      if (moved) {
        d.Line(Str_Format("移动文件夹:%s失败", e.path().c_str()));
        return -1;
      }
      d.Line(Str_Format("移动文件夹：[%s] ---> [%s]", e.path().c_str(), target.c_str()));
    }
    std::error_code removed;
    fs::remove_all(backup0, removed);
    if (removed) {
      d.Line("删除Backup0目录失败");
      return -1;
    }
    d.Line(Str_Format("删除文件夹%s", backup0.c_str()));
  }
  std::string keep;
  if (GetLatestBackup(keep, installed) != kFound) {
    d.Line("不需要清理Backup目录");
    return -1;
  }
  // A rename onto a folder that has entries fails, which is why the recovery above must have
  // removed backup0 by now.
  fs::rename(dest, backup0, ec);
  if (ec) {
    d.Line("文件夹Backup到Backup0改名失败");
    return -1;
  }
  d.Line(Str_Format("文件夹改名：[%s] ---> [%s]", dest.c_str(), backup0.c_str()));
  if (!fs::create_directory(dest, ec) || ec) {
    d.Line("创建Backup0文件夹失败");
    return -1;
  }
  d.Line(Str_Format("创建文件夹：[%s]", dest.c_str()));
  std::vector<std::string> kept{keep};
  // The name becomes part of a path, so text such as "../x" must not get through.
  if (!alsoKeep.empty() && alsoKeep != keep && Rollback_IsPlainVersion(alsoKeep)) kept.push_back(alsoKeep);
  for (const std::string& name : kept) {
    const std::string from = backup0 + "/" + name, to = dest + "/" + name;
    if (!fs::is_directory(from, ec)) continue;
    fs::rename(from, to, ec);
    if (ec) {
      d.Line(Str_Format("移动文件夹:%s失败", from.c_str()));
      return -1;
    }
    d.Line(Str_Format("清理备份文件夹，只保留:%s", to.c_str()));
    d.Line(Str_Format("移动文件夹：[%s] ---> [%s]", from.c_str(), to.c_str()));
  }
  // Deletion comes last: if a move above fails, the remaining versions still lie in backup0 and
  // the next run brings them back.
  fs::remove_all(backup0, ec);
  if (ec) {
    d.Line("删除Backup0目录失败");
    return -1;
  }
  d.Line(Str_Format("删除文件夹:[%s]", backup0.c_str()));
  d.Line("结束清理Backup目录");
  return 0;
}

int BackupInterface::CopyTree(const std::string& source, const std::string& destination,
                              const std::set<std::string>& exclusions) {
  if (!m_impl) return 0;
  return CopyTreeInto(*m_impl, WithoutTrailingSlash(source), destination, exclusions);
}

std::string BackupInterface::Source() const { return m_impl ? m_impl->source : std::string(); }
std::string BackupInterface::Destination() const { return m_impl ? m_impl->destination : std::string(); }
std::set<std::string> BackupInterface::Exclusions() const { return m_impl ? m_impl->exclusions : std::set<std::string>(); }
int BackupInterface::VolumeLimit() const { return m_impl ? m_impl->volumeLimit : 0; }
int BackupInterface::CountLimit() const { return m_impl ? m_impl->countLimit : 0; }

// Names that are no versions compare as 3 and drop out, as do those equal to or newer than
// `installed`. With 1.9.0, 1.10.0 and 1.10.1 present and 1.10.1 installed, the result is 1.10.0.
// `version` is cleared on kNoBackup but left alone on kNoneOlder.
std::uint8_t BackupInterface::GetLatestBackup(std::string& version, const std::string& installed) {
  std::string root = m_impl ? m_impl->rootDir : std::string();
  if (!root.empty() && root.back() != '/') root += '/';
  const std::vector<std::string> folders = File_FindFiles(root + "backup/*");
  if (folders.empty()) {
    version.clear();
    return kNoBackup;
  }
  std::string best;
  for (const std::string& name : folders) {
    if (Sys_CompareVersion(name, installed) != 255) continue;
    if (best.empty() || Sys_CompareVersion(name, best) == 1) best = name;
  }
  if (best.empty()) return kNoneOlder;
  version = best;
  return kFound;
}

void BackupInterface::Close() {
  if (!m_impl) return;
  // Only this handle lets go; the logging library stays up for the process.
  m_impl->Line("关闭日志文件");
  m_impl.reset();
}

// Returns 1 when a is newer, 255 when it is older, 0 when equal and 3 when either is no version.
// Parts compare as numbers: "1.10.0" against "1.9.5" gives 1, since 10 > 9.
std::uint8_t Sys_CompareVersion(const std::string& a, const std::string& b) {
  long pa[3], pb[3];
  if (!ParseVersion(a, pa) || !ParseVersion(b, pb)) return 3;
  for (int i = 0; i < 3; ++i) {
    if (pa[i] > pb[i]) return 1;
    if (pa[i] < pb[i]) return 255;
  }
  return 0;
}

bool Rollback_IsPlainVersion(const std::string& version) {
  // ParseVersion alone would accept a minus sign, as in "1.-2.3".
  if (version.find_first_not_of("0123456789.") != std::string::npos) return false;
  long parts[3];
  return ParseVersion(version, parts);
}

// Returns folder names in the order readdir gives them; only the last path part may hold
// wildcards. A folder that cannot be opened gives the same empty list as one without matches.
std::vector<std::string> File_FindFiles(const std::string& pattern) {
  std::vector<std::string> out;
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
  const std::string glob = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (dir == nullptr) return out;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(glob.c_str(), name.c_str(), 0) != 0) continue;
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    if (stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    out.push_back(name);
  }
  closedir(dir);
  return out;
}

std::string Path_GetLongPath(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath works only for what exists; other paths come back as given.
  if (path.empty() || realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}
