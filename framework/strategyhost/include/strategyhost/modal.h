// The model settings the trading core reads before it sends a strategy's
// order: one `AutoTradeParam` per policy id of a model, and the default
// record that stands for the id -1 (history playback, or no model).
//
// Readers get copies taken under the map's own lock, a leaf lock (no other
// lock is taken while it is held), so order entry may read them on any thread,
// also inside a strategy's call-back that holds the host lock.
#pragma once

#include <string>

#include "formula/public.h"
#include "settings/strategysettings.h"

// A copy of the settings of a policy id: the default record for -1; an id
// the map lacks gets a default-constructed record of its own, which is
// returned.
AutoTradeParam Modal_GetAutoTradeParam(int policyId);
// Replaces the settings of a policy id (-1: the default record).
void Modal_SetAutoTradeParam(int policyId, const AutoTradeParam& param);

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

// Re-reads the model's position after a refused order, so the next signal
// sees the strategy's own view. True when the position was stored. The
// strategy's logic position and the stored model rows arrive with the model
// layer and the trade database; until then this only logs and gives false.
bool Modal_ReadModalPosition(int policyId);

// The average price after a fill: `lots` added to `vol` held at `avg` (a
// close passes negative lots and keeps the average); 0 once nothing is held.
double Modal_CalAvgPrice(double avg, int vol, double price, int lots);
// Applies a fill of a model to its model position (-1: the playback's default
// record): opening kinds raise the side's lots and move its average, closing
// kinds lower them (never below 0). Returns the model's strategy name ("" for
// the id 0, which changes nothing). Holding both sides at once is reported to
// the user; the logic position and the stored row follow with the model layer.
std::string Modal_SetModalPosition(int policyId, int kind, int lots, double price, const std::string& timeText);
