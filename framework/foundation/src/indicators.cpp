// The indicator list: built from the three catalogues into one immutable
// snapshot, published whole under a short lock; lookups copy the snapshot's
// pointer and read it without any lock.
#include "foundation/indicators.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "formula/shipped_modules.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "foundation/userdata.h"

namespace {

constexpr const char* kSystemCatalogue = "system/formula/lib/formula.db";
constexpr const char* kClientPolicyFolder = "system/formula/clientpolicy/";
constexpr const char* kStandardFolder = "system/formula/standard/";
constexpr const char* kModuleExtension = ".so";

struct IndicatorSnapshot {
  std::vector<IndicatorEntry> list;
  std::unordered_map<std::string, std::string> nameToPath;
  std::unordered_map<std::string, std::string> pathToName;
  std::unordered_map<std::string, IndicatorFileInfo> info;
};

struct IndicatorStore {
  std::mutex rebuild;  // one rebuild (and flag cycle) at a time
  std::mutex publish;  // guards `current` only
  std::shared_ptr<const IndicatorSnapshot> current;

  std::shared_ptr<const IndicatorSnapshot> Load() {
    std::lock_guard lock(publish);
    return current;
  }
  void Publish(std::shared_ptr<const IndicatorSnapshot> snapshot) {
    std::lock_guard lock(publish);
    current = std::move(snapshot);
  }
};

IndicatorStore& Store() {
  static IndicatorStore store;
  return store;
}

std::string FlagPath(const std::string& userId) {
  const std::string dir = Path_GetUserFormulaDir(userId);
  return dir.empty() ? std::string() : dir + "UpdatePolicy";
}

// One catalogue row and whether it comes from the system catalogue.
struct CatalogueRow {
  ScriptFuncInfo row;
  bool system = false;
};

// The module file of a row: strategies (kinds 4 and 5) from the client
// strategy folder when their module lies there, else the user's folder;
// indicators from the standard folder. The system catalogue's shipped
// classes resolve through the table of shipped modules.
std::string ModulePathOf(const CatalogueRow& r, const std::string& userId) {
  const std::string& name = r.row.funcname;
  const std::string shipped = r.system ? formula::ShippedModulePath(name) : std::string();
  if (r.row.sub_type == 4 || r.row.sub_type == 5) {
    const std::string client = kClientPolicyFolder + name + kModuleExtension;
    if (File_IsExist(client)) return client;
    if (!shipped.empty()) return shipped;
    const std::string userDir = Path_GetUserFormulaDir(userId);
    return userDir.empty() ? std::string() : userDir + name + kModuleExtension;
  }
  return shipped.empty() ? kStandardFolder + name + kModuleExtension : shipped;
}

std::shared_ptr<const IndicatorSnapshot> Build(const std::string& userId) {
  std::vector<ScriptFuncInfo> systemRows, userRows;
  std::map<std::string, int> sortOrder;
  {
    ScriptDB db;
    if (!db.Open(kSystemCatalogue)) return nullptr;
    db.GetAllIndicator(systemRows, false);
    db.GetSortIndicator(sortOrder);
  }
  const std::string userDb = Path_GetUserFormulaDbPath(userId);
  if (!userDb.empty()) {
    ScriptDB db;
    if (db.Open(userDb)) db.GetAllIndicator(userRows, true);
  }
  FuncInfoCatalog& catalog = File_GetFuncInfoCatalog();
  const std::string userDir = Path_GetUserFormulaDir(userId);
  catalog.SetFilePath(userDir.empty() ? std::string() : File_GetInstallDir() + userDir + "newformula.json");
  // Without a user no earlier user's rows may stay.
  if (userDir.empty()) catalog.ParseFuncRows(std::string());
  catalog.ParseJson();
  catalog.GetFuncInfoList(userRows, 1);

  std::vector<CatalogueRow> rows;
  rows.reserve(systemRows.size() + userRows.size());
  for (auto& r : systemRows) rows.push_back({std::move(r), true});
  for (auto& r : userRows) rows.push_back({std::move(r), false});

  auto snapshot = std::make_shared<IndicatorSnapshot>();
  for (int kind = 0; kind < 6; ++kind) {
    snapshot->list.push_back({kind, kIndicatorCategoryNames[kind], {}});
  }
  IndicatorFileInfo kline;
  kline.name = kline.displayName = kline.modulePath = kKlinePseudoIndicator;
  kline.sortIndex = 0;
  snapshot->list[0].list.push_back(kline);
  snapshot->nameToPath[kKlinePseudoIndicator] = kKlinePseudoIndicator;
  snapshot->pathToName[kKlinePseudoIndicator] = kKlinePseudoIndicator;

  for (const CatalogueRow& r : rows) {
    const ScriptFuncInfo& row = r.row;
    // A row outside the six categories has no place in the list, and a
    // name that is no plain file name cannot name a module file.
    if (row.sub_type < 0 || row.sub_type > 5 || !File_IsPlainName(row.funcname)) continue;
    IndicatorFileInfo info;
    info.kind = row.sub_type;
    info.name = row.funcname;
    info.displayName = row.displayname;
    info.compiled = row.compiled != 0;
    info.isMain = row.isMain != 0;
    if (auto it = sortOrder.find(row.funcname); it != sortOrder.end() && it->second != 0) {
      info.sortIndex = it->second;
    }
    info.modulePath = ModulePathOf(r, userId);
    info.jsonPath = info.modulePath.empty() ? std::string() : File_ModulePropertyFile(info.modulePath);
    snapshot->nameToPath[info.displayName] = info.modulePath;
    snapshot->pathToName[info.modulePath] = info.displayName;
    snapshot->info[info.displayName] = info;
    snapshot->list[static_cast<size_t>(info.kind)].list.push_back(std::move(info));
  }
  for (int kind = 1; kind <= 3; ++kind) {
    auto& list = snapshot->list[static_cast<size_t>(kind)].list;
    std::stable_sort(list.begin(), list.end(), [](const IndicatorFileInfo& a, const IndicatorFileInfo& b) {
      return a.sortIndex < b.sortIndex;
    });
  }
  return snapshot;
}

}  // namespace

bool File_GetAllIndicators(std::vector<IndicatorEntry>& out, const std::string& userId) {
  IndicatorStore& store = Store();
  std::lock_guard rebuildLock(store.rebuild);
  auto current = store.Load();
  bool rebuild = !current;
  bool flagRaised = false;
  const std::string flag = FlagPath(userId);
  if (!rebuild && !flag.empty()) {
    std::string content;
    File_ReadFlagFile(flag.c_str(), content);
    Log_Default("File_GetAllIndicators", "读取更新指标文件 strOut=%s\r\n", content.c_str());
    rebuild = flagRaised = !content.empty();
  }
  if (rebuild) {
    auto built = Build(userId);
    // The flag stays raised when the rebuild failed: the next call tries again.
    if (!built) return false;
    store.Publish(built);
    current = std::move(built);
    if (flagRaised) File_ResetDebugLog(flag.c_str());
  }
  out = current->list;
  return true;
}

void File_RaiseUpdatePolicyFlag(const std::string& userId) {
  const std::string flag = FlagPath(userId);
  if (flag.empty()) return;
  File_ResetDebugLog(flag.c_str());
  File_WriteLog(flag.c_str(), "1");
}

void File_SetUpdatePolicyFlag(const std::string& userId) {
  File_RaiseUpdatePolicyFlag(userId);
  std::vector<IndicatorEntry> list;
  File_GetAllIndicators(list, userId);
}

void File_ReleaseIndicators() { Store().Publish(nullptr); }

std::string File_GetIndicatorPath(const std::string& displayName) {
  const auto s = Store().Load();
  if (!s) return {};
  const auto it = s->nameToPath.find(displayName);
  return it == s->nameToPath.end() ? std::string() : it->second;
}

std::string File_GetIndicatorNameByPath(const std::string& modulePath) {
  const auto s = Store().Load();
  if (!s) return {};
  const auto it = s->pathToName.find(modulePath);
  return it == s->pathToName.end() ? std::string() : it->second;
}

IndicatorFileInfo File_GetIndicatorInfo(const std::string& displayName) {
  const auto s = Store().Load();
  if (!s) return {};
  const auto it = s->info.find(displayName);
  return it == s->info.end() ? IndicatorFileInfo{} : it->second;
}

bool File_IsListedStrategy(const std::string& displayName) { return File_GetIndicatorInfo(displayName).kind > 3; }

std::string File_GetIndicatorJsonPath(const std::string& displayName) {
  return File_GetIndicatorInfo(displayName).jsonPath;
}

std::string File_ModulePropertyFile(const std::string& modulePath) {
  const auto slash = modulePath.find_last_of("/\\");
  const auto dot = modulePath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return modulePath + ".json";
  return modulePath.substr(0, dot) + ".json";
}

FuncInfoCatalog& File_GetFuncInfoCatalog() { return FuncInfoCatalog_Instance(); }

bool File_GetFuncInfo(const std::string& displayName, std::u16string& out,
                      const std::string& userId) {
  std::string detail;
  bool found = false;
  {
    ScriptDB db;
    found = db.Open(kSystemCatalogue) && db.GetDetailInfoByChName(displayName, detail);
  }
  if (!found) {
    const std::string userDb = Path_GetUserFormulaDbPath(userId);
    ScriptDB db;
    found = !userDb.empty() && db.Open(userDb) && db.GetDetailInfoByChName(displayName, detail);
  }
  if (found) out = Str_MultiByteToWide(detail, 65001);
  return found;
}

bool File_GetIndicatorField(const std::string& displayName, std::string& out,
                            const std::string& userId) {
  out.clear();
  std::u16string detail;
  if (!File_GetFuncInfo(displayName, detail, userId) || detail.empty()) return false;
  std::vector<std::string> parts;
  Str_Split("|||", Str_WideToMultiByte(detail, 65001), parts);
  if (parts.size() < 3) return false;
  out = parts[2];
  return true;
}

bool File_IsUserFormula(const std::string& funcName, const std::string& userId) {
  const std::string userDb = Path_GetUserFormulaDbPath(userId);
  ScriptDB db;
  ScriptFuncInfo info;
  return !userDb.empty() && db.Open(userDb) && db.GetFuncInfoByFormulaName(funcName, info);
}

int File_StringToGetPolicyInfo(const std::u16string& description, const std::string& userId,
                               const std::string& displayName, int kind) {
  const std::string userDb = Path_GetUserFormulaDbPath(userId);
  ScriptDB db;
  const bool opened = !userDb.empty() && db.Open(userDb);
  Log_Default("File_StringToGetPolicyInfo",
              "导入的时候指标信息生成存储到数据库 strUserDir=%s bRet=%d strSelfFormulaName=%s\r\n",
              userDb.c_str(), opened ? 1 : 0, displayName.c_str());
  if (!opened) return 0;
  const int result = db.AddFuncInfo(Str_WideToMultiByte(description, 65001), kind, displayName);
  db.Close();
  Log_Default("File_StringToGetPolicyInfo", "更新指标文件标志位 strUserId=%s\r\n", userId.c_str());
  // Raised whether or not the insert succeeded; the next list call rebuilds.
  File_RaiseUpdatePolicyFlag(userId);
  return result;
}
