#include "mirrordesk/logic/account_dialogs.h"

#include <json/value.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "foundation/text.h"
#include "platform/json.h"

int AddUser_Number(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || errno != 0 || value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

std::string AddUser_Check(const AddUserInput& in, const std::vector<std::string>& accountNames,
                          const std::string& programUserId, UserRow& out) {
  UserRow row;
  if (in.company.empty()) return kAddUserNoCompany;
  row.strFutCom = in.company;
  if (in.account.empty()) return kAddUserNoAccount;
  if (in.account[0] == 'A') {
    bool known = false;
    for (const std::string& name : accountNames) known |= name == in.account;
    if (!known) return kAddUserUnknownAccount;
    if (in.company != kQuarrixCompany) return kAddUserWrongCompany;
  } else if (in.company == kQuarrixCompany) {
    return kAddUserWrongCompany;
  }
  row.strId = in.account;
  if (row.strId == programUserId) return kAddUserMainAccount;
  if (in.password.empty()) return kAddUserNoPassword;
  row.strPwd = in.password;
  row.emDirection = in.direction == 1 ? 17 : in.direction == 2 ? 18 : 16;
  row.emOperate = in.operate == 0 ? 10 : 11;
  row.emDtaryPrice = in.price == 1 ? 13 : in.price == 2 ? 14 : 12;
  row.nJump = AddUser_Number(in.jump);
  row.emType = in.fixed ? 5 : 15;
  row.nHandnum = AddUser_Number(in.hands);
  row.nTimesHandnum = AddUser_Number(in.times);
  if (row.nHandnum < 1 || row.nTimesHandnum < 1) return kAddUserHands;
  for (std::size_t i = 0; i < in.codes.size(); ++i) row.strCodeList += (i ? "|" : "") + in.codes[i];
  out = row;
  return {};
}

namespace {

AddUserInput Rules(int direction, int operate, int price, int type, int hands, double times, int jump) {
  AddUserInput in;
  in.direction = direction == 17 ? 1 : direction == 18 ? 2 : 0;
  in.operate = operate == 10 ? 0 : 1;
  in.price = price == 13 ? 1 : price == 14 ? 2 : 0;
  in.fixed = type == 5;
  in.hands = std::to_string(hands < 1 ? 1 : hands);
  in.times = std::to_string(times > 0 ? static_cast<long long>(times) : 1);
  in.jump = std::to_string(jump);
  return in;
}

}  // namespace

AddUserInput AddUser_StartRules(const DtarySetCfg& r) {
  return Rules(r.emDirection, r.emOperate, r.emDtaryPrice, r.emType, r.nHandnum, r.nTimesHandnum, r.nJump);
}

AddUserInput AddUser_StartRules(const UserRow& r) {
  AddUserInput in = Rules(r.emDirection, r.emOperate, r.emDtaryPrice, r.emType, r.nHandnum, r.nTimesHandnum, r.nJump);
  in.company = r.strFutCom;
  in.account = r.strId;
  in.password = r.strPwd;
  in.codes = AddUser_SplitCodes(r.strCodeList);
  return in;
}

DtarySetCfg AddUser_Remembered(const UserRow& row) {
  DtarySetCfg c;
  c.emDirection = row.emDirection;
  c.emOperate = row.emOperate;
  c.emDtaryPrice = row.emDtaryPrice;
  c.emType = row.emType;
  c.nHandnum = row.nHandnum;
  c.nTimesHandnum = row.nTimesHandnum;
  c.nJump = row.nJump;
  return c;
}

std::vector<std::string> AddUser_SplitCodes(const std::string& codeList) {
  std::vector<std::string> parts, out;
  Str_Split("|", codeList, parts);
  for (std::string& p : parts)
    if (!p.empty()) out.push_back(std::move(p));
  return out;
}

std::vector<std::string> AddUser_AccountNames(const std::string& answer) {
  std::vector<std::string> names;
  Json::Value root;
  if (!plat::ParseJsonObject(answer, root)) return names;
  const Json::Value& list = root["List"];
  if (!list.isArray()) return names;
  for (const Json::Value& item : list)
    if (item.isObject() && item["name"].isString()) names.push_back(item["name"].asString());
  return names;
}

bool AddDlg_Choosable(const std::string& text, bool isGroup) {
  if (text.empty()) return false;
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') return false;
  // The platform group's item (" Quarrix账号", with its leading blank) is a
  // group like the letters: its one company is the item under it.
  return !isGroup;
}
