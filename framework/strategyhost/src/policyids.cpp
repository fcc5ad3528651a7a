// The strategy-id table, progress counters and the login message queue.
#include "strategyhost/policyids.h"

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"

PolicyIdTable::PolicyIdTable() {
  strPath = File_GetInstallDir() + "config/policyid.dat";
  if (!plat::ReadWholeFile(strPath)) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(strPath).parent_path(), ec);
    if (!plat::WriteFileAtomic(strPath, "0")) Log_Default("PolicyIdTable", "无法写入 %s", strPath.c_str());
  }
  nLastId = std::atoi(plat::ReadWholeFile(strPath).value_or("0").c_str());
}

int PolicyIdTable::NextId() {
  std::lock_guard guard(m_lock);
  // The file already holds the block's last id. A counter set back or moved
  // to another file since (tests, a new installation folder) leaves the block.
  if (nLastId + 1 >= m_blockFirst && nLastId < m_blockLast && strPath == m_blockPath) return ++nLastId;
  // The counter is replaced whole: a crash leaves the previous number, never
  // an empty file that would restart ids (and with them logs and rows) at 1.
  if (!plat::WriteFileAtomic(strPath, std::to_string(nLastId + 1))) {
    Log_Default("PolicyIdTable::NextId", "无法写入 %s", strPath.c_str());
    return -1;
  }
  return ++nLastId;
}

bool PolicyIdTable::ReserveIds(int count) { return ReserveIds(count, {}); }

bool PolicyIdTable::ReserveIds(int count, const std::function<void()>& taken) {
  std::lock_guard guard(m_lock);
  if (count < 1 || count > std::numeric_limits<int>::max() - nLastId) return false;
  {
    // Until its write ends a hold of no more ids is served by this block
    // without waiting for the write (HoldIds).
    std::lock_guard pending(m_pendingLock);
    m_pendingPath = strPath;
    m_pendingLeft = count;
  }
  if (taken) taken();
  const int last = nLastId + count;
  const bool written = plat::WriteFileAtomic(strPath, std::to_string(last));
  {
    std::lock_guard pending(m_pendingLock);
    m_pendingPath.clear();
    m_pendingLeft = 0;
  }
  if (!written) {
    Log_Default("PolicyIdTable::ReserveIds", "无法写入 %s", strPath.c_str());
    return false;
  }
  m_blockFirst = nLastId + 1;
  m_blockLast = last;
  m_blockPath = strPath;
  return true;
}

bool PolicyIdTable::HoldIds(int count, const std::function<void()>& taken) {
  bool served = false;
  {
    // A block whose write is under way (taken ahead on another thread): no
    // id can be handed out before the write ends, so its ids are all left.
    std::lock_guard pending(m_pendingLock);
    if (count >= 1 && m_pendingLeft >= count && m_pendingPath == strPath) {
      m_pendingLeft -= count;
      served = true;
    }
  }
  if (served) {
    if (taken) taken();
    return true;
  }
  std::lock_guard guard(m_lock);
  // The block NextId hands out from, with `count` ids left in it.
  if (count >= 1 && strPath == m_blockPath && nLastId + 1 >= m_blockFirst && m_blockLast - nLastId >= count) {
    if (taken) taken();
    return true;
  }
  return ReserveIds(count, taken);
}

void PolicyIdTable::Register(int policyId, const std::string& name, const std::string& code, int cycleSeconds) {
  // Only strategies get a label; indicators (catalogue types up to 3) do not.
  if (!File_IsListedStrategy(name)) return;
  std::lock_guard guard(m_labelLock);
  strLastName = name;
  strLastCode = code;
  nLastCycle = cycleSeconds;
  strLastCycle = std::to_string(cycleSeconds);
  m_labels[policyId] = {name + "_" + code + "_" + Cycle_SecondsToText(cycleSeconds), 0};
}

void PolicyIdTable::Unregister(int policyId) {
  std::lock_guard guard(m_labelLock);
  m_labels.erase(policyId);
}

void PolicyIdTable::SetRunMode(int policyId, int runMode) {
  std::lock_guard guard(m_labelLock);
  m_labels[policyId].nRunMode = runMode;
}

std::string PolicyIdTable::Label(int policyId) {
  std::lock_guard guard(m_labelLock);
  const auto it = m_labels.find(policyId);
  return it == m_labels.end() ? std::string() : it->second.strLabel;
}

int PolicyIdTable::RunMode(int policyId) {
  std::lock_guard guard(m_labelLock);
  const auto it = m_labels.find(policyId);
  return it == m_labels.end() ? 0 : it->second.nRunMode;
}

int PolicyIdTable::IdByLabel(const std::string& label) {
  std::lock_guard guard(m_labelLock);
  for (const auto& [id, entry] : m_labels)
    if (entry.strLabel == label) return id;
  return 0;
}

PolicyIdTable& Pm_GetPolicyIdTable() {
  static PolicyIdTable table;
  return table;
}

PolicyIdsAhead::PolicyIdsAhead(int ids)
    : m_writer([ids] {
        if (ids > 0) Pm_GetPolicyIdTable().ReserveIds(ids);
      }) {}

int Pm_GetPolicyIdByLabel(const std::string& label) { return Pm_GetPolicyIdTable().IdByLabel(label); }

namespace {

struct Progress {
  int nStepCount = 0;
  int nStepMax = 0;
  std::string text;
};

struct ProgressTable {
  std::mutex lock;
  std::map<int, Progress> counters;
};

ProgressTable& Counters() {
  static ProgressTable table;
  return table;
}

struct LoginQueue {
  std::mutex lock;
  std::deque<LoginMessage> messages;
};

LoginQueue& Logins() {
  static LoginQueue queue;
  return queue;
}

}  // namespace

bool Pm_AddProgress(int key) {
  std::lock_guard guard(Counters().lock);
  Progress& p = Counters().counters[key];
  if (p.nStepMax == 0) return false;
  if (++p.nStepCount > p.nStepMax) p.nStepCount = p.nStepMax;
  return true;
}

void Pm_SetProgressMax(int key, int maximum) {
  std::lock_guard guard(Counters().lock);
  Counters().counters[key] = {0, maximum, {}};
}

void Pm_SetProgress(int key, int count) {
  std::lock_guard guard(Counters().lock);
  Progress& p = Counters().counters[key];
  if (p.nStepMax == 0) return;
  p.nStepCount = std::min(count, p.nStepMax);
}

int Pm_GetProgress(int key) {
  std::lock_guard guard(Counters().lock);
  const auto it = Counters().counters.find(key);
  return it == Counters().counters.end() ? 0 : it->second.nStepCount;
}

void Trade_PushLoginMessage(int type, const std::string& text) {
  std::lock_guard guard(Logins().lock);
  Logins().messages.push_back({type, text});
}

bool Trade_PopLoginMessage(LoginMessage& out) {
  std::lock_guard guard(Logins().lock);
  if (Logins().messages.empty()) return false;
  out = std::move(Logins().messages.front());
  Logins().messages.pop_front();
  return true;
}
