// The two sources of contract facts: the market data's contract service and a
// fixed table.
#include "reports/contract_facts.h"

#include "formula/public.h"
#include "marketdata/contracts.h"

double MarketContractFacts::OpenCommission(const std::string& code, double price, int lots) const {
  return CFuturesInstrumentInfo::CalOpenCommision(code, price, lots);
}

double MarketContractFacts::CloseCommission(const std::string& code, double price, int lots) const {
  return CFuturesInstrumentInfo::CalCloseCommision(code, price, lots);
}

double MarketContractFacts::Margin(const std::string& code, double price, int lots) const {
  return CFuturesInstrumentInfo::CalMargin(code, price, lots);
}

ContractTerms MarketContractFacts::Terms(const std::string& code) const {
  // A fresh record: an unknown contract leaves it as constructed, and the
  // figures of a contract nobody knows are 0.
  InstrumentDetailInfo info;
  info.dMargin = 0;
  CFuturesInstrumentInfo::GetCodeInfo(code, info);
  ContractTerms terms;
  terms.onePriceMoney = info.dOnePriceMoney;
  terms.priceDecimals = info.nReserveNum;
  terms.minChange = info.dMinChange;
  terms.marginRate = info.dMargin;
  return terms;
}

void ContractFactsTable::Add(const std::string& code, const ContractTerms& terms, const Fees& fees) {
  m_entries[code] = Entry{terms, fees};
}

const ContractFactsTable::Entry* ContractFactsTable::Find(const std::string& code) const {
  const auto it = m_entries.find(code);
  return it == m_entries.end() ? nullptr : &it->second;
}

double ContractFactsTable::OpenCommission(const std::string& code, double price, int lots) const {
  const Entry* e = Find(code);
  if (!e) return 0;
  return lots * e->fees.openPerLot + price * lots * e->terms.onePriceMoney * e->fees.openRate;
}

double ContractFactsTable::CloseCommission(const std::string& code, double price, int lots) const {
  const Entry* e = Find(code);
  if (!e) return 0;
  return lots * e->fees.closePerLot + price * lots * e->terms.onePriceMoney * e->fees.closeRate;
}

double ContractFactsTable::Margin(const std::string& code, double price, int lots) const {
  const Entry* e = Find(code);
  return e ? price * lots * e->terms.onePriceMoney * e->terms.marginRate : 0;
}

ContractTerms ContractFactsTable::Terms(const std::string& code) const {
  const Entry* e = Find(code);
  return e ? e->terms : ContractTerms{};
}
