// What the system function pane shows, without a window: the sixteen
// category roots with one node per built-in function (name, comment,
// description), the code texts its copy command puts on the clipboard and
// the prototype a double-click inserts.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/func_tree.h"
#include "documents/system_functions.h"

class SystemFunctionTree {
 public:
  // The categories in the pane's order; a function of any other category is not shown.
  static const std::array<const char*, 16>& Categories();

  // Builds the sixteen roots (once; a second call changes nothing) and
  // gives each function of `rows` a node under its category: text 1 the
  // name, 2 the comment, 3 the description. False when `rows` is empty
  // (the roots stay empty): the pane says "系统函数读取出错！".
  bool Build(const SysFuncList& rows);
  bool Built() const { return !m_roots.empty(); }
  const std::vector<std::unique_ptr<FuncTreeData>>& Roots() const { return m_roots; }

  // Appends the name of every function node whose comment or description
  // is not empty, in category order, within a category in list order.
  void ListFunctions(std::vector<std::string>& names) const;
  // The copy command's text of a function: its description (the first
  // function of that name wins); null when the name is not a shown function.
  const std::string* CodeText(const std::string& name) const;

  // The prototype of the first row named `name` ("return name(params);"),
  // nothing when no row has that name.
  static std::optional<std::string> PrototypeOf(const SysFuncList& rows, const std::string& name);

 private:
  std::vector<std::unique_ptr<FuncTreeData>> m_roots;
  std::map<std::string, std::string> m_codeTexts;
};
