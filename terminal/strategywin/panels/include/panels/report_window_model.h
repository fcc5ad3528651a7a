// The strategy report window as plain data (`ReportWindowModel`): the data
// period of the strategy's bars, the 35 summary values, the equity curve and
// the trade list of the report engine (CalPolicyReport), the trade list's
// colours and widths and the lower pane's bounds. The window
// (CPolicyReportDlg) only shows and forwards.
//
// The report engine pairs trades first in, first out; the run panel matches
// newest first: the two windows may show different profits for one strategy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "formula/public.h"
#include "reports/contract_facts.h"
#include "reports/policy_report.h"

class ReportWindowModel {
 public:
  static constexpr int kCapital = 1000000;
  static constexpr int kInitialLowerPane = 200;
  static constexpr int kRows = 35;
  static constexpr int kScoreRow = 24;  // " 综合评分"

  // The 35 captions (" 策略名称" ...), each with its leading blank.
  static const std::vector<std::string>& Captions();
  // The ten trade list titles ("序号" ... "成交时间").
  static const std::vector<std::string>& Titles();

  // The strategy's run as the strategy host gives it: its data text ("bar
  // count|first bar time|last bar time") and trades.
  struct Run {
    std::string dataText;
    std::vector<TradeType> trades;
    std::string strategyName;
    int cycleValue = 0;
    int cycleUnit = 0;
  };

  // The run of a strategy instance of the strategy host (its owner key and
  // index): its data text and trade signals (Pm_GetPolicyDataText), its name
  // (the description's chName, else its module name) and the cycle its
  // description holds; an empty run for an instance the host does not hold.
  // Window thread (the host's owner lock inside).
  static Run RunOfInstance(std::int64_t ownerKey, int index);

  // Replaces everything shown by the report of `run`. A data text that does
  // not split into three pieces gives the label "数据时间：" and neither a
  // period (start and end rows empty) nor an annual return; no trades give
  // empty values, no curve and no trade rows. Window thread.
  void Refill(const Run& run, const ContractFacts& facts);

  const std::string& PeriodLabel() const { return m_label; }
  const std::vector<std::string>& Values() const { return m_values; }  // 35 texts ("" each without trades)
  const std::vector<MoneyCurvePoint>& Curve() const { return m_curve; }
  const std::vector<PolicyTradeRow>& TradeRows() const { return m_rows; }
  std::int64_t Start() const { return m_start; }
  std::int64_t End() const { return m_end; }
  // The rows whose value changed at the last refill (the cells redrawn).
  const std::vector<int>& ChangedRows() const { return m_changed; }
  // The tooltip of the " 综合评分" row: which drawdown ratio the score divides
  // by (the shown 最大连续回撤, but never less than 1.00 %) and, with a
  // report, the ratio this one divided by.
  const std::string& ScoreTip() const { return m_scoreTip; }
  // The rule alone (the tip before a report and without trades).
  static std::string ScoreRule();

  // The lower pane's height for a client bottom: at most bottom - 200, at
  // least 120 (the upper bound wins).
  static int ClampLowerPane(int height, int clientBottom);
  // Trade list cell colours: text red for "买" and a positive value of
  // 盈亏点数 or 盈亏金额 (columns 7 and 8), blue for "卖" and a negative one,
  // black otherwise; background (233, 236, 217) in the header row,
  // (236, 233, 217) in column 0, white elsewhere.
  static gdi::COLORREF TextColor(int column, const std::string& text);
  static gdi::COLORREF Background(int row, int column);
  // Column widths for a tab width: 50, seven of 2w, two of 3w (w = width / 24),
  // none narrower than charWidth x the title's narrow length + 30.
  static std::vector<int> ColumnWidths(int tabWidth, int charWidth);
  // The length of a text in the narrow (two bytes a wide character) form.
  static int NarrowLength(const std::string& text);

 private:
  std::string m_label = "数据时间：";
  std::vector<std::string> m_values = std::vector<std::string>(kRows);
  std::vector<MoneyCurvePoint> m_curve;
  std::vector<PolicyTradeRow> m_rows;
  std::vector<int> m_changed;
  std::string m_scoreTip = ScoreRule();
  std::int64_t m_start = 0;
  std::int64_t m_end = 0;
};
