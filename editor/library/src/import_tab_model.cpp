// The tab "多周期指标" without a window (see import_tab_model.h).
#include "library/import_tab_model.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <regex>

#include "marketdata/contracts.h"

namespace {

// Keeps the rows of the multi-period page and converts their periods between text such as "15分钟",
// a count with a unit, and seconds. Fill turns stored records into rows and Records turns rows
// back, so PeriodText and PeriodSeconds must agree on the unit words. Number parsing saturates
// instead of wrapping, so an overlong entry is still treated as too large.
long Decimal(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  if (errno == ERANGE) return v < 0 ? LONG_MIN : LONG_MAX;
  return v;
}

}  // namespace

// These words must be the ones UnitLetter and UnitWord know, since the page passes the chosen word
// back as text.
const std::vector<std::string>& ImportTabModel::Units() {
  static const std::vector<std::string> units{"秒", "分钟", "小时", "日"};
  return units;
}

// Returns 0 for an unknown word; ClampPeriod and PeriodSeconds test for that.
char ImportTabModel::UnitLetter(const std::string& unit) {
  if (unit == "秒") return 's';
  if (unit == "分钟") return 'f';
  if (unit == "小时") return 'h';
  if (unit == "日") return 'd';
  return 0;
}

std::string ImportTabModel::UnitWord(char letter) {
  switch (letter) {
    case 's': return "秒";
    case 'f': return "分钟";
    case 'h': return "小时";
    case 'd': return "日";
    default: return {};
  }
}

ImportSpin ImportTabModel::SpinFor(const std::string& unit) {
  switch (UnitLetter(unit)) {
    case 's': return {5, 5, 60, 5};
    case 'f': return {1, 1, 120, 1};
    case 'h': return {1, 1, 4, 1};
    case 'd': return {1, 1, 1, 1};
    default: return {1, 1, 360, 5};
  }
}

std::string ImportTabModel::ClampPeriod(const std::string& unit, const std::string& text) {
  const char letter = UnitLetter(unit);
  // Empty text is left alone so the user can clear the field before typing.
  if (text.empty() || letter == 0) return text;
  const long n = Decimal(text);
  if (letter == 'd') return n == 1 ? text : "1";
  const long top = letter == 's' ? 60 : letter == 'f' ? 120 : 4;
  // The lower bound is 1 even for seconds, so "15" can be typed digit by digit; CheckPeriod is
  // stricter on saving. Text without a number reads as 0 and also becomes "1".
  if (n <= 0) return "1";
  if (n > top) return std::to_string(top);
  return text;
}

// "15分钟" gives 15 and "分钟". Digits alone also match, because the second group needs one character:
// "15" gives 1 and unit "5", which UnitLetter does not know.
bool ImportTabModel::SplitPeriod(const std::string& text, int& count, std::string& unit) {
  static const std::regex pattern("([\\d+]+)(.+)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) {
    count = 0;
    unit.clear();
    return false;
  }
  count = static_cast<int>(std::min<long>(Decimal(m[1].str()), INT_MAX));
  unit = m[2].str();
  return true;
}

std::string ImportTabModel::PeriodText(int seconds) {
  int count = 0;
  char letter = 0;
  Cycle_SecondsToValueUnit(seconds, count, letter);
  return std::to_string(count) + UnitWord(letter);
}

// Gives 0 when the text cannot be split or its unit is unknown.
int ImportTabModel::PeriodSeconds(const std::string& periodText) {
  int count = 0;
  std::string unit;
  if (!SplitPeriod(periodText, count, unit) || UnitLetter(unit) == 0) return 0;
  return Cycle_ValueUnitToSeconds(count, UnitLetter(unit));
}

std::string ImportTabModel::CheckPeriod(const std::string& unit, const std::string& count) {
  // Compares text, not numbers, so "05" is refused. Other units are not checked here.
  if (UnitLetter(unit) == 's' && count != "5" && count != "10" && count != "15" && count != "30")
    return kImportSecondsMessage;
  return {};
}

void ImportTabModel::Fill(const std::vector<ImportRecord>& list) {
  m_rows.clear();
  for (const ImportRecord& r : list) m_rows.push_back({r.name, PeriodText(r.cycle), r.refName, r.params});
}

bool ImportTabModel::AddIndicatorRow(const std::string& name, const std::string& params, std::string& message) {
  if (static_cast<int>(m_rows.size()) >= kImportMaxRows) {
    message = kImportTooManyMessage;
    return false;
  }
  // The size is read before the row is added, so with two rows the new one is named "Ref_3".
  m_rows.push_back({name, "1分钟", "Ref_" + std::to_string(m_rows.size() + 1), params});
  return true;
}

std::vector<ImportRecord> ImportTabModel::Records(const std::string& contract) const {
  std::vector<ImportRecord> list;
  for (const ImportTabRow& row : m_rows) list.push_back({row.name, PeriodSeconds(row.period), row.refName, row.params, contract});
  return list;
}
