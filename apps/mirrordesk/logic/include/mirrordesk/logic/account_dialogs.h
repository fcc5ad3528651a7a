// The plain rules of the followed-account dialog and the main account's
// login dialog: the checks of "添加"/"修改" in their order, the starting
// rules shown, the contract list's text, the company dialog's choice, and the
// login dialog's ticks. The dialogs (ui/) show and forward.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mirrordesk/logic/follow_records.h"

inline constexpr const char* kAddUserNoCompany = "请选择期货公司";
inline constexpr const char* kAddUserNoAccount = "请输入账号";
inline constexpr const char* kAddUserUnknownAccount = "账号不存在";
inline constexpr const char* kAddUserWrongCompany = "请选择正确的期货公司！";
inline constexpr const char* kAddUserMainAccount = "不能添加主账户";
inline constexpr const char* kAddUserNoPassword = "请输入交易密码";
inline constexpr const char* kAddUserHands = "固定手数和倍数手数最少为1";
inline constexpr const char* kAddUserAlreadyAdded = "账号已经添加!";
inline constexpr const char* kAddUserListFailed = "获取账户信息失败，请重试！";
inline constexpr const char* kLoginNoPassword = "密码不能为空！";
inline constexpr const char* kLoginNoServer = "请选择服务器！";
inline constexpr const char* kLoginFailed = "登录失败！";
// The most downloads of the account list at one opening.
inline constexpr int kAccountListTries = 4;

// What the dialog's controls hold.
struct AddUserInput {
  std::string company, account, password;
  int direction = 0;  // list 3002: 0 只跟开仓, 1 只跟平仓, 2 开平全跟
  int operate = 0;    // list 3018: 0 顺跟, 1 反跟
  int price = 0;      // list 3003: 0 对手价, 1 现价, 2 涨停价
  std::string jump, hands, times;
  bool fixed = true;  // radio 3007 (固定手数) checked
  std::vector<std::string> codes;  // the contract list, in its (sorted) order
};

// The first failing check's message (`row` untouched), or "" with the row
// built from a fresh UserRow.
std::string AddUser_Check(const AddUserInput& in, const std::vector<std::string>& accountNames,
                          const std::string& programUserId, UserRow& row);
// The starting rules of the controls: from the settings file (add) or the account (modify).
AddUserInput AddUser_StartRules(const DtarySetCfg& remembered);
AddUserInput AddUser_StartRules(const UserRow& account);
// The rules a successful check remembers in the settings file.
DtarySetCfg AddUser_Remembered(const UserRow& row);
// Signed decimal text as the dialog reads it: text that is no number reads 0.
int AddUser_Number(const std::string& text);
// The list box's entries of a stored code list (empty parts skipped).
std::vector<std::string> AddUser_SplitCodes(const std::string& codeList);
// The account names of the account list's answer ({"List":[{"name":..}]}); none when it does not parse.
std::vector<std::string> AddUser_AccountNames(const std::string& answer);
// The company dialog: true when a tree item's text may be chosen (not nothing,
// not a letter group, not the platform group's own item).
bool AddDlg_Choosable(const std::string& text, bool isGroup);
