// A contract as the windows hold it, and the contract picker that the dialog
// library "dialogkit.so" exports as "ShowDlg" (the library and its hosts build
// against this one declaration).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "marketdata/contracts.h"

// Display name and code of a contract.
struct ContractNameCode {
  std::string name;
  std::string code;
  bool operator==(const ContractNameCode&) const = default;
};

// Shows the picker over the tables; returns 1 when the user chose a contract,
// which it writes into the record, any other value when cancelled.
// The evaluation-record browser for the user (its own window; returns when it closes).
using ShowEvaluationDlgFunction = void (*)(const char* userId);
using ShowDlgFunction = int (*)(ContractNameCode* record, const std::map<std::string, ContractRecord>* contracts,
                                const std::vector<ExchangeProducts>* aliasList,
                                const std::map<std::string, StrListMap>* products, const char* text);
