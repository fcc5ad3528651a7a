// A drawn line's road in the running terminal, as a trader takes it: the
// chart's 画线工具 opens the tool box beside the chart, 线段 and two clicks on
// the bars draw one segment, which stays in the chart and, after the close, in
// the user's tool-data file of that chart.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(DrawingRoad, TheSegmentToolAndTwoClicksLeaveOneSegmentInTheChartAndItsFile) {
  terminaltest::TerminalInstall road;
  const std::string box = road.root.path() + "/toolbox.png", drawn = road.root.path() + "/drawn.png";
  const plat::ProgramRun run = road.Run("drawing", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "wait-quotes StockGraph 5 60000\n"
                                        "right-click StockGraph\n"
                                        "menu 画线工具\n"
                                        "wait-window 工具箱\n"
                                        "screenshot " + box + " CDedizirezDlg\n"
                                        "press 10004\n"
                                        "click-at StockGraph last+6@80\n"
                                        "click-at StockGraph last-6@95\n"
                                        "screenshot " + drawn + " CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  suitetest::SaveScreenshotIn("workspace", "tool_box_beside_chart", QImage(QString::fromStdString(box)));
  suitetest::SaveScreenshotIn("workspace", "drawn_line", QImage(QString::fromStdString(drawn)));
  const std::string log = road.Log();
  ASSERT_EQ(run.status, 0) << run.err << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
  // The chart's drawn items, kept by contract and period.
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(road.install / "user/demo/ToolData")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  Json::Value tools;
  ASSERT_TRUE(Json::Reader().parse(plat::ReadWholeFile(files.front()).value_or(""), tools)) << files.front();
  ASSERT_EQ(tools["arryLine"].size(), 1u) << tools.toStyledString();
  const Json::Value& segment = tools["arryLine"][0];
  EXPECT_EQ(segment["type"].asInt(), 3);  // 线段
  // The first click on an earlier bar above the price, the second on a later bar below it.
  EXPECT_LT(segment["time1"].asDouble(), segment["time2"].asDouble()) << segment.toStyledString();
  EXPECT_GT(segment["time1"].asDouble(), 0) << segment.toStyledString();
  EXPECT_GT(segment["price1"].asDouble(), segment["price2"].asDouble()) << segment.toStyledString();
  EXPECT_TRUE(tools["arryPoint"].empty() && tools["arrySignal"].empty() && tools["arryTra"].empty())
      << tools.toStyledString();
}
