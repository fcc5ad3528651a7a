// The trading manager's commission and margin rates, the commission of a
// fill, and the paced query queue.
#include <algorithm>
#include <chrono>

#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "trading/policy_trade.h"
#include "trading/trade_record.h"
#include "trading/trade_env.h"

namespace {

TradeCommand QryCommand(int commandType, const std::string& code) {
  TradeCommand command;
  command.commandType = commandType;
  if (commandType == COMMAND_QRY_COMMISION || commandType == COMMAND_QRY_MARGIN) command.strCode = code;
  return command;
}

bool SameQuery(const TradeCommand& a, const TradeCommand& b) {
  return a.commandType == b.commandType && a.strCode == b.strCode;
}

}  // namespace

// ---- Rates ---------------------------------------------------------------------------

int CPolicyTradeClass::PushCommision(const InstrumentRateInfo& rate) {
  std::vector<FeeAwaitingRate> due;
  {
    std::lock_guard lock(m_rateLock);
    Log_Default("CPolicyTradeClass::PushCommision", "%s  手续费查询成功", rate.strCode.c_str());
    m_commisionMap[rate.strCode] = rate;
    // The fills listed without a rate that this one (the contract's or its product's) covers.
    if (!rate.strCode.empty()) {
      const auto covered = [&rate](const FeeAwaitingRate& f) {
        return f.fill.strCode == rate.strCode || f.product == rate.strCode;
      };
      for (const FeeAwaitingRate& f : m_feesAwaitingRate)
        if (covered(f)) due.push_back(f);
      m_feesAwaitingRate.erase(std::remove_if(m_feesAwaitingRate.begin(), m_feesAwaitingRate.end(), covered),
                               m_feesAwaitingRate.end());
    }
  }
  for (const FeeAwaitingRate& f : due) Trade_GetTradeRecord().SetFillCommission(f.record, CalCommision(f.fill));
  return 0;
}

int CPolicyTradeClass::PushMargin(const InstrumentRateInfo& rate) {
  std::lock_guard lock(m_rateLock);
  m_marginMap[rate.strCode] = rate;
  return 0;
}

InstrumentRateInfo CPolicyTradeClass::GetCommisionRate(const std::string& code) {
  const std::string prefix = CFuturesInstrumentInfo::GetCodePrefix(code);
  std::lock_guard lock(m_rateLock);
  if (const auto it = m_commisionMap.find(code); it != m_commisionMap.end()) return it->second;
  const auto product = m_commisionMap.find(prefix);
  if (product == m_commisionMap.end() || code.empty()) return {};
  // The contract inherits its product's rates from now on.
  InstrumentRateInfo own = product->second;
  own.strCode = code;
  m_commisionMap[code] = own;
  return own;
}

InstrumentRateInfo CPolicyTradeClass::GetMarginRate(const std::string& code) const {
  std::lock_guard lock(m_rateLock);
  const auto it = m_marginMap.find(code);
  return it == m_marginMap.end() ? InstrumentRateInfo() : it->second;
}

namespace {
// Whether `rates` holds a rate of the contract itself; the caller holds the rates' lock.
bool HoldsOwnRate(const std::map<std::string, InstrumentRateInfo>& rates, const std::string& code) {
  const auto it = rates.find(code);
  return it != rates.end() && !it->second.strCode.empty();
}
}  // namespace

bool CPolicyTradeClass::HasCommisionRate(const std::string& code) {
  {
    std::lock_guard lock(m_rateLock);
    if (HoldsOwnRate(m_commisionMap, code)) return true;
  }
  return !GetCommisionRate(code).strCode.empty();  // the product's, which the contract inherits
}

bool CPolicyTradeClass::HasMarginRate(const std::string& code) const {
  std::lock_guard lock(m_rateLock);
  return HoldsOwnRate(m_marginMap, code);
}

void CPolicyTradeClass::AwaitCommisionRate(const TradeRspMsg& fill, TradeFillRecord& record) {
  const std::string product = CFuturesInstrumentInfo::GetCodePrefix(fill.strCode);
  {
    std::lock_guard lock(m_rateLock);
    if (!HoldsOwnRate(m_commisionMap, fill.strCode) && !HoldsOwnRate(m_commisionMap, product)) {
      if (m_feesAwaitingRate.size() >= kFeesAwaitingRateLimit) m_feesAwaitingRate.pop_front();
      m_feesAwaitingRate.push_back({fill, record, product});
      return;
    }
  }
  record.dCommision = CalCommision(fill);
}

namespace {
// The latest real contract the calling thread found with both of its own
// rates, and the serial of the book it asked (0: none yet).
struct HeldRates {
  std::uint64_t book = 0;
  std::string code;
};
thread_local HeldRates t_heldRates;
}  // namespace

void CPolicyTradeClass::EnsureRates(const std::string& code) {
  // Every order asks: the contract of this thread's latest order asks no lock.
  HeldRates& held = t_heldRates;
  if (held.book == m_rateSerial && held.code == code) return;
  const std::string real = CFuturesInstrumentInfo::ToOriginalCode(code);
  if (real.empty()) return;
  // Every order asks: both kinds are looked up under one lock, no rate copied.
  bool commission;
  bool margin;
  {
    std::lock_guard lock(m_rateLock);
    commission = HoldsOwnRate(m_commisionMap, real);
    margin = HoldsOwnRate(m_marginMap, real);
  }
  if (!commission) commission = !GetCommisionRate(real).strCode.empty();  // the product's, which the contract inherits
  // Only a real contract's code is remembered: an alias is asked anew each
  // time, as the contract it names may change.
  if (commission && margin && real == code && CFuturesInstrumentInfo::IsOriginalCode(code)) {
    held.book = m_rateSerial;
    held.code = real;
  }
  // One waiting query per kind and contract, however many orders ask before it leaves.
  if (!commission) m_qryQueue.PushUnless(QryCommand(COMMAND_QRY_COMMISION, real), SameQuery);
  if (!margin) m_qryQueue.PushUnless(QryCommand(COMMAND_QRY_MARGIN, real), SameQuery);
}

std::string CPolicyTradeClass::CalCommision(const TradeRspMsg& fill) {
  const char* fn = "CPolicyTradeClass::CalCommision";
  const int lots = fill.realTradeVolume;
  const double price = fill.tradePrice;
  const bool opening = fill.direction == 1 || fill.direction == 3;
  const InstrumentRateInfo rate = GetCommisionRate(fill.strCode);
  double commission = 0;
  if (!rate.strCode.empty()) {
    InstrumentConfigInfo info;
    g_pInstrumentClass->GetInstrumentInfo(fill.strCode, info);
    const double turnover = lots * price * info.nVolumeMultiple;
    Log_Default(fn,
                "计算手续费 合约=%s 价格=%.2f 手数=%d dTotalMoney=%.2f OpenRatioByMoney=%.2f  "
                "OpenRatioByVolume=%.2f CloseTodayRatioByVolume=%.2f CloseRatioByVolume=%.2f "
                "CloseTodayRatioByMoney=%.2f  CloseRatioByMoney=%.2f",
                fill.strCode.c_str(), price, lots, turnover, rate.OpenRatioByMoney, rate.OpenRatioByVolume,
                rate.CloseTodayRatioByVolume, rate.CloseRatioByVolume, rate.CloseTodayRatioByMoney,
                rate.CloseRatioByMoney);
    if (opening)
      commission = lots * rate.OpenRatioByVolume + rate.OpenRatioByMoney * turnover;
    else if (fill.isCloseToday)
      commission = lots * rate.CloseTodayRatioByVolume + rate.CloseTodayRatioByMoney * turnover;
    else
      commission = lots * rate.CloseRatioByVolume + rate.CloseRatioByMoney * turnover;
  } else {
    Log_Default(fn, "合约strCode=%s CTP手续费不存在,使用本地手续费计算", fill.strCode.c_str());
    if (tradeEnv == ENV_HIS_SIM)
      commission = opening ? CFuturesInstrumentInfo::CalOpenCommision(fill.strCode, price, lots)
                           : CFuturesInstrumentInfo::CalCloseCommision(fill.strCode, price, lots);
  }
  Log_Default(fn, "计算手续费 手续费=%.2f", commission);
  return Str_DoubleToString(2, commission);
}

// ---- Query queue ------------------------------------------------------------------------

void CPolicyTradeClass::PushQryCommand(int commandType, const std::string& code) {
  m_qryQueue.Push(QryCommand(commandType, code));
}

void CPolicyTradeClass::PushQryCommand(TradeCommand command) { m_qryQueue.Push(std::move(command)); }

std::vector<TradeCommand> CPolicyTradeClass::GetQryCommands() const {
  const auto waiting = m_qryQueue.Snapshot();
  return {waiting.begin(), waiting.end()};
}

void CPolicyTradeClass::SetSteadyClock(TradeSteadyClock clock) { m_clock = std::move(clock); }

std::int64_t CPolicyTradeClass::NowMs() const {
  if (m_clock) return m_clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CPolicyTradeClass::HandleQryCommand() {
  const std::int64_t now = NowMs();
  if (!m_lastQrySent) m_lastQrySent = now;
  // A query that is not due yet waits for a later pass: the message thread
  // books fills meanwhile.
  if (now - *m_lastQrySent < kQryCommandGapMs) return;
  TradeCommand command;
  TwoLevelQueue<TradeCommand>::Ticket ticket;
  if (!m_qryQueue.Pop(command, ticket)) return;
  TradeBaseClass* gateway = GetTradeObj();
  if (gateway && gateway->IsLogin() && gateway->SendCommand(command) == kGatewayQueryBusy) {
    m_qryQueue.PutBack(std::move(command), ticket);
    return;
  }
  if (command.commandType != COMMAND_QRY_ACCOUNT)
    Log_Default("CPolicyTradeClass::HandleQryCommand", "command.commandType=%d", command.commandType);
  m_lastQrySent = now;
}
