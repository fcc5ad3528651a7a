// The information panel's record and the two small dialogs of the strategy
// commands without a widget: the texts the panel shows for a record, the
// record read back from its texts, and the checks of the new-strategy and
// password dialogs.
#pragma once

#include <string>
#include <vector>

#include "stratforge/generator/auto_creat_indicator.h"

// The panel's control ids.
enum GeneratorInfoControl : int {
  IDC_INFO_PASSWORD_SET = 1000,
  IDC_INFO_NAME = 1033,
  IDC_INFO_HANDS = 1034,
  IDC_INFO_PRICE_TYPE = 1035,
  IDC_INFO_SLIPPAGE = 1036,
  IDC_INFO_TIP_TYPE = 1037,
  IDC_INFO_OPEN_JUDGE = 1038,
  IDC_INFO_CONTENT = 1039,
  IDC_INFO_PASSWORD = 1040,
  IDC_INFO_HANDS_SPIN = 1041,
  IDC_INFO_SLIPPAGE_SPIN = 1042,
  IDC_INFO_BAR_CONTROL = 1043,
  IDC_INFO_DEBUG = 1044,
};
inline constexpr int kInfoSpinMinimum = 0;
inline constexpr int kInfoSpinMaximum = 10000;

// The items of the five lists in the order they are added (the lists show them sorted).
inline const std::vector<std::string> kInfoPriceTypes = {"对手价", "现价"};
inline const std::vector<std::string> kInfoTipTypes = {"开仓不提示声音", "开仓带声音提示", "只声音提示不开仓"};
inline const std::vector<std::string> kInfoOpenJudges = {"以收盘价计算", "以动态价计算"};
inline const std::vector<std::string> kInfoBarControls = {"只开一次多只开一次空", "不控制开仓次数"};
inline const std::vector<std::string> kInfoDebugTexts = {"显示动态调试信息", "不显示动态调试信息"};

// What the panel holds: one text a control (a list's selected item).
struct GeneratorInfoTexts {
  std::string name, hands, slippage, priceType, tipType, openJudge, barControl, debug, content, password;
  bool operator==(const GeneratorInfoTexts&) const = default;
};

// "显示动态调试信息" for any value but 0.
std::string Generator_DebugText(int nVar1);
// The texts of a record (a value without a text gives "").
GeneratorInfoTexts Generator_InfoTexts(const AUTO_CREAT_INDICATOR::ModalOptionData& record);
// A fresh record from the texts: hands and slippage as their leading
// integer (after blanks and a sign; 0 without digits), every list text
// that is none of its items as 0, the reversal flags false.
AUTO_CREAT_INDICATOR::ModalOptionData Generator_InfoRecord(const GeneratorInfoTexts& texts);
// The leading integer of a text after blanks ("12abc" 12, " -3" -3, "" and "x1" 0).
int Generator_InfoInt(const std::string& text);

// The new-strategy dialog.
inline constexpr const char* kNewPolicyCaption = "新建策略";
inline constexpr const char* kNewPolicyNameLabel = "策略名：";
inline constexpr const char* kNewPolicyCategoryLabel = "所属分类：";

// The password dialog: its caption for the strategy's current password.
inline constexpr const char* kPasswordSetCaption = "设置密码";
inline constexpr const char* kPasswordChangeCaption = "修改密码";
inline constexpr const char* kPasswordMismatch = "两次输入不一致，请重新输入。";
inline constexpr const char* kPasswordOldWrong = "原密码不正确，请重新输入。";
std::string Generator_PasswordCaption(const std::string& current);
// The problem of a password dialog's entries ("" none): a strategy that has
// a password first needs it (its stored form compared), then the two new
// entries must be equal.
std::string Generator_PasswordProblem(const std::string& current, const std::string& old, const std::string& first,
                                      const std::string& second);
