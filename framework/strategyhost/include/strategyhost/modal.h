// The model settings the trading core reads before it sends a strategy's
// order: one `AutoTradeParam` per policy id of a model, and the default
// record that stands for the id -1 (history playback, or no model).
//
// Readers get copies taken under the map's own reader lock, a leaf lock (no
// other lock is taken while it is held), so order entry may read them on any
// thread, also inside a strategy's call-back that holds the host lock. A
// reader never adds to the map: an id the map lacks reads a default record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formula/public.h"
#include "settings/strategysettings.h"

// A copy of the settings of a policy id: the default record for -1; an id
// the map lacks reads a default-constructed record (the map is unchanged).
AutoTradeParam Modal_GetAutoTradeParam(int policyId);
// Replaces the settings of a policy id (-1: the default record).
void Modal_SetAutoTradeParam(int policyId, const AutoTradeParam& param);
// Changes the live record of a policy id in place under the map's writer
// lock (-1: the default record; an absent id gets a record first). `change`
// must take no other lock.
void Modal_UpdateAutoTradeParam(int policyId, const std::function<void(AutoTradeParam&)>& change);
// True when the map holds a record of the id.
bool Modal_HasAutoTradeParam(int policyId);
// The policy ids of the map, ascending.
std::vector<int> Modal_GetAllPolicyIds();
// Empties the map (the default record stays).
void Modal_ClearAutoTradeParams();

// What the model layer needs of the trading core and of the model list,
// installed by them (the trading start, the first model). Every member may be
// empty: then the step is skipped (no store) or, for the user message, the
// message goes to the common message list.
struct ModalServices {
  // The model's row in the trade database: position, settings, new row, removal.
  std::function<bool(const AutoTradeParam&)> storePosition;
  std::function<bool(const AutoTradeParam&)> modifyData;
  std::function<bool(const AutoTradeParam&)> saveModel;
  std::function<bool(const AutoTradeParam&)> deleteModel;
  // The "|"-separated text of a model (the option text of a mode change).
  std::function<std::string(const AutoTradeParam&)> optionText;
  // The trade lists (and, for all, the positions and the money curve) redraw.
  std::function<void()> refreshTradeLists;
  std::function<void()> refreshAllLists;
  // A user message under the trading events' title.
  std::function<void(const std::string&)> userMessage;
};
void Modal_SetServices(ModalServices services);
ModalServices Modal_GetServices();
// Reads the logic position of a policy id's strategy into `record` (false
// when the id has no running strategy). Installed by the model list.
using ModalLogicReader = std::function<bool(int policyId, AutoTradeParam& record)>;
void Modal_SetLogicReader(ModalLogicReader reader);
// The last entry of the trade-signal list of a policy id's strategy (false
// when the id has no running strategy or the list is empty). Installed by
// the model list; a model's fill logs it.
using ModalLastSignalReader = std::function<bool(int policyId, TradeType& last)>;
void Modal_SetLastSignalReader(ModalLastSignalReader reader);
// Reads the logic position of the playing chart view (history playback's
// ids below 1). Installed by the playback.
void Modal_SetPlaybackLogicReader(ModalLogicReader reader);

// May the model of `policyId` send this order? `bar` is the latest quote of
// the contract (its close is the latest price). Refuses, with a log line and
// a user message:
// - an opening kind (1, 3) that would lift the total model position above
//   `nMaxPosition`, or its side above `nSameDirectionPosition` (0: no limit);
// - a price of 0, for every kind;
// - an opening price whose distance from the latest price is
//   `nDevPriceRatio` percent or more (0: no check). Without a latest price
//   the deviation cannot be measured: the check is skipped with a log line.
bool Modal_CanOpen(int policyId, double price, int kind, int lots, const TickValue& bar);
// The same checks on the model's record as the caller has just read it
// (Modal_GetAutoTradeParam), which order entry reads once an order. Any thread.
bool Modal_CanOpen(const AutoTradeParam& record, double price, int kind, int lots, const TickValue& bar);

// Stores the position row of the id's record as it is now; rows are stored
// one at a time, each from the record at its turn, so a row never goes back
// to a state older than the last stored. False without a store.
bool Modal_StorePosition(int policyId);

// Re-reads the strategy's logic position into the model's record and stores
// the position row; true when the row was stored. Ids below 1 read the
// playing view's position into the playback record (-1). Until the model
// list's reader and the trading core's store are installed it only logs.
bool Modal_ReadModalPosition(int policyId);

// The average price after a fill: `lots` added to `vol` held at `avg` (a
// close passes negative lots and keeps the average); 0 once nothing is held.
double Modal_CalAvgPrice(double avg, int vol, double price, int lots);
// Applies a fill of a model to its model position (-1: the playback's default
// record): opening kinds raise the side's lots and move its average, closing
// kinds lower them (never below 0). Returns the model's strategy name ("" for
// the id 0, which changes nothing). Holding both sides at once is reported to
// the user; the strategy's logic position is read into the record and the
// position row is stored.
std::string Modal_SetModalPosition(int policyId, int kind, int lots, double price, const std::string& timeText);
