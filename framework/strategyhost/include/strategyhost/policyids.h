// Process-wide services of the strategy host that the trading core reads
// too: the strategy-id table (ids unique across runs, counter in
// "config/policyid.dat"; labels of live strategies), the progress counters,
// and the queue of failed-login texts for the login window.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct PolicyLabel {
  std::string strLabel;
  int nRunMode = 0;
};

class PolicyIdTable {
 public:
  // Reads (creating it with "0" when missing) the counter file of the
  // installation folder.
  PolicyIdTable();

  // The next id; the counter file is replaced whole (temporary file and
  // rename) before the id is handed out. -1 when it cannot be written. An id
  // of a block reserved by ReserveIds is handed out without a write.
  int NextId();
  // Takes the next `count` ids in one step for makings about to come (an
  // optimiser's runners, made side by side): the counter file is replaced
  // once with the block's last id, and the next NextId calls on this file
  // hand the block's ids out in order without writing it. The rule stays:
  // every id handed out is in the file before it is handed out, so no id is
  // handed out twice, in this process or after a restart; ids of a block
  // never handed out are skipped for good. False (nothing reserved) when
  // the file cannot be written or `count` is below 1. Any thread.
  bool ReserveIds(int count);
  // The same, calling `taken` (on the calling thread, under the table's lock)
  // once the block is taken and before its write begins: ids asked for from
  // then on wait for the write and come from the block, so work that ends in
  // a NextId can start beside the write. Not called when nothing is reserved
  // for a count below 1 or past the id range.
  bool ReserveIds(int count, const std::function<void()>& taken);
  // ReserveIds, unless the block reserved last on this file still holds
  // `count` ids to hand out (one taken ahead, say beside a run's set-up):
  // then only `taken` is called, and nothing is written. A block whose write
  // is still under way on another thread serves the hold at once, without
  // waiting for the write (its ids then wait for it in NextId; should that
  // write fail, each id is written on its own as without a block).
  bool HoldIds(int count, const std::function<void()>& taken);
  // The labels and run modes have a lock of their own: they never wait for
  // a write of the counter.
  // Gives a strategy (catalogue type above 3) the label "<name>_<code>_<cycle text>".
  void Register(int policyId, const std::string& name, const std::string& code, int cycleSeconds);
  void Unregister(int policyId);
  void SetRunMode(int policyId, int runMode);
  // The label of an id ("" when it has none).
  std::string Label(int policyId);
  // The first id, in ascending order, with this label; 0 when none.
  int IdByLabel(const std::string& label);
  int RunMode(int policyId);

  int nLastId = 0;
  std::string strLastCode;
  int nLastCycle = 0;
  std::string strLastCycle;
  std::string strLastName;
  std::string strPath;

 private:
  std::recursive_mutex m_lock;
  // The labels and the last registered name, code and cycle.
  std::mutex m_labelLock;
  std::map<int, PolicyLabel> m_labels;
  // The block of ReserveIds while its write is under way, and how many of
  // its ids no hold has taken yet.
  std::mutex m_pendingLock;
  std::string m_pendingPath;
  int m_pendingLeft = 0;
  // The reserved block [m_blockFirst, m_blockLast] of the counter file
  // m_blockPath; its next id is nLastId + 1.
  int m_blockFirst = 0;
  int m_blockLast = 0;
  std::string m_blockPath;
};

PolicyIdTable& Pm_GetPolicyIdTable();

// `ids` ids of the installation's counter reserved in one block on a thread
// of its own while the caller goes on: the counter's write and sync
// (milliseconds to a tenth of a second on a busy disk) go on beside a run's
// set-up, and the NextId calls of the runners made then take their ids from
// the block without a write of their own (one that comes first writes its
// own, as ever). The installation must be chosen before. Joined when the
// object goes.
class PolicyIdsAhead {
 public:
  explicit PolicyIdsAhead(int ids);

 private:
  std::jthread m_writer;
};
int Pm_GetPolicyIdByLabel(const std::string& label);

// Progress counters (key -> step count up to a maximum).
bool Pm_AddProgress(int key);
void Pm_SetProgressMax(int key, int maximum);
void Pm_SetProgress(int key, int count);
int Pm_GetProgress(int key);

// Failed-login texts from the trading call-back to the login window.
struct LoginMessage {
  int type = 0;
  std::string text;
};
void Trade_PushLoginMessage(int type, const std::string& text);
bool Trade_PopLoginMessage(LoginMessage& out);
