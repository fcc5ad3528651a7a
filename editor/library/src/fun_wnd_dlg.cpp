// The function finder (see fun_wnd_dlg.h).
#include "library/fun_wnd_dlg.h"

#include "editor/shell/editor_events.h"
#include "editor/shell/system_func_wnd.h"
#include "foundation/log.h"
#include "foundation/ui_events.h"
#include "library/code_segments_host.h"
#include "library/search_fnd_dlg.h"
#include "library/user_func_wnd.h"

namespace {

// A pane of the frame's kind shown as a page: no title bar, not movable.
void AsPage(QDockWidget* pane) {
  pane->setFeatures(QDockWidget::NoDockWidgetFeatures);
  // An empty widget takes the place of the default title bar; passing null would bring the default
  // one back.
  pane->setTitleBarWidget(new QWidget(pane));
}

}  // namespace

CFunWndDlg::CFunWndDlg(const std::string& userId, CodeSegmentsHost* codeSegments, QWidget* parent)
    : CToolTabDlg("函数查找", userId, "FunWndDlgPos.json", parent) {
  setObjectName("CFunWndDlg");
  // Without a host the finder gets a null store, and no pane for the user's code is made.
  m_findPage = new CSearchFndDlg(codeSegments ? &codeSegments->Store() : nullptr, this);
  if (codeSegments) {
    m_userCodePane = new CUserFuncPropertiesWnd(*codeSegments, this);
    AsPage(m_userCodePane);
  }
  m_sysFuncPane = new CSystemFuncPropertiesWnd(this);
  AsPage(m_sysFuncPane);
  SetUpTabs({"查找函数", "用户代码", "系统函数", "函数详情"}, {m_findPage, m_userCodePane, m_sysFuncPane});
  ShowOnly(m_findPage);
}

// Shows one page and hides the others, skipping a pane that was not made. A null page hides them
// all.
void CFunWndDlg::ShowOnly(QWidget* page) {
  for (QWidget* w : std::initializer_list<QWidget*>{m_findPage, m_userCodePane, m_sysFuncPane})
    if (w) w->setVisible(w == page);
}

// Tabs are told apart by their label, so these texts have to match the ones given to SetUpTabs()
// exactly; an unknown label changes nothing.
void CFunWndDlg::OnChangeActiveTab(const std::string& label) {
  if (label == "查找函数") {
    ShowOnly(m_findPage);
  } else if (label == "用户代码") {
    ShowOnly(m_userCodePane);
  } else if (label == "系统函数") {
    ShowOnly(m_sysFuncPane);
  } else if (label == "函数详情") {
    // This tab has no page of its own: the page shown before stays visible, and the event asks for
    // the function help.
    Log_Default("CFunWndDlg::OnChangeActiveTab", "函数详情\n");
    UiEvent_Emit(kEventShowFuncHelper);
  }
}
