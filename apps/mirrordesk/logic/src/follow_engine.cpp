/*
 * Turns fills reported on followed accounts into orders on the main account and keeps a record of
 * both. OnTrade filters a fill and queues it; the follow thread takes it off, MsgToCommand shapes
 * it into one or two commands, and FollowOne sends and records them. A refusal arrives later
 * through OnMainOrderMessage and finds its row by order ref. A second thread queries the followed
 * accounts at intervals, and a third runs the database writes so that sending does not wait for
 * the disk. Where both are needed, m_storeLock is taken before m_recordsLock.
 */
#include "mirrordesk/logic/follow_engine.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "foundation/text.h"
#include "mirrordesk/logic/server_data.h"

namespace {

// A whole contract code of the list: each entry is "code  name" (or a bare code).
bool Listed(const std::string& codeList, const std::string& code) {
  std::vector<std::string> parts;
  Str_Split("|", codeList, parts);
  for (const std::string& p : parts) {
    // A bare code has no space, so find gives npos and the whole part is kept. Whole codes are
    // compared: "rb2501  name" yields "rb2501", which "rb25" does not match.
    const std::string entry = p.substr(0, p.find(' '));
    if (!entry.empty() && entry == code) return true;
  }
  return false;
}

bool SplitsCloses(const std::string& exchange) { return exchange == "SHFE" || exchange == "INE"; }

}  // namespace

// The direction codes used throughout: 1 opens short, 2 closes short, 3 opens long, 4 closes long.
// So 2 and 3 buy, while 1 and 4 sell.
std::string Mirrordesk_DirectionText(int direction) {
  switch (direction) {
    case 1: return "开空";
    case 2: return "平空";
    case 3: return "开多";
    case 4: return "平多";
    default: return "无信号";
  }
}

CFollowEngine::CFollowEngine(Services services) : m_s(std::move(services)) {
  // The two clocks get defaults because they are called without a test; the other services may be
  // left empty and are tested before use.
  if (!m_s.nowSeconds) m_s.nowSeconds = Mirrordesk_Now;
  if (!m_s.steadyMs) m_s.steadyMs = Mirrordesk_SteadyMs;
}

// The threads use this object, and destroying a std::thread that is still joinable ends the
// process, so they are joined first.
CFollowEngine::~CFollowEngine() { Qry_Exit(); }

void CFollowEngine::Log(const char* function, const std::string& line) const {
  if (m_s.log) m_s.log(function, line);
}

void CFollowEngine::Qry_Init(std::vector<TradeDataRecord> received, std::vector<TradeDataRecord> sent) {
  {
    std::lock_guard hold(m_recordsLock);
    m_received = std::move(received);
    m_sent = std::move(sent);
    // The index holds positions in the replaced m_sent, so it must go with it. Loaded rows carry
    // no order ref, and a refusal cannot reach them.
    m_sentByRef.clear();
  }
  {
    // The writer starts before the two workers, so their first records already find it running. A
    // second call while running swaps the lists but starts no further thread.
    std::lock_guard hold(m_writeLock);
    if (!m_writerRunning) {
      m_writerRunning = true;
      m_writer = std::thread([this] { StoreWorker(); });
    }
  }
  std::lock_guard hold(m_queueLock);
  if (m_running) return;
  m_running = true;
  // The follow worker would run at the highest normal priority; an
  // unprivileged process cannot raise it, so both run at the normal one.
  m_follow = std::thread([this] { FollowWorker(); });
  m_check = std::thread([this] { CheckWorker(); });
}

void CFollowEngine::Qry_Exit() {
  {
    std::lock_guard hold(m_queueLock);
    m_running = false;
    // Fills still waiting are dropped; one already taken by the follow thread is finished before
    // the join returns.
    m_queue.clear();
  }
  m_wake.notify_all();
  if (m_follow.joinable()) m_follow.join();
  if (m_check.joinable()) m_check.join();
  // The writer writes what it holds, then ends; later records are written at once.
  {
    std::lock_guard hold(m_writeLock);
    // Lowered only after both workers have ended, so whatever they recorded is already in m_writes
    // and gets drained.
    m_writerRunning = false;
  }
  m_writeWake.notify_all();
  if (m_writer.joinable()) m_writer.join();
}

// Hands a write to the writer thread, or runs it on the calling thread when no writer is running.
// The lock is released before a direct write.
void CFollowEngine::Store(std::function<void()> write) {
  std::unique_lock hold(m_writeLock);
  if (!m_writerRunning) {
    hold.unlock();
    write();
    return;
  }
  // Bounded: a writer far behind holds the caller back rather than drop a record.
  m_writeWake.wait(hold, [this] { return m_writes.size() < kFollowWriteLimit || !m_writerRunning; });
  // The wait may have ended because of a shutdown; the writer might then be gone, so the caller
  // writes the record itself.
  if (!m_writerRunning) {
    hold.unlock();
    write();
    return;
  }
  m_writes.push_back(std::move(write));
  // Writer and held-back callers wait on the same condition variable, so all are woken: waking
  // just one could pick a thread that cannot go on.
  m_writeWake.notify_all();
}

// Runs the writes one at a time in the order queued, which lets a state update rely on its row's
// insert having run before it. The lock is dropped during each write so that Store can keep
// adding.
void CFollowEngine::StoreWorker() {
  std::unique_lock hold(m_writeLock);
  for (;;) {
    m_writeWake.wait(hold, [this] { return !m_writes.empty() || !m_writerRunning; });
    if (m_writes.empty()) return;  // stopped with nothing left
    std::function<void()> write = std::move(m_writes.front());
    m_writes.pop_front();
    m_writeWake.notify_all();
    hold.unlock();
    write();
    hold.lock();
  }
}

// Sleeps for the given time and returns true, or returns false as soon as the engine stops.
// Wake-ups meant for new fills do not shorten it, because the predicate looks at m_running alone.
bool CFollowEngine::Wait(std::int64_t ms) {
  std::unique_lock hold(m_queueLock);
  m_wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return !m_running; });
  return m_running;
}

void CFollowEngine::OnTrade(const std::string& key, const TradeRspMsg& msg) {
  CAccountRegistry* r = m_s.registry;
  if (!r) return;
  const std::string mainKey = r->MainKey();
  // The main account's own fills are left out, or each copied order would be copied again.
  if (mainKey.empty() || key == mainKey) return;
  if (!r->MainLoggedIn()) return;
  UserLoginInfo e;
  if (!r->Entry(key, e) || e.bPause) return;
  {
    std::lock_guard hold(m_queueLock);
    // A full queue refuses the new fill and keeps the older ones. The flag limits the log to one
    // line until a fill is accepted again.
    if (m_queue.size() >= kFollowQueueLimit) {
      if (!m_overflowTold) Log("Trade_CallBack1", "跟单队列已满, 成交未跟: " + key + " " + msg.strTradeNo);
      m_overflowTold = true;
      return;
    }
    m_overflowTold = false;
    m_queue.push_back({key, msg});
    // The queued copy outlives this call, so the pointers it carries are cleared instead of being
    // kept for the worker.
    m_queue.back().msg.pData = nullptr;
    m_queue.back().msg.pData2 = nullptr;
  }
  // Both workers sleep on m_wake; notifying one could wake the check thread and leave the fill
  // waiting for the follow thread's timeout.
  m_wake.notify_all();
}

std::size_t CFollowEngine::Queued() const {
  std::lock_guard hold(m_queueLock);
  return m_queue.size();
}

// Appends the commands for one fill to out, or returns false when the account's settings rule it
// out. The settings are read here and not when the fill was queued, so a change made in between
// applies.
bool CFollowEngine::MsgToCommand(const std::string& key, const TradeRspMsg& msg, std::vector<TradeCommand>& out) {
  UserLoginInfo e;
  if (!m_s.registry || !m_s.registry->Entry(key, e)) return false;
  const UserRow& s = e.tDtarySet;
  // Each fill's own lots (the order's running total would copy 2 + 3 as 2 + 5).
  const int lots = msg.realTradeVolume > 0 ? msg.realTradeVolume : msg.tradedVolume;
  Log("MsgToCommand", Str_Format("正常开平仓 tradeVar.strCode=%s tradeVar.vol=%d", msg.strCode.c_str(), lots));
  // An empty code list lets every contract through.
  if (!s.strCodeList.empty() && !Listed(s.strCodeList, msg.strCode)) return false;
  TradeCommand cmd;
  cmd.strCode = msg.strCode;
  // Type 5 sends nHandnum lots whatever the size of the fill; other types multiply, so a fill of 3
  // lots with nTimesHandnum 2 gives 6.
  if (s.emType == 5) {
    cmd.vol = s.nHandnum;
    Log("MsgToCommand", Str_Format("固定手数 g_userLoginInfo[strQrx].tDtarySet.nHandnum=%d", s.nHandnum));
  } else {
    cmd.vol = s.nTimesHandnum * lots;
    Log("MsgToCommand",
        Str_Format("倍数 g_userLoginInfo[strQrx].tDtarySet.nTimesHandnum=%d   rspMsg.tradedVolume=%d command.vol =%d",
                   s.nTimesHandnum, lots, cmd.vol));
  }
  // 16 follows opens and drops closes; 17 does the reverse.
  if (s.emDirection == 16 && (msg.direction == 4 || msg.direction == 2)) return false;
  if (s.emDirection == 17 && (msg.direction == 3 || msg.direction == 1)) return false;
  if (msg.direction >= 1 && msg.direction <= 4) {
    // Reversing swaps long and short but keeps open as open and close as close: 1 becomes 3, and 4
    // becomes 2. Slot 0 just pads the table so that a direction can index it directly.
    static constexpr int kReverse[] = {0, 3, 4, 1, 2};
    cmd.commandType = s.emOperate == 11 ? kReverse[msg.direction] : msg.direction;
  }
  if (cmd.commandType < 1 || cmd.commandType > 4 || cmd.vol < 1) return false;
  const bool buy = cmd.commandType == 3 || cmd.commandType == 2;
  FollowQuote q;
  // A failed quote is reset to an empty one, so that half-filled prices are not used.
  if (m_s.quote && !m_s.quote(cmd.strCode, q)) q = {};
  const double tick = m_s.priceTick ? m_s.priceTick(cmd.strCode) : 0;
  double price = 0;
  // 14 takes the day's limit price on the side that fills first. If that is 0, the price is built
  // as for 12: best price plus nJump ticks against us. With ask 3500, tick 1 and nJump 2, a buy
  // goes out at 3502; with no ask, the fill's own price is the base.
  if (s.emDtaryPrice == 14) price = buy ? q.upper : q.lower;
  if (s.emDtaryPrice == 12 || price == 0) {
    const double best = buy ? q.ask : q.bid;
    price = (best != 0 ? best : msg.tradePrice) + (buy ? 1 : -1) * s.nJump * tick;
  }
  cmd.price = price;
  // Closes: on SHFE and INE by the main account's earlier and today's lots
  // (close-today is refused there for earlier lots); elsewhere plain closes.
  const bool close = cmd.commandType == 2 || cmd.commandType == 4;
  if (!close) {
    out.push_back(cmd);
    return true;
  }
  if (!m_s.exchange || !SplitsCloses(m_s.exchange(cmd.strCode))) {
    out.push_back(cmd);
    return true;
  }
  UserLoginInfo main;
  int earlier = 0, today = 0;
  const int side = cmd.commandType == 4 ? 3 : 1;  // a long close takes long lots
  if (m_s.registry->Entry(m_s.registry->MainKey(), main))
    for (const PositionDetailRecord& d : main.positions)
      if (d.strCode == cmd.strCode && d.direction == side) (d.nOpenToday ? today : earlier) += d.vol;
  // Earlier lots go first and the rest follows as a second command. With 3 earlier lots, 4 of
  // today and a volume of 5, this gives 3 lots, then 2 with bCloseToday 1. The total stays at
  // cmd.vol even when the account holds less.
  const int fromEarlier = std::min(earlier, cmd.vol);
  if (fromEarlier > 0) {
    TradeCommand c = cmd;
    c.vol = fromEarlier;
    out.push_back(c);
  }
  if (cmd.vol > fromEarlier) {
    TradeCommand c = cmd;
    c.vol = cmd.vol - fromEarlier;
    c.bCloseToday = today > 0 ? 1 : 0;
    out.push_back(c);
  }
  return true;
}

void CFollowEngine::FollowOne(const QueuedTrade& q) {
  std::vector<TradeCommand> commands;
  // A fill that yields no command leaves no row in either list.
  if (!MsgToCommand(q.key, q.msg, commands)) return;
  for (TradeCommand& cmd : commands) {
    // Given before sending, because a refusal carrying this ref can arrive while the send call is
    // still running.
    cmd.orderRef = kFollowRefBase + m_counter++;
    bool sent = false;
    const int result = m_s.registry ? m_s.registry->Qry_SendMainCommand(cmd, sent) : -1;
    TradeDataRecord record;
    record.strUserId = q.key;
    record.strCode = cmd.strCode;
    record.direction = cmd.commandType;
    record.tradePrice = cmd.price;
    record.tradedVolume = cmd.vol;
    record.strTradeNo = q.msg.strTradeNo;
    record.tradeTime = Mirrordesk_TimeText(m_s.nowSeconds());
    record.strState = sent && result != kGatewayOrderFailed && result != -1 ? kFollowSent : kFollowNotSent;
    // The row is written under the store lock, which a refusal takes too: a
    // refusal that comes back before the row is written is in the row.
    std::lock_guard store(m_storeLock);
    {
      std::lock_guard hold(m_recordsLock);
      auto found = m_refused.find(cmd.orderRef);
      if (found != m_refused.end()) {
        record.strState = found->second;
        m_refused.erase(found);
      }
      // The size before push_back is the new row's position. It stays valid because rows are
      // appended and not removed until Qry_Init replaces the list.
      m_sentByRef[cmd.orderRef] = m_sent.size();
      m_sent.push_back(record);
    }
    // Queued while m_storeLock is held, so a refusal's update of this row cannot get ahead of its
    // insert.
    if (m_s.addSend) Store([this, record] { m_s.addSend(record); });
  }
  TradeDataRecord received;
  received.strUserId = q.key;
  received.strCode = q.msg.strCode;
  received.direction = q.msg.direction;
  received.strTradeNo = q.msg.strTradeNo;
  received.tradePrice = q.msg.tradePrice;
  received.tradedVolume = q.msg.realTradeVolume > 0 ? q.msg.realTradeVolume : q.msg.tradedVolume;
  received.tradeTime = q.msg.strTradeTime;
  {
    std::lock_guard hold(m_recordsLock);
    m_received.push_back(received);
  }
  if (m_s.addRev) Store([this, received] { m_s.addRev(received); });
}

void CFollowEngine::OnMainOrderMessage(const TradeRspMsg& msg) {
  if (msg.rspMsgType != MSG_SUBMIT_FAIL && msg.rspMsgType != MSG_ORDER_FAILE && msg.rspMsgType != MSG_ENTRUST_FAIL &&
      msg.rspMsgType != MSG_IMPORT_MSG)
    return;
  // Lower refs were not handed out here, so those orders are ignored.
  if (msg.orderRef < kFollowRefBase + 1) return;
  const std::string state = std::string(kFollowRefused) + (msg.strMsg.empty() ? "" : ":" + msg.strMsg);
  Log("OnMainOrderMessage", Str_Format("跟单委托被拒 orderRef=%d %s", msg.orderRef, msg.strMsg.c_str()));
  // Same lock order as in FollowOne; taking them the other way round could deadlock.
  std::lock_guard store(m_storeLock);
  TradeDataRecord changed;
  {
    std::lock_guard hold(m_recordsLock);
    auto it = m_sentByRef.find(msg.orderRef);
    // An early refusal is kept only for a ref already handed out, and the map has a size limit, so
    // unmatched messages cannot fill it without bound.
    if (it == m_sentByRef.end()) {
      // Refused before its row was made: the row takes it.
      if (msg.orderRef < NextOrderRef() && m_refused.size() < kFollowQueueLimit) m_refused[msg.orderRef] = state;
      return;
    }
    TradeDataRecord& r = m_sent[it->second];
    r.strState = state;
    changed = r;
  }
  if (m_s.sendStateChanged) Store([this, changed] { m_s.sendStateChanged(changed); });
}

void CFollowEngine::FollowQueued() {
  for (;;) {
    QueuedTrade q;
    {
      // Held only to take one fill, so OnTrade can go on queueing while an order is being sent.
      std::lock_guard hold(m_queueLock);
      if (m_queue.empty()) return;
      q = std::move(m_queue.front());
      m_queue.pop_front();
    }
    FollowOne(q);
  }
}

void CFollowEngine::FollowWorker() {
  for (;;) {
    {
      std::unique_lock hold(m_queueLock);
      m_wake.wait_for(hold, std::chrono::milliseconds(10), [this] { return !m_running || !m_queue.empty(); });
      if (!m_running) return;
    }
    FollowQueued();
  }
}

void CFollowEngine::Qry_CheckAccounts() {
  if (!m_s.registry || (m_s.tradingTime && !m_s.tradingTime())) return;
  // The keys copied under the registry lock, the queries sent without it.
  const std::vector<std::string> keys = m_s.registry->FollowedKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The pause comes between accounts, not before the first, and ends the round at once when the
    // engine stops.
    if (i > 0 && m_s.checkPaceMs > 0 && !Wait(m_s.checkPaceMs)) return;
    m_s.registry->Qry_SendCommand(COMMAND_QRY_ACCOUNT, keys[i]);
  }
}

void CFollowEngine::CheckWorker() {
  std::int64_t last = 0;
  while (Wait(10)) {
    const std::int64_t now = m_s.steadyMs();
    // A zero last makes the first round run straight away. Later rounds are timed from the start
    // of the one before, on the steady clock, so setting the system time does not disturb them.
    if (last != 0 && now - last <= m_s.checkIntervalMs) continue;
    last = now;
    Qry_CheckAccounts();
  }
}

void CFollowEngine::Qry_GetRevTradeData(std::vector<TradeDataRecord>& list) const {
  std::lock_guard hold(m_recordsLock);
  list = m_received;
}

void CFollowEngine::Qry_GetSendTradeData(std::vector<TradeDataRecord>& list) const {
  std::lock_guard hold(m_recordsLock);
  list = m_sent;
}
