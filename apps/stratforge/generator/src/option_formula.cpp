// Option formulas: ready-made conditions with parameters, read from the
// installation's optionformula.json, and their declarations, statements and
// condition variables in a generated script.
#include <json/json.h>
#include <openssl/evp.h>

#include <cctype>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "generator_text.h"
#include "platform/fileio.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace AUTO_CREAT_INDICATOR {

namespace {

// The cast cuts towards zero and does not round: 5.9 gives "5" and -5.9 gives "-5".
std::string Whole(double value) { return std::to_string(static_cast<long long>(value)); }

// rfind from position 0 compares only at the start of the word and does not search the rest.
bool StartsWith(const std::string& word, const char* prefix) { return word.rfind(prefix, 0) == 0; }

// A word of script text that may not stand in a formula: orders, positions,
// files, trading and the system.
bool Forbidden(const std::string& word) {
  // These match as whole words only, so SellShort needs its own entry beside Sell, and a longer
  // word such as BuyPrice passes. The second list works by prefix: Order also stops OrderSend.
  // Case counts in both.
  for (const char* exact : {"Buy", "Sell", "SellShort", "BuyToCover", "ClearAllPosition", "CloseProfitLoss",
                            "tijiprofit"})
    if (word == exact) return true;
  for (const char* prefix : {"File", "A_Send", "A_Buy", "A_Sell", "A_Delete", "A_Cancel", "Order", "Cancel",
                             "Trade", "System", "Exec", "Shell", "Dll"})
    if (StartsWith(word, prefix)) return true;
  return false;
}

// The problem of one text of a formula ("" when it may be used).
std::string TextProblem(const std::string& text) {
  std::string word;
  // Runs one step past the end, where a blank stands in, so that a word at the very end is tested
  // too: "a+Buy" tests "a" and then "Buy".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += c;
      continue;
    }
    if (!word.empty() && Forbidden(word)) return "不允许的函数 " + word;
    word.clear();
  }
  if (text.find_first_of("{}") != std::string::npos) return "不允许的语句块";
  return {};
}

}  // namespace

// The shape a formula must have before its texts go into a script: its
// expression one statement (a single ";" at its end, no assignment), and no
// text calling order, file, trading or system functions.
std::string OptionFormulaProblem(const OptionFormula& f) {
  // Returns the first problem met, or empty text when the formula may be used. An empty expression
  // passes; such a formula later gets no condition variable.
  if (f.optionName.empty()) return "没有名称";
  // Parameters are written "name:default", joined by "|", as in "N:5|M:10". Only the name is
  // checked here, and its limit counts bytes, so a Chinese character takes three in UTF-8.
  for (const std::string& item : Split(f.optionVarName, "|")) {
    const std::vector<std::string> pieces = Split(item, ":");
    if (pieces[0].empty() || pieces[0].size() > kOptionParamNameBytes) return "参数名无效 " + pieces[0];
  }
  const std::string fun = f.optionFun;
  if (!fun.empty()) {
    // Only blanks may follow the first semicolon: "A>B; " passes, "A>B;C;" and "A>B" do not.
    // MakeOptionCondition relies on this, as it adds no semicolon of its own.
    const auto semicolon = fun.find(';');
    if (semicolon == std::string::npos || fun.find_first_not_of(" \t\r\n", semicolon + 1) != std::string::npos)
      return "条件表达式不是一个语句";
    for (std::size_t i = 0; i < fun.size(); ++i) {
      // An equals sign is allowed only as part of ==, >=, <= or !=. In "A==B" the first is excused
      // by the sign after it and the second by the one before it; in "A=B" neither holds.
      if (fun[i] != '=') continue;
      const char before = i > 0 ? fun[i - 1] : ' ';
      const char after = i + 1 < fun.size() ? fun[i + 1] : ' ';
      if (before != '=' && before != '>' && before != '<' && before != '!' && after != '=')
        return "条件表达式中有赋值";
    }
  }
  for (const std::string* text : {&f.optionFun, &f.optionUserFun, &f.optionUserVar})
    if (std::string problem = TextProblem(*text); !problem.empty()) return problem;
  return {};
}

// False means an unreadable file or text that is no JSON object, and then `list` keeps its old
// content. An object without a "data" array is a valid empty list.
bool ReadOptionFormulaFile(std::vector<OptionFormula>& list) {
  std::string text;
  Json::Value root;
  if (!File_ReadInstallFile(text, kOptionFormulaFile) || !Json_ParseString(Str_ToInternal(text), root) ||
      !root.isObject()) {
    Log_Default("ReadOptionFormulaFile", "条件公式文件无法读取: %s\n", kOptionFormulaFile);
    return false;
  }
  list.clear();
  const Json::Value& data = root["data"];
  if (!data.isArray()) return true;
  // A member that is missing or not text reads as empty, so one odd field does not stop the file
  // from loading.
  const auto member = [](const Json::Value& v, const char* key) {
    const Json::Value& m = v[key];
    return m.isString() ? m.asString() : std::string();
  };
  for (const Json::Value& item : data) {
    if (!item.isObject()) continue;
    list.push_back({member(item, "optionName"), member(item, "optionVarName"), member(item, "optionFun"),
                    member(item, "optionUserVar"), member(item, "optionUserFun"), member(item, "optionContent"),
                    member(item, "optionDetail")});
  }
  return true;
}

namespace {

// Returns empty text when hashing fails. UpdateOptionFormulaFile compares this with a non-empty
// checksum, so such a failure refuses the new file.
std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < size; ++i) {
    // Two digits per byte, high half first: 0xA5 gives 10 and 5, so "a5".
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 15];
  }
  return out;
}

// The "sha256=<hex>" word of a version text ("" when it names none).
std::string NamedChecksum(const std::string& version) {
  const auto at = version.find("sha256=");
  if (at == std::string::npos) return {};
  const auto end = version.find_first_of(" \t\r\n", at);
  // The 7 skips "sha256=" itself, and the value runs to the next blank or the end. It is
  // lower-cased because Sha256Hex writes lower case and the comparison is exact.
  std::string hex = version.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

void LogUpdate(const char* format, const std::string& what) {
  Log_Default("UpdateOptionFormulaFile", format, what.c_str());
}

}  // namespace

// Returns 1 when a new file was written, 0 when the version is unchanged, and -1 when the old file
// was kept. All checks come before the first write.
int UpdateOptionFormulaFile(const std::string& base, const OptionFormulaFetch& fetch) {
  std::string version;
  // A failed version fetch does not stop the update: the formulas are then fetched each time, with
  // no checksum to compare and no version stored.
  if (!fetch(base + "/update/optionformula/update_optionformula.txt", version)) version.clear();
  if (!version.empty()) {
    std::string local;
    File_ReadInstallFile(local, kOptionFormulaVersionFile);
    if (local == version) return 0;
  }
  std::string json;
  if (!fetch(base + "/update/optionformula/optionformula.json", json) || json.empty()) {
    LogUpdate("条件公式文件下载失败,保留原文件 %s\n", base);
    return -1;
  }
  // The new file's shape before anything is replaced.
  Json::Value root;
  if (!Json_ParseString(Str_ToInternal(json), root) || !root.isObject() || !root["data"].isArray()) {
    LogUpdate("条件公式文件格式错误,保留原文件 %s\n", base);
    return -1;
  }
  // One unusable formula refuses the whole download, while LoadOptionFormula skips bad ones
  // singly. An item that is no object yields empty fields and fails for its missing name.
  for (const Json::Value& item : root["data"]) {
    OptionFormula f;
    const auto member = [&item](const char* key) {
      return item.isObject() && item[key].isString() ? item[key].asString() : std::string();
    };
    f = {member("optionName"), member("optionVarName"), member("optionFun"), member("optionUserVar"),
         member("optionUserFun"), member("optionContent"), member("optionDetail")};
    if (const std::string problem = OptionFormulaProblem(f); !problem.empty()) {
      LogUpdate("条件公式文件未通过检查,保留原文件: %s\n", f.optionName + " " + problem);
      return -1;
    }
  }
  // The hash covers the downloaded bytes, not the text converted for parsing. A version text that
  // names no checksum skips this test.
  if (const std::string named = NamedChecksum(version); !named.empty() && named != Sha256Hex(json)) {
    LogUpdate("条件公式文件校验和不符,保留原文件 %s\n", named);
    return -1;
  }
  // Written as downloaded; ReadOptionFormulaFile does the conversion when it reads the file.
  if (!plat::WriteFileAtomic(File_GetFullPath(kOptionFormulaFile), json)) {
    LogUpdate("条件公式文件无法写入 %s\n", kOptionFormulaFile);
    return -1;
  }
  // The version last: a failure before leaves the old version, so the next start fetches again.
  if (!version.empty()) {
    // The error code is not looked at: if the folder cannot be made, the write below fails and is
    // logged, and the result is still 1 because the formulas are in place.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(File_GetFullPath(kOptionFormulaVersionFile)).parent_path(), ec);
    if (!plat::WriteFileAtomic(File_GetFullPath(kOptionFormulaVersionFile), version))
      LogUpdate("条件公式版本文件无法写入 %s\n", kOptionFormulaVersionFile);
  }
  return 1;
}

// Parameters 5 and 10 give "name(5,10)", and no parameters give "name()". The last comma is
// removed only if one was written. SplitCallText reads this form back.
void MakeOptionCallText(const std::string& name, const std::vector<OptionParam>& params, std::string& call) {
  call = name + "(";
  for (const OptionParam& p : params) call += Whole(p.dValue) + ",";
  if (!params.empty()) call.pop_back();
  call += ")";
}

void SplitCallText(const std::string& call, std::string& name, std::vector<std::string>& args) {
  // Closing brackets are removed first, so "name(5,10)" splits into "name" and "5,10". Without an
  // opening bracket the whole text is the name and `args` stays as it came.
  const std::vector<std::string> pieces = Split(Str_ReplaceAll(call, ")", ""), "(");
  name = pieces[0];
  if (pieces.size() > 1) Str_Split(",", pieces[1], args);
}

// Fills m_optionFormulas, which every other method here looks names up in, so it must run before
// stored conditions are read or a script is made. An unreadable file gives the category with no
// names.
void AutoCreatIndicator::LoadOptionFormula(std::string& category, std::vector<std::string>& names) {
  category = kOptionFormulaCategory;
  std::vector<OptionFormula> list;
  ReadOptionFormulaFile(list);
  for (const OptionFormula& f : list) {
    if (const std::string problem = OptionFormulaProblem(f); !problem.empty()) {
      Log_Default("AUTO_CREAT_INDICATOR::AutoCreatIndicator::LoadOptionFormula", "条件公式 %s 未载入: %s\n",
                  f.optionName.c_str(), problem.c_str());
      continue;
    }
    names.push_back(f.optionName);
    m_optionFormulas[f.optionName] = f;
  }
}

// Gives each parameter its default from the formula: "N:5" gives 5, while "N" alone or a default
// that is no number gives 0. An unknown name empties `params` and leaves both texts as they were.
void AutoCreatIndicator::GetOptionFormulaParam(const std::string& name, std::vector<OptionParam>& params,
                                               std::string& explanation, std::string& detail) {
  params.clear();
  const auto it = m_optionFormulas.find(name);
  if (it == m_optionFormulas.end()) return;
  for (const std::string& item : Split(it->second.optionVarName, "|")) {
    const std::vector<std::string> pieces = Split(item, ":");
    params.push_back({pieces[0], pieces.size() > 1 ? static_cast<double>(std::atoi(pieces[1].c_str())) : 0.0});
  }
  GetOptionFormulaContent(name, params, explanation);
  detail = it->second.optionDetail;
}

void AutoCreatIndicator::GetOptionFormulaContent(const std::string& name, const std::vector<OptionParam>& params,
                                                 std::string& explanation) {
  const auto it = m_optionFormulas.find(name);
  if (it == m_optionFormulas.end()) return;
  explanation = it->second.optionContent;
  // The replacements are made one after another on the same text, so the order of the parameters
  // matters when one name is contained in another.
  for (const OptionParam& p : params) Str_ReplaceAllInPlace(explanation, p.szName, Whole(p.dValue));
}

bool AutoCreatIndicator::IsOptionFormula(const std::string& call) {
  std::string name;
  std::vector<std::string> args;
  SplitCallText(call, name, args);
  return m_optionFormulas.count(name) != 0;
}

// Must run before MakeOptionCondition for the same call, since it stores the filled expression in
// m_optionExpressions. The index `k` takes the place of "[$]" so that two uses of a formula get
// separate variables: "Numeric X[$];" with k "3" gives "Numeric X3;".
void AutoCreatIndicator::MakeOptionDeclare(const std::string& k, const std::string& call,
                                           std::vector<std::string>& declarations, std::vector<std::string>& calls) {
  std::string name;
  std::vector<std::string> args;
  SplitCallText(call, name, args);
  const auto it = m_optionFormulas.find(name);
  if (it == m_optionFormulas.end()) return;
  const OptionFormula& f = it->second;
  std::vector<OptionParam> params;
  std::string explanation, detail;
  GetOptionFormulaParam(name, params, explanation, detail);
  for (const std::string& piece : Split(Str_ReplaceAll(f.optionUserVar, "[$]", k), ";")) {
    // The text usually ends in a semicolon, which leaves an empty last piece; reading stops at the
    // first empty one.
    if (piece.empty()) break;
    declarations.push_back(piece + ";");
  }
  const auto fill = [&](std::string text) {
    // Values are filled in by position, so only when the call has as many as the formula has
    // parameters; otherwise the parameter names stay in the text.
    if (params.size() == args.size())
      for (std::size_t i = 0; i < params.size(); ++i) Str_ReplaceAllInPlace(text, params[i].szName, args[i]);
    Str_ReplaceAllInPlace(text, "[$]", k);
    return text;
  };
  calls.push_back(fill(f.optionUserFun));
  // Stored under the full call text, so the same formula with other values has its own expression.
  if (!f.optionFun.empty()) m_optionExpressions[call] = fill(f.optionFun);
}

void AutoCreatIndicator::MakeOptionCondition(const std::string& call, std::vector<std::string>& declarations,
                                             std::vector<std::string>& conditions, std::vector<std::string>& names) {
  std::string name;
  std::vector<std::string> args;
  SplitCallText(call, name, args);
  // The index is taken before the checks, so a call that is skipped still uses up a number.
  const std::string n = NextVarIndex();
  const auto expression = m_optionExpressions.find(call);
  if (m_optionFormulas.count(name) == 0 || expression == m_optionExpressions.end() || expression->second.empty())
    return;
  declarations.push_back("Bool option" + n + ";");
  // The expression brings its own semicolon, as OptionFormulaProblem demands.
  conditions.push_back("option" + n + "=" + expression->second);
  names.push_back("option" + n);
  // An empty entry is pushed when commentary is off, so a condition always adds two entries, as in
  // MakeConditionExpr.
  conditions.push_back(m_option.nVar1 != 0 ? "Commentary(\"" + call + " =\"+Text(option" + n + "));" : std::string());
}

}  // namespace AUTO_CREAT_INDICATOR
