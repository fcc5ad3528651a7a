// The terminal installation and its server settings (see terminal_setup.h).
#include "localsuite/terminal_setup.h"

#include <sys/stat.h>

#include <json/json.h>

#include <sstream>
#include <vector>

#include "foundation/timeutil.h"
#include "platform/fileio.h"

namespace fs = std::filesystem;

namespace localsuite {
namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// `from` linked (or, on another file system, copied) to `to`, whatever stood there.
bool PlaceFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::remove(to, ec);
  fs::create_hard_link(from, to, ec);
  if (!ec) return true;
  ec.clear();
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

// A link at `to` to `target`, replacing a link that led elsewhere.
bool PlaceLink(const fs::path& target, const fs::path& to, bool folder) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(to, ec)) && fs::read_symlink(to, ec) == target) return true;
  if (fs::is_symlink(fs::symlink_status(to, ec))) fs::remove(to, ec);
  ec.clear();
  if (folder)
    fs::create_directory_symlink(target, to, ec);
  else
    fs::create_symlink(target, to, ec);
  return !ec;
}

// An ini text without the section `name` (its header and lines up to the next section).
std::string WithoutSection(const std::string& text, const std::string& name) {
  std::string out;
  std::istringstream lines(text);
  bool skipping = false;
  for (std::string line; std::getline(lines, line);) {
    std::string trimmed = line;
    if (!trimmed.empty() && trimmed.back() == '\r') trimmed.pop_back();
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    if (!trimmed.empty() && trimmed.front() == '[') skipping = trimmed.rfind("[" + name + "]", 0) == 0;
    if (!skipping) out += line + "\n";
  }
  return out;
}

std::string Address(const std::string& host, int port) { return host + ":" + std::to_string(port); }

}  // namespace

bool LayOutTerminal(const fs::path& built, const fs::path& install, std::string* error) {
  std::error_code ec;
  fs::create_directories(install, ec);
  if (ec) return Fail(error, "cannot make " + install.string() + ": " + ec.message());
  if (!fs::exists(built / "dedizirez")) return Fail(error, "no dedizirez in " + built.string() + ": build it first");
  // The terminal, its libraries, the strategy editor it starts (3046) with
  // the compiler's library and the spawn tool of its builds, the replay (3043), the evaluation (3044), the
  // strategy generator (3045), the optimiser and the copy-trading program.
  for (const char* file : {"dedizirez", "thosttraderapi_se.so", "quotefeed.so", "spapidllm32.so", "dialogkit.so",
                           "scriptstudio", "libscriptcc.so.0", "buildpipe", "tickreel", "scorecard", "stratforge",
                           "paramtuner", "mirrordesk"}) {
    if (!fs::exists(built / file)) continue;
    // A versioned library's link is placed as the file it names.
    const fs::path from = fs::canonical(built / file, ec);
    if (ec || !PlaceFile(from, install / file))
      return Fail(error, std::string("cannot place ") + file + " in " + install.string());
  }
  for (const char* folder : {"config", "res", "resource", "system/formula/sample", "system/formula/template"}) {
    if (!fs::exists(built / folder)) continue;
    const std::string why = plat::CopyFolderInUse((built / folder).string(), (install / folder).string());
    if (!why.empty()) return Fail(error, std::string("cannot copy ") + folder + ": " + why);
  }
  // The formula catalogue and the toolchain's headers: read only, linked.
  for (const char* folder : {"lib", "include"})
    if (fs::exists(built / "system/formula" / folder) &&
        !PlaceLink(built / "system/formula" / folder, install / "system/formula" / folder, true))
      return Fail(error, std::string("cannot link system/formula/") + folder);
  const fs::path standard = install / "system/formula/standard";
  fs::create_directories(standard, ec);
  for (const auto& entry : fs::directory_iterator(built / "system/formula/standard", ec))
    if (entry.path().extension() == ".so" && !PlaceLink(entry.path(), standard / entry.path().filename(), false))
      return Fail(error, "cannot link the module " + entry.path().filename().string());
  if (ec) return Fail(error, "cannot read the standard modules: " + ec.message());
  return true;
}

bool WriteTerminalSettings(const fs::path& install, const TerminalServers& s, std::string* error) {
  const std::vector<std::pair<const char*, int>> required{
      {"web", s.web},       {"history", s.history},    {"tick", s.tick},         {"static", s.staticFiles},
      {"user data", s.userData}, {"client address", s.clientIp}, {"quote broker", s.mqttPort}};
  for (const auto& [name, port] : required)
    if (port <= 0 || port > 65535) return Fail(error, std::string("no port of the ") + name + " server");
  std::error_code ec;
  fs::create_directories(install / "config", ec);

  const fs::path sysset = install / "config/sysset.json";
  Json::Value root(Json::objectValue);
  if (const auto text = plat::ReadWholeFile(sysset.string()); text && !text->empty()) {
    std::istringstream in(*text);
    Json::CharReaderBuilder reader;
    if (!Json::parseFromStream(reader, in, &root, nullptr) || !root.isObject())
      return Fail(error, sysset.string() + " does not read as a settings file");
  }
  const fs::path ini = install / "config/config.ini";
  const std::string settings = WithoutSection(plat::ReadWholeFile(ini.string()).value_or(""), "BusinessServer");
  if (!plat::WriteFileAtomic(ini.string(), settings + "\n[BusinessServer]\nIP=" + s.host +
                                               "\nPort=" + std::to_string(s.web) + "\n"))
    return Fail(error, "cannot write " + ini.string());

  if (!plat::WriteFileAtomic((install / "config/hqip.txt").string(), s.host))
    return Fail(error, "cannot write config/hqip.txt");

  if (!root.isMember("TimeZone")) root["TimeZone"] = "Asia/Shanghai";
  root["MqttServerPort"] = std::to_string(s.mqttPort);
  root["HisServerPort"] = std::to_string(s.history);
  root["TickServerPort"] = std::to_string(s.tick);
  root["StaticFileServerHost"] = s.host;
  root["StaticFileServerPort"] = std::to_string(s.staticFiles);
  root["UserDataServer"] = Address(s.host, s.userData);
  root["ClientIpServer"] = Address(s.host, s.clientIp);
  if (s.productConfig > 0) root["ProductConfigServer"] = Address(s.host, s.productConfig);
  if (s.radar > 0) root["RadarServer"] = Address(s.host, s.radar);
  if (s.editor > 0) root["CodeLibraryServer"] = Address(s.host, s.editor);
  if (!plat::WriteFileAtomic(sysset.string(), root.toStyledString())) return Fail(error, "cannot write " + sysset.string());

  std::string login;
  if (!s.front.empty())
    login = "[CTP TRADE]\nUser=" + s.account + "\nPassword=" + s.accountPassword + "\nIP=" + s.front +
            "\nPort=" + s.broker + "\n\n";
  login += "[HQ MQTT]\nIP=" + s.mqttHost + "\nPort=" + std::to_string(s.mqttPort) + "\n";
  const fs::path loginFile = install / "Hq_Config.ini";
  if (!plat::WriteFileAtomic(loginFile.string(), login, 0600)) return Fail(error, "cannot write " + loginFile.string());
  ::chmod(loginFile.c_str(), 0600);
  return true;
}

bool WriteSampleWeekPreviewInputs(const fs::path& install, const std::string& user, std::string* error) {
  // The file's keys hold texts, numbers as well.
  Json::Value inputs(Json::objectValue);
  inputs["strCode"] = "rb2505";
  inputs["strCodeName"] = "螺纹钢2505";
  inputs["nCycle"] = "1";
  inputs["emCycleType"] = "60";
  inputs["dInitMoney"] = "1000000";
  inputs["ttStartTime"] = std::to_string(static_cast<long long>(Time_MakeLocal(2025, 3, 3)));
  inputs["ttEndTime"] = std::to_string(static_cast<long long>(Time_MakeLocal(2025, 3, 7)));
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  const fs::path file = install / "user" / user / "PreviewKlineCfg.json";
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (!plat::WriteFileAtomic(file.string(), Json::writeString(writer, inputs) + "\n"))
    return Fail(error, "cannot write " + file.string());
  return true;
}

}  // namespace localsuite
