/*
 * Holds the playback state (contract, date range, speed, input lock, lit button) and turns button
 * presses into messages, without touching a widget. Everything outside is reached through the
 * functions in m_s, each tested before it is called. Init loads the saved state first; after that
 * a press checks the range, updates the state and sends its word. m_bFreshStart ties the methods
 * together: picking a contract or closing sets it, and the next accepted start clears it.
 */
#include "playback/playback_panel.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "foundation/timeutil.h"

namespace {
// The local midnight of year, month and day.
std::int64_t LocalMidnight(int year, int month, int day) {
  // The zeroed hours give midnight, and tm_isdst = -1 lets mktime work out daylight saving. mktime
  // also carries excess days over: 30 February 2025 becomes 2 March.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}
}  // namespace

PlaybackPanel::PlaybackPanel(Services services) : m_s(std::move(services)) {}

std::int64_t PlaybackPanel::Now() const { return m_s.now ? m_s.now() : Time_GetNow(); }

// Every worded message shares the number 2025; receivers tell them apart by the word.
void PlaybackPanel::Send(const std::string& word, std::intptr_t code, std::any payload) {
  if (m_s.send) m_s.send(WindowMessage(2025, code, word, std::move(payload)));
}

void PlaybackPanel::Tell(const std::string& text, const std::string& caption) {
  if (m_s.message) m_s.message(text, caption);
}

// Reads the part before the first space, either dashed or as eight digits, and fills each missing
// or out-of-range part from today. On 10 January 2025, "2025-01" gives 10 January and an empty
// text gives today.
std::int64_t PlaybackPanel::DateFromText(const std::string& text, std::int64_t now) {
  const std::string first = text.substr(0, text.find(' '));
  int year = 0, month = 0, day = 0;
  if (first.find('-') != std::string::npos) {
    const std::size_t a = first.find('-');
    const std::size_t b = first.find('-', a + 1);
    year = std::atoi(first.substr(0, a).c_str());
    month = std::atoi(first.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1).c_str());
    if (b != std::string::npos) day = std::atoi(first.substr(b + 1).c_str());
  } else if (first.size() >= 8 && first.find_first_not_of("0123456789") >= 8) {
    // The contract information's eight-digit days.
    year = std::atoi(first.substr(0, 4).c_str());
    month = std::atoi(first.substr(4, 2).c_str());
    day = std::atoi(first.substr(6, 2).c_str());
  }
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm today{};
  localtime_r(&t, &today);
  if (year <= 0) year = today.tm_year + 1900;
  if (month <= 0 || month > 12) month = today.tm_mon + 1;
  // The day is not compared with the month's length; LocalMidnight rolls any excess into the next
  // month.
  if (day <= 0 || day > 31) day = today.tm_mday;
  return LocalMidnight(year, month, day);
}

void PlaybackPanel::Init() {
  m_speed = 50;
  // Sets trade mode 2 and sends PLAYBACK_SHOWSIGNAL, so the window must not report its own initial
  // tick as well.
  OnAutoTradeCheck(true);
  MarketPlaybackSetting saved;
  const std::string file = m_s.settingsFile ? m_s.settingsFile() : std::string();
  if (!file.empty()) {
    MarketSetFileToJson json;
    json.LoadFile(MarketPlaybackKeyTable, file, &saved);
  }
  if (!saved.strCode.empty()) m_code = saved.strCode;
  if (m_s.setCurrentContract) m_s.setCurrentContract(m_code);
  const std::int64_t now = Now();
  // The default code only serves to find days. m_code stays empty, and Start still asks for a
  // contract.
  std::pair<std::string, std::string> days = LatestHistoryDays(m_code.empty() ? kDefaultCode : m_code, now);
  if (days.second.empty() && !m_code.empty() && m_s.contractDays) days = m_s.contractDays(m_code);
  // Zero means no saved time, and each end falls back by itself. Going through text reduces a
  // saved time to its local midnight.
  m_start = DateFromText(saved.dStartTime != 0 ? Time_TimeToString(static_cast<TimeValue>(saved.dStartTime), 0)
                                               : days.first, now);
  m_end = DateFromText(saved.dEndTime != 0 ? Time_TimeToString(static_cast<TimeValue>(saved.dEndTime), 0)
                                           : days.second, now);
  if (m_s.loadAutoTrade) m_param = m_s.loadAutoTrade();
  if (m_param.nBuyNum < 1) m_param.nBuyNum = 1;
  // Anything below 1 becomes 3 here, not 1.
  if (m_param.nDevPriceRatio < 1) m_param.nDevPriceRatio = 3;
}

// Returns the last two usable days up to today. With 20250108, 20250109 and 20250113 on 10 January
// 2025 the result is 20250108 and 20250109; a single day serves as both ends.
std::pair<std::string, std::string> PlaybackPanel::LatestHistoryDays(const std::string& code, std::int64_t now) const {
  if (!m_s.historyDays) return {};
  const std::string today = Time_TimeToString(static_cast<TimeValue>(now), 4);
  std::vector<std::string> days;
  for (const std::string& day : m_s.historyDays(code))
    if (day.size() == 8 && day.find_first_not_of("0123456789") == std::string::npos && day <= today)
      days.push_back(day);
  if (days.empty()) return {};
  // Eight-digit days sort as text in date order, which the comparison with today relies on as
  // well.
  std::sort(days.begin(), days.end());
  return {days.size() > 1 ? days[days.size() - 2] : days.back(), days.back()};
}

// False means nothing was taken: silently for blank text, with a message for an unknown code.
bool PlaybackPanel::OnContractTyped(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const std::string typed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  const std::pair<std::string, std::string> found = m_s.findContract ? m_s.findContract(typed) : std::pair<std::string, std::string>();
  if (found.second.empty()) {
    Tell(kUnknownContractText, kCaption);
    return false;
  }
  // Confirming the current code again must not set m_bFreshStart, or the next start would begin
  // anew instead of sending PLAYBACK_PLAY.
  if (found.second != m_code) OnContractPicked(found.first, found.second);
  return true;
}

void PlaybackPanel::SetDates(std::int64_t start, std::int64_t end) {
  m_start = start;
  m_end = end;
}

// The request is filled before the checks, so callers may use it only when this returns true.
bool PlaybackPanel::CheckPlaybackTime(PlaybackRequest& request) {
  request = PlaybackRequest::New(Now());
  request.dStartTime = static_cast<double>(m_start);
  request.dEndTime = static_cast<double>(m_end);
  request.strCode = m_code;
  // Equal dates pass as a one-day range. Today passes too, because its midnight lies before now.
  if (m_end < m_start || m_end > Now()) {
    Tell(kBadRangeText, kCaption);
    return false;
  }
  const std::string start = Time_TimeToString(m_start, 4);
  const std::string end = Time_TimeToString(m_end, 4);
  // A missing hasTradeDay refuses the playback, whereas most other missing services are just
  // skipped.
  if (!m_s.hasTradeDay || !m_s.hasTradeDay(m_code, start, end)) {
    Tell(kNoTradeDayText, "");
    return false;
  }
  return true;
}

void PlaybackPanel::SaveSetting() {
  const std::string file = m_s.settingsFile ? m_s.settingsFile() : std::string();
  if (file.empty()) return;
  MarketSetFileToJson json;
  MarketPlaybackSetting r;
  // Loaded first so that values not set below are written back as they were. SaveData takes no
  // argument and works on the record given here, so the fields must change between the two calls.
  json.LoadFile(MarketPlaybackKeyTable, file, &r);
  r.strCode = m_code;
  r.dStartTime = static_cast<double>(m_start);
  r.dEndTime = static_cast<double>(m_end);
  r.nSpeed = 1;
  if (json.SaveData() && m_s.settingsModified) m_s.settingsModified();
}

void PlaybackPanel::OnPlayButton(int id) {
  // Set before any check, so a refused press still lights its button.
  m_highlighted = id;
  PlaybackRequest request;
  switch (id) {
    case kReplay:
      // Replay does nothing until a start has been accepted for this contract; the flag is tested
      // first, so no range message appears.
      if (m_bFreshStart || !CheckPlaybackTime(request)) return;
      m_bInputs = false;
      Send("PLAYBACK_REPLAY", 0, request);
      Send("PLAYBACK_SPEED", SpeedDelay(m_speed));
      return;
    case kPause:
      Send("PLAYBACK_PAUSE", 0);
      return;
    case kBack:
      if (CheckPlaybackTime(request)) Send("PLAYBACK_BACKPLAY", 0, request);
      return;
    case kStart: {
      if (m_code.empty()) {
        Tell(kNoContractText, kCaption);
        return;
      }
      // The contract is announced before the range check, so it switches even when the start is
      // then refused.
      if (m_s.send) m_s.send(WindowMessage(WND_NOTIFY, 13, {}, std::make_pair(m_name, m_code)));
      if (m_s.setCurrentContract) m_s.setCurrentContract(m_code);
      if (!CheckPlaybackTime(request)) return;
      SaveSetting();
      m_bInputs = false;
      // Copied before it is cleared, because it picks the word: PLAYBACK for the first start,
      // PLAYBACK_PLAY for later ones. The speed follows as a delay; position 50 goes out as 100.
      const bool fresh = m_bFreshStart;
      m_bFreshStart = false;
      Send(fresh ? "PLAYBACK" : "PLAYBACK_PLAY", 0, request);
      Send("PLAYBACK_SPEED", SpeedDelay(m_speed));
      return;
    }
    case kStop:
      // Stop leaves m_bFreshStart alone, so the next start sends PLAYBACK_PLAY.
      m_bInputs = true;
      Send("PLAYBACK_STOP", 0);
      return;
    case kSettings: {
      // Edited as a copy, so a cancelled dialog leaves m_param unchanged.
      AutoTradeParam edited = m_param;
      if (m_s.editSettings && m_s.editSettings(edited)) {
        m_param = edited;
        Send("PLAYBACK_VOICE", 0, m_param);
      }
      return;
    }
    default:
      return;
  }
}

void PlaybackPanel::OnSpeedChanged(int position) {
  m_speed = position < 1 ? 1 : (position > 100 ? 100 : position);
  Send("PLAYBACK_SPEED", SpeedDelay(m_speed));
}

void PlaybackPanel::OnContractPicked(const std::string& name, const std::string& code) {
  m_name = name;
  m_code = code;
  if (m_s.setCurrentContract) m_s.setCurrentContract(code);
  m_bFreshStart = true;
}

void PlaybackPanel::OnTimePicked(std::int64_t start, std::int64_t end) { SetDates(start, end); }

void PlaybackPanel::OnAutoTradeCheck(bool checked) {
  m_bAutoTrade = checked;
  if (m_s.setTradeMode) m_s.setTradeMode(checked ? 2 : 0);
  Send("PLAYBACK_SHOWSIGNAL", 0);
}

// Without playbackRunning, Space counts as Start.
void PlaybackPanel::OnSpace() { OnPlayButton(m_s.playbackRunning && m_s.playbackRunning() ? kPause : kStart); }

void PlaybackPanel::OnClose() {
  // The next start after reopening begins with PLAYBACK again.
  m_bFreshStart = true;
  SaveSetting();
  m_bInputs = true;
  m_highlighted = kNoButton;
  Send("PLAYBACK_CLOSE", 200);
  if (m_s.send) m_s.send(WindowMessage(WND_NOTIFY, 14));
}

// Saves and sends the same closing word as OnClose, but resets no state and sends no WND_NOTIFY.
void PlaybackPanel::OnDestroy() {
  SaveSetting();
  Send("PLAYBACK_CLOSE", 200);
}
