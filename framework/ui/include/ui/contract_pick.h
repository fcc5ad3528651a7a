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

// The dialog library's two exports that framework hosts bind by name. The
// containers cross the library boundary by reference and the texts by value:
// the library and every program use the one shared libstdc++.
//
// ShowDlg: the contract picker over the tables; returns 1 when the user chose
// a contract, which it writes into the record, any other value (record
// untouched) when cancelled. `settingsPath` names the file of the picker's
// 已选合约 list, relative to the installation folder or full; "" keeps none.
using ShowDlgFunction = int (*)(ContractNameCode& record, const std::map<std::string, ContractRecord>& contracts,
                                const std::vector<ExchangeProducts>& aliasList,
                                const std::map<std::string, StrListMap>& products, std::string settingsPath);
// ShowEvaluationDlg: the evaluation-record browser for the user (its own
// modal window; returns when it closes).
using ShowEvaluationDlgFunction = void (*)(std::string userId);
