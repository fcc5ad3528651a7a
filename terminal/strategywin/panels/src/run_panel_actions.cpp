// The run panel's buttons and keys: see run_panel_actions.h.
#include "panels/run_panel_actions.h"

#include <cstring>

#include "foundation/text.h"
#include "strategyhost/policyids.h"
#include "trading/trade_window.h"

namespace {

// Qt::Key_Escape, Qt::Key_Return and Qt::Key_Enter (the keypad's).
constexpr int kKeyEscape = 0x01000000;
constexpr int kKeyReturn = 0x01000004;
constexpr int kKeyEnter = 0x01000005;

}  // namespace

// Binds two services here. The others are left as Services declares them, which is why OnButton
// tests each one before the call.
RunPanelActions::Services RunPanelActions::Services::Host() {
  Services s;
  s.policyId = [](const std::string& name) { return Pm_GetPolicyIdByLabel(name); };
  s.openLog = [](const std::string& name) { Trade_OpenFormulaLog(name); };
  return s;
}

RunPanelActions::RunPanelActions(Services services) : m_services(std::move(services)) {}

void RunPanelActions::SetModel(int modelIndex, const AutoTradeParam& param, const std::string& policyName) {
  m_modelIndex = modelIndex;
  m_param = param;
  m_policyName = policyName;
}

// Returns the mode in force after the click. Ids 1 and 2 switch it; the other buttons and unknown
// ids leave it as it was.
int RunPanelActions::OnButton(int id, const IndicatorInfo* indicator) {
  switch (id) {
    case 1: m_mode = kChart; break;
    case 2: m_mode = kCurve; break;
    case 3:
      // An empty optional from the dialog service means no change, so m_param is replaced only
      // when a value comes back.
      if (m_services.modifySetUp)
        if (std::optional<AutoTradeParam> changed = m_services.modifySetUp(m_param, m_modelIndex, ParamList(indicator)))
          m_param = *changed;
      break;
    case 4:
      if (m_services.openLog) m_services.openLog(m_policyName);
      break;
    case 5:
      // Without a policyId service the id is passed as -1, together with the name.
      if (m_services.showRunInfo)
        m_services.showRunInfo(m_services.policyId ? m_services.policyId(m_policyName) : -1, m_policyName);
      break;
    default: break;
  }
  return m_mode;
}

// Pairs each parameter with its text at two decimals, so 1.5 reads "1.50"; a null indicator gives
// an empty list.
std::vector<RunPanelParam> RunPanelActions::ParamList(const IndicatorInfo* indicator) {
  std::vector<RunPanelParam> list;
  if (indicator == nullptr) return list;
  list.reserve(IndicatorInfo::kMaxParams);
  for (const Parameter& p : indicator->arryPar) list.emplace_back(p, Str_Format("%.2f", p.par));
  return list;
}

bool RunPanelActions::SwallowsKey(int qtKey) {
  return qtKey == kKeyEscape || qtKey == kKeyReturn || qtKey == kKeyEnter;
}
