// What a running strategy asks of the trading core through the host's
// call-back table besides its orders: entry 2 (`Pm_TradeHandleFun`: lines to
// its log files, commentary records, drawing records) and entry 3
// (`Pm_TradeQuery`: account, position and quote values, and the two acting
// queries that cancel its working orders or close its position).
#pragma once

#include <string>

// Handle types of entry 2.
inline constexpr int kHandleNone = 0;
inline constexpr int kHandleLogLine = 1;
inline constexpr int kHandleCommentary = 2;
inline constexpr int kHandleDrawing = 3;

// Routes a copy of the strategy's record (a TradeHandleRecord) by type:
// 1 a log line (queued for the writer in the live environments, written at
// once in history playback and before an environment is chosen), 2 a
// commentary record, 3 a drawing record. Types 0 and above 3 do nothing.
// Always 1.
double Pm_TradeHandleFun(int type, const void* record);

// The answer to query `query` (1-46) of strategy `policyId` about contract
// `code`; -920 for other numbers, for codes without a value and for the
// acting codes: 35 reads the model's position again, 38 cancels the
// strategy's working order whose index `code` carries (-1: all of them), 43
// closes the model's position three ticks through the best price of its
// contract (without that price nothing is sent and the user is told). In
// market playback every strategy reads the default model record (-1).
double Pm_TradeQuery(const char* code, int policyId, int query);

// The commentary panel's current strategy: its id and name.
void Trade_SetCommentaryPolicy(int policyId);

// Points entries 2 and 3 of the strategy host's call-back table here.
void Trade_InstallFormulaCallbacks();
