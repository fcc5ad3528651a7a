/*
 * Passes the replay window's line-order messages to the trading core's words and, the other way,
 * draws the core's queue entries on the charts. ReplayLineOrders refuses unusable records, and
 * draw-bar words while no replay runs, before it calls its words object, whose queueLine is
 * wrapped in the caller's mutex. DrawLineOrderThread pops entries on its own thread and handles
 * each under the mutex it was given, so with one mutex for both, queuing a line and drawing one
 * cannot overlap.
 */
#include "replay_line_orders.h"

#include <chrono>

#include "foundation/log.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"

namespace {

constexpr const char* kWorker = "DrawLineOrderThread";
constexpr const char* kWindow = "CTickreelDlg::OnGraphMsgOrderLine";

}  // namespace

// The tests run in order and only the first failure is named: kind 3 with volume 0 and no code
// gives "vol=0". On success `why` is left as it was.
bool Replay_LineRecordUsable(const DrawOrderLine* line, std::string& why) {
  if (line == nullptr) {
    why = "画线下单指针异常为NULL";
    return false;
  }
  if (line->kind < kLineBuy || line->kind > kLineShortToLong) {
    why = "type=" + std::to_string(line->kind);
  } else if (line->volume <= 0) {
    why = "vol=" + std::to_string(line->volume);
  } else if (!(line->price > 0)) {
    // The negated test also refuses a NaN price, which `price <= 0` would let through.
    why = "price";
  } else if (line->code.empty()) {
    why = "strCode";
  } else {
    return true;
  }
  return false;
}

ReplayLineOrders::ReplayLineOrders(Services services, std::mutex& lineOrderLock)
    : m_services(std::move(services)), m_lock(lineOrderLock), m_words(m_services.words) {
  // The questions of a line (stop lines, the side chooser) are asked before
  // this: the lock is held only while the accepted line is queued.
  auto& words = m_words.Services();
  // The old function is moved into the lambda before the assignment replaces it, so the wrapper
  // calls the original and not itself. The mutex is held by reference and must outlive m_words.
  words.queueLine = [queue = std::move(words.queueLine), &lock = m_lock](const TradeVar& tv) {
    std::lock_guard hold(lock);
    if (queue) queue(tv);
  };
}

std::intptr_t ReplayLineOrders::Handle(const WindowMessage& m) {
  if (m.message == WND_DRAW_ORDER) {
    OnDrawOrderMsg(m.word, m.Payload<DrawOrderLine>());
  } else if (m.message == WND_MAIN_WORDS) {
    OnGraphMsgOrderLine(m.word, m.Payload<DrawOrderLine>());
  } else if (m.message == WND_TEMPLATE_PICKED) {
    return OnTemplateMsg(m.word, static_cast<int>(m.code));
  }
  return 0;
}

void ReplayLineOrders::OnDrawOrderMsg(const std::string& word, const DrawOrderLine* line) {
  if (!m_services.running || !m_services.running()) {
    if (m_services.box) m_services.box(kReplayTextRunFirst);
    return;
  }
  m_words.OnDrawOrderMsg(word, line);
}

void ReplayLineOrders::OnGraphMsgOrderLine(const std::string& word, const DrawOrderLine* line) {
  std::string why;
  if (!Replay_LineRecordUsable(line, why)) {
    Log_Default(kWindow, "错误：画线下单记录不可用 %s", why.c_str());
    Log_Default(kWindow, "错误：1画线下单指针异常,不可访问 wstrA=%s", word.c_str());
    return;
  }
  m_words.OnGraphMsgOrderLine(word, line);
}

int ReplayLineOrders::OnTemplateMsg(const std::string& word, int templateNumber) {
  if ((word == "ADDTEMPLATE" || word == "ADDTEMPLATE2") && m_services.openTemplatePage)
    m_services.openTemplatePage(templateNumber);
  return 1;
}

DrawLineOrderThread::DrawLineOrderThread(Services services, std::mutex& lineOrderLock)
    : m_services(std::move(services)), m_lock(lineOrderLock) {}

DrawLineOrderThread::~DrawLineOrderThread() { Stop(); }

// A joinable thread means a worker not yet stopped, so a second call does nothing; after Stop it
// can start again. The flag is set before the thread exists, or Run could read false and end at
// once.
void DrawLineOrderThread::Start() {
  if (m_thread.joinable()) return;
  m_bRun = true;
  m_thread = std::thread([this] { Run(); });
}

void DrawLineOrderThread::Stop() {
  // Cleared before the join, which would otherwise wait for a loop that does not end.
  m_bRun = false;
  if (m_thread.joinable()) m_thread.join();
}

void DrawLineOrderThread::Run() {
  while (m_bRun.load()) {
    // Entries are taken back to back; the sleep comes only on an empty queue. What is still queued
    // when the flag clears stays there.
    if (!HandleOne()) std::this_thread::sleep_for(std::chrono::milliseconds(m_services.idleMs));
  }
  Log_Default(kWorker, " g_policyFunQuit=%d", m_bRun.load() ? 1 : 0);
}

bool DrawLineOrderThread::HandleOne() {
  TradeVar entry;
  if (!m_services.pop || !m_services.pop(entry)) return false;
  Handle(entry);
  return true;
}

void DrawLineOrderThread::Handle(const TradeVar& r) {
  // Held through the position read and the chart calls too; std::mutex is not recursive, so none
  // of them may take this lock on the worker thread.
  std::lock_guard hold(m_lock);
  const ReplayLineChart& chart = m_services.chart;
  switch (r.tradeListType) {
    case kLineErase:
      Log_Default(kWorker, "@@@删除画线 tradeVar.strCode=%s tradeVar.orderRef=%d", r.strCode.c_str(), r.orderRef);
      if (chart.removeLine) chart.removeLine(r.strCode, r.orderRef);
      break;
    case kLineDrawCondition: {
      Log_Default(kWorker, "@@@加入画线 tradeVar.strCode=%s tradeVar.orderRef=%d", r.strCode.c_str(), r.orderRef);
      DrawOrderLine line;
      // For the price below: dVar1 3520 with price 3500 puts the line at 3520, dVar1 0 puts it at
      // 3500.
      line.kind = r.drawOrderType;
      // A line stands at its level (dVar1); price is the last price when it was registered.
      line.price = r.dVar1 != 0 ? r.dVar1 : r.price;
      line.volume = r.vol;
      line.id = r.orderRef;
      line.code = r.strCode;
      line.chaseTicks = r.addPrice;
      line.active = true;
      if (chart.addLine) chart.addLine(line);
      break;
    }
    case 0: {
      const std::vector<PositionData> records = m_services.positions ? m_services.positions() : std::vector<PositionData>{};
      Log_Default(kWorker, "@@@画线下单加入持仓线 positionClassVec.size=%d ", static_cast<int>(records.size()));
      // Two records a contract; an unpaired last record is skipped.
      for (std::size_t i = 0; i + 1 < records.size(); i += 2) {
        // A record fills its side by its own direction, whatever its place in the pair; a side
        // without a record stays 0. Five records give two calls, for 0-1 and 2-3.
        int longVol = 0, shortVol = 0;
        double longPrice = 0, shortPrice = 0;
        for (const PositionData* p : {&records[i], &records[i + 1]}) {
          if (p->direction == 1) {
            shortVol = p->vol;
            shortPrice = p->dPositionAvgPrice;
          } else {
            longVol = p->vol;
            longPrice = p->dPositionAvgPrice;
          }
        }
        if (chart.positionLines) chart.positionLines(records[i].strCode, longVol, longPrice, shortVol, shortPrice);
      }
      break;
    }
    case kLineEraseAll:
      Log_Default(kWorker, "@@@画线下单删除所有画线  ");
      if (chart.removeAll) chart.removeAll();
      break;
    default:
      break;
  }
}

DrawLineOrderThread::Services DrawLineOrderThread_TradingCore(ReplayLineChart chart) {
  DrawLineOrderThread::Services s;
  s.pop = [](TradeVar& out) { return Trade_GetOrderLineQueue().Pop(out); };
  s.positions = [] {
    std::vector<PositionData> out;
    Trade_GetPolicyTrade().GetAllPositions(out);
    return out;
  };
  s.chart = std::move(chart);
  return s;
}
