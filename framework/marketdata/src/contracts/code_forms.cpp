// Contract code forms: product prefixes, real codes and aliases, foreign
// month-letter codes, the CZCE decade digit and the display texts of lists.
#include <cctype>
#include <cstring>
#include <string_view>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "state.h"

namespace {

constexpr const char* kMonthLetters = "FGHJKMNQUVXZ";
constexpr const char* kMonthLettersByNumber = "-FGHJKMNQUVXZ";
constexpr const char* kSeparator = "    ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWith(std::string_view text, std::string_view tail) { return text.ends_with(tail); }

std::tm LocalNow() {
  const std::time_t now = Md_Now();
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

// Foreign code (ESZ4) to "<root><sep><year>-<month>".
void ForeignRewrite(std::string& code, const char* format) {
  if (File_GetSystemType() != 1 || code.size() <= 2) return;
  const char letter = code[code.size() - 2];
  const char digit = code[code.size() - 1];
  const char* at = std::strchr(kMonthLetters, letter);
  if (!at || letter == '\0' || !IsDigit(digit)) return;
  std::string year = std::to_string(LocalNow().tm_year + 1900);
  year.back() = digit;
  const std::string replacement = Str_Format(format, year.c_str(), static_cast<int>(at - kMonthLetters) + 1);
  Str_ReplaceAllInPlace(code, std::string{letter, digit}, replacement);
}

// Length of a text as GBK bytes (a Chinese character counts 2).
size_t GbkLength(const std::string& text) { return Str_Utf8ToGbk(text).size(); }

}  // namespace

std::string CFuturesInstrumentInfo::GetCodePrefix(const std::string& code) {
  switch (File_GetSystemType()) {
    case 1:
      return code.size() >= 3 ? code.substr(0, code.size() - 2) : std::string();
    case 4:
      return code.substr(0, code.find('-'));
    default: {
      if (EndsWith(code, "ZL")) return code.substr(0, code.size() - 2);
      size_t i = 0;
      while (i < code.size() && !IsDigit(code[i])) ++i;
      return code.substr(0, i);
    }
  }
}

bool CFuturesInstrumentInfo::IsOriginalCode(const std::string& code) {
  if (code.empty()) {
    Sys_DebugTrace("IsOriginalCode 合约为空!!!!!!,检查");
    return false;
  }
  return !EndsWith(code, "ZL");
}

void CFuturesInstrumentInfo::ForeignCodeToDisplay(std::string& code) { ForeignRewrite(code, " %s-%02d"); }

void CFuturesInstrumentInfo::ForeignCodeToKey(std::string& code) { ForeignRewrite(code, "_%s-%02d"); }

void CFuturesInstrumentInfo::ForeignKeyToCode(std::string& text) {
  if (File_GetSystemType() != 1 || text.size() < 8) return;
  const char a = text[text.size() - 2], b = text[text.size() - 1];
  if (std::isalpha(static_cast<unsigned char>(a)) || std::isalpha(static_cast<unsigned char>(b)))
    return;
  if (!IsDigit(a) || !IsDigit(b)) return;
  const int month = (a - '0') * 10 + (b - '0');
  if (month < 1 || month > 12) return;
  const char digit = text[text.size() - 4];
  text = text.substr(0, text.size() - 8) + kMonthLettersByNumber[month] + digit;
}

std::string CFuturesInstrumentInfo::Change_CZCE_Code(const std::string& name,
                                                     const std::string& exchangeCode,
                                                     const std::string& code) {
  if (code.size() < 4) return name;
  if (exchangeCode != "CZCE" || !IsDigit(code.back()) || code.find("0000") != std::string::npos)
    return name;
  const std::string year = Str_Format("%04d", LocalNow().tm_year + 1900);
  if (md_detail::g_czceYearLogPending.exchange(false))
    Log_Default("Change_CZCE_Code", "苹果等合约计算时间 %s", year.c_str());
  const char d = code[code.size() - 3];
  char decade = year[2];
  // In the last year of a decade a contract of year digit 0.. belongs to the next decade.
  if (d != year[3] && year[3] == '9') decade = decade == '9' ? '0' : static_cast<char>(decade + 1);
  return name + decade;
}

std::string CFuturesInstrumentInfo::MakeContractDisplayName(const std::string& code,
                                                            const std::string& productCode,
                                                            const std::string& name) {
  std::string t = code, n = name;
  if (t.find("ZL") != std::string::npos) {
    Str_ReplaceAllInPlace(t, "ZL", "主连");
    Str_ReplaceAllInPlace(n, "1", "");
  } else if (t.find("0000") != std::string::npos) {
    Str_ReplaceAllInPlace(t, "0000", "指数");
    Str_ReplaceAllInPlace(n, "1", "");
  }
  Str_ReplaceAllInPlace(t, productCode, n);
  ForeignCodeToDisplay(t);
  return t;
}

std::string CFuturesInstrumentInfo::MakeValidContractDisplay(const std::string& code,
                                                             const std::string& productCode,
                                                             const std::string& name) {
  std::string t = code;
  Str_ReplaceAllInPlace(t, productCode, name);
  ForeignCodeToDisplay(t);
  const size_t len = GbkLength(t);
  if (len > 4 && len < 11 && t != "10000倍" && t.find("0000") != std::string::npos) {
    Str_ReplaceAllInPlace(t, "1", "");
    Str_ReplaceAllInPlace(t, "0000", "指数");
  }
  return t + kSeparator + code;
}

void CFuturesInstrumentInfo::StrListMap_SetDisplayEntry(const std::string& code,
                                                        const std::string& productCode,
                                                        const std::string& name, StrListMap& map,
                                                        const std::string& listName) {
  std::string n = name, t = code;
  if (listName == "连续合约") {
    Str_ReplaceAllInPlace(n, "1", "");
    Str_ReplaceAllInPlace(t, "ZL", "主连");
  }
  Str_ReplaceAllInPlace(t, productCode, n);
  ForeignCodeToDisplay(t);
  map[listName] = {t + kSeparator + code};
}

void CFuturesInstrumentInfo::StrListMap_SetOne(StrListMap& map, const std::string& key,
                                               const std::string& value) {
  map[key] = {value};
}

int CFuturesInstrumentInfo::GetPreOpenFactor() {
  const int type = File_GetSystemType();
  if (type == 0 || type == 1) return 1;
  if (type == 4) return 0;
  return type;
}
