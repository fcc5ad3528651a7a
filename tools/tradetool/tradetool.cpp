// tradetool: the trading core's roads from the command line, against an
// installation folder (default: the folder of this program). One subcommand
// per road.
//
//   tradetool [--dir DIR] slice --strategy MODULE.so --code CODE --ticks FILE.csv
//             [--capital MONEY] [--params "5/20/2"] [--playback]
//        a strategy module runs on the ticks of CODE (the quote publisher's
//        CSV form); its orders wait in the local matcher and fill on the
//        following ticks; prints the fills, the position lines and the
//        simulated account. --playback runs it as a history playback (the
//        playback's default model, automatic trading ticked), otherwise as
//        the local simulated account fed by the data thread's step.
//
//   tradetool [--dir DIR] login --front tcp://HOST:PORT --broker ID --user ID --password TEXT
//             [--company NAME] [--timeout SECONDS]
//        logs the broker account in through the trading core (the call-back,
//        the paced queries, the readiness test) and prints the account and
//        the position lines once the login is complete. The password is given
//        on the command line, where other users of the machine can see it
//        while the program runs: use it with test accounts. For the cloud
//        simulated account (broker 0000) --web, --static and
//        --login-status-port name its servers, and one keep-alive is sent and
//        must be answered; --order CODE,VOL,PRICE places one buy order once
//        logged in and prints the account and the position lines after its
//        fill (status 1 when the broker or the exchange refuses it, named, or
//        when the core has no order reference left).
//
// The slice works in a private copy of the installation's contract files, so
// the installation itself is never changed. Exit status: 0 done; 1 the run
// could not be set up (unknown contract, unreadable tick file or one without
// a tick of CODE, a module that does not load), named on standard error;
// 2 misuse.
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compose.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/text.h"
#include "gateways/cloud/simnew_trader.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/kline.h"
#include "marketdata/tickregistry.h"
#include "marketdata/tradingtime.h"
#include "platform/cli.h"
#include "platform/installdir.h"
#include "platform/timezone.h"
#include "marketdata/tick_csv.h"
#include "strategyhost/host.h"
#include "strategyhost/modal.h"
#include "strategyhost/playbacktick.h"
#include "strategyhost/policyids.h"
#include "strategyhost/runpolicy.h"
#include "trading/data_step.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_record.h"
#include "trading/trade_env.h"
#include "trading/callback.h"
#include "trading/trade_init.h"
#include "trading/trade_sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailure = 1;

struct SliceArgs {
  std::string strategy, code, ticks, params;
  double capital = 1000000;
  bool playback = false;
};

// A private working copy of the installation's contract files; removed at the end.
class WorkFolder {
 public:
  bool Make(const std::string& installDir, const std::string& module, std::string& error) {
    char tmpl[] = "/tmp/tradetool-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
      error = "cannot make a working folder in /tmp";
      return false;
    }
    m_path = tmpl;
    std::error_code ec;
    for (const char* sub : {"config", "update"}) {
      const fs::path from = fs::path(installDir) / sub;
      if (fs::is_directory(from, ec))
        fs::copy(from, fs::path(m_path) / sub, fs::copy_options::recursive, ec);
    }
    fs::create_directories(fs::path(m_path) / "system/error", ec);
    // The host finds a strategy by name; the module goes in under the name
    // that needs no catalogue entry.
    fs::copy_file(module, fs::path(m_path) / (std::string(kDemoIndicatorName) + ".so"), ec);
    if (ec) {
      error = "cannot copy " + module + ": " + ec.message();
      return false;
    }
    return true;
  }
  ~WorkFolder() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

void PrintResult(const std::string& code) {
  TradeTable table;
  Trade_GetTradeTable(table);
  std::printf("fills: %zu\n", table.size() - 1);
  // Oldest first on the terminal.
  for (size_t i = table.size(); i-- > 1;) {
    const auto& r = table[i];
    std::printf("  %s %s %s x%s  fee %s  %s  %s\n", r[7].c_str(), r[3].c_str(), r[4].c_str(), r[5].c_str(),
                r[6].c_str(), r[1].c_str(), r[8].c_str());
  }
  std::vector<PositionData> lines;
  Trade_GetPolicyTrade().GetAllPositions(lines);
  std::printf("positions:\n");
  for (const PositionData& p : lines) {
    if (p.strCode != code) continue;
    std::printf("  %s %s %d lots (closable %d) avg %.2f margin %.2f\n", p.strCode.c_str(),
                p.direction == 3 ? "long" : "short", p.vol, p.canUseVol, p.dPositionAvgPrice, p.dMargin);
  }
  const TradeAccountInfo a = Trade_GetTradeSim().GetAccount();
  std::printf("account: balance %.2f available %.2f margin %.2f frozen %.2f commission %.2f close profit %.2f\n",
              a.Balance, a.Available, a.CurrMargin, a.FrozenMargin, a.Commission, a.CloseProfit);
  const std::vector<TradeVar> waiting = Trade_GetTradeSim().GetWaitingOrders(code);
  std::printf("waiting orders: %zu\n", waiting.size());
  for (const TradeVar& w : waiting)
    std::printf("  %s %s %.2f x%d\n", w.strCode.c_str(), Trade_GetDirectionLabel(w.tradeDirection).c_str(), w.price,
                w.vol);
}

int Slice(const CLI::App& app, const std::string& installDir, const SliceArgs& args) {
  std::vector<QuoteRecord> quotes;
  try {
    for (const QuoteRecord& q : quotepub::ReadTickCsv(args.ticks))
      if (quotefeed::InstrumentCode(q) == args.code) quotes.push_back(q);
  } catch (const std::exception& e) {
    plat::PrintError(app, e.what());
    return kExitFailure;
  }
  WorkFolder work;
  std::string error;
  if (!work.Make(installDir, args.strategy, error)) {
    plat::PrintError(app, error);
    return kExitFailure;
  }
  plat::SetProgramDirOverride(work.Path());
  // The data files are read from the working copy through the terminal's
  // table; the server table stays empty, so nothing is asked of a server.
  File_Init(&File_TerminalDataFiles());
  File_ClearServers();
  File_SetLogFilePath("system/error/formula.txt");
  g_pInstrumentClass->ReadInstrumentConfigSim();
  InstrumentConfigInfo info;
  if (!g_pInstrumentClass->GetInstrumentInfo(args.code, info) || info.nVolumeMultiple <= 0) {
    plat::PrintError(app, "unknown contract " + args.code + " (not in config/InstrumentConfigSim.json of " +
                              installDir + ")");
    return kExitFailure;
  }
  // A run on no tick is no result: said, as for a tick file of another contract.
  if (quotes.empty()) {
    plat::PrintError(app, "no ticks of " + args.code + " in " + args.ticks);
    return kExitFailure;
  }
  // Contract names and price ticks from the installation's contract list
  // when it has one (never fetched from a server here).
  if (fs::exists(fs::path(work.Path()) / "update/Instrument.json")) {
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::SetGoodsReady(true);
  }
  // The bar builder's trading sessions.
  TradingTimeRule_Init();

  Pm_GetPolicyIdTable().strPath = work.Path() + "/config/policyid.dat";
  Pm_Init("main", nullptr);
  ComposeSlice();
  TradeSetEnv(args.playback ? ENV_HIS_SIM : ENV_REAL_SIM);
  if (args.playback) {
    playbackAutoTrade = 2;
    playbackModelMarker = -1;
  }
  Trade_ResetPlaybackTrading(args.capital);

  int status = 0;
  {
    RunPolicyClass policy;
    AutoTradeParam param;
    param.strCode = args.code;
    param.strPolicyModel = fs::path(args.strategy).stem().string();
    param.hrType = REAL_DATA;
    param.emTradeMode = 1;
    policy.SetAutoTradeParam(param);
    const int id = policy.CreateFormula(kDemoIndicatorName, 60, false);
    if (id <= 0 || (!args.params.empty() && !policy.SetVar(args.params))) {
      plat::PrintError(app, id <= 0 ? "the strategy module " + args.strategy + " does not load"
                                    : "the parameters \"" + args.params + "\" do not fit the strategy");
      status = kExitFailure;
    } else {
      // The worker stays idle: every tick runs the strategy here, after the
      // matcher has seen it, so an order waits at least for the next tick.
      policy.StartPolicyByTime(0, 0, false);
      for (const QuoteRecord& q : quotes) {
        TickValue tick;
        Data_QuoteToTick(q, tick);
        if (args.playback) {
          Pm_SetPlaybackTick(tick);
          Kline_AddData(q);
          Trade_GetTradeSim().PushTick(q);
        } else {
          Logic_HandleQuote(q);
        }
        Pm_UpdatePolicyOfKey(policy.OwnerKey(), tick);
      }
      policy.StopPolicy();
      std::printf("%s: %zu ticks of %s, %s\n", fs::path(args.strategy).filename().c_str(), quotes.size(),
                  args.code.c_str(), args.playback ? "history playback" : "local simulated account");
      PrintResult(args.code);
    }
  }
  ReleaseSlice();
  Pm_Release();
  Trade_GetTradeSim().Reset(0);
  TradeSetEnv(ENV_NONE);
  g_pInstrumentClass->Clear();
  File_SetLogFilePath("");
  plat::SetProgramDirOverride("");
  return status;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// What the login road does besides logging in.
struct LoginExtras {
  std::string web;            // business web server "HOST:PORT" (cloud account check)
  std::string staticServer;   // static file server "HOST:PORT" (cloud server list)
  int loginStatusPort = 1315;  // cloud login-status services
  std::string order;          // "CODE,VOL,PRICE": one buy order once logged in
};

// The cloud gateway's keep-alive clock, moved on by the road so that a
// keep-alive goes out at once instead of after 30 seconds.
std::atomic<std::int64_t> g_keepAliveShift{0};

std::int64_t ShiftedSteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() +
         g_keepAliveShift.load();
}

// "CODE,VOL,PRICE": a code, a whole number of lots above 0 and a price above 0, nothing else.
bool ParseOrder(const std::string& text, std::string& code, int& volume, double& price) {
  std::vector<std::string> f;
  Str_Split(",", text, f);
  if (f.size() != 3 || f[0].empty()) return false;
  const char* volumeEnd = f[1].data() + f[1].size();
  const auto [v, verr] = std::from_chars(f[1].data(), volumeEnd, volume);
  const char* priceEnd = f[2].data() + f[2].size();
  const auto [p, perr] = std::from_chars(f[2].data(), priceEnd, price);
  code = f[0];
  return verr == std::errc() && v == volumeEnd && volume > 0 && perr == std::errc() && p == priceEnd &&
         std::isfinite(price) && price > 0;
}

bool SplitHostPort(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  port = std::atoi(text.c_str() + colon + 1);
  return port > 0 && port < 65536;
}

// The cloud gateways of this run talk to the given servers on the shifted clock.
void UseCloudServers(const LoginExtras& extras) {
  CloudServerSettings settings = CloudServerSettings::FromServerTable();
  if (!extras.web.empty()) SplitHostPort(extras.web, settings.webHost, settings.webPort);
  if (!extras.staticServer.empty()) settings.staticAddress = extras.staticServer + "/staticfile";
  settings.loginStatusPort = extras.loginStatusPort;
  settings.loginCountHost = settings.webHost;
  ComposeLogin(settings, ShiftedSteadyMs);
}

// One keep-alive of the cloud gateway, answered by the server (43).
bool CloudKeepAlive(SimNewTrader& cloud, std::chrono::seconds limit) {
  const int before = cloud.KeepAlivesAnswered();
  // The first period may still be starting: move on up to three times.
  for (int i = 0; i < 3; ++i) {
    g_keepAliveShift += 30001;
    if (WaitFor([&] { return cloud.KeepAlivesAnswered() > before; }, std::min(limit, std::chrono::seconds(5))))
      return true;
  }
  return false;
}

int Login(TradeLoginInfo login, int timeoutSeconds, const LoginExtras& extras) {
  File_SetLogFilePath("system/error/formula.txt");
  g_pInstrumentClass->Init();
  UseCloudServers(extras);
  Trade_StartRealTrade(login);
  Str_SecureClear(login.strPassword);
  const auto limit = std::chrono::seconds(timeoutSeconds);
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  // A refusal reaches the login message queue: no need to wait longer.
  std::string why;
  auto refused = [&why] {
    LoginMessage m;
    while (Trade_PopLoginMessage(m)) why = m.text;
    return !why.empty();
  };
  const bool ready = WaitFor([&] { return Trade_IsRealLogin() || refused(); }, limit) && why.empty() &&
                     WaitFor([&trade] { return !trade.GetAccount().AccountID.empty(); }, limit);
  if (!ready) {
    if (why.empty()) why = "no answer within " + std::to_string(timeoutSeconds) + " s";
    std::fprintf(stderr, "tradetool: login failed: %s\n", why.c_str());
    Trade_CloseTrade();
    return kExitFailure;
  }
  if (auto* cloud = dynamic_cast<SimNewTrader*>(trade.GetTradeObj())) {
    if (!CloudKeepAlive(*cloud, limit)) {
      std::fprintf(stderr, "tradetool: the keep-alive got no answer\n");
      Trade_CloseTrade();
      return kExitFailure;
    }
    std::printf("keep-alive answered\n");
  }
  if (!extras.order.empty()) {
    TradeCommand order;
    order.commandType = COMMAND_LONG_BUY;
    order.strAccountId = login.strUserId;
    ParseOrder(extras.order, order.strCode, order.vol, order.price);
    order.orderRef = trade.NewOrderRef();
    if (order.orderRef == kNoOrderRef) {
      // The core's counter is used up: kNoOrderRef is no reference to send.
      std::fprintf(stderr, "tradetool: no order reference is left (the core's counter reached %d); order not sent\n",
                   kOrderRefLimit);
      Trade_CloseTrade();
      return kExitFailure;
    }
    auto held = [&] {
      std::vector<PositionData> lines;
      trade.GetAllPositions(lines);
      int n = 0;
      for (const PositionData& l : lines) n += l.strCode == order.strCode && l.direction == 3 ? l.vol : 0;
      return n;
    };
    // A refusal of the broker or the exchange reaches the user's messages as
    // "合约CODE错误:reason": the wait ends on it.
    MessagePublicClass& messages = MessagePublicClass_Instance();
    std::size_t shown = 0;
    messages.CopyNewest(0, shown);
    const std::string refusalMark = "合约" + order.strCode + "错误:";
    std::string refusal;
    auto refused = [&] {
      for (const std::string& line : messages.CopyNewest(shown, shown))
        if (const auto at = line.find(refusalMark); at != std::string::npos && refusal.empty()) {
          refusal = line.substr(at + refusalMark.size());
          while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == '\r')) refusal.pop_back();
          if (refusal.empty()) refusal = "(no reason given)";
        }
      return !refusal.empty();
    };
    // The front's disconnection takes the login away (the core's handler).
    auto lost = [&trade] { return !trade.IsRealLoginDone(); };
    const int before = held();
    Trade_SendCommandIfLogin(order);
    if (!WaitFor([&] { return held() >= before + order.vol || refused() || lost(); }, limit) ||
        !refusal.empty() || held() < before + order.vol) {
      if (!refusal.empty())
        std::fprintf(stderr, "tradetool: order %d was refused: %s\n", order.orderRef, refusal.c_str());
      else if (lost())
        std::fprintf(stderr, "tradetool: the connection to the front was lost before order %d was filled\n",
                     order.orderRef);
      else
        std::fprintf(stderr, "tradetool: order %d was not filled within %d s\n", order.orderRef, timeoutSeconds);
      Trade_CloseTrade();
      return kExitFailure;
    }
    // The account known so far is the one before the fill: asked again, and
    // the next answer is printed.
    trade.TakeAccountChanged();
    Trade_PushQryCommand(COMMAND_QRY_ACCOUNT);
    if (!WaitFor([&] { return trade.TakeAccountChanged() || lost(); }, limit) || lost()) {
      std::fprintf(stderr, "tradetool: the account after the fill of order %d did not come %s\n", order.orderRef,
                   lost() ? "(the connection to the front was lost)"
                          : ("within " + std::to_string(timeoutSeconds) + " s").c_str());
      Trade_CloseTrade();
      return kExitFailure;
    }
    std::printf("order %d filled: buy %s %d at %.2f\n", order.orderRef, order.strCode.c_str(), order.vol,
                order.price);
  }
  const TradeAccountInfo a = trade.GetAccount();
  std::printf("account %s balance %.2f available %.2f margin %.2f commission %.2f\n", a.AccountID.c_str(),
              a.Balance, a.Available, a.CurrMargin, a.Commission);
  std::vector<PositionData> lines;
  trade.GetAllPositions(lines);
  for (const PositionData& l : lines) {
    if (l.vol == 0) continue;
    std::printf("position %s %s %d closable %d today %d earlier %d\n", l.strCode.c_str(),
                l.direction == 3 ? "long" : "short", l.vol, l.canUseVol, l.todayCanUseVol, l.ydCanUseVol);
  }
  std::fflush(stdout);
  Trade_CloseTrade();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"The trading core's roads from the command line, against an installation folder\n"
               "(default: the folder of this program).",
               "tradetool"};
  plat::SetUpCommandLine(app);
  app.require_subcommand(1);
  app.fallthrough();
  std::string dir;
  app.add_option("--dir", dir, "installation folder")->check(plat::kExistingDir)->type_name("DIR");
  app.footer("Exit status: 0 done; 1 the run could not be set up, or the broker refused or did not answer\n"
             "(named on standard error); 2 misuse.");

  SliceArgs slice;
  auto* sliceCmd = app.add_subcommand(
      "slice", "a strategy module on a tick file: its orders filled by the local matcher, then the fills,\n"
               "position lines and simulated account");
  sliceCmd->add_option("--strategy", slice.strategy, "formula module")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("MODULE.so");
  sliceCmd->add_option("--code", slice.code, "contract code")->required()->type_name("CODE");
  sliceCmd->add_option("--ticks", slice.ticks, "tick file (the quote publisher's CSV form)")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("FILE.csv");
  sliceCmd->add_option("--capital", slice.capital, "starting money of the simulated account")
      ->check(plat::Number(0.01));
  sliceCmd->add_option("--params", slice.params, "the strategy's parameter values, \"/\" between them")
      ->type_name("VALUES");
  sliceCmd->add_flag("--playback", slice.playback, "run as a history playback");

  TradeLoginInfo login;
  int timeout = 60;
  auto* loginCmd = app.add_subcommand("login", "log the broker account in and print account and positions");
  loginCmd->add_option("--front", login.strFrontAddress, "front address")->required()->type_name("tcp://HOST:PORT");
  loginCmd->add_option("--broker", login.strBrokerId, "broker id")->required()->type_name("ID");
  loginCmd->add_option("--user", login.strUserId, "user id at the broker")->required()->type_name("ID");
  loginCmd->add_option("--password", login.strPassword, "password (visible to other users while running)")
      ->required()
      ->type_name("TEXT");
  loginCmd->add_option("--company", login.strBrokerName, "broker company name (chooses the gateway)")
      ->type_name("NAME");
  LoginExtras extras;
  loginCmd->add_option("--web", extras.web, "business web server of a cloud login (default: the server table's)")
      ->type_name("HOST:PORT")
      ->check([](const std::string& v) {
        std::string host;
        int port = 0;
        return SplitHostPort(v, host, port) ? "" : "not HOST:PORT: \"" + v + "\"";
      });
  loginCmd->add_option("--static", extras.staticServer, "static file server of a cloud login (default: the configured one)")
      ->type_name("HOST:PORT");
  loginCmd->add_option("--login-status-port", extras.loginStatusPort, "login-status services of a cloud login")
      ->check(plat::WholeNumber(1, 65535))
      ->capture_default_str();
  loginCmd->add_option("--order", extras.order, "one buy order once logged in; printed once filled")
      ->type_name("CODE,VOL,PRICE")
      ->check([](const std::string& v) {
        std::string code;
        int volume = 0;
        double price = 0;
        return ParseOrder(v, code, volume, price) ? ""
                                                  : "not CODE,VOL,PRICE (VOL a whole number of lots above 0, "
                                                    "PRICE a number above 0): \"" + v + "\"";
      });
  loginCmd->add_option("--timeout", timeout, "seconds to wait for the login")
      ->check(plat::WholeNumber(1, 3600))
      ->type_name("SECONDS");

  if (auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  const std::string installDir = dir.empty() ? plat::ProgramDir() : dir;
  if (sliceCmd->parsed()) return Slice(app, fs::absolute(installDir).string(), slice);
  if (loginCmd->parsed()) {
    plat::SetProgramDirOverride(fs::absolute(installDir).lexically_normal().string());
    return Login(std::move(login), timeout, extras);
  }
  return plat::kExitUsage;
}
