// Tool-data files: one JSON object a (contract, cycle) pair, written with the
// styled writer; colour, width and style of the tools are not stored.
#include "workspace/tool_data.h"

#include <json/value.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "json_read.h"
#include "platform/fileio.h"
#include "platform/json.h"

using namespace workspace_json;

// Returns null when the pair has no entry. The store keeps ownership of what the pointer refers
// to.
ToolDataSet* CToolDataMng::FindToolData(const std::string& code, long long cycle) {
  for (auto& entry : m_entries) {
    if (entry->Matches(code, cycle)) return entry.get();
  }
  return nullptr;
}

// Finds the pair's entry or adds an empty one, so the result is not null. The vector holds
// unique_ptrs, so pointers handed out earlier stay valid when it grows.
ToolDataSet* CToolDataMng::GetToolData(const std::string& code, long long cycle) {
  if (ToolDataSet* found = FindToolData(code, cycle)) return found;
  m_entries.push_back(std::make_unique<ToolDataSet>(code, static_cast<int>(cycle)));
  return m_entries.back().get();
}

// Refuses null and a pair that is already stored, which keeps one entry a pair. The entry is taken
// by value, so a refused one is destroyed here.
bool CToolDataMng::AddToolData(std::unique_ptr<ToolDataSet> entry) {
  if (!entry || FindToolData(entry->code, entry->Period())) return false;
  m_entries.push_back(std::move(entry));
  return true;
}

CToolDataMng& ToolData_Store() {
  static CToolDataMng store;
  return store;
}

// Both names become parts of a path, so each must pass IsPlainName; an empty result means the pair
// has no file. User "u1", code "rb" and cycle 60 give "user/u1/ToolData/rb_60.json" when both
// names pass.
std::string ToolData_RelativePath(const std::string& userId, const std::string& code, long long cycle) {
  if (!plat::IsPlainName(userId) || !plat::IsPlainName(code)) return {};
  return "user/" + userId + "/ToolData/" + code + "_" + std::to_string(cycle) + ".json";
}

namespace {

// Items are appended, so the entry should come in with its four lists empty. A missing array reads
// as an empty one, and array elements that are not objects are skipped because they cannot be read
// by key.
void ReadTools(const Json::Value& root, ToolDataSet& entry) {
  entry.code = TextOf(root["code"]);
  entry.nCycleUnit = static_cast<int>(IntOf(root["nCycleUnit"]));
  entry.nCycleVal = static_cast<int>(IntOf(root["nCycleVal"]));
  for (const auto& e : root["arrySignal"]) {
    if (!e.isObject()) continue;
    ToolSignalItem item;
    item.time = RealOf(e["time"]);
    item.price = RealOf(e["price"]);
    item.kind = static_cast<int>(IntOf(e["type"]));
    entry.arrySignal.push_back(item);
  }
  for (const auto& e : root["arryTra"]) {
    if (!e.isObject()) continue;
    ToolThreePointItem item;
    for (int i = 0; i < 3; ++i) {
      // The keys count from 1: point 0 is read from "time1" and "price1", point 2 from "time3" and
      // "price3".
      const std::string n = std::to_string(i + 1);
      item.points[i] = {RealOf(e["time" + n]), RealOf(e["price" + n])};
    }
    item.kind = static_cast<int>(IntOf(e["type"]));
    entry.arryTra.push_back(item);
  }
  for (const auto& e : root["arryLine"]) {
    if (!e.isObject()) continue;
    ToolTwoPointItem item;
    for (int i = 0; i < 2; ++i) {
      const std::string n = std::to_string(i + 1);
      item.points[i] = {RealOf(e["time" + n]), RealOf(e["price" + n])};
    }
    item.kind = static_cast<int>(IntOf(e["type"]));
    entry.arryLine.push_back(item);
  }
  for (const auto& e : root["arryPoint"]) {
    if (!e.isObject()) continue;
    ToolPointItem item;
    item.anchor = {RealOf(e["time1"]), RealOf(e["price1"])};
    item.kind = static_cast<int>(IntOf(e["type"]));
    entry.arryPoint.push_back(item);
  }
}

// Mirror of ReadTools; the key names must stay the same in both. An array comes into being at its
// first append, so an empty list leaves its key out of the file.
Json::Value ToolsObject(const ToolDataSet& entry) {
  Json::Value root(Json::objectValue);
  root["code"] = entry.code;
  root["nCycleUnit"] = entry.nCycleUnit;
  root["nCycleVal"] = entry.nCycleVal;
  for (const auto& item : entry.arrySignal) {
    Json::Value e;
    e["time"] = item.time;
    e["price"] = item.price;
    e["type"] = item.kind;
    root["arrySignal"].append(e);
  }
  for (const auto& item : entry.arryTra) {
    Json::Value e;
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 1);
      e["time" + n] = item.points[i].time;
      e["price" + n] = item.points[i].price;
    }
    e["type"] = item.kind;
    root["arryTra"].append(e);
  }
  for (const auto& item : entry.arryLine) {
    Json::Value e;
    for (int i = 0; i < 2; ++i) {
      const std::string n = std::to_string(i + 1);
      e["time" + n] = item.points[i].time;
      e["price" + n] = item.points[i].price;
    }
    e["type"] = item.kind;
    root["arryLine"].append(e);
  }
  for (const auto& item : entry.arryPoint) {
    Json::Value e;
    e["time1"] = item.anchor.time;
    e["price1"] = item.anchor.price;
    e["type"] = item.kind;
    root["arryPoint"].append(e);
  }
  return root;
}

}  // namespace

// The entry is touched just when the answer is kRead; the two failures leave it as the caller
// passed it.
ToolDataFileState ToolData_ReadFile(const std::string& path, ToolDataSet& entry) {
  const std::optional<std::string> text = plat::ReadWholeFile(path);
  if (!text) return ToolDataFileState::kCannotOpen;
  Json::Value root;
  if (!plat::ParseJsonObject(Str_ToInternal(*text), root)) return ToolDataFileState::kNotParsed;
  ReadTools(root, entry);
  return ToolDataFileState::kRead;
}

ToolDataSet* ToolData_Load(CToolDataMng& store, const std::string& userId, const std::string& code,
                           long long cycle) {
  // A stored entry wins over the file, so a second load neither overwrites drawings not yet saved
  // nor appends the file's items twice.
  if (ToolDataSet* stored = store.FindToolData(code, cycle)) return stored;
  ToolDataSet* entry = store.GetToolData(code, cycle);
  const std::string relative = ToolData_RelativePath(userId, code, cycle);
  if (relative.empty()) {
    Log_Default("ToolData_Load", "contract code is not a file name: %s", code.c_str());
    return entry;
  }
  // The state is not looked at: when the file cannot be opened or parsed, the pair simply keeps
  // its new, empty entry.
  ToolData_ReadFile(File_GetInstallDir() + "/" + relative, *entry);
  // The entry is the pair's whatever the file says: a file without "code", or
  // with a cycle other than its name's, would leave an entry the store never
  // finds again and the save refuses, and the next drawing would be lost.
  entry->code = code;
  // A matching period keeps the file's own unit and value. Otherwise the value becomes 1 and the
  // unit the whole cycle: for cycle 300 that is 1 and 300.
  if (entry->Period() != cycle) {
    entry->nCycleVal = 1;
    entry->nCycleUnit = static_cast<int>(cycle);
  }
  return entry;
}

// True means that a file was written. Removing the file of an entry without tools also returns
// false, so false by itself does not mean an error.
bool ToolData_Save(const ToolDataSet* entry, const std::string& userId) {
  if (!entry) return false;
  const std::string relative = ToolData_RelativePath(userId, entry->code, entry->Period());
  if (relative.empty()) {
    Log_Default("ToolData_Save", "contract code is not a file name: %s", entry->code.c_str());
    return false;
  }
  const std::filesystem::path path = File_GetInstallDir() + "/" + relative;
  std::error_code ec;
  // With the last tool gone the file goes too, or the next load would bring the deleted drawings
  // back.
  if (entry->arryLine.empty() && entry->arryPoint.empty() && entry->arrySignal.empty() && entry->arryTra.empty()) {
    std::filesystem::remove(path, ec);
    return false;
  }
  // The error code is not tested, because a folder that could not be made shows up as a failed
  // write below.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (!Json_WriteFile(path.string(), ToolsObject(*entry))) {
    Log_Default("ToolData_Save", "cannot write %s", relative.c_str());
    return false;
  }
  return true;
}
