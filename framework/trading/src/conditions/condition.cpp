// Condition orders: the store, its file, the condition thread and the
// trigger rule of every condition kind.
#include "trading/condition.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/sessionclock.h"
#include "platform/fileio.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"

namespace {

// Keeps orders that wait for a price or a time and sends each when a quote meets its rule. Orders
// come in through TradeConditionOrder or from the user's file, take a new reference and subscribe
// to their contract. Quotes are queued by other code; the condition thread started by Start drains
// them into HandleTick, which runs the rule of each enabled order on that contract and then
// removes, pauses or saves it according to the outcome. The map m_conditions is shared between
// threads under m_lock, which nested calls such as SaveConditionToFile take again, so it has to
// stay recursive.
constexpr double kEps = 1e-8;
constexpr const char* kFileName = "conditionData.config";
constexpr const char* kThreadName = "HandleConditionCallback处理条件单等";
// Timed orders fire from their set second up to this many seconds after it.
constexpr std::int64_t kTimedWindowSeconds = 5;

double LastPrice(const QuoteRecord& q) { return q.close; }
double Bid(const QuoteRecord& q) { return q.bidPrice[0]; }
double Ask(const QuoteRecord& q) { return q.askPrice[0]; }

// The market reached `level` coming from the side of the request's
// reference price.
bool Cross(const TradeVar& r, double level, double last) {
  // With a reference of 3500 and a level of 3520 this fires from 3520 upwards; with a reference of
  // 3540 it fires from 3520 downwards. A reference equal to the level takes the second branch, so
  // it fires at or below the level. The tolerance makes touching the level count as reaching it.
  if (r.price < level - kEps) return last > level - kEps;
  return last < level + kEps;
}

// How an unset level is recognised: Positive ignores zero and negative levels, NonZero ignores
// only zero and so accepts negative prices, and None tests every level as it stands, zero
// included.
enum class LevelGuard { None, Positive, NonZero };

bool LevelSet(double level, LevelGuard guard) {
  switch (guard) {
    case LevelGuard::Positive: return level > kEps;
    case LevelGuard::NonZero: return std::fabs(level) > kEps;
    case LevelGuard::None: break;
  }
  return true;
}

// The take-profit (`dVar1`) or stop-loss (`dVar2`) test of a closing request.
// With a chase the price may not have run more than its distance past the level.
bool ProfitLossHit(const TradeVar& r, double last, LevelGuard guard) {
  // The distance counts only when chase ticks are set; without them a price far past the level
  // still fires.
  const bool chase = r.addPrice != 0;
  const double g = r.dAddPriceValue;
  const double profit = r.dVar1, stop = r.dVar2;
  // Direction 4 closes a long, so profit lies above and stop below. With profit 3600, stop 3500
  // and a chase distance of 5, it fires from 3600 to 3605 and from 3500 down to 3495; at 3606 or
  // 3494 the price has run too far and the order keeps waiting.
  if (r.tradeDirection == 4) {
    return (LevelSet(profit, guard) && last > profit - kEps && (!chase || last < profit + g + kEps)) ||
           (LevelSet(stop, guard) && last < stop + kEps && (!chase || last > stop - g - kEps));
  }
  // The mirror image for closing a short: profit below, stop above. Directions other than 2 and 4
  // never hit.
  if (r.tradeDirection == 2) {
    return (LevelSet(profit, guard) && last < profit + kEps && (!chase || last > profit - g - kEps)) ||
           (LevelSet(stop, guard) && last > stop - kEps && (!chase || last < stop + g + kEps));
  }
  return false;
}

// A request's chase ticks as a price distance (a restored order has only the ticks).
void CompleteChase(TradeVar& r) {
  // Only a missing distance is computed, so one the request already carries is kept. ProfitLossHit
  // needs this done before the first quote: a distance of zero would narrow its window to the
  // level itself.
  if (r.addPrice != 0 && std::fabs(r.dAddPriceValue) < kEps)
    r.dAddPriceValue = CFuturesInstrumentInfo::CalJumpPrice(r.strCode, r.addPrice);
}

// Called once for each order put in the store, and matched by one Unsubscribe when the order
// leaves or changes contract; two orders on one contract make two calls.
void Subscribe(const std::string& code, const char* caller) {
  DataClass_Instance().SubInstrument(1, SUB_CONDITION, code, caller);
}

void Unsubscribe(const std::string& code, const char* caller) {
  DataClass_Instance().UnSubInstrument(1, SUB_CONDITION, code, caller);
}

void RefreshLists() {
  bRefreshTradeList = true;
  bRefreshPositionDetail = true;
  bRefreshMoneyCurve = true;
}

void LogNoDrawType(const char* fn, const TradeVar& r) {
  if (r.drawOrderType == HANG_NOTYPE)
    Log_Default(fn, "异常条件单类型变为HANG_NOTYPE strcode=%s orderref=%d", r.strCode.c_str(), r.orderRef);
}

// ---- The file's lines ---------------------------------------------------------------------

// Why a line of the file is no condition order; each unreadable line counts under its first.
enum LineFault { kLineFields, kLineCode, kLineKind, kLineDirection, kLineLots, kLinePrice, kLineFaults };

// The text form's 19 fields (leading blanks and tabs dropped, as the request reads them);
// false for a line of fewer.
bool SplitFields(std::string_view line, std::array<std::string_view, 19>& fields) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The start passes the end only after the last field was consumed, so a line ending in a bar
    // still yields one final empty field. Text after the nineteenth field is ignored. The views
    // point into the line, which must outlive them.
    if (start > line.size()) return false;
    const std::size_t bar = std::min(line.find('|', start), line.size());
    std::string_view f = line.substr(start, bar - start);
    // For a field of blanks only, the search finds nothing and the minimum takes the whole length,
    // leaving an empty field.
    f.remove_prefix(std::min(f.find_first_not_of(" \t"), f.size()));
    fields[i] = f;
    start = bar + 1;
  }
  return true;
}

enum class NumberRead { kWhole, kNoNumber, kOutOfRange };

// A number of the text: the whole text read (kNoNumber otherwise), within the
// type (kOutOfRange for an integer past int32, a double past its range, NaN
// or infinity).
template <class T>
NumberRead ReadNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // This test comes before the range test because an overlong number is still consumed to its end:
  // "99999999999" is out of range for an int32, while "99999999999x" is no number. Empty text
  // passes here and is caught as an invalid argument below.
  if (end != text.data() + text.size()) return NumberRead::kNoNumber;
  if (ec == std::errc::result_out_of_range) return NumberRead::kOutOfRange;
  if (ec != std::errc()) return NumberRead::kNoNumber;
  if constexpr (std::is_floating_point_v<T>) {
    // The parser accepts the words for infinity and NaN, which would make every later price
    // comparison meaningless.
    if (!std::isfinite(value)) return NumberRead::kOutOfRange;
  }
  return NumberRead::kWhole;
}

// Directions a kind may hold: the order directions and the warning (1-5); a
// breakout (kinds 2, 3) chooses its direction when it fires, so any direction code (0-6).
bool IsConditionDirection(std::int32_t kind, std::int32_t direction) {
  if (kind == Pao_Breakout_Open || kind == Break_Reverse_Position) return direction >= 0 && direction <= 6;
  return direction >= SHORT_BUY && direction <= SIGNAL_WARNING;
}

// A contract of the contract list or of the broker's contract information.
bool IsKnownContract(const std::string& code) {
  ContractRecord record;
  if (CFuturesInstrumentInfo::GetContractRecord(code, record)) return true;
  InstrumentConfigInfo info;
  return g_pInstrumentClass->GetInstrumentInfo(code, info);
}

// Reads one line (UTF-8) into `r`; the fault when it is no condition order.
std::optional<LineFault> ReadConditionLine(const std::string& line, TradeVar& r) {
  // Form is checked before meaning: the fields must exist and their numbers must read whole before
  // FromText fills the request, and only then are contract, kind, direction and lots judged. The
  // first fault found is the one counted. On a fault the request may be partly filled, so the
  // caller must drop it.
  std::array<std::string_view, 19> f;
  if (!SplitFields(line, f)) return kLineFields;
  // Every number must read whole; one past its type is out of its field's range.
  std::int32_t direction = 0, vol = 0, kind = 0, other = 0;
  double number = 0;
  // Pairs each target with the fault its range error counts under, in the order of the field
  // indexes below: field 2 is the direction, 3 the lots and 8 the kind. Lots of "99999999999"
  // therefore count as a lots fault, and "abc" as a format fault.
  const std::pair<std::int32_t*, LineFault> ranged[] = {
      {&direction, kLineDirection}, {&vol, kLineLots}, {&kind, kLineKind}};
  const std::size_t rangedFields[] = {2, 3, 8};
  for (std::size_t k = 0; k < 3; ++k) {
    const NumberRead read = ReadNumber(f[rangedFields[k]], *ranged[k].first);
    if (read == NumberRead::kNoNumber) return kLineFields;
    if (read == NumberRead::kOutOfRange) return ranged[k].second;
  }
  // These integers have no fault of their own, so an out-of-range value counts as a format fault
  // too.
  for (const std::size_t i : {5, 6, 7, 16, 18})
    if (ReadNumber(f[i], other) != NumberRead::kWhole) return kLineFields;
  // The prices, levels and times.
  for (const std::size_t i : {4, 10, 11, 12, 13, 17}) {
    const NumberRead read = ReadNumber(f[i], number);
    if (read == NumberRead::kNoNumber) return kLineFields;
    if (read == NumberRead::kOutOfRange) return kLinePrice;
  }
  if (!r.FromText(line)) return kLineFields;
  if (r.strCode.empty() || !IsKnownContract(r.strCode)) return kLineCode;
  if (!Trade_IsConditionKind(kind)) return kLineKind;
  if (!IsConditionDirection(kind, direction)) return kLineDirection;
  if (vol < 1) return kLineLots;
  return std::nullopt;
}

}  // namespace

// The thread's step captures this object, so the thread has to end before the members go.
TradeConditionClass::~TradeConditionClass() { Stop(); }

TradeConditionClass& Trade_GetConditions() {
  static TradeConditionClass conditions;
  return conditions;
}

// ---- Store ------------------------------------------------------------------------------

void TradeConditionClass::AddCondition(TradeVar& r) {
  // Writes the new reference and the completed chase distance back into the caller's request, so
  // the caller knows the order's reference afterwards. The distance is filled in before the copy
  // into the map, since HandleTick reads only that copy.
  LogNoDrawType("TradeConditionClass::AddCondition", r);
  std::lock_guard lock(m_lock);
  r.orderRef = Trade_GetPolicyTrade().NewOrderRef();
  if (r.orderRef == kNoOrderRef) return;  // none left: refused (NewOrderRef says so)
  CompleteChase(r);
  if (r.conditionType == Open_Byo_Profit_First) {
    // The opening order goes out now; nothing waits, so nothing is subscribed.
    SendConditionOrder(r.dVar3, r);
    return;
  }
  m_conditions[r.orderRef] = r;
  Subscribe(r.strCode, "TradeConditionClass::AddCondition");
  SaveConditionToFile();
}

// A flag of 0 makes HandleTick skip the order while it stays stored, saved and subscribed; any
// other value arms it again, also after a refused send paused it. Returns false for an unknown
// reference.
bool TradeConditionClass::SetConditionEnable(std::int32_t orderRef, std::int32_t flag) {
  std::lock_guard lock(m_lock);
  const auto it = m_conditions.find(orderRef);
  if (it == m_conditions.end()) return false;
  it->second.bIsValid = flag;
  SaveConditionToFile();
  return true;
}

bool TradeConditionClass::ModifyCondition(const TradeVar& r) {
  std::lock_guard lock(m_lock);
  const auto it = m_conditions.find(r.orderRef);
  if (it == m_conditions.end()) return false;
  if (it->second.strCode != r.strCode) {
    // The subscription follows the contract.
    Unsubscribe(it->second.strCode, "TradeConditionClass::ModifyCondition");
    Subscribe(r.strCode, "TradeConditionClass::ModifyCondition");
  }
  // Replaces the whole request, its enabled flag included, so the caller must pass a complete
  // order and not just the changed fields. The chase is completed on the stored copy because the
  // argument is constant.
  it->second = r;
  CompleteChase(it->second);
  SaveConditionToFile();
  return true;
}

// The caller must hold the lock and save afterwards, since the file is not touched here. The
// contract is unsubscribed before the move empties the request, and the iterator is invalid once
// this returns.
void TradeConditionClass::Erase(std::map<std::int32_t, TradeVar>::iterator it, const char* caller) {
  Unsubscribe(it->second.strCode, caller);
  TradeVar removed = std::move(it->second);
  m_conditions.erase(it);
  Trade_GetOrderLineQueue().Push(std::move(removed));
}

// Returns a copy of the removed order, or a default request when the reference is unknown; in that
// case nothing is saved or refreshed.
TradeVar TradeConditionClass::DelOneCondition(std::int32_t orderRef) {
  std::lock_guard lock(m_lock);
  TradeVar result;
  const auto it = m_conditions.find(orderRef);
  if (it == m_conditions.end()) return result;
  result = it->second;
  Erase(it, "TradeConditionClass::DelOneCondition");
  SaveConditionToFile();
  RefreshLists();
  return result;
}

void TradeConditionClass::DelInstrumentAllCondition(const std::string& code) {
  std::lock_guard lock(m_lock);
  for (auto it = m_conditions.begin(); it != m_conditions.end();) {
    // Taken before Erase, which invalidates the current iterator; the other iterators of a map
    // stay valid.
    const auto next = std::next(it);
    if (it->second.strCode == code) Erase(it, "TradeConditionClass::DelInstrumentAllCondition");
    it = next;
  }
  SaveConditionToFile();
  RefreshLists();
}

// Without save the store is emptied but the file keeps its orders, so ReadConditionFromFile can
// bring them back later.
void TradeConditionClass::DelAllCondition(bool save) {
  std::lock_guard lock(m_lock);
  while (!m_conditions.empty()) Erase(m_conditions.begin(), "TradeConditionClass::DelAllCondition");
  if (save) SaveConditionToFile();
  RefreshLists();
}

// Appends copies in ascending reference order and does not clear the vector first. The caller can
// work on them without the lock.
void TradeConditionClass::GetAllConditions(std::vector<TradeVar>& out) {
  std::lock_guard lock(m_lock);
  for (const auto& [ref, r] : m_conditions) out.push_back(r);
}

// An empty result means no usable path: saving then reports a failure, and reading returns as if
// there were no file.
std::string TradeConditionClass::FilePath() {
  const std::string user = CFuturesInstrumentInfo::GetUserId();
  // The user id names a folder: nothing else may come of it.
  if (!File_IsPlainName(user)) return {};
  return File_GetInstallDir() + "user/" + user + "/" + kFileName;
}

// Rewrites the whole file from the store, one line for each order. Outside the real environment
// nothing is written and the result is still true, so simulated orders never replace the user's
// real ones.
bool TradeConditionClass::SaveConditionToFile() {
  const char* fn = "TradeConditionClass::SaveConditionToFile";
  if (tradeEnv != ENV_REAL) return true;
  std::lock_guard lock(m_lock);
  std::string text;
  for (const auto& [ref, r] : m_conditions) {
    LogNoDrawType(fn, r);
    text += r.ToText();
    text += '\n';
  }
  const std::string path = FilePath();
  bool ok = !path.empty();
  if (ok) {
    std::error_code ec;
    // The error is not tested here: without the folder the write below fails, and that failure is
    // logged and shown to the user.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ok = File_WriteStringToFile(text, path);
  }
  if (!ok) {
    Log_Default(fn, "条件单文件写入失败 path=%s", path.c_str());
    Trade_AddUserMessage("交易事件", 1, "条件单保存失败, 请检查磁盘: %s", path.c_str());
  }
  return ok;
}

// Adds the file's orders to whatever the store already holds; nothing is cleared first. Each order
// gets a new reference, so references from an earlier run do not carry over. The file itself is
// not rewritten here, only by the next save.
void TradeConditionClass::ReadConditionFromFile() {
  const char* fn = "TradeConditionClass::ReadConditionFromFile";
  std::lock_guard lock(m_lock);
  const std::string path = FilePath();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return;  // no file: no orders
  bool cut = false;
  std::string why;
  const std::optional<std::string> text = plat::ReadDataFileHead(path, kMaxFileBytes, cut, why);
  if (!text) {
    Log_Default(fn, "条件单文件无法读取: %s", why.c_str());
    Trade_AddUserMessage("交易事件", 1, "条件单文件无法读取, 条件单未恢复: %s", why.c_str());
    return;
  }
  // Counts only: a line's text never goes into the log.
  std::array<int, kLineFaults> faults{};
  int unread = 0, loaded = 0;
  bool full = false;  // more orders than the file may hold: the rest is not read
  std::string_view rest(*text);
  while (!rest.empty()) {
    // A last line without a line break is still read when the file came in whole.
    const std::size_t end = rest.find('\n');
    // A file cut at the byte bound ends in part of a line: that part is not read.
    if (end == std::string_view::npos && cut) break;
    std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (piece.empty()) continue;
    // Tested after blank lines are skipped, so a file with exactly the allowed number of orders
    // and trailing blank lines does not count as too long.
    if (loaded == static_cast<int>(kMaxFileOrders)) {
      full = true;
      break;
    }
    TradeVar r;
    if (const auto fault = ReadConditionLine(Str_ToInternal(std::string(piece)), r)) {
      ++faults[*fault];
      ++unread;
      continue;
    }
    r.orderRef = Trade_GetPolicyTrade().NewOrderRef();
    if (r.orderRef == kNoOrderRef) {
      // No reference left: the line stays in the file kept aside below.
      ++unread;
      continue;
    }
    CompleteChase(r);
    m_conditions[r.orderRef] = r;
    Subscribe(r.strCode, fn);
    ++loaded;
  }
  full = full || cut;
  if (unread == 0 && !full) {
    Log_Default(fn, "条件单文件读入%d条", loaded);
    return;
  }
  // The next save rewrites the file without the lines not read: keep the file as it was.
  const std::string bad = path + ".bad";
  // Replaces an older copy of the same name. The error code form keeps a failed copy from
  // throwing; the log line then says that the file was not kept.
  std::filesystem::copy_file(path, bad, std::filesystem::copy_options::overwrite_existing, ec);
  const bool kept = !ec;
  // The temporary string from Str_Format lives until the whole log call ends, so its character
  // pointer is still valid there. Shifting the byte bound right by 20 turns bytes into MiB.
  Log_Default(fn,
              "条件单文件读入%d条, %d行无法读取(格式%d 合约%d 种类%d 方向%d 手数%d 价格%d)%s, 原文件%s",
              loaded, unread, faults[kLineFields], faults[kLineCode], faults[kLineKind], faults[kLineDirection],
              faults[kLineLots], faults[kLinePrice],
              full ? Str_Format(", 超过上限(%zu条或%lluMiB), 其后未读", kMaxFileOrders,
                                static_cast<unsigned long long>(kMaxFileBytes >> 20))
                         .c_str()
                   : "",
              kept ? "已保存为conditionData.config.bad" : "保存失败");
  if (unread > 0)
    Trade_AddUserMessage("交易事件", 1, "条件单文件有%d行无法读取, 已跳过; 原文件保存为%s.bad", unread, kFileName);
  if (full)
    Trade_AddUserMessage("交易事件", 1, "条件单文件超过%zu条或%lluMiB, 只读入前%d条; 原文件保存为%s.bad",
                         kMaxFileOrders, static_cast<unsigned long long>(kMaxFileBytes >> 20), loaded, kFileName);
}

// ---- Condition thread -------------------------------------------------------------------

void TradeConditionClass::HandleConditionQueue() {
  QuoteRecord quote;
  while (m_quotes.Pop(quote)) {
    // The quote is already taken off the queue, so in the real environment quotes outside trading
    // time are dropped rather than judged later.
    if (tradeEnv != ENV_REAL || Time_IsTradeTime()) HandleTick(quote);
  }
}

void TradeConditionClass::Start() {
  m_thread.Start(
      [this](void*) {
        // Each round empties the queue and then rests 100 ms, so a quote can wait about that long
        // before its orders are tested.
        HandleConditionQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return true;
      },
      kThreadName);
}

void TradeConditionClass::Stop() { m_thread.Stop(); }

// ---- Tick step --------------------------------------------------------------------------

bool TradeConditionClass::HandleTick(const QuoteRecord& quote) {
  const char* fn = "TradeConditionClass::HandleTick";
  std::lock_guard lock(m_lock);
  const std::string code(quotefeed::InstrumentCode(quote));
  std::vector<std::int32_t> refs;
  // Only references are collected, because a send inside the loop may add or remove orders and
  // break an iteration over the map.
  for (const auto& [ref, r] : m_conditions)
    if (r.bIsValid != 0 && r.strCode == code) refs.push_back(ref);

  bool result = false;
  bool paused = false;
  bool moved = false;  // a ladder stop: saved so that a restart keeps it
  std::vector<std::int32_t> done;
  for (const std::int32_t ref : refs) {
    // Looked up again: sending an order may have changed the map.
    const auto it = m_conditions.find(ref);
    if (it == m_conditions.end() || it->second.bIsValid == 0) continue;
    TradeVar& r = it->second;
    int outcome = kConditionNothing;
    switch (r.conditionType) {
      case Oneway_Limit_Kaiping: outcome = Handle_Oneway_Limit_Kaiping(r, quote); break;
      case Oneway_Limit_FanShou: outcome = Handle_Oneway_Limit_FanShou(r, quote); break;
      case Pao_Breakout_Open: outcome = Handle_Pao_Breakout_Open(r, quote); break;
      case Break_Reverse_Position: outcome = Handle_Break_Reverse_Position(r, quote); break;
      case Twoway_Limit_Profit: outcome = Handle_Twoway_Limit_Profit(r, quote); break;
      case Open_Byo_Profit_First: outcome = Handle_Open_Byo_Profit_First(r, quote); break;
      case Rundle_Auto_Profit: outcome = Handle_Rundle_Auto_Profit(r, quote); break;
      case Destine_Time_Send: outcome = Handle_Destine_Time_Send(r, quote); break;
      case Silent_Time_Send: outcome = Handle_Silent_Time_Send(r, quote); break;
      case Open_Byo_Profit_Second: outcome = Handle_Open_Byo_Profit_Second(r, quote); break;
      default: continue;
    }
    switch (outcome) {
      // Removal waits until the loop is over; DelOneCondition then saves and refreshes for each
      // order by itself, so neither flag is set here.
      case kConditionFired: done.push_back(ref); break;
      case kConditionStopMoved: moved = true; break;
      case kConditionRefused:
        // Kept for the user to look at, but never sent again on its own.
        r.bIsValid = 0;
        paused = true;
        Log_Default(fn, "条件单下单被拒绝, 条件单暂停 orderRef=%d strCode=%s", ref, r.strCode.c_str());
        Trade_AddUserMessage("交易事件", 1, "%s条件单已触发但下单被拒绝, 条件单已暂停(编号%d)", r.strCode.c_str(), ref);
        break;
      case kConditionExpired:
        done.push_back(ref);
        Log_Default(fn, "预定时间条件单已过时 orderRef=%d strCode=%s", ref, r.strCode.c_str());
        Trade_AddUserMessage("交易事件", 1, "%s预定时间条件单已过发送时间, 未发送, 已删除(编号%d)", r.strCode.c_str(),
                             ref);
        break;
      default: continue;
    }
    result = true;
  }
  // Pausing and stop moves need one save for the whole quote, however many orders they touched.
  if (paused || moved) SaveConditionToFile();
  if (paused) RefreshLists();
  for (const std::int32_t ref : done) DelOneCondition(ref);
  return result;
}

bool TradeConditionClass::SendConditionOrder(double price, const TradeVar& r) {
  // A warning only plays its sound and counts as sent, so its condition is removed like a fired
  // one and no order goes out.
  if (r.tradeDirection == SIGNAL_WARNING) {
    Trade_GetSoundPlayer().Add("警告");
    return true;
  }
  TradeVar q = r;
  // A price of zero leaves the request's own price in place; a negative price is used as given.
  if (std::fabs(price) > kEps) q.price = price;
  // The copy drops its condition kind: the two FanShou kinds go out as FanShou_Order, all others
  // as Normal_Order. The condition's reference is replaced by -1 so that the order does not carry
  // it.
  q.conditionType =
      (r.conditionType == Oneway_Limit_FanShou || r.conditionType == FanShou_Order) ? FanShou_Order : Normal_Order;
  q.orderRef = -1;
  return TradeOrder(q) == kOrderAccepted;
}

int TradeConditionClass::Send(double price, const TradeVar& r) {
  return SendConditionOrder(price, r) ? kConditionFired : kConditionRefused;
}

// ---- Kinds ------------------------------------------------------------------------------

int TradeConditionClass::Handle_Oneway_Limit_Kaiping(TradeVar& r, const QuoteRecord& q) {
  if (!Cross(r, r.dVar1, LastPrice(q))) return kConditionNothing;
  Log_Default("Handle_Oneway_Limit_Kaiping", "单向限价开平条件触发");
  // Sent at the level, not at the market: with a level of 3520 and a last price of 3524 the order
  // asks for 3520.
  return Send(r.dVar1, r);
}

int TradeConditionClass::Handle_Oneway_Limit_FanShou(TradeVar& r, const QuoteRecord& q) {
  if (!Cross(r, r.dVar1, LastPrice(q))) return kConditionNothing;
  Log_Default("Handle_Oneway_Limit_FanShou", "自定义条件反手条件触发");
  return Send(r.dVar1, r);
}

int TradeConditionClass::Breakout(TradeVar& r, const QuoteRecord& q, int firstDirection, int secondDirection,
                                  const char* fn, const char* text) {
  // The direction is set on a copy, so a refused order stays in the store with its original
  // direction.
  TradeVar order = r;
  double price = 0;
  bool fired = false;
  // A zero level is unset. With a reference of 3500 and levels 3520 and 3480, a last price of 3521
  // sends the first direction at 3520 and one of 3479 the second at 3480. If both levels are
  // reached by one quote, the second overwrites the first.
  if (std::fabs(r.dVar1) > kEps && Cross(r, r.dVar1, LastPrice(q))) {
    order.tradeDirection = firstDirection;
    price = r.dVar1;
    fired = true;
  }
  if (std::fabs(r.dVar2) > kEps && Cross(r, r.dVar2, LastPrice(q))) {
    order.tradeDirection = secondDirection;
    price = r.dVar2;
    fired = true;
  }
  if (!fired) return kConditionNothing;
  Log_Default(fn, "%s", text);
  return Send(price, order);
}

int TradeConditionClass::Handle_Pao_Breakout_Open(TradeVar& r, const QuoteRecord& q) {
  return Breakout(r, q, LONG_BUY, SHORT_BUY, "Handle_Pao_Breakout_Open", "突破顺势开仓条件触发");
}

int TradeConditionClass::Handle_Break_Reverse_Position(TradeVar& r, const QuoteRecord& q) {
  // The same test as Handle_Pao_Breakout_Open with the two directions exchanged, so it trades
  // against the move where that one follows it.
  return Breakout(r, q, SHORT_BUY, LONG_BUY, "Handle_Break_Reverse_Position", "突破反向开仓条件触发");
}

int TradeConditionClass::Handle_Twoway_Limit_Profit(TradeVar& r, const QuoteRecord& q) {
  if (!ProfitLossHit(r, LastPrice(q), LevelGuard::Positive)) return kConditionNothing;
  Log_Default("Handle_Twoway_Limit_Profit", "双向限价盈损条件触发");
  // The last price decides, but the order goes out at the side it would trade against: the bid
  // when selling a long, the ask when buying back a short. A side quoted as zero falls back to the
  // request's own price.
  return Send(r.tradeDirection == 4 ? Bid(q) : Ask(q), r);
}

int TradeConditionClass::Handle_Open_Byo_Profit_Second(TradeVar& r, const QuoteRecord& q) {
  if (!ProfitLossHit(r, LastPrice(q), LevelGuard::NonZero)) return kConditionNothing;
  Log_Default("Handle_Open_Byo_Profit_Second", "开仓自带盈损前面限价条件条件触发");
  return Send(LastPrice(q), r);
}

// Has no price test, so it fires on the first quote. AddCondition sends this kind at once without
// storing it, so only an order that got into the store another way, such as through
// ModifyCondition, arrives here.
int TradeConditionClass::Handle_Open_Byo_Profit_First(TradeVar& r, const QuoteRecord& /*q*/) {
  Log_Default("Handle_Open_Byo_Profit_First", "开仓自带盈损前面限价条件条件触发");
  return Send(r.dVar3, r);
}

int TradeConditionClass::Handle_Rundle_Auto_Profit(TradeVar& r, const QuoteRecord& q) {
  const char* fn = "Handle_Rundle_Auto_Profit";
  const double last = LastPrice(q);
  // The current levels are tested before the stop moves, so a quote is judged against the stop
  // left by earlier quotes.
  if (ProfitLossHit(r, last, LevelGuard::None)) {
    Log_Default(fn, "梯级自动盈损条件触发");
    return Send(last, r);
  }
  const double step = r.dVar4;
  // Without a step there is no ladder (and nothing to divide by).
  if (step <= kEps) return kConditionNothing;
  const double moved = last - r.price;
  if (std::fabs(moved) <= step - kEps) return kConditionNothing;
  // Counts whole steps from the reference price, and the stop is always built from dVar3, so a
  // jump over several steps is caught up in one quote. For a long with price 3500, dVar3 3480 and
  // step 10, a last price of 3525 gives 2 steps and a stop of 3500.
  const double steps = std::floor(std::fabs(moved) / step);
  if (r.tradeDirection == 4) {
    if (moved <= kEps) return kConditionNothing;
    const double stop = r.dVar3 + steps * step;
    // The stop only tightens: if the price falls back to 3515, one step gives 3490, which is below
    // the stop of 3500 and is ignored.
    if (stop <= r.dVar2 + kEps) return kConditionNothing;
    Log_Default(fn, "===开仓自带盈损 LONG_SELL dTemp=%.2f, tradeVar.dVar2=%.2f", stop, r.dVar2);
    r.dVar2 = stop;
    return kConditionStopMoved;
  }
  if (moved >= -kEps) return kConditionNothing;
  // For a short the ladder runs downwards: price 3500, dVar3 3520 and step 10 give a stop of 3500
  // at a last price of 3475, and a later rise does not lift it.
  const double stop = r.dVar3 - steps * step;
  if (stop >= r.dVar2 - kEps) return kConditionNothing;
  Log_Default(fn, "===开仓自带盈损 SHORT_SELL dTemp=%.2f, tradeVar.dVar2=%.2f", stop, r.dVar2);
  r.dVar2 = stop;
  return kConditionStopMoved;
}

// Time comes from the quote, not from a clock, so nothing happens until the contract has a quote.
// With a set second of 1000, a quote at 999 waits, 1000 to 1005 sends, and 1006 expires the order
// unsent. The silent form only leaves out the trigger's log line.
int TradeConditionClass::TimedSend(TradeVar& r, const QuoteRecord& q, bool silent) {
  const auto t = static_cast<std::int64_t>(std::floor(q.tradeTime));
  const auto d = static_cast<std::int64_t>(std::floor(r.dVar1));
  if (t < d) return kConditionNothing;
  if (t > d + kTimedWindowSeconds) return kConditionExpired;
  if (!silent) Log_Default("Handle_Destine_Time_Send", "预定时间发送条件触发");
  return Send(LastPrice(q), r);
}

int TradeConditionClass::Handle_Destine_Time_Send(TradeVar& r, const QuoteRecord& q) { return TimedSend(r, q, false); }

int TradeConditionClass::Handle_Silent_Time_Send(TradeVar& r, const QuoteRecord& q) { return TimedSend(r, q, true); }

// ---- Order entry's condition functions --------------------------------------------------

int TradeConditionOrder(TradeVar& tv) {
  const char* fn = "TradeConditionOrder";
  Log_Default(fn, ">>条件单tradeVar.strMemo=%s  tradeVar.conditionType=%d 合约=%s 方向=%s 量=%d", tv.strMemo.c_str(),
              tv.conditionType, tv.strCode.c_str(), Trade_GetDirectionLabel(tv.tradeDirection).c_str(), tv.vol);
  InstrumentDetailInfo info;
  CFuturesInstrumentInfo::GetCodeInfo(tv.strCode, info);
  tv.strCodeChName = info.strInstrumentNameCh;
  // Takes the time of the contract's latest quote, so the stored order carries market time.
  tv.dQuoteTime = Trade_GetLastQuote(tv).tradeTime;
  Log_Default(fn, "条件开仓或者策略开仓");
  Trade_GetSoundPlayer().Add("挂单声音");
  Trade_GetConditions().AddCondition(tv);
  bRefreshTradeList = true;
  return kOrderAccepted;
}

bool Trade_DrawLineEnableOptionVar(std::int32_t orderRef) {
  const char* fn = "Trade_DrawLineEnableOptionVar";
  try {
    Log_Default(fn, "获取持仓单指针 orderRef=%d", orderRef);
    // Passes the flag 0, so this switches the order off whatever its name suggests; the result
    // tells whether the order exists.
    return Trade_GetConditions().SetConditionEnable(orderRef, 0);
  } catch (const std::exception&) {
    Log_Default(fn, "获取持仓单异常指针异常 orderRef=%d", orderRef);
    return false;
  }
}

int Trade_DelOneCondition(std::int32_t orderRef) {
  const TradeVar removed = Trade_GetConditions().DelOneCondition(orderRef);
  Trade_GetOrderLineQueue().Push(removed);
  Trade_RefreshAllLists();
  return -1;
}

void Trade_DelInstrumentAllCondition(std::string code) { Trade_GetConditions().DelInstrumentAllCondition(code); }

int Trade_MarkAllConditionLines() {
  std::vector<TradeVar> all;
  Trade_GetConditions().GetAllConditions(all);
  for (TradeVar& r : all) {
    // Marks copies only, so the stored orders keep their own list type, and the queue is filled
    // after the store's lock is released.
    r.tradeListType = kLineDrawCondition;
    Trade_GetOrderLineQueue().Push(r);
  }
  return static_cast<int>(all.size());
}
