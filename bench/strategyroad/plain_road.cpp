// The order road in plain C++ (see plain_road.h).
#include "plain_road.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "marketdata/tickregistry.h"
#include "platform/thread.h"

namespace plainroad {

namespace {

// The road whose worker runs on this thread: the module's order call-back
// carries no pointer of its own.
thread_local PlainRoad* t_road = nullptr;

// Directions 1 and 3 open a position. CheckOrder has already refused values outside 1 to 4, so a
// false here means a close, 2 or 4.
bool Opening(int direction) { return direction == 1 || direction == 3; }

}  // namespace

// The first failing test decides the refusal: direction 5 with 0 lots gives kBadDirection. Trading
// switched off stops openings only, so a close with direction 2 or 4 still goes on to the later
// tests.
Refusal CheckOrder(bool tradingAllowed, const char* code, const std::string& knownCode, int direction, int lots,
                   double price, std::int64_t nextReference) {
  if (direction < 1 || direction > 4) return Refusal::kBadDirection;
  if (Opening(direction) && !tradingAllowed) return Refusal::kTradingOff;
  if (lots < 1) return Refusal::kNoLots;
  // NaN <= 0 is false, so without isfinite a NaN price would pass.
  if (!std::isfinite(price) || price <= 0) return Refusal::kBadPrice;
  if (code == nullptr || knownCode != code) return Refusal::kUnknownContract;
  // The largest reference given out is INT32_MAX - 1, which keeps the narrowing cast in Order
  // lossless.
  if (nextReference >= INT32_MAX) return Refusal::kNoReference;
  return Refusal::kNone;
}

// Each failing step returns early with no worker started. The destructor copes with that through
// its joinable test.
PlainRoad::PlainRoad(const Settings& settings, TradeBaseClass& gateway, std::string& error)
    : m_settings(settings), m_gateway(gateway) {
  formula::FormulaModule::Options options;
  options.privateCopy = false;
  std::shared_ptr<formula::FormulaModule> module = formula::FormulaModule::Load(settings.modulePath, options, error);
  if (!module) return;
  m_table.tradeOrder = &PlainRoad::OrderEntry;
  m_sys.SetExternFun(&m_table);
  m_instance = formula::FormulaInstance::Create(module, &m_sys, error);
  if (!m_instance) return;
  FormulaBase* f = m_instance->Formula();
  f->m_hrType = REAL_DATA;
  f->m_handleDatahrType = REAL_DATA;
  f->m_PolicyId = 1;
  f->SetInitMoney(100000000);
  m_instance->Clear();
  m_instance->SetParams(m_instance->ParamValues());
  InstrumentDetailInfo info;
  info.dOnePriceMoney = 10;
  info.dMargin = 0.07;
  FormulaDataFunClass descriptor;
  descriptor.SetInfo(settings.code, 60, NOW_PRICE, &info);
  m_data = m_instance->Bind(descriptor);
  if (m_data == nullptr) {
    error = "the module bound no data";
    return;
  }
  // RunQuote overwrites the last bar through MutableBack, so one must exist before the first
  // quote.
  m_data->KBarData.push_back(settings.bar);
  m_data->m_IsInsertOneBar = true;
  m_fd = ::open(settings.logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (m_fd < 0) {
    error = settings.logPath + ": " + std::strerror(errno);
    return;
  }
  m_command.strExchangeId = settings.exchange;
  // Started last, because Run uses the instance, the bound data, the log file and the command set
  // up above. t_road is thread-local and has to be set on the worker itself.
  m_worker = std::thread([this] {
    t_road = this;
    m_tid = static_cast<int>(::gettid());
    Run();
  });
}

// m_stop changes under the lock so the worker cannot miss it between testing its condition and
// sleeping. The join comes before the close, since the worker still runs the queued quotes and may
// log orders.
PlainRoad::~PlainRoad() {
  {
    std::lock_guard guard(m_lock);
    m_stop = true;
  }
  m_stopping.store(true);
  m_ready.notify_all();
  if (m_worker.joinable()) m_worker.join();
  if (m_fd >= 0) ::close(m_fd);
}

// Returns whether the worker is in its blocking wait. m_count mirrors the queue's length for the
// watch loop, which reads it without the lock.
bool PlainRoad::Queue(const QuoteRecord& quote) {
  std::lock_guard guard(m_lock);
  m_quotes.push_back(quote);
  m_count.fetch_add(1, std::memory_order_release);
  return m_sleeping;
}

void PlainRoad::Push(const QuoteRecord& quote) {
  if (Queue(quote)) m_ready.notify_one();
}

// Drops the result and wakes nobody: a watching worker sees m_count rise, while a sleeping one is
// left until a later notify.
void PlainRoad::PushQuiet(const QuoteRecord& quote) { Queue(quote); }

bool PlainRoad::WaitPop(QuoteRecord& out) {
  // Watches for at most 1 ms before falling back to the blocking wait. The outcome is ignored, as
  // the test under the lock decides.
  if (m_settings.watch)
    plat::WatchUntil([this] { return m_count.load(std::memory_order_acquire) != 0; },
                     [this] { return m_stopping.load(std::memory_order_relaxed); },
                     std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
  std::unique_lock lock(m_lock);
  m_sleeping = true;
  m_ready.wait(lock, [this] { return m_stop || !m_quotes.empty(); });
  m_sleeping = false;
  // An empty queue here means stop was asked for, so quotes already queued are run first.
  if (m_quotes.empty()) return false;
  out = m_quotes.front();
  m_quotes.pop_front();
  m_count.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

void PlainRoad::Run() {
  QuoteRecord quote;
  while (WaitPop(quote)) RunQuote(quote);
}

void PlainRoad::RunQuote(const QuoteRecord& quote) {
  // The bar as the host hands it to the module again with each quote of the
  // same bar, and the quote as the module's latest tick. The module's own
  // line is written only for a quote with a bid or an ask, so the tick
  // carries neither: the road's one line is this step's.
  TickValue tick;
  Data_QuoteToTick(quote, tick);
  tick.buyPrice = tick.buyVolume = tick.sellPrice = tick.sellVolume = 0;
  // Puts the settings' bar back, so nothing the module changed in it carries over to the next
  // quote.
  m_data->KBarData.MutableBack() = m_settings.bar;
  m_data->m_IsInsertOneBar = false;
  m_data->m_tv = tick;
  m_instance->Execute();
}

Bool PlainRoad::OrderEntry(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId) {
  return t_road != nullptr ? t_road->Order(code, static_cast<int>(kind), lots, price, policyId) : 0;
}

// Returns the lots sent, or -1 when refused. Refused orders are logged too, with orderRef=-1, and
// use up no reference.
int PlainRoad::Order(const char* code, int direction, int lots, double price, int policyId) {
  const Refusal refusal = CheckOrder(true, code, m_settings.code, direction, lots, price, m_nextReference);
  const std::int64_t reference = refusal == Refusal::kNone ? m_nextReference++ : -1;
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%d plain order code=%s direction=%d price=%.2f lots=%d policyId=%d "
                              "orderRef=%lld refusal=%d\n",
                              m_tid, code != nullptr ? code : "", direction, price, lots,
                              policyId, static_cast<long long>(reference), static_cast<int>(refusal));
  if (n > 0) {
    // snprintf returns the length it needed, not what it stored: for 300 only 255 bytes are
    // written.
    const size_t size = std::min(static_cast<size_t>(n), sizeof line - 1);
    if (::write(m_fd, line, size) != static_cast<ssize_t>(size)) m_failedWrites.fetch_add(1);
  }
  if (refusal != Refusal::kNone) {
    m_refused.fetch_add(1, std::memory_order_relaxed);
    return -1;
  }
  // The command is reused from order to order; its exchange was set once in the constructor.
  m_command.commandType = direction;
  m_command.strCode = code;
  m_command.price = price;
  m_command.vol = lots;
  m_command.orderRef = static_cast<std::int32_t>(reference);
  m_gateway.SendCommand(m_command);
  return lots;
}

}  // namespace plainroad
