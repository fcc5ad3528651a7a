// The playback's strategy run set-up: see playback_run_setup.h.
#include "setup/playback_run_setup.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "foundation/timeutil.h"
#include "setup/auto_trade_setup.h"

// Reads a whole number from 1 to kMaxCapital, or sets error and returns nullopt; on success error
// is left as it was.
std::optional<int> PlaybackRunSetup::ReadCapital(const std::string& text, std::string& error) {
  // The whole text as a 64-bit number: a value beyond it is above the cap
  // (or, with a minus, below 1), never another number.
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc::result_out_of_range) {
    error = !text.empty() && text[0] == '-' ? kCapitalBelowOne : kCapitalAboveCap;
    return std::nullopt;
  }
  // from_chars skips no spaces and takes no plus sign, and stop has to reach the end: "12.5" stops
  // at the point and is refused, as are "" and "0".
  if (ec != std::errc() || stop != end || value < 1) {
    error = kCapitalBelowOne;
    return std::nullopt;
  }
  if (value > kMaxCapital) {
    error = kCapitalAboveCap;
    return std::nullopt;
  }
  // The cap check makes this cast exact, as long as kMaxCapital itself fits an int.
  return static_cast<int>(value);
}

PlaybackRunSetup::PlaybackRunSetup(PlaybackRunPort port, SetupBuild build, PlaybackShown playback)
    : m_port(std::move(port)), m_build(build), m_playback(std::move(playback)) {}

PlaybackRunForm PlaybackRunSetup::Open() const {
  const AutoTradeParam remembered = UI_LoadAutoTradeGlobalConfig(m_port.configFile);
  PlaybackRunForm f;
  f.fixedLots = remembered.emBuyType != 6;
  // Lots are taken over for type 5 alone; another type that still counts as fixed, such as 0,
  // keeps the form's own starting lots. A remembered 0 becomes 1 because Apply() refuses a fixed
  // 0.
  if (remembered.emBuyType == 5) f.lots = remembered.nBuyNum == 0 ? 1 : remembered.nBuyNum;
  f.maxPosition = remembered.nMaxPosition;
  f.sameDirectionPosition = remembered.nSameDirectionPosition;
  if (remembered.addJump > 0) f.slippage = std::to_string(remembered.addJump);
  f.capital = std::to_string(m_port.capital ? m_port.capital() : 0);
  f.windows = SetupBuild_Rows(remembered);
  return f;
}

// The first refusal returns at once, so out.messages holds at most one text and done is set just
// on the last path.
PlaybackRunResult PlaybackRunSetup::Apply(const PlaybackRunForm& form) {
  PlaybackRunResult out;
  const bool replay = m_build == SetupBuild::Replay;
  AutoTradeParam p;
  // In replay the contract, strategy and cycle come from the running playback, not from the form.
  // The cycle is held to the playback limits: 45 minutes is refused, as the top there is 30.
  if (replay) {
    p.strPolicyModel = m_playback.strategy;
    p.strCode = m_playback.code;
    p.strCodeName = m_playback.codeName;
    if (AutoTradeSetup::IsCycleUnit(m_playback.unit)) {
      const std::string refusal =
          AutoTradeSetup::CheckCycleOf(m_build, m_playback.cycle, m_playback.unit, /*playbackRunSetUp=*/true);
      if (!refusal.empty()) return out.messages.push_back(refusal), out;
      p.nCycle = m_playback.cycle;
      p.emCycleType = m_playback.unit;
    }
  } else {
    p.strPolicyModel.clear();
    p.strCode.clear();
    p.strCodeName.clear();
  }
  if (form.fixedLots) {
    p.emBuyType = 5;
    p.nBuyNum = form.lots;
    if (p.nBuyNum == 0) return out.messages.push_back("固定手数不能为0"), out;
  } else {
    p.emBuyType = 6;
    p.nBuyNum = 0;
  }
  // The point is looked for first because atoi would read "1.5" as 1 and let it through.
  if (form.slippage.find('.') != std::string::npos || std::atoi(form.slippage.c_str()) < 0)
    return out.messages.push_back("追价必须为正整数"), out;
  p.addJump = std::atoi(form.slippage.c_str());
  // A refused capital or row leaves everything as it was.
  std::optional<int> capital;
  if (replay) {
    // The check needs the form's slippage among the rows; it is set on a copy, as form is const.
    SetupWindowsForm rows = form.windows;
    rows.slippage = form.slippage;
    if (std::string refusal = SetupBuild_Check(m_build, rows, /*playbackRunSetUp=*/true); !refusal.empty())
      return out.messages.push_back(refusal), out;
  } else {
    std::string capitalError;
    capital = ReadCapital(form.capital, capitalError);
    if (!capital) return out.messages.push_back(capitalError), out;
  }
  p.startTime = static_cast<std::int64_t>(std::time(nullptr));
  p.nMaxPosition = form.maxPosition;
  p.nSameDirectionPosition = form.sameDirectionPosition;
  p.nDevPriceRatio = 0;
  if (replay) SetupBuild_Fill(m_build, form.windows, Time_GetDayStart(p.startTime), p, /*playbackRunSetUp=*/true);
  // Has to come before AutoTrade_TimesOfDay(), which cuts the times in p down for the caller's
  // record.
  UI_SaveAutoTradeGlobalConfig(p, m_port.configFile);
  AutoTrade_TimesOfDay(p);
  out.param = p;
  // Empty in replay, so the shell's capital is untouched there. It is set before it is saved, as
  // saveCapital takes no value of its own.
  if (capital) {
    if (m_port.setCapital) m_port.setCapital(*capital);
    if (m_port.saveCapital) m_port.saveCapital();
  }
  out.done = true;
  return out;
}
