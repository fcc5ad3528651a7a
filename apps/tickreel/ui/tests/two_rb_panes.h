// The replay window's chart page split as a user splits it into two rb2505
// K-line panes: the focused pane takes rb2505, the page splits to the right
// and the new half becomes a one-minute K-line of rb2505.
#pragma once

#include <vector>

#include <QWidget>

#include "testing/gui_test.h"
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"

// The page's rb2505 K-line panes after the split (two, unless the page
// never had a focused pane).
inline std::vector<CQRXCustomGraph*> Replay_SplitIntoTwoRbPanes(CQRXWnd& page) {
  std::vector<CQRXCustomGraph*> out;
  if (!suitetest::WaitForGui([&] { return page.FocusedGraph() != nullptr; }, 3000)) return out;
  page.FocusedGraph()->ChangeContract("rb2505");
  page.SetClickPoint({page.width() / 4, page.height() / 2});
  page.SplitPane(PageGeometry::Side::Right);
  page.SetClickPoint({page.width() * 3 / 4, page.height() / 2});
  page.ReplacePaneWithGraph(CQRXCustomGraph::kRealData, 1, 60, false, "", "rb2505");
  // The chart classes carry no meta-object: findChildren<CQRXCustomGraph*>
  // would hand back every widget, so each child is asked by dynamic_cast.
  for (QWidget* w : page.findChildren<QWidget*>())
    if (auto* g = dynamic_cast<CQRXCustomGraph*>(w); g && g->m_graph.m_instr.contractCode == "rb2505")
      out.push_back(g);
  return out;
}
