/*
 * Keeps the window's values as text and converts them to and from the numeric record. Load formats
 * the record into text, EditChanged and SetUnit move text between a line's edit and its two
 * per-unit texts, and Store parses the text back. After each of these steps the edit text equals
 * the text of the selected unit, so Store can read the per-unit texts alone.
 */
#include "risk/risk_form.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/text.h"

namespace {

constexpr const char* kComputed = "（按动态权益计算）";

std::string Fixed2(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// strtod takes the longest numeric start of the text, so "12.7" gives 12.7 and "abc", where it
// consumes nothing, gives 0.
double Number(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? 0 : v;
}

}  // namespace

void RiskForm::Load(const RiskControlSetting& s) {
  const double amounts[3] = {s.dWarnLine, s.dReduceLine, s.dCloseLine};
  const double percents[3] = {s.dWarnPercent, s.dReducePercent, s.dClosePercent};
  for (int i = 0; i < 3; ++i) {
    LineTexts& l = m_lines[static_cast<std::size_t>(i)];
    // Resetting first leaves "0" in the unit the record does not use, so text from an earlier Load
    // cannot come back on a unit switch.
    l = LineTexts{};
    // A percentage other than 0 decides the unit, even if the record also holds an amount.
    l.percentUnit = percents[i] != 0;
    if (l.percentUnit) {
      l.percent = Fixed2(percents[i]);
    } else {
      l.amount = Fixed2(amounts[i]);
    }
    m_edits[static_cast<std::size_t>(i)] = l.percentUnit ? l.percent : l.amount;
  }
  stopOpenAfterReduce = s.bStopOpenAfterReduce;
  stopOpenAfterClose = s.bStopOpenAfterClose;
  reduceLots = std::to_string(s.nReduceLots);
  tradeCount = std::to_string(s.nTradeCountLimit);
  minAvailable = Fixed2(s.dMinAvailable);
  for (std::size_t i = 0; i < 3; ++i)
    windows[i] = {RiskForm_PickerTime(s.strWindowStart[i]), RiskForm_PickerTime(s.strWindowEnd[i])};
  equityLimit = Fixed2(s.dEquityTarget);
  profitLimit = Fixed2(s.dProfitTarget);
  lossLimit = Fixed2(s.dLossLimit);
  equityClose = s.bEquityClose;
}

const std::string& RiskForm::EditText(Line line) const { return m_edits[line]; }

void RiskForm::EditChanged(Line line, const std::string& text) {
  m_edits[line] = text;
  LineTexts& l = m_lines[line];
  if (l.percentUnit) {
    l.percent = text;
    m_labels[line] = kComputed;
  } else {
    l.amount = text;
  }
}

void RiskForm::SetUnit(Line line, bool percent) {
  LineTexts& l = m_lines[line];
  // Without this return, selecting the current unit again would copy the edit's text into the
  // other unit's text.
  if (percent == l.percentUnit) return;
  if (percent) {
    // The edit is saved before it is overwritten: with "1000.00" in the edit and "0" as
    // percentage, the switch keeps "1000.00" as amount and shows "0".
    l.amount = m_edits[line];
    m_edits[line] = l.percent;
    l.computed.clear();
    m_labels[line] = kComputed;
  } else {
    l.percent = m_edits[line];
    m_edits[line] = l.amount;
  }
  l.percentUnit = percent;
}

// Only the fields assigned here change, so the caller passes a record already filled with the
// rest. Writing 0 for the unselected unit lets the next Load recognise the unit: "5" under "%"
// stores percentage 5 and amount 0.
void RiskForm::Store(RiskControlSetting& out) const {
  double* amounts[3] = {&out.dWarnLine, &out.dReduceLine, &out.dCloseLine};
  double* percents[3] = {&out.dWarnPercent, &out.dReducePercent, &out.dClosePercent};
  for (std::size_t i = 0; i < 3; ++i) {
    const LineTexts& l = m_lines[i];
    *percents[i] = l.percentUnit ? Number(l.percent) : 0;
    *amounts[i] = l.percentUnit ? 0 : Number(l.amount);
  }
  out.bStopOpenAfterReduce = stopOpenAfterReduce;
  out.bStopOpenAfterClose = stopOpenAfterClose;
  // The cast drops the fraction, so "12.7" is stored as 12.
  out.nReduceLots = static_cast<int>(Number(reduceLots));
  out.nTradeCountLimit = static_cast<int>(Number(tradeCount));
  for (std::size_t i = 0; i < 3; ++i) {
    out.strWindowStart[i] = windows[i].start;
    out.strWindowEnd[i] = windows[i].end;
  }
  out.dMinAvailable = Number(minAvailable);
  out.dEquityTarget = Number(equityLimit);
  out.bEquityClose = equityClose;
  out.dProfitTarget = Number(profitLimit);
  out.bProfitClose = false;
  out.dLossLimit = Number(lossLimit);
  out.bLossClose = false;
}

bool RiskForm_AcceptsChar(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.' || c == U'\b'; }

std::string RiskForm_PickerTime(const std::string& text) {
  std::vector<std::string> parts;
  Str_Split(":", text, parts);
  if (parts.size() != 3) return "00:00:00";
  int v[3];
  for (int i = 0; i < 3; ++i) v[i] = std::atoi(parts[static_cast<std::size_t>(i)].c_str());
  // An hour, minute or second out of range turns the whole time into "00:00:00", so "24:00:00"
  // does too. A valid "9:5:0" becomes "09:05:00", the padded form the pickers parse.
  if (v[0] < 0 || v[0] > 23 || v[1] < 0 || v[1] > 59 || v[2] < 0 || v[2] > 59) return "00:00:00";
  char out[16];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", v[0], v[1], v[2]);
  return out;
}

const char* RiskForm_Hint() {
  return "1.风控线使用“%”设置风控值，将会使用账户当前的动态权益值乘以百分比值来计算当前的风控值。\n"
         "2.如果要清除某个设置项，直接赋值为0或者清空即可。";
}
