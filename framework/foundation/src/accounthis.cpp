// The login account history "config/AccountHis.json".
#include "foundation/accounthis.h"

#include <json/value.h>

#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/text.h"

namespace {

constexpr const char* kHistoryKey = "AccountHis";
constexpr const char* kRecentKey = "Recent";

Json::Value EmptyHistory() {
  Json::Value root(Json::objectValue);
  root[kHistoryKey] = "";
  root[kRecentKey] = "";
  return root;
}

// The text of a plain member value; "" for a missing member, an array or an object.
std::string PlainText(const Json::Value& value) {
  return value.isArray() || value.isObject() ? std::string() : value.asString();
}

}  // namespace

AccountHisFile::AccountHisFile() { SetFilePath(File_GetInstallDir() + "config/AccountHis.json"); }

void AccountHisFile::SetFilePath(const std::string& path) {
  m_path = path;
  std::error_code ec;
  if (!std::filesystem::exists(m_path, ec)) Json_WriteFile(m_path, EmptyHistory());
}

std::string AccountHisFile::Member(const char* key) const {
  Json::Value root;
  if (!Json_ReadFile(m_path, root) || !root.isObject()) return {};
  return PlainText(root[key]);
}

void AccountHisFile::ReadAccountHis(std::string& out) const { out = Member(kHistoryKey); }

void AccountHisFile::ReadRecent(std::string& out) const { out = Member(kRecentKey); }

bool AccountHisFile::AddAccount(const std::string& account) {
  Json::Value root;
  // A file that does not read (or is no object) is written anew: it only
  // ever holds this history.
  if (!Json_ReadFile(m_path, root) || !root.isObject()) root = Json::Value(Json::objectValue);
  std::string history = PlainText(root[kHistoryKey]);
  if (history.empty()) {
    history = account;
  } else {
    std::vector<std::string> pieces;
    Str_Split("|", history, pieces);
    if (Str_IndexOf(pieces, account) < 0) history += "|" + account;
  }
  root[kHistoryKey] = history;
  root[kRecentKey] = account;
  return Json_WriteFile(m_path, root);
}

void AccountHisFile::GetAccountList(std::vector<std::string>& out) const {
  out.clear();
  std::vector<std::string> pieces;
  // Accounts are split at "|" only: an account such as "a.b" stays whole.
  Str_Split("|", Member(kHistoryKey), pieces);
  for (auto& piece : pieces) {
    if (!piece.empty()) out.push_back(std::move(piece));
  }
}

void AccountHisFile::Reset() {
  std::error_code ec;
  std::filesystem::remove(m_path, ec);
  SetFilePath(m_path);
}
