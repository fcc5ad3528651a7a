// The quick evaluation of the preview: the checks of "K线回测" and "逐笔回测"
// before anything reaches the runner, what the run is handed, the progress
// polling once a second (timer 1800) and what a finished run leaves behind
// for the report (header and contract map). Plain logic: the dialog hands in
// what its fields hold and does the runner's and the widgets' part.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formula/public.h"
#include "preview/side_panes.h"
#include "reports/contract_facts.h"
#include "reports/evaluation_report.h"
#include "strategyhost/evaluation.h"

// What the test fields hold when a run is asked for.
struct PreviewRunFields {
  std::vector<std::string> gridTexts;  // the parameter grid's value column, in parameter order
  std::int64_t start = 0;              // picker 5002 (seconds)
  std::int64_t end = 0;                // picker 5003
  std::string capital;                 // edit 5004
  std::string code;                    // the request's contract
  int cycleCount = 1;                  // spin 1032
  int unitIndex = 1;                   // list 1041 (-1: none)
};

// What the runner is handed after the checks passed.
struct PreviewRunOrder {
  std::string startText, endText;  // "YYYYMMDD"
  long long capital = 0;
  std::vector<double> values;      // the parameter values, in order
  int cycleCount = 1;
  int cycleUnit = 60;              // seconds
  bool barsMode = true;            // 1 K-line test, 0 tick test
};

// A refusal: the box's text and caption ("" text: passed).
struct PreviewRefusal {
  std::string text;
  std::string caption;
  bool warning = true;
  explicit operator bool() const { return !text.empty(); }
};

class PreviewRun {
 public:
  static constexpr int kTimerId = 1800;
  static constexpr int kTimerMs = 1000;
  static constexpr long long kCapitalLimit = 1000000000000LL;  // 10^12
  static constexpr const char* kHint = "温馨提示";
  static constexpr const char* kDateMessage = "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天";
  static constexpr const char* kCapitalMessage = "初始资金需大于0！";
  static constexpr const char* kCapitalTooLarge = "初始资金过大";
  static constexpr const char* kNoTradeDays = "您选择的时间段无交易，请重新输入时间！";
  static constexpr const char* kStoppedText = "评测已停止，结果不完整";

  // Whether the contract trades between the two "YYYYMMDD" days.
  using HasTradeDays = std::function<bool(const std::string& code, const std::string& start, const std::string& end)>;

  // The checks in their order: parameter values (the panes' stored texts
  // change for each value that changed, up to a refused one), dates, capital,
  // trading days, cycle. `order` is filled only when every check passes.
  static PreviewRefusal Check(const PreviewRunFields& f, std::int64_t now, SidePanes& panes,
                              const HasTradeDays& hasTradeDays, bool barsMode, PreviewRunOrder& order);
  // End before start, or end after today (days compared as "YYYY-MM-DD").
  static bool DatesPass(std::int64_t start, std::int64_t end, std::int64_t now);
  // The capital field: a whole number 1..10^12 (leading blanks and a sign
  // allowed, what follows the digits ignored; no digits reads as 0).
  static PreviewRefusal ReadCapital(const std::string& text, long long& capital);
  // A value text read as a decimal number (no number: 0).
  static double ReadNumber(const std::string& text);

  // --- the run's life ---
  void Started() { m_running = true; m_stopAsked = false; }
  bool Running() const { return m_running; }
  // "停止": true when a run was going (the stop goes to the runner once).
  bool Stop();
  bool StopAsked() const { return m_stopAsked; }
  // A tick of timer 1800: true when the run has ended (every runner stopped).
  bool Tick(bool allStopped);

  // The report's header of a run: period "<start>至<end>" (YYYY-MM-DD), the
  // account, the end time (YYYY-MM-DD hh:mm:ss of `now`).
  static ReportHeader Header(const std::string& name, std::int64_t start, std::int64_t end,
                             const std::string& account, std::int64_t now);
  // The report's contract map of the first trade's contract.
  static std::map<std::string, InstrumentConfigInfo> ContractMap(const std::vector<TradeType>& trades,
                                                                 const ContractFacts& facts);

 private:
  bool m_running = false;
  bool m_stopAsked = false;
};

// How a finished run is reported in the progress text and the summary:
// "" for a complete run, else the runner's word (stopped, or the failure
// with the file it names).
std::string PreviewRun_EndNote(EvaluationRunState state, const std::string& reason);
