// The cloud strategy's version history against suitesrv's editor server:
// opened by the frame's history command of a listed strategy, its version
// list, double-clicks on versions, a press outside the cells, a failed read.
// Screenshot build/screenshots/editor/cloud_history.png.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

#include "../cloud_fixture.h"
#include "editor/shell/cloud_policy_cache.h"
#include "editor/shell/grid_helpers.h"
#include "library/cloud_commands.h"
#include "library/cloud_history_dlg.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

using cloudtest::CloudServer;

namespace {

namespace grid = Utils2::GridCtrlHelper;

struct CloudHistory : ::testing::Test {
  suitetest::TempInstallDir install;
  CloudServer cloud{install};
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CDlgCloudPolicyHistory> dlg;

  void SetUp() override {
    cloud.Store({{12, "u1", "均线", {{5, "2026-01-02 09:00:00", "v1;"}, {9, "2026-01-02 09:00:00", "v2;"},
                                      {11, "2026-01-03 10:00:00", "Begin\n  Buy(1, Close);\nEnd\n"}}},
                 {14, "u1", "空的", {}}});
  }
  void Open(long long id) {
    dlg = std::make_unique<CDlgCloudPolicyHistory>(*cloud.client);
    dlg->m_id = static_cast<std::uint64_t>(id);
    dlg->OnInitDialog();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  }
  std::string Code() const { return dlg->CodePane()->text().toStdString(); }
  QPoint Cell(int row) const {
    CCbGridCtrl* g = dlg->Grid();
    return g->visualRect(g->model()->index(row - 1, 0)).center();
  }
  void DoubleClick(QPoint at, QWidget* on = nullptr) const {
    if (!on) on = dlg->Grid()->viewport();
    QTest::mousePress(on, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(on, Qt::LeftButton, Qt::NoModifier, at);
  }
};

TEST_F(CloudHistory, TheFramesCommandOpensTheVersionsOfAListedStrategy) {
  CloudPolicyListCache cache;
  cache.Append(CloudPolicyListCache::MakeEntry("12", "", "均线", ""));
  std::string caption, title;
  bool disabled = false;
  QTimer::singleShot(100, [&] {
    auto* shown = dynamic_cast<CDlgCloudPolicyHistory*>(QApplication::activeModalWidget());
    ASSERT_TRUE(shown);
    caption = shown->windowTitle().toStdString();
    title = shown->TitleField()->text().toStdString();
    disabled = !shown->TitleField()->isEnabled() && shown->TitleField()->isReadOnly();
    shown->close();
  });
  EXPECT_TRUE(CloudCommand_History(nullptr, *cloud.client, cache, "均线"));
  EXPECT_EQ(caption, "均线 历史版本");
  EXPECT_EQ(title, "均线");
  EXPECT_TRUE(disabled);
  // A strategy the list does not hold has no versions to show.
  EXPECT_FALSE(CloudCommand_History(nullptr, *cloud.client, cache, "本地的"));
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "此策略没有历史版本");
}

TEST_F(CloudHistory, DoubleClickingAVersionLoadsEveryVersionOfThatTimeTheLaterStays) {
  Open(12);
  EXPECT_EQ(dlg->Table(), (GridTable{{"更新时间"}, {"2026-01-02 09:00:00"}, {"2026-01-02 09:00:00"},
                                      {"2026-01-03 10:00:00"}}));
  EXPECT_EQ(grid::GetCellText(dlg->Grid(), 0, 0), "更新时间");
  EXPECT_EQ(dlg->Grid()->columnWidth(0), 150);
  EXPECT_EQ(Code(), "Begin\n  Buy(1, Close);\nEnd\n") << "the newest text first";
  EXPECT_TRUE(dlg->CodePane()->isReadOnly());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "均线 历史版本");
  suitetest::SaveScreenshotIn("editor", "cloud_history", *dlg);

  // The initial read asked by the id as text.
  auto reads = cloud.Posted("/api/v1/cloudpolicy/r/");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_TRUE(reads[0]["id"].isString());
  EXPECT_EQ(reads[0]["id"].asString(), "12");
  EXPECT_TRUE(cloud.Posted("/api/v1/cloudpolicy/his/")[0]["id"].isUInt());

  DoubleClick(Cell(1));
  EXPECT_EQ(Code(), "v2;") << "both versions of 09:00 were read, the later one stays";
  reads = cloud.Posted("/api/v1/cloudpolicy/r/");
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_TRUE(reads[1]["id"].isInt());
  EXPECT_EQ(reads[1]["id"].asInt(), 5);
  EXPECT_EQ(reads[2]["id"].asInt(), 9);

  DoubleClick(Cell(3));
  EXPECT_EQ(Code(), "Begin\n  Buy(1, Close);\nEnd\n");
  EXPECT_TRUE(dlg->CodePane()->isReadOnly());

  // A press below the rows, then a double-click there: nothing read, nothing changed.
  const QPoint outside(20, dlg->Grid()->viewport()->height() - 5);
  DoubleClick(outside);
  EXPECT_EQ(Code(), "Begin\n  Buy(1, Close);\nEnd\n");
  EXPECT_EQ(cloud.Posted("/api/v1/cloudpolicy/r/").size(), 4u);
  // The header row loads nothing either.
  QWidget* header = dlg->Grid()->horizontalHeader()->viewport();
  DoubleClick(header->rect().center(), header);
  EXPECT_EQ(cloud.Posted("/api/v1/cloudpolicy/r/").size(), 4u);
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(CloudHistory, NoVersionsShowTheHeaderAlone) {
  cloud.Fault("his", "status=200", "[]");
  Open(12);
  EXPECT_EQ(dlg->Table(), (GridTable{{"更新时间"}}));
  EXPECT_EQ(grid::GetRowCount(dlg->Grid()), 1);
  EXPECT_EQ(Code(), "Begin\n  Buy(1, Close);\nEnd\n") << "the text is read all the same";
}

TEST_F(CloudHistory, AFailedReadSaysSoAndLeavesThePaneEmpty) {
  cloud.Fault("r", "status=500", R"({"title":"坏","content":"Internal"})");
  Open(12);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "获取用户云端策略列表失败！");
  EXPECT_EQ(Code(), "");
  EXPECT_EQ(dlg->windowTitle().toStdString(), "") << "the error body names no title";
  EXPECT_EQ(dlg->TitleField()->text().toStdString(), "");
  EXPECT_EQ(dlg->Table().size(), 4u) << "the versions came";
  // A double-click whose read fails changes nothing.
  DoubleClick(Cell(1));
  EXPECT_EQ(Code(), "");
  EXPECT_EQ(answers->messageBoxes.size(), 1u);
}

}  // namespace
