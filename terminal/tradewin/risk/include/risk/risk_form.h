// The risk settings window's form without widgets: for each risk line
// (warning, reduce-position, forced-liquidation) the texts typed for each
// unit, kept while the unit switches between "元" and "%"; the other limits,
// flags and the three forced-liquidation windows; and the record the form
// stores on 保存设置.
#pragma once

#include <array>
#include <string>

#include "trading/risk_control.h"

class RiskForm {
 public:
  enum Line { kWarn = 0, kReduce = 1, kClose = 2 };
  struct LineTexts {
    std::string percent = "0", computed = "0", amount = "0";
    bool percentUnit = false;  // "%" selected, else "元"
  };
  struct Window {
    std::string start = "00:00:00", end = "00:00:00";  // the pickers, "HH:mm:ss"
  };

  // The record as the window shows it: a line with a percentage shows "%"
  // and the percentage, else "元" and the amount, both with two decimals.
  void Load(const RiskControlSetting& setting);
  // What the line's edit shows.
  const std::string& EditText(Line line) const;
  // The edit changed: the text goes to the selected unit's text.
  void EditChanged(Line line, const std::string& text);
  // The unit combo changed: the edit's text stays with the old unit and the
  // new unit's own text comes back into the edit.
  void SetUnit(Line line, bool percent);
  bool PercentUnit(Line line) const { return m_lines[line].percentUnit; }
  // "（按动态权益计算）" once a percentage was chosen or typed, else the initial text.
  const std::string& ComputedLabel(Line line) const { return m_labels[line]; }

  // Fills the record: each line's percentage or amount by its unit (the other
  // 0), the flags, the whole-number fields, the windows' start and end, the
  // limits; the profit and loss limits with 是否清仓 false. Texts that are no
  // numbers read as 0.
  void Store(RiskControlSetting& out) const;

  // The other fields, as their edits show them.
  std::string reduceLots = "0", tradeCount = "0", minAvailable = "0";
  std::string equityLimit = "0", profitLimit = "0", lossLimit = "0";
  bool equityClose = false;
  bool stopOpenAfterReduce = false, stopOpenAfterClose = false;
  std::array<Window, 3> windows;

 private:
  std::array<LineTexts, 3> m_lines;
  std::array<std::string, 3> m_edits = {"0", "0", "0"};
  std::array<std::string, 3> m_labels = {"10000（按动态权益计算）", "10000（按动态权益计算）", "10000（按动态权益计算）"};
};

// A character a value edit takes: a digit, "." or backspace.
bool RiskForm_AcceptsChar(char32_t c);
// A clock text "h:m:s" as "HH:mm:ss"; "00:00:00" for a text without three parts.
std::string RiskForm_PickerTime(const std::string& text);
// The hint at the foot of the window.
const char* RiskForm_Hint();
