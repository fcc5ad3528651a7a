// The strategy information window (see policy_info_dlg.h).
#include "library/policy_info_dlg.h"

#include "editor/shell/script_info_dlg.h"
#include "library/import_info_dlg.h"

// Puts the script information page and the import page into one tabbed window and shows one at a
// time. The tab labels set here are compared as text in OnChangeActiveTab, so both must match.
CPolicyInfoDlg::CPolicyInfoDlg(const std::string& userId, FormulaStore& store, ImportIndicatorRegistry* imports,
                               QWidget* parent)
    : CToolTabDlg("策略信息", userId, "PolicyInfoDlgPos.json", parent) {
  setObjectName("CPolicyInfoDlg");
  m_infoPage = new CDlgScriptInfo(store, this);
  m_importPage = new CDlgImportInfo(imports, this);
  SetUpTabs({"策略信息", "多周期指标"}, {m_infoPage, m_importPage});
  m_infoPage->show();
  m_importPage->hide();
}

void CPolicyInfoDlg::OnChangeActiveTab(const std::string& label) {
  if (label == "策略信息") {
    m_infoPage->show();
    m_importPage->hide();
  } else if (label == "多周期指标") {
    m_importPage->show();
    m_infoPage->hide();
    // Reloads on each switch, so the page shows the registry's current list.
    m_importPage->UpdateImportInfo();
  }
}
