#include "documents/system_functions.h"

#include <json/json.h>

#include <atomic>
#include <memory>
#include <sstream>

#include "foundation/install.h"
#include "platform/fileio.h"

namespace {

// The shipped list is a few hundred rows; anything far larger is not it.
constexpr std::uint64_t kMaxListBytes = 16u << 20;

std::shared_ptr<const SysFuncList> EmptyList() {
  static const auto empty = std::make_shared<const SysFuncList>();
  return empty;
}

std::atomic<std::shared_ptr<const SysFuncList>>& Published() {
  static std::atomic<std::shared_ptr<const SysFuncList>> list{EmptyList()};
  return list;
}

std::string Member(const Json::Value& element, const char* key) {
  const Json::Value& v = element[key];
  return v.isString() ? v.asString() : std::string();
}

}  // namespace

std::string SysFuncRow::Prototype() const { return return_type + " " + func_name + params + ";"; }

std::string SysFuncRow::Description() const {
  return "功能：\n" + comment + "\n" + "语法：\n" + return_type + " " + func_name + params;
}

bool SysFunc_LoadFuncList(SysFuncList& list, const std::string& path) {
  const auto text = plat::ReadWholeFile(path, kMaxListBytes);
  if (!text) return false;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  Json::Value root;
  std::string errors;
  std::istringstream in(*text);
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isArray()) return false;
  list.reserve(list.size() + root.size());
  for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
    const Json::Value& e = root[i];
    if (!e.isObject()) continue;
    list.push_back({Member(e, "func_type"), Member(e, "return_type"), Member(e, "func_name"), Member(e, "params"),
                    Member(e, "comment")});
  }
  return true;
}

bool SysFunc_LoadFuncList() {
  if (!SysFunc_GetFuncList()->empty()) return false;
  SysFuncList rows;
  SysFunc_LoadFuncList(rows, File_GetInstallDir() + kSystemFunctionFile);
  if (rows.empty()) return false;
  SysFunc_PublishFuncList(std::move(rows));
  return true;
}

std::shared_ptr<const SysFuncList> SysFunc_GetFuncList() { return Published().load(); }

void SysFunc_PublishFuncList(SysFuncList rows) {
  Published().store(std::make_shared<const SysFuncList>(std::move(rows)));
}

void SysFunc_ClearFuncList() { Published().store(EmptyList()); }

bool SysFunc_FindByName(const SysFuncList& rows, const std::string& name, SysFuncRow& out) {
  out = SysFuncRow{};
  for (const SysFuncRow& row : rows) {
    if (row.func_name == name) {
      out = row;
      return true;
    }
  }
  return false;
}
