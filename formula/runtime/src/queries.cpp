// Account, quote and contract queries: the host answers in live runs, the
// book and the latest tick and bars of data source 0 answer otherwise.
#include "formula/formula.h"

namespace {
// Decides for each query who answers: the host, if the run is on real data and a host is set, or
// otherwise the object's own state. Account queries then read the position counts and average
// prices kept in the object. Quote queries read the latest tick of data source 0 and use its bars
// where the tick holds zero or an older index is asked for. Contract queries skip this choice and
// read the instrument details of data source 0 in both cases.
bool Live(const FormulaBase& f) { return f.m_handleDatahrType == REAL_DATA && f.m_SysFunPtr != nullptr; }
}  // namespace

// Defines a whole member function, so LocalAnswer may name members directly and is evaluated only
// when the run is not live. The int parameter is unnamed and ignored. Name must also exist on the
// host interface with the same spelling.
#define FORMULA_ACCOUNT_QUERY(Name, LocalAnswer)                                            \
  Numeric FormulaBase::Name(int) {                                                          \
    if (Live(*this)) return m_SysFunPtr->Name(Data(0).m_Exchange_Code, static_cast<int>(m_PolicyId)); \
    return (LocalAnswer);                                                                   \
  }

// In local runs the "Today" queries below return the same counts as the plain ones.
FORMULA_ACCOUNT_QUERY(A_TotalPosition, m_logicPositionLongCount + m_logicPositionShortCount)
FORMULA_ACCOUNT_QUERY(A_BuyPosition, m_logicPositionLongCount)
FORMULA_ACCOUNT_QUERY(A_SellPosition, m_logicPositionShortCount)
FORMULA_ACCOUNT_QUERY(A_TodayBuyPosition, m_logicPositionLongCount)
FORMULA_ACCOUNT_QUERY(A_TodaySellPosition, m_logicPositionShortCount)
FORMULA_ACCOUNT_QUERY(A_BuyAvgPrice, m_dModalLongPositionAvgPrice)
FORMULA_ACCOUNT_QUERY(A_SellAvgPrice, m_dModalShortPositionAvgPrice)
#undef FORMULA_ACCOUNT_QUERY

Numeric FormulaBase::Q_AskPrice(const std::string& strCode, int nIndex) {
  if (Live(*this)) return m_SysFunPtr->Q_AskPrice(strCode, nIndex);
  const FormulaDataFunClass& d = Data(0);
  // Both sides of the tick must be set: with a sell price of 101 and a buy price of 0, the answer
  // is Close(0). The code in strCode plays no part here.
  if (d.m_tv.sellPrice == 0 || d.m_tv.buyPrice == 0 || nIndex != 0) return d.Close(nIndex);
  return d.m_tv.sellPrice;
}

Numeric FormulaBase::Q_BidPrice(const std::string& strCode, int nIndex) {
  if (Live(*this)) return m_SysFunPtr->Q_BidPrice(strCode, nIndex);
  const FormulaDataFunClass& d = Data(0);
  // The same condition as in Q_AskPrice, so ask and bid switch to the close together.
  if (d.m_tv.sellPrice == 0 || d.m_tv.buyPrice == 0 || nIndex != 0) return d.Close(nIndex);
  return d.m_tv.buyPrice;
}

Numeric FormulaBase::Q_Last(const std::string& strCode) {
  if (Live(*this)) return m_SysFunPtr->Q_Last(strCode, 0);
  const FormulaDataFunClass& d = Data(0);
  // A zero tick price counts as not set and gives way to the close of the current bar.
  return d.m_tv.close != 0 ? d.m_tv.close : d.Close(0);
}

Numeric FormulaBase::Q_LastVol(const std::string& strCode) {
  if (Live(*this)) return m_SysFunPtr->Q_LastVol(strCode, 0);
  const FormulaDataFunClass& d = Data(0);
  return d.m_tv.volume != 0 ? d.m_tv.volume : d.Vol(0);
}

Numeric FormulaBase::Q_AskVol(const std::string& strCode, int nIndex) {
  if (Live(*this)) return m_SysFunPtr->Q_AskVol(strCode, nIndex);
  const FormulaDataFunClass& d = Data(0);
  // Unlike the prices, each volume looks only at its own side of the tick.
  if (d.m_tv.sellVolume == 0 || nIndex != 0) return d.Vol(nIndex);
  return d.m_tv.sellVolume;
}

Numeric FormulaBase::Q_BidVol(const std::string& strCode, int nIndex) {
  if (Live(*this)) return m_SysFunPtr->Q_BidVol(strCode, nIndex);
  const FormulaDataFunClass& d = Data(0);
  if (d.m_tv.buyVolume == 0 || nIndex != 0) return d.Vol(nIndex);
  return d.m_tv.buyVolume;
}

Integer FormulaBase::MinMove() { return Data(0).m_instrumentDetailInfo.nMinMove; }
Numeric FormulaBase::PriceScale() { return Data(0).m_instrumentDetailInfo.dPriceScale; }
// Price step as units times scale: 5 units at a scale of 0.01 give 0.05.
Numeric FormulaBase::OneJump() { return MinMove() * PriceScale(); }
