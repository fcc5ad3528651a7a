// The strategy run set-up of a market playback ("智能全自动—设置"), without
// widgets: the order rules strategies trade under while a playback runs
// (lots, slippage, the two limits) and the playback's initial capital. The
// playback supplies contract, strategy and cycle: the result carries none.
//
// The replay program's build shows the running playback's contract,
// strategy and cycle and puts them into the record (its cycle checked:
// seconds 5..60, minutes 1..30), offers the trade window, three filter
// periods, the daily close and the deviation (SetupBuild_RowSet with the
// playback run set-up) and has no capital row. Window thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/strategysettings.h"
#include "setup/setup_builds.h"

struct PlaybackRunForm {
  bool fixedLots = true;     // "固定手数", else "策略自定义"
  int lots = 1;
  std::string slippage;      // ticks as typed
  int maxPosition = 0, sameDirectionPosition = 0;
  std::string capital;       // "初始资金" as typed (not in the replay's build)
  SetupWindowsForm windows;  // the replay's build: its rows as they stand
};

// The running playback as the replay program hands it to its build.
struct PlaybackShown {
  std::string code, codeName, strategy;
  int cycle = 1;
  int unit = 60;  // 1, 60, 3600, 86400
};

// The playback capital (default: the shell's process value and the user's
// "CapitalManage.json") and the remembered settings' file ("" the user's).
struct PlaybackRunPort {
  std::function<int()> capital;
  std::function<void(int)> setCapital;
  std::function<bool()> saveCapital;
  std::string configFile;
  // The shell's (built with the dialog, strategy_setup_window).
  static PlaybackRunPort Live();
};

struct PlaybackRunResult {
  bool done = false;                  // the dialog closes with OK
  std::vector<std::string> messages;  // what the user is told, in order
  AutoTradeParam param;
};

class PlaybackRunSetup {
 public:
  static constexpr int kMaxCapital = 100000000;
  static constexpr const char* kCapitalAboveCap = "放回最大初始资金1个亿";
  static constexpr const char* kCapitalBelowOne = "初始资金必须为正整数";

  explicit PlaybackRunSetup(PlaybackRunPort port = PlaybackRunPort::Live(), SetupBuild build = SetupBuild::Terminal,
                            PlaybackShown playback = {});
  SetupBuild Build() const { return m_build; }
  const PlaybackShown& Playback() const { return m_playback; }
  // The form as the dialog opens: the remembered settings ("策略自定义" only
  // for buy type 6, lots for type 5, 1 for 0), the current capital; the
  // replay's rows as the remembered settings have them (SetupBuild_Rows).
  PlaybackRunForm Open() const;
  // "设 置": the checks ("固定手数不能为0", "追价必须为正整数" for a slippage
  // with "." or below 0, the capital's of ReadCapital), then the remembered
  // settings written and the capital set and written. The replay's build
  // first checks the playback's cycle, then lots and slippage, then its rows
  // (SetupBuild_Check), lays them and the playback's values into the record
  // and neither reads nor sets a capital. A refusal writes and sets nothing.
  PlaybackRunResult Apply(const PlaybackRunForm& form);
  // "初始资金" as typed (the dialog trims it): a whole number of 1 ... kMaxCapital,
  // read as a 64-bit number. Refused with `error`: kCapitalAboveCap above the
  // cap, kCapitalBelowOne below 1 or for a text that is not wholly a number.
  static std::optional<int> ReadCapital(const std::string& text, std::string& error);

 private:
  PlaybackRunPort m_port;
  SetupBuild m_build;
  PlaybackShown m_playback;
};
