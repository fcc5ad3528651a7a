// A terminal installation laid out from the built suite and told where every
// server it asks is: one set-up for the local command, the demo's terminal
// road and the tests that run the terminal.
#pragma once

#include <filesystem>
#include <string>

namespace localsuite {

// The servers a terminal installation is pointed at, all on one host.
struct TerminalServers {
  std::string host = "127.0.0.1";
  int web = 0;            // business web server
  int history = 0;        // history data and the latest ticks
  int tick = 0;           // tick server
  int staticFiles = 0;    // static file server
  int userData = 0;       // user-data server
  int clientIp = 0;       // client-address service
  int productConfig = 0;  // product configuration; 0: not named
  int radar = 0;          // market radar; 0: not named
  int editor = 0;         // the strategy editor's code-library server; 0: not named
  std::string mqttHost = "127.0.0.1";
  int mqttPort = 0;       // the quote broker
  // The broker front of the real account ("tcp://host:port"); empty: the
  // login file names only the quote broker, and no real account logs in.
  std::string front;
  std::string broker, account, accountPassword;
};

// Lays out `install` as a terminal installation of the built suite `built`:
// the program and the libraries it loads, the strategy editor it starts
// with the compiler's library and the spawn tool (hard links where they can
// be, replaced each time), the files of config/, res/ and resource/ it lacks
// copied (a file it has, the terminal may have changed), the sample scripts
// and the new-strategy templates copied, the formula catalogue and toolchain headers linked (read only),
// the standard modules linked one by one in a folder of the installation's
// own (the terminal writes their property files beside them). The users'
// folders are kept. False, with `error` set, when a part cannot be laid out.
bool LayOutTerminal(const std::filesystem::path& built, const std::filesystem::path& install, std::string* error);

// Writes every setting of `install` that names a server:
// - config/config.ini: its [BusinessServer] (IP, Port) in place of any it had,
//   the other sections kept;
// - config/hqip.txt: the data servers' host;
// - config/sysset.json: "MqttServerPort", "HisServerPort", "TickServerPort",
//   "StaticFileServerHost", "StaticFileServerPort", "UserDataServer",
//   "ClientIpServer", and "ProductConfigServer", "RadarServer" and
//   "CodeLibraryServer" when given,
//   its other settings kept;
// - Hq_Config.ini (mode 0600, it holds the account's password): [CTP TRADE]
//   naming the front and account when one is given, [HQ MQTT] the quote broker.
// A port left 0 (other than those marked optional) is an error: the terminal
// would ask its default port instead. False, with `error` set, when a file
// cannot be written or a setting file in place does not read.
bool WriteTerminalSettings(const std::filesystem::path& install, const TerminalServers& servers, std::string* error);

// Writes the strategy preview's remembered inputs of `user` in `install`
// ("user/<user>/PreviewKlineCfg.json", made afresh): rb2505 (螺纹钢2505) at
// one minute over the sample week, 2025-03-03 to 03-07 (local midnights), with
// 1000000 of capital, the default of the `backtest` command. The editor's
// 预览评估 opens with them. False, with `error` set, when it cannot be written.
bool WriteSampleWeekPreviewInputs(const std::filesystem::path& install, const std::string& user, std::string* error);

}  // namespace localsuite
