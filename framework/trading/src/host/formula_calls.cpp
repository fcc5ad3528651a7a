// Entries 2 and 3 of the strategy host's call-back table: a strategy's log
// lines, commentary and drawing records, and its queries.
#include "trading/formula_calls.h"

#include <charconv>

#include "foundation/log.h"
#include "formula/SysFunction.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/sessionclock.h"
#include "strategyhost/host.h"
#include "strategyhost/indicatorinfo.h"
#include "strategyhost/modal.h"
#include "trading/commentary.h"
#include "trading/formula_log.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"

namespace {

// Answers two of the strategy host's call-backs. Pm_TradeHandleFun passes a record on to the log,
// the commentary or the drawings; Pm_TradeQuery turns a query code into a number or an action.
// Queries work from a contract code and a policy id, and read the latest quote, the model's own
// position or the policy trade object's account. Codes 35, 38 and 43 carry out an action and
// return kNoHostValue even when it went through. Nothing is cached here, so two queries in a row
// may see different quotes.
bool IsZero(double v) { return Double_Compare(COMPARE_EQUAL, v, 0); }

TickValue QuoteOf(const std::string& code) {
  TradeVar tv;
  tv.strCode = code;
  return Trade_GetLastQuote(tv);
}

QuoteRecord FullQuoteOf(const std::string& code) {
  TradeVar tv;
  tv.strCode = code;
  return Trade_GetLastTick(tv);
}

// Code 38: the contract-code argument carries the index of the order to
// cancel, -1 for all of them.
void CancelPolicyOrders(const std::string& text, int policyId) {
  const char* fn = "Pm_TradeQuery";
  int which = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), which);
  // The whole text has to be a number of -1 or more: "2" passes, while an empty text, "2x" or "-2"
  // is logged and cancels nothing. A contract code given here by mistake is therefore not read as
  // an index.
  if (ec != std::errc() || end != text.data() + text.size() || which < -1) {
    Log_Default(fn, "撤单序号无效 text=%s policyId=%d", text.c_str(), policyId);
    return;
  }
  EntrustClass& book = Trade_GetPolicyTrade().GetEntrustClass();
  std::vector<TradeRspMsg> orders;
  // The index counts positions in this list, fetched once before the loop, so removing entries
  // from the book does not shift it. Index 1 picks the second order; one past the end matches
  // nothing.
  book.GetPolicyEntrusts(policyId, orders);
  for (size_t i = 0; i < orders.size(); ++i) {
    if (which != -1 && static_cast<size_t>(which) != i) continue;
    book.RemovePolicyEntrust(orders[i].strReportNo);
    Trade_CancelOrder(orders[i].strReportNo);
  }
}

// Code 43: closes the model's position three ticks through the best price
// of the model's own contract. Without that price nothing is sent.
void ClosePolicyPosition(int policyId) {
  const char* fn = "Pm_TradeQuery";
  // Both sides below work from this one reading of the position.
  const AutoTradeParam model = Modal_GetAutoTradeParam(policyId);
  const TickValue quote = QuoteOf(model.strCode);
  // The distance that lets the limit cross the market: with a tick of 1, a bid of 3500 gives a
  // sell at 3497 and an ask of 3501 a buy at 3504.
  const double ticks = CFuturesInstrumentInfo::CalJumpPrice(model.strCode, 3);
  if (model.nModalLongPosition > 0) {
    if (IsZero(quote.buyPrice)) {
      Log_Default(fn, "没有买价, 不平多仓 code=%s policyId=%d", model.strCode.c_str(), policyId);
      Trade_AddUserMessage("交易事件", 1, "%s 没有行情, 策略平仓未发出", model.strCode.c_str());
    } else {
      Trade_TradeOrder(model.strCode, LONG_SELL, model.nModalLongPosition, quote.buyPrice - ticks, policyId);
    }
  }
  // Not an else: a model can hold both sides, each closed by its own order, and a missing price on
  // one side does not hold back the other.
  if (model.nModalShortPosition > 0) {
    if (IsZero(quote.sellPrice)) {
      Log_Default(fn, "没有卖价, 不平空仓 code=%s policyId=%d", model.strCode.c_str(), policyId);
      Trade_AddUserMessage("交易事件", 1, "%s 没有行情, 策略平仓未发出", model.strCode.c_str());
    } else {
      Trade_TradeOrder(model.strCode, SHORT_SELL, model.nModalShortPosition, quote.sellPrice + ticks, policyId);
    }
  }
}

}  // namespace

// Returns 1 in every case, also for an unknown type or a null record, so the result tells the
// caller nothing about success. `data` has to point to a TradeHandleRecord, which is copied before
// use.
double Pm_TradeHandleFun(int type, const void* data) {
  if (type < kHandleLogLine || type > kHandleDrawing || data == nullptr) return 1;
  const TradeHandleRecord record = *static_cast<const TradeHandleRecord*>(data);
  switch (type) {
    case kHandleLogLine: {
      const int env = tradeEnv;
      // In these two environments the line is queued for the log's writer thread and the strategy
      // does not wait for the disk. In the others it is in the file before the call returns.
      if (env == ENV_REAL_SIM || env == ENV_REAL)
        Trade_GetFormulaLog().PushLog(record.text, record.text2);
      else
        Trade_GetFormulaLog().WriteLog(record.text, record.text2);
      break;
    }
    case kHandleCommentary:
      Trade_GetCommentary().AddItem(record);
      break;
    case kHandleDrawing:
      Pm_AddDrawRecord(record.text, record.id, record.time);
      break;
    default:
      break;
  }
  return 1;
}

double Pm_TradeQuery(const char* codeText, int policyId, int query) {
  const std::string code = codeText != nullptr ? codeText : "";
  // While the playback marker is -1, every query of any strategy reads and acts on the model with
  // id -1.
  if (playbackModelMarker.load() == -1) policyId = -1;
  if (query < 1 || query > 46) return kNoHostValue;

  // What the position codes read: the model's lots and averages.
  const auto model = [&] { return Modal_GetAutoTradeParam(policyId); };
  // A lambda, so only the codes that need the last price ask for a quote.
  const auto last = [&] { return QuoteOf(code).close; };
  switch (query) {
    case 1: return Trade_GetPolicyTrade().GetAccount().Available;
    case 2: {
      const AutoTradeParam m = model();
      return m.nModalLongPosition + m.nModalShortPosition;
    }
    case 7: return QuoteOf(code).sellPrice;
    case 8: return QuoteOf(code).buyPrice;
    case 9:
    case 13: return last();
    case 10: return QuoteOf(code).volume;
    case 11: return QuoteOf(code).sellVolume;
    case 12: return QuoteOf(code).buyVolume;
    // Fields of the full quote by their position in the quote text.
    case 16: return FullQuoteOf(code).high;
    case 17: return FullQuoteOf(code).low;
    case 18: return FullQuoteOf(code).lowerLimit;   // field 14
    case 19: return FullQuoteOf(code).open;
    case 21: return FullQuoteOf(code).preInterest;  // field 16
    case 22: return FullQuoteOf(code).aux1;         // field 13
    case 25: return FullQuoteOf(code).volume;
    case 26: return FullQuoteOf(code).aux2;         // field 17
    case 27: return FullQuoteOf(code).upperLimit;   // field 15
    case 28: return model().nModalLongPosition;
    case 29: return model().nModalShortPosition;
    case 30: return Trade_GetPolicyTrade().GetAccount().Balance;
    case 31: return model().dModalLongPositionAvgPrice;
    // Open profit of the long side in price points times lots, without the contract multiplier: 2
    // lots at 3500 with a last price of 3510 give 20. Code 34 mirrors it for the short side.
    case 32: {
      const AutoTradeParam m = model();
      return m.nModalLongPosition > 0 ? (last() - m.dModalLongPositionAvgPrice) * m.nModalLongPosition : 0;
    }
    case 33: return model().dModalShortPositionAvgPrice;
    case 34: {
      const AutoTradeParam m = model();
      return m.nModalShortPosition > 0 ? (m.dModalShortPositionAvgPrice - last()) * m.nModalShortPosition : 0;
    }
    case 35:
      Modal_ReadModalPosition(policyId);
      return kNoHostValue;
    case 36: return Trade_GetPolicyTrade().GetEntrustClass().CountPolicyEntrusts(policyId);
    // The long average wins when both sides are held; the short one is returned only if the long
    // average is 0.
    case 37: {
      const AutoTradeParam m = model();
      if (!IsZero(m.dModalLongPositionAvgPrice)) return m.dModalLongPositionAvgPrice;
      if (!IsZero(m.dModalShortPositionAvgPrice)) return m.dModalShortPositionAvgPrice;
      return 0;
    }
    case 38:
      CancelPolicyOrders(code, policyId);
      return kNoHostValue;
    // Four views of the profit of both sides together. With 2 long at 100, 1 short at 110 and a
    // last price of 105, code 39 gives 10 + 5 = 15 (times lots), code 41 gives 5 + 5 = 10 (per
    // lot), and codes 40 and 42 give 5 + 4.55 = 9.55 percent.
    case 39:
    case 40:
    case 41:
    case 42: {
      const AutoTradeParam m = model();
      const double l = last();
      const double longAvg = m.dModalLongPositionAvgPrice, shortAvg = m.dModalShortPositionAvgPrice;
      double sum = 0;
      if (query == 39) {
        if (m.nModalLongPosition > 0) sum += (l - longAvg) * m.nModalLongPosition;
        if (m.nModalShortPosition > 0) sum += (shortAvg - l) * m.nModalShortPosition;
      } else if (query == 41) {
        if (m.nModalLongPosition > 0) sum += l - longAvg;
        if (m.nModalShortPosition > 0) sum += shortAvg - l;
      } else {
        // A percentage of an average of 0 has no meaning: that part is left out.
        if (m.nModalLongPosition > 0 && !IsZero(longAvg)) sum += (l - longAvg) * 100 / longAvg;
        if (m.nModalShortPosition > 0 && !IsZero(shortAvg)) sum += (shortAvg - l) * 100 / shortAvg;
      }
      return sum;
    }
    case 43:
      ClosePolicyPosition(policyId);
      return kNoHostValue;
    case 44: return 1;
    case 46: {
      InstrumentConfigInfo info;
      g_pInstrumentClass->GetInstrumentInfo(code, info);
      return info.nVolumeMultiple;
    }
    default: return kNoHostValue;
  }
}

void Trade_SetCommentaryPolicy(int policyId) {
  Trade_GetCommentary().SetCurrentPolicy(policyId, Trade_GetPolicyName(policyId));
}
