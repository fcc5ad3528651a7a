// StratforgeRoad: the generator end to end as a trader works it, off screen:
// the real stratforge in a throw-away installation laid out from the built
// suite, logged in by its launch argument, suitesrv on free ports serving
// mdgen's sample week (today 2025-03-07), every step through --drive: 新建策略
// "均线测试", MACD 12/26/9 chosen in the tree, DIF 上穿 DEA into 开多条件 and
// DIF 下穿 DEA into 平多条件, a no-trade period 09:00:00-09:30:00, 固定止损 20,
// 保存并编译策略, 预览策略 on rb2505 (dialogkit's picker) up to 2025-03-07,
// 保存配置, and the back-test command, which starts the evaluation program
// (a stub that records its argument vector). The store's rows, the module,
// and the preview's trade signals against `backtest` over the same bars.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "localsuite/generator_road.h"
#include "localsuite/terminal_setup.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "u1";
constexpr const char* kName = "均线测试";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The sample-data generator into a server's data folder ("--server") or an installation ("--install").
void RunMdgen(const std::vector<std::string>& args) {
  const plat::ProgramRun gen = plat::RunProgramCaptured(suitetest::BuiltProgram("mdgen"), args);
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
}

// The columns of one row of `sql` (one text parameter) in the database `path`; empty when none.
std::vector<std::string> Row(const fs::path& path, const std::string& sql, const std::string& value) {
  std::vector<std::string> row;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(q, 1, value.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(q) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(q); ++c) {
          const auto* t = sqlite3_column_text(q, c);
          row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return row;
}

// One trade signal as the preview and the back-test both tell it.
struct Signal {
  std::string time;  // "YYYY-MM-DD HH:MM:SS"
  std::string side;  // "买开", "卖平", ...
  double price = 0;
  int lots = 0;
  bool operator==(const Signal&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Signal& s) {
  return out << s.time << " " << s.side << " " << s.price << " x" << s.lots;
}

std::string SideOf(int kind) {
  switch (kind) {
    case 3: return "买开";  // LONG_BUY
    case 4: return "卖平";  // LONG_SELL
    case 1: return "卖开";  // SHORT_BUY
    case 2: return "买平";  // SHORT_SELL
    default: return "?";
  }
}

// The entry of widget `name` in a drive's layout file.
Json::Value LayoutEntry(const std::string& layout, const std::string& name) {
  Json::Value root;
  std::istringstream in(layout);
  Json::CharReaderBuilder reader;
  if (!Json::parseFromStream(reader, in, &root, nullptr)) return {};
  for (const Json::Value& w : root["widgets"])
    if (w["name"].asString() == name) return w;
  return {};
}

class StratforgeRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install.path(), &error)) << error;
    suitetest::SuiteServer::Options options;
    options.extraArgs = {"--today", "20250307"};
    server.emplace(options);
    RunMdgen({"--server", server->dataDir()});
    RunMdgen({"--install", install.path()});
    if (HasFatalFailure()) return;
    install.write("config/config.ini",
                  "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server->port("web")) + "\n");
    // The generator's store as the terminal's log-in lays it out, the evaluation program's stand-in.
    ASSERT_TRUE(localsuite::PrepareGeneratorRoad(Dir(), kUser, Started(), &error)) << error;
  }

  fs::path Dir() const { return install.path(); }
  std::string Started() const { return install / "scorecard.args"; }

  suitetest::TempInstallDir install;
  std::optional<suitetest::SuiteServer> server;
};

TEST_F(StratforgeRoad, ANewStrategyFromConditionsToAPreviewedBuiltModuleAndItsBacktest) {
  const std::string shots = suitetest::BuiltSuiteDir() + "/../screenshots/stratforge";
  fs::create_directories(shots);
  const std::string shot = shots + "/stratforge_road.png";
  const std::string mainShot = shots + "/stratforge_road_main.png";
  fs::remove(shot);
  fs::remove(mainShot);
  const std::string layout = install / "preview_layout.json";
  const std::string args = Started();
  const std::string steps = localsuite::GeneratorRoadDrive({layout, shot, mainShot, args});
  const std::string drive = install / "road.drive";
  std::ofstream(drive) << steps;
  ::chmod(drive.c_str(), 0600);
  const std::string argument =
      std::string(kUser) + "|127.0.0.1|1883|127.0.0.1|" + std::to_string(server->port("history"));
  // On a screen of a trader's desktop: the preview fits itself to the screen.
  const localsuite::TraderScreen screen(Dir(), 1600, 1000);
  const plat::ProgramRun run = plat::RunProgramCaptured(
      install / "stratforge", {argument, "--dir", install.path(), "--drive", drive});
  const std::string log = install.read("system/error/stratforge.txt");
  ASSERT_EQ(run.status, 0) << run.err << "\n" << log;
  // The two answers the drive gave, each to its own box.
  for (const char* box : {"策略修改后还没有编译,请编译再重试!", "策略编译成功!", "温馨提示: 日期不能大于今天！",
                          "温馨提示: 保存配置成功"})
    EXPECT_TRUE(std::regex_search(log, std::regex(std::string("prompt answered ok: [^\n]*") + box))) << box << "\n" << log;

  // The store: the catalogue row and its module, the options with the conditions, the category.
  const fs::path userDir = Dir() / "system/user" / kUser;
  const std::vector<std::string> function =
      Row(userDir / "userformula.db", "select funcname, compiled from Function where displayname=?", kName);
  ASSERT_EQ(function.size(), 2u) << "no catalogue row";
  const std::string funcname = function[0];
  EXPECT_TRUE(std::regex_match(funcname, std::regex("[a-z]+_\\d{14}"))) << funcname;
  EXPECT_TRUE(fs::is_regular_file(userDir / (funcname + ".so")));
  EXPECT_TRUE(fs::is_regular_file(userDir / (funcname + ".qrx")));
  const std::vector<std::string> option =
      Row(Dir() / "user" / kUser / "AutoFormula.db",
          "select longBuyOption, longSellOption, strVar, strVar1 from ModalOption where modalName=?", kName);
  ASSERT_EQ(option.size(), 4u) << "no ModalOption row";
  EXPECT_NE(option[0].find("(12,26,9)"), std::string::npos) << option[0];
  EXPECT_NE(option[0].find("DIF上穿DEA"), std::string::npos) << option[0];
  EXPECT_NE(option[1].find("DIF下穿DEA"), std::string::npos) << option[1];
  EXPECT_NE(option[2].find("09:00:00"), std::string::npos) << option[2];
  EXPECT_NE(option[2].find("09:30:00"), std::string::npos) << option[2];
  EXPECT_EQ(option[3], "固定止损 20 跳 (按一手计算)");
  EXPECT_EQ(function[1], "1") << "compiled";
  Json::Value categories;
  {
    std::ifstream in(userDir / "PolicyTypeList.json");
    Json::CharReaderBuilder reader;
    ASSERT_TRUE(Json::parseFromStream(reader, in, &categories, nullptr));
  }
  bool listed = false;
  for (const Json::Value& n : categories["默认分类"]) listed = listed || n.asString() == kName;
  EXPECT_TRUE(listed) << categories.toStyledString();

  // 保存配置: the test contract, period, end and parameters in the strategy's property file.
  const std::string properties = plat::ReadWholeFile((userDir / (funcname + ".json")).string()).value_or("");
  Json::Value saved;
  {
    std::istringstream in(properties);
    Json::CharReaderBuilder reader;
    ASSERT_TRUE(Json::parseFromStream(reader, in, &saved, nullptr)) << properties;
  }
  EXPECT_EQ(saved["strCode"].asString(), "rb2505");
  EXPECT_EQ(saved["strCodeName"].asString(), "螺纹钢2505");
  EXPECT_EQ(saved["nCycle"].asString(), "1");
  EXPECT_EQ(saved["emCycleType"].asString(), "60");
  EXPECT_EQ(saved["strParam"].asString(), "12/26/9");
  // The picker's day, 2025-03-07 (Beijing days since 1970: 20154).
  EXPECT_EQ((std::stoll(saved["ttEndTime"].asString()) + 8 * 3600) / 86400, 20154) << properties;

  // The back-test command started the evaluation program for the user.
  const std::vector<std::string> started = Lines(plat::ReadWholeFile(args).value_or(""));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].substr(0, started[0].find('|')), kUser) << started[0];

  // The preview: rb2505 one-minute bars of the sample week, the strategy's signals.
  const Json::Value preview = LayoutEntry(plat::ReadWholeFile(layout).value_or(""), "StockGraph");
  ASSERT_TRUE(preview.isObject()) << plat::ReadWholeFile(layout).value_or("");
  EXPECT_EQ(preview["strategy"].asString(), funcname);
  EXPECT_EQ(preview["code"].asString(), "rb2505");
  EXPECT_EQ(preview["cycleCount"].asInt(), 1);
  EXPECT_EQ(preview["cycleUnit"].asInt(), 60);
  EXPECT_EQ(preview["endDate"].asString(), "2025-03-07");
  EXPECT_EQ(preview["status"].asString(), "");
  ASSERT_GT(preview["bars"].asInt(), 300);
  const std::string first = preview["firstBar"].asString(), last = preview["lastBar"].asString();
  ASSERT_GE(first.size(), 10u);
  ASSERT_GE(last.size(), 10u);
  EXPECT_LE(last.substr(0, 10), "2025-03-07");
  std::vector<Signal> shown;
  for (const Json::Value& t : preview["trades"])
    shown.push_back({t["time"].asString(), SideOf(t["kind"].asInt()), t["price"].asDouble(), t["lots"].asInt()});
  ASSERT_GE(shown.size(), 2u) << "MACD crosses in a week of minute bars";
  for (const Signal& s : shown) {
    // 09:00:00 to 09:30:00 trades nothing; the strategy goes long only.
    EXPECT_FALSE(s.time.substr(11) >= "09:00:00" && s.time.substr(11) < "09:30:00") << s;
    EXPECT_TRUE(s.side == "买开" || s.side == "卖平") << s;
  }
  // The curve: each round trip summed here at 10 yuan a point of rb (unit 10, tick 1), at its close's time.
  std::vector<std::pair<std::string, double>> sums;
  double open = 0, total = 0;
  for (const Signal& s : shown) {
    if (s.side == "买开") {
      open = s.price;
    } else {
      total += (s.price - open) * s.lots * 10;
      sums.emplace_back(s.time, total);
    }
  }
  ASSERT_EQ(preview["curve"].size(), sums.size());
  for (unsigned i = 0; i < sums.size(); ++i) {
    EXPECT_EQ(preview["curve"][i]["time"].asString(), sums[i].first) << i;
    EXPECT_NEAR(preview["curve"][i]["value"].asDouble(), sums[i].second, 1e-6) << i;
  }

  // backtest over the same bars: the same signals.
  const std::string out = install / "backtest-out";
  const std::string day1 = first.substr(0, 4) + first.substr(5, 2) + first.substr(8, 2);
  const std::string day2 = last.substr(0, 4) + last.substr(5, 2) + last.substr(8, 2);
  const plat::ProgramRun backtest = plat::RunProgramCaptured(
      suitetest::BuiltProgram("backtest"),
      {"--dir", install.path(), "--server", "127.0.0.1:" + std::to_string(server->port("history")), "--tick-server",
       "127.0.0.1:" + std::to_string(server->port("tick")), "--web-server",
       "127.0.0.1:" + std::to_string(server->port("web")), "--user", kUser, "--strategy", (userDir / (funcname + ".so")).string(), "--code",
       "rb2505", "--cycle", "1f", "--from", day1, "--to", day2, "--out", out});
  ASSERT_EQ(backtest.status, 0) << backtest.out << backtest.err;
  std::vector<Signal> tested;
  for (const std::string& line : Lines(plat::ReadWholeFile(out + "/trades.csv").value_or(""))) {
    std::vector<std::string> f;
    Str_Split(",", line, f);
    if (f.size() < 11 || f[1] == "序号") continue;
    tested.push_back({f[10], f[3] + f[4], std::stod(f[5]), std::stoi(f[6])});
  }
  EXPECT_EQ(shown, tested) << backtest.out;

  EXPECT_TRUE(fs::exists(shot));
  EXPECT_TRUE(fs::exists(mainShot));
}

}  // namespace
