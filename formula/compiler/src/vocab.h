// The language's vocabulary: Chinese spellings and their English script words,
// the data-type codes, the words that stand for data-object values, the
// catalogue's classification texts, the reserved C++ words and the maths
// functions. All tables are constant data; the lookups are plain functions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formula/scriptcc.h"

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

// A name that C++ takes as an identifier: ASCII letters, digits, '_' and '$',
// and the other characters C++ allows in identifiers (Chinese ones among
// them), not starting with a digit or a combining mark; valid UTF-8.
bool IsCppIdentifier(const std::string& name);
// A name the generated class cannot have for a member of its own (exact case,
// as C++ compares): C++'s reserved spellings ("__", "_" and a capital), the
// macros of the headers the class is built with, the run-time's names the
// class inherits or the generated code calls, the generated members and
// methods (Calculate, InitVar, the "_syntaxtag" members, the members maths
// calls are hoisted into). Words of the language that stand for values (D,
// CurrentBar, NULL, ...) and data sources (Data, Data1) are taken in any case.
bool IsTakenByGeneratedCode(const std::string& name);

// Kinds of value of a data-type code, for the operand checks.
enum class ValueKind { Number, Text, Array, Indicator, None };
ValueKind ValueKindOf(int typeCode);
// The type of one bar of a series or one element of an array.
int ElementTypeOf(int typeCode);
// Codes whose C++ value is an integer (a division of two of them is made real).
bool IsIntegerType(int typeCode);

struct MathFunctionInfo {
  std::string strCppName;
  std::vector<SyntaxParamInfo> vecParam;
  int nReturnType = kNumeric;
};
bool LookupMathFunction(const std::string& name, MathFunctionInfo& out);

}  // namespace scriptcc
