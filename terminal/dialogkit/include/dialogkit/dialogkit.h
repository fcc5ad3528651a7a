// The dialog library "dialogkit.so": its eight exports as the hosts bind them
// (by name from the program folder's file, opened with RTLD_NOW |
// RTLD_LOCAL | RTLD_NODELETE; ui/browser.h's DialogKit_FindExport), and the
// one header both sides build against.
//
// Every export runs on the host's window thread, under the host's
// QApplication (the library makes none), builds its dialog on entry and
// destroys it before it returns, except the run-information panel, which
// lives until the host deletes it. Standard-library containers cross by
// reference, texts by value: the library and every program share one
// libstdc++. Outputs are written only when the result is 1.
//
//   export                    result
//   ShowDlg                   1 when a contract was chosen (ui/contract_pick.h)
//   ShowSelectIndexDlg        1 when a strategy leaf was chosen: its name
//   ShowArbitrageDlg          1 when the spreads were confirmed: the list
//   CreateLoadCfgDlg          the panel (shown without activation), or null
//   DllPreTranslateMessage    0: Qt delivers the panel's keys itself
//   ShowEvaluationDlg         none (the record browser for the user)
//   CreateConditionOrderDlg   the condition-order dialog's result
//   CreateProfitLossOrderDlg  the stop-loss / take-profit dialog's result
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/indicators.h"
#include "ui/contract_pick.h"

class CLoadCfgDlg;
class QWidget;

using ShowSelectIndexDlgFunction = int (*)(std::string& name, const std::vector<IndicatorEntry>& groups);
using ShowArbitrageDlgFunction = int (*)(std::vector<std::string>& spreads,
                                         const std::map<std::string, ContractRecord>& contracts,
                                         const std::vector<ExchangeProducts>& aliasList,
                                         const std::map<std::string, StrListMap>& products, std::string spreadFile);
using CreateLoadCfgDlgFunction = CLoadCfgDlg* (*)(QWidget* parent);
using DllPreTranslateMessageFunction = int (*)(const void* message);

// The names of the exports, in the order above.
inline constexpr const char* kDialogkitExports[8] = {
    "ShowDlg",          "ShowSelectIndexDlg", "ShowArbitrageDlg",        "CreateLoadCfgDlg",
    "DllPreTranslateMessage", "ShowEvaluationDlg", "CreateConditionOrderDlg", "CreateProfitLossOrderDlg"};
