// Records and configurations of the back-test in the user's evaluation database.
#include "scorecard/evaluationstore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/timeutil.h"
#include "foundation/userdata.h"

namespace {

constexpr const char* kTemplateFolder = "resource/Template/";
constexpr const char* kDbFile = "evaluationdb.db";

}  // namespace

// Returns an empty string on success and the text for the user otherwise. The user id is checked
// even when a database is already open. An open database returns before File_RefreshUserDatabase,
// so the file is prepared only ahead of opening it.
std::string OpenUserEvaluationDb(TradeDbClass& db, const std::string& userId) {
  const std::string folder = Path_GetUserFormulaDir(userId);
  if (folder.empty()) return "--user " + userId + ": not a user id";
  if (db.IsEvaluationDbOpen()) return {};
  const std::string path = folder + kDbFile;
  if (!File_RefreshUserDatabase(kTemplateFolder, folder, kDbFile))
    return "cannot prepare " + path + " from " + kTemplateFolder + kDbFile;
  if (!db.OpenEvaluationDb(userId)) return "cannot open " + path;
  return {};
}

bool UserEvaluationDbExists(const std::string& userId) {
  const std::string folder = Path_GetUserFormulaDir(userId);
  return !folder.empty() && File_IsExist(folder + kDbFile);
}

// Takes an exclusive flock on the user's folder and waits until any other holder lets go. The
// folder is locked rather than the database file, so a turn can be taken before that file exists.
// Without a valid user id or an openable folder, no lock is taken.
EvaluationStoreTurn::EvaluationStoreTurn(const std::string& userId) {
  const std::string folder = Path_GetUserFormulaDir(userId);
  if (folder.empty()) return;
  // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor; an inherited copy
  // would hold the lock after this object has closed its own.
  m_fd = ::open((File_GetInstallDir() + folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_fd < 0) return;
  // A signal can interrupt the wait with EINTR, and only then is the lock asked for again. Any
  // other error ends the loop.
  while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

EvaluationStoreTurn::~EvaluationStoreTurn() {
  // Closing the descriptor also releases the flock, so no separate unlock is needed.
  if (m_fd >= 0) ::close(m_fd);
}

namespace {

// The record a strategy's results are stored as: under the strategy's own
// name, with the run start given.
HisDataRecord RecordOf(const BacktestStrategyOutput& s, const std::string& startTime) {
  // Works on a copy, leaving the results untouched. FreeStartTime and StoreEvaluationRecords both
  // build their records here, so the key looked up is the key later stored.
  HisDataRecord record = s.result.record;
  if (!s.modelName.empty()) record.strFormulaName = s.modelName;
  record.strStartTime = startTime;
  return record;
}

// A record is found by strategy name, contract, cycle and run start, and the
// start holds whole seconds: a run started in the same second as another
// (another process) takes the first later second at which none of its
// records' keys is stored yet. A start that is no time text is kept as it is.
std::string FreeStartTime(TradeDbClass& db, const BacktestOutput& output, const std::string& start) {
  const TimeValue first = Time_StringToTime(start, 0);
  if (first == 0) return start;
  // One day of seconds. If every one of them is taken, the original start is returned.
  constexpr int kSecondsTried = 86400;
  for (TimeValue t = first; t < first + kSecondsTried; ++t) {
    const std::string text = Time_TimeToString(t, 0);
    bool taken = false;
    // All strategies of the run share one start, so a single taken key rules the second out for
    // all of them. With 09:00:00 stored for the second strategy only, both move to 09:00:01 if
    // that is free.
    for (const BacktestStrategyOutput& s : output.strategies) {
      if (!s.result.hasResult) continue;
      const HisDataRecord record = RecordOf(s, text);
      std::vector<HisDataRecord> found;
      db.ReadHisDataList(found, record.strFormulaName, record.strCode, record.strCycle, text);
      if ((taken = !found.empty())) break;
    }
    if (!taken) return text;
  }
  return start;
}

}  // namespace

RecordStoreReport StoreEvaluationRecords(TradeDbClass& db, const BacktestOutput& output) {
  RecordStoreReport report;
  std::string start = output.settings.runStartTime;
  for (const BacktestStrategyOutput& s : output.strategies)
    if (s.result.hasResult) start = s.result.record.strStartTime;  // what the records were made with
  report.startTime = FreeStartTime(db, output, start);
  report.moved = report.startTime != start;
  for (const BacktestStrategyOutput& s : output.strategies) {
    const StrategyResult& r = s.result;
    if (!r.hasResult) continue;
    const HisDataRecord record = RecordOf(s, report.startTime);
    // An id of -1 means nothing was added. The lookup that follows tells the reasons apart: a
    // record already under this key counts as skipped, none as failed.
    const int id = db.AddOneRecordToHisDataList(record);
    if (id == -1) {
      std::vector<HisDataRecord> found;
      db.ReadHisDataList(found, record.strFormulaName, record.strCode, record.strCycle, record.strStartTime);
      (found.empty() ? report.failed : report.skipped).push_back(s.strategy.name);
      continue;
    }
    ++report.stored;
    // Both lists get one entry per trade, whatever the length of r.profits. With three trades and
    // two profits, the third trade is stored with 0 points and 0 money.
    std::vector<double> points(r.trades.size(), 0.0), money(r.trades.size(), 0.0);
    for (std::size_t i = 0; i < r.profits.size() && i < r.trades.size(); ++i) {
      points[i] = r.profits[i].points;
      money[i] = r.profits[i].money;
    }
    db.AddDataToHisTradeList(id, r.trades, points, money);
    db.AddDataToHisProfitAndLossCurve(id, r.netCurve);
  }
  return report;
}

// Returns the id of the first configuration with this name, or -1. All names are appended to
// saved, which is not cleared first, so the loop runs on after a match.
int FindEvaluationConfig(TradeDbClass& db, const std::string& name, std::vector<std::string>& saved) {
  std::vector<EvaluationOptionNameRecord> names;
  db.ReadEvaluationOptionName(names);
  int id = -1;
  for (const EvaluationOptionNameRecord& n : names) {
    saved.push_back(n.optionName);
    if (id == -1 && n.optionName == name) id = n.optionId;
  }
  return id;
}

std::vector<AutoTradeParam> LoadEvaluationConfig(TradeDbClass& db, int optionId) {
  std::vector<AutoTradeParam> params;
  if (optionId == -1) return params;
  db.ReadAllEvaluationOption(optionId, params);
  for (AutoTradeParam& p : params) {
    // Declared inside the loop so that one strategy's settings cannot carry over to the next.
    PreviewKlineCfg settings;
    CPreviewKlineFileToJson file;
    const std::string path = File_GetIndicatorJsonPath(p.strPolicyModel);
    // The parameters in the strategy's indicator file replace those saved with the configuration.
    // Without a path, or when loading fails, the saved ones stay.
    if (!path.empty() && file.LoadFile(PreviewKlineKeyTable, path, &settings)) p.strPolicyVar = settings.strParam;
  }
  return params;
}
