// The working-order store.
#include "trading/entrust.h"

#include <algorithm>

#include "foundation/log.h"

// Keeps the working orders by report number and, apart from them, each strategy's list of order
// replies; m_orderPolicies leads from a report number to its strategy. A repeated report number
// replaces the working order but adds another reply to the list. HandleEntrustData takes finished
// orders out of the working table only, while RemovePolicyEntrust shortens the strategy's list.
// Each method holds m_lock throughout, and readers get copies.
int EntrustClass::AddEntrust(std::int32_t policyId, const TradeRspMsg& reply) {
  std::lock_guard lock(m_lock);
  m_policyEntrusts[policyId].push_back(reply);
  m_orderPolicies.insert_or_assign(reply.strReportNo, policyId);
  // The notice of an order filled in full may come after the fill that took
  // it out of the working orders: it does not make the order work again.
  const bool allFilled = reply.orderStatus == '0';
  if (allFilled && m_entrusts.count(reply.strReportNo) == 0) return 0;
  m_entrusts.insert_or_assign(reply.strReportNo, EntrustData(reply));
  return 0;
}

// Merges into the table: an order with a known number is overwritten and the others stay. No
// strategy is noted for loaded orders.
void EntrustClass::LoadEntrusts(const std::vector<EntrustData>& orders) {
  std::lock_guard lock(m_lock);
  for (const EntrustData& e : orders) m_entrusts[e.strReportNo] = e;
}

void EntrustClass::RemovePolicyEntrust(const std::string& reportNo) {
  std::lock_guard lock(m_lock);
  const auto owner = m_orderPolicies.find(reportNo);
  if (owner == m_orderPolicies.end()) return;
  const auto list = m_policyEntrusts.find(owner->second);
  if (list == m_policyEntrusts.end()) return;
  auto& replies = list->second;
  for (auto it = replies.begin(); it != replies.end(); ++it) {
    if (it->strReportNo != reportNo) continue;
    // Only the first reply with this number goes. The erase invalidates the loop's iterator, so
    // the method must return here.
    replies.erase(it);
    return;
  }
}

int EntrustClass::CountPolicyEntrusts(std::int32_t policyId) const {
  std::lock_guard lock(m_lock);
  const auto it = m_policyEntrusts.find(policyId);
  return it == m_policyEntrusts.end() ? 0 : static_cast<int>(it->second.size());
}

int EntrustClass::GetPolicyEntrusts(std::int32_t policyId, std::vector<TradeRspMsg>& out) const {
  std::lock_guard lock(m_lock);
  const auto it = m_policyEntrusts.find(policyId);
  // out keeps its old content when the strategy has no list, so the caller has to look at the
  // result.
  if (it == m_policyEntrusts.end()) return 0;
  out.assign(it->second.begin(), it->second.end());
  return static_cast<int>(out.size());
}

// Appends to out and returns 0, not a count. Sorting pointers avoids moving whole records; the
// order is that of text, so "10" comes before "9".
int EntrustClass::GetAllEntrusts(std::vector<EntrustData>& out) const {
  std::lock_guard lock(m_lock);
  std::vector<const std::pair<const std::string, EntrustData>*> sorted;
  sorted.reserve(m_entrusts.size());
  for (const auto& entry : m_entrusts) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  out.reserve(out.size() + sorted.size());
  for (const auto* entry : sorted) out.push_back(entry->second);
  return 0;
}

bool EntrustClass::HasEntrust(const std::string& reportNo) const {
  std::lock_guard lock(m_lock);
  return m_entrusts.count(reportNo) != 0;
}

bool EntrustClass::IsEmpty() const {
  std::lock_guard lock(m_lock);
  return m_entrusts.empty();
}

void EntrustClass::HandleEntrustData(const TradeRspMsg& reply) {
  if (reply.rspMsgType != MSG_CANCEL_ORDER_SUCCESS && reply.rspMsgType != MSG_TRADER) return;
  std::lock_guard lock(m_lock);
  const auto it = m_entrusts.find(reply.strReportNo);
  // An order already taken out, or never stored, is ignored, so a repeated notice does no harm.
  if (it == m_entrusts.end()) return;
  Log_Default("EntrustClass::HandleEntrustData", " 删除委托单 strCode=%s  strReportNo=%s orderref=%d",
              reply.strCode.c_str(), reply.strReportNo.c_str(), reply.orderRef);
  // A cancel removes the order whatever volume is left. A fill does so only at surplusVolume 0;
  // after a partial fill the stored record stays as it was.
  if (reply.rspMsgType == MSG_CANCEL_ORDER_SUCCESS || reply.surplusVolume == 0) m_entrusts.erase(it);
}

void EntrustClass::Clear() {
  std::lock_guard lock(m_lock);
  m_policyEntrusts.clear();
  // Fresh tables (the old ones go back to the pool), then the pool's memory
  // back to the heap.
  decltype(m_orderPolicies)(&m_pool).swap(m_orderPolicies);
  decltype(m_entrusts)(&m_pool).swap(m_entrusts);
  // Must come after both swaps: a table still holding entries would be left pointing into released
  // memory.
  m_pool.release();
}
