// The trading core's wiring: each hook, source and plug-in the core installs
// into another area (the strategy host, the model layer, the foundation,
// market data) or takes from the gateways, in one list grouped by concern.
// Nothing else in the core installs another area's hook.
#include "trading/compose.h"

#include <map>
#include <string>

#include "foundation/tradehooks.h"
#include "gateways/factory.h"
#include "marketdata/brokers.h"
#include "marketdata/history.h"
#include "strategyhost/host.h"
#include "strategyhost/modal.h"
#include "strategyhost/modallist.h"
#include "strategyhost/playback.h"
#include "tradeapi/model_notice.h"
#include "trading/branding.h"
#include "trading/commentary.h"
#include "trading/data_step.h"
#include "trading/formula_calls.h"
#include "trading/order_entry.h"
#include "trading/product_config.h"
#include "trading/risk_monitor.h"
#include "trading/trade_db.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"

namespace {

// What the broker list asks of the core: the per-user product configuration
// and the branding.
void InstallBrokerHooks() {
  BrokerHooks hooks;
  hooks.readProductConfig = [](const std::string& name, const std::string& product) {
    JsonAnyMap values;
    Trade_LoadProductConfig(values, product == kBrandProductName, name);
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : values) texts[key] = Json_AnyValueText(value);
    return texts;
  };
  hooks.setProductConfigUser = Trade_SetProductConfigUser;
  hooks.softwareShortName = [] { return Trade_GetSysDataJianCheng(); };
  hooks.showBrandPicture = [] { return Trade_GetSysData().bShowQuarrixPic; };
  Data_SetBrokerHooks(std::move(hooks));
}

}  // namespace

// ---- Gateways ------------------------------------------------------------------------

TradeGatewayFactory Trade_DefaultGatewayFactory() { return Gateway_Create; }

// ---- The strategy host's call-back table ---------------------------------------------

void Trade_InstallOrderEntry() { Pm_SetTradeOrderFun(Trade_TradeOrderEntry); }

void Trade_InstallFormulaCallbacks() {
  Pm_SetTradeHandleFun(Pm_TradeHandleFun);
  Pm_SetTradeQueryFun(Pm_TradeQuery);
  // A strategy recomputed from its first bar starts its commentary again.
  Pm_SetPolicyResetFun([](int policyId) { Trade_GetCommentary().ResetPolicy(policyId); });
}

// ---- The model layer -----------------------------------------------------------------

void Trade_InstallModalServices() {
  ModalServices services;
  services.storePosition = Trade_ModifyModalPosition;
  services.modifyData = Trade_ModifyModalData;
  services.saveModel = Trade_SaveModalOption;
  services.deleteModel = [](const AutoTradeParam& r) { return Trade_GetTradeDb().DelOneModalOption(r, false); };
  services.optionText = Trade_ModalOptionToText;
  services.refreshTradeLists = Trade_RefreshTradeLists;
  services.refreshAllLists = Trade_RefreshAllLists;
  services.userMessage = [](const std::string& text) { Trade_AddUserMessage("交易事件", 1, "%s", text.c_str()); };
  Modal_SetServices(std::move(services));
  // The model notices go out through the cloud gateway's notice client.
  Trade_SetModelNoticePort(Gateway_ModelNoticePort());
  Modal_SetCodeListPublisher([](int key, const std::string& text) { Trade_PublishModelCodeList(text, key); });
}

// ---- The simulated environments' broker ----------------------------------------------

void Trade_InstallLocalMatcher() {
  Trade_SetLocalMatcher([](TradeVar& order, bool immediate) {
    TradeSimClass& sim = Trade_GetTradeSim();
    return immediate ? sim.SimTrade(order) : sim.SimEntrust(order);
  });
  // The simulated account's money curve; the live simulated account's points
  // go to the server, a history playback's stay local.
  Trade_GetTradeSim().SetAccountRecorder([](const TradeAccountInfo& account) {
    Trade_GetPolicyTrade().Money().AddMoneyPoint(account, tradeEnv == ENV_REAL_SIM);
  });
}

// ---- Everything, for Trade_Init ------------------------------------------------------

void Trade_ComposeDefaults() {
  // Foundation: the brand's short name and the trading environment the
  // foundation's files and logs follow.
  Foundation_SetBrandShortNameSource([] { return Trade_GetSysData().strJianCheng; });
  Foundation_SetTradeEnvSource([] { return tradeEnv.load(); });
  // Market data: the broker list's product configuration and branding; the
  // history download asks the core whether the network is usable.
  InstallBrokerHooks();
  Data_SetNetCheckHook([] { return SysNetSpace::Sys_CheckNetIsError(); });
  // Strategy host: a strategy's orders (entry 1), its other call-backs
  // (entries 2 and 3, the commentary reset); fast history playback turns the
  // order sounds off.
  Trade_InstallOrderEntry();
  Trade_InstallFormulaCallbacks();
  Pm_SetPlaybackSoundMuteFun(Trade_SetSoundMute);
  // Model layer: the trade database, the lists, the user's messages and the
  // model notices; the running models take the data step's live quotes
  // (added once a process).
  Trade_InstallModalServices();
  static const int modelFeed = Logic_AddStrategyFeed([](const QuoteRecord& quote) { Modal_PushData(quote); });
  (void)modelFeed;
  // Order entry: the local matcher of the simulated environments.
  Trade_InstallLocalMatcher();
}
