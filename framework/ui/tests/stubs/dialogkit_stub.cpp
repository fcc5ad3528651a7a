// A dialog library whose picker chooses the first contract of the table it
// is given (and cancels when the table is empty).
#include "ui/contract_pick.h"

extern "C" __attribute__((visibility("default"))) int ShowDlg(
    ContractNameCode* record, const std::map<std::string, ContractRecord>* contracts,
    const std::vector<ExchangeProducts>*, const std::map<std::string, StrListMap>*, const char*) {
  if (!record || !contracts || contracts->empty()) return 0;
  record->code = contracts->begin()->first;
  record->name = contracts->begin()->second.displayName;
  return 1;
}

// The export's type is the hosts' declaration.
[[maybe_unused]] static const ShowDlgFunction kChecked = &ShowDlg;
