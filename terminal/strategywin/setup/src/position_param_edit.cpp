// The position and parameter edits: see position_param_edit.h.
#include "setup/position_param_edit.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/log.h"
#include "strategyhost/modallist.h"

namespace {

std::string Price2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A whole number or a number of the whole text; 0 otherwise.
double Number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() || *end != '\0' ? 0.0 : value;
}

}  // namespace

PositionEdit::Texts PositionEdit::Show(const StrategyPositionData& d) {
  Texts t;
  t.lots = {std::to_string(d.actualLong), std::to_string(d.actualShort), std::to_string(d.theoryLong),
            std::to_string(d.theoryShort)};
  t.prices = {Price2(d.actualLongAvg), Price2(d.actualShortAvg), Price2(d.theoryLongAvg), Price2(d.theoryShortAvg)};
  return t;
}

StrategyPositionData PositionEdit::Read(const Texts& t) {
  std::array<int, 4> lots{};
  std::array<double, 4> prices{};
  for (std::size_t i = 0; i < 4; ++i) {
    lots[i] = std::atoi(t.lots[i].c_str());
    prices[i] = lots[i] == 0 ? 0.0 : Number(t.prices[i]);
  }
  StrategyPositionData d;
  d.actualLong = lots[0], d.actualShort = lots[1], d.theoryLong = lots[2], d.theoryShort = lots[3];
  d.actualLongAvg = prices[0], d.actualShortAvg = prices[1], d.theoryLongAvg = prices[2], d.theoryShortAvg = prices[3];
  return d;
}

void PositionEdit::Apply(int modelIndex, const StrategyPositionData& d, const Modify& modify) {
  Log_Default("CChangePositionDataDlg::OnBnClickedOk", "手动修改策略的持仓参数");
  if (modify) return modify(modelIndex, d);
  Modal_ModifyModalVar(modelIndex, d.actualLong, d.actualShort, d.actualLongAvg, d.actualShortAvg, d.theoryLong,
                       d.theoryShort, d.theoryLongAvg, d.theoryShortAvg);
}

bool ParamPanel::SetParamData(const Params& params, const std::string& policyName, bool readOnly) {
  m_readOnly = readOnly;
  const bool rebuild = !m_hasEditor || policyName != m_policyName;
  m_policyName = policyName;
  m_params = params;
  if (rebuild) {
    m_values.clear();
    for (const auto& p : params) m_values.push_back(p.second);
  }
  m_hasEditor = true;
  return rebuild;
}

bool ParamPanel::TakeValues(std::vector<std::string> values) {
  m_values = std::move(values);
  return !m_standalone;
}

bool ParamPanel::Save(std::vector<std::string> values) {
  m_values = std::move(values);
  return m_standalone;
}
