// The copy-trading road of the demo (see copytrade_road.h).
#include "copytrade_road.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "localsuite/front_account.h"
#include "localsuite/local_servers.h"
#include "localsuite/terminal_setup.h"
#include "localsuite/wait.h"
#include "marketdata/dataserver.h"
#include "marketdata/quote_record.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "road_files.h"
#include "strategy_road.h"

namespace fs = std::filesystem;

namespace {

// The same name must serve in three places: the extra account simfront is started with, the login
// typed into control 3025, and the user of the order placed through simfront's control port.
constexpr const char* kFollowed = "demof1";
// The copy-trading program's log and the first reference of its follow orders.
constexpr const char* kDeskLog = "system/error/decumentary.txt";
// The threshold is inclusive and serves both the request log and the fills: 920334 counts as a
// follow order, while the followed account's own order, sent with OrderRef 1, does not.
constexpr int kFirstFollowRef = 920334;

// A field of a request-log line, wherever simfront puts the request's fields.
std::string Field(const Json::Value& line, const char* name) {
  // The first holder that has the field wins, then the line's top level; a field found nowhere
  // gives an empty string. Numbers come back as text too, so a volume of 1 reads "1".
  for (const char* holder : {"f", "fields", "req"})
    if (line.isMember(holder) && line[holder].isMember(name)) return line[holder][name].asString();
  return line.isMember(name) ? line[name].asString() : std::string();
}

// The orders simfront received from the demo account with a follow reference.
std::vector<Json::Value> FollowOrders(const std::string& requestLog) {
  // The list keeps the log's order, so its front is the earliest follow order. A log that cannot
  // be opened gives an empty list.
  std::vector<Json::Value> orders;
  std::ifstream in(requestLog);
  Json::CharReaderBuilder reader;
  for (std::string line; std::getline(in, line);) {
    // A plain text test spares parsing the other lines. The account is looked for with its quotes,
    // so a longer name that merely contains it does not match.
    if (line.find("ReqOrderInsert") == std::string::npos ||
        line.find("\"" + std::string(kAccount) + "\"") == std::string::npos)
      continue;
    Json::Value v;
    std::istringstream text(line);
    if (!Json::parseFromStream(reader, text, &v, nullptr)) continue;
    // A missing OrderRef reads as an empty string, which atoi turns into 0, below the threshold.
    if (std::atoi(Field(v, "OrderRef").c_str()) >= kFirstFollowRef) orders.push_back(v);
  }
  return orders;
}

}  // namespace

// The road and the drive script meet at two points: the log's mention of wait-file tells the road
// that the script has got there, and the go file lets the script continue. The results are
// gathered after mirrordesk has ended but while the servers still run, because simfront is asked
// for its trades.
RoadOutcome RunCopyTradingRoad() {
  const fs::path built = plat::ProgramDir();
  // The picture lies beside the program folder, not in the temporary one, so it outlives the run:
  // programs in X/bin give X/screenshots/demo/copytrade_road.png.
  const fs::path shot = built.parent_path() / "screenshots/demo/copytrade_road.png";
  std::printf("copy-trading road: mirrordesk for user %s, main account %s and followed account %s at simfront\n",
              kDemoUserId, kAccount, kFollowed);
  TempRoot root("copytrade");
  if (root.path().empty()) return Road_Failed("no temporary folder");
  const fs::path install = root.path() / "suite";
  std::string error;
  if (!localsuite::LayOutTerminal(built, install, &error)) return Road_Failed(error);
  // Kept in a variable because simfront's account and the drive script must get the same password.
  const std::string followedPassword = Road_RunPassword("Cp-");
  const fs::path dataDir = root.path() / "serverdata";
  std::error_code ec;
  // The main account's binding and the platform's account list, as the business server keeps them.
  fs::create_directories(dataDir / "md/user" / kDemoUserId, ec);
  // Each temporary stream closes at the end of its statement, so both files are complete before
  // the servers start on this folder.
  std::ofstream(dataDir / "md/user" / kDemoUserId / "firmLogin.txt") << "中信期货|" << kAccount << "|1";
  std::ofstream(dataDir / "md/DomainlistB.json") << R"({"List":[]})";
  try {
    // The servers live until the try block is left. The temporary root was made earlier and so
    // goes after them, which keeps their data folder and request log in place while they run.
    localsuite::LocalServers servers({.built = built,
                                      .dataDir = dataDir,
                                      .user = kDemoUserId,
                                      .password = Road_RunPassword("Cp-"),
                                      .quoteRate = 300,
                                      .requestLog = root.path() / "suitesrv.jsonl",
                                      .moreAccounts = {{kFollowed, followedPassword, 300000}}});
    const localsuite::TerminalServers& ports = servers.Servers();
    // The settings can only be written now, as the ports are known once the servers exist.
    if (!localsuite::WriteTerminalSettings(install, ports, &error)) return Road_Failed(error);
    // The broker company's trading front: simfront.
    fs::create_directories(install / "update", ec);
    // The company name must be the same text as in firmLogin.txt and in the drive step that picks
    // it in control 1031.
    std::ofstream(install / "update/ServerData.json")
        << R"({"CTP":[{"name":"中信期货","brokerid":")" << kBroker << R"(","jyiplist":[{"ServerName":"电信","ip":")"
        << ports.front << R"("}]}]})";
    fs::create_directories(install / "user" / kDemoUserId, ec);
    fs::copy_file(install / "resource/Template/documentary.db", install / "user" / kDemoUserId / "documentary.db",
                  fs::copy_options::overwrite_existing, ec);
    // A successful copy clears ec, so this sees only the copy's result and not an error left by an
    // earlier call; a user folder that could not be made shows up here as well.
    if (ec) return Road_Failed("no follow database: " + ec.message());
    std::printf("  simfront %s: main account %s, followed account %s (password made for the run)\n",
                ports.front.c_str(), kAccount, kFollowed);

    const fs::path go = root.path() / "go";
    fs::create_directories(shot.parent_path(), ec);
    // An older picture must go first, or the existence check at the end would accept it for this
    // run.
    fs::remove(shot, ec);
    // Everything before wait-file brings the two accounts up, and everything after it looks at the
    // results. The followed account's order therefore has to be placed before the go file appears,
    // or the wait-rows steps have nothing to find.
    const std::string steps = "press 12003\n"
                              "wait-window 3081 30000\n"
                              "password " + std::string(kAccountPassword) + "\n"
                              "type-password 3084\n"
                              "press 3082\n"
                              "wait-log 登陆成功 30000\n"
                              "pause 1500\n"
                              "press 12001\n"
                              "wait-window 3001 20000\n"
                              "press 3024\n"
                              "wait-window 3051 20000\n"
                              "item 1031 Z\n"
                              "key Right\n"
                              "item 1031 中信期货\n"
                              "press 3052\n"
                              "type 3025 " + kFollowed + "\n"
                              "password " + followedPassword + "\n"
                              "type-password 3026\n"
                              "press 3013\n"
                              "wait-text 126 已登录 60000\n"
                              "press 3\n"
                              "wait-text 126 运行中 60000\n"
                              "wait-file " + go.string() + " 60000\n"
                              "tab 130 跟单账号成交纪录\n"
                              "wait-rows 128 1 30000\n"
                              "tab 130 跟单纪录\n"
                              "wait-rows 128 1 30000\n"
                              "pause 1500\n"
                              "screenshot " + shot.string() + "\n"
                              "close\n";
    const fs::path drive = root.path() / "copytrade.drive";
    // The script contains both accounts' passwords, so it goes into a private file and the command
    // line carries only its path.
    if (!WritePrivate(drive, steps)) return Road_Failed("cannot write the drive file");
    const std::string argument = std::string(kDemoUserId) + "|" + ports.mqttHost + "|" +
                                 std::to_string(ports.mqttPort) + "|127.0.0.1|" + std::to_string(ports.history);
    std::printf("  mirrordesk \"%s\" --drive %s\n", argument.c_str(), drive.c_str());
    const plat::SpawnResult started =
        plat::StartProcess((install / "mirrordesk").string(), {argument, "--drive", drive.string()});
    if (!started.ok()) return Road_Failed("mirrordesk did not start");
    const fs::path deskLog = install / kDeskLog;
    // Reads the whole log afresh at each call and gives an empty text while the file does not
    // exist, so it can be polled from the moment the program starts.
    const auto log = [&] { return plat::ReadWholeFile(deskLog.string()).value_or(""); };
    // Once the followed account runs (the drive waits for the go-ahead), the
    // market held still, it buys one lot from its own software.
    bool running = WaitFor([&] { return log().find("wait-file") != std::string::npos; }, std::chrono::seconds(120));
    if (running) {
      // The market held where simfront and the latest-tick route agree: on a
      // slow machine the replay's first rb2505 tick may come late, so the road
      // waits for it on the route (the follow order is priced from there),
      // holds the market and gives simfront the route's last tick as its quote.
      Data_SetLatestTickServer("127.0.0.1", ports.history);
      QuoteRecord last = quotefeed::EmptyQuote();
      // Each call also refreshes `last`; the tick counts only when last price, bid and ask are all
      // above zero.
      const auto priced = [&] {
        last = Data_GetCodeLastTick("rb2505");
        return last.close > 0 && last.bidPrice[0] > 0 && last.askPrice[0] > 0;
      };
      WaitFor(priced, std::chrono::seconds(60));
      // The market is held by this very call, made while the message's argument is worked out;
      // removing the print would remove the hold.
      std::printf("  market: %s\n", servers.HoldMarket() ? "the quote replay ended, the last quotes hold"
                                                        : "the quote replay could not be held");
      // Asked again after the hold, since another tick may have come in between; simfront then
      // gets the price that stays.
      if (priced()) {
        const double close = last.close, bid = last.bidPrice[0], ask = last.askPrice[0];
        servers.FrontControl(R"({"cmd":"quote","code":"rb2505","last":)" + std::to_string(close) + R"(,"bid":)" +
                             std::to_string(bid) + R"(,"ask":)" + std::to_string(ask) + "}");
        std::printf("  rb2505 held at %.2f (bid %.2f, ask %.2f), at simfront too\n", close, bid, ask);
      } else {
        std::printf("  rb2505 has no last tick on the latest-tick route\n");
      }
      // The latest-tick address was needed only for the lookup above and is taken back whether or
      // not a price came.
      Data_SetLatestTickServer("", 0);
      // A buy limit of 99999 lies far above the held ask, so the price does not keep the order
      // from filling.
      const std::string placed = servers.FrontControl(
          std::string(R"({"cmd":"order","broker":")") + kBroker + R"(","user":")" + kFollowed +
          R"(","f":{"InstrumentID":"rb2505","Direction":"0","CombOffsetFlag":"0","CombHedgeFlag":"1",)"
          R"("OrderPriceType":"2","LimitPrice":99999,"VolumeTotalOriginal":1,"OrderRef":"1"}})");
      // A refusal is only printed here, with simfront's answer; the road then fails below for want
      // of a followed fill.
      std::printf("  %s buys 1 rb2505 from its own software at simfront: %s\n", kFollowed,
                  placed.find("\"ok\":true") != std::string::npos ? "accepted" : placed.c_str());
    }
    // Written even when the account did not run, so that a script that reaches wait-file late is
    // not held up there.
    std::ofstream(go) << "go";
    std::optional<int> ended = plat::WaitProcess(started.pid, std::chrono::seconds(120));
    // A program still running after 120 seconds is stopped, so the log read next is no longer
    // growing.
    if (!ended) ended = plat::StopProcess(started.pid);
    const std::string text = log();
    // The end of the program's log (its drive steps among them) into the details: the folder goes with the run.
    const auto printTail = [&text] {
      // A log of 5000 bytes is printed from byte 2000 on; one of 3000 or fewer is printed whole.
      const std::string tail = text.size() > 3000 ? text.substr(text.size() - 3000) : text;
      std::printf("  the end of mirrordesk's log:\n%s\n", tail.c_str());
    };
    if (!running) {
      printTail();
      return Road_Failed("the followed account did not run, mirrordesk ended with status " +
                         std::to_string(ended.value_or(-1)));
    }
    const std::size_t followedFills = Road_Count(text, "正常开平仓");
    const std::vector<Json::Value> orders = FollowOrders(servers.FrontRequestLog());
    std::vector<TradeRspMsg> trades;
    TradeAccountInfo account;
    // The result is kept rather than acted on at once, so the figures gathered so far are printed
    // before any failure is returned.
    const bool asked = AskFrontAccount(servers.FrontPort(), account, &trades);
    std::size_t followFills = 0;
    // Fills are counted, not orders: one follow order filled in two parts adds 2.
    for (const TradeRspMsg& t : trades) followFills += t.orderRef >= kFirstFollowRef ? 1 : 0;
    std::printf("  followed fills taken by mirrordesk: %zu (its log %s)\n", followedFills, deskLog.c_str());
    for (const Json::Value& o : orders)
      std::printf("  follow order at simfront: OrderRef %s, %s %s lot(s) rb2505 at %s\n", Field(o, "OrderRef").c_str(),
                  Field(o, "Direction") == "0" ? "buy" : "sell", Field(o, "VolumeTotalOriginal").c_str(),
                  Field(o, "LimitPrice").c_str());
    std::printf("  fills of the main account at simfront: %zu\n", followFills);
    if (ended.value_or(-1) != 0) {
      printTail();
      return Road_Failed("mirrordesk ended with status " + std::to_string(ended.value_or(-1)));
    }
    // These checks follow the trade's own path, from followed fill to follow order to its fill, so
    // the first that fails names the stage where it stopped.
    if (followedFills == 0) return Road_Failed("mirrordesk took no followed fill");
    if (orders.empty()) return Road_Failed("simfront received no follow order");
    if (!asked) return Road_Failed("simfront's trades of the main account could not be asked");
    if (followFills == 0) return Road_Failed("the follow order was not filled at simfront");
    if (!fs::exists(shot)) return Road_Failed("no picture " + shot.string());
    std::printf("  picture: %s\n", shot.c_str());
    RoadOutcome outcome;
    outcome.ok = true;
    // Reading the front order is valid here because an empty list has already returned above.
    outcome.figures = std::to_string(followedFills) + " followed fill(s), " + std::to_string(orders.size()) +
                      " follow order(s) from OrderRef " + Field(orders.front(), "OrderRef") + " (" +
                      (Field(orders.front(), "Direction") == "0" ? "buy" : "sell") + " " +
                      Field(orders.front(), "VolumeTotalOriginal") + " at " + Field(orders.front(), "LimitPrice") +
                      "), " + std::to_string(followFills) + " filled at simfront, picture " + shot.string();
    return outcome;
  } catch (const std::runtime_error& e) {
    // The servers are already gone when this runs, as they belong to the try block; the
    // exception's text becomes the road's reason.
    return Road_Failed(e.what());
  }
}
