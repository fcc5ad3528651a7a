// The ticker lists' file and the steps the menu bar runs over it.
#include "ticker/ticker_lists.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"

namespace {

std::string Joined(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& entry : list) text.append(entry).push_back('|');
  if (!text.empty()) text.pop_back();
  return text;
}

// Splits at every "|", empty pieces kept ("a||b" gives three).
std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = text.find('|', start);
    out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

}  // namespace

std::string TopCode_FilePath(const std::string& userId) {
  const std::string dir = Path_GetUserDir(userId);
  return dir.empty() ? std::string() : dir + Path_GetSaveTopCodeFile();
}

void TopCode_LoadLists(std::vector<std::string>& names, std::vector<std::string>& codes) {
  const std::string path = TopCode_FilePath(CFuturesInstrumentInfo::GetUserId());
  Json::Value root;
  if (path.empty() || !Json_ReadFile(path, root) || !root.isObject()) return;
  const Json::Value& codeValue = root["ContractCode"];
  const Json::Value& nameValue = root["ContractCodeZn"];
  const std::string codeText = codeValue.isString() ? codeValue.asString() : std::string();
  const std::string nameText = nameValue.isString() ? nameValue.asString() : std::string();
  if (codeText.empty() || nameText.empty()) return;
  for (std::string& code : Pieces(codeText)) codes.push_back(std::move(code));
  for (std::string& name : Pieces(nameText)) names.push_back(std::move(name));
}

bool TopCode_SaveLists(const std::vector<std::string>& names, const std::vector<std::string>& codes) {
  const std::string path = TopCode_FilePath(CFuturesInstrumentInfo::GetUserId());
  if (path.empty()) {
    Log_Default("TopCode_SaveLists", "用户编号不可用，跟踪合约未保存");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  Json::Value root(Json::objectValue);
  root["ContractCode"] = Joined(codes);
  root["ContractCodeZn"] = Joined(names);
  if (!Json_WriteFile(path, root)) {
    Log_Default("TopCode_SaveLists", "跟踪合约文件写入失败: %s", path.c_str());
    return false;
  }
  return true;
}

TopCodeSubscriber TopCode_DataServiceSubscriber() {
  return [](const std::string& code, bool subscribe) {
    subscribe ? DataClass_Instance().SubCacheCode(code) : DataClass_Instance().UnSubCacheCode(code);
  };
}

void TopCode_SubscribeAll(const std::vector<std::string>& codes, bool subscribe, const TopCodeSubscriber& subscriber) {
  const TopCodeSubscriber& use = subscriber ? subscriber : TopCode_DataServiceSubscriber();
  for (const std::string& code : codes)
    if (!code.empty()) use(code, subscribe);
}

void TopCode_UpdateLists(const std::vector<std::string>& first, const std::vector<std::string>& second,
                         std::vector<std::string>& onlyFirst, std::vector<std::string>& onlySecond) {
  const auto in = [](const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
  };
  std::vector<std::string> a, b;  // built apart: the outputs may be the inputs
  for (const std::string& entry : first)
    if (!in(second, entry)) a.push_back(entry);
  for (const std::string& entry : second)
    if (!in(first, entry)) b.push_back(entry);
  onlyFirst.insert(onlyFirst.end(), a.begin(), a.end());
  onlySecond.insert(onlySecond.end(), b.begin(), b.end());
}

std::vector<ContractNameCode> TopCode_StoredPairs() {
  std::vector<std::string> names, codes;
  TopCode_LoadLists(names, codes);
  std::vector<ContractNameCode> pairs;
  for (std::size_t i = 0; i < codes.size(); ++i) pairs.push_back({i < names.size() ? names[i] : std::string(), codes[i]});
  return pairs;
}

std::vector<ContractNameCode> TopCode_ValidateAtStart(const std::function<bool(const std::string& code)>& known,
                                                      const TopCodeSubscriber& subscriber) {
  std::vector<ContractNameCode> kept;
  bool dropped = false;
  for (ContractNameCode& pair : TopCode_StoredPairs()) {
    if (known(pair.code)) {
      kept.push_back(std::move(pair));
    } else {
      Log_Default("TopCode_ValidateAtStart", "跟踪合约%s已不存在，已移除", pair.code.c_str());
      dropped = true;
    }
  }
  std::vector<std::string> names, codes;
  for (const ContractNameCode& pair : kept) {
    names.push_back(pair.name);
    codes.push_back(pair.code);
  }
  TopCode_SubscribeAll(codes, true, subscriber);
  TopCode_SaveLists(names, codes);
  if (dropped) File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), "TopCode");
  return kept;
}

bool TopCode_ApplySelection(const std::vector<ContractNameCode>& pairs, const TopCodeSubscriber& subscriber,
                            std::vector<std::string>* addedOut, std::vector<std::string>* removedOut) {
  std::vector<std::string> names, codes;
  for (const ContractNameCode& pair : pairs) {
    names.push_back(pair.name);
    codes.push_back(pair.code);
  }
  std::vector<std::string> storedNames, storedCodes;
  TopCode_LoadLists(storedNames, storedCodes);
  std::vector<std::string> added, removed;
  TopCode_UpdateLists(codes, storedCodes, added, removed);
  TopCode_SubscribeAll(added, true, subscriber);
  TopCode_SubscribeAll(removed, false, subscriber);
  const bool saved = TopCode_SaveLists(names, codes);
  File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), "TopCode");
  if (addedOut) *addedOut = std::move(added);
  if (removedOut) *removedOut = std::move(removed);
  return saved;
}

bool TopCode_OnPickerOk(const std::vector<ContractNameCode>& pairs, bool menuBarExists,
                        const TopCodeSubscriber& subscriber) {
  return menuBarExists && TopCode_ApplySelection(pairs, subscriber);
}
