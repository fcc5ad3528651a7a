// The strategy generator's road through its windows, as a drive file of the
// real `stratforge` works it (the generator's road test and the demo's
// generator road): 新建策略 "均线测试", MACD chosen in the indicator tree,
// DIF 上穿 DEA into 开多条件 and DIF 下穿 DEA into 平多条件, a no-trade period
// 09:00:00-09:30:00, 固定止损 20 ticks, 预览策略 refused before it is
// compiled, 保存并编译策略, 预览策略 on rb2505 picked in dialogkit's picker
// (the second row its search "rb2505" lists, after rbZL) up to the end date
// 2025-03-07 (the sample week's last day), the preview's "layout" and
// picture, an end date after today refused (the date kept), 保存配置, the
// back-test command (the evaluation program started), the main window's
// picture, close.
#pragma once

#include <filesystem>
#include <string>

namespace localsuite {

inline constexpr const char* kGeneratorRoadStrategy = "均线测试";

struct GeneratorRoadFiles {
  std::string layout;       // the preview's "layout" file (its trade signals, bars and curve)
  std::string picture;      // the preview's picture
  std::string mainPicture;  // the main window's picture
  std::string started;      // the file the evaluation program's stand-in writes its arguments to
};

// The drive file's steps.
std::string GeneratorRoadDrive(const GeneratorRoadFiles& files);

// Lays out what the road needs in an installation made by LayOutTerminal:
// the user's generator store (AutoFormula.db from resource/Template) and, in
// place of the evaluation program, a stand-in script that writes its argument
// vector, one a line, to `started`. False, with `error` set, when it cannot.
bool PrepareGeneratorRoad(const std::filesystem::path& install, const std::string& user, const std::string& started,
                          std::string* error);

// While it lives, a windowed program started off screen (no display, Qt's
// platform unset or "offscreen") gets a screen of `width` x `height` as a
// trader's desktop has, in place of the off-screen platform's small default
// one (a window that fits itself to the screen would be cut to it): the
// platform's screen file written into `folder`, QT_QPA_PLATFORM pointing at
// it, put back as it was when it goes. On a desktop it changes nothing.
class TraderScreen {
 public:
  TraderScreen(const std::filesystem::path& folder, int width, int height);
  ~TraderScreen();
  TraderScreen(const TraderScreen&) = delete;
  TraderScreen& operator=(const TraderScreen&) = delete;

 private:
  bool m_set = false;
  bool m_had = false;
  std::string m_before;
};

}  // namespace localsuite
