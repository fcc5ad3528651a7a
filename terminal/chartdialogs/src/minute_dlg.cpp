/*
 * Runs a single minute chart dialog that is reused for each request. The dialog knows its chart
 * only as a pane: a widget it sizes and a host through which MinuteGraph_Setup and
 * MinuteGraph_Show drive it. Open builds the dialog and sets the chart up once, and
 * ShowMinuteGraph then loads a request and brings the window up. Closing only hides it, so chart
 * and show count carry over to the next request.
 */
#include "chartdialogs/minute_dlg.h"

#include <algorithm>

#include <QResizeEvent>

#include "workspace/custom_graph.h"

namespace {

QPointer<CGraphMinuteDlg>& TheMinuteDialog() {
  static QPointer<CGraphMinuteDlg> dialog;
  return dialog;
}

// The minute steps over a chart pane and the strategy host.
class CustomGraphMinuteHost : public MinuteGraphHost {
 public:
  // Holds a plain reference, so the host must not outlive its pane. The dialog meets this: its
  // members, the host among them, are destroyed before its child widgets.
  explicit CustomGraphMinuteHost(CQRXCustomGraph& pane) : m_pane(pane) {}
  void SetMinuteChart() override {
    m_pane.SetGraphType(1);
    m_pane.m_graphType = 1;  // the pane's own lists follow its type
    m_pane.ResetPlayCursor();
  }
  void ChangeCycle(int value, int unit) override { m_pane.ChangeCycle(value, unit); }
  void ChangeContract(const std::string& code) override { m_pane.ChangeContract(code); }
  // Writes only the code field and does not go through the pane's ChangeContract as the method
  // above does.
  void SetContractCode(const std::string& code) override { m_pane.m_graph.m_instr.contractCode = code; }
  void CreateChiefIndicator(const std::string& name, const std::string& code) override {
    m_pane.CreateChiefIndicator(CQRXCustomGraph::kHisData, name, code);
  }
  // Names come in list order, so a position in the result is the index ReleaseMinuteIndicator
  // expects, until something is removed.
  std::vector<std::string> MinuteIndicatorNames() override {
    std::vector<std::string> names;
    for (const IndicatorInfo* info : m_pane.m_graph.m_instr.arryIndicatorMinute) names.emplace_back(info->chName);
    return names;
  }
  void ReleaseMinuteIndicator(int index) override {
    auto& list = m_pane.m_graph.m_instr.arryIndicatorMinute;
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    // Fetched before the erase, since the owner key and id are still needed to release the policy
    // once the slot is gone.
    IndicatorInfo* info = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    Pm_ReleasePolicy(info->ownerKey, info->indicatorID);
  }
  void SetChosenRange(std::int64_t start, std::int64_t end) override {
    m_start = start;
    m_end = end;
  }
  void ClearData() override { Pm_ClearData(m_pane.OwnerKey(), true, 0); }
  void RebindMinuteIndicators(std::int64_t time, const std::string& code) override {
    for (IndicatorInfo* info : m_pane.m_graph.m_instr.arryIndicatorMinute) {
      // Puts every minute indicator on a one-minute cycle (1 times 60 seconds), matching the 60
      // passed on with the new code.
      info->valCycle = 1;
      info->unitCycle = 60;
      Pm_ModifyDataToPolicy(info->ownerKey, info->indicatorID, 0, code, 60, NOW_PRICE, 100000000);
    }
    m_pane.LoadMinuteTradeTime(time, code);
  }
  void TakeContract(const std::string& code) override {
    // ChangeContract takes the description, quotes and drawing entry of the code.
    m_pane.ChangeContract(code);
    m_pane.ResetPlayCursor();
  }
  void Recompute(std::int64_t until, int maxBars) override {
    Pm_UseHisCalPolicyFromKbarNum(m_pane.OwnerKey(), until, maxBars, 1);
    // Asks for a repaint, which Qt does later from the event loop.
    m_pane.update();
  }

 private:
  CQRXCustomGraph& m_pane;
  std::int64_t m_start = 0;
  std::int64_t m_end = 0;
};

}  // namespace

// The graph is a child of the dialog, while the host is handed over as a unique_ptr in the pane.
CGraphMinuteDlg::Pane CGraphMinuteDlg::MakeChartPane(QWidget* dialog, IndicatorChooser::Source catalogue) {
  auto* graph = new CQRXCustomGraph(dialog, std::move(catalogue));
  graph->setObjectName("StockGraph");
  graph->m_bShowMenu = false;
  return {graph, std::make_unique<CustomGraphMinuteHost>(*graph)};
}

CGraphMinuteDlg* CGraphMinuteDlg::Open(QWidget* pageWindow, PaneMaker maker) {
  QPointer<CGraphMinuteDlg>& dialog = TheMinuteDialog();
  // Page window and maker matter only when the dialog is built; an empty maker falls back to the
  // chart pane. Nothing is shown until ShowMinuteGraph.
  if (!dialog) dialog = new CGraphMinuteDlg(pageWindow, maker ? maker : [](QWidget* d) { return MakeChartPane(d); });
  return dialog;
}

CGraphMinuteDlg* CGraphMinuteDlg::Instance() { return TheMinuteDialog(); }

CGraphMinuteDlg::CGraphMinuteDlg(QWidget* pageWindow, const PaneMaker& maker)
    : QDialog(pageWindow, Qt::Window) {
  setWindowTitle("分时图");
  setSizeGripEnabled(true);
  resize(742, 500);
  m_pane = maker(this);
  // A maker may leave out the widget or the host, so each is tested before use.
  if (m_pane.widget) m_pane.widget->setGeometry(rect());
  if (m_pane.host) MinuteGraph_Setup(*m_pane.host, MinuteGraph_ReadCloseLine());
}

bool CGraphMinuteDlg::ShowMinuteGraph(const ChartMinuteRequest& request) {
  // Passes the count before this show: 0 the first time, when the close line is not needed and the
  // settings file is not read, and 1 or more afterwards.
  if (m_pane.host) MinuteGraph_Show(*m_pane.host, request, m_nShowCount, m_nShowCount > 0 ? MinuteGraph_ReadCloseLine() : std::string());
  ++m_nShowCount;
  show();
  update();
  return true;
}

void CGraphMinuteDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // No layout manages the pane, so it has to be fitted to the window by hand.
  if (m_pane.widget) m_pane.widget->setGeometry(rect());
  update();
}

void CGraphMinuteDlg::reject() { hide(); }
