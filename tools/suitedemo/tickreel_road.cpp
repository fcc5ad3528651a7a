// The replay window's road of the demo (see tickreel_road.h).
#include "tickreel_road.h"

#include <json/json.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/userdata.h"
#include "localsuite/wait.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "road_files.h"
#include "settings/strategysettings.h"
#include "strategy_road.h"
#include "tickreel/logic/replay_policies.h"

namespace fs = std::filesystem;

namespace {

// The replay window's log in its installation.
constexpr const char* kWindowLog = "system/error/trainning.txt";
// The nine figures of 资金信息, in the fund view's order.
const char* const kFundLabels[] = {"可用资金", "动态权益", "静态权益", "总盈亏", "平仓盈亏",
                                   "持仓盈亏", "基本保证金", "上日结余", "手续费"};

using Rows = std::vector<std::vector<std::string>>;

// The rows of table `name` in a layout file of the drive, its header row ("序号" first) left out.
Rows TableRows(const std::string& layout, const std::string& name) {
  Rows out;
  Json::Value root;
  std::istringstream in(layout);
  // Text that does not parse gives no rows, the same as a missing table; callers report that as
  // missing fills or figures. The isObject test comes before root["widgets"], because jsoncpp
  // refuses a member lookup by name on an array.
  if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr) || !root.isObject()) return out;
  for (const Json::Value& w : root["widgets"]) {
    if (w["name"].asString() != name) continue;
    for (const Json::Value& row : w["rows"]) {
      std::vector<std::string> cells;
      for (const Json::Value& cell : row) cells.push_back(cell.asString());
      // The header is known by its first cell and not by its position, so a grid without one loses
      // no row.
      if (!cells.empty() && cells[0] != "序号") out.push_back(std::move(cells));
    }
  }
  return out;
}

// The value beside `label` in a two-column grid (labels trimmed).
std::string GridValue(const Rows& rows, const std::string& label) {
  for (const auto& r : rows) {
    if (r.size() < 2) continue;
    // Only spaces are trimmed, and a label of nothing but spaces is passed over. For "  ab " begin
    // is 2 and the last other character is at 3, so substr takes 3 + 1 - 2 = 2 characters. The
    // first matching row wins.
    const auto begin = r[0].find_first_not_of(' ');
    if (begin != std::string::npos && r[0].substr(begin, r[0].find_last_not_of(' ') + 1 - begin) == label) return r[1];
  }
  return {};
}

// One fill as a list shows it or the replay command prints it.
struct Fill {
  std::string side;  // 开多, 平多, 开空, 平空
  double price = 0;
  int lots = 0;
  double fee = 0;
};

// Both sides were read back from printed decimals, so prices and fees may differ by less than half
// a hundredth: 3500.00 equals 3500.004 but not 3500.01. Side and lots must match exactly.
bool Same(const Fill& a, const Fill& b) {
  return a.side == b.side && std::fabs(a.price - b.price) < 0.005 && a.lots == b.lots && std::fabs(a.fee - b.fee) < 0.005;
}

std::string Text(const Fill& f) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %d @ %.2f fee %.2f", f.side.c_str(), f.lots, f.price, f.fee);
  return text;
}

// A suitesrv of the road's own on free loopback ports serving the sample
// week, the tick files on the history port; `up` false when it did not start.
struct WeekServer {
  explicit WeekServer(const fs::path& ready) {
    // A free port is only a number here and nothing holds it, so another process can take it
    // before suitesrv does. Each of up to five attempts therefore picks new ports.
    for (int attempt = 0; attempt < 5 && !up; ++attempt) {
      history = plat::FreeLoopbackPort();
      web = plat::FreeLoopbackPort();
      const int files = plat::FreeLoopbackPort();
      std::error_code ec;
      // A ready file left by the attempt before would make this one look started at once.
      fs::remove(ready, ec);
      const plat::SpawnResult s = plat::StartProcess(
          plat::ProgramDir() + "/suitesrv",
          {"--web-port", std::to_string(web), "--history-port", std::to_string(history), "--tick-port",
           std::to_string(history), "--static-port", std::to_string(files), "--today", "20250307", "--log",
           "/dev/null", "--ready", ready.string()});
      // A process that cannot be started at all ends the attempts, since other ports would not
      // change that.
      if (!s.ok()) return;
      bool ended = false;
      WaitFor(
          [&] {
            // A wait of zero only polls. The result is kept in ended, so that a server that quit
            // early ends the wait at once and is not stopped again below.
            ended = plat::WaitProcess(s.pid, std::chrono::milliseconds(0)).has_value();
            return ended || fs::exists(ready);
          },
          std::chrono::seconds(30));
      // The file alone is not enough: a server that wrote it and then quit is not up. One that
      // still runs after 30 seconds without the file is stopped before the next attempt.
      up = !ended && fs::exists(ready);
      if (up) pid = s.pid;
      else if (!ended) plat::StopProcess(s.pid);
    }
  }
  ~WeekServer() {
    if (up) plat::StopProcess(pid);
  }
  // A copy would stop the same process a second time in its destructor.
  WeekServer(const WeekServer&) = delete;
  WeekServer& operator=(const WeekServer&) = delete;
  bool up = false;
  int history = 0, web = 0;
  pid_t pid = -1;
};

// The demo user's page in the installation: one rb2505 one-minute K-line pane with `name` on it.
bool WritePage(const fs::path& install, const std::string& name) {
  Json::Value pane(Json::objectValue);
  pane["cycleValue"] = 1;
  pane["cycleUnit"] = 60;
  pane["graphType"] = 0;
  pane["showQuotation"] = false;
  pane["LinkWnd"] = false;
  pane["chief"]["contractCode"] = "rb2505";
  // The strategy goes on the pane under the same name as its .so file and its policy record, after
  // the K线 entry.
  for (const std::string& indicator : {std::string("K线"), name}) {
    Json::Value item(Json::objectValue);
    item["chName"] = indicator;
    item["name"] = indicator;
    item["numShowRect"] = 0;
    pane["chief"]["idctrArry"].append(item);
  }
  // The pane is the sixth element of this array, behind five plain numbers, so its position
  // depends on their count.
  Json::Value rect(Json::arrayValue);
  for (int v : {-1, -1, -1, -1, 1}) rect.append(v);
  rect.append(pane);
  Json::Value page(Json::objectValue);
  page["version_number"] = 1;
  page["space_name"] = "回放";
  page["arryLinePoint"] = Json::Value(Json::arrayValue);
  page["arryRectLine"].append(Json::Value(Json::objectValue));
  page["arryRectLine"][0]["rectLine"] = rect;
  // The page's name 回放 stands in space_name, in the file name and three times in workSpaceList.jn;
  // a rename has to change them all. A folder that could not be made shows up as a failed write
  // below.
  const fs::path folder = install / "user" / kDemoUserId / "workSpace";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return plat::WriteFileAtomic((folder / "回放.json").string(), page.toStyledString()) &&
         plat::WriteFileAtomic((folder / "workSpaceList.jn").string(),
                               R"({"all_workSpace":["回放"],"show_workSpace":["回放"],"showingSpace":"回放"})");
}

}  // namespace

// Replays the same week and strategy twice, first in the tickreel window steered by a drive file,
// then with the replay command, and compares fills and account figures. Both runs use one
// temporary installation and one server. The first step that fails returns its reason; what was
// printed until then is the detail behind it.
RoadOutcome RunReplayWindowRoad(const std::string& name) {
  const fs::path built = plat::ProgramDir();
  // The picture lies beside the programs' folder and not in the temporary one, so it outlives the
  // run.
  const fs::path shot = built.parent_path() / "screenshots/demo/tickreel_road.png";
  std::printf("replay window road: tickreel for user %s, %s on rb2505 1f over 2025-03-03 to 03-07 at speed 100\n",
              kDemoUserId, name.c_str());
  TempRoot root("tickreel");
  if (root.path().empty()) return Road_Failed("no temporary folder");
  const fs::path install = root.path() / "suite";
  std::error_code ec;
  // system/formula is made as a real folder first, because the lib link below needs its parent to
  // exist.
  fs::create_directories(install / "system/formula", ec);
  // The contract, holiday and trading-time files; the pictures and templates (read only).
  const plat::ProgramRun contracts = plat::RunProgramCaptured((built / "mdgen").string(), {"--install", install.string()});
  if (contracts.status != 0) return Road_Failed("mdgen could not lay out the contract files: " + contracts.err);
  fs::create_directory_symlink(built / "resource", install / "resource", ec);
  fs::create_directory_symlink(built / "system/formula/lib", install / "system/formula/lib", ec);
  // The demo user's strategy list as the script road left it, copied (the installation's stays as it is).
  const std::string userFormulas = Path_GetUserFormulaDir(kDemoUserId);
  // The path has to be relative: before an absolute one operator/ drops its left side, and source
  // and target would be the same folder.
  fs::create_directories(install / userFormulas, ec);
  fs::copy(built / userFormulas, install / userFormulas, fs::copy_options::recursive, ec);
  // ec speaks only for the copy here, as each call before it overwrote the value. The .so must
  // already be there, so the road that builds the strategy has to run first with the same name.
  if (ec || !fs::exists(install / userFormulas / (name + ".so")))
    return Road_Failed("no " + name + " in user " + kDemoUserId + "'s strategy list (" +
                       (built / userFormulas).string() + ")");

  // Declared after root and so destroyed before it: the server is stopped while the folder still
  // exists, on every return from here on.
  WeekServer server(root.path() / "ready");
  if (!server.up) return Road_Failed("suitesrv did not start");
  fs::create_directories(install / "config", ec);
  // The business server's port goes to config.ini, the history port to sysset.json as a string:
  // 41000 becomes {"TickServerPort":"41000"}.
  if (!plat::WriteFileAtomic((install / "config/config.ini").string(),
                             "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server.web) + "\n") ||
      !plat::WriteFileAtomic((install / "config/sysset.json").string(),
                             R"({"TickServerPort":")" + std::to_string(server.history) + R"("})"))
    return Road_Failed("cannot write the installation's server settings");
  std::printf("  suitesrv: history and ticks at 127.0.0.1:%d, business server at 127.0.0.1:%d\n", server.history,
              server.web);

  // The demo user's page, the strategy's record as the last replay left it
  // (fully automatic, one lot) and the settings of the last session: the
  // sample week (its days at noon, Beijing time), speed 100, capital 1000000.
  AutoTradeParam record;
  // Contract and cycle repeat what WritePage put on the pane, rb2505 with 1 and 60, and the replay
  // command gets the same as rb2505 and 1f. Change them together, or the runs no longer compare.
  record.strCode = "rb2505";
  record.strCodeName = "螺纹钢";
  record.strPolicyModel = name;
  record.nCycle = 1;
  record.hrType = 1;
  record.emCycleType = 60;
  record.emTradeMode = 1;
  record.nBuyNum = 1;
  const fs::path user = install / "user" / kDemoUserId;
  // The seconds are 04:00 UTC, noon in Beijing, so the date is the same in both zones. 1741320000
  // - 1740974400 = 345600 is four days, from March 3 to March 7. The drive waits for these dates,
  // the capital and the speed to appear in the window.
  if (!WritePage(install, name) || !ReplayPolicyFile((user / "High_Policy_Cfg.json").string()).Write({record}) ||
      !plat::WriteFileAtomic((user / "Tickreel_Cfg.json").string(),
                             "{\n   \"data\" : \"1000000/1740974400/1741320000/1/1/100\"\n}\n"))
    return Road_Failed("cannot write the demo user's page and replay settings");

  const fs::path fund = root.path() / "fund.json", lists = root.path() / "lists.json";
  fs::create_directories(shot.parent_path(), ec);
  // With an old picture gone, the check near the end proves that this run took one.
  fs::remove(shot, ec);
  // The order matters: the four wait-text steps see the restored settings before c1004 is pressed,
  // and c1004 being enabled again is taken as the end of the replay. Only then are the fund
  // figures and the fill list written out, each after its tab is chosen, and the window closed
  // last.
  const std::string steps = "wait-window CTickreelDlg 30000\n"
                            "wait-text c1000 1000000\nwait-text c1001 2025/03/03\nwait-text c1002 2025/03/07\n"
                            "wait-text c1011 100\n"
                            "press c1004\n"
                            "wait-enabled c1004 600000\n"
                            "tab fundPanel 资金信息\npause 1500\nlayout " + fund.string() + " CTickreelDlg\n"
                            "tab lowerList 成交记录\nwait-text lowerGrid 成交时间 30000\npause 300\n"
                            "layout " + lists.string() + " CTickreelDlg\n"
                            "screenshot " + shot.string() + " CTickreelDlg\n"
                            "close CTickreelDlg\n";
  const fs::path drive = root.path() / "tickreel.drive";
  if (!WritePrivate(drive, steps)) return Road_Failed("cannot write the drive file");
  std::printf("  tickreel %s --dir %s --drive %s\n", kDemoUserId, install.c_str(), drive.c_str());
  // What the window says before its log is set goes with the details too.
  plat::ProcessOptions options;
  options.stderrFd = STDOUT_FILENO;
  const plat::SpawnResult started = plat::StartProcess(
      (built / "tickreel").string(), {kDemoUserId, "--dir", install.string(), "--drive", drive.string()}, options);
  if (!started.ok()) return Road_Failed("tickreel did not start");
  // The limit of twelve minutes leaves room for the drive's longest wait, ten minutes for the
  // replay. A window still running then is stopped, and what StopProcess returns counts as its
  // status.
  std::optional<int> ended = plat::WaitProcess(started.pid, std::chrono::minutes(12));
  if (!ended) ended = plat::StopProcess(started.pid);
  const std::string log = plat::ReadWholeFile((install / kWindowLog).string()).value_or("");
  // At most the last 3000 bytes are printed: a log of 5000 starts at 2000, a shorter one at 0. The
  // size is tested first because the unsigned subtraction would wrap.
  if (ended.value_or(-1) != 0) {
    // The end of the window's log (its drive steps among them) into the details: the folder goes with the run.
    std::printf("  the end of tickreel's log:\n%s\n", log.substr(log.size() > 3000 ? log.size() - 3000 : 0).c_str());
    return Road_Failed("tickreel ended with status " + std::to_string(ended.value_or(-1)));
  }
  // This ties the fills to the record written above: the strategy must have been restored from it.
  // A log that could not be read is empty text and fails here too.
  if (log.find("恢复回放策略 " + name + " rb2505") == std::string::npos)
    return Road_Failed(name + " did not come back as the replay's strategy (" + kWindowLog + ")");

  // The trading core's own run: the replay command, the same week and strategy.
  const plat::ProgramRun reference = plat::RunProgramCaptured(
      (built / "replay").string(),
      {"--dir", install.string(), "--server", "127.0.0.1:" + std::to_string(server.history), "--user", kDemoUserId,
       "--codes", "rb2505", "--from", "20250303", "--to", "20250307", "--speed", "100", "--strategy", name, "--cycle",
       "1f"});
  if (reference.status != 0)
    return Road_Failed("the replay command failed (exit status " + std::to_string(reference.status) + "): " +
                       reference.err);
  std::vector<Fill> coreFills;
  std::map<std::string, std::string> coreFund;
  // The sides are spelled out as alternatives because std::regex works on single bytes here, and a
  // bracket set would split the UTF-8 characters. The groups are side, lots, price and fee, while
  // Fill takes the price before the lots, hence m[3] ahead of m[2] below.
  const std::regex fillLine(R"(^  fill .+ (开多|平多|开空|平空) rb2505 (\d+) @ (\S+) fee (\S+)$)");
  std::istringstream lines(reference.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, fillLine))
      coreFills.push_back({m[1], std::atof(m[3].str().c_str()), std::atoi(m[2].str().c_str()), std::atof(m[4].str().c_str())});
    // The rest of the line is read as pairs parted by white space: "手续费 12.5" stores 12.5 under
    // 手续费. If the line comes more than once, the last value of a label stays.
    if (line.rfind("资金信息: ", 0) == 0) {
      std::istringstream fields(line.substr(std::string("资金信息: ").size()));
      for (std::string label, value; fields >> label >> value;) coreFund[label] = value;
    }
  }
  std::printf("  replay command (the trading core alone): %zu fills\n", coreFills.size());

  // 成交记录 (newest first): every fill the core made, in its order.
  const Rows rows = TableRows(plat::ReadWholeFile(lists.string()).value_or(""), "lowerGrid");
  std::vector<Fill> windowFills;
  // Walking backwards turns newest first into the core's order. Cells 3 to 6 hold side, price,
  // lots and fee; rows of fewer than nine cells are skipped.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (it->size() >= 9)
      windowFills.push_back({(*it)[3], std::atof((*it)[4].c_str()), std::atoi((*it)[5].c_str()), std::atof((*it)[6].c_str())});
  // Running to the longer list shows a surplus fill against "-", and printing before the checks
  // keeps the whole comparison in the details when one fails.
  for (std::size_t i = 0; i < std::max(windowFills.size(), coreFills.size()); ++i)
    std::printf("    fill %zu: window %-28s core %s\n", i + 1, i < windowFills.size() ? Text(windowFills[i]).c_str() : "-",
                i < coreFills.size() ? Text(coreFills[i]).c_str() : "-");
  // Two empty lists would otherwise pass as equal, and windowFills.front() in the figures needs at
  // least one fill.
  if (coreFills.empty()) return Road_Failed("the replay command made no fill");
  if (windowFills.size() != coreFills.size())
    return Road_Failed("成交记录 shows " + std::to_string(windowFills.size()) + " fills, the trading core made " +
                       std::to_string(coreFills.size()));
  // The counts are equal by now, so one index is valid in both lists.
  for (std::size_t i = 0; i < coreFills.size(); ++i)
    if (!Same(windowFills[i], coreFills[i]))
      return Road_Failed("fill " + std::to_string(i + 1) + " differs: " + Text(windowFills[i]) + " in the window, " +
                         Text(coreFills[i]) + " in the core");

  // 资金信息: each of its nine figures as the core's account has it.
  const Rows account = TableRows(plat::ReadWholeFile(fund.string()).value_or(""), "fundGrid");
  for (const char* label : kFundLabels) {
    const std::string shown = GridValue(account, label);
    std::printf("    %-6s window %-14s core %s\n", label, shown.c_str(), coreFund[label].c_str());
    // Both emptiness tests come before atof, which turns empty text into 0 and would let a figure
    // missing on both sides pass. A label the core did not print reads as empty, since the map's
    // operator[] adds it.
    if (shown.empty() || coreFund[label].empty() || std::fabs(std::atof(shown.c_str()) - std::atof(coreFund[label].c_str())) > 0.005)
      return Road_Failed(std::string("资金信息 ") + label + " " + (shown.empty() ? "missing" : shown) +
                         ", the trading core's " + coreFund[label]);
  }
  // The settings kept for the next session: the run's line and the strategy's record.
  const std::string settings = plat::ReadWholeFile((user / "Tickreel_Cfg.json").string()).value_or("");
  const std::string policies = plat::ReadWholeFile((user / "High_Policy_Cfg.json").string()).value_or("");
  // Only the ends of the line are compared, not the two dates. The closing quote belongs to the
  // pattern, so that a speed of 1000 does not pass for 100.
  if (settings.find("\"1000000/") == std::string::npos || settings.find("/1/1/100\"") == std::string::npos)
    return Road_Failed("Tickreel_Cfg.json does not hold the run's settings: " + settings);
  // Contract, its name and the strategy must still lead the record; of what follows, only the
  // first two fields are compared.
  if (policies.find("\"rb2505/螺纹钢/" + name + "/0/0/") == std::string::npos)
    return Road_Failed("High_Policy_Cfg.json does not hold " + name + "'s record: " + policies);
  if (!fs::exists(shot)) return Road_Failed("no picture " + shot.string());
  std::printf("  picture: %s\n", shot.c_str());
  // Reached only when every check above has passed, so the figures taken from the window hold for
  // the core's account too.
  RoadOutcome outcome;
  outcome.ok = true;
  outcome.figures = "tickreel for " + std::string(kDemoUserId) + ": " + name +
                    " over 2025-03-03 to 03-07 at speed 100, " + std::to_string(windowFills.size()) +
                    " fills as the trading core's replay (first " + Text(windowFills.front()) + "), 资金信息 动态权益 " +
                    GridValue(account, "动态权益") + " 手续费 " + GridValue(account, "手续费") +
                    " as its account, picture " + shot.string();
  return outcome;
}
