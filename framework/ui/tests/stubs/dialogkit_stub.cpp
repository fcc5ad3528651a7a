// A dialog library whose picker chooses the first contract of the table it
// is given (and cancels when the table is empty).
#include <cstdlib>

#include "ui/contract_pick.h"

extern "C" __attribute__((visibility("default"))) int ShowDlg(
    ContractNameCode& record, const std::map<std::string, ContractRecord>& contracts,
    const std::vector<ExchangeProducts>&, const std::map<std::string, StrListMap>&, std::string) {
  if (contracts.empty()) return 0;
  record.code = contracts.begin()->first;
  record.name = contracts.begin()->second.displayName;
  return 1;
}

// The evaluation browser leaves the user id it was given in the environment,
// which outlives the library.
extern "C" __attribute__((visibility("default"))) void ShowEvaluationDlg(std::string userId) {
  setenv("DIALOGKIT_EVALUATION_USER", userId.c_str(), 1);
}
[[maybe_unused]] static const ShowEvaluationDlgFunction kCheckedEvaluation = &ShowEvaluationDlg;

// The export's type is the hosts' declaration.
[[maybe_unused]] static const ShowDlgFunction kChecked = &ShowDlg;
