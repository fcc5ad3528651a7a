// The code side of the multi-period indicator import: a strategy's list of
// imported indicators (ImportRecord, kept in the ImportIndicatorRegistry)
// turned into the marked block the save puts into the strategy source ahead
// of its body's Begin, and into the assignment line the compile step puts
// after FORMULA_INIT; the block taken out of an opened source again (the
// code view never shows it); the parameter text and usage help the tab
// "多周期指标" shows, and an edited parameter text turned back into the
// stored form.
//
// Record text: the records as "name|cycle|refName|params|contract" joined by
// "@" (no "@" after the last); params without the parentheses and empty for
// "无参数", contract empty for "合约和指标一致". The block, each line ended
// by CR LF:
//
//   //******导入指标 import by qz
//   Indicator Ref_1;                     (one line a record)
//   String  strImportIndicator9527("<record texts>");
//   //******导入指标结束 import by qz
//
// The assignment line: m_strImportIndicator ="<record texts>"; with '"' and
// '\' escaped for the C++ literal. Texts are UTF-8 and have no fixed size;
// a block over kImportBlockLimit bytes is not generated. Window thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "editor/shell/import_registry.h"

inline constexpr const char* kImportStartMarker = "//******导入指标 import by qz";
inline constexpr const char* kImportEndMarker = "//******导入指标结束 import by qz";
inline constexpr const char* kImportNoParams = "无参数";
inline constexpr const char* kImportBadParams = "错误";
inline constexpr const char* kImportOwnContract = "合约和指标一致";
inline constexpr const char* kImportNoInputs = "指标无输入的参数";
inline constexpr const char* kImportNoOutputs = "指标无输出值,无法使用.";
inline constexpr std::size_t kImportBlockLimit = 64 * 1024;

// The record texts of a list.
std::string ImportInfo_RecordTexts(const std::vector<ImportRecord>& list);
// The block of a list (empty for an empty list).
std::string ImportInfo_BlockOf(const std::vector<ImportRecord>& list);
// Builds the block and the assignment line into the registry; false (both
// emptied) for an empty list or a block over the limit.
bool ImportInfo_Generate(ImportIndicatorRegistry& imports, const std::vector<ImportRecord>& list);
// The save: the block of `strategy`'s list inserted before the first whole
// word "Begin" (any case) outside comments and strings, after a new "Vars"
// line when the text has no variable section (the word "vars" ending its
// line, LF or CR LF). False, text unchanged, when the list is empty.
bool ImportInfo_InsertBlock(ImportIndicatorRegistry& imports, const std::string& strategy, std::string& text);
std::string ImportInfo_GetAssignment(const ImportIndicatorRegistry& imports);
// The open: every copy of the block removed and `strategy`'s list read from
// it (a block without "<" or ">" is removed and the list kept). A start
// marker without an end marker removes nothing (logged). Always true.
bool ImportInfo_ExtractBlock(ImportIndicatorRegistry& imports, const std::string& strategy, std::string& text);
// Replaces `list` by the records of a record text (pieces of fewer than three
// fields are skipped).
void ImportInfo_ParseRecords(const std::string& texts, std::vector<ImportRecord>& list);

// The indicator's parameters and outputs: the registry's cache, else its
// source (then cached). False when neither knows the name.
bool ImportInfo_GetIndicatorMeta(ImportIndicatorRegistry& imports, const std::string& name, ImportIndicatorMeta& meta);
// The values of the first record of that name in the active strategy's list
// (parentheses removed, split at ","); false without one or without values.
bool ImportInfo_FindRecordParams(const ImportIndicatorRegistry& imports, const std::string& name,
                                 std::vector<std::string>& values);
// The tab's parameter text ("N=5\r\n" a parameter, or "指标无输入的参数") and
// usage help ("指标无输出值,无法使用." without outputs).
void ImportInfo_DescribeIndicator(ImportIndicatorRegistry& imports, const std::string& name, const std::string& refName,
                                  std::string& paramText, std::string& usageText);
// An edited parameter text in the stored form: "(8,12)", "无参数" or "错误".
std::string ImportInfo_NormaliseParams(ImportIndicatorRegistry& imports, const std::string& name,
                                       const std::string& paramText);
// The whole text is one decimal number ("5", "-2.5", "1e3"); "5x", "" and "inf" are not.
bool ImportInfo_IsNumber(const std::string& text);
// The active strategy imports at least one indicator.
bool ImportInfo_HasImports(const ImportIndicatorRegistry& imports);
// A reference name is an identifier of the language ([A-Za-z_][A-Za-z0-9_]*);
// a contract is letters and digits, or "合约和指标一致".
bool ImportInfo_IsValidRefName(const std::string& refName);
bool ImportInfo_IsValidContract(const std::string& contract);
