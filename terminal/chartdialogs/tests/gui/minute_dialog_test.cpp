// The minute chart dialog over a recording host and a stand-in pane.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "../recording_minute_host.h"
#include "chartdialogs/minute_dlg.h"
#include "gui_fixture.h"
#include "testing/gui_test.h"

namespace {

constexpr std::int64_t k0900 = 1767229200;  // 2026-01-01 09:00:00 exchange time

class MinuteDialog : public ::testing::Test, public ChartDialogFixture {
 protected:
  RecordingMinuteHost* host = nullptr;
  CGraphMinuteDlg* Dialog() {
    return CGraphMinuteDlg::Open(main.get(), [this](QWidget* dialog) {
      auto* pane = new QLabel("分时图", dialog);
      pane->setAlignment(Qt::AlignCenter);
      pane->setStyleSheet("background: black; color: white;");
      auto recorder = std::make_unique<RecordingMinuteHost>();
      host = recorder.get();
      return CGraphMinuteDlg::Pane{pane, std::move(recorder)};
    });
  }
  bool Called(const std::string& call) const {
    return std::find(host->calls.begin(), host->calls.end(), call) != host->calls.end();
  }
};

TEST_F(MinuteDialog, SecondRequestTrimsTheIndicatorList) {
  CGraphMinuteDlg* d = Dialog();
  EXPECT_EQ(d->windowTitle().toStdString(), "分时图");
  EXPECT_EQ(host->minuteList, (std::vector<std::string>{"K线", "SP 日内均价线"}));  // no strClose
  host->minuteList.push_back("MACD 平滑异同移动平均线");
  EXPECT_TRUE(d->ShowMinuteGraph({k0900, k0900 + 300, "ag2606"}));
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(host->minuteList.size(), 3u);
  EXPECT_TRUE(Called("rebind 1767142800 ag2606"));  // 09:00 of the day before
  EXPECT_TRUE(Called("recompute 1767330000 1000"));  // 13:00 of the next day
  EXPECT_EQ(CGraphMinuteDlg::Open(main.get()), d);
  d->ShowMinuteGraph({k0900, k0900 + 300, "ag2606"});
  EXPECT_EQ(host->minuteList, (std::vector<std::string>{"K线", "SP 日内均价线"}));
  EXPECT_EQ(d->ShowCount(), 2);
}

TEST_F(MinuteDialog, CloseLineOfSysCfgJoinsTheSet) {
  install.write("config/SysCfg.json", R"({"strClose": "变色分时"})");
  Dialog();
  EXPECT_EQ(host->minuteList, (std::vector<std::string>{"K线", "SP 日内均价线", "变色分时"}));
}

TEST_F(MinuteDialog, PaneCoversTheClientAreaAfterResizing) {
  CGraphMinuteDlg* d = Dialog();
  d->ShowMinuteGraph({k0900, k0900 + 300, "rb2605"});
  d->resize(900, 640);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return d->PaneWidget()->geometry() == d->rect(); }));
  EXPECT_EQ(d->PaneWidget()->size(), QSize(900, 640));
  QTest::keyClick(d, Qt::Key_Escape);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(CGraphMinuteDlg::Instance(), d);  // hidden, kept for the next request
  d->ShowMinuteGraph({k0900, k0900 + 300, "rb2605"});
  EXPECT_EQ(d->PaneWidget()->geometry(), d->rect());
}

}  // namespace

#include "../../../workspace/tests/chart_setup.h"
#include "workspace/custom_graph.h"

namespace {

// The terminal's own pane over the strategy host: the steps reach a real chart.
class MinuteDialogChart : public ::testing::Test, public ChartDialogFixture {
 protected:
  void SetUp() override { charttest::OpenChartInstall(install, copies); }
  void TearDown() override {
    main.reset();
    charttest::CloseChartInstall();
  }
  suitetest::TempDir copies;
};

TEST_F(MinuteDialogChart, ARequestPointsTheChartPaneAtTheContract) {
  CGraphMinuteDlg* d = CGraphMinuteDlg::Open(main.get(), [](QWidget* dialog) {
    return CGraphMinuteDlg::MakeChartPane(dialog, charttest::Catalogue);
  });
  auto* pane = dynamic_cast<CQRXCustomGraph*>(d->PaneWidget());
  ASSERT_NE(pane, nullptr);
  EXPECT_FALSE(pane->m_bShowMenu);
  d->ShowMinuteGraph({k0900, k0900 + 300, "rb2505"});
  d->ShowMinuteGraph({k0900, k0900 + 300, "rb2505"});
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2505");
  EXPECT_FALSE(pane->m_graph.m_instr.marketName.empty());  // the description was taken
  ASSERT_FALSE(pane->m_graph.m_instr.arryIndicatorMinute.empty());
  EXPECT_STREQ(pane->m_graph.m_instr.arryIndicatorMinute[0]->chName, "K线");
  EXPECT_EQ(pane->geometry(), d->rect());
  suitetest::SaveScreenshot("minute_dialog", *d);
}

}  // namespace
