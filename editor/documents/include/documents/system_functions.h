// The built-in functions of the strategy language as the editor describes
// them: category, return type, name, parameter text and a one-line comment,
// read from "system/formula/lib/sysfunc.json" (generated with the compiler's
// catalogue). The start-up worker reads the file once and publishes the list
// whole; readers take the published list (a snapshot that never changes) or
// a copy of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct SysFuncRow {
  std::string func_type;    // category, one of the system function pane's sixteen
  std::string return_type;  // as written in the language
  std::string func_name;
  std::string params;       // the text after the name in a call, parentheses included
  std::string comment;      // what the function does, one line

  // return_type + " " + func_name + params + ";": call tips, hover tips and
  // the text a double-click in the pane inserts.
  std::string Prototype() const;
  // "功能：\n" + comment + "\n语法：\n" + return_type + " " + func_name + params.
  std::string Description() const;
};
using SysFuncList = std::vector<SysFuncRow>;

inline constexpr const char* kSystemFunctionFile = "system/formula/lib/sysfunc.json";

// Appends one row per element of the JSON array in `path`, in array order;
// members other than the five are ignored, a missing member or one that is
// not a string reads as an empty text; an element that is not an object is
// skipped. A missing, unreadable or oversized
// file, one that does not parse or whose root is not an array appends
// nothing; false then. No message: the readers report an empty list.
bool SysFunc_LoadFuncList(SysFuncList& list, const std::string& path);
// The start-up worker's step: reads the installation's file and publishes
// the rows whole (once; a later call changes nothing). True when published now.
bool SysFunc_LoadFuncList();

// The published list: empty until the start-up worker published it, then
// all rows. Any thread; never null.
std::shared_ptr<const SysFuncList> SysFunc_GetFuncList();
// Publishes `rows` as the process-wide list (start-up, tests).
void SysFunc_PublishFuncList(SysFuncList rows);
// Drops the published list (program exit, tests).
void SysFunc_ClearFuncList();

// Empties `out`, then copies into it the first row whose func_name equals
// `name` byte for byte; true when one did.
bool SysFunc_FindByName(const SysFuncList& rows, const std::string& name, SysFuncRow& out);
