// The category editor's lists and its OK (see category_edit.h).
#include "editor/shell/category_edit.h"

#include <algorithm>

void CategoryEdit::Load(const PolicyTypeMap& map) {
  m_names = File_OrderedPolicyTypes(map);
  m_added.clear();
  m_deleted.clear();
  m_current.clear();
}

std::string CategoryEdit::CellText(int row, int column) const {
  if (column < 0 || column > 1 || row < 0 || row >= RowCount()) return {};
  if (row == 0) return kPolicyTypeListColumns[column];
  return column == 0 ? std::to_string(row) : m_names[static_cast<std::size_t>(row - 1)];
}

void CategoryEdit::Click(int row) {
  if (row >= 1 && row < RowCount()) m_current = m_names[static_cast<std::size_t>(row - 1)];
}

bool CategoryEdit::Add(const std::string& name) {
  if (name.empty()) {
    if (m_services.message) m_services.message(kCategoryNameEmpty);
    return false;
  }
  if (std::find(m_names.begin(), m_names.end(), name) != m_names.end()) {
    if (m_services.message) m_services.message(kCategoryNameTaken);
    return false;
  }
  m_names.push_back(name);
  m_added.push_back(name);
  return true;
}

bool CategoryEdit::DeleteCurrent() {
  if (m_current.empty()) return false;
  if (m_current == kDefaultPolicyType) {
    if (m_services.message) m_services.message(kCategoryDefaultRefused);
    return false;
  }
  const auto shown = std::find(m_names.begin(), m_names.end(), m_current);
  if (shown == m_names.end()) return false;
  const bool withStrategies =
      m_services.askYesNo && m_services.askYesNo(kCategoryDeleteQuestion, kCategoryDeleteCaption);
  m_names.erase(shown);
  m_deleted.push_back({m_current, withStrategies});
  m_current.clear();
  return true;
}

std::vector<std::string> CategoryEdit::Apply(PolicyTypeMap& map) const {
  std::vector<std::string> going;
  for (const Deleted& deleted : m_deleted) {
    const auto it = map.find(deleted.name);
    if (it == map.end()) continue;
    if (!deleted.withStrategies) {
      File_RemovePolicyType(map, deleted.name);
      continue;
    }
    for (const std::string& name : it->second)
      if (!name.empty() && std::find(going.begin(), going.end(), name) == going.end()) going.push_back(name);
    map.erase(it);
  }
  // The categories added and still shown (one deleted and added again is a
  // new, empty category); one the file has by now keeps its strategies.
  for (const std::string& name : m_added)
    if (std::find(m_names.begin(), m_names.end(), name) != m_names.end()) map.try_emplace(name);
  // A strategy that a remaining category lists stays (a kept category's
  // strategies are in "默认分类" by now).
  std::erase_if(going, [&](const std::string& name) {
    return std::any_of(map.begin(), map.end(), [&](const auto& category) {
      return std::find(category.second.begin(), category.second.end(), name) != category.second.end();
    });
  });
  return going;
}

bool CategoryEdit::Commit(PolicyTypeMap& map, const std::function<bool(const PolicyTypeMap&)>& save) const {
  const std::vector<std::string> going = Apply(map);
  if (save && !save(map)) return false;
  if (m_services.deleteStrategy)
    for (const std::string& name : going) m_services.deleteStrategy(name);
  return true;
}
