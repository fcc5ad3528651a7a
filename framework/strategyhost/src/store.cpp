// The store of loaded formula modules: creation of instances (module loaded
// from a private copy, formula object created and checked, description block
// and first data record), their release, the host bridge and its built-in
// call-back table, owner keys.
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>

#include "foundation/debugtrace.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "formula/appdir.h"
#include "marketdata/dataclass.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "strategyhost/host.h"
#include "strategyhost/mempool.h"
#include "strategyhost/playback.h"
#include "strategyhost/policyids.h"
#include "store_state.h"
#include "strategyhost/runimport.h"

namespace {

// --- the built-in call-back table ---
Numeric ImportedValue(const char* text, int barsBack, int policyId) {
  return Pm_GetIndicatorValue(text, barsBack, policyId);
}

Bool ForwardTradeOrder(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId) {
  const TradeOrderFun fun = host_detail::S().tradeOrder.load(std::memory_order_acquire);
  return fun != nullptr ? fun(code, kind, lots, price, policyId) : 0;
}

double ForwardTradeHandle(int type, const void* data) {
  const TradeHandleFun fun = host_detail::S().tradeHandle.load(std::memory_order_acquire);
  return fun != nullptr ? fun(type, data) : 0;
}

double ForwardTradeQuery(const char* code, int policyId, int query) {
  const TradeQueryFun fun = host_detail::S().tradeQuery.load(std::memory_order_acquire);
  return fun != nullptr ? fun(code, policyId, query) : kNoHostValue;
}

const ExternFunTable kBuiltinTable{ImportedValue, ForwardTradeOrder, ForwardTradeHandle, ForwardTradeQuery};

void CopyText(char (&target)[50], const std::string& text) { std::snprintf(target, sizeof target, "%s", text.c_str()); }

long long Tick() { return static_cast<long long>(Debug_TickCount()); }

// Frees what a failed creation made: the block, the module (step 16).
void FreeModule(PolicyInstanceInfo& e) {
  e.indicatorInfo = nullptr;
  e.infoBlock.reset();
  e.module.reset();
  e.hModule = nullptr;
}

}  // namespace

namespace host_detail {

HostStore::HostStore() { bridge.SetExternFun(&kBuiltinTable); }

HostStore& S() {
  static HostStore store;
  return store;
}

namespace {

struct OwnerLocks {
  std::mutex lock;
  std::map<PolicyOwnerKey, std::shared_ptr<std::recursive_mutex>> byOwner;
  // Counts the forgettings of byOwner (each while no run is on).
  std::atomic<std::uint64_t> generation{0};
};

// The run locks the calling thread took last, of their owners, while the
// locks' generation was `generation`: a thread that runs the same few owners
// quote after quote (a replay's chart panes in turn) looks each up once.
struct HeldRunLock {
  std::uint64_t generation = ~std::uint64_t{0};
  PolicyOwnerKey key = 0;
  std::shared_ptr<std::recursive_mutex> lock;
};
thread_local std::array<HeldRunLock, 4> t_heldRunLocks;
thread_local std::size_t t_nextHeldRunLock = 0;

OwnerLocks& Locks() {
  static OwnerLocks locks;
  return locks;
}

// The owner whose run the calling thread is in (0: none).
thread_local PolicyOwnerKey t_runOwner = 0;

}  // namespace

OwnerRun::OwnerRun(PolicyOwnerKey key) : m_whole(key == kImportOwnerKey) {
  // Inside the run of another owner, anything beyond that owner goes
  // through the call-back section: two runs never wait on each other's run lock.
  if (!m_whole && t_runOwner != 0 && t_runOwner != key) m_whole = true;
  if (m_whole) {
    Pm_HostLock().lock();
    return;
  }
  Pm_HostLock().lock_shared();
  OwnerLocks& locks = Locks();
  // The host lock shared: no forgetting goes on beside this.
  const std::uint64_t generation = locks.generation.load(std::memory_order_relaxed);
  HeldRunLock* held = nullptr;
  for (HeldRunLock& h : t_heldRunLocks)
    if (h.generation == generation && h.key == key) held = &h;
  // A nested run of this thread is of the same owner (another one's is
  // whole, above) and finds its entry, so an entry is replaced only when no
  // run of this thread uses its lock.
  if (held == nullptr) {
    std::shared_ptr<std::recursive_mutex> lock;
    {
      std::lock_guard guard(locks.lock);
      auto& slot = locks.byOwner[key];
      if (!slot) slot = std::make_shared<std::recursive_mutex>();
      lock = slot;
    }
    held = &t_heldRunLocks[t_nextHeldRunLock];
    t_nextHeldRunLock = (t_nextHeldRunLock + 1) % t_heldRunLocks.size();
    held->generation = generation;
    held->key = key;
    held->lock = std::move(lock);
  }
  m_lock = held->lock.get();
  m_lock->lock();
  m_outer = t_runOwner;
  t_runOwner = key;
}

OwnerRun::~OwnerRun() {
  if (m_whole) {
    Pm_HostLock().unlock();
    return;
  }
  t_runOwner = m_outer;
  m_lock->unlock();
  Pm_HostLock().unlock_shared();
}

void ForgetOwnerLocks() {
  // Only a whole holder outside a run knows that no run holds one.
  if (!Pm_HostLock().HeldWhole() || HostLock::InRun()) return;
  std::lock_guard guard(Locks().lock);
  Locks().byOwner.clear();
  Locks().generation.fetch_add(1, std::memory_order_relaxed);
}

PolicyInstanceInfo* Find(PolicyOwnerKey key, int index) {
  auto& instances = S().instanceMap;
  auto it = instances.find(key);
  if (it == instances.end() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return nullptr;
  return &it->second[static_cast<size_t>(index)];
}

PolicyInstanceInfo* FindLive(PolicyOwnerKey key, int index) {
  PolicyInstanceInfo* e = Find(key, index);
  return e != nullptr && e->hModule != nullptr ? e : nullptr;
}

}  // namespace host_detail

using host_detail::S;

const ExternFunTable& Pm_GetBuiltinFunTable() { return kBuiltinTable; }

SysFunction& Pm_GetHostBridge() { return S().bridge; }

void Pm_SetTradeOrderFun(TradeOrderFun fun) { S().tradeOrder.store(fun, std::memory_order_release); }

void Pm_SetTradeHandleFun(TradeHandleFun fun) { S().tradeHandle.store(fun, std::memory_order_release); }

void Pm_SetTradeQueryFun(TradeQueryFun fun) { S().tradeQuery.store(fun, std::memory_order_release); }

void Pm_SetModuleCopyFolder(const std::string& folder) {
  std::lock_guard guard(Pm_HostLock());
  S().copyFolder = folder;
}

void Pm_SetModuleAppFolder(const std::string& folder) {
  if (folder.empty())
    ::unsetenv(kFormulaAppDirVariable);
  else
    ::setenv(kFormulaAppDirVariable, folder.c_str(), 1);
}

std::string Pm_ModuleFilePath(const std::string& modulePath) {
  std::string path = modulePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  const size_t first = path.find_first_not_of('/');
  path = first == std::string::npos ? std::string() : path.substr(first);
  const std::string dll = ".dll";
  if (path.size() > dll.size() && path.compare(path.size() - dll.size(), dll.size(), dll) == 0)
    path.replace(path.size() - dll.size(), dll.size(), ".so");
  return path;
}

void Pm_RegisterRunModule(const std::string& name, const std::string& absolutePath) {
  std::lock_guard guard(Pm_HostLock());
  if (absolutePath.empty())
    S().runModules.erase(name);
  else
    S().runModules[name] = absolutePath;
}

namespace {
bool IsRunModulePath(const std::string& path) {
  for (const auto& [name, p] : S().runModules)
    if (p == path) return true;
  return false;
}
}  // namespace

std::string Pm_ModuleFileOnDisk(const std::string& modulePath) {
  std::lock_guard guard(Pm_HostLock());
  return IsRunModulePath(modulePath) ? modulePath : File_GetInstallDir() + Pm_ModuleFilePath(modulePath);
}

std::string Pm_ModulePathOfName(const std::string& name) {
  {
    std::lock_guard guard(Pm_HostLock());
    const auto it = S().runModules.find(name);
    if (it != S().runModules.end()) return it->second;
  }
  if (name == kDemoIndicatorName) return std::string("\\") + kDemoIndicatorName + ".dll";
  if (name == kKlinePseudoIndicator) return kKlinePseudoIndicator;
  return File_GetIndicatorPath(name);
}

PolicyOwnerKey Pm_NewOwnerKey() {
  std::lock_guard guard(Pm_HostLock());
  for (;;) {
    const PolicyOwnerKey key = S().nextOwnerKey++;
    if (key != kImportOwnerKey && key != kProbeOwnerKey && S().instanceMap.count(key) == 0) return key;
  }
}

bool Pm_Init(const std::string& prefix, const ExternFunTable* table) {
  Pm_ResetCurrentView();
  std::lock_guard guard(Pm_HostLock());
  S().prefix = prefix;
  S().exiting.store(false);  // a new run of the host is not closing
  S().instanceMap.clear();
  S().runListMap.clear();
  host_detail::RunListsChanged();
  host_detail::ForgetOwnerLocks();
  Pm_GetRunImport().Forget();  // its hidden instances went with the store
  S().bridge.SetExternFun(table != nullptr ? table : &kBuiltinTable);
  return true;
}

namespace {

// The private copy of the module at `path` made and loaded (null, logged,
// when it cannot be; null without a word for the K-line pseudo indicator).
// Outside the whole lock unless the caller holds it: the copy folder and the
// module's file are read under it, so runners made side by side copy and
// load their modules at once and no run waits for a copy. Any thread.
struct LoadedModule {
  std::shared_ptr<formula::FormulaModule> module;
  bool otherLayout = false;  // refused: built for another layout of the run-time's objects
};

LoadedModule LoadPrivateModule(const std::string& path) {
  if (path == kKlinePseudoIndicator) return {};
  formula::FormulaModule::Options options;
  std::string file;
  {
    std::lock_guard guard(Pm_HostLock());
    options.copyFolder = S().copyFolder;
    file = Pm_ModuleFileOnDisk(path);
  }
  std::string error;
  formula::FormulaModule::LoadFailure failure = formula::FormulaModule::LoadFailure::kNone;
  LoadedModule loaded;
  loaded.module = formula::FormulaModule::Load(file, options, error, failure);
  loaded.otherLayout = failure == formula::FormulaModule::LoadFailure::kOtherLayout;
  if (!loaded.module) Log_Default("Pm_CreateIndicator", "模块调入失败 %s", error.c_str());
  return loaded;
}

// False (logged) for an empty module path; the path logged otherwise.
bool HasModulePath(const std::string& path) {
  if (path.empty()) {
    Log_Default("Pm_CreateIndicator", "Pm_CreateIndicator 指标路径为空,请确认");
    return false;
  }
  Log_Default("Pm_CreateIndicator", "Pm_CreateIndicator strPolicyDll=%s tick=%lld", path.c_str(), Tick());
  return true;
}

// Pm_CreateIndicatorFun with the module loaded; under the whole lock.
int CreateLoadedIndicator(PolicyOwnerKey key, const std::string& path, int hrType, const std::string& kind,
                          int& policyId, const LoadedModule& loaded) {
  const std::shared_ptr<formula::FormulaModule>& module = loaded.module;
  std::lock_guard guard(Pm_HostLock());
  const bool pseudo = path == kKlinePseudoIndicator;
  auto& list = S().instanceMap[key];
  host_detail::RunListsChanged();
  list.emplace_back();
  PolicyInstanceInfo& e = list.back();
  int result = -1;
  do {
    if (!pseudo && !module) {
      // A module of another layout is one to rebuild, as one of another engine version.
      if (loaded.otherLayout) result = -2;
      break;
    }
    e.module = module;
    e.hModule = pseudo ? kPseudoModuleHandle : module.get();

    const int id = policyId == -1 ? Pm_GetPolicyIdTable().NextId() : policyId;
    if (id == -1) {
      // -1 is history playback's id: a strategy never runs under it.
      Log_Default("Pm_CreateIndicator", "Pm_CreateIndicator 无法分配策略编号");
      break;
    }
    e.policyId = id;
    if (kind == kPolicyKind) e.policyType = 1;
    e.infoBlock = std::make_unique<IndicatorInfo>();
    e.indicatorInfo = e.infoBlock.get();
    CopyText(e.indicatorInfo->paramName, kind);

    if (pseudo) {
      e.strName = kKlinePseudoIndicator;
      e.strKind = kind;
      e.strPolicyDll = kKlinePseudoIndicator;
      e.hrType = hrType;
      policyId = id;
      CopyText(e.indicatorInfo->name, kKlinePseudoIndicator);
      CopyText(e.indicatorInfo->chName, kKlinePseudoIndicator);
      result = static_cast<int>(list.size()) - 1;
      break;
    }

    e.exports = module->Exports();
    FormulaBase* f = nullptr;
    try {
      Log_Default("Pm_CreateIndicator", "比较策略版本");
      std::string error, engine;
      formula::FormulaModule::CreateFailure failure = formula::FormulaModule::CreateFailure::kNone;
      f = module->Create(&S().bridge, error, failure, engine);
      if (f == nullptr) {
        if (failure == formula::FormulaModule::CreateFailure::kOtherEngine)
          Log_Default("Pm_CreateIndicator", "比较策略版本错误,formulaBasePtr->m_strCompileEngineVer=%s,当前=%s",
                      engine.c_str(), kFormulaEngineVersion);
        else
          Log_Default("Pm_CreateIndicator", "catch策略调入异常 %s", error.c_str());
        FreeModule(e);
        result = -2;
        break;
      }
      e.strImportIndicator = f->m_strImportIndicator;
    } catch (...) {
      Log_Default("Pm_CreateIndicator", "catch策略调入异常");
      if (f != nullptr) e.exports.DeleteFormula(f);
      FreeModule(e);
      result = -2;
      break;
    }
    e.formula = f;
    e.strName = File_GetIndicatorNameByPath(path);
    if (e.strName.empty()) e.strName = f->m_fomulaName;
    e.strKind = kind;
    e.strPolicyDll = path;
    e.hrType = hrType;
    f->m_hrType = static_cast<HR_TYPE>(hrType);
    f->m_PolicyId = id;
    policyId = id;
    // The instance's formula log starts empty.
    const std::string log = File_GetInstallDir() + "system/error/FormulaLog/" + std::to_string(id) + ".log";
    std::error_code ec;
    if (std::filesystem::exists(log, ec)) std::filesystem::resize_file(log, 0, ec);
    result = static_cast<int>(list.size()) - 1;
  } while (false);

  Log_Default("Pm_CreateIndicator", "==============Pm_CreateIndicator_Exit   tick=%lld==============", Tick());
  if (result < 0) {
    if (e.formula != nullptr) e.exports.DeleteFormula(e.formula);
    FreeModule(e);
    list.pop_back();
  } else {
    e.bEnabled = true;
    e.indicatorInfo->indicatorID = result;
    e.indicatorInfo->policyId = e.policyId;
    Pm_SetIndicatorInfoById(e.policyId, e.indicatorInfo);
    Pm_BindData(key, result, "", 0, NOW_PRICE);
    S().runListMap[key].push_back(result);
    host_detail::RunListsChanged();
  }
  Log_Default("Pm_CreateIndicator", "Pm_CreateIndicator result=%d  tick=%lld", result, Tick());
  return result;
}

}  // namespace

int Pm_CreateIndicatorFun(PolicyOwnerKey key, const std::string& path, int hrType, const std::string& kind,
                          int& policyId) {
  if (!HasModulePath(path)) return -1;
  return CreateLoadedIndicator(key, path, hrType, kind, policyId, LoadPrivateModule(path));
}

int Pm_CreateIndicator(PolicyOwnerKey key, const std::string& path, int hrType, const std::string& kind,
                       int policyId) {
  Log_Default("Pm_CreateIndicator", "Pm_CreateIndicator tick=%lld", Tick());
  if (!HasModulePath(path)) return -1;
  // The module is loaded before the whole lock is taken (see LoadPrivateModule).
  const LoadedModule module = LoadPrivateModule(path);
  std::lock_guard guard(Pm_HostLock());
  int id = policyId;
  const int result = CreateLoadedIndicator(key, path, hrType, kind, id, module);
  if (result >= 0) {
    // The instance's imported indicators: one hidden instance per import.
    const PolicyInstanceInfo* e = host_detail::Find(key, result);
    if (e != nullptr && !e->strImportIndicator.empty()) {
      std::vector<ImportIndicatorItem> items;
      RunImportClass::SplitImportIndicator(e->strImportIndicator, items);
      const int importing = e->policyId;
      Pm_GetRunImport().AddIndicator(items, hrType, importing, kind);
    }
  }
  return result;
}

int Pm_CreatePolicyIndicator(PolicyOwnerKey key, const std::string& path, int hrType) {
  return Pm_CreateIndicator(key, path, hrType, kPolicyKind, -1);
}

void Pm_ReleasePolicy(PolicyOwnerKey key, int index) {
  std::lock_guard guard(Pm_HostLock());
  if (index >= 0 && key != 0 && S().instanceMap.count(key) != 0) {
    const PolicyInstanceInfo* e = host_detail::Find(key, index);
    if (e != nullptr && !e->strImportIndicator.empty()) Pm_GetRunImport().ReleaseImports(e->policyId);
    Pm_ReleasePolicyFun(key, index);
    return;
  }
  Log_Default("Pm_ReleasePolicy",
              "policyIndex=%d  ptr=%llx释放失败,可能指标没创建成功或者不是自身创建的指标,主要是模型预览数据模块可能用到",
              index, static_cast<long long>(key));
}

void Pm_ReleasePolicyFun(PolicyOwnerKey key, int index) {
  std::lock_guard guard(Pm_HostLock());
  PolicyInstanceInfo* e = host_detail::FindLive(key, index);
  if (e == nullptr) return;
  const int subType = e->policyType == 1 ? SUB_MODAL : SUB_POLICY;
  for (FormulaDataFunClass* record : e->formulaDataVec) {
    DataClass_Instance().UnSubInstrument(1, subType, record->m_Exchange_Code, "Pm_ReleasePolicyFun");
    if (!record->m_kDataHandle.empty() && Kline_DeleteKLine(record->m_kDataHandle))
      Data_DeleteHisDataCache(static_cast<int>(key), record->m_Exchange_Code, record->m_dlt);
  }
  if (e->exports.FormulaClear != nullptr && e->formula != nullptr) {
    e->exports.FormulaClear(e->formula);
    e->exports.DeleteFormula(e->formula);
  }
  e->ownRecords.clear();
  e->formulaDataVec.clear();
  const IndicatorInfo* block = e->indicatorInfo;
  e->indicatorInfo = nullptr;
  if (!e->IsPseudo()) {
    Pm_GetPolicyIdTable().Unregister(e->policyId);
    e->module.reset();
  }
  e->hModule = nullptr;
  e->formula = nullptr;
  e->bEnabled = false;
  auto& runList = S().runListMap[key];
  std::erase(runList, index);
  host_detail::RunListsChanged();
  // The loader removed the private copy as soon as it was mapped; a copy
  // left by an older start is removed here.
  if (!e->IsPseudo() && !e->strTempPath.empty()) {
    std::error_code ec;
    if (std::filesystem::exists(e->strTempPath, ec) && !std::filesystem::remove(e->strTempPath, ec))
      Log_Default("Pm_ReleasePolicyFun", "删除策略文件错误 %s", e->strTempPath.c_str());
  }
  Pm_RemoveIndicatorInfoById(e->policyId, block);
  e->infoBlock.reset();
}

bool Pm_ReleaseOwner(PolicyOwnerKey key) {
  std::lock_guard guard(Pm_HostLock());
  if (S().instanceMap.empty()) return false;
  const auto it = S().instanceMap.find(key);
  const auto run = S().runListMap.find(key);
  if (it == S().instanceMap.end() || run == S().runListMap.end() || run->second.empty()) return true;
  const std::vector<int> indexes = run->second;
  for (int index : indexes) {
    PolicyInstanceInfo* e = host_detail::Find(key, index);
    if (e != nullptr && Pm_IsRunnable(*e, 1)) Pm_ReleasePolicy(key, index);
  }
  return true;
}

bool Pm_Release() {
  // Playback threads run the view's instances: they end first.
  Pm_StopAllPlayback();
  std::lock_guard guard(Pm_HostLock());
  for (auto& [key, list] : S().instanceMap)
    for (size_t i = 0; i < list.size(); ++i) {
      Pm_ReleasePolicy(key, static_cast<int>(i));
      // An owner the release refuses (key 0) still gives its modules back.
      Pm_ReleasePolicyFun(key, static_cast<int>(i));
    }
  S().instanceMap.clear();
  S().runListMap.clear();
  host_detail::RunListsChanged();
  host_detail::ForgetOwnerLocks();
  Pm_GetRunImport().Forget();
  return true;
}

PolicyInstanceInfo* Pm_GetPolicyInfo(PolicyOwnerKey key, int index) {
  std::lock_guard guard(Pm_HostLock());
  return host_detail::Find(key, index);
}

bool Pm_HasOwner(PolicyOwnerKey key) {
  std::lock_guard guard(Pm_HostLock());
  return S().instanceMap.count(key) != 0;
}

bool Pm_IsRunnable(const PolicyInstanceInfo& info, int mode) {
  if (info.hModule == nullptr) return false;
  if (!info.bEnabled) return false;
  return !(mode == 2 && info.hrType == HIS_DATA);
}

int Pm_GetPolicyId(PolicyOwnerKey key, int index) {
  if (index < 0) return -1;
  std::lock_guard guard(Pm_HostLock());
  const PolicyInstanceInfo* e = host_detail::Find(key, index);
  return e != nullptr ? e->policyId : -1;
}

int Pm_SetOwnerRunMode(PolicyOwnerKey key, int runMode) {
  std::lock_guard guard(Pm_HostLock());
  const auto it = S().instanceMap.find(key);
  if (it == S().instanceMap.end()) return 0;
  int set = 0;
  for (const PolicyInstanceInfo& e : it->second) {
    if (e.hModule == nullptr || e.policyId < 0) continue;
    Pm_GetPolicyIdTable().SetRunMode(e.policyId, runMode);
    ++set;
  }
  return set;
}

char* Pm_GetBigBuffer() { return Pm_GetMemPool().Get("Pm_GetBigBuffer"); }

void Pm_ReleaseBigBuffer(char* block) {
  if (block != nullptr) Pm_GetMemPool().Release(block);
}

void Pm_SetExitFlag() { S().exiting.store(true); }

bool Pm_IsExiting() { return S().exiting.load(); }

void Pm_SetClosing(bool closing) { S().exiting.store(closing); }

bool Pm_IsClosing() { return S().exiting.load(); }

void Modal_Lock() { S().modalLock.lock(); }

void Modal_Unlock() { S().modalLock.unlock(); }
