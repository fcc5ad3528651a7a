// ImportTabModel: what the tab "多周期指标" (CDlgImportInfo) shows and
// decides, without a window: its rows (name, period text, reference name,
// parameters), the period's units and spin ranges, the checks of a save and
// the strategy's list built from the rows.
//
// Units: "秒" s (5 to 60, step 5), "分钟" f (1 to 120), "小时" h (1 to 4),
// "日" d (1 only). A period text is a count and a unit word ("2小时"); a
// period in seconds is 5, 10, 15 or 30. At most 20 indicators a strategy.
// A reference name must be an identifier and the contract a contract code
// before they reach the source. Window thread.
#pragma once

#include <string>
#include <vector>

#include "editor/shell/import_registry.h"

inline constexpr int kImportMaxRows = 20;
inline constexpr const char* kImportSecondsMessage = "单位为秒的时候，数值应该为5,10,15,30";
inline constexpr const char* kImportTooManyMessage = "导入数不允许超过20个。";
inline constexpr const char* kImportBadNameMessage = "引用名或合约不合法";
inline constexpr const char* kImportNoSelectionMessage = "还未选中！";
inline constexpr const char* kImportTooLongMessage = "导入指标的代码太长,无法保存";

struct ImportTabRow {
  std::string name;
  std::string period;  // "5分钟"
  std::string refName;
  std::string params;  // "(5,10)", "无参数" or "错误"
  bool operator==(const ImportTabRow&) const = default;
};

// The spin of the period box for a unit.
struct ImportSpin {
  int step = 1;
  int min = 1;
  int max = 360;
  int position = 5;
  bool operator==(const ImportSpin&) const = default;
};

class ImportTabModel {
 public:
  static const std::vector<std::string>& Units();
  // The unit's letter ('s', 'f', 'h', 'd'), 0 for any other text; and back.
  static char UnitLetter(const std::string& unit);
  static std::string UnitWord(char letter);
  static ImportSpin SpinFor(const std::string& unit);
  // The period box after typing `text` with `unit` chosen (kept in range).
  static std::string ClampPeriod(const std::string& unit, const std::string& text);
  // "2小时" -> 2 and "小时"; false (0, "") for a text that is not a count and a unit.
  static bool SplitPeriod(const std::string& text, int& count, std::string& unit);
  // Seconds as a period text ("%d%s") and a period text as seconds (0 for none).
  static std::string PeriodText(int seconds);
  static int PeriodSeconds(const std::string& periodText);
  // The message that refuses saving a period, "" when it may be saved.
  static std::string CheckPeriod(const std::string& unit, const std::string& count);

  const std::vector<ImportTabRow>& Rows() const { return m_rows; }
  std::vector<ImportTabRow>& Rows() { return m_rows; }
  // The rows of a strategy's list.
  void Fill(const std::vector<ImportRecord>& list);
  // An indicator picked: a row "1分钟", "Ref_" + its number (from 1); false
  // with kImportTooManyMessage when the tab holds 20 already.
  bool AddIndicatorRow(const std::string& name, const std::string& params, std::string& message);
  // The strategy's list: every row with `contract`.
  std::vector<ImportRecord> Records(const std::string& contract) const;

 private:
  std::vector<ImportTabRow> m_rows;
};
