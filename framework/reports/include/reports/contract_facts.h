// What the back-test figures need to know of a contract: its commissions,
// its margin and a few terms (money per price point, price decimals, tick
// size, margin rate). The programs answer from the market data's contract
// service (`MarketContractFacts`); tests, benchmarks and tools answer from a
// table (`ContractFactsTable`).
#pragma once

#include <map>
#include <string>
#include <vector>

struct ContractTerms {
  double onePriceMoney = 0;  // money of a price change of 1 for one lot
  int priceDecimals = 0;     // decimals a price is shown with
  double minChange = 0;      // tick size
  double marginRate = 0;     // margin as a share of the turnover
};

class ContractFacts {
 public:
  virtual ~ContractFacts() = default;
  // Commissions of opening or closing `lots` at `price`.
  virtual double OpenCommission(const std::string& code, double price, int lots) const = 0;
  virtual double CloseCommission(const std::string& code, double price, int lots) const = 0;
  // Margin of `lots` at `price`.
  virtual double Margin(const std::string& code, double price, int lots) const = 0;
  // The contract's terms; all 0 for a contract the source does not know.
  virtual ContractTerms Terms(const std::string& code) const = 0;
};

// The contract service of the market data (`CFuturesInstrumentInfo`).
class MarketContractFacts final : public ContractFacts {
 public:
  double OpenCommission(const std::string& code, double price, int lots) const override;
  double CloseCommission(const std::string& code, double price, int lots) const override;
  double Margin(const std::string& code, double price, int lots) const override;
  ContractTerms Terms(const std::string& code) const override;
};

// The contract service's facts of a few contracts, asked once when it is
// made and kept: the figures of one finished run ask them for every fill, and
// each question to the service copies the whole contract record and its fee
// schedule. Answers as MarketContractFacts did when it was made; a contract
// not in `codes` is asked of the service each time. Made on any thread; read
// from any number of threads at once (nothing changes after the constructor).
class SnapshotContractFacts final : public ContractFacts {
 public:
  explicit SnapshotContractFacts(const std::vector<std::string>& codes);
  ~SnapshotContractFacts() override;
  SnapshotContractFacts(const SnapshotContractFacts&) = delete;
  SnapshotContractFacts& operator=(const SnapshotContractFacts&) = delete;

  double OpenCommission(const std::string& code, double price, int lots) const override;
  double CloseCommission(const std::string& code, double price, int lots) const override;
  double Margin(const std::string& code, double price, int lots) const override;
  ContractTerms Terms(const std::string& code) const override;

 private:
  struct Entry;
  const Entry* Find(const std::string& code) const;
  std::vector<Entry> m_entries;
  MarketContractFacts m_service;
};

// A fixed table of contracts. A commission is `perLot` money per lot plus
// `rate` of the turnover (price x lots x money per price point); the margin is
// the turnover times the margin rate. An unknown contract costs nothing and has
// all terms 0.
class ContractFactsTable final : public ContractFacts {
 public:
  struct Fees {
    double openPerLot = 0;
    double openRate = 0;
    double closePerLot = 0;
    double closeRate = 0;
  };
  void Add(const std::string& code, const ContractTerms& terms, const Fees& fees);

  double OpenCommission(const std::string& code, double price, int lots) const override;
  double CloseCommission(const std::string& code, double price, int lots) const override;
  double Margin(const std::string& code, double price, int lots) const override;
  ContractTerms Terms(const std::string& code) const override;

 private:
  struct Entry {
    ContractTerms terms;
    Fees fees;
  };
  const Entry* Find(const std::string& code) const;
  std::map<std::string, Entry> m_entries;
};
