// The store of the account's working orders (entrusts): one list of order
// acknowledgements per strategy, for the strategies' own order queries, and
// one table of all working orders by broker order number, for the order list,
// the freeze rule of the position book and the automatic cancel.
//
// Every operation takes the store's own lock for its whole duration.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory_resource>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tradeapi/records.h"

class EntrustClass {
 public:
  // Appends the acknowledgement to the strategy's list and records the order
  // as working under its broker order number, for that strategy (the notice
  // of an order filled in full joins only an order still listed). Returns 0.
  int AddEntrust(std::int32_t policyId, const TradeRspMsg& reply);
  // The working orders of an order query: each inserted or replaced by its
  // broker order number.
  void LoadEntrusts(const std::vector<EntrustData>& orders);
  // Removes the first acknowledgement with this order number from the list of
  // the strategy the order belongs to.
  void RemovePolicyEntrust(const std::string& reportNo);
  // Acknowledgements in the strategy's list (0 when it has none).
  int CountPolicyEntrusts(std::int32_t policyId) const;
  // Replaces `out` by a copy of the strategy's list and returns its length; 0,
  // `out` untouched, when the strategy has no list.
  int GetPolicyEntrusts(std::int32_t policyId, std::vector<TradeRspMsg>& out) const;
  // Appends copies of all working orders in order-number order. Returns 0.
  int GetAllEntrusts(std::vector<EntrustData>& out) const;
  // True when the order number is among the working orders.
  bool HasEntrust(const std::string& reportNo) const;
  // True when no order is working.
  bool IsEmpty() const;
  // A cancel confirmation (11) or a fill (9) of a working order: the cancel,
  // and the fill that leaves nothing working, remove it.
  void HandleEntrustData(const TradeRspMsg& reply);
  // Empties the lists and the tables.
  void Clear();

 private:
  mutable std::mutex m_lock;
  // The tables' entries come from here: every order adds one to each, so
  // freed entries are kept for the next orders instead of going back to the
  // heap (Clear gives the memory back).
  std::pmr::unsynchronized_pool_resource m_pool;
  // A strategy's list only grows (apart from removals by number): kept in
  // pieces, so growing it never moves the acknowledgements it holds.
  std::map<std::int32_t, std::deque<TradeRspMsg>> m_policyEntrusts;
  // Hashed by order number (the order list, which reads them in number
  // order, sorts its copy).
  std::pmr::unordered_map<std::string, std::int32_t> m_orderPolicies{&m_pool};
  std::pmr::unordered_map<std::string, EntrustData> m_entrusts{&m_pool};
};
