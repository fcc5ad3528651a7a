// What the price alert dialog ("添加预警合约" / "修改预警合约") holds and
// decides, without widgets: the contract, the twelve conditions in their
// check order (a check box and a text each), the 涨停价 and 跌停价 boxes, the
// alert mode, and the storing with its messages and the replace question.
// CAddWarnCodeDlg shows it. Window thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "foundation/timeutil.h"
#include "settings/alert_engine.h"

// The notification code the modify mode sends its owner (message 15001): an
// alert was changed.
inline constexpr int kWarnChanged = 23;

class WarnSettingForm {
 public:
  static constexpr int kConditionCount = 12;
  static constexpr const char* kCaption = "温馨提示";
  static constexpr const char* kNothingSet = "您还没设置预警选项！";
  static constexpr const char* kReplaceQuestion = "该合约已经设置价格预警，确定替换原来设置？";
  // Told when the engine already keeps its most alerts and the contract has none.
  static std::string FullMessage();

  struct Condition {
    bool bChecked = false;
    std::string strText;  // as typed (UTF-8)
  };
  enum class StoreResult { kStored, kRefused, kKept };

  // The contract name of a code (the contract information service by
  // default). In modify mode `code` is the fixed contract and its stored
  // alert is loaded; in add mode it is ignored. `engine` outlives the form.
  WarnSettingForm(bool modify, const std::string& code, AlertEngine& engine = AlertEngine_Instance(),
                  std::function<std::string(const std::string&)> nameOf = {});

  // The label of condition `i` (0..11, check order), e.g. "价格上限1".
  static const char* Label(int i);
  // True for the conditions that take a whole number (现手 .. 持仓量下限).
  static bool IsWhole(int i);
  // The two messages of condition `i`.
  static std::string NegativeMessage(int i) { return std::string(Label(i)) + "不能小于0！"; }
  static std::string EmptyMessage(int i) { return std::string("请输入") + Label(i) + "！"; }

  // Add mode: the contract the dialog opens on (or the one picked with "...").
  void SetContract(const std::string& code);
  void SetContract(const std::string& name, const std::string& code);

  bool IsModify() const { return m_bModify; }
  const std::string& Code() const { return m_strCode; }
  const std::string& Name() const { return m_strName; }
  std::string WindowCaption() const { return m_bModify ? "修改预警合约" : "添加预警合约"; }
  std::string OkText() const { return m_bModify ? "修改" : "确定"; }

  Condition& At(int i) { return m_conditions[i]; }
  const Condition& At(int i) const { return m_conditions[i]; }
  bool m_bLimitUp = false;
  bool m_bLimitDown = false;
  int m_nMode = 0;  // 0 "预警一次", 1 "连续预警"

  // Checks the conditions in order and stores the alert with its set time
  // `now`. A refusal puts the text to show into `message` and stores
  // nothing; in add mode an existing alert of the contract is replaced only
  // when `ask(kReplaceQuestion)` says yes (kKept otherwise). A new contract
  // the engine refuses (it keeps kMaxWarnCodes) is kRefused with
  // FullMessage(). In modify mode a stored alert is told to the owner
  // notice with kWarnChanged.
  StoreResult Store(std::string& message, const std::function<bool(const std::string&)>& ask,
                    TimeValue now = Time_GetNow());
  // Modify mode tells its owner here (message 15001, the code, lParam 0).
  void SetOwnerNotice(std::function<void(int)> notice) { m_ownerNotice = std::move(notice); }

 private:
  // The check of one condition: empty when it passes, else its message.
  std::string Check(int i) const;

  AlertEngine& m_engine;
  std::function<std::string(const std::string&)> m_nameOf;
  std::function<void(int)> m_ownerNotice;
  bool m_bModify;
  std::string m_strCode;
  std::string m_strName;
  std::array<Condition, kConditionCount> m_conditions;
};
