#include "localsuite/generator_road.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace localsuite {

namespace {

// A day after today wherever the clock's day ends ("yyyy-MM-dd", two days on).
std::string AfterToday() {
  const std::time_t later = std::time(nullptr) + 2 * 86400;
  std::tm tm{};
  localtime_r(&later, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

}  // namespace

std::string GeneratorRoadDrive(const GeneratorRoadFiles& files) {
  return std::string("wait-window CStratforgeDlg 60000\n"
                     "press button1000\n"
                     "wait-window CDlgNewPolicy\n"
                     "type policyName ") +
         kGeneratorRoadStrategy +
         "\n"
         "press policyOk\n"
         "tab policyTabs 技术分析指标\n"
         "item CTreeCtrlSysPolicy MACD 平滑异同移动平均线\n"
         "wait-text box1014 DIF\n"
         "choose box1014 DIF\n"
         "choose box1015 DEA\n"
         "choose box1016 上穿\n"
         "press button1007\n"
         "wait-rows 开多条件 1\n"
         "choose box1016 下穿\n"
         "press button1008\n"
         "wait-rows 平多条件 1\n"
         "press addTimeSetting\n"
         "wait-window CPolicyTimeSetDlg\n"
         "type picker8601 09:00:00\n"
         "type picker8602 09:30:00\n"
         "press button1\n"
         "wait-rows 时间设置 1\n"
         "press addProfitLoss\n"
         "wait-window CProfitLossSetDlg\n"
         "press radio8666\n"
         "type edit8655 20\n"
         "press button1\n"
         "wait-rows 止盈止损设置 1\n"
         // Previewed before it is compiled: refused.
         "answer ok 还没有编译\n"
         "press button1001\n"
         "wait-log 还没有编译\n"
         "answer ok 策略编译成功!\n"
         "press button1004\n"
         "wait-log 策略编译成功! 300000\n"
         "press button1001\n"
         "wait-window CDlgPreViewKline\n"
         "wait-log 个交易信号 120000\n"
         "press 5080\n"
         "wait-window CSelectContractDlg\n"
         "type code rb2505\n"
         "click list 1\n"
         "press ok\n"
         "wait-text 5001 rb2505\n"
         "type 5002 2025-03-07\n"
         "wait-log 截至2025-03-07: 120000\n"
         "pause 500\n"
         "layout " + files.layout + " CDlgPreViewKline\n"
         "screenshot " + files.picture + " CDlgPreViewKline\n"
         // An end date after today: refused, the date kept.
         "answer ok 日期不能大于今天\n"
         "type 5002 " + AfterToday() + "\n"
         "wait-log 日期不能大于今天\n"
         "wait-text 5002 2025-03-07\n"
         "answer ok 保存配置成功\n"
         "press 5007\n"
         "wait-log 保存配置成功\n"
         "press button1002\n"
         "wait-file " + files.started + "\n"
         "close CDlgPreViewKline\n"
         "screenshot " + files.mainPicture + " CStratforgeDlg\n"
         "close CStratforgeDlg\n";
}

bool PrepareGeneratorRoad(const fs::path& install, const std::string& user, const std::string& started,
                          std::string* error) {
  std::error_code ec;
  fs::create_directories(install / "user" / user, ec);
  fs::copy_file(install / "resource/Template/AutoFormula.db", install / "user" / user / "AutoFormula.db",
                fs::copy_options::overwrite_existing, ec);
  if (ec) {
    if (error) *error = "no generator store for " + user + ": " + ec.message();
    return false;
  }
  // The stand-in writes where it was told, whatever folder it is started from.
  const fs::path scorecard = install / "scorecard";
  fs::remove(scorecard, ec);
  std::string quoted;
  for (const char c : started) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  {
    std::ofstream out(scorecard);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << quoted << "'\n";
    if (!out.flush()) {
      if (error) *error = "cannot write " + scorecard.string();
      return false;
    }
  }
  fs::permissions(scorecard, fs::perms::owner_all, ec);
  if (ec && error) *error = "cannot make " + scorecard.string() + " runnable: " + ec.message();
  return !ec;
}

TraderScreen::TraderScreen(const fs::path& folder, int width, int height) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool offscreen = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  if (!offscreen || (platform != nullptr && std::string(platform) != "" && std::string(platform) != "offscreen")) return;
  const fs::path file = folder / "offscreen-screen.json";
  std::ofstream out(file);
  out << R"({"screens": [{"name": "trader", "x": 0, "y": 0, "width": )" << width << R"(, "height": )" << height
      << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  if (!out.flush()) return;
  m_had = platform != nullptr;
  if (m_had) m_before = platform;
  m_set = ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.string()).c_str(), 1) == 0;
}

TraderScreen::~TraderScreen() {
  if (!m_set) return;
  if (m_had)
    ::setenv("QT_QPA_PLATFORM", m_before.c_str(), 1);
  else
    ::unsetenv("QT_QPA_PLATFORM");
}

}  // namespace localsuite
