/*
 * Keeps one order book per trading environment. AddData files an order under a rising orderRef;
 * entrust and trade reports then reach it through ModifyData, which turns trades into fills,
 * commission, positions and margin, while OrderCancel withdraws it. The maps beside the order list
 * hold indices into it, so orders are appended and not removed singly. m_listLock guards the books
 * and is taken again by nested calls, so it must be re-entrant; m_ratesLock guards the rate tables
 * and may be taken inside it, not the other way round.
 */
#include "bookkeeping/listmanager.h"

#include <algorithm>
#include <cstdarg>
#include <utility>

#include "foundation/log.h"
#include "foundation/text.h"

namespace bookkeeping {

// The services must carry switches and contracts, which are used without a null test; sounds,
// lastQuoteTime and saveTrade may be left unset, and an empty logPath turns logging off.
TradeListManager::TradeListManager(BookServices services) : m_services(std::move(services)) { Reset(); }

int TradeListManager::CurrentEnv() const { return m_services.switches->env.load(); }

void TradeListManager::Log(const char* origin, const char* format, ...) const {
  if (m_services.logPath.empty()) return;
  va_list args;
  va_start(args, format);
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The finished text goes through "%s" so that a percent sign in a code or memo is not read as a
  // format again.
  Log_Write(m_services.logPath.c_str(), origin, "%s", text);
}

void TradeListManager::PlaySound(int index) const {
  if (m_services.sounds && m_services.switches->sound.load()) m_services.sounds->Play(index);
}

// Const because it writes through the shared switches, not to the manager. Flags 1 and 2 go up on
// every call, 3 and 4 only on request.
void TradeListManager::MarkChanged(bool fills) const {
  auto& flags = m_services.switches->changed;
  flags[1] = 1;
  flags[2] = 1;
  if (fills) {
    flags[3] = 1;
    flags[4] = 1;
  }
}

// Status and margin set change together: an entrusted or part-traded order ties up margin in
// RecalcMargin, another status releases it. Writing the status of a listed order directly would
// leave the set stale. Inserting an index twice has no effect, so entrusted followed by part
// traded still counts once.
void TradeListManager::SetStatus(Env& env, int index, int status) {
  env.orders[static_cast<size_t>(index)].tradeStatus = status;
  if (status == ST_ENTRUSTED || status == ST_PART_TRADED)
    env.marginOrders.insert(index);
  else
    env.marginOrders.erase(index);
}

// Checks, files and reserves under one lock, so two closing orders cannot claim the same volume.
// On success v receives the orderRef and GUID of the stored order; on refusal its strMemo is
// replaced by the reason. Directions that neither open nor close skip both checks.
int TradeListManager::AddData(TradeVar& v) {
  std::lock_guard lock(m_listLock);
  const int e = CurrentEnv();
  Log("AddData", "%s strCode=%s direction=%d strmemo=%s 当前m_orderRef[nIndex]=%d\r\n", v.strCode.c_str(),
      v.strCode.c_str(), v.tradeDirection, v.strMemo.c_str(), IsEnv(e) ? m_env[static_cast<size_t>(e)].orderRef : 0);
  // The lambda gives all early returns one common exit, so the change flags and the closing log
  // line below run for refused orders too.
  const int result = [&]() -> int {
    if (!IsEnv(e)) return BK_NO_ENV;
    Env& env = m_env[static_cast<size_t>(e)];
    InstrumentDetailInfo info;
    m_services.contracts->GetCodeInfo(v.strCode, info);
    const int d = v.tradeDirection;
    if (IsOpening(d)) {
      // Funds are tested only outside ENV_REAL and only for plain orders; other opening orders are
      // filed whatever the balance.
      if (e != ENV_REAL && v.conditionType == kPlainOrder) {
        const double m = CalMargin(e, v.strCode, v.vol, nullptr, nullptr, v.price);
        const double leftMoney = env.totalMoney - env.totalMargin - m;
        // Using up the money exactly is refused too: 100000 in total with 60000 tied up and 40000
        // needed leaves 0.
        if (leftMoney <= 0) {
          Log("AddData",
              "************资金不足 m_totalMoney[nIndex]=%.2f  m_totalMargin[nIndex]=%.2f margin=%.2f  "
              "leftMoney=%.2f\r\n",
              env.totalMoney, env.totalMargin, m, leftMoney);
          return BK_NO_FUNDS;
        }
      }
      v.strCodeChName = info.strInstrumentNameCh;
    } else if (IsClosing(d)) {
      const auto it = env.positions.find(v.strCode);
      if (it == env.positions.end()) return BK_NO_POSITION;
      // An entry is usable only with both sides, long at index 0 and short at 1; AddPositionToMap
      // can leave an empty one behind.
      if (it->second.size() != 2) return BK_NO_ENOUGH_POSITION;
      const PositionClass& side = it->second[d == DIR_LONG_CLOSE ? 0 : 1];
      Log("AddData", "可用手数canUseVol=%d 平仓手数tradeVar.vol=%d\r\n\r\n", side.canUseVol, v.vol);
      v.strCodeChName = info.strInstrumentNameCh;
      // canUseVol is net of closes already reserved: with 5 held and 3 reserved, a close of 3 is
      // refused.
      if (side.canUseVol < v.vol) return BK_NO_ENOUGH_POSITION;
    }
    TradeListClass o(v);
    TimeValue t = 0;
    if (!m_services.lastQuoteTime || !m_services.lastQuoteTime(v.strCode, t)) t = Time_GetNow();
    o.orderTime = t;
    o.strOrderTime = Time_TimeToString(t, 6);
    v.orderRef = o.orderRef = env.orderRef;
    v.strGuid = o.strGuid;
    // Copied again at this point so that the stored request carries the orderRef and GUID set just
    // above.
    o.m_tradeVar = v;
    o.tradeStatus = v.tradeListType != 0 ? ST_FILED_BY_ID : ST_FILED;
    env.orders.push_back(o);
    if (v.conditionType == kPlainOrder || v.conditionType == kReverseOrder) CalCanUseVol(e, v.strCode, o, false);
    const int i = static_cast<int>(env.orders.size()) - 1;
    env.allOrders[o.orderRef] = i;
    env.workingOrders[o.orderRef] = i;
    if (v.tradeListType != 0) env.byGuid[o.strGuid] = i;
    env.orderRef += 1;
    if (v.drawOrderType != HANG_NOTYPE && (v.conditionType == 0 || v.conditionType == 1))
      m_drawOrderMap[Str_Format("%s_%d", v.strCode.c_str(), d)].insert(v.strGuid);
    Log("AddData", "单子建立成功  tradeVar.orderRef=%d \r\n", v.orderRef);
    return BK_OK;
  }();
  MarkChanged(false);
  if (result != BK_OK) SetResult(v, result);
  Log("AddData", "AddData End\r\n");
  return result;
}

// Reserves (add false) or returns (add true) the full OrderVolume of a closing order; opening
// orders are ignored. With 5 closable, filing a close of 2 leaves 3, and cancelling it restores 5.
// A closing fill does not come through here, so settlement lowers only vol.
void TradeListManager::CalCanUseVol(int e, const std::string& code, const TradeListClass& o, bool add) {
  const int d = o.m_tradeVar.tradeDirection;
  if (!IsEnv(e) || !IsClosing(d)) return;
  std::lock_guard lock(m_listLock);
  auto& pair = m_env[static_cast<size_t>(e)].positions[code];
  if (pair.size() != 2) return;
  PositionClass& side = pair[d == DIR_LONG_CLOSE ? 0 : 1];
  side.canUseVol += add ? o.OrderVolume : -o.OrderVolume;
  Log("CalCanUseVol", "当前可用手数pc.canUseVol =%d tlc.OrderVolume=%d   \r\n", side.canUseVol, o.OrderVolume);
}

// Applies report r to the stored order with the same orderRef, acting on ST_ENTRUSTED and
// ST_TRADED. A status the order already has is skipped, so a repeated report after the full fill
// books nothing, yet it still raises the flags and returns true. False means no such environment
// or order.
bool TradeListManager::ModifyData(int e, const TradeListClass& r) {
  Log("ModifyData", "合约=%s orderref=%d tradeListClass.tradeStatus=%s 下单量=%d 成交量=%d \r\n\r\n",
      r.strCode.c_str(), r.orderRef, r.tradeStatus == ST_ENTRUSTED ? "委托" : "成交", r.OrderVolume,
      r.TradedVolume);
  if (!IsEnv(e)) return false;
  std::lock_guard lock(m_listLock);
  Env& env = m_env[static_cast<size_t>(e)];
  if (env.orders.empty()) return false;
  const auto found = env.allOrders.find(r.orderRef);
  if (found == env.allOrders.end()) {
    Log("ModifyData", "没有此orderref=%d , tradeListClass.tradeStatus=%d\r\n\r\n", r.orderRef, r.tradeStatus);
    return false;
  }
  const int index = found->second;
  TradeListClass& o = env.orders[static_cast<size_t>(index)];
  if (r.tradeStatus == ST_ENTRUSTED && o.tradeStatus != ST_ENTRUSTED) {
    o.strReportNo = r.strReportNo;
    o.m_tradeVar.tradeDirection = r.m_tradeVar.tradeDirection;
    o.entrustTime = r.entrustTime;
    o.strEntrustTime = r.strEntrustTime;
    o.bCloseToday = r.bCloseToday;
    // The times are compared as text, which matches time order only while both use the same
    // fixed-width layout.
    if (o.strOrderTime < o.strEntrustTime) {
      o.orderTime = o.entrustTime;
      o.strOrderTime = o.strEntrustTime;
    }
    o.m_tradeVar.price = r.m_tradeVar.price;
    env.byGuid.erase(o.strGuid);
    env.workingOrders[r.orderRef] = index;
    SetStatus(env, index, ST_ENTRUSTED);
    PlaySound(2);
    RecalcMargin(e);
  } else if (r.tradeStatus == ST_TRADED && o.tradeStatus != ST_TRADED) {
    Log("ModifyData", "成交时间  合约=%s   价格=%.2f  委托时间=%s  成交时间=%s orderref=%d\r\n\r\n", o.strCode.c_str(),
        r.price, o.strEntrustTime.c_str(), r.strTradeTime.c_str(), r.orderRef);
    o.strTradeNo = r.strTradeNo;
    o.strTradeTime = r.strTradeTime;
    o.price = r.price;
    o.openPrice = r.openPrice;
    // Traded volume adds up over reports, while the surplus is replaced by the figure in r. An
    // order for 5 filled with 2 and then 3 goes to 2 traded, 3 left, part traded, and then to 5,
    // 0, traded.
    o.TradedVolume += r.TradedVolume;
    o.SurplusVolume = r.SurplusVolume;
    SetStatus(env, index, r.SurplusVolume == 0 ? ST_TRADED : ST_PART_TRADED);

    // Price, volume and trade number come from the report, contract and order times from the
    // order. The GUID is that of r, not of the order.
    TradeListClass f = r;
    f.m_tradeVar = o.m_tradeVar;
    f.strReportNo = o.strReportNo;
    f.strCode = o.strCode;
    f.orderTime = o.orderTime;
    f.strOrderTime = o.strOrderTime;
    f.entrustTime = o.entrustTime;
    f.strEntrustTime = o.strEntrustTime;
    f.bOpenedToday = o.bOpenedToday;
    f.policyId = o.policyId;
    f.strMemo = o.strMemo;
    InstrumentDetailInfo info;
    if (!m_services.contracts->GetCodeInfo(f.strCode, info)) {
      Log("ModifyData", "合约不存在\r\n\r\n");
    } else {
      const double turnover = f.TradedVolume * info.dOnePriceMoney * f.price;
      if (IsOpening(f.m_tradeVar.tradeDirection))
        f.dCommision = CalOpenCommision(e, f.strCode, f.TradedVolume, &f.qrxCommision, turnover);
      else
        f.dCommision =
            CalCloseCommision(e, f.strCode, f.TradedVolume, o.bCloseToday != 0, &f.qrxCommision, turnover);
      env.totalCommision += f.dCommision;
      env.fills.push_back(f);
      const int fillIndex = static_cast<int>(env.fills.size()) - 1;
      // The fill is stored first because settlement records opening fills by their index in
      // env.fills and later reduces them there.
      AddPositionToMap(e, env.fills.back(), fillIndex);
      if (m_services.saveTrade) m_services.saveTrade(env.fills.back());
      PlaySound(3);
    }
    env.workingOrders.erase(r.orderRef);
    // Runs after settlement so that it sees the changed position and order status.
    RecalcMargin(e);
    Log("ModifyData", "交易成功 tradeListClass.OrderRef=%d!!!! m_totalCommision[nIndex]=%.2f\r\n\r\n", r.orderRef,
        env.totalCommision);
  }
  MarkChanged(true);
  return true;
}

bool TradeListManager::OnEntrust(int orderRef, const std::string& strReportNo, const std::string& strEntrustTime,
                                 int direction, double price) {
  TradeListClass r;
  r.tradeStatus = ST_ENTRUSTED;
  r.orderRef = orderRef;
  r.strReportNo = strReportNo;
  r.strEntrustTime = strEntrustTime;
  r.entrustTime = Time_GetNow();
  r.m_tradeVar.tradeDirection = direction;
  r.m_tradeVar.price = price;
  r.bCloseToday = 0;
  return ModifyData(CurrentEnv(), r);
}

// Builds a trade report for one fill. The lock spans both reading the surplus and applying the
// report; otherwise two fills of one order could subtract from the same figure.
bool TradeListManager::CreateTradeId(double price, int orderRef, int tradedVolume, const std::string& strTradeTime,
                                     const std::string& strTradeNo, double openPrice) {
  const int e = CurrentEnv();
  if (!IsEnv(e)) return false;
  std::lock_guard lock(m_listLock);
  TradeListClass r;
  r.tradeStatus = ST_TRADED;
  r.orderRef = orderRef;
  r.price = price;
  r.openPrice = openPrice;
  r.TradedVolume = tradedVolume;
  r.strTradeTime = strTradeTime;
  r.strTradeNo = strTradeNo;
  const Env& env = m_env[static_cast<size_t>(e)];
  if (const auto it = env.allOrders.find(orderRef); it != env.allOrders.end()) {
    const TradeListClass& o = env.orders[static_cast<size_t>(it->second)];
    r.OrderVolume = o.OrderVolume;
    // Held at zero or above: a fill of 2 against a surplus of 1 gives 0, which ModifyData books as
    // fully traded.
    r.SurplusVolume = std::max(0, o.SurplusVolume - tradedVolume);
  }
  Log("CreateTradeId", "******************添加数据到成交单********************openPrice=%.2f\r\n", openPrice);
  return ModifyData(e, r);
}

// Does nothing for a reference that is not working. The status must change before RecalcMargin
// runs, or the order would still tie up margin.
void TradeListManager::OrderCancel(int orderRef) {
  const int e = CurrentEnv();
  if (!IsEnv(e)) return;
  std::lock_guard lock(m_listLock);
  Env& env = m_env[static_cast<size_t>(e)];
  const auto it = env.workingOrders.find(orderRef);
  if (env.orders.empty() || it == env.workingOrders.end()) return;
  const int index = it->second;
  TradeListClass& o = env.orders[static_cast<size_t>(index)];
  o.CancelVolume += o.SurplusVolume;
  SetStatus(env, index, ST_CANCELLED);
  // A cancelled order no longer works: a second cancel must not give its
  // volume back twice.
  env.workingOrders.erase(it);
  Log("OrderCancel", "撤单 tlc.orderRef=%d tlc.tradeStatus=%d nListIndex=%d\r\n", orderRef, o.tradeStatus, index);
  RecalcMargin(e);
  CalCanUseVol(e, o.strCode, o, true);
  MarkChanged(false);
}

void TradeListManager::SetCancelVol(int orderRef) {
  const int e = CurrentEnv();
  if (!IsEnv(e)) return;
  std::lock_guard lock(m_listLock);
  Env& env = m_env[static_cast<size_t>(e)];
  const auto it = env.workingOrders.find(orderRef);
  if (it == env.workingOrders.end()) return;
  TradeListClass& o = env.orders[static_cast<size_t>(it->second)];
  o.CancelVolume += o.SurplusVolume;
}

bool TradeListManager::SetCancelState(int orderRef, int state) {
  const int e = CurrentEnv();
  if (!IsEnv(e)) return false;
  std::lock_guard lock(m_listLock);
  Env& env = m_env[static_cast<size_t>(e)];
  const auto it = env.allOrders.find(orderRef);
  if (it == env.allOrders.end()) return false;
  env.orders[static_cast<size_t>(it->second)].nCancelState = state;
  return true;
}

// An orderRef of -1 switches to the GUID search, which covers orders filed with a tradeListType
// and not yet entrusted. The result is a copy, so changes to it do not reach the book.
std::optional<TradeListClass> TradeListManager::GetTradeListObj(int e, int orderRef,
                                                                const std::string& strGuid) const {
  if (!IsEnv(e)) return std::nullopt;
  std::lock_guard lock(m_listLock);
  const Env& env = m_env[static_cast<size_t>(e)];
  if (orderRef != -1) {
    const auto it = env.allOrders.find(orderRef);
    if (it == env.allOrders.end()) return std::nullopt;
    return env.orders[static_cast<size_t>(it->second)];
  }
  const auto it = env.byGuid.find(strGuid);
  if (it == env.byGuid.end()) return std::nullopt;
  return env.orders[static_cast<size_t>(it->second)];
}

int TradeListManager::GetCancelState(int orderRef) const {
  const auto o = GetTradeListObj(CurrentEnv(), orderRef, {});
  return o ? o->nCancelState : 0;
}

// Appends long and then short to list without clearing it; a contract without a full pair adds
// nothing.
void TradeListManager::ReadCodePositionData(int e, const std::string& code, std::vector<PositionClass>& list) const {
  if (!IsEnv(e)) return;
  std::lock_guard lock(m_listLock);
  const auto& positions = m_env[static_cast<size_t>(e)].positions;
  if (const auto it = positions.find(code); it != positions.end() && it->second.size() == 2)
    list.insert(list.end(), it->second.begin(), it->second.end());
}

int TradeListManager::QueryCodePositionData(const std::string& code, int direction) const {
  std::vector<PositionClass> pair;
  ReadCodePositionData(CurrentEnv(), code, pair);
  if (pair.size() != 2) return 0;
  if (direction == DIR_LONG_CLOSE) return pair[0].canUseVol;
  if (direction == DIR_SHORT_CLOSE) return pair[1].canUseVol;
  if (direction == 0) return pair[0].canUseVol + pair[1].canUseVol;
  return 0;
}

// The real environment reports the CloseProfit last stored by SetRealAccount; the others use the
// profit this book has settled, before commission.
double TradeListManager::GetMoney() const {
  const int e = CurrentEnv();
  if (!IsEnv(e)) return 0;
  std::lock_guard lock(m_listLock);
  if (e == ENV_REAL) return m_realAccount.CloseProfit;
  return m_env[static_cast<size_t>(e)].closeProfit;
}

// Slots 0 and 2 must both be ready; no other slot has a say.
bool TradeListManager::IsPositionReady() const {
  std::lock_guard lock(m_listLock);
  return m_positionReady[0] && m_positionReady[2];
}

void TradeListManager::SetPositionReady(int e, bool ready) {
  if (!IsEnv(e)) return;
  std::lock_guard lock(m_listLock);
  m_positionReady[static_cast<size_t>(e)] = ready;
}

// Replaces the whole book, so orders, fills, positions and money go together and no index is left
// pointing into a cleared list.
void TradeListManager::ClearEnvData(int e) {
  if (e < 0 || e >= kEnvCount) return;
  Log("TradeListManager::ClearEnvData", "清除所有的列表数据和条件单 m_tradeListClassVec[nIndex].clear()");
  std::lock_guard lock(m_listLock);
  m_env[static_cast<std::size_t>(e)] = Env{};
  m_positionReady[static_cast<std::size_t>(e)] = false;
  MarkChanged(true);
}

// Empties the order list together with the indexes that point into it; clearing only some would
// leave indices past its end. orderRef can restart at 1 because allOrders is empty again. Fills,
// positions and money stay, unlike in ClearEnvData.
void TradeListManager::Reset() {
  std::lock_guard lock(m_listLock);
  m_positionReady = {};
  for (Env& env : m_env) {
    env.orders.clear();
    env.allOrders.clear();
    env.byGuid.clear();
    env.workingOrders.clear();
    env.marginOrders.clear();
    env.orderRef = 1;
  }
}

void TradeListManager::SetMoney(int e, double totalMoney, double preMoney, double dynamicProfit) {
  if (!IsEnv(e)) return;
  std::lock_guard lock(m_listLock);
  Env& env = m_env[static_cast<size_t>(e)];
  env.totalMoney = totalMoney;
  env.preMoney = preMoney;
  env.dynamicProfit = dynamicProfit;
}

void TradeListManager::SetRealAccount(const TradeAccountInfo& account) {
  std::lock_guard lock(m_listLock);
  m_realAccount = account;
}

TradeAccountInfo TradeListManager::RealAccount() const {
  std::lock_guard lock(m_listLock);
  return m_realAccount;
}

void TradeListManager::SetCommissionRate(const InstrumentRateInfo& rate) {
  std::lock_guard lock(m_ratesLock);
  m_commissionRates[rate.strCode] = rate;
}

void TradeListManager::SetMarginRate(const InstrumentRateInfo& rate) {
  std::lock_guard lock(m_ratesLock);
  m_marginRates[rate.strCode] = rate;
}

// Looks up the full code first and then its prefix. A prefix hit is stored under the full code, so
// the next call finds it at once. With no rate the result has an empty strCode, which callers
// test. The prefix is fetched before locking, so m_ratesLock is not held during that call.
InstrumentRateInfo TradeListManager::GetCodeCommission(const std::string& code) const {
  const std::string prefix = m_services.contracts->GetCodePrefix(code);
  std::lock_guard lock(m_ratesLock);
  if (const auto it = m_commissionRates.find(code); it != m_commissionRates.end()) return it->second;
  if (const auto it = m_commissionRates.find(prefix); it != m_commissionRates.end()) {
    InstrumentRateInfo rate = it->second;
    rate.strCode = code;
    m_commissionRates[code] = rate;
    return rate;
  }
  return {};
}

// Matches the exact code only, with no step to the prefix; an empty strCode means no rate.
InstrumentRateInfo TradeListManager::GetCodeMargin(const std::string& code) const {
  std::lock_guard lock(m_ratesLock);
  const auto it = m_marginRates.find(code);
  return it != m_marginRates.end() ? it->second : InstrumentRateInfo{};
}

TradeListManager::EnvTotals TradeListManager::Totals(int e) const {
  if (!IsEnv(e)) return {};
  std::lock_guard lock(m_listLock);
  const Env& env = m_env[static_cast<size_t>(e)];
  // The values follow the member order of EnvTotals, so a new total must go in the same place in
  // both.
  return {env.totalMoney,     env.preMoney,       env.dynamicProfit, env.closeProfit,
          env.totalMargin,    env.totalCtpMargin, env.totalCommision, env.orderRef};
}

std::vector<TradeListClass> TradeListManager::Orders(int e) const {
  if (!IsEnv(e)) return {};
  std::lock_guard lock(m_listLock);
  return m_env[static_cast<size_t>(e)].orders;
}

// The TradedVolume of an opening fill is what is still open, since MatchClose lowers it with each
// close.
std::vector<TradeListClass> TradeListManager::Fills(int e) const {
  if (!IsEnv(e)) return {};
  std::lock_guard lock(m_listLock);
  return m_env[static_cast<size_t>(e)].fills;
}

std::map<std::string, std::vector<PositionClass>> TradeListManager::Positions(int e) const {
  if (!IsEnv(e)) return {};
  std::lock_guard lock(m_listLock);
  return m_env[static_cast<size_t>(e)].positions;
}

std::map<std::string, ContractTradeStats> TradeListManager::Stats(int e) const {
  if (!IsEnv(e)) return {};
  std::lock_guard lock(m_listLock);
  return m_env[static_cast<size_t>(e)].stats;
}

std::vector<std::pair<double, TimeValue>> TradeListManager::CloseEquity() const {
  std::lock_guard lock(m_listLock);
  return m_closeEquity;
}

std::set<std::string> TradeListManager::DrawOrders(const std::string& code, int direction) const {
  std::lock_guard lock(m_listLock);
  // The key must have the same form as in AddData, contract and direction joined by an underscore.
  const auto it = m_drawOrderMap.find(Str_Format("%s_%d", code.c_str(), direction));
  return it != m_drawOrderMap.end() ? it->second : std::set<std::string>{};
}

int TradeListManager::WorkingOrderCount(int e) const {
  if (!IsEnv(e)) return 0;
  std::lock_guard lock(m_listLock);
  return static_cast<int>(m_env[static_cast<size_t>(e)].workingOrders.size());
}

}  // namespace bookkeeping
