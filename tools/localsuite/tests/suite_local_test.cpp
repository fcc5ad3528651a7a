// suite-local as a trader runs it: the servers come up, the terminal logs in
// on them, shows the chart and the quote list moving, and asks no server at
// a default port; when the terminal closes (or on Ctrl-C) the servers stop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "localsuite/front_account.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace {

const std::string kPassword = "Local-pw9";
// Listeners on the terminal's default ports of its servers, where nothing
// should connect: a connection made while the terminal ran waits in the
// backlog until it is counted. A port someone else holds is not watched.
class DefaultPorts {
 public:
  DefaultPorts() {
    // history and latest ticks, tick, static files, user data, client address,
    // product configuration, radar, the quote broker
    for (int port : {9010, 9018, 1316, 1314, 1315, 2000, 9015, 1883}) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 64) == 0) {
        m_fds[port] = fd;
      } else {
        if (fd >= 0) ::close(fd);
        m_unwatched.push_back(port);
      }
    }
  }
  ~DefaultPorts() {
    for (const auto& [port, fd] : m_fds) ::close(fd);
  }
  // The watched ports that got connections, with the first line each sent.
  std::map<int, std::vector<std::string>> Asked() const {
    std::map<int, std::vector<std::string>> asked;
    for (const auto& [port, fd] : m_fds)
      for (int client; (client = ::accept(fd, nullptr, nullptr)) >= 0;) {
        char text[200] = {};
        const ssize_t got = ::recv(client, text, sizeof text - 1, MSG_DONTWAIT);
        std::string line = got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string("(nothing sent)");
        asked[port].push_back(line.substr(0, line.find('\r')));
        ::close(client);
      }
    return asked;
  }
  const std::vector<int>& Unwatched() const { return m_unwatched; }

 private:
  std::map<int, int> m_fds;
  std::vector<int> m_unwatched;
};

bool Listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// The ports suite-local printed: every "NAME N" of its server lines.
std::vector<int> PrintedPorts(const std::string& out) {
  std::vector<int> ports;
  const std::regex number(R"((web|history and latest ticks|tick|static files|user data|client address|radar|configuration) (\d+))");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), number); it != std::sregex_iterator(); ++it)
    ports.push_back(std::stoi((*it)[2]));
  const std::smatch broker = [&] {
    std::smatch m;
    std::regex_search(out, m, std::regex(R"(mosquitto on 127\.0\.0\.1:(\d+))"));
    return m;
  }();
  if (!broker.empty()) ports.push_back(std::stoi(broker[1]));
  return ports;
}

// The rows of the note list's right table as a "layout" step wrote them, each
// a map of its column titles (the header's sections) to its texts.
std::vector<std::map<std::string, std::string>> NoteRightRows(const std::string& layoutFile) {
  std::vector<std::map<std::string, std::string>> rows;
  const QJsonArray widgets =
      QJsonDocument::fromJson(QByteArray::fromStdString(plat::ReadWholeFile(layoutFile).value_or(""))).object()["widgets"].toArray();
  for (qsizetype i = 0; i < widgets.size(); ++i) {
    const QJsonObject table = widgets[i].toObject();
    if (table["name"].toString() != "noteRightList") continue;
    // Its header is listed among its children, after it.
    QJsonArray titles;
    for (qsizetype j = i + 1; j < widgets.size() && titles.isEmpty(); ++j)
      if (widgets[j].toObject()["class"].toString() == "QHeaderView") titles = widgets[j].toObject()["parts"].toArray();
    for (const QJsonValue& row : table["rows"].toArray()) {
      std::map<std::string, std::string> cells;
      const QJsonArray texts = row.toArray();
      for (qsizetype c = 0; c < texts.size() && c < titles.size(); ++c)
        cells[titles[c].toObject()["text"].toString().toStdString()] = texts[c].toString().toStdString();
      rows.push_back(std::move(cells));
    }
    break;
  }
  return rows;
}

// The figure after LABEL "：" in the account strip (widget 9081) as a
// "layout" step wrote it; none: a huge negative.
double StripFigure(const std::string& layoutFile, const std::string& label) {
  const QJsonArray widgets =
      QJsonDocument::fromJson(QByteArray::fromStdString(plat::ReadWholeFile(layoutFile).value_or(""))).object()["widgets"].toArray();
  const QString prefix = QString::fromStdString(label + "：");
  for (const QJsonValue& widget : widgets)
    if (widget.toObject()["name"].toString() == "9081")
      for (const QJsonValue& part : widget.toObject()["parts"].toArray())
        if (const QString text = part.toObject()["text"].toString(); text.startsWith(prefix))
          return text.mid(prefix.size()).remove(',').toDouble();
  return -1e300;
}

// The entry of the shown chart that holds bars, as a "layout" step wrote it
// (the terminal adds "bars", "firstBar", "lastBar" and "barDays"); empty: none.
QJsonObject ChartWithBars(const std::string& layoutFile) {
  const QJsonArray widgets =
      QJsonDocument::fromJson(QByteArray::fromStdString(plat::ReadWholeFile(layoutFile).value_or(""))).object()["widgets"].toArray();
  for (const QJsonValue& widget : widgets)
    if (widget.toObject()["bars"].toInt() > 0) return widget.toObject();
  return {};
}

double Figure(const std::map<std::string, std::string>& row, const std::string& column) {
  const auto it = row.find(column);
  if (it == row.end() || it->second.empty()) return -1e300;
  std::string digits;
  for (char c : it->second)
    if (c != ',') digits += c;
  return std::strtod(digits.c_str(), nullptr);
}

// A figure shown to the cent lies within half a cent of the amount; an amount
// of a half cent (fees of three decimals) goes either way as the binary
// number falls.
constexpr double kShownToTheCent = 0.005 + 1e-6;

std::string Text(const std::map<std::string, std::string>& row, const std::string& column) {
  const auto it = row.find(column);
  return it == row.end() ? std::string("(no column " + column + ")") : it->second;
}

// A time as the fill list shows it ("YYYY-MM-DD hh:mm:ss", the process's zone).
std::string LocalTimeText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// simfront's port, as the installation's gateway login file names it.
int FrontPort(const std::string& install) {
  std::smatch m;
  const std::string login = plat::ReadWholeFile(install + "/Hq_Config.ini").value_or("");
  return std::regex_search(login, m, std::regex(R"(IP=tcp://127\.0\.0\.1:(\d+))")) ? std::stoi(m[1]) : 0;
}

std::string LoginSteps() {
  return "password " + kPassword +
         "\nwait-window CQRXLoaderDlg 60000\ntype account demo\ntype-password password\npress login\n"
         "wait-window CDlgDisclaimer 60000\npress agree\npress ok\nwait-window CDedizirezDlg 120000\n";
}

class SuiteLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::WriteFileAtomic(folder.path() + "/demo-password.txt", kPassword + "\n", 0600));
  }
  std::string Drive(const std::string& name, const std::string& steps) {
    const std::string path = folder.path() + "/" + name + ".drive";
    EXPECT_TRUE(plat::WriteFileAtomic(path, steps, 0600));
    return path;
  }
  std::string Program() const { return suitetest::BuiltSuiteDir() + "/suite-local"; }
  std::string TerminalLog() const {
    return plat::ReadWholeFile(folder.path() + "/terminal/system/error/formula.txt").value_or("");
  }

  suitetest::TempDir folder;
};

}  // namespace

TEST_F(SuiteLocal, TheTerminalWorksOnTheLocalServersAloneWhichStopWhenItCloses) {
  DefaultPorts defaults;
  const plat::ProgramRun run = plat::RunProgramCaptured(
      Program(), {"--folder", folder.path(), "--", "--drive",
                  Drive("day", LoginSteps() + "wait-quotes StockGraph 5 60000\n"
                                              "tab m_tabExchanges 上期所\n"
                                              "wait-quotes quoteList 4 60000\n"
                                              "close CDedizirezDlg\n")});
  ASSERT_EQ(run.status, 0) << run.out << run.err << TerminalLog();
  EXPECT_NE(run.out.find("log in as user demo, the password is in " + folder.path() + "/demo-password.txt"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find(kPassword), std::string::npos) << "the password is never printed";
  // The terminal prints nothing on standard output (the quote adapter's
  // status and connects among it): every line there is suite-local's own.
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("suite-local: ", 0), 0u) << line;
  // Every server was the local one: nothing connected at a default port.
  const std::map<int, std::vector<std::string>> asked = defaults.Asked();
  EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked) << TerminalLog();
  if (!defaults.Unwatched().empty())
    std::printf("default ports held by others, not watched: %s\n", ::testing::PrintToString(defaults.Unwatched()).c_str());
  // The terminal asked the local history, latest-tick and static file servers.
  const std::string served = plat::ReadWholeFile(folder.path() + "/suitesrv.jsonl").value_or("");
  for (const char* service : {"\"service\":\"history\"", "\"service\":\"static\"", "\"service\":\"web\""})
    EXPECT_NE(served.find(service), std::string::npos) << service;
  // Once the terminal closed, nothing listens at the servers' ports.
  const std::vector<int> ports = PrintedPorts(run.out);
  ASSERT_EQ(ports.size(), 9u) << run.out;
  for (int port : ports) EXPECT_FALSE(Listening(port)) << port;
}

// Ctrl-C at the console reaches every program of suite-local's group: the
// terminal closes as on its close button (its pages saved, its log-out sent
// to suitesrv), and only then do the servers stop, which the Ctrl-C did not
// reach.
TEST_F(SuiteLocal, CtrlCClosesTheTerminalAndStopsTheServersAfterItsLogOut) {
  std::atomic<int> stop{0};
  plat::ProgramRun run;
  std::thread local([&] {
    run = plat::RunProgramCaptured(
        Program(), {"--folder", folder.path(), "--", "--drive",
                    Drive("stay", LoginSteps() + "wait-window NoSuchWindow 600000\n")},
        &stop, true);
  });
  const bool shown = suitetest::WaitUntil(
      [&] { return TerminalLog().find("drive: ") != std::string::npos && TerminalLog().find("NoSuchWindow") != std::string::npos; },
      std::chrono::seconds(180));
  stop = SIGINT;
  local.join();
  ASSERT_TRUE(shown) << run.out << run.err;
  EXPECT_NE(run.out.find("Ctrl-C: closing the terminal"), std::string::npos) << run.out << run.err;
  // The terminal closed as on its close button (the pages saved).
  EXPECT_NE(run.out.find("the terminal ended (143)"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(folder.path() + "/terminal/user/demo/workSpace/workSpaceList.jn"));
  // suitesrv was still there for the terminal's log-out report.
  std::size_t logouts = 0;
  std::istringstream served(plat::ReadWholeFile(folder.path() + "/suitesrv.jsonl").value_or(""));
  for (std::string line; std::getline(served, line);)
    logouts += line.find("/Login/reclogininfoB.ashx") != std::string::npos && line.find("demo|-1|") != std::string::npos;
  EXPECT_EQ(logouts, 1u) << TerminalLog();
  const std::vector<int> ports = PrintedPorts(run.out);
  ASSERT_EQ(ports.size(), 9u) << run.out;
  for (int port : ports) EXPECT_FALSE(Listening(port)) << port;
}

// A trader's day on suite-local, a picture of each step in
// build/screenshots/trader_day/: the login, the quote list moving, the chart
// at 1 分钟 and 5 分钟, a buy of 1 lot from 下单板 filled at simfront, the
// position and the fill beside simfront's own, the close (a sell of 1 lot,
// 平仓, from 下单板) and the position gone at simfront too; the playback is
// refused while the real account is in, so the account link logs it out and
// the playback replays the history's last two days.
TEST_F(SuiteLocal, ATradersDay) {
  // The user's pages: rb2505 at one minute and at five minutes.
  const std::string pages = folder.path() + "/terminal/user/demo/workSpace/";
  std::filesystem::create_directories(pages);
  const auto page = [&](const std::string& name, int value) {
    ASSERT_TRUE(plat::WriteFileAtomic(
        pages + name + ".json",
        R"({"version_number": 1, "space_name": ")" + name + R"(", "arryLinePoint": [], "arryRectLine": [)"
        R"({"rectLine": [-1, -1, -1, -1, 1, {"cycleValue": )" + std::to_string(value) +
            R"(, "cycleUnit": 60, "graphType": 0, "showQuotation": false, "LinkWnd": false, "chief": {"contractCode": "rb2505", "idctrArry": [)"
            R"({"chName": "K线", "name": "K线", "numShowRect": 0}, {"chName": "Vol 成交量", "name": "Vol", "numShowRect": 1}]}}]}]})"));
  };
  page("螺纹", 1);
  page("螺纹五分钟", 5);
  ASSERT_TRUE(plat::WriteFileAtomic(pages + "workSpaceList.jn",
                                    R"({"all_workSpace": ["螺纹", "螺纹五分钟"], "show_workSpace": ["螺纹", "螺纹五分钟"], "showingSpace": "螺纹"})"));
  // The market is open (the account and positions are asked in trading hours only): the servers'
  // clock (suitesrv's and simfront's) starts at the last session the replay's first pass holds
  // (2025-03-14 14:00, its ticks a week after the sample's), whatever the machine's says.
  const std::string clock = "2025-03-14 14:00:00";
  const std::string at = folder.path() + "/";
  const auto shot = [&](const std::string& name, const std::string& window = "CDedizirezDlg") {
    return "screenshot " + at + name + ".png " + window + "\n";
  };
  const auto layout = [&](const std::string& name) { return "layout " + at + name + ".json CDedizirezDlg\n"; };
  // The drive waits at these files while the test asks simfront.
  const std::string bought = at + "front.bought", closed = at + "front.closed";
  const auto order = [&](const char* openOrClose) {
    return std::string("right-click StockGraph\nmenu 下单板\nwait-window CPlaceAnOrderDlg\npress ") + openOrClose +
           "\ntype volume6019 1\ntype slippage6024 2\n";
  };
  const std::string steps =
      "password " + kPassword + "\nwait-window CQRXLoaderDlg 60000\ntype account demo\ntype-password password\n" +
      shot("1_login", "CQRXLoaderDlg") +
      "press login\nwait-window CDlgDisclaimer 60000\npress agree\npress ok\n"
      "wait-window CDedizirezDlg 120000\n"
      "wait-log 实盘退出处理 60000\n"
      "tab m_tabExchanges 上期所\nwait-quotes quoteList 4 60000\n" +
      shot("2_quotes") + "pause 1000\n" + shot("3_quotes_a_second_later") +
      "tab m_tabPages 螺纹\nwait-quotes StockGraph 5 60000\n" + shot("4_chart_1_minute") +
      "tab m_tabPages 螺纹五分钟\nwait-quotes StockGraph 5 60000\n" + shot("5_chart_5_minutes") +
      // the buy: open 1 lot
      order("open6036") + shot("6_order_board", "CPlaceAnOrderDlg") +
      "press buy6026\nwait-log 下单交易成功 60000\nclose CPlaceAnOrderDlg\n"
      // the position's row and the 统计 row
      "tab noteRightTabs 持仓明细\nwait-rows noteRightList 2 30000\n" + shot("7_position") + layout("bought_position") +
      // the fill's fee once the commission rate asked at the order has come
      "tab noteRightTabs 成交记录\nwait-rows noteRightList 1 30000\nwait-gone noteRightList 0.00 60000\n" +
      shot("8_fill") + layout("bought_fill") +
      "wait-file " + bought + " 120000\n"
      // the close: sell 1 lot, 平仓, watching the position go
      "tab noteRightTabs 持仓明细\nwait-rows noteRightList 2 30000\n" + order("close6037") +
      shot("9_close_order_board", "CPlaceAnOrderDlg") +
      "press sell6027\nwait-rows noteRightList 0 60000\nclose CPlaceAnOrderDlg\n"
      // the account strip takes simfront's account after the close
      "wait-text 9081 基本保证金：0.00 60000\n" + shot("10_position_closed") +
      layout("closed_position") +
      "tab noteRightTabs 成交记录\nwait-rows noteRightList 2 30000\nwait-gone noteRightList 0.00 60000\n" +
      shot("11_fills_after_close") +
      layout("closed_fills") + "wait-file " + closed + " 120000\n"
      // the playback: refused while the real account is logged in (the terminal says so)
      "answer ok 行情回放\npress toolbar_3042\n"
      // the way out: the menu bar's account link logs the real account out
      "answer ok 是否要退出登陆\nanswer ok 账户成功退出\npress menu_1238\n"
      "wait-log TradeSetEnv tradeEnv=1 当前环境=2 30000\n"
      // the strip keeps none of the broker account's figures
      "wait-text 9081 静态权益：0.00 10000\nwait-text 9081 可用资金：0.00 10000\n"
      // then the playback of the history's last two days, at full speed
      "press toolbar_3042\nwait-window CMarketPlaybackDlg 30000\n"
      "wait-text startDate 2025-03-06\nwait-text endDate 2025-03-07\n"
      "clear contractBox\ntype contractBox rb2505\nkey Return\nwait-text contractBox rb2505\n"
      "press speedBar\npause 500\nkey End\nwait-text speedText 100%\n" +
      shot("12_playback_panel", "CMarketPlaybackDlg") +
      "press button4321\nwait-disabled contractBox\nwait-enabled contractBox 180000\nclick contractBox\n"
      // the strip shows the playback's own account (its default capital)
      "wait-text 9081 静态权益：100000.00 10000\n" +
      shot("13_playback_two_days") + layout("played_back") +
      "close CMarketPlaybackDlg\n"
      "close CDedizirezDlg\n";
  plat::ProgramRun run;
  std::atomic<bool> ended{false};
  std::thread local([&] {
    run = plat::RunProgramCaptured(Program(),
                                   {"--folder", folder.path(), "--clock", clock, "--", "--drive", Drive("day", steps)});
    ended = true;
  });
  // simfront's account and trades once the drive waits at `file` (the go-ahead given after).
  const auto askFront = [&](const std::string& file, TradeAccountInfo& account, std::vector<TradeRspMsg>& trades) {
    const bool waiting = suitetest::WaitUntil(
        [&] { return ended || TerminalLog().find("wait-file " + file) != std::string::npos; }, std::chrono::minutes(10));
    const bool asked = waiting && !ended &&
                       AskFrontAccount(FrontPort(folder.path() + "/terminal"), account, &trades);
    EXPECT_TRUE(plat::WriteFileAtomic(file, "", 0600));
    return asked;
  };
  TradeAccountInfo afterBuy, afterClose;
  std::vector<TradeRspMsg> boughtTrades, closedTrades;
  const bool askedAfterBuy = askFront(bought, afterBuy, boughtTrades);
  const bool askedAfterClose = askFront(closed, afterClose, closedTrades);
  local.join();
  ASSERT_EQ(run.status, 0) << run.out << run.err << TerminalLog();
  for (const char* name : {"1_login", "2_quotes", "3_quotes_a_second_later", "4_chart_1_minute", "5_chart_5_minutes",
                           "6_order_board", "7_position", "8_fill", "9_close_order_board", "10_position_closed",
                           "11_fills_after_close", "12_playback_panel", "13_playback_two_days"}) {
    const QImage picture(QString::fromStdString(at + name + ".png"));
    EXPECT_FALSE(picture.isNull()) << name;
    suitetest::SaveScreenshotIn("trader_day", name, picture);
  }
  EXPECT_NE(run.out.find("the terminal ended (0)"), std::string::npos) << run.out;

  // After the buy simfront holds one fill: a buy of 1 lot of rb2505, opening.
  ASSERT_TRUE(askedAfterBuy) << run.out;
  ASSERT_EQ(boughtTrades.size(), 1u);
  const TradeRspMsg& buy = boughtTrades[0];
  EXPECT_EQ(buy.strCode, "rb2505");
  EXPECT_EQ(buy.tradedVolume, 1);
  EXPECT_GT(afterBuy.CurrMargin, 0);
  // The terminal's fill is simfront's: its price and lots.
  const auto fills = NoteRightRows(at + "bought_fill.json");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(Text(fills[0], "合约"), "rb2505");
  EXPECT_DOUBLE_EQ(Figure(fills[0], "价格"), buy.tradePrice) << Text(fills[0], "价格");
  EXPECT_EQ(Figure(fills[0], "手数"), buy.tradedVolume);
  // Its time is simfront's trade date and time, on the servers' clock.
  EXPECT_EQ(Text(fills[0], "成交时间"), LocalTimeText(buy.tradeTime));
  EXPECT_EQ(Text(fills[0], "成交时间").substr(0, 10), "2025-03-14");
  // Its fee is simfront's commission, the account's only one so far.
  EXPECT_NEAR(Figure(fills[0], "手续费"), afterBuy.Commission, kShownToTheCent) << Text(fills[0], "手续费");
  EXPECT_GT(afterBuy.Commission, 0);
  // Its position: simfront's one lot long at the fill's price.
  const auto positions = NoteRightRows(at + "bought_position.json");
  ASSERT_EQ(positions.size(), 2u);  // the line and 统计
  EXPECT_EQ(Text(positions[0], "合约"), "rb2505");
  EXPECT_EQ(Text(positions[0], "多空"), "开多");
  EXPECT_EQ(Figure(positions[0], "手数"), 1);
  EXPECT_DOUBLE_EQ(Figure(positions[0], "开仓均价"), buy.tradePrice) << Text(positions[0], "开仓均价");
  EXPECT_DOUBLE_EQ(Figure(positions[0], "持仓均价"), buy.tradePrice) << Text(positions[0], "持仓均价");
  // One position, one margin: the row's is simfront's.
  EXPECT_NEAR(Figure(positions[0], "基本保证金"), afterBuy.CurrMargin, kShownToTheCent)
      << Text(positions[0], "基本保证金");
  EXPECT_EQ(Text(positions[1], "合约"), "统计");
  EXPECT_EQ(Figure(positions[1], "手数"), 1);

  // After the close simfront holds the buy and a sell of 1 lot closing it:
  // no margin held, the round trip's profit booked.
  ASSERT_TRUE(askedAfterClose) << run.out;
  ASSERT_EQ(closedTrades.size(), 2u);
  const TradeRspMsg& sell = closedTrades[1];
  EXPECT_EQ(sell.strCode, "rb2505");
  EXPECT_EQ(sell.tradedVolume, 1);
  EXPECT_NE(sell.direction, buy.direction);
  EXPECT_NEAR(afterClose.CurrMargin, 0, 0.005);
  EXPECT_NEAR(afterClose.CloseProfit, (sell.tradePrice - buy.tradePrice) * 10, 0.005) << "rb: 10 tonnes a lot";
  // The strip shows simfront's account: no margin, the close profit booked.
  EXPECT_NEAR(StripFigure(at + "closed_position.json", "平仓盈亏"), afterClose.CloseProfit, kShownToTheCent);
  EXPECT_NEAR(StripFigure(at + "closed_position.json", "可用资金"), afterClose.Available, kShownToTheCent);
  // The terminal shows no position and both fills at simfront's prices.
  EXPECT_TRUE(NoteRightRows(at + "closed_position.json").empty());
  const auto both = NoteRightRows(at + "closed_fills.json");
  ASSERT_EQ(both.size(), 2u);
  std::vector<double> shownPrices{Figure(both[0], "价格"), Figure(both[1], "价格")};
  std::sort(shownPrices.begin(), shownPrices.end());
  std::vector<double> frontPrices{buy.tradePrice, sell.tradePrice};
  std::sort(frontPrices.begin(), frontPrices.end());
  EXPECT_EQ(shownPrices, frontPrices);
  EXPECT_NE(Text(both[0], "方向"), Text(both[1], "方向"));
  for (const auto& fill : both) EXPECT_EQ(Figure(fill, "手数"), 1) << Text(fill, "方向");
  std::vector<std::string> shownTimes{Text(both[0], "成交时间"), Text(both[1], "成交时间")};
  std::sort(shownTimes.begin(), shownTimes.end());
  EXPECT_EQ(shownTimes, (std::vector<std::string>{LocalTimeText(buy.tradeTime), LocalTimeText(sell.tradeTime)}));
  // Each fill's fee is simfront's commission for it: the buy's as before, the
  // sell's what the close added to the account's.
  for (const auto& fill : both) {
    const bool isBuy = Text(fill, "方向") == Text(fills[0], "方向");
    EXPECT_NEAR(Figure(fill, "手续费"), isBuy ? afterBuy.Commission : afterClose.Commission - afterBuy.Commission,
                kShownToTheCent)
        << Text(fill, "方向") << " " << Text(fill, "手续费");
  }

  const std::string log = TerminalLog();
  EXPECT_NE(log.find("下单交易成功"), std::string::npos);
  EXPECT_NE(log.find("prompt answered ok: "), std::string::npos) << "the playback refused";
  EXPECT_NE(log.find("您已登录实盘，请先退出实盘，再进行行情回放"), std::string::npos);
  // Out of the real account, the playback ran the two days asked.
  EXPECT_NE(log.find("prompt answered ok: 提示: 账户成功退出!"), std::string::npos);
  EXPECT_NE(log.find("startTime=20250306000000 endTime=20250307000000"), std::string::npos);
  // Its page draws those two trading days only: from the 6th's night session
  // (the evening of the 5th) to the 7th's close, never the live days after them.
  const QJsonObject chart = ChartWithBars(at + "played_back.json");
  ASSERT_FALSE(chart.isEmpty()) << "no chart with bars on the playback page";
  EXPECT_GE(chart["firstBar"].toString().toStdString(), "2025-03-05 21:00:00");
  EXPECT_LE(chart["lastBar"].toString().toStdString(), "2025-03-07 15:00:00");
  std::map<std::string, int> days;
  for (const QJsonValue& day : chart["barDays"].toArray())
    days[day.toObject()["day"].toString().toStdString()] = day.toObject()["bars"].toInt();
  EXPECT_GT(days["20250306"], 0) << ::testing::PrintToString(days);
  EXPECT_GT(days["20250307"], 0) << ::testing::PrintToString(days);
  for (const auto& [day, bars] : days)
    EXPECT_TRUE(day == "20250305" || day == "20250306" || day == "20250307") << day << ": " << bars << " bars";
  // The playback trades an account of its own (the default capital): nothing
  // of the broker account's day stays on the strip.
  EXPECT_NE(log.find("回放初始资金=100000.00"), std::string::npos);
  EXPECT_NEAR(StripFigure(at + "played_back.json", "平仓盈亏"), 0, 0.005);
  EXPECT_NEAR(StripFigure(at + "played_back.json", "手续费"), 0, 0.005);
}
