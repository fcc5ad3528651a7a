// A drawn line's road in the running terminal, as a trader takes it: the
// chart's 画线工具 opens the tool box beside the chart, 线段 and two clicks on
// the bars draw one segment, which stays in the chart and, after the close, in
// the user's tool-data file of that chart.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>
#include <QPainter>
#include <QRect>

#include <sstream>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

// Where a "layout" step's window lies on the screen.
QRect WindowOnScreen(const std::string& path) {
  Json::Value top;
  std::istringstream in(plat::ReadWholeFile(path).value_or(""));
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &top, &errors)) << path << ": " << errors;
  const Json::Value& w = top["window"];
  return QRect(w["x"].asInt(), w["y"].asInt(), w["width"].asInt(), w["height"].asInt());
}

}  // namespace

TEST(DrawingRoad, TheSegmentToolAndTwoClicksLeaveOneSegmentInTheChartAndItsFile) {
  terminaltest::TerminalInstall road;
  // The clicks fall on the history's bars: the newest ones are those of the
  // test's quote feed, which has no clock and starts again at the week's first
  // day, so their times run back from the history's last bar.
  const std::string box = road.root.path() + "/toolbox.png", drawn = road.root.path() + "/drawn.png";
  const plat::ProgramRun run = road.Run("drawing", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "wait-quotes StockGraph 5 60000\n"
                                        "right-click StockGraph\n"
                                        "menu 画线工具\n"
                                        "wait-window 工具箱\n"
                                        "screenshot " + box + " 工具箱\n"
                                        "press 10004\n"
                                        "click-at StockGraph last+6@50\n"
                                        "click-at StockGraph last-6@65\n"
                                        "screenshot " + drawn + " CDedizirezDlg\n"
                                        "layout " + drawn + ".json CDedizirezDlg\n"
                                        "layout " + box + ".json 工具箱\n"
                                        "close CDedizirezDlg\n");
  const std::string log = road.Log();
  ASSERT_EQ(run.status, 0) << run.err << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
  // The picture a trader sees: the terminal with the tool box where it opened.
  const QRect main = WindowOnScreen(drawn + ".json"), toolBox = WindowOnScreen(box + ".json");
  QImage shot(QString::fromStdString(drawn));
  {
    QPainter p(&shot);
    p.drawImage(toolBox.topLeft() - main.topLeft(), QImage(QString::fromStdString(box)));
  }
  suitetest::SaveScreenshotIn("workspace", "drawn_line", shot);
  // The chart fills the terminal's width: the box stands inside its left edge,
  // over the oldest bars, not over the newest ones and the latest price.
  // (The layouts give the windows' insides; their frames may add a few pixels.)
  EXPECT_TRUE(main.adjusted(-4, -4, 4, 4).contains(toolBox)) << "the tool box leaves the terminal";
  EXPECT_LT(toolBox.right(), main.left() + main.width() / 4) << "the tool box is not beside the chart's edge";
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
