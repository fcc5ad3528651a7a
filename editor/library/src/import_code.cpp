// The multi-period import's code (see import_code.h).
#include "library/import_code.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "foundation/log.h"

namespace {

// Turns a strategy's list of imported indicators into a marked block of script code and back.
// ImportInfo_InsertBlock generates the block and puts it before the script's "begin";
// ImportInfo_ExtractBlock cuts it out and parses the records back into the registry's
// m_policyImports. Both directions share one record text, written by ImportInfo_RecordTexts and
// read by ImportInfo_ParseRecords, so their formats must change together. The registry also keeps
// the last generated block and assignment, and a cache of indicator metadata. That metadata drives
// the parameter text shown for editing and its conversion back to "(a,b)" form.
constexpr const char* kEol = "\r\n";

std::string RemoveAll(std::string text, const std::string& what) {
  // An empty `what` is found at every position and erases nothing, so the loop below would never
  // end.
  if (what.empty()) return text;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
  return text;
}

// Gives at least one piece: an empty text yields one empty string, and "a,,b" yields "a", "" and
// "b". Callers count the pieces, so empty ones must stay.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

// Bytes from 0x80 up count as word bytes, so a keyword that touches a UTF-8 character is part of a
// longer word and does not match.
bool IsWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// The position of the first whole word `word` (letters compared ignoring
// case) outside "//" and "/* */" comments and "..." strings, and the
// position after it; npos when there is none.
std::size_t FindCodeWord(const std::string& text, const std::string& word, std::size_t* end = nullptr) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) return std::string::npos;
      continue;
    }
    if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) return std::string::npos;
      i += 2;
      continue;
    }
    if (text[i] == '"') {
      // The next quote ends the string; a backslash before it has no special meaning here.
      i = text.find('"', i + 1);
      if (i == std::string::npos) return std::string::npos;
      ++i;
      continue;
    }
    if (IsWordByte(static_cast<unsigned char>(text[i]))) {
      std::size_t j = i;
      while (j < n && IsWordByte(static_cast<unsigned char>(text[j]))) ++j;
      if (j - i == word.size() &&
          std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                     [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); })) {
        if (end) *end = j;
        return i;
      }
      // Skips the whole word, so "begin" is not found inside "beginner" or "xbegin".
      i = j;
      continue;
    }
    ++i;
  }
  return std::string::npos;
}

// A variable section: the word "vars" that ends its line (blanks allowed).
bool HasVarsSection(const std::string& text) {
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = 0;
    const std::size_t at = FindCodeWord(text.substr(from), "vars", &end);
    if (at == std::string::npos) return false;
    // `end` counts from the start of the substring, so `from` must be added to get a position in
    // `text`.
    std::size_t k = from + end;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    if (k == text.size() || text[k] == '\n' || text.compare(k, 2, "\r\n") == 0) return true;
    // Goes on just past the rejected word. That point lies outside comments and strings, so
    // FindCodeWord can start afresh there.
    from += end;
  }
  return false;
}

// Drops the parentheses because the record text stores "5,10" for "(5,10)";
// ImportInfo_ParseRecords puts them back.
std::string Unwrapped(std::string params) {
  params.erase(std::remove(params.begin(), params.end(), '('), params.end());
  params.erase(std::remove(params.begin(), params.end(), ')'), params.end());
  return params;
}

// Escapes quotes and backslashes so the text can stand between quotes in the assignment: a"b
// becomes a\"b.
std::string CppEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Reads leading digits, so "15x" gives 15. Text without a number, or one too large for long, gives
// 0; a long outside the int range is clamped.
int ToInt(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE) return 0;
  return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

std::string IntText(double value) {
  if (!std::isfinite(value)) return "0";
  // Drops the fraction, so 2.7 becomes "2". The clamp comes first because converting a double that
  // does not fit in long long is undefined.
  return std::to_string(static_cast<long long>(std::clamp(value, -9.0e15, 9.0e15)));
}

}  // namespace

// Writes name|cycle|refName|params|contract per record, joined by '@'. Name "MA", cycle 60,
// reference "Ref_1", params "(5,10)" and kImportOwnContract give "MA|60|Ref_1|5,10|". Both
// placeholder constants are written as empty fields. The fields must not contain '|' or '@', since
// the reader splits on them.
std::string ImportInfo_RecordTexts(const std::vector<ImportRecord>& list) {
  std::string texts;
  for (const ImportRecord& r : list) {
    if (!texts.empty()) texts += '@';
    const std::string params = r.params == kImportNoParams ? std::string() : Unwrapped(r.params);
    const std::string contract = r.contract == kImportOwnContract ? std::string() : r.contract;
    texts += r.name + "|" + std::to_string(r.cycle) + "|" + r.refName + "|" + params + "|" + contract;
  }
  return texts;
}

std::string ImportInfo_BlockOf(const std::vector<ImportRecord>& list) {
  // An empty list has an empty block, which always passes a size check; that lets the page store a
  // list whose last row was deleted.
  if (list.empty()) return {};
  std::string block = std::string(kImportStartMarker) + kEol;
  for (const ImportRecord& r : list) block += "Indicator " + r.refName + ";" + kEol;
  // The angle brackets delimit the record text; ImportInfo_ExtractBlock looks for them.
  block += "String  strImportIndicator9527(\"<" + ImportInfo_RecordTexts(list) + ">\");" + kEol;
  block += std::string(kImportEndMarker) + kEol;
  return block;
}

bool ImportInfo_Generate(ImportIndicatorRegistry& imports, const std::vector<ImportRecord>& list) {
  // Both texts are cleared first, so an empty list or an oversized block leaves nothing from an
  // earlier strategy. A block of exactly kImportBlockLimit bytes still passes.
  imports.m_importText.clear();
  imports.m_paramText.clear();
  if (list.empty()) return false;
  std::string block = ImportInfo_BlockOf(list);
  if (block.size() > kImportBlockLimit) {
    Log_Default("ImportInfo_Generate", "导入指标代码 %zu 字节, 超过上限\n", block.size());
    return false;
  }
  imports.m_importText = std::move(block);
  imports.m_paramText = "m_strImportIndicator =\"" + CppEscaped(ImportInfo_RecordTexts(list)) + "\";";
  return true;
}

bool ImportInfo_InsertBlock(ImportIndicatorRegistry& imports, const std::string& strategy, std::string& text) {
  // A strategy without imports leaves no assignment of another one behind.
  const auto it = imports.m_policyImports.find(strategy);
  // Looks up with find rather than operator[], so asking about a strategy without imports adds no
  // entry. On false the script text is unchanged.
  if (!ImportInfo_Generate(imports, it == imports.m_policyImports.end() ? std::vector<ImportRecord>{} : it->second))
    return false;
  const std::size_t at = FindCodeWord(text, "begin");
  // Without a "begin" the script stays as it is, but the generated block and assignment remain in
  // the registry.
  if (at == std::string::npos) return true;
  // The block declares variables, so a script without a "vars" line gets a "Vars" heading first.
  // The block ends in a line break, which leaves "begin" at the start of its own line.
  const std::string inserted = (HasVarsSection(text) ? std::string() : std::string(kEol) + "Vars" + kEol) +
                               imports.m_importText;
  text.insert(at, inserted);
  return true;
}

// Returns what the last ImportInfo_Generate call left, so it must follow ImportInfo_InsertBlock
// for the same strategy.
std::string ImportInfo_GetAssignment(const ImportIndicatorRegistry& imports) { return imports.m_paramText; }

// Returns true on each path, also when there is no block; the stored list then stays as it was. A
// "Vars" heading added on insertion is not removed, and the next insertion finds it and adds no
// second one.
bool ImportInfo_ExtractBlock(ImportIndicatorRegistry& imports, const std::string& strategy, std::string& text) {
  const std::size_t start = text.find(kImportStartMarker);
  if (start == std::string::npos) return true;
  std::size_t end = text.find(kImportEndMarker, start);
  if (end == std::string::npos) {
    Log_Default("ImportInfo_ExtractBlock", "%s: 导入指标代码没有结束标记, 不取出\n", strategy.c_str());
    return true;
  }
  end += std::string(kImportEndMarker).size();
  // Takes the line break after the end marker too, CR LF or a bare LF, so repeated insertion and
  // extraction do not pile up blank lines.
  if (text.compare(end, 2, kEol) == 0)
    end += 2;
  else if (end < text.size() && text[end] == '\n')
    ++end;
  const std::string block = text.substr(start, end - start);
  // Removes each identical copy of the block, not just the first.
  text = RemoveAll(text, block);
  const std::size_t open = block.find('<');
  const std::size_t close = block.find('>');
  // The records replace the strategy's stored list. Without a '<' before a '>' that list is left
  // alone.
  if (open != std::string::npos && close != std::string::npos && open < close)
    ImportInfo_ParseRecords(block.substr(open + 1, close - open - 1), imports.m_policyImports[strategy]);
  return true;
}

void ImportInfo_ParseRecords(const std::string& texts, std::vector<ImportRecord>& list) {
  list.clear();
  for (const std::string& piece : Split(texts, '@')) {
    const std::vector<std::string> fields = Split(piece, '|');
    // Also covers empty input: Split gives one piece with one field, so the list ends up empty.
    if (fields.size() < 3) continue;
    ImportRecord r;
    r.name = fields[0];
    r.cycle = ToInt(fields[1]);
    r.refName = fields[2];
    // Three-field records keep ImportRecord's default params and contract. An empty fourth field
    // becomes kImportNoParams, the reverse of what ImportInfo_RecordTexts does.
    if (fields.size() >= 4) r.params = fields[3].empty() ? std::string(kImportNoParams) : "(" + fields[3] + ")";
    if (fields.size() >= 5) r.contract = fields[4];
    list.push_back(std::move(r));
  }
}

bool ImportInfo_GetIndicatorMeta(ImportIndicatorRegistry& imports, const std::string& name, ImportIndicatorMeta& meta) {
  if (const auto it = imports.m_meta.find(name); it != imports.m_meta.end()) {
    meta = it->second;
    return true;
  }
  // A failed lookup is not cached, so the next call asks the source again.
  if (!imports.m_metaSource || !imports.m_metaSource(name, meta)) return false;
  imports.m_meta[name] = meta;
  return true;
}

// Searches the active strategy's list and takes the first record with this name, so two imports of
// one indicator both get the first one's values. Values are appended to `values`, which is not
// cleared.
bool ImportInfo_FindRecordParams(const ImportIndicatorRegistry& imports, const std::string& name,
                                 std::vector<std::string>& values) {
  std::vector<ImportRecord> list;
  imports.ImportInfo_GetActiveList(list);
  const auto it = std::find_if(list.begin(), list.end(), [&](const ImportRecord& r) { return r.name == name; });
  if (it == list.end() || it->params.empty()) return false;
  for (std::string& v : Split(Unwrapped(it->params), ',')) values.push_back(std::move(v));
  return true;
}

void ImportInfo_DescribeIndicator(ImportIndicatorRegistry& imports, const std::string& name, const std::string& refName,
                                  std::string& paramText, std::string& usageText) {
  ImportIndicatorMeta meta;
  ImportInfo_GetIndicatorMeta(imports, name, meta);
  paramText.clear();
  if (meta.params.empty()) {
    paramText = kImportNoInputs;
  } else {
    std::vector<std::string> stored;
    // Stored values are used only when their number equals the indicator's parameter count;
    // otherwise each line shows the metadata default, cut to a whole number.
    const bool useStored = ImportInfo_FindRecordParams(imports, name, stored) && stored.size() == meta.params.size();
    for (std::size_t i = 0; i < meta.params.size(); ++i)
      paramText += meta.params[i].first + "=" + (useStored ? stored[i] : IntText(meta.params[i].second)) + kEol;
  }
  if (meta.outputs.empty()) {
    usageText = kImportNoOutputs;
    return;
  }
  // The usage text lists each output as refName.output for the current value and refName.output[1]
  // for the previous one, then an example with the first output.
  std::string u = name + "指标用法:" + kEol + kEol + "引用名.输出参数[索引值]" + kEol + kEol + "如取当前值方法:" + kEol;
  for (const std::string& out : meta.outputs) u += refName + "." + out + kEol;
  u += std::string(kEol) + "如取前面值方法:" + kEol;
  for (const std::string& out : meta.outputs) u += refName + "." + out + "[1]" + kEol;
  u += std::string(kEol) + "引用例子:" + kEol + "Numeric testNum;" + kEol + "testNum=" + refName + "." +
       meta.outputs.front() + ";" + kEol + kEol + "注意:指标引用是大小写敏感的,请不要修改以上代码,直接使用即可.";
  usageText = std::move(u);
}

// Reverses the text made by ImportInfo_DescribeIndicator. With parameters N and M, "N=5", CR LF,
// "M=10", CR LF becomes "N=5@M=10" and then "(5,10)".
std::string ImportInfo_NormaliseParams(ImportIndicatorRegistry& imports, const std::string& name,
                                       const std::string& paramText) {
  if (paramText == kImportNoInputs) return kImportNoParams;
  std::string text = RemoveAll(RemoveAll(paramText, " "), "\t");
  text = RemoveAll(text, "\r");  // CR LF and LF alike end a line
  std::replace(text.begin(), text.end(), '\n', '@');
  while (!text.empty() && text.back() == '@') text.pop_back();
  std::vector<std::string> items = Split(text, '@');
  ImportIndicatorMeta meta;
  ImportInfo_GetIndicatorMeta(imports, name, meta);
  // Values are matched by position, so the line count must equal the parameter count. A blank line
  // between two parameters counts as an item and is refused; trailing ones were trimmed above.
  if (items.size() != meta.params.size()) return kImportBadParams;
  std::string result = "(";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A bare "5" passes as well as "N=5". With another parameter's name the '=' stays in the
    // value, and ImportInfo_IsNumber refuses it.
    const std::string value = RemoveAll(items[i], meta.params[i].first + "=");
    if (!ImportInfo_IsNumber(value)) return kImportBadParams;
    result += (i ? "," : "") + value;
  }
  return result + ")";
}

bool ImportInfo_IsNumber(const std::string& text) {
  // strtod alone would also take leading blanks, hexadecimal, "inf" and "nan"; the character list
  // rules them out.
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "1-2" fails, and "1e999" fails for its range.
  return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(v);
}

bool ImportInfo_HasImports(const ImportIndicatorRegistry& imports) {
  std::vector<ImportRecord> list;
  return imports.ImportInfo_GetActiveList(list);
}

// Accepts "Ref_1" but not "1Ref" or an empty name. The name is written into the script as an
// identifier, and the allowed characters exclude the record separators.
bool ImportInfo_IsValidRefName(const std::string& refName) {
  if (refName.empty() || std::isdigit(static_cast<unsigned char>(refName[0]))) return false;
  return std::all_of(refName.begin(), refName.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Accepts kImportOwnContract or 1 to 40 letters and digits, which also keeps separators, quotes
// and brackets out of the record text.
bool ImportInfo_IsValidContract(const std::string& contract) {
  if (contract == kImportOwnContract) return true;
  return !contract.empty() && contract.size() <= 40 &&
         std::all_of(contract.begin(), contract.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}
