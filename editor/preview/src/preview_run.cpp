// PreviewRun: see preview_run.h.
#include "preview/preview_run.h"

#include <cctype>
#include <cstdlib>

#include "foundation/timeutil.h"
#include "reports/contract_facts.h"
#include "reports/evaluation_report.h"

namespace {

// The unit list's seconds by index.
constexpr int kUnitSeconds[] = {1, 60, 3600, 86400};

}  // namespace

double PreviewRun::ReadNumber(const std::string& text) { return std::atof(text.c_str()); }

// Compares the formatted texts, so it relies on that format sorting in date order. Equal values
// pass, which allows a start and end on the same day, including today.
bool PreviewRun::DatesPass(std::int64_t start, std::int64_t end, std::int64_t now) {
  const std::string from = Time_TimeToString(start, 1), to = Time_TimeToString(end, 1);
  const std::string today = Time_TimeToString(now, 1);
  return !(to < from) && !(today < to);
}

// Reads leading spaces, an optional sign and then digits up to the first other character, so
// "1000abc" counts as 1000. Empty text and zero are refused, and capital is written only on
// success.
PreviewRefusal PreviewRun::ReadCapital(const std::string& text, long long& capital) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  bool tooLarge = false;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > kCapitalLimit) {  // stop before the number can overflow
      tooLarge = true;
      break;
    }
  }
  // A negative amount gets the general message however large it is, so the sign is tested here
  // too.
  if (!negative && tooLarge) return {kCapitalTooLarge, kHint};
  if (negative || value <= 0) return {kCapitalMessage, kHint};
  capital = value;
  return {};
}

// The first failing check decides the message. Results gather in a local order that replaces the
// caller's only at the end, so a refusal leaves the previous order intact.
PreviewRefusal PreviewRun::Check(const PreviewRunFields& f, std::int64_t now, SidePanes& panes,
                                 const HasTradeDays& hasTradeDays, bool barsMode, PreviewRunOrder& order) {
  if (std::string message = panes.OnValuesChanged(f.gridTexts); !message.empty()) return {message, kHint};
  if (!DatesPass(f.start, f.end, now)) return {kDateMessage, kHint};
  PreviewRunOrder o;
  o.startText = Time_TimeToString(f.start, 4);
  o.endText = Time_TimeToString(f.end, 4);
  if (PreviewRefusal r = ReadCapital(f.capital, o.capital)) return r;
  // An unset callback is treated like a period without trade days.
  if (!hasTradeDays || !hasTradeDays(f.code, o.startText, o.endText)) return {kNoTradeDays, kHint, false};
  o.cycleCount = f.cycleCount;
  // An index outside the list keeps the unit already in the caller's order; index 2 gives 3600
  // seconds.
  o.cycleUnit = f.unitIndex >= 0 && f.unitIndex < 4 ? kUnitSeconds[f.unitIndex] : order.cycleUnit;
  if (std::string message = CheckCycleValue(o.cycleCount, o.cycleUnit); !message.empty()) return {message, kHint};
  // Read after OnValuesChanged has accepted the grid texts; text that is no number becomes 0.
  for (const std::string& v : panes.Values()) o.values.push_back(ReadNumber(v));
  o.barsMode = barsMode;
  order = std::move(o);
  return {};
}

// True only for the first request accepted during a run. The run still counts as running until
// Tick sees that everything has stopped.
bool PreviewRun::Stop() {
  if (!m_running || m_stopAsked) return false;
  m_stopAsked = true;
  return true;
}

// Reports the end of a run once: the call that clears m_running returns true, and later ones
// return false until it is set again.
bool PreviewRun::Tick(bool allStopped) {
  if (!m_running || !allStopped) return false;
  m_running = false;
  return true;
}

ReportHeader PreviewRun::Header(const std::string& name, std::int64_t start, std::int64_t end,
                                const std::string& account, std::int64_t now) {
  ReportHeader h;
  h.name = name;
  h.period = Time_TimeToString(start, 1) + "至" + Time_TimeToString(end, 1);
  h.account = account;
  h.endTime = Time_TimeToString(now, 0);
  return h;
}

// The first trade's code alone selects the contracts; without trades the map is empty.
std::map<std::string, InstrumentConfigInfo> PreviewRun::ContractMap(const std::vector<TradeType>& trades,
                                                                    const ContractFacts& facts) {
  if (trades.empty()) return {};
  return ReportContractMap(trades.front().strCode, facts);
}

// Only stopped and failed runs get a note, and only the failed one includes the reason.
std::string PreviewRun_EndNote(EvaluationRunState state, const std::string& reason) {
  switch (state) {
    case EvaluationRunState::Stopped: return PreviewRun::kStoppedText;
    case EvaluationRunState::Failed: return "评测失败，结果不完整：" + reason;
    default: return "";
  }
}
