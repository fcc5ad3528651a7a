// CPolicyInfoDlg: the strategy information window "策略信息", a tabbed tool
// window of the main frame (CToolTabDlg: layout, minimum size,
// "PolicyInfoDlgPos.json"):
//
//   "策略信息"    the strategy's properties (CDlgScriptInfo)
//   "多周期指标"  its imported indicators (CDlgImportInfo), refreshed at
//                every activation of the tab
//
// It opens on "策略信息". Made once by the main frame and shown again later;
// the main frame reaches both pages through it. Window thread.
#pragma once

#include <string>

#include "editor/shell/tool_tab_dlg.h"

class CDlgImportInfo;
class CDlgScriptInfo;
class FormulaStore;
class ImportIndicatorRegistry;

class CPolicyInfoDlg : public CToolTabDlg {
 public:
  CPolicyInfoDlg(const std::string& userId, FormulaStore& store, ImportIndicatorRegistry* imports,
                 QWidget* parent = nullptr);

  CDlgScriptInfo* InfoPage() const { return m_infoPage; }
  CDlgImportInfo* ImportPage() const { return m_importPage; }

 protected:
  void OnChangeActiveTab(const std::string& label) override;

 private:
  CDlgScriptInfo* m_infoPage = nullptr;
  CDlgImportInfo* m_importPage = nullptr;
};
