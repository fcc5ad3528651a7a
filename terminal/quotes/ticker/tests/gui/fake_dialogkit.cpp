// A stand-in of the dialog library's contract picker for tests: ShowDlg
// chooses 螺纹2505 rb2505 when the catalogue holds it.
#include "ui/contract_pick.h"

extern "C" __attribute__((visibility("default"))) int ShowDlg(ContractNameCode* record,
                                                             const std::map<std::string, ContractRecord>* contracts,
                                                             const std::vector<ExchangeProducts>*,
                                                             const std::map<std::string, StrListMap>*, const char*) {
  if (!record || !contracts || !contracts->count("rb2505")) return 2;
  *record = ContractNameCode{"螺纹2505", "rb2505"};
  return 1;
}
