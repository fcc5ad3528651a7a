/*
 * Converts a strategy's options between the stored record and the texts of a dialog, and checks a
 * password change. Generator_InfoTexts and Generator_InfoRecord are the two directions, so the
 * wording on both sides has to agree.
 */
#include "stratforge/logic/strategy_dialogs.h"

#include <cctype>

#include "foundation/password.h"
#include "stratforge/logic/condition_picking.h"

using AUTO_CREAT_INDICATOR::ModalOptionData;

std::string Generator_DebugText(int nVar1) { return nVar1 != 0 ? "显示动态调试信息" : "不显示动态调试信息"; }

GeneratorInfoTexts Generator_InfoTexts(const ModalOptionData& r) {
  GeneratorInfoTexts t;
  t.name = r.modalName;
  t.hands = std::to_string(r.openCloseVol);
  t.slippage = std::to_string(r.addPrice);
  t.priceType = AUTO_CREAT_INDICATOR::GetPriceTypeText(r.marketPriceType);
  t.tipType = AUTO_CREAT_INDICATOR::GetTipTypeText(r.tipType);
  t.openJudge = AUTO_CREAT_INDICATOR::GetOpenJudgeText(r.usePreBar);
  t.barControl = AUTO_CREAT_INDICATOR::GetBarControlText(r.nVar);
  t.debug = Generator_DebugText(r.nVar1);
  t.content = r.content;
  t.password = r.passWord;
  return t;
}

// Skips leading blanks before parsing. The cast matters because std::isspace is undefined for
// negative char values.
int Generator_InfoInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return Generator_LeadingInt(text.substr(i));
}

// Choices are recognised by their exact text, and an unknown one becomes 0. A changed wording in
// the texts must therefore be changed here too, or the choice is lost without notice.
ModalOptionData Generator_InfoRecord(const GeneratorInfoTexts& t) {
  ModalOptionData r;
  r.modalName = t.name;
  r.passWord = t.password;
  r.content = t.content;
  r.openCloseVol = Generator_InfoInt(t.hands);
  r.addPrice = Generator_InfoInt(t.slippage);
  r.marketPriceType = t.priceType == "对手价" ? 1 : 0;
  r.usePreBar = t.openJudge == "以收盘价计算" ? 1 : 0;
  r.nVar = t.barControl == "不控制开仓次数" ? 1 : 0;
  r.tipType = t.tipType == "开仓带声音提示" ? 1 : t.tipType == "只声音提示不开仓" ? 2 : 0;
  r.nVar1 = t.debug == "显示动态调试信息" ? 1 : 0;
  r.longSellSameFlag = false;
  r.shortSellSameFlag = false;
  return r;
}

std::string Generator_PasswordCaption(const std::string& current) {
  return current.empty() ? kPasswordSetCaption : kPasswordChangeCaption;
}

// An empty result means the change is acceptable. The old password is checked first, so a wrong
// one is reported even if the new ones differ too; without a current password it is not checked at
// all.
std::string Generator_PasswordProblem(const std::string& current, const std::string& old, const std::string& first,
                                      const std::string& second) {
  if (!current.empty()) {
    const bool matches = Password_IsProtected(current) ? Password_Matches(old, current) : old == current;
    if (!matches) return kPasswordOldWrong;
  }
  if (first != second) return kPasswordMismatch;
  return {};
}
