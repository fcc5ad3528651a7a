// The two sources of contract facts: the market data's contract service and a
// fixed table.
#include "reports/contract_facts.h"

#include "formula/public.h"
#include "marketdata/contracts.h"
#include "marketdata/fees.h"

// The contract code goes to the service on every call and nothing is kept here;
// SnapshotContractFacts is the variant that looks its listed codes up once.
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
  // Set before the lookup, so a lookup that leaves the record untouched yields a margin rate of 0
  // whatever the record's own default is.
  info.dMargin = 0;
  CFuturesInstrumentInfo::GetCodeInfo(code, info);
  ContractTerms terms;
  terms.onePriceMoney = info.dOnePriceMoney;
  terms.priceDecimals = info.nReserveNum;
  terms.minChange = info.dMinChange;
  terms.marginRate = info.dMargin;
  return terms;
}

// One contract's answers, asked exactly as MarketContractFacts asks them: the
// commissions and the margin from a fresh contract record, the terms from one
// whose margin rate starts at 0.
struct SnapshotContractFacts::Entry {
  std::string code;
  double onePriceMoney = 0;  // for the commissions
  FeeInfo fee;
  // Kept apart from `terms`: this rate comes from a record whose margin was not zeroed first, so
  // the two can differ when the lookup fills nothing in.
  double marginMoney = 0, marginRate = 0;  // for the margin
  ContractTerms terms;
};

// Asks the service for everything about the listed codes up front, so later questions about them
// need no contract lookup. Other codes still go to m_service at each call.
SnapshotContractFacts::SnapshotContractFacts(const std::vector<std::string>& codes) {
  for (const std::string& code : codes) {
    // A repeated code is stored once: A, B, A gives two entries.
    if (Find(code) != nullptr) continue;
    Entry e;
    e.code = code;
    {
      InstrumentDetailInfo info;
      CFuturesInstrumentInfo::GetCodeInfo(code, info);
      e.onePriceMoney = info.dOnePriceMoney;
      CFuturesInstrumentInfo::GetFeeInfo(code, e.fee);
    }
    {
      InstrumentDetailInfo info;
      CFuturesInstrumentInfo::GetCodeInfo(code, info);
      e.marginMoney = info.dOnePriceMoney;
      e.marginRate = info.dMargin;
    }
    e.terms = m_service.Terms(code);
    m_entries.push_back(std::move(e));
  }
}

// Defaulted here because Entry is complete only in this file, and destroying the stored entries
// needs the full type.
SnapshotContractFacts::~SnapshotContractFacts() = default;

// Linear search for the exact code; null sends the caller to m_service.
const SnapshotContractFacts::Entry* SnapshotContractFacts::Find(const std::string& code) const {
  for (const Entry& e : m_entries)
    if (e.code == code) return &e;
  return nullptr;
}

double SnapshotContractFacts::OpenCommission(const std::string& code, double price, int lots) const {
  const Entry* e = Find(code);
  return e ? CFuturesInstrumentInfo::CalOpenCommision(e->fee, e->onePriceMoney, price, lots)
           : m_service.OpenCommission(code, price, lots);
}

double SnapshotContractFacts::CloseCommission(const std::string& code, double price, int lots) const {
  const Entry* e = Find(code);
  return e ? CFuturesInstrumentInfo::CalCloseCommision(e->fee, e->onePriceMoney, price, lots)
           : m_service.CloseCommission(code, price, lots);
}

// Each floating-point product rounds, so regrouping the factors could change the last digits
// against MarketContractFacts.
double SnapshotContractFacts::Margin(const std::string& code, double price, int lots) const {
  const Entry* e = Find(code);
  // The turnover times the margin rate, in the contract service's order.
  return e ? e->marginMoney * price * lots * e->marginRate : m_service.Margin(code, price, lots);
}

ContractTerms SnapshotContractFacts::Terms(const std::string& code) const {
  const Entry* e = Find(code);
  return e ? e->terms : m_service.Terms(code);
}

// Adding a code again replaces both its terms and its fees.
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
  // A fixed part per lot plus a part of the turnover: 2 lots at 4000, 10 money per point, 1.5 per
  // lot and a rate of 0.0001 give 3 + 8 = 11.
  return lots * e->fees.openPerLot + price * lots * e->terms.onePriceMoney * e->fees.openRate;
}

double ContractFactsTable::CloseCommission(const std::string& code, double price, int lots) const {
  const Entry* e = Find(code);
  if (!e) return 0;
  return lots * e->fees.closePerLot + price * lots * e->terms.onePriceMoney * e->fees.closeRate;
}

double ContractFactsTable::Margin(const std::string& code, double price, int lots) const {
  const Entry* e = Find(code);
  // For example 2 lots at 3500 with 10 money per point and a rate of 0.1 need 7000; an unknown
  // code needs 0.
  return e ? price * lots * e->terms.onePriceMoney * e->terms.marginRate : 0;
}

// An unknown code gets default-constructed terms rather than an error, so a caller cannot tell it
// from an entry added with such terms.
ContractTerms ContractFactsTable::Terms(const std::string& code) const {
  const Entry* e = Find(code);
  return e ? e->terms : ContractTerms{};
}
