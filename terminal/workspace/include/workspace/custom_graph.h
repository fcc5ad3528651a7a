// The chart pane: one chart of one contract in a page of the terminal, the
// chart control with what ties it into the workspace (its object in the page
// file, cycle and contract switches, quotes with the countdown, the minute
// chart's ranges, its indicator instances in the strategy host and its
// drawing-tool entry).
//
// Every operation runs on the window thread except `revTick`, which the
// thread that hands quotes to the charts calls.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <json/value.h>

#include "chart/chart_control.h"
#include "marketdata/quote_record.h"
#include "strategyhost/host.h"
#include "workspace/bar_clock.h"
#include "workspace/indicator_chooser.h"

class CQRXCustomGraph : public CQRXStockGraphCtrl {
 public:
  // Run modes of indicator instances.
  static constexpr int kHisData = 1;
  static constexpr int kRealData = 2;

  // `chooser` is the pane's indicator catalogue (default: the logged-in
  // user's, read at construction).
  explicit CQRXCustomGraph(QWidget* parent = nullptr, IndicatorChooser::Source catalogue = {});
  // Releases the pane's indicator instances; saves no drawing-tool data.
  ~CQRXCustomGraph() override;

  // --- the chart pane object ---
  // Loads a page's object into the pane with the given chart type: cycle,
  // flags, contract (its description from the contract service replaces the
  // stored one), drawing-tool entry, today's quotes, then the indicators (the
  // K-line chart's from "idctrArry", the minute chart's fixed set). True.
  bool LoadPageJson(const Json::Value& page, int graphType);
  // Rewrites the kept object from the chart (only the current type's keys). True.
  bool UpdatePageJson();
  bool GetPageJson(Json::Value& out);
  Json::Value GetStoredPageJson() const { return m_jsonPage; }

  // Switches the cycle: the drawing-tool entry saved and the new one loaded,
  // the playback cursor reset, the main list rebound. True.
  bool ChangeCycle(int cycleValue, int cycleUnit);

  // Switches the contract: the drawing-tool entry of the old pair saved (and
  // kept whole in the store), the new contract's description, quotes and
  // entry, every instance rebound, the indicators recomputed over history.
  // The pane takes no quotes while it switches. True.
  bool ChangeContract(const std::string& code);

  // One new quote (any thread): kept only when the pane takes quotes and it
  // is of the pane's contract; pushed into the chart with the countdown, and
  // a repaint requested under the strategy host's lock. The first quote the
  // pane keeps is logged ("<code> <cycle>秒 首个行情 <price>") to the default log.
  void revTick(const QuoteRecord& quote);
  // Quotes the pane kept so far.
  int QuotesReceived() const { return m_nQuotes.load(); }

  // The minute chart's ranges of `code` for `time` (0: now).
  void LoadMinuteTradeTime(std::int64_t time, const std::string& code);

  // --- drawing-tool data ---
  bool LoadToolData(long long cycle, const std::string& code);
  bool SaveToolData();

  // --- indicators ---
  // One instance of `name` for the pane, attached to the chart; null when the
  // pane's list (the minute list on a minute chart) already holds that name
  // (no message), when the module cannot be made (the log line "%s
  // 指标建立失败,请确认策略指标是否存在!") or is of another engine version
  // (the prompt "策略指标的版本不一致,请重新编译指标!").
  IndicatorInfo* CreateChiefIndicator(int mode, const std::string& name, const std::string& code);
  // The catalogue's module path of `name` ("" when unknown) and its price-window flag.
  std::string FindIndicatorPath(const std::string& name, bool& isMain) const;
  // Default line colours and the built-in looks of known indicators.
  void SetIndicatorDefaultStyle(IndicatorInfo& indicator) const;
  // Binds a main-list instance to the pane's contract and cycle, first making
  // it agree with its style file when asked (IndexProperty_Apply); whether
  // the host gave a new series.
  bool BindIndicator(IndicatorInfo& indicator, bool applyStyleFile = false);
  // The minute chart's fixed set: K线, MACD, SP and the close line SysCfg.json names.
  void CreateMinuteIndicators(const std::string& code);
  // Writes user/<id>/defaultIndicator.json under the installation folder
  // ("version_number" 1, the pane's cycle, "arryIndicator" of the main list
  // without "K线": "name", "nRect") through a temporary file; false, with a
  // line in the default log, when the user id is not a plain name or the
  // file cannot be written (the old file stays whole).
  bool SaveDefaultIndicator();
  // Releases every instance of both lists (a failure is logged, the others still go).
  void releaseIdctr();

  PolicyOwnerKey OwnerKey() const { return m_ownerKey; }
  // The K-line store series the pane's "K线" instance was last bound to ("" before).
  const std::string& SeriesKey() const { return m_strSeriesKey; }
  IndicatorChooser& Chooser() { return m_dlgUserIndicator; }

  Json::Value m_jsonPage;
  int m_nPlaybackMode = 0;
  std::atomic<bool> m_bRecvTick{true};
  IndicatorInfo* m_pSelIndicator = nullptr;
  bool m_bShowMenu = true;
  std::string m_strGroupName;
  bool m_bGroupGraph = false;

 private:
  void AttachIndicator(IndicatorInfo* indicator, const std::string& code);

  IndicatorChooser m_dlgUserIndicator;
  PolicyOwnerKey m_ownerKey;
  std::atomic<int> m_nQuotes{0};
  std::string m_strSeriesKey;
};
