// The replay's road as a trader takes it: the real tickreel as a child, off
// screen, in a throw-away installation over suitesrv's sample week (free
// ports, the tick server on the history server's port, which config/sysset.json names), user "u1" with the
// sample MaCross listed. The user's page holds an rb2505 one-minute K-line
// pane with MaCross on it, and High_Policy_Cfg.json the strategy's record as
// the last replay left it, so MaCross comes back as the replay's strategy.
// The replay settings of the last session hold the sample week from 03-04
// and speed 99 (the pickers and the speed come up with them; the chart's
// history is Monday's bars). Every step goes through
// --drive: capital 1000000 typed, 开始; once the chart has quotes 暂  停, a
// buy from the quick order panel (买多) and a sell line drawn above the price
// with the draw-order bar; the speed to 100 and 启  动 again to the end. The
// panes are read from the drive's layout files: the fund view and the trade
// report agree with the fills the list shows (paired by the test), the
// strategy and the hand orders among them, and the drawn line filled or
// stands in 条件单. Both settings files are
// written; a second start shows the capital, the days and the speed again.
// Screenshot build/screenshots/tickreel/tickreel_road.png.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "foundation/indicators.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "platform/process.h"
#include "testing/suitesrv.h"
#include "tickreel/logic/replay_policies.h"
#include "tickreel/logic/replay_startup.h"
#include "workspace/chart_pane_object.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The rows of table `name` in a layout file (ui/widget_layout.h), its header
// row ("序号" first) left out.
Rows TableRows(const std::string& layout, const std::string& name) {
  Rows out;
  const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(layout)).object();
  for (const QJsonValue& w : root["widgets"].toArray()) {
    const QJsonObject o = w.toObject();
    if (o["name"].toString().toStdString() != name) continue;
    for (const QJsonValue& row : o["rows"].toArray()) {
      std::vector<std::string> cells;
      for (const QJsonValue& cell : row.toArray()) cells.push_back(cell.toString().toStdString());
      if (!cells.empty() && cells[0] != "序号") out.push_back(std::move(cells));
    }
  }
  return out;
}

// The value beside `label` in a two-column grid's rows (labels trimmed).
std::string GridValue(const Rows& rows, const std::string& label) {
  for (const auto& r : rows) {
    if (r.size() < 2) continue;
    std::string l = r[0];
    l.erase(0, l.find_first_not_of(' '));
    if (l == label) return r[1];
  }
  return {};
}

// The fills of 成交记录 (序号, 合约, 名称, 方向, 价格, 手数, 手续费, 成交时间, 条件;
// 方向 开多, 平多, 开空 or 平空) paired as a trader reads them: a close takes
// the opens of its contract and side before it, oldest first. rb2505 is
// worth 10 yuan a point.
struct Paired {
  double profit = 0;  // of the closes that made money
  double loss = 0;    // of the others (negative)
  double fees = 0;
  int closes = 0;
};
Paired PairFills(const Rows& newestFirst) {
  struct Open {
    double price;
    int lots;
  };
  std::map<std::pair<bool, std::string>, std::deque<Open>> opens;  // (long, code)
  Paired p;
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    const auto& r = *it;
    if (r.size() < 7) continue;
    const std::string& side = r[3];
    const bool isLong = side.find("多") != std::string::npos;
    const double price = std::atof(r[4].c_str());
    const int lots = std::atoi(r[5].c_str());
    p.fees += std::atof(r[6].c_str());
    if (side.find("开") != std::string::npos) {
      opens[{isLong, r[1]}].push_back({price, lots});
      continue;
    }
    std::deque<Open>& q = opens[{isLong, r[1]}];
    double points = 0;
    for (int v = lots; v > 0 && !q.empty();) {
      const int n = std::min(v, q.front().lots);
      points += (price - q.front().price) * n;
      v -= n;
      if ((q.front().lots -= n) == 0) q.pop_front();
    }
    const double money = points * 10 * (isLong ? 1 : -1);
    (money > 0 ? p.profit : p.loss) += money;
    ++p.closes;
  }
  return p;
}

double Money(const std::string& text) { return std::atof(text.c_str()); }

class TickreelRoad : public SampleWeekTest {
 protected:
  // The replay reaches the history-data and the tick-data servers at one
  // port: a suitesrv whose tick server shares the history server's port.
  void SetUp() override {
    SampleWeekTest::SetUp();
    if (HasFatalFailure()) return;
    suitetest::SuiteServer::Options options;
    options.tickOnHistoryPort = true;
    options.extraArgs = {"--today", "20250307"};
    server.emplace(options);
    RunMdgen({"--server", server->dataDir()});
    if (HasFatalFailure()) return;
    install.write("config/config.ini",
                  "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server->port("web")) + "\n");
  }
  // The user's page: one rb2505 one-minute K-line pane with MaCross on it.
  void WritePage() {
    Json::Value pane = ChartPaneObject_DefaultKline("rb2505");
    Json::Value strategy(Json::objectValue);
    strategy["name"] = "MaCross";
    strategy["chName"] = "MaCross";
    strategy["numShowRect"] = 0;
    pane["chief"]["idctrArry"].append(strategy);
    Json::Value rect(Json::arrayValue);
    for (int v : {-1, -1, -1, -1, 1}) rect.append(v);
    rect.append(pane);
    Json::Value page(Json::objectValue);
    page["version_number"] = 1;
    page["space_name"] = "回放";
    page["arryLinePoint"] = Json::Value(Json::arrayValue);
    page["arryRectLine"].append(Json::Value(Json::objectValue));
    page["arryRectLine"][0]["rectLine"] = rect;
    const std::string user = std::string("user/") + kUser + "/workSpace/";
    install.write(user + "回放.json", page.toStyledString());
    install.write(user + "workSpaceList.jn",
                  R"({"all_workSpace":["回放"],"show_workSpace":["回放"],"showingSpace":"回放"})");
  }
  // MaCross's record as the last replay left it: fully automatic, one lot.
  void WriteStrategyRecord() {
    AutoTradeParam p;
    p.strCode = "rb2505";
    p.strCodeName = "螺纹钢";
    p.strPolicyModel = "MaCross";
    p.nCycle = 1;
    p.hrType = 1;
    p.emCycleType = 60;
    p.emTradeMode = 1;
    p.nBuyNum = 1;
    // A record of a strategy no pane shows stays out of the replay.
    AutoTradeParam other = p;
    other.strPolicyModel = "MaCross2";
    fs::create_directories(install / (std::string("user/") + kUser));
    ASSERT_TRUE(
        ReplayPolicyFile(install / (std::string("user/") + kUser + "/High_Policy_Cfg.json")).Write({other, p}));
  }
  plat::ProgramRun Run(const std::string& name, const std::string& steps) {
    const std::string drive = install / (name + ".drive");
    std::ofstream(drive) << steps;
    ::chmod(drive.c_str(), 0600);
    return plat::RunProgramCaptured(suitetest::BuiltProgram("tickreel"),
                                    {kUser, "--dir", install.path(), "--drive", drive});
  }

  static constexpr const char* kUser = "u1";
};

// A new user's page: one pane of the main contract rbZL in one-minute bars
// (no page file of the user's). A replay of the sample week at full speed
// brings the main contract's (rb2505's) ticks onto it: bars of every replayed
// day. Screenshot build/screenshots/tickreel/main_contract_pane.png.
TEST_F(TickreelRoad, ANewUsersMainContractPaneShowsTheReplayedWeek) {
  ListBuiltMaCross(kUser);  // the catalogues, K线 among them
  if (HasFatalFailure()) return;
  std::error_code ec;
  fs::create_directory_symlink(suitetest::BuiltSuiteDir() + "/resource", install / "resource", ec);
  install.write("config/sysset.json", R"({"TickServerPort":")" + std::to_string(server->port("history")) + R"("})");
  install.write(std::string("user/") + kUser + "/Tickreel_Cfg.json",
                "{\n   \"data\" : \"1000000/1740974400/1741320000/1/1/100\"\n}\n");
  const std::string shots = suitetest::BuiltSuiteDir() + "/../screenshots/tickreel";
  fs::create_directories(shots);
  const std::string layout = install / "pane.json";
  const plat::ProgramRun run = Run("pane", "wait-window CTickreelDlg 30000\n"
                                           "wait-text c1011 100\n"
                                           "press c1004\n"
                                           "wait-enabled c1004 600000\n"
                                           "layout " + layout + " CTickreelDlg\n"
                                           "screenshot " + shots + "/main_contract_pane.png CTickreelDlg\n"
                                           "close CTickreelDlg\n");
  ASSERT_EQ(run.status, 0) << run.err << "\n" << install.read(kReplayLogFile);
  const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(install.read("pane.json"))).object();
  QJsonObject pane;
  for (const QJsonValue& w : root["widgets"].toArray())
    if (w.toObject().contains("barDays")) pane = w.toObject();
  ASSERT_FALSE(pane.isEmpty()) << "no chart with bars\n" << install.read(kReplayLogFile);
  std::map<std::string, int> days;
  for (const QJsonValue& d : pane["barDays"].toArray())
    days[d.toObject()["day"].toString().toStdString()] += d.toObject()["bars"].toInt();
  // Monday's night session lies on the Friday before; Friday has its day session only.
  for (const auto& [day, least] : std::map<std::string, int>{{"20250228", 120}, {"20250303", 345}, {"20250304", 345},
                                                              {"20250305", 345}, {"20250306", 345}, {"20250307", 225}})
    EXPECT_GE(days[day], least) << day;
  EXPECT_EQ(days.size(), 6u);
}

TEST_F(TickreelRoad, AStrategyAndHandOrdersOverTheSampleWeekAgreeAndTheSettingsComeBack) {
  ListBuiltMaCross(kUser);
  if (HasFatalFailure()) return;
  WritePage();
  WriteStrategyRecord();
  if (HasFatalFailure()) return;
  std::error_code ec;
  fs::create_directory_symlink(suitetest::BuiltSuiteDir() + "/resource", install / "resource", ec);
  ASSERT_FALSE(fs::exists(install / "config/sysset.json"));
  install.write("config/sysset.json", R"({"TickServerPort":")" + std::to_string(server->port("history")) + R"("})");

  // The sample week from its Tuesday and speed 99 as the last session left
  // them (the days at noon in Beijing), a smaller capital than this run's:
  // the chart's history is Monday's bars, up to the replay's first day.
  install.write(std::string("user/") + kUser + "/Tickreel_Cfg.json",
                "{\n   \"data\" : \"500000/1741060800/1741320000/1/1/99\"\n}\n");
  const std::string shots = suitetest::BuiltSuiteDir() + "/../screenshots/tickreel";
  const std::string fund = install / "fund.json", report = install / "report.json", lists = install / "lists.json",
                    conditions = install / "conditions.json";
  const std::string steps =
      "wait-window CTickreelDlg 30000\n"
      "clear c1000\ntype c1000 1000000\n"
      "wait-text c1001 2025/03/04\nwait-text c1002 2025/03/07\n"
      "wait-text c1011 99\n"
      "press c1004\n"
      // The chart has the replay's quotes: held there while the trader works.
      "wait-quotes StockGraph 300 120000\n"
      "press c1010\nwait-text c1010 启  动\n"
      "press c1013\nwait-window CTradeOrderDlg 30000\nwait-text ctrl1016 rb2505 30000\n"
      "press ctrl1027\n"
      "press c1041\nwait-window CDrawOrderDlg 30000\npress button1011\n"
      "click-at StockGraph last+20@80 30000\n"
      "wait-log @@@加入画线 30000\n"
      // The rest of the week at full speed.
      "type c1003 100\nwait-text c1011 100\n"
      "press c1010\nwait-text c1010 暂  停\n"
      // The end: the run controls unlocked again.
      "wait-enabled c1004 600000\n"
      "tab fundPanel 资金信息\npause 1500\nlayout " + fund + " CTickreelDlg\n"
      "tab fundPanel 交易报告\nwait-text fundGrid 2025-03-04 30000\npause 300\nlayout " + report + " CTickreelDlg\n"
      "tab lowerList 成交记录\nwait-text lowerGrid 成交时间 30000\npause 300\nlayout " + lists + " CTickreelDlg\n"
      "tab upperList 条件单\npause 300\nlayout " + conditions + " CTickreelDlg\n"
      "screenshot " + shots + "/tickreel_road.png CTickreelDlg\n"
      "close CTickreelDlg\n";
  const plat::ProgramRun run = Run("road", steps);
  const std::string log = install.read(kReplayLogFile);
  ASSERT_EQ(run.status, 0) << run.err << "\n" << log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
  EXPECT_NE(log.find("恢复回放策略 MaCross rb2505: 0"), std::string::npos) << log.substr(0, 4000);
  EXPECT_EQ(log.find("恢复回放策略 MaCross2"), std::string::npos);

  // 成交记录: the strategy's fills, the hand buy and maybe the line's.
  const Rows fills = TableRows(install.read("lists.json"), "lowerGrid");
  ASSERT_GE(fills.size(), 3u) << install.read("lists.json");
  int strategyFills = 0, handBuys = 0, lineFills = 0;
  for (const auto& f : fills) {
    ASSERT_GE(f.size(), 9u);
    EXPECT_EQ(f[1], "rb2505");
    if (f[8] == "MaCross_rb2505_1分钟") {
      ++strategyFills;
    } else if (f[8].rfind("画线下单", 0) == 0) {
      EXPECT_EQ(f[3], "开空") << f[8];
      ++lineFills;
    } else {
      EXPECT_EQ(f[3], "开多") << f[8];
      EXPECT_EQ(f[5], "1");
      ++handBuys;
    }
  }
  EXPECT_GE(strategyFills, 2);
  EXPECT_EQ(handBuys, 1);
  EXPECT_LE(lineFills, 1);
  // The line filled, or stands in 条件单 with its memo.
  const Rows standing = TableRows(install.read("conditions.json"), "upperGrid");
  if (lineFills == 0) {
    ASSERT_EQ(standing.size(), 1u) << install.read("conditions.json");
    EXPECT_EQ(standing[0][7].rfind("画线下单", 0), 0u) << standing[0][7];
  } else {
    EXPECT_TRUE(standing.empty());
  }

  // The fund view and the report against the fills as the test pairs them.
  const Paired paired = PairFills(fills);
  const Rows account = TableRows(install.read("fund.json"), "fundGrid");
  // Each row shows its fee to the fen: the account's sum is within half a fen a fill.
  EXPECT_NEAR(Money(GridValue(account, "手续费")), paired.fees, 0.005 * fills.size() + 1e-6)
      << install.read("fund.json");
  ASSERT_GE(paired.closes, 1);
  const Rows figures = TableRows(install.read("report.json"), "fundGrid");
  EXPECT_EQ(GridValue(figures, "开始日期"), "2025-03-04");
  EXPECT_EQ(GridValue(figures, "结束日期"), "2025-03-07");
  EXPECT_NEAR(Money(GridValue(figures, "盈利金额")), paired.profit, 0.01) << install.read("report.json");
  EXPECT_NEAR(Money(GridValue(figures, "亏损金额")), paired.loss, 0.01) << install.read("report.json");
  EXPECT_EQ(GridValue(figures, "最终净值"), GridValue(account, "动态权益"));

  // Both settings files: the run's line and MaCross's record.
  const std::string settings = install.read(std::string("user/") + kUser + "/Tickreel_Cfg.json");
  // "cap/start/end/count/unit/speed": the days as Beijing days since 1970 (2025-03-04 is day 20151).
  const auto at = settings.find("\"data\"");
  ASSERT_NE(at, std::string::npos) << settings;
  const std::string text = settings.substr(settings.find('"', settings.find(':', at)) + 1);
  std::vector<std::string> fields;
  Str_Split("/", text.substr(0, text.find('"')), fields);
  ASSERT_EQ(fields.size(), 6u) << settings;
  EXPECT_EQ(fields[0], "1000000");
  const auto day = [](const std::string& seconds) { return (std::atoll(seconds.c_str()) + 8 * 3600) / 86400; };
  EXPECT_EQ(day(fields[1]), 20151) << fields[1];
  EXPECT_EQ(day(fields[2]), 20154) << fields[2];
  EXPECT_EQ(fields[3] + "/" + fields[4] + "/" + fields[5], "1/1/100");
  const std::string policies = install.read(std::string("user/") + kUser + "/High_Policy_Cfg.json");
  // The replay's one model: the record of no pane's strategy is gone.
  EXPECT_NE(policies.find("\"rb2505/螺纹钢/MaCross/0/0/1/1/60/1/"), std::string::npos) << policies;
  EXPECT_EQ(policies.find("MaCross2"), std::string::npos) << policies;
  EXPECT_TRUE(fs::exists(shots + "/tickreel_road.png"));

  // Opened again: the capital, the days and the speed as the run left them.
  const plat::ProgramRun again = Run("again",
                                     "wait-window CTickreelDlg 30000\n"
                                     "wait-text c1000 1000000\nwait-text c1001 2025/03/04\n"
                                     "wait-text c1002 2025/03/07\nwait-text c1011 100\n"
                                     "close CTickreelDlg\n");
  EXPECT_EQ(again.status, 0) << again.err;
}

}  // namespace
