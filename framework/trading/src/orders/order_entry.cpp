// Order entry: strategy signals and order requests checked, completed and
// handed to the broker road or the local matcher; the trading environment;
// the latest quote; the forced close.
#include "trading/order_entry.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/sessionclock.h"
#include "marketdata/tickregistry.h"
#include "strategyhost/host.h"
#include "strategyhost/modal.h"
#include "strategyhost/playbacktick.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"

namespace {

// The position in this table is the result code, so entries keep their order: Trade_FailOrder
// turns 0, 3, 7, 12 and 13 from this file, and codes returned by the broker road, straight into
// these texts.
const std::array<const char*, 14> kTradeErrorText = {
    "没有足够的持仓单",
    "没有此方向的持仓单",
    "交易环境错误,没有此环境",
    "下单手数为0或小于0,请确认.",
    "今天不是交易日",
    "现在不是交易时段",
    "价格不符合, 不在止盈损的区间范围",
    "开仓资金不足,请确认!",
    "所选的时间不是交易日",
    "所选的时间不是交易时段",
    "查询不到实盘持仓信息, 请重新登录",
    "撤单命令,不允许再发送",
    "风控限制,不允许开仓,请联系管理员!",
    "价格为0,不成交!",
};

// Direction codes used throughout: 3 opens long, 1 opens short, 4 closes long, 2 closes short.
bool IsOpening(int direction) { return direction == 3 || direction == 1; }
bool IsClosing(int direction) { return direction == 4 || direction == 2; }
// Opening short and closing long both sell, so these two directions trade against the buy price
// and get their price offset subtracted rather than added.
bool IsSelling(int direction) { return direction == 1 || direction == 4; }
bool IsZero(double v) { return Double_Compare(COMPARE_EQUAL, v, 0); }

const char* DirectionText(int direction) { return Trade_DirectionLabelText(direction); }

void PlaySound(const char* name) { Trade_GetSoundPlayer().Add(name); }

const char* DirectionSound(int direction) {
  switch (direction) {
    case 3: return "开多";
    case 1: return "开空";
    case 4: return "平多";
    case 2: return "平空";
    default: return nullptr;
  }
}

// The lock covers only the stored callable; callers copy it out and run the copy with the lock
// released.
struct LocalMatcherSlot {
  std::mutex lock;
  TradeLocalMatcher matcher;
};

LocalMatcherSlot& Matcher() {
  static LocalMatcherSlot slot;
  return slot;
}

// The local matcher's answer; code 2 when there is none.
int SendToMatcher(TradeVar& tv, bool immediate) {
  // Calling the copy outside the lock keeps a slow matcher from blocking Trade_SetLocalMatcher,
  // and one that enters another order from deadlocking on this non-recursive mutex.
  TradeLocalMatcher matcher;
  {
    std::lock_guard guard(Matcher().lock);
    matcher = Matcher().matcher;
  }
  if (!matcher) {
    Log_Default("TradeOrder", "本地撮合没有启动, 不能下单 strCode=%s", tv.strCode.c_str());
    return 2;
  }
  if (matcher(tv, immediate)) return kOrderAccepted;
  // Refused: no reference left (the order cannot be sent), nothing closable,
  // else the margin.
  if (Trade_GetPolicyTrade().OrderRefsUsedUp()) return 2;
  return IsClosing(tv.tradeDirection) ? 0 : 7;
}

std::atomic<bool> g_closingAll{false};

// Declared early because Trade_TradeOrder passes its own quote in, while the body stands further
// down beside TradeOrder.
int EnterOrder(TradeVar& tv, const TickValue* knownQuote);

}  // namespace

// ---- Results ------------------------------------------------------------------------

std::string Trade_GetErrorText(int code) {
  // A code outside 0 to 13 gives an empty string, so callers may pass a result on without checking
  // its range.
  if (code < 0 || code >= static_cast<int>(kTradeErrorText.size())) return {};
  return kTradeErrorText[static_cast<size_t>(code)];
}

// Returns the code it was given so that a check can refuse and leave in one statement. It
// overwrites strMemo, so a strategy's name survives a refusal only in strPolicyId.
int Trade_FailOrder(TradeVar& tv, int code) {
  tv.strMemo = Trade_GetErrorText(code);
  PlaySound("下单错误");
  MessagePublicClass_Instance().AddText(tv.strMemo);
  return code;
}

void Trade_AddUserMessage(const char* /*title*/, int /*level*/, const char* format, ...) {
  // Room for 3000 bytes and the terminator. Longer text is cut by bytes, possibly in the middle of
  // a Chinese character, which is why the result goes through Str_Utf8Prefix before it is shown.
  std::array<char, 3001> text{};
  va_list args;
  va_start(args, format);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  MessagePublicClass_Instance().AddText(Str_Utf8Prefix(text.data(), text.size() - 1));
}

// ---- Strategy signals ---------------------------------------------------------------

int Trade_TradeOrder(std::string code, int direction, int vol, double price, int modelId) {
  const char* fn = "Trade_TradeOrder";
  // The order's lines: queued for the log's thread, or gathered and written with one write.
  LogBatch logBatch;
  const int env = tradeEnv;
  // During history playback strategies trade only while Trade_SetPlaybackRunState has set state 2.
  if (env == ENV_HIS_SIM && playbackAutoTrade != 2) return -1;
  // Has to come before the parameters are read, since the replaced id also decides the policy name
  // and the policyId the order carries.
  if (playbackModelMarker == -1) modelId = -1;
  const AutoTradeParam param = Modal_GetAutoTradeParam(modelId);

  TradeVar tv;
  tv.strCode = std::move(code);
  tv.tradeDirection = direction;
  tv.vol = vol;
  tv.price = price;
  // The fixed lot count replaces the signal's vol for closes as well, and is set before the cap
  // below so that the cap still applies: a fixed 3 with 2 held closes 2.
  if (param.emBuyType == 5 && param.nBuyNum != 0) {
    tv.vol = param.nBuyNum;
    Log_DefaultCompiled<"设置了使用固定手数开仓,开仓量为tradeVar.vol=%d autoTradeParam.nBuyNum=%d">(fn, tv.vol,
                                                                                            param.nBuyNum);
  }
  // EnterOrder recomputes dAddPriceValue from addPrice when addPrice is not 0. With addPrice at 0
  // it shifts no price, whatever dAddPriceValue holds.
  tv.addPrice = param.addJump;
  tv.dAddPriceValue = param.dAddPrice;

  // A close is capped at the model's own position; none at all sends nothing.
  if (IsClosing(direction)) {
    const bool isLong = direction == 4;
    const int held = isLong ? param.nModalLongPosition : param.nModalShortPosition;
    if (env == ENV_REAL && isLong)
      Log_DefaultCompiled<"判断多头持仓数 autoTradeParam.nModalLongPosition=%d  tradeVar.vol=%d">(fn, held, tv.vol);
    if (env == ENV_REAL && !isLong)
      Log_DefaultCompiled<"判断空头持仓数 autoTradeParam.nModalShortPosition=%d  tradeVar.vol=%d">(fn, held, tv.vol);
    if (held == 0) {
      Log_Default(fn, isLong ? "实际多头持仓数为0,此次不执行平仓!" : "实际空头持仓数为0,此次不执行平仓!");
      MessagePublicClass_Instance().AddText(isLong ? "实际多头持仓数为0,此次不执行平仓"
                                                   : "实际空头持仓数为0,此次不执行平仓");
      if (env == ENV_REAL) Modal_ReadModalPosition(modelId);
      return -1;
    }
    if (held > 0 && held < tv.vol) tv.vol = held;
  }

  // A filled memo is what makes EnterOrder treat the order as a strategy's; an empty one would be
  // relabelled as a manual order.
  tv.strMemo = Trade_GetPolicyName(modelId);
  tv.policyId = modelId;
  tv.strPolicyId = tv.strMemo;
  bRefreshTradeList = true;
  const TickValue quote = Trade_GetLastQuote(tv);
  Log_DefaultCompiled<"Trade_TradeOrder策略发单 strCode=%s direction=%s price=%.2f vol=%d policyId=%d">(
      fn, tv.strCode, DirectionText(direction), price, vol, modelId);

  if (env != ENV_HIS_SIM) {
    // Asked for closes as well as opens, and with the lots left after the fixed count and the cap,
    // not with the signal's vol.
    if (!Modal_CanOpen(param, price, direction, tv.vol, quote)) {
      if (env == ENV_REAL) Modal_ReadModalPosition(modelId);
      return -1;
    }
    Log_DefaultCompiled<">>>>>>>>实时行情 策略发单strCode=%s direction=%s price=%.2f 策略手数vol=%d policyId=%d  "
                        "close=%.2f sell=%2f buy=%.2f strPolicyId=%s 真实手数=%d">(
        fn, tv.strCode, DirectionText(direction), price, vol, modelId, quote.close, quote.sellPrice, quote.buyPrice,
        tv.strPolicyId, tv.vol);
  } else {
    if (!Modal_CanOpen(param, price, direction, tv.vol, quote)) return -1;
    // Without this test a sell signal priced 0 would be lifted to the buy price by the high-speed
    // branch of EnterOrder and filled as if it were valid.
    if (bHighSpeedPlayback && IsZero(price)) {
      const std::string quoteTime = Time_TimeToString(static_cast<TimeValue>(quote.tradeTime), 0);
      Log_Default(fn,
                  "<<<<<<<高速回放的时候价格异常,价格为0,可能是发单价格不符合买卖价格,或者数据错误导致的价格错误. "
                  "请查看脚本开仓价格计算是否出错.错误time=%s price=%.2f vol=%d strDir=%d",
                  quoteTime.c_str(), price, tv.vol, direction);
      Trade_AddUserMessage("交易事件", 1,
                           "价格异常, 发单价格=%.2f 卖价=%.2f 买价=%.2f,可能是价格和对手价相差太大或者数据错误,发生时间=%s",
                           price, quote.sellPrice, quote.buyPrice, quoteTime.c_str());
      return -1;
    }
  }
  // The quote its checks read is the one the order is entered with.
  return EnterOrder(tv, &quote) == kOrderAccepted ? vol : -1;
}

Bool Trade_TradeOrderEntry(const char* code, SIGNAL_KIND direction, int vol, double price, int modelId) {
  // Building a std::string from a null pointer is undefined behaviour, so a null code becomes an
  // empty one.
  return Trade_TradeOrder(code ? code : "", direction, vol, price, modelId);
}

// ---- One order ------------------------------------------------------------------------

int TradeOrder(TradeVar& tv) { return EnterOrder(tv, nullptr); }

namespace {

// TradeOrder with the contract's latest quote when the caller has just read
// it (`knownQuote`), else read here. The calling thread.
int EnterOrder(TradeVar& tv, const TickValue* knownQuote) {
  const char* fn = "TradeOrder";
  LogBatch logBatch;
  const int env = tradeEnv;
  Log_DefaultCompiled<">>>>>>>>>发单tradeVar.strMemo=%s  tradeVar.conditionType=%d 合约=%s 方向=%s 量=%d">(
      fn, tv.strMemo, tv.conditionType, tv.strCode, DirectionText(tv.tradeDirection), tv.vol);
  // The risk block stops opening orders only, and only in the real environment; closes still pass,
  // so positions can be reduced while opening is forbidden.
  if (env == ENV_REAL && IsOpening(tv.tradeDirection) && !Trade_GetCanTrade()) {
    Log_Default(fn, "风控限制,不允许开仓!");
    return Trade_FailOrder(tv, 12);
  }
  if (tv.vol < 1) return Trade_FailOrder(tv, 3);

  tv.strCodeChName = CFuturesInstrumentInfo::GetCodeNameCh(tv.strCode);
  TickValue read;
  if (knownQuote == nullptr) read = Trade_GetLastQuote(tv);
  // Refers to whichever quote is in use without copying it; `read` is declared at function level
  // so that the reference stays valid to the end.
  const TickValue& quote = knownQuote != nullptr ? *knownQuote : read;
  tv.dQuoteTime = quote.tradeTime;

  if (tv.conditionType == Normal_Order) {
    if (tv.strMemo.empty()) {
      tv.strMemo = IsOpening(tv.tradeDirection) ? "手动开仓" : "手动平仓";
      Log_DefaultCompiled<"手动操作=%s">(fn, tv.strMemo);
    } else {
      Log_DefaultCompiled<"策略开仓=%s">(fn, tv.strMemo);
    }
    if (const char* sound = DirectionSound(tv.tradeDirection)) {
      Trade_GetSoundPlayer().Add("下单声音", sound);
    } else {
      PlaySound("下单声音");
    }
  } else {
    Log_Default(fn, "条件开仓或者策略开仓");
    PlaySound("挂单声音");
  }
  // Done before condition orders return, so they leave with dAddPriceValue filled in but with
  // their price not yet shifted.
  if (tv.addPrice != 0) tv.dAddPriceValue = CFuturesInstrumentInfo::CalJumpPrice(tv.strCode, tv.addPrice);
  Trade_QryCommisionAndMargin(tv);

  // Condition kinds are registered by their own store, never sent from here.
  if (tv.conditionType != Normal_Order && tv.conditionType != FanShou_Order) {
    bRefreshTradeList = true;
    return kOrderAccepted;
  }
  // The offset moves the price towards a fill: with an offset of 2, a buy at 100 becomes 102 and a
  // sell at 100 becomes 98. The change is made in tv itself, so entering the same tv again would
  // shift it again.
  if (tv.addPrice != 0) tv.price += IsSelling(tv.tradeDirection) ? -tv.dAddPriceValue : tv.dAddPriceValue;

  if (env == ENV_REAL) {
    const int result = Trade_GetPolicyTrade().TradeVarToCommand(tv);
    if (result != kOrderAccepted) return Trade_FailOrder(tv, result);
  } else {
    if (IsClosing(tv.tradeDirection)) {
      PositionData line;
      Trade_GetPolicyTrade().GetPosition(tv.strCode, tv.tradeDirection, line);
      // Refuses a close only when nothing is closable; the order's lot count is not compared with
      // canUseVol here.
      if (line.canUseVol <= 0) return Trade_FailOrder(tv, 0);
    }
    int result = kOrderAccepted;
    if (!bHighSpeedPlayback) {
      result = SendToMatcher(tv, false);
    } else {
      // High-speed playback fills at once at the counter price, never worse.
      const double counter = IsSelling(tv.tradeDirection) ? quote.buyPrice : quote.sellPrice;
      // A side with no price, or a NaN or infinite one, is refused here, because comparisons with
      // NaN are false and would let the order's own price through.
      if (IsZero(counter) || !std::isfinite(counter)) return Trade_FailOrder(tv, 13);
      // With a buy price of 100, a sell at 98 is raised to 100 while one at 102 keeps its price.
      // Buying mirrors this: against a sell price of 101, 105 drops to 101 and 99 stays. The 1e-8
      // margin snaps nearly equal prices onto the counter price.
      if (IsSelling(tv.tradeDirection) && tv.price < counter + 1e-8) tv.price = counter;
      if (!IsSelling(tv.tradeDirection) && tv.price > counter - 1e-8) tv.price = counter;
      result = SendToMatcher(tv, true);
    }
    if (result != kOrderAccepted) return Trade_FailOrder(tv, result);
  }
  bRefreshTradeList = true;
  return kOrderAccepted;
}

}  // namespace

// An order already being matched goes on with the copy it took; the next order uses the new
// matcher.
void Trade_SetLocalMatcher(TradeLocalMatcher matcher) {
  std::lock_guard guard(Matcher().lock);
  Matcher().matcher = std::move(matcher);
}

// ---- Environment and flags --------------------------------------------------------------

void TradeSetEnv(int env) {
  const int current = tradeEnv;
  Log_Default("TradeSetEnv", "设置交易环境 TradeSetEnv tradeEnv=%d 当前环境=%d", env, current);
  // Setting the same environment again does nothing, except for history playback, where each call
  // wipes orders and positions so that a run starts empty.
  if (env == current && env != ENV_HIS_SIM) return;
  // The marker is kept when playback is entered, so a value set beforehand still applies there;
  // switching to another environment resets it.
  if (env != current && env != ENV_HIS_SIM) playbackModelMarker = 0;
  TradeVar eraseAll;
  eraseAll.tradeListType = kLineEraseAll;
  Trade_GetOrderLineQueue().Push(eraseAll);
  tradeEnv = env;
  Trade_GetPolicyTrade().ClearTradeData();
  // High-speed playback has to be switched on after this call, since any switch that gets this far
  // turns it off.
  bHighSpeedPlayback = false;
  bRefreshMoneyCurve = true;
  bRefreshTradeList = true;
}

int Trade_GetTradeEnv() { return tradeEnv; }

// Muting and high-speed playback are one switch: a nonzero flag silences the player and also makes
// simulated orders fill immediately at the counter price.
void Trade_SetSoundMute(int flag) {
  bHighSpeedPlayback = flag != 0;
  Trade_GetSoundPlayer().SetEnabled(flag == 0);
}

void Trade_RefreshTradeLists() {
  bRefreshMoneyCurve = true;
  bRefreshTradeList = true;
}

void Trade_RefreshAllLists() {
  bRefreshMoneyCurve = true;
  bRefreshTradeList = true;
  bRefreshPositionDetail = true;
}

// ---- Quotes -----------------------------------------------------------------------------

namespace {

struct LastTickSource {
  std::mutex lock;
  TradeLastTickFun fun;
};

LastTickSource& LastTick() {
  static LastTickSource source;
  return source;
}

// History playback's latest tick of a contract.
TickValue PlaybackQuote(const std::string& code) {
  TradeLastTickFun fun;
  {
    std::lock_guard guard(LastTick().lock);
    fun = LastTick().fun;
  }
  // With no source registered, the playback tick is returned whatever contract was asked for.
  if (!fun) return Pm_GetPlaybackTick();
  // Value-initialised so that a source which writes nothing does not leave indeterminate data for
  // the price checks to read.
  TickValue tick{};
  fun(tick, code);
  return tick;
}

}  // namespace

void Trade_SetLastTickFun(TradeLastTickFun fun) {
  std::lock_guard guard(LastTick().lock);
  LastTick().fun = std::move(fun);
}

void Trade_SetPlaybackRunState(int state) { playbackAutoTrade = state; }

TickValue Trade_GetLastQuote(const TradeVar& tv) {
  // The environment is read at the time of the call, so the same order can get a playback or a
  // live quote depending on the last TradeSetEnv.
  if (tradeEnv == ENV_HIS_SIM) return PlaybackQuote(tv.strCode);
  return DataClass_Instance().GetTickValue(tv.strCode);
}

QuoteRecord Trade_GetLastTick(const TradeVar& tv) {
  if (tradeEnv != ENV_HIS_SIM) return DataClass_Instance().GetTick(tv.strCode);
  return Data_TickToQuote(PlaybackQuote(tv.strCode));
}

void Trade_QryCommisionAndMargin(const TradeVar& tv) {
  if (tradeEnv != ENV_REAL) return;
  Log_DefaultCompiled<"%s 查询保证金和手续费!">("Trade_QryCommisionAndMargin", tv.strCode);
  Trade_GetPolicyTrade().EnsureRates(tv.strCode);
}

// ---- Forced close -----------------------------------------------------------------------

void Trade_CloseAllPositions() {
  const char* fn = "Trade_CloseAllPositions";
  // The exchange tests and sets in one step, so of two simultaneous calls only one goes on, and
  // the same positions are not closed twice.
  if (g_closingAll.exchange(true)) {
    Log_Default(fn, "正在平仓, 此次不再执行");
    return;
  }
  // Clears the flag on every way out, exceptions included. It is created after the test above, so
  // a call turned away there does not clear the flag of the one still running.
  struct Done {
    ~Done() { g_closingAll = false; }
  } done;
  std::vector<PositionData> lines;
  // The loop runs over a local list, so orders entered along the way do not disturb the iteration.
  Trade_GetPolicyTrade().GetAllPositions(lines);
  for (const PositionData& line : lines) {
    if (line.vol <= 0) continue;
    TradeVar tv;
    tv.strCode = line.strCode;
    tv.strCodeChName = line.strName;
    tv.tradeDirection = line.direction == 3 ? 4 : 2;
    tv.vol = line.vol;
    const TickValue quote = Trade_GetLastQuote(tv);
    // Priced at the opposite side of the quote: closing long sells at the buy price, closing short
    // buys at the sell price.
    tv.price = tv.tradeDirection == 4 ? quote.buyPrice : quote.sellPrice;
    if (IsZero(tv.price)) {
      // No order is priced at 0: without a quote the line waits for the user.
      Log_Default(fn, "%s 没有%s价, 不能平仓 vol=%d", tv.strCode.c_str(), tv.tradeDirection == 4 ? "买" : "卖",
                  tv.vol);
      Trade_AddUserMessage("交易事件", 1, "%s没有行情价格, 无法平仓%d手, 请手动平仓", tv.strCode.c_str(), tv.vol);
      continue;
    }
    // The result is not needed here: a refusal has already been reported by Trade_FailOrder, and
    // the remaining lines are still tried.
    TradeOrder(tv);
  }
}

void Trade_RiskControlCallBack(int type, const std::string& text) {
  // For these types the close runs to its end on the calling thread before the sound is added;
  // other types only play the text.
  if (type == 3 || type == 4 || type == 7 || type == 11 || type == 13) Trade_CloseAllPositions();
  Trade_GetSoundPlayer().Add(text);
}
