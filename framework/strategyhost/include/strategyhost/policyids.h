// Process-wide services of the strategy host that the trading core reads
// too: the strategy-id table (ids unique across runs, counter in
// "config/policyid.dat"; labels of live strategies), the progress counters,
// and the queue of failed-login texts for the login window.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>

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
  // rename) before the id is handed out. -1 when it cannot be written.
  int NextId();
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
  std::map<int, PolicyLabel> m_labels;
};

PolicyIdTable& Pm_GetPolicyIdTable();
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
