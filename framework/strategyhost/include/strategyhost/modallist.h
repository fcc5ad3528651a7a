// The running strategy models: the ordered list of model objects, the map of
// their policy ids to list indexes, and the operations the strategy windows
// and the shell run on them. A model's settings record lives in the settings
// map (strategyhost/modal.h); its row in the trade database and its parameter
// file are written through the services the trading core installs
// (ModalServices, Trade_InstallModalServices at the trading start).
//
// The operations below take the model lock (re-entrant), except
// Modal_SetPlaybackParam and the readers by policy id, which take only the
// leaf locks of the maps, so the trading threads may call them inside a
// strategy's call-back that holds the host lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "marketdata/quote_record.h"
#include "settings/strategysettings.h"
#include "strategyhost/runpolicy.h"

// Creates a model from `param` (its `nPolicyId` is set): the new model index,
// -3 when a model of the same strategy, contract, cycle count and unit runs,
// or the negative result of the strategy's creation.
int Modal_CreatModal(AutoTradeParam& param);
void Modal_StartModal(int index);
// A deleted model's policy id answers no index from then on.
void Modal_DelModal(int index);
int Modal_ReCreatModal(int index, const std::string& policyVar);
void Modal_Release();
int Modal_GetModalPolicyId(int index);
int Modal_GetModalCount();
void Modal_ChangeModal(int index, int mode, bool refresh);
void Modal_PushData(const QuoteRecord& quote);
// Quotes the model's worker has run its strategy on (0 for an unknown index);
// a tick replay's driver waits on it.
std::uint64_t Modal_GetHandledQuotes(int index);
PolicyIndicatorInfo Modal_GetPolicyIndicatorInfo(int index);
// A hand change of the model's positions, and its reset (Modal_ResetModalVar:
// model positions flat); in history playback both change nothing.
void Modal_ModifyModalVar(int index, int modalLong, int modalShort, double longAvg, double shortAvg, int logicLong,
                          int logicShort, double logicLongAvg, double logicShortAvg);
void Modal_SetModalLogicPosition(int index, const AutoTradeParam& logic);
void Modal_ResetModalVar(int index);
void Modal_ModifyAutoTradeParam(int index, const AutoTradeParam& param);
// Appends every model's record; in history playback only the playback's one
// record, its strategy name (when its set-up gives none) the playback chart's
// strategy, "" when the chart holds indicators only.
void Modal_GetAllData(std::vector<AutoTradeParam>& out);
// Appends every model's record whatever the environment (the tick replay's
// strategies run while the trading core is in history playback).
void Modal_GetAllDataForTickreel(std::vector<AutoTradeParam>& out);
// Readies every model for a tick replay (once per replay start, before the
// replay engine starts): the model and logic positions start flat and the
// replayed ticks count as live data (handle data type REAL_DATA), so signals
// become orders.
void Modal_InitAllModalForTickreel();
// The owner key of a model's strategy instances (0 for an unknown index): the
// key the tick replay recalculates per tick.
PolicyOwnerKey Modal_GetModalOwnerKey(int index);
void Modal_SetPlaybackParam(const AutoTradeParam& param, const std::string& code, int cycleSeconds);
// Lots of a policy id's model position: long, short and total (also returned).
int Modal_GetModalPosition(int policyId, int& longLots, int& shortLots, int& totalLots);
void Modal_GetModalAvgPrice(int policyId, double& longAvg, double& shortAvg);
// The model's publish text goes here when a mode change asks for a refresh,
// with the model's key (the low 32 bits of its start time): the strategy-model
// notice client; unset: nothing is published.
void Modal_SetCodeListPublisher(std::function<void(int key, const std::string& text)> publisher);
// The web notice of the first model (contract information request type 4);
// the default sends it to the business web server, tests set their own.
void Modal_SetFirstModelNotice(std::function<void(int type, const std::string& data)> notice);
