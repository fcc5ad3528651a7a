// The terminal's windows behind a chart pane's menu: a trader right-clicks
// the rb2505 chart and opens 预警处理 › 价格预警, 管理价格预警 and 市场雷达,
// 画线工具 and 选择合约; each window is the terminal's own, opened modally
// over the pane (the tool box modeless over the main window).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <string>

#include "../pane_windows.h"
#include "alerts/alert_setting_dlgs.h"
#include "chartdialogs/draw_order_dlg.h"
#include "chartdialogs/tool_box_dlg.h"
#include "controls/menu_ex.h"
#include "marketdata/contracts.h"
#include "picker/select_contract_dlg.h"
#include "shell/order_dialog_host.h"
#include "ui/window_bus.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"

namespace {

// Whether `menu` holds the command `id` under the sub-menu `popup`.
bool HoldsUnder(const CMenuEx& menu, const std::string& popup, unsigned id) {
  // Only one level is searched: an id counts when it is a direct child of a sub-menu whose text
  // equals `popup`, not when it sits at the top or in a deeper sub-menu.
  for (const auto& item : menu.Items()) {
    if (item->nKind != MENUEX_POPUP || item->strText != popup || item->pSubMenu == nullptr) continue;
    for (const auto& sub : item->pSubMenu->Items()) {
      if (sub->nID == id) return true;
    }
  }
  return false;
}

// Each test gets a fresh install folder, main window and rb2505 chart pane. Choose drives the
// pane's right-click menu without showing it: the tracker stands in for the user's pick, and a
// queued timer handles the modal window that the pick opens.
struct PaneWindowsRoad : ::testing::Test {
  suitetest::TempInstallDir install;
  QWidget main;
  CQRXCustomGraph* pane = nullptr;
  std::string modalSeen;  // the modal window's class and what it showed

  void SetUp() override {
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    PaneWindows_Install(std::make_unique<TerminalPaneWindows>());
    main.resize(900, 600);
    pane = new CQRXCustomGraph(&main, [] { return IndicatorCategoryList{}; });
    pane->setGeometry(0, 0, 800, 500);
    pane->SetMainWindow(&main);
    pane->m_graph.m_instr.contractCode = "rb2505";
  }
  // The pane is a child of `main`, so deleting it here, while `main` still lives, takes it off the
  // parent's list and the parent does not delete it again. It also goes before the window factory
  // and the contract data are reset.
  void TearDown() override {
    delete pane;
    PaneWindows_Install(nullptr);
    CFuturesInstrumentInfo::Reset();
  }

  // Chooses `id` from the right-click menu (checking it sits under `popup`);
  // the modal window it opens is looked at by `look` and closed.
  void Choose(const std::string& popup, unsigned id, std::function<std::string(QWidget*)> look) {
    bool found = false;
    pane->SetMenuTracker([&](CMenuEx& menu, QPoint) {
      // An empty `popup` skips the menu check, so `found` then only proves that the tracker was
      // called.
      found = popup.empty() || HoldsUnder(menu, popup, id);
      return found ? static_cast<int>(id) : 0;
    });
    modalSeen.clear();
    // Queued before the menu opens because a modal dialog blocks OnContextMenu in its own event
    // loop, and the timer fires inside that loop. If no modal window appears within 5 seconds,
    // modalSeen stays empty and the caller's comparison fails.
    QTimer::singleShot(0, [&] {
      suitetest::WaitForGui([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
      if (QWidget* modal = QApplication::activeModalWidget()) {
        modalSeen = look(modal);
        // Rejecting ends the dialog's loop, which lets OnContextMenu return. It also makes each
        // window opened through Choose a cancelled one.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      }
    });
    pane->OnContextMenu(pane->mapToGlobal(QPoint(300, 200)));
    EXPECT_TRUE(found) << id << " under " << popup;
  }
};

}  // namespace

TEST_F(PaneWindowsRoad, ATraderSetsAlertsFromTheRb2505ChartMenu) {
  Choose("预警处理", 10503, [](QWidget* w) -> std::string {
    auto* dlg = dynamic_cast<CAddWarnCodeDlg*>(w);
    return dlg ? "add " + dlg->NameBox().text().toStdString() + " " + dlg->windowTitle().toStdString() : "other";
  });
  EXPECT_EQ(modalSeen, "add rb2505 添加预警合约");

  Choose("预警处理", 10504, [](QWidget* w) -> std::string { return dynamic_cast<CWarnManageDlg*>(w) ? "manage" : "other"; });
  EXPECT_EQ(modalSeen, "manage");

  Choose("预警处理", 10505, [](QWidget* w) -> std::string { return dynamic_cast<CMarketRadarSetDlg*>(w) ? "radar" : "other"; });
  EXPECT_EQ(modalSeen, "radar");
}

TEST_F(PaneWindowsRoad, PickerCancelledLeavesTheChartAndToolBoxOpensOverTheMainWindow) {
  // Choose rejects the picker, so the contract code checked next must still be the one SetUp gave.
  Choose("", 10501, [](QWidget* w) -> std::string { return dynamic_cast<CSelectContractDlg*>(w) ? "picker" : "other"; });
  EXPECT_EQ(modalSeen, "picker");
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2505");

  main.show();
  pane->OnCommand(11001);
  ASSERT_NE(CQRXToolBoxDlg::Instance(), nullptr);
  EXPECT_EQ(CQRXToolBoxDlg::Instance()->parentWidget(), &main);
  EXPECT_TRUE(CQRXToolBoxDlg::Instance()->isVisible());
}

TEST_F(PaneWindowsRoad, DrawLineOrderOpensThePanelAndLinePropertiesTheParameterDialog) {
  pane->OnCommand(11101);  // 画线下单
  ASSERT_NE(CDrawOrderDlg::Instance(), nullptr);
  EXPECT_EQ(CDrawOrderDlg::Instance()->parentWidget(), &main);
  EXPECT_TRUE(CDrawOrderDlg::Instance()->isVisible());

  // 画线属性 on a buy line of the chart: the parameter dialog over it, confirmed with a new price.
  std::vector<WindowMessage> words;
  // The handler records the messages sent to the main window in order. It holds `words` by
  // reference, so it is detached before that vector goes out of scope.
  WindowBus::Instance().Attach(&main, [&](const WindowMessage& m) {
    words.push_back(m);
    return std::intptr_t{0};
  });
  DRAWORDREALTIME& marks = DRAWORDREALTIME::Instance();
  DrawOrderLine line;
  line.kind = kLineBuy;
  line.price = 3500;
  line.volume = 2;
  line.id = 900;
  line.code = "rb2505";
  marks.clearAll();
  marks.addCondition(line);
  {
    // The lock covers just the lookup and is released at the end of this block, before the command
    // runs. The graph keeps the pointer until the end of the test.
    auto held = marks.Lock();
    pane->m_graph.m_pOrderData = marks.Find("rb2505", held);
  }
  pane->m_graph.m_nHitType = 7;
  pane->m_graph.m_nHitItem = 0;
  // With a unit of 1, one step up takes the price from 3500 to 3501, the value expected in the
  // modify message.
  pane->m_graph.m_instr.unitChange = 1;
  pane->m_graph.m_instr.nDot = 0;
  std::string direction;
  // This dialog is accepted rather than rejected, so the changed price is sent on as a message.
  QTimer::singleShot(0, [&] {
    suitetest::WaitForGui([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    if (auto* dlg = dynamic_cast<CModifyDrawOrderLineParDlg*>(QApplication::activeModalWidget())) {
      direction = dlg->DirectionBox()->text().toStdString();
      dlg->StepPrice(1);
      dlg->accept();
    }
  });
  pane->OnCommand(60402);
  WindowBus::Instance().Detach(&main);
  EXPECT_EQ(direction, "买");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].word, "LINE_ORDER_PASE");
  EXPECT_EQ(words[1].word, "LINE_ORDER_MODIFY_PLAY");
  // The payload is checked for null first because the next two expectations dereference it.
  ASSERT_NE(words[1].Payload<DrawOrderLine>(), nullptr);
  EXPECT_DOUBLE_EQ(words[1].Payload<DrawOrderLine>()->price, 3501);
  EXPECT_EQ(words[1].Payload<DrawOrderLine>()->id, 900);
  // The graph's pointer is dropped before the shared marks are cleared, so it never refers to
  // removed data. Clearing the singleton also keeps this line out of later tests.
  pane->m_graph.m_pOrderData = nullptr;
  marks.clearAll();
}

TEST_F(PaneWindowsRoad, TheOrderPanelEntryAsksTheMainWindowForKindZeroOnThePanesContract) {
  std::vector<OrderDlgRequest> asked;
  // Other messages are ignored, and the request is copied so that it can be examined after the
  // handler returns.
  WindowBus::Instance().Attach(&main, [&](const WindowMessage& m) -> std::intptr_t {
    if (m.message == WND_ORDER_DIALOG)
      if (const auto* r = m.Payload<OrderDlgRequest>()) asked.push_back(*r);
    return 0;
  });
  // The entry is found by its text among the top-level items, and its own id is returned as the
  // pick; 0 means it was not there.
  pane->SetMenuTracker([](CMenuEx& menu, QPoint) {
    for (const auto& item : menu.Items())
      if (item->strText == "下单板") return static_cast<int>(item->nID);
    return 0;
  });
  pane->OnContextMenu(pane->mapToGlobal(QPoint(300, 200)));
  // Waiting allows for a request that arrives after OnContextMenu has returned, and the assertion
  // guards the reads of asked[0].
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !asked.empty(); }, 5000));
  EXPECT_EQ(asked[0].kind, 0);
  EXPECT_EQ(asked[0].key, 0);
  EXPECT_EQ(asked[0].code, "rb2505");
  WindowBus::Instance().Detach(&main);
}
