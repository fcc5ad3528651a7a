/*
 * Sorts the flat list of system functions into a fixed set of category roots and answers lookups
 * by function name. Build has to run before ListFunctions and CodeText have anything to give,
 * whereas PrototypeOf works on the rows passed to it.
 */
#include "editor/shell/system_function_tree.h"

#include <cstring>

const std::array<const char*, 16>& SystemFunctionTree::Categories() {
  static const std::array<const char*, 16> names = {"变量类型", "K线数据", "指标函数", "即时行情", "策略交易", "策略状态",
                                                    "策略性能", "商品属性", "金融统计", "绘图函数", "颜色函数", "数学函数",
                                                    "时间函数", "字符串函数", "数组函数", "其他函数"};
  return names;
}

bool SystemFunctionTree::Build(const SysFuncList& rows) {
  if (Built()) return true;
  // One root per category in the same order, so that index i below means the same category in both
  // lists.
  for (const char* name : Categories()) m_roots.push_back(std::make_unique<FuncTreeData>(name, "", ""));
  if (rows.empty()) return false;
  for (const SysFuncRow& row : rows) {
    for (std::size_t i = 0; i < Categories().size(); ++i) {
      // A row whose type matches no category is never added, so CodeText does not find it either.
      if (row.func_type != Categories()[i]) continue;
      const std::string description = row.Description();
      m_roots[i]->AddChild(row.func_name, row.comment, description);
      m_codeTexts.emplace(row.func_name, description);
      break;
    }
  }
  return true;
}

void SystemFunctionTree::ListFunctions(std::vector<std::string>& names) const {
  // Functions with neither comment nor description are left out.
  for (const auto& root : m_roots)
    for (const auto& node : root->Children())
      if (!node->GetText(2).empty() || !node->GetText(3).empty()) names.push_back(node->GetText(1));
}

const std::string* SystemFunctionTree::CodeText(const std::string& name) const {
  const auto it = m_codeTexts.find(name);
  return it == m_codeTexts.end() ? nullptr : &it->second;
}

std::optional<std::string> SystemFunctionTree::PrototypeOf(const SysFuncList& rows, const std::string& name) {
  SysFuncRow row;
  if (!SysFunc_FindByName(rows, name, row)) return std::nullopt;
  return row.Prototype();
}
