// The language's vocabulary: Chinese spellings and their English script words,
// the data-type codes, the words that stand for data-object values, the
// catalogue's classification texts, the reserved C++ words and the maths
// functions. All tables are constant data; the lookups are plain functions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scriptcc/scriptcc.h"

namespace scriptcc {

// Data-type codes.
enum TypeCode {
  kVoid = 0, kBool = 1, kBoolRef = 2, kBoolSeries = 3, kNumeric = 4, kNumericRef = 5,
  kNumericSeries = 6, kString = 7, kStringRef = 8, kStringSeries = 9, kInteger = 10,
  kIndicator = 11, kGlobalNumeric = 12, kInt = 13, kBoolArray = 14, kBoolArrayRef = 15,
  kNumericArray = 16, kNumericArrayRef = 17, kStringArray = 18, kStringArrayRef = 19,
  kGlobalString = 20, kGlobalBool = 21, kGlobalNumericArray = 22
};

using WordPairs = std::vector<std::pair<std::string, std::string>>;

// Chinese (and the five ASCII) keywords with their English script words, in
// the order they are applied to a script.
const WordPairs& ChineseKeywordTable();
bool IsChineseKeyword(const std::string& name, bool ignoreCase);
// Replacement of a key of the table (byte-equal), or the text unchanged.
std::string MapTypeWord(const std::string& text);

std::string TranslateLogicOperator(const std::string& word);

struct SeriesWordResult {
  int nKind = 0;  // 0 none, 1 alert, 2 plot time, 3 series alias
  std::string strText;
};
int LookupSeriesWord(const std::string& word, SeriesWordResult& out, int mode);
bool TranslateDataMember(const std::string& word, std::string& out);
bool IsDataMember(const std::string& word);
// Words such as Close or D that stand for values of the bound data object.
bool LookupBuiltinWord(const std::string& word, bool ignoreCase, std::string& out);
std::string BarSeriesCall(const std::string& member);  // "Close" -> "Close(0)", else ""
bool IsTrueRangeFunction(const std::string& name);
bool IsPlotCallAccepted(const std::string& name, int argCount);

int TypeCodeFromName(const std::string& name);
std::string TypeNameFromCode(int code);
bool IsSeriesType(int code);
bool IsRefType(int code);
bool IsArrayType(int code);

int FunctionKindFromText(const std::string& text);
int FunctionManageFromText(const std::string& text);
int ParamManageFromText(const std::string& text);

bool IsValidValueText(const std::string& text, int code);

// Reserved C++ words and the exceptions allowed as names.
bool IsReservedWord(const std::string& name, bool ignoreCase);
bool IsReservedException(const std::string& name, bool ignoreCase);

struct MathFunctionInfo {
  std::string strCppName;
  std::vector<SyntaxParamInfo> vecParam;
  int nReturnType = kNumeric;
};
bool LookupMathFunction(const std::string& name, MathFunctionInfo& out);

}  // namespace scriptcc
