// User folders, the user databases made from the templates, download links,
// deleting a user strategy, file times, resource copies and the
// settings-changed flag.
#include "foundation/userdata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "foundation/text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemplateFolder = "resource/Template/";
constexpr const char* kDownloadLinkDb = "downloadformula";
// Download time of the links carried into a refreshed "downloadformula":
// 2017-01-01 00:00:00 at UTC+8.
constexpr std::int64_t kCarriedLinkTime = 1483200000;

std::string Utf8(const std::u16string& text) { return Str_WideToMultiByte(text, 65001); }
std::u16string Utf16(const std::string& text) { return Str_MultiByteToWide(text, 65001); }

std::string DownloadLinkDbPath(const std::string& userId) {
  const std::string dir = Path_GetUserSettingDir(userId);
  return dir.empty() ? std::string() : dir + kDownloadLinkDb;
}

std::string ConfigModifyPath(const std::string& userId) {
  const std::string dir = Path_GetUserSettingDir(userId);
  return dir.empty() ? std::string() : dir + "configModify.txt";
}

// "YYYYMMDD hh:mm:ss" of a time in UTC.
std::string UtcText(std::time_t t) {
  std::tm tm{};
  if (!::gmtime_r(&t, &tm)) return {};
  return Str_Format("%04d%02d%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                    tm.tm_hour, tm.tm_min, tm.tm_sec);
}

enum class CopyState { Missing, Outdated, Current };

// Compares a user copy with its template, with the log lines of the check.
CopyState CheckCopy(const std::string& resourceFolder, const std::string& userFolder,
                    const std::string& file) {
  const std::string templatePath = resourceFolder + file;
  std::string created, accessed, written;
  File_GetFileTimes(templatePath, created, accessed, written);
  const std::string templateWritten = written;
  Log_Default("File_DelFileOnce", "strResourcePath=%s strModify=%s\r\n", templatePath.c_str(),
              templateWritten.c_str());
  File_GetFileTimes(userFolder + file, created, accessed, written);
  Log_Default("File_DelFileOnce", "strResourcePath=%s strCreate1=%s\r\n", resourceFolder.c_str(),
              created.c_str());
  if (created.empty()) return CopyState::Missing;
  // Texts of this form compare in time order; a missing template's empty
  // text is never larger than the copy's.
  if (created < templateWritten) {
    Log_Default("File_DelFileOnce", "strResourcePath=%s 有更新,需要删除新的文件\r\n",
                resourceFolder.c_str());
    return CopyState::Outdated;
  }
  return CopyState::Current;
}

// Copies a file through a temporary file beside the target, renamed into place.
bool CopyFileWhole(const std::string& source, const std::string& target) {
  const std::string temp = target + ".part";
  std::error_code ec;
  fs::remove(temp, ec);
  if (!fs::is_regular_file(source, ec) ||
      !fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

std::string QuoteName(const std::string& name) {
  return "\"" + Str_ReplaceAll(name, "\"", "\"\"") + "\"";
}

// Column 0 of every row of a query; false when the query cannot run.
bool QueryTexts(SQLite& db, const std::string& sql, const SqlParams& params,
                std::vector<std::string>& out) {
  if (!db.ExcuteQuery(sql, params)) return false;
  for (; db.HasRecord(); db.NextRecord()) {
    std::string text;
    db.GetFieldString(0, text);
    out.push_back(std::move(text));
  }
  return true;
}

// Copies the rows of every table of the database attached as "old" into the
// table of the same name of the fresh database, by the columns both have.
// Tables the fresh database does not have are left behind. One transaction.
bool CarryTableRows(SQLite& db) {
  std::vector<std::string> tables;
  if (!QueryTexts(db,
                  "select name from old.sqlite_master where type='table' and "
                  "name not like 'sqlite\\_%' escape '\\'",
                  {}, tables) ||
      !db.BeginTransaction()) {
    return false;
  }
  bool ok = true;
  for (const std::string& table : tables) {
    std::vector<std::string> columns;
    ok = QueryTexts(db,
                    "select name from pragma_table_info(?1, 'main') "
                    "where name in (select name from pragma_table_info(?1, 'old'))",
                    {table}, columns);
    if (!ok) break;
    if (columns.empty()) continue;
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ",") + QuoteName(c);
    // A row of the user's replaces a template row with the same key.
    ok = db.ExecuteDML("insert or replace into main." + QuoteName(table) + "(" + list + ") select " +
                       list + " from old." + QuoteName(table)) == 1;
    if (!ok) {
      Log_Default("File_RefreshUserDatabase", "表%s的数据未能转入: %s\r\n", table.c_str(),
                  db.GetErrorMsgA().c_str());
      break;
    }
  }
  if (ok) ok = db.CommitTransaction() == 1;
  if (!ok) db.RollbackTransaction();
  return ok;
}

// Fills a fresh copy; `hasOld` tells whether the old copy is attached as "old".
using CarryFn = std::function<bool(SQLite& fresh, bool hasOld)>;

// Brings a user database up to its template (see File_RefreshUserDatabase);
// `carry` fills the fresh copy, with the old one attached as "old" when there
// was one. A missing copy is made from the template and `carry` runs on it.
bool RefreshFromTemplate(const std::string& resourceFolder, const std::string& userFolder,
                         const std::string& file, const CarryFn& carry) {
  const std::string copy = File_GetFullPath(userFolder + file);
  const std::string aside = copy + ".old";
  std::error_code ec;
  // A refresh cut short after the copy was put aside: the user's copy comes
  // back first (over a template copy that may lack its rows) and the refresh
  // runs again.
  if (fs::is_regular_file(aside, ec)) fs::rename(aside, copy, ec);

  const CopyState state = CheckCopy(resourceFolder, userFolder, file);
  if (state == CopyState::Current) return true;
  const bool hadCopy = state == CopyState::Outdated;
  if (hadCopy) {
    fs::rename(copy, aside, ec);
    if (ec) return false;
  }
  auto restore = [&] {
    if (!hadCopy) return;
    std::error_code e;
    fs::rename(aside, copy, e);
  };
  if (File_CopyResourceToDir(resourceFolder, userFolder, file, 1).empty()) {
    restore();
    return false;
  }
  bool ok = true;
  {
    SQLite db;
    ok = db.Open(userFolder + file) == 1;
    if (ok && hadCopy) ok = db.ExecuteDML("attach database ? as old", {aside}) == 1;
    if (ok) ok = carry(db, hadCopy);
    if (hadCopy) db.ExecuteDML("detach database old");
  }
  if (!ok) {
    fs::remove(copy, ec);
    restore();
    return false;
  }
  if (hadCopy) fs::remove(aside, ec);
  return true;
}

int InsertLink(SQLite& db, const std::string& name, const std::string& link, std::int64_t time) {
  return db.ExecuteDML("insert into downloadLink(formulaName, Link, downloadTime) values(?,?,?)",
                       {name, link, static_cast<long long>(time)});
}

}  // namespace

// --- user paths ---

std::string Path_GetUserFormulaDir(const std::string& userId) {
  return File_IsPlainName(userId) ? "system/user/" + userId + "/" : std::string();
}

std::string Path_GetUserSettingDir(const std::string& userId) {
  return File_IsPlainName(userId) ? "user/" + userId + "/" : std::string();
}

std::string Path_GetUserFormulaDbPath(const std::string& userId) {
  const std::string dir = Path_GetUserFormulaDir(userId);
  return dir.empty() ? std::string() : dir + "userformula.db";
}

std::u16string Path_GetUserFileW(const std::u16string& fileName, const std::string& userId) {
  const std::string dir = Path_GetUserSettingDir(userId);
  return dir.empty() ? std::u16string() : Utf16(dir) + fileName;
}

std::string Path_GetUserDir(const std::string& userId) {
  const std::string dir = Path_GetUserSettingDir(userId);
  return dir.empty() ? std::string() : File_GetInstallDir() + dir;
}

bool File_GetUserFormulaFilePaths(const std::string& userId, const std::string& name,
                                  std::string& qrxPath, std::string& txtPath,
                                  std::string& jsonPath) {
  qrxPath.clear();
  txtPath.clear();
  jsonPath.clear();
  const std::string dir = Path_GetUserFormulaDir(userId);
  if (dir.empty() || !File_IsPlainName(name)) return false;
  const std::string base = File_GetInstallDir() + dir + name;
  qrxPath = base + ".qrx";
  txtPath = base + ".txt";
  jsonPath = base + ".json";
  return true;
}

// --- user databases ---

void File_InitUserDatabases(const std::string& userId) {
  const std::string formulaDir = Path_GetUserFormulaDir(userId);
  const std::string settingDir = Path_GetUserSettingDir(userId);
  if (formulaDir.empty() || settingDir.empty()) return;
  // The user's catalogue is never replaced while it exists.
  File_CopyResourceToDir(kTemplateFolder, formulaDir, "userformula.db", 1);
  File_RefreshUserDatabase(kTemplateFolder, formulaDir, "evaluationdb.db");

  // The download links are read while the old file still exists and written
  // into a refreshed copy with the time of the first release.
  std::vector<std::u16string> names, links;
  std::vector<std::int64_t> times;
  File_GetDataFromDownloadLink(names, links, times, userId);
  RefreshFromTemplate(kTemplateFolder, settingDir, kDownloadLinkDb, [&](SQLite& db, bool) {
    if (!db.BeginTransaction()) return false;
    for (size_t i = 0; i < names.size(); ++i) {
      if (!InsertLink(db, Utf8(names[i]), Utf8(links[i]), kCarriedLinkTime)) {
        db.RollbackTransaction();
        return false;
      }
    }
    return db.CommitTransaction() == 1;
  });

  File_RefreshUserDatabase(kTemplateFolder, settingDir, "AutoFormula.db");
  File_RefreshUserDatabase(kTemplateFolder, settingDir, "documentary.db");
}

bool File_RefreshUserDatabase(const std::string& resourceFolder, const std::string& userFolder,
                              const std::string& file) {
  return RefreshFromTemplate(resourceFolder, userFolder, file,
                             [](SQLite& db, bool hasOld) { return !hasOld || CarryTableRows(db); });
}

// --- file times and template copies ---

bool File_GetFileTimes(const std::string& relativePath, std::string& created,
                       std::string& accessed, std::string& written) {
  created.clear();
  accessed.clear();
  written.clear();
  const std::string full = File_GetFullPath(relativePath);
  struct statx st {};
  if (::statx(AT_FDCWD, full.c_str(), 0, STATX_BTIME | STATX_ATIME | STATX_MTIME, &st) != 0) {
    return false;
  }
  // File systems without a birth time: the last write stands in for it.
  const auto birth = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
  created = UtcText(static_cast<std::time_t>(birth.tv_sec));
  accessed = UtcText(static_cast<std::time_t>(st.stx_atime.tv_sec));
  written = UtcText(static_cast<std::time_t>(st.stx_mtime.tv_sec));
  return true;
}

bool File_DelFileOnce(const std::string& resourceFolder, const std::string& userFolder,
                      const std::string& file) {
  switch (CheckCopy(resourceFolder, userFolder, file)) {
    case CopyState::Missing: return true;
    case CopyState::Outdated: return File_DeleteFile(userFolder + file);
    case CopyState::Current: return false;
  }
  return false;
}

std::string File_CopyResourceToDir(const std::string& resourceFolder,
                                   const std::string& destinationFolder,
                                   const std::string& file, int mode) {
  std::string targetFolder = File_GetFullPath(destinationFolder);
  if (!targetFolder.empty() && targetFolder.back() != '/') targetFolder += '/';
  const std::string target = targetFolder + file;
  std::error_code ec;
  if ((mode == 1 || mode == 3) && fs::exists(target, ec)) return target;

  const std::string source = File_GetFullPath(resourceFolder + file);
  fs::create_directories(targetFolder, ec);
  std::string result = target;
  if (!CopyFileWhole(source, target)) {
    Log_Default("File_CopyResourceToDir", "拷贝%s%s文件不存在,目标路径%s\r\n",
                resourceFolder.c_str(), file.c_str(), target.c_str());
    result.clear();
  }
  if (mode == 2 || mode == 3) fs::remove(source, ec);
  return result;
}

// --- download links ---

bool File_AddDataToDownloadLink(const std::u16string& formulaName, const std::u16string& link,
                                std::int64_t downloadTime, const std::string& userId) {
  SQLite db;
  const std::string path = DownloadLinkDbPath(userId);
  if (path.empty() || !db.Open(path)) return false;
  return InsertLink(db, Utf8(formulaName), Utf8(link), downloadTime) == 1;
}

bool File_DelDataFromDownloadLink(const std::u16string& formulaName, const std::string& userId) {
  SQLite db;
  const std::string path = DownloadLinkDbPath(userId);
  if (path.empty() || !db.Open(path)) return false;
  return db.ExecuteDML("delete from downloadLink where formulaName=?", {Utf8(formulaName)}) == 1;
}

std::string File_DownloadAddressOfLink(const std::string& link) {
  const auto pos = link.find("name=");
  if (pos == std::string::npos) return link;
  // The business web host of the deployment (the same setting as the built-in one).
  return "http://" + File_GetBuiltinBusinessHost() + "/UpFile/CLFileB.aspx?" + link.substr(pos);
}

bool File_GetDataFromDownloadLink(std::vector<std::u16string>& names,
                                  std::vector<std::u16string>& links,
                                  std::vector<std::int64_t>& times, const std::string& userId) {
  SQLite db;
  const std::string path = DownloadLinkDbPath(userId);
  if (path.empty() || !db.Open(path)) return false;
  if (!db.ExcuteQuery("select * from downloadLink")) {
    Log_Default("File_GetDataFromDownloadLink", "%s\r\n", db.GetErrorMsgA().c_str());
    return false;
  }
  bool any = false;
  for (; db.HasRecord(); db.NextRecord()) {
    std::string name, link;
    std::int64_t time = 0;
    db.GetFieldString(1, name);
    db.GetFieldString(2, link);
    db.GetFieldInt64(3, time);
    names.push_back(Utf16(name));
    links.push_back(Utf16(File_DownloadAddressOfLink(link)));
    times.push_back(time);
    any = true;
  }
  return any;
}

// --- deleting a user strategy ---

bool Fun_DelFormula(const std::u16string& displayName, const std::string& userId,
                    const UserMessageFn& showMessage) {
  auto show = [&](const std::string& text) {
    Log_Default("Fun_DelFormula", "%s\r\n", text.c_str());
    if (showMessage) showMessage(text);
  };
  const std::string name = Utf8(displayName);
  const std::string dbPath = Path_GetUserFormulaDbPath(userId);
  ScriptDB db;
  if (dbPath.empty() || !db.Open(dbPath)) {
    show("用户指标库打开失败");
    return false;
  }
  Log_Default("Fun_DelFormula", "删除指标 %s\r\n", name.c_str());
  ScriptFuncInfo found;
  if (!db.GetFuncInfoByName(name, found) || (found.sub_type != 4 && found.sub_type != 5)) {
    // Only downloaded and self-written strategies belong to the user.
    show("指标不存在或者系统指标不允许删除");
    return false;
  }
  // The row found (its name may differ in letter case from the one asked for).
  if (!db.DelFuncInfo(found.displayname)) {
    show(db.GetErrorMsgA());
    return false;
  }
  db.Close();

  std::string qrx, txt, json;
  if (File_GetUserFormulaFilePaths(userId, found.funcname, qrx, txt, json)) {
    std::error_code ec;
    for (const std::string& file : {qrx, txt, json}) fs::remove(file, ec);
    // The built module of the strategy, when it lies in the user's folder.
    fs::remove(File_GetInstallDir() + Path_GetUserFormulaDir(userId) + found.funcname + ".so", ec);
  }
  File_DelDataFromDownloadLink(Utf16(found.displayname), userId);
  File_SetUpdatePolicyFlag(userId);
  return true;
}

// --- settings-changed flag ---

void File_SetConfigModify(const std::string& userId, const std::string& moduleName) {
  Log_Default("File_SetConfigModify", "模块%s配置文件发生了变化！\r\n", moduleName.c_str());
  const std::string path = ConfigModifyPath(userId);
  if (!path.empty()) File_WriteInstallFile("1\n", path);
}

bool File_IsConfigModified(const std::string& userId) {
  const std::string path = ConfigModifyPath(userId);
  std::string text;
  if (path.empty() || !File_ReadInstallFile(text, path)) return false;
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  const auto end = text.find_first_of(" \t\r\n", start);
  return text.substr(start, end - start) == "1";
}

void File_ClearConfigModify(const std::string& userId) {
  const std::string path = ConfigModifyPath(userId);
  if (!path.empty()) File_WriteInstallFile("", path);
}
