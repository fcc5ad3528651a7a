// Records and configurations of the back-test in the user's evaluation database.
#include "scorecard/evaluationstore.h"

#include "foundation/indicators.h"
#include "foundation/userdata.h"

namespace {

constexpr const char* kTemplateFolder = "resource/Template/";
constexpr const char* kDbFile = "evaluationdb.db";

}  // namespace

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

RecordStoreReport StoreEvaluationRecords(TradeDbClass& db, const BacktestOutput& output) {
  RecordStoreReport report;
  for (const BacktestStrategyOutput& s : output.strategies) {
    const StrategyResult& r = s.result;
    if (!r.hasResult) continue;
    HisDataRecord record = r.record;
    if (!s.modelName.empty()) record.strFormulaName = s.modelName;
    const int id = db.AddOneRecordToHisDataList(record);
    if (id == -1) {
      std::vector<HisDataRecord> found;
      db.ReadHisDataList(found, record.strFormulaName, record.strCode, record.strCycle, record.strStartTime);
      (found.empty() ? report.failed : report.skipped).push_back(s.strategy.name);
      continue;
    }
    ++report.stored;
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
    PreviewKlineCfg settings;
    CPreviewKlineFileToJson file;
    const std::string path = File_GetIndicatorJsonPath(p.strPolicyModel);
    if (!path.empty() && file.LoadFile(PreviewKlineKeyTable, path, &settings)) p.strPolicyVar = settings.strParam;
  }
  return params;
}
