// The main window's line-order words: each word logged, the record checked,
// the side of a generic line resolved, then the trading core acts.
#include "shell/line_order_words.h"

#include <ctime>

#include "chart/chart_control.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "trading/condition.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/web_limits.h"
#include "ui/prompt.h"

namespace {

constexpr const char* kOrigin = "CDedizirezDlg::OnGraphMsgOrderLine";

}  // namespace

bool MayTradeContract(const std::string& code) {
  // The limits' check answers true when the user may trade the contract.
  return CWebNormalDataClass::IsCodeLimited(CFuturesInstrumentInfo::GetUserId(), code);
}

LineOrderServices LineOrderServices::TradingCore() {
  LineOrderServices s;
  s.registerCondition = [](TradeVar& tv) { return TradeConditionOrder(tv); };
  s.pause = [](int orderRef) { return Trade_DrawLineEnableOptionVar(orderRef); };
  s.modify = [](const TradeVar& tv) { return Trade_GetConditions().ModifyCondition(tv); };
  s.deleteOne = [](int orderRef) { Trade_DelOneCondition(orderRef); };
  s.deleteAll = [](const std::string& code) { Trade_DelInstrumentAllCondition(code); };
  s.queueLine = [](const TradeVar& tv) { Trade_GetOrderLineQueue().Push(tv); };
  s.raiseRefreshFlags = [] {
    bRefreshTradeList = true;
    bRefreshPositionDetail = true;
  };
  s.contract = [](const std::string& code) {
    InstrumentDetailInfo info;
    CFuturesInstrumentInfo::GetCodeInfo(code, info);
    TradeVar ask;
    ask.strCode = code;
    return LineOrderContract{info.strInstrumentNameCh, info.dMinChange, Trade_GetLastQuote(ask).close};
  };
  s.mayTrade = MayTradeContract;
  s.now = [] { return static_cast<double>(std::time(nullptr)); };
  s.armDeleteLineOrder = [] { Graph_ControlShared().deleteLineOrder = true; };
  s.ask = [](const std::string& text, const std::string& caption, unsigned type) {
    return Prompt_MessageBox(nullptr, text, caption, type);
  };
  return s;
}

std::intptr_t MainLineOrderWords::Handle(const WindowMessage& m) {
  if (m.message == WND_DRAW_ORDER) {
    OnDrawOrderMsg(m.word, m.Payload<DrawOrderLine>());
  } else if (m.message == WND_MAIN_WORDS) {
    OnGraphMsgOrderLine(m.word, m.Payload<DrawOrderLine>());
  }
  return 0;
}

void MainLineOrderWords::OnDrawOrderMsg(const std::string& word, const DrawOrderLine* line) {
  const char* fn = "CDedizirezDlg::OnDrawOrderMsg";
  if (word == "DRAWORDER") {
    Log_Default(fn, "UI_drawordermsg: wstr DRAWORDER");
    if (line == nullptr) {
      Log_Default(fn, "错误：画线下单指针异常为NULL");
      return;
    }
    if (m_services.enterDrawOrderMode) m_services.enterDrawOrderMode(*line);
  } else if (word == "LINE_ORDER_DELETEALL") {
    Log_Default(fn, "UI_drawordermsg: wstr LINE_ORDER_DELETEALL");
    if (m_services.deleteFocusedLineOrders) m_services.deleteFocusedLineOrders();
  } else if (word == "LINE_ORDER_DELETE") {
    Log_Default(fn, "UI_drawordermsg: wstr LINE_ORDER_DELETE");
    if (m_services.armDeleteLineOrder) m_services.armDeleteLineOrder();
  } else {
    Log_Default(fn, "UI_drawordermsg: unknown word %s", word.c_str());
  }
}

bool MainLineOrderWords::ResolveSide(DrawOrderLine& line, int first, int second, const char* noPosition) {
  if (m_services.resolveKind) m_services.resolveKind(line);
  if (line.kind == first || line.kind == second) return true;
  if (m_services.ask) m_services.ask(noPosition, "", MB_ICONEXCLAMATION);
  return false;
}

TradeVar MainLineOrderWords::Fill(const DrawOrderLine& line) const {
  const LineOrderContract contract = m_services.contract ? m_services.contract(line.code) : LineOrderContract{};
  return LineOrder_FillTradeVar(line, contract, m_services.now ? m_services.now() : 0.0);
}

void MainLineOrderWords::OnGraphMsgOrderLine(const std::string& word, const DrawOrderLine* record) {
  if (record == nullptr) {
    Log_Default(kOrigin, "错误：画线下单指针异常为NULL");
    Log_Default(kOrigin, "错误：1画线下单指针异常,不可访问 wstrA=%s", word.c_str());
    return;
  }
  DrawOrderLine line = *record;
  Log_Default(kOrigin, "画线下单指针类型 type=%d tdo->ID=%d ", line.kind, line.id);
  const auto ask = [this](const char* text) {
    return m_services.ask ? m_services.ask(text, kCaption, MB_OKCANCEL) : IDCANCEL;
  };
  switch (line.kind) {
    case kLineLongTakeProfit:
    case kLineLongStopLoss:
      if (word == "LINE_ORDER" && ask(kAskLongStops) != IDOK) return;
      break;
    case kLineShortTakeProfit:
    case kLineShortStopLoss:
      if (word == "LINE_ORDER" && ask(kAskShortStops) != IDOK) return;
      break;
    case kLineClose:
      if (!ResolveSide(line, kLineCloseLong, kLineCloseShort, kNoPositionClose)) return;
      break;
    case kLineReverse:
      if (!ResolveSide(line, kLineLongToShort, kLineShortToLong, kNoPositionReverse)) return;
      break;
    default:
      break;
  }
  int orderRef = line.id;
  if (word == "LINE_ORDER") {
    const bool opens = line.kind == kLineBuy || line.kind == kLineSell || LineOrder_IsReversal(line.kind);
    if (opens && m_services.mayTrade && !m_services.mayTrade(line.code)) {
      if (m_services.ask) m_services.ask(kLimited, "", MB_ICONEXCLAMATION);
      return;
    }
    TradeVar tv = Fill(line);
    const int answer = m_services.registerCondition ? m_services.registerCondition(tv) : 0;
    orderRef = tv.orderRef;
    // Without a reference left nothing was registered: no line to draw.
    if (answer == kOrderAccepted && tv.orderRef != kNoOrderRef) {
      line.id = tv.orderRef;
      line.price = tv.dVar1;
      tv.tradeListType = kLineDrawCondition;
      if (m_services.queueLine) m_services.queueLine(tv);
    }
  } else if (word == "LINE_ORDER_PASE") {
    if (m_services.pause) m_services.pause(line.id);
  } else if (word == "LINE_ORDER_PLAY" || word == "LINE_ORDER_MODIFY_PLAY") {
    TradeVar tv = Fill(line);
    tv.orderRef = line.id;
    line.price = tv.dVar1;
    if (m_services.modify && !m_services.modify(tv))
      Log_Default(kOrigin, "条件单不存在 orderRef=%d", tv.orderRef);
    if (m_services.raiseRefreshFlags) m_services.raiseRefreshFlags();
  } else if (word == "LINE_ORDER_DELETE") {
    if (m_services.deleteOne) m_services.deleteOne(line.id);
  } else if (word == "LINE_ORDER_DELETEALL") {
    if (m_services.deleteAll) m_services.deleteAll(line.code);
  } else {
    Log_Default(kOrigin, "未知画线命令 %s", word.c_str());
    return;
  }
  Log_Default(kOrigin, "type=%d,vol=%d,price=%.2f tradeVar.orderRef=%d  tdo->ID=%d 操作=%s", line.kind, line.volume,
              line.price, orderRef, line.id, word.c_str());
}
