// The road a trader takes, with the real program as a child off screen on a
// throw-away installation: mosquitto, suitesrv (the login, the quote replay)
// and simfront; the gateway login file names simfront's account and the quote
// broker; the drive file logs in, waits for the chart's quotes, pictures the
// main window and closes it.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <tuple>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "terminal_install.h"
#include "testing/gui_test.h"

namespace fs = std::filesystem;

TEST(TerminalRoad, LogsInSeesQuotesOnTheChartLogsTheRealAccountInAndCloses) {
  terminaltest::TerminalInstall road;
  const suitetest::SimFront& front = *road.front;
  const suitetest::SuiteServer& server = *road.server;
  const std::filesystem::path& install = road.install;
  const std::string shot = road.root.path() + "/terminal.png";
  const plat::ProgramRun run = road.Run("road", road.LoginSteps() +
                                         "wait-log 首个行情 60000\n"
                                         "wait-quotes StockGraph 30 60000\n"
                                         "wait-log 实盘退出处理 60000\n"
                                         "screenshot " + shot + " CDedizirezDlg\n"
                                         "close CDedizirezDlg\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;

  const std::string log = road.Log();
  std::string adapter;  // the adapter's lines, shown when no quote came
  for (std::istringstream lines(log); !lines.eof();) {
    std::string line;
    std::getline(lines, line);
    if (line.find("Hq_Init") != std::string::npos || line.find("Logic_Init") != std::string::npos) adapter += line + "\n";
  }
  EXPECT_NE(log.find("<CQRXCustomGraph::revTick>:rbZL 60秒 首个行情 "), std::string::npos) << adapter;
  EXPECT_NE(log.find("实盘账户8001按登录文件登录"), std::string::npos);
  EXPECT_FALSE(front.Requests("ReqUserLogin").empty());
  // The login, its state reported (1) and the log-out at the close (-1).
  EXPECT_EQ(server.countRequests("/LoginSer.aspx", "web"), 1);
  const std::vector<std::string> kinds = server.loginReportKinds("demo");
  ASSERT_FALSE(kinds.empty());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "1"), kinds.end());
  EXPECT_EQ(kinds.back(), "-1");
  EXPECT_FALSE(fs::exists(install / "system/user/demo/login_stat.mark"));
  EXPECT_FALSE(fs::exists(install / "system/user/demo/pid.txt"));

  // The picture: the chart's black background with rising (red) and falling
  // (cyan) bars.
  QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull()) << shot;
  suitetest::SaveScreenshot("terminal", picture);
  int black = 0, red = 0, cyan = 0;
  for (int y = 80; y < picture.height() / 2; ++y)
    for (int x = 40; x < picture.width() - 80; ++x) {
      const QColor c = picture.pixelColor(x, y);
      black += c.red() < 16 && c.green() < 16 && c.blue() < 16;
      red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
      cyan += c.red() < 90 && c.green() > 160 && c.blue() > 160;
    }
  EXPECT_GT(black, (picture.width() - 120) * (picture.height() / 2 - 80) / 2);
  EXPECT_GT(red, 200);
  EXPECT_GT(cyan, 200);
}

// SIGTERM (a desktop session that ends, `kill`) while a dialog is open over
// the main window: the dialog ends as cancelled and the terminal closes as
// its close button closes it: the log-out reported, the login markers gone,
// the main window ended in order; the status says which signal.
TEST(TerminalRoad, SigtermClosesTheTerminalAsItsCloseButtonDoes) {
  terminaltest::TerminalInstall road;
  const suitetest::SuiteServer& server = *road.server;
  const std::filesystem::path& install = road.install;
  const std::string waitForever = "wait-log 这一行不会出现";  // as the drive logs the step
  std::atomic<int> stop{0};
  std::thread sender([&] {
    // Once the drive is at its last step, with the settings window open.
    for (int i = 0; i < 1200 && road.Log().find(waitForever) == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.store(SIGTERM);
  });
  const plat::ProgramRun run = road.Run("sigterm", road.LoginSteps() +
                                            "press toolbar_3049\n"
                                            "wait-window CDlgSettingMain\n" +
                                            waitForever + " 120000\n",
                                        &stop);
  sender.join();
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_NE(run.err.find("dedizirez: closed on SIGTERM"), std::string::npos) << run.err;
  const std::string log = road.Log();
  EXPECT_NE(log.find("收到SIGTERM, 终端关闭"), std::string::npos);
  EXPECT_NE(log.find("<CDedizirezDlg::OnClose>:OnClose"), std::string::npos);
  EXPECT_NE(log.find("<CDedizirezDlg::~CDedizirezDlg>:正常退出!"), std::string::npos);
  const std::vector<std::string> kinds = server.loginReportKinds("demo");
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.back(), "-1");
  EXPECT_FALSE(fs::exists(install / "system/user/demo/login_stat.mark"));
  EXPECT_FALSE(fs::exists(install / "system/user/demo/pid.txt"));
}

namespace {

// One shown widget of a "layout" step's file, in window coordinates.
struct Shown {
  std::string cls, name, text;
  QRect rect, visible;  // the widget; the part its parents do not clip
  int textWidth = 0;
  Json::Value parts;
};

std::vector<Shown> ReadLayout(const std::string& path, QSize& window) {
  Json::Value top;
  std::istringstream in(plat::ReadWholeFile(path).value_or(""));
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &top, &errors)) << path << ": " << errors;
  window = QSize(top["window"]["width"].asInt(), top["window"]["height"].asInt());
  std::vector<Shown> widgets;
  for (const Json::Value& w : top["widgets"]) {
    const Json::Value& v = w["shown"];
    widgets.push_back(Shown{w["class"].asString(), w["name"].asString(), w["text"].asString(),
                            QRect(w["x"].asInt(), w["y"].asInt(), w["width"].asInt(), w["height"].asInt()),
                            QRect(v[0].asInt(), v[1].asInt(), v[2].asInt(), v[3].asInt()), w["textWidth"].asInt(),
                            w["parts"]});
  }
  return widgets;
}

QRect PartRect(const Json::Value& part) {
  return QRect(part["x"].asInt(), part["y"].asInt(), part["width"].asInt(), part["height"].asInt());
}

// No two of the named rectangles cover each other.
void ExpectApart(const std::vector<std::pair<std::string, QRect>>& boxes) {
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second)) << boxes[i].first << " covers " << boxes[j].first;
}

// Shown whole (no parent clips it) inside the window, its text not cut.
void ExpectWhole(const Shown& w, const QSize& window) {
  EXPECT_EQ(w.visible, w.rect) << w.name << " " << w.text << " is clipped";
  EXPECT_TRUE(QRect(QPoint(0, 0), window).contains(w.rect)) << w.name << " " << w.text << " leaves the window";
  EXPECT_LE(w.textWidth, w.rect.width()) << w.name << " " << w.text << " is cut off";
}

// Within `outer` from left to right (a strip's tabs and cells may run a
// pixel below the strip's bottom border: a painter's matter, not a cut text).
bool Across(const QRect& outer, const QRect& part) {
  return part.left() >= outer.left() && part.right() <= outer.right();
}

const Shown* Named(const std::vector<Shown>& widgets, const std::string& name) {
  for (const Shown& w : widgets)
    if (w.name == name) return &w;
  return nullptr;
}

}  // namespace

// The main window on a laptop's screen and a large one, with the demo
// road's data: what a trader works with lies inside the window, whole, and
// nothing covers anything else; the chart keeps a plot of a useful size.
TEST(TerminalRoad, TheMainWindowFitsALaptopAndALargeScreen) {
  const struct {
    const char* name;
    int width, height;
  } screens[] = {{"laptop_1366x768", 1366, 768}, {"large_1920x1080", 1920, 1080}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    terminaltest::TerminalInstall road;
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    suitetest::ScopedEnv env("DEDIZIREZ_SCREEN", size.c_str());
    const std::string shot = road.root.path() + "/main.png", layout = road.root.path() + "/main.json";
    const plat::ProgramRun run = road.Run("screen", road.LoginSteps() +
                                                        "wait-log 首个行情 60000\n"
                                                        "wait-quotes StockGraph 30 60000\n"
                                                        "wait-log 实盘退出处理 60000\n"
                                                        "layout " + layout + " CDedizirezDlg\n"
                                                        "screenshot " + shot + " CDedizirezDlg\n"
                                                        "close CDedizirezDlg\n");
    EXPECT_EQ(run.status, 0) << run.err;
    QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull()) << shot;
    suitetest::SaveScreenshot(screen.name, picture);
    QSize window;
    const std::vector<Shown> widgets = ReadLayout(layout, window);
    ASSERT_EQ(window, QSize(screen.width, screen.height));

    // The bands of the frame lie apart.
    std::vector<std::pair<std::string, QRect>> bands;
    for (const char* band : {"CDlgMenu", "m_toolBar", "QRXWND", "CWndNoteList", "m_tabExchanges", "m_tabPages",
                             "CBottomAccInfoDlg"}) {
      const Shown* w = Named(widgets, band);
      ASSERT_NE(w, nullptr) << band;
      ExpectWhole(*w, window);
      bands.emplace_back(band, w->rect);
    }
    ExpectApart(bands);
    // The navigation bar beside the page area (its right column meets the
    // page area's left one), apart from the other bands.
    const Shown* navBar = Named(widgets, "m_navBar");
    ASSERT_NE(navBar, nullptr);
    ExpectWhole(*navBar, window);
    bands.erase(bands.begin() + 2);
    bands.emplace_back("m_navBar", navBar->rect);
    ExpectApart(bands);

    // The toolbar's and the navigation bar's buttons: on their strips, apart;
    // the ones without room are in the strip's more-menu.
    for (const auto& [prefix, strip, all] :
         {std::tuple<std::string, std::string, int>{"toolbar_", "m_toolBar", 43}, {"nav_", "m_navBar", 6}}) {
      std::vector<std::pair<std::string, QRect>> buttons;
      bool more = false;
      for (const Shown& w : widgets) {
        if (w.name.rfind(prefix, 0) != 0) continue;
        ExpectWhole(w, window);
        EXPECT_TRUE(Named(widgets, strip)->rect.contains(w.rect)) << w.name;
        buttons.emplace_back(w.name, w.rect);
        more = more || w.name == prefix + "more";
      }
      ExpectApart(buttons);
      const int shown = static_cast<int>(buttons.size()) - (more ? 1 : 0);
      EXPECT_EQ(more, shown < all) << prefix << ": " << shown << " shown";
    }

    // The note list's tabs and bar buttons apart; its columns' captions whole,
    // the first five of each list in view.
    std::vector<std::pair<std::string, QRect>> bar;
    for (const Shown& w : widgets) {
      if (w.name.rfind("noteButton", 0) == 0 || w.name.rfind("noteMore", 0) == 0) {
        ExpectWhole(w, window);
        bar.emplace_back(w.name, w.rect);
      }
      if (w.cls == "QTabBar" && w.name == "qt_tabwidget_tabbar")
        for (const Json::Value& tab : w.parts) {
          EXPECT_TRUE(w.visible.contains(PartRect(tab))) << tab["text"].asString();
          EXPECT_LE(tab["textWidth"].asInt(), tab["width"].asInt()) << tab["text"].asString();
          bar.emplace_back(tab["text"].asString(), PartRect(tab));
        }
      if (w.cls == "QHeaderView") {
        ASSERT_TRUE(QRect(QPoint(0, 0), window).contains(w.visible));
        int inView = 0;
        for (const Json::Value& column : w.parts) {
          EXPECT_LE(column["textWidth"].asInt(), column["width"].asInt()) << column["text"].asString();
          inView += w.visible.contains(PartRect(column));
        }
        EXPECT_GE(inView, 5) << "columns in view";
      }
    }
    EXPECT_GE(bar.size(), 12u);
    ExpectApart(bar);

    // The account strip: 可用资金 … 手续费 and the clock, whole and apart.
    const Shown* strip = Named(widgets, "CBottomAccInfoDlg");
    const Shown* grid = Named(widgets, "9081");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->parts.size(), 8u);
    EXPECT_EQ(grid->parts[0]["text"].asString().rfind("可用资金", 0), 0u);
    EXPECT_EQ(grid->parts[7]["text"].asString().rfind("手续费", 0), 0u);
    std::vector<std::pair<std::string, QRect>> figures;
    for (const Json::Value& cell : grid->parts) {
      EXPECT_TRUE(Across(grid->visible, PartRect(cell))) << cell["text"].asString();
      EXPECT_LE(cell["textWidth"].asInt(), cell["width"].asInt()) << cell["text"].asString();
      figures.emplace_back(cell["text"].asString(), PartRect(cell));
    }
    const Shown* clock = nullptr;
    for (const Shown& w : widgets)
      if (w.cls == "QLabel" && strip->rect.contains(w.rect)) clock = &w;
    ASSERT_NE(clock, nullptr);
    ExpectWhole(*clock, window);
    figures.emplace_back("clock " + clock->text, clock->rect);
    ExpectApart(figures);

    // The two tab strips at the bottom show every tab whole.
    for (const char* row : {"m_tabExchanges", "m_tabPages"}) {
      const Shown* tabs = Named(widgets, row);
      ASSERT_FALSE(tabs->parts.empty()) << row;
      for (const Json::Value& tab : tabs->parts) {
        EXPECT_TRUE(Across(tabs->visible, PartRect(tab))) << row << " " << tab["text"].asString();
        EXPECT_LE(tab["textWidth"].asInt(), tab["width"].asInt()) << row << " " << tab["text"].asString();
      }
    }

    // The chart: most of the width, a plot a trader reads, with its bars.
    const Shown* chart = Named(widgets, "StockGraph");
    ASSERT_NE(chart, nullptr);
    EXPECT_GE(chart->rect.width(), window.width() * 3 / 4);
    EXPECT_GE(chart->rect.height(), 360);
    int red = 0, cyan = 0;
    for (int y = chart->rect.top(); y <= chart->rect.bottom(); ++y)
      for (int x = chart->rect.left(); x <= chart->rect.right(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        cyan += c.red() < 90 && c.green() > 160 && c.blue() > 160;
      }
    EXPECT_GT(red, 200);
    EXPECT_GT(cyan, 200);
  }
}
