// The eight exports of dialogkit.so (see dialogkit/dialogkit.h). Each builds
// its dialog on entry and destroys it before it returns; nothing survives a
// call but the run-information panel the host owns.
#include <memory>

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include "dialogkit/dialogkit.h"
#include "dialogkit/evaluation_dlgs.h"
#include "dialogkit/library_folder.h"
#include "dialogkit/load_cfg_dlg.h"
#include "dialogkit/offscreen_prompts.h"
#include "dialogkit/order_dlgs.h"
#include "picker/select_contract_dlg.h"
#include "workspace/select_index_dlg.h"

// Gives a host unmangled, visible entry points that open the library's dialogs. Those that return
// an int for a modal dialog give 0 without a QApplication, 1 when the user accepts and 2
// otherwise, and they write the caller's output only on 1. They check for the application, switch
// to the library folder, and only then build and run the dialog. CreateLoadCfgDlg differs: it
// shows its panel without waiting and returns it.
#define DIALOGKIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The picker asks nothing of a trading core: the library has none of its own.
ContractPickerHooks LibraryHooks() {
  // Each hook gets a neutral answer: every code is allowed, the environment is 0, the user id is
  // empty, codes stay as they are and a rate query does nothing.
  ContractPickerHooks hooks;
  hooks.isCodeAllowed = [](const std::string&, const std::string&) { return true; };
  hooks.tradeEnv = [] { return 0; };
  hooks.userId = [] { return std::string(); };
  hooks.toOriginalCode = [](const std::string& code) { return code; };
  hooks.queryRates = [](const std::string&) {};
  return hooks;
}

}  // namespace

DIALOGKIT_EXPORT int ShowDlg(ContractNameCode& record, const std::map<std::string, ContractRecord>& contracts,
                             const std::vector<ExchangeProducts>& aliasList,
                             const std::map<std::string, StrListMap>& products, std::string settingsPath) {
  // Qt cannot create a widget without a QApplication, so this test comes before anything else.
  if (!QApplication::instance()) return 0;
  DialogKit_UseLibraryFolder();
  auto model = std::make_unique<ContractPickerModel>(0, false, true, PickerBuild::DialogLibrary,
                                                     PickerSnapshot{contracts, aliasList, products}, LibraryHooks());
  // The settings file is set here because the model moves into the dialog two lines below.
  model->Recent().UseFile(settingsPath);
  // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
  OffscreenPrompts prompts;
  CSelectContractDlg dialog(std::move(model));
  const int result = dialog.exec();
  // Read while the dialog still exists; after a cancel the caller's record keeps its old value.
  if (result == 1) record = dialog.GetSelectedContract();
  return result == 1 ? 1 : 2;
}

DIALOGKIT_EXPORT int ShowSelectIndexDlg(std::string& name, const std::vector<IndicatorEntry>& groups) {
  if (!QApplication::instance()) return 0;
  DialogKit_UseLibraryFolder();
  CSelectIndexDlg dialog(groups, nullptr);
  dialog.setObjectName("SelectIndexDlg");
  // Names for drive files and tests: the tree and the two buttons.
  dialog.Tree()->setObjectName("SelectIndexTree");
  // The buttons are found by their captions, so a button whose caption changes is left without a
  // name.
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == "确定") button->setObjectName("SelectIndexOk");
    if (button->text() == "取消") button->setObjectName("SelectIndexCancel");
  }
  if (dialog.exec() != QDialog::Accepted) return 2;
  name = dialog.SelectedName();
  return 1;
}

DIALOGKIT_EXPORT int ShowArbitrageDlg(std::vector<std::string>& spreads,
                                      const std::map<std::string, ContractRecord>& contracts,
                                      const std::vector<ExchangeProducts>& aliasList,
                                      const std::map<std::string, StrListMap>& products, std::string spreadFile) {
  if (!QApplication::instance()) return 0;
  DialogKit_UseLibraryFolder();
  OffscreenPrompts prompts;
  // spreads serves both ways: its first entry picks the opening tab, and an accepted dialog
  // replaces the whole list.
  CAddArbitrageCodeDlg dialog(ArbitrageRows(contracts, aliasList, products), spreadFile,
                              Arbitrage_InitialTab(spreads));
  const int result = dialog.exec() == QDialog::Accepted ? 1 : 2;
  if (result == 1) spreads = dialog.Result();
  return result;
}

DIALOGKIT_EXPORT CLoadCfgDlg* CreateLoadCfgDlg(QWidget* parent) {
  if (!QApplication::instance()) return nullptr;
  DialogKit_UseLibraryFolder();
  // The panel lives on the heap and outlasts this call. A parent deletes it in the usual Qt way;
  // with a null parent, that falls to the caller.
  auto* panel = new CLoadCfgDlg(parent);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->show();
  return panel;
}

// Ignores its argument and returns 0 for every message.
DIALOGKIT_EXPORT int DllPreTranslateMessage(const void*) { return 0; }

DIALOGKIT_EXPORT void ShowEvaluationDlg(std::string userId) {
  if (!QApplication::instance()) return;
  DialogKit_UseLibraryFolder();
  OffscreenPrompts prompts;
  CEvaluationRecodeDlg dialog(userId);
  dialog.exec();
}

DIALOGKIT_EXPORT int CreateConditionOrderDlg(const ConditionOrderParam& param, const InstrumentDetailInfo& info,
                                             QuoteRefreshCallback quote, SubmitOrderCallback submit,
                                             CloseQueryCallback closeQuery) {
  if (!QApplication::instance()) return 0;
  DialogKit_UseLibraryFolder();
  // Set before the dialog is constructed, so the callbacks are in place from its start. Both order
  // dialogs use this one set, and each call replaces all three.
  OrderDlg_Callbacks() = {quote, submit, closeQuery};
  OffscreenPrompts prompts;
  CConditionOrderDlg dialog(param, info);
  return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

DIALOGKIT_EXPORT int CreateProfitLossOrderDlg(const ProfitLossOrderParam& param, const InstrumentDetailInfo& info,
                                              QuoteRefreshCallback quote, SubmitOrderCallback submit,
                                              CloseQueryCallback closeQuery) {
  if (!QApplication::instance()) return 0;
  DialogKit_UseLibraryFolder();
  OrderDlg_Callbacks() = {quote, submit, closeQuery};
  OffscreenPrompts prompts;
  // Built after the callbacks and the prompts, in the same order as the condition order dialog.
  CProfitLossOrderDlg dialog(param, info);
  return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

// The exports have the hosts' types.
[[maybe_unused]] static const ShowDlgFunction kShowDlg = &ShowDlg;
// These typed pointers make the build fail if an export's signature drifts from the type declared
// for the hosts. They are never called, hence maybe_unused.
[[maybe_unused]] static const ShowEvaluationDlgFunction kShowEvaluationDlg = &ShowEvaluationDlg;
[[maybe_unused]] static const ShowSelectIndexDlgFunction kShowSelectIndexDlg = &ShowSelectIndexDlg;
[[maybe_unused]] static const ShowArbitrageDlgFunction kShowArbitrageDlg = &ShowArbitrageDlg;
[[maybe_unused]] static const CreateLoadCfgDlgFunction kCreateLoadCfgDlg = &CreateLoadCfgDlg;
[[maybe_unused]] static const DllPreTranslateMessageFunction kDllPreTranslateMessage = &DllPreTranslateMessage;
[[maybe_unused]] static const CreateConditionOrderDlgFunction kCreateConditionOrderDlg = &CreateConditionOrderDlg;
[[maybe_unused]] static const CreateProfitLossOrderDlgFunction kCreateProfitLossOrderDlg = &CreateProfitLossOrderDlg;
