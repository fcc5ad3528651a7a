// The cloud strategy list (see cloud_policy_cache.h).
#include "editor/shell/cloud_policy_cache.h"

#include <algorithm>
#include <climits>

// The pointer leads into m_entries, so it holds only while the list is unchanged. With equal
// titles the first entry wins.
const CloudPolicyEntry* CloudPolicyListCache::FindByTitle(const std::string& title) const {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.title == title; });
  return it == m_entries.end() ? nullptr : &*it;
}

bool CloudPolicyListCache::RemoveByTitle(const std::string& title) {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.title == title; });
  if (it == m_entries.end()) return false;
  m_entries.erase(it);
  return true;
}

// Matched by id, so an entry renamed on the server takes its new title here. An unknown id changes
// nothing and is not added.
void CloudPolicyListCache::StoreDownloaded(const CloudPolicyEntry& downloaded) {
  for (CloudPolicyEntry& e : m_entries)
    if (e.id == downloaded.id) {
      e.second = downloaded.second;
      e.title = downloaded.title;
      e.code = downloaded.code;
      return;
    }
}

std::vector<std::string> CloudPolicyListCache::Titles() const {
  std::vector<std::string> out;
  for (const CloudPolicyEntry& e : m_entries) out.push_back(e.title);
  return out;
}

// Reads blanks, one sign, then digits up to the first other character: " -12x" gives -12, while ""
// and "abc" give 0.
long long CloudPolicyListCache::IdOf(const std::string& idText) {
  std::size_t i = 0;
  while (i < idText.size() && (idText[i] == ' ' || idText[i] == '\t')) ++i;
  bool negative = false;
  if (i < idText.size() && (idText[i] == '+' || idText[i] == '-')) negative = idText[i++] == '-';
  long long value = 0;
  for (; i < idText.size() && idText[i] >= '0' && idText[i] <= '9'; ++i) {
    // Tested before the multiplication, which would overflow: after 922337203685477580 a digit 7
    // still fits as LLONG_MAX, a digit 8 returns 0.
    if (value > (LLONG_MAX - (idText[i] - '0')) / 10) return 0;  // no id is that long
    value = value * 10 + (idText[i] - '0');
  }
  return negative ? -value : value;
}
