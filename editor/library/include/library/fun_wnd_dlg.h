// CFunWndDlg: the function finder "函数查找", a tabbed tool window of the
// main frame (CToolTabDlg: layout, minimum size, "FunWndDlgPos.json"):
//
//   "查找函数"  the search page (CSearchFndDlg)
//   "用户代码"  the user's snippets (CUserFuncPropertiesWnd; absent without
//              the code library, the tab then shows nothing)
//   "系统函数"  the system functions (CSystemFuncPropertiesWnd)
//   "函数详情"  raises "show_func_helper" (the main frame's function help);
//              the page shown before stays shown
//
// It opens on "查找函数". The user-code pane rebuilds itself on
// "update_user_func". Made once by the main frame (after the system function
// list was published) and shown again later. Window thread.
#pragma once

#include <string>

#include "editor/shell/tool_tab_dlg.h"

class CSearchFndDlg;
class CSystemFuncPropertiesWnd;
class CUserFuncPropertiesWnd;
class CodeSegmentsHost;

class CFunWndDlg : public CToolTabDlg {
 public:
  CFunWndDlg(const std::string& userId, CodeSegmentsHost* codeSegments, QWidget* parent = nullptr);

  CSearchFndDlg* FindPage() const { return m_findPage; }
  CUserFuncPropertiesWnd* UserCodePane() const { return m_userCodePane; }
  CSystemFuncPropertiesWnd* SystemFuncPane() const { return m_sysFuncPane; }

 protected:
  void OnChangeActiveTab(const std::string& label) override;

 private:
  void ShowOnly(QWidget* page);

  CSearchFndDlg* m_findPage = nullptr;
  CUserFuncPropertiesWnd* m_userCodePane = nullptr;
  CSystemFuncPropertiesWnd* m_sysFuncPane = nullptr;
};
