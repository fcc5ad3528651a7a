// The terminal road (see terminal_road.h). The password of the demo user is
// made for this run, written only into the stand-in's accounts file and the
// drive file (both mode 0600), and never printed.
#include "terminal_road.h"

#include <sys/stat.h>
#include <unistd.h>

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "localsuite/demo_front.h"
#include "localsuite/local_servers.h"
#include "localsuite/terminal_setup.h"
#include "foundation/http.h"
#include "localsuite/front_account.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "road_files.h"
#include "road_log.h"
#include "strategy_road.h"
#include "trading/fill_upload.h"
#include "localsuite/wait.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A password for this run: letters and digits with a few reserved characters.
std::string MakePassword() {
  static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::string password = "Dm-";
  for (int i = 0; i < 12; ++i) password += kChars[pick(device)];
  return password + "&=#";
}

// The first line of `text` holding `needle` ("" when none).
std::string FirstLineWith(const std::string& text, const std::string& needle) {
  // The drive's own step lines name the text: they do not count.
  auto at = text.find(needle);
  while (at != std::string::npos && text.rfind("drive: ", at) != std::string::npos &&
         text.rfind("drive: ", at) > text.rfind('\n', at))
    at = text.find(needle, at + needle.size());
  if (at == std::string::npos) return {};
  const auto begin = text.rfind('\n', at), end = text.find('\n', at);
  return text.substr(begin == std::string::npos ? 0 : begin + 1,
                     (end == std::string::npos ? text.size() : end) - (begin == std::string::npos ? 0 : begin + 1));
}

int CountOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + needle.size())) ++n;
  return n;
}

// Each line of `text` with four blanks before it.
std::string Indented(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out += "    " + line + "\n";
  return out;
}

// How long the drive waits for the account strip to take the broker's
// account after the fill.
constexpr int kStripLimitMs = 30000;

// The drive's own lines of a program's standard error (what step failed), or
// all of it when it holds none.
std::string DriveLines(const std::string& err) {
  std::string lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("drive: ", 0) == 0) lines += (lines.empty() ? "" : "; ") + line;
  return lines.empty() ? err : lines;
}

// The account strip's figures in a layout the drive wrote: each cell of the
// strip (the grid "9081") as its label and its figure ("可用资金",
// "999000.00"), in the strip's order; none when the file or the strip is missing.
std::vector<std::pair<std::string, std::string>> StripFigures(const fs::path& layout) {
  std::vector<std::pair<std::string, std::string>> figures;
  Json::Value root;
  std::istringstream text(ReadAll(layout));
  Json::CharReaderBuilder reader;
  if (!Json::parseFromStream(reader, text, &root, nullptr) || !root["widgets"].isArray()) return figures;
  static const std::string kColon = "：";
  for (const Json::Value& widget : root["widgets"]) {
    if (widget["name"].asString() != "9081") continue;
    for (const Json::Value& cell : widget["parts"]) {
      const std::string shown = cell["text"].asString();
      const auto colon = shown.find(kColon);
      if (colon == std::string::npos) continue;
      figures.emplace_back(shown.substr(0, colon), shown.substr(colon + kColon.size()));
    }
  }
  return figures;
}

// simfront's own figure of each cell of the account strip, by the strip's
// label, with the names of simfront's fields it is.
struct FrontFigure {
  const char* label;
  const char* fields;
  double value;
};

std::vector<FrontFigure> FrontFigures(const TradeAccountInfo& a) {
  return {{"可用资金", "Available", a.Available},
          {"动态权益", "Balance", a.Balance},
          {"静态权益", "PreBalance+Deposit-Withdraw", a.PreBalance + a.Deposit - a.Withdraw},
          {"总盈亏", "CloseProfit+PositionProfit", a.CloseProfit + a.PositionProfit},
          {"平仓盈亏", "CloseProfit", a.CloseProfit},
          {"持仓盈亏", "PositionProfit", a.PositionProfit},
          {"基本保证金", "CurrMargin", a.CurrMargin},
          {"手续费", "Commission", a.Commission}};
}

// Prints the strip's figures beside simfront's, one line each; true when
// each of simfront's figures is on the strip, equal to the cent (the strip
// shows a figure with two decimals, as here).
bool PrintStripBesideFront(const std::vector<std::pair<std::string, std::string>>& strip,
                           const TradeAccountInfo& account) {
  bool equal = !strip.empty();
  for (const FrontFigure& front : FrontFigures(account)) {
    std::string shown = "(not on the strip)";
    for (const auto& [label, figure] : strip)
      if (label == front.label) shown = figure;
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2f", front.value);
    const bool same = shown == figure;
    equal = equal && same;
    std::printf("    %s %-12s simfront %-28s %12s  %s\n", front.label, shown.c_str(), front.fields, figure,
                same ? "equal" : "DIFFERENT");
  }
  return equal;
}

}  // namespace

bool RunTerminalRoad(RoadLog& details) {
  const fs::path suite = plat::ProgramDir();
  std::printf("terminal road: dedizirez against suitesrv and mosquitto, driven through its login as %s\n",
              kDemoUserId);
  TempRoot root("terminal");
  if (root.path().empty()) {
    std::printf("  no temporary folder\n");
    return false;
  }
  std::error_code ec;
  const std::string password = MakePassword();
  // A throw-away installation of the terminal, laid out as suite-local lays out its own.
  const fs::path install = root.path() / "suite";
  std::string error;
  if (!localsuite::LayOutTerminal(suite, install, &error)) {
    std::printf("  %s\n", error.c_str());
    return false;
  }
  // The demo user's strategies and the model row the trading road left for
  // the real account (MaCross on rb2505).
  const fs::path user = fs::path("system/user") / kDemoUserId;
  fs::create_directories(install / "system/user", ec);
  // The fills of earlier runs stay behind: the road waits for the model's own.
  if (fs::exists(suite / user)) fs::copy(suite / user, install / user, fs::copy_options::recursive, ec);
  fs::remove_all(install / user / "policyTrade", ec);
  // The demo user's page "螺纹", shown and current: one rb2505 chart at one
  // minute with K线, MA and Vol (the page store's file format).
  const fs::path pages = install / "user" / kDemoUserId / "workSpace";
  fs::create_directories(pages, ec);
  if (!WritePrivate(pages / "螺纹.json",
                    R"({"version_number": 1, "space_name": "螺纹", "arryLinePoint": [], "arryRectLine": [)"
                    R"({"rectLine": [-1, -1, -1, -1, 1, {"cycleValue": 1, "cycleUnit": 60, "graphType": 0,)"
                    R"( "showQuotation": false, "LinkWnd": false, "chief": {"contractCode": "rb2505", "idctrArry": [)"
                    R"({"chName": "K线", "name": "K线", "numShowRect": 0},)"
                    R"( {"chName": "MA 移动平均线组合", "name": "MAGroup", "numShowRect": 0},)"
                    R"( {"chName": "Vol 成交量", "name": "Vol", "numShowRect": 1}]}}]}]})") ||
      !WritePrivate(pages / "workSpaceList.jn",
                    R"({"all_workSpace": ["螺纹"], "show_workSpace": ["螺纹"], "showingSpace": "螺纹"})")) {
    std::printf("  cannot write the page 螺纹\n");
    return false;
  }
  try {
    // mosquitto, suitesrv (the sample data knowing the demo user, every
    // service on a port of its own, the quote replay looping) and simfront
    // with the demo broker account; the installation's settings name them
    // all, the gateway login file simfront for the real account and the
    // broker for the quote adapter.
    localsuite::LocalServers servers({.built = suite,
                                      .dataDir = root.path() / "serverdata",
                                      .user = kDemoUserId,
                                      .password = password,
                                      .quoteRate = 300,
                                      .requestLog = root.path() / "suitesrv.jsonl"});
    const localsuite::TerminalServers& ports = servers.Servers();
    const fs::path requestLog = servers.RequestLog();
    std::printf("  suitesrv: web %d, history %d, tick %d, static %d, user data %d, client address %d; mosquitto on "
                "%s:%d\n",
                ports.web, ports.history, ports.tick, ports.staticFiles, ports.userData, ports.clientIp,
                ports.mqttHost.c_str(), ports.mqttPort);
    if (!localsuite::WriteTerminalSettings(install, ports, &error)) {
      std::printf("  %s\n", error.c_str());
      return false;
    }
    std::printf("  simfront on %s (broker %s, account %s), named by Hq_Config.ini with the quote broker\n",
                ports.front.c_str(), kBroker, kAccount);

    // The picture goes to build/screenshots/demo/.
    const fs::path shots = suite.parent_path() / "screenshots/demo";
    fs::create_directories(shots, ec);
    const fs::path shot = shots / "terminal.png";
    fs::remove(shot, ec);
    // Where the main window's widgets lay once the fill was booked, and once
    // the strip had taken the account after it.
    const fs::path filledLayout = root.path() / "filled.json", stripLayout = root.path() / "strip.json";
    // The drive waits for this file: the demo's go-ahead once the market holds still.
    const fs::path held = root.path() / "market.held";
    const bool desktop = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    std::string steps = "password " + password +
                        "\n"
                        "wait-window CQRXLoaderDlg 30000\n"
                        "type account " + std::string(kDemoUserId) +
                        "\n"
                        "type-password password\n"
                        "press login\n"
                        "wait-window CDlgDisclaimer 30000\n"
                        "press agree\n"
                        "press ok\n"
                        "wait-window CDedizirezDlg 120000\n"
                        "wait-log 首个行情 60000\n"
                        "wait-quotes StockGraph 20 60000\n"
                        // the real account is in and the strip shows its first account
                        // answer: the demo broker account starts without positions
                        "wait-log 实盘退出处理 60000\n"
                        "wait-text 9081 基本保证金：0.00 30000\n"
                        "wait-file " + held.string() + " 60000\n"
                        // 下单板 from the chart's menu: open 1 lot, 2 ticks of slippage, 买入
                        "right-click StockGraph\n"
                        "menu 下单板\n"
                        "wait-window CPlaceAnOrderDlg\n"
                        "press open6036\n"
                        "type volume6019 1\n"
                        "type slippage6024 2\n"
                        "press buy6026\n"
                        "wait-log 下单交易成功 60000\n"
                        "close CPlaceAnOrderDlg\n"
                        "tab noteLeftTabs 策略运行\n"
                        "tab noteRightTabs 成交记录\n"
                        "screenshot " + shot.string() + " CDedizirezDlg\n"
                        "layout " + filledLayout.string() + " CDedizirezDlg\n"
                        // the strip takes the broker's account after the fill
                        "wait-gone 9081 基本保证金：0.00 " + std::to_string(kStripLimitMs) + "\n"
                        "wait-rows noteRightList 1 30000\n"
                        "screenshot " + shot.string() + " CDedizirezDlg\n"
                        "layout " + stripLayout.string() + " CDedizirezDlg\n";
    // On a desktop the terminal stays open for the user, who closes it.
    if (!desktop) steps += "close CDedizirezDlg\n";
    const fs::path drive = root.path() / "terminal.drive";
    if (!WritePrivate(drive, steps)) {
      std::printf("  cannot write the drive file\n");
      return false;
    }
    std::printf("  dedizirez -dontupdate --drive %s (%s)\n", drive.string().c_str(),
                desktop ? "on the desktop: close the terminal to end the demo" : "off screen");
    plat::ProgramRun run;
    std::atomic<bool> ended{false};
    std::thread terminal([&] {
      run = plat::RunProgramCaptured((install / "dedizirez").string(), {"-dontupdate", "--drive", drive.string()});
      ended = true;
    });
    // Once the chart has its quotes and the strip its first account, the
    // quote replay ends: simfront and the terminal keep the last quotes, so
    // the account simfront reports after the fill stays as it is.
    const fs::path terminalLog = install / "system/error/formula.txt";
    const std::string waiting = "wait-file " + held.string();
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
         !ended && ReadAll(terminalLog).find(waiting) == std::string::npos && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!ended) {
      std::printf("  market: %s\n", servers.HoldMarket() ? "the quote replay ended, the last quotes hold (the drive goes on)"
                                                         : "the quote replay did NOT stop");
      std::ofstream(held) << "";
    }
    terminal.join();

    const std::string log = ReadAll(terminalLog);
    const bool loggedIn = log.find("登陆返回信息'True'") != std::string::npos &&
                          ReadAll(install / "system/error/qrx_main.log").find("Loader UI Destory") != std::string::npos;
    std::printf("  login of %s: %s\n", kDemoUserId, loggedIn ? "accepted by the login page" : "MISSING");
    const bool pictured = fs::exists(shot) && fs::file_size(shot, ec) > 0;
    std::printf("  picture: %s%s\n", shot.string().c_str(), pictured ? "" : " MISSING");
    const std::string served = ReadAll(requestLog);
    int logouts = 0;
    for (std::istringstream lines(served); !lines.eof();) {
      std::string line;
      std::getline(lines, line);
      if (line.find("/Login/reclogininfoB.ashx") != std::string::npos &&
          line.find(std::string(kDemoUserId) + "|-1|") != std::string::npos)
        ++logouts;
    }
    std::printf("  log-out reports suitesrv received: %d\n", logouts);
    // The fill uploaded and the records asked for went to the road's suitesrv,
    // none to the default ports of the user-data services.
    const int userDataRequests =
        CountOf(served, "\"service\":\"userdata\"") + CountOf(served, "\"service\":\"clientip\"");
    const bool defaultPortsAsked =
        log.find("//127.0.0.1:" + std::to_string(kUserDataServerPort) + "/") != std::string::npos ||
        log.find("//127.0.0.1:" + std::to_string(kClientIpServerPort) + "/") != std::string::npos;
    std::printf("  user data: %d request(s) at suitesrv's user-data server and client-address service, %s\n",
                userDataRequests, defaultPortsAsked ? "SOME AT A DEFAULT PORT" : "none at a default port");
    const std::string quoteLine = FirstLineWith(log, "首个行情");
    // The page the terminal showed: its chart took rb2505's quotes, and the
    // page was saved again at the close.
    const bool pageShown = quoteLine.find("rb2505") != std::string::npos &&
                           ReadAll(pages / "螺纹.json").find("rb2505") != std::string::npos;
    std::printf("  page: %s\n", pageShown ? "螺纹, its rb2505 chart at one minute, saved at the close" : "螺纹 NOT SHOWN");
    std::printf("  quotes on the chart: %s\n", quoteLine.empty() ? "NONE" : quoteLine.c_str());
    const std::string fronts = ReadAll(servers.FrontRequestLog());
    const int orders = CountOf(fronts, "ReqOrderInsert");
    // The real account logs in from the gateway login file; its saved model
    // is reloaded paused (the trader checks its settings before it trades).
    const bool realLogin = log.find("实盘账户" + std::string(kAccount) + "按登录文件登录") != std::string::npos &&
                           log.find("<CDedizirezDlg::OnHandleLoginOut>:实盘退出处理") != std::string::npos;
    std::printf("  real account %s at simfront: %s\n", kAccount, realLogin ? "logged in from Hq_Config.ini" : "NOT LOGGED IN");
    const bool reloaded = log.find("MaCross策略设置参数 合约=rb2505") != std::string::npos;
    std::printf("  model MaCross on rb2505 of the last run: %s\n",
                reloaded ? "reloaded for the real account, paused" : "NOT RELOADED");
    std::printf("  simfront: %d order(s) received (the buy placed by hand on 下单板)\n", orders);
    int fills = 0;
    for (const auto& entry : fs::directory_iterator(install / user / "policyTrade", ec))
      if (entry.path().filename().string().rfind("MaCross_", 0) == 0) {
        const std::string lines = ReadAll(entry.path());
        fills += CountOf(lines, "\n");
        std::printf("  fills booked to %s:\n%s", entry.path().stem().string().c_str(), Indented(lines).c_str());
      }
    std::printf("  fills of the model: %d\n", fills);
    const fs::path markers = install / "system/user" / kDemoUserId;
    const bool markersGone = loggedIn && !fs::exists(markers / "login_stat.mark") && !fs::exists(markers / "pid.txt");
    std::printf("  login markers: %s\n", markersGone ? "gone after the close" : "STILL THERE");
    // simfront's own account of the demo broker account after the close, and its trades of the day.
    TradeAccountInfo account;
    std::vector<TradeRspMsg> trades;
    const bool accounted = AskFrontAccount(servers.FrontPort(), account, &trades);
    if (accounted) PrintFrontAccount(account);
    std::string fill = "NONE";
    if (!trades.empty()) {
      const TradeRspMsg& t = trades.front();
      char text[160];
      std::snprintf(text, sizeof text, "%s %d %s @ %.2f (trade %s, order %s, %s)",
                    Trade_GetDirectionLabel(t.direction).c_str(), t.tradedVolume, t.strCode.c_str(), t.tradePrice,
                    t.strTradeNo.c_str(), t.strReportNo.c_str(), t.strTradeTime.c_str());
      fill = text;
    }
    std::printf("  fill at simfront: %s\n", fill.c_str());
    // The strip as the last picture shows it (or, when it never took the
    // account after the fill, as it stood at the fill) beside simfront's
    // figures, in the details file.
    const bool stripFollowed = fs::exists(stripLayout);
    const auto strip = StripFigures(stripFollowed ? stripLayout : filledLayout);
    bool stripEqual = false;
    details.Capture([&] {
      std::printf("terminal road: the buy placed by hand on 下单板 and simfront's account beside the account strip\n");
      for (const TradeRspMsg& t : trades)
        std::printf("  simfront fill: %s %d %s @ %.2f (trade %s, order %s, %s)\n",
                    Trade_GetDirectionLabel(t.direction).c_str(), t.tradedVolume, t.strCode.c_str(), t.tradePrice,
                    t.strTradeNo.c_str(), t.strReportNo.c_str(), t.strTradeTime.c_str());
      if (accounted) PrintFrontAccount(account);
      std::printf("  the account strip %s, beside simfront's account asked after the close:\n",
                  stripFollowed ? "after the fill" : "at the fill (it never took the account after it)");
      stripEqual = accounted && PrintStripBesideFront(strip, account);
    });
    std::string stripLine;
    if (!stripFollowed)
      stripLine = "FAILED, it did not take simfront's account after the fill within " +
                  std::to_string(kStripLimitMs / 1000) + " s";
    else if (!stripEqual)
      stripLine = "NOT EQUAL to simfront's account";
    else
      stripLine = "equal to simfront's account to the cent";
    for (const auto& [label, figure] : strip)
      if (label == "可用资金" || label == "基本保证金" || label == "手续费") stripLine += ", " + label + " " + figure;
    std::printf("  account strip: %s (each figure beside simfront's in %s)\n", stripLine.c_str(),
                details.ok() ? details.Path().c_str() : "the lines above");
    const bool ok = run.status == 0 && loggedIn && pictured && logouts >= 1 && markersGone && !quoteLine.empty() &&
                    pageShown && realLogin && reloaded && accounted && orders >= 1 && !trades.empty() && stripEqual &&
                    userDataRequests > 0 && !defaultPortsAsked;
    if (run.status != 0) std::printf("  dedizirez ended with %d: %s\n", run.status, DriveLines(run.err).c_str());
    return ok;
  } catch (const std::exception& e) {
    std::printf("  %s\n", e.what());
    return false;
  }
}
