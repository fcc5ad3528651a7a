// The user's evaluation database as the back-test uses it: a run's results
// stored as evaluation records, the strategy list kept as a named
// configuration, and a configuration loaded back. The database methods are
// the trading module's (trading/trade_db.h); this adds what a run needs
// around them: preparing the user's copy, the record of each strategy and
// finding a configuration by its name (the naming rule: backtestargs.h).
#pragma once

#include <string>
#include <vector>

#include "scorecard/backtestoutput.h"
#include "settings/strategysettings.h"
#include "trading/trade_db.h"

// The user's "system/user/<id>/evaluationdb.db", made from the installation's
// template when missing or older than it (rows carried over, as at login),
// then opened. Empty, or what went wrong.
std::string OpenUserEvaluationDb(TradeDbClass& db, const std::string& userId);
// Whether the user has an evaluation database yet (looked at, never made).
bool UserEvaluationDbExists(const std::string& userId);

struct RecordStoreReport {
  int stored = 0;
  // The strategies (as listed) whose record was not stored: this run stores
  // one record of a strategy name, contract and cycle, so a second strategy
  // of the same three is skipped; or the database refused it (failed; logged).
  std::vector<std::string> skipped;
  std::vector<std::string> failed;
  // The run start the records carry ("YYYY-MM-DD hh:mm:ss"): the run's own,
  // or, when another run started in the same second stored a record of one
  // of this run's strategy names, contracts and cycles, the next second that
  // holds none of them (`moved`), so neither run's record is lost.
  std::string startTime;
  bool moved = false;
};
// Back-tests that store records into one user's database take turns: held
// while the free run start is found and the records are stored, so two runs
// started in the same second and ending together never take the same second.
// An flock on the user's folder (not on the database file, whose own locks a
// close of another handle of it would drop); waits for the other's turn.
class EvaluationStoreTurn {
 public:
  explicit EvaluationStoreTurn(const std::string& userId);
  ~EvaluationStoreTurn();
  EvaluationStoreTurn(const EvaluationStoreTurn&) = delete;
  EvaluationStoreTurn& operator=(const EvaluationStoreTurn&) = delete;

 private:
  int m_fd = -1;
};

// Each strategy with results, in list order: its result record under the
// strategy's own name, then its trades (with each close's point and money
// profit) and its net curve. Strategies without trades have no record.
RecordStoreReport StoreEvaluationRecords(TradeDbClass& db, const BacktestOutput& output);

// The id of the configuration called `name`, or -1; `saved` gets every saved
// name in saving order.
int FindEvaluationConfig(TradeDbClass& db, const std::string& name, std::vector<std::string>& saved);

// The strategies of a configuration in saved order (the price offset from the
// contract's current tick size), each with the parameter values of its own
// settings file; a strategy whose settings file is missing gets one written
// with the defaults and keeps its module's values.
std::vector<AutoTradeParam> LoadEvaluationConfig(TradeDbClass& db, int optionId);
