/*
 * Holds the indicator categories in three separate lists: the catalogue as the source delivered
 * it, the user's list, and a working list for editing. Add, Remove, MoveUp and MoveDown change the
 * working list alone, while Tree and FindIndicator read the catalogue. The editing calls return a
 * message to show, and an empty string means there is no message, not that something changed.
 */
#include "workspace/indicator_chooser.h"

#include <algorithm>

#include "marketdata/contracts.h"

// Without a source, the default one asks for the user id each time it runs, so a later reload
// follows the user of that moment. The source must be set before LoadCatalogue calls it.
IndicatorChooser::IndicatorChooser(Source source) : m_source(std::move(source)) {
  if (!m_source) {
    m_source = [] {
      IndicatorCategoryList list;
      File_GetAllIndicators(list, CFuturesInstrumentInfo::GetUserId());
      return list;
    };
  }
  LoadCatalogue();
}

// A reload replaces all three lists, so unsaved edits in the working list are dropped.
void IndicatorChooser::LoadCatalogue() {
  m_catalogue = m_source();
  CopyCategories(m_user, m_catalogue);
  CopyCategories(m_working, m_user);
}

// The target is cleared first, so it must not be the same list as the source.
void IndicatorChooser::CopyCategories(IndicatorCategoryList& target, const IndicatorCategoryList& source) {
  target.clear();
  for (const IndicatorEntry& c : source) target.push_back(IndicatorEntry{c.kind, c.name, c.list});
}

// When two categories share a name, the last one is returned. The pointer refers into the list and
// is good only until that list is refilled.
IndicatorEntry* IndicatorChooser::CategoryOf(IndicatorCategoryList& list, const std::string& name) {
  IndicatorEntry* found = nullptr;
  for (IndicatorEntry& c : list) {
    if (c.name == name) found = &c;
  }
  return found;
}

// Duplicates are judged by display name within the one category. An unknown category or indicator
// adds nothing and gives no message.
std::string IndicatorChooser::Add(const std::string& category, const std::string& indicator) {
  if (category.empty()) return "请选择指标";
  IndicatorEntry* working = CategoryOf(m_working, category);
  IndicatorEntry* catalogue = CategoryOf(m_catalogue, category);
  if (!working || !catalogue) return {};
  for (const IndicatorFileInfo& i : working->list) {
    if (i.displayName == indicator) return "选择指标重复！";
  }
  for (const IndicatorFileInfo& i : catalogue->list) {
    if (i.displayName != indicator) continue;
    IndicatorFileInfo copy;  // the fresh-record defaults, then the first four texts and the flags
    // isMain is not among the copied fields; FindIndicator takes that flag from the catalogue
    // record.
    copy.kind = i.kind;
    copy.name = i.name;
    copy.displayName = i.displayName;
    copy.text3 = i.text3;
    copy.modulePath = i.modulePath;
    copy.compiled = i.compiled;
    working->list.push_back(copy);
    break;
  }
  return {};
}

// A row outside the list is ignored without a message, as in the two moves below.
std::string IndicatorChooser::Remove(const std::string& category, int row) {
  if (category.empty()) return "没有找到指标分类";
  IndicatorEntry* c = CategoryOf(m_working, category);
  if (c && row >= 0 && row < static_cast<int>(c->list.size())) c->list.erase(c->list.begin() + row);
  return {};
}

std::string IndicatorChooser::MoveUp(const std::string& category, int row) {
  if (category.empty()) return "没有找到指标分类";
  IndicatorEntry* c = CategoryOf(m_working, category);
  // Row 0 has nothing above it, hence row > 0. With A, B, C and row 2 the result is A, C, B.
  if (c && row > 0 && row < static_cast<int>(c->list.size())) std::swap(c->list[row - 1], c->list[row]);
  return {};
}

std::string IndicatorChooser::MoveDown(const std::string& category, int row) {
  if (category.empty()) return "没有找到指标分类";
  IndicatorEntry* c = CategoryOf(m_working, category);
  if (c && row >= 0 && row + 1 < static_cast<int>(c->list.size())) std::swap(c->list[row], c->list[row + 1]);
  return {};
}

std::vector<std::string> IndicatorChooser::WorkingNames(const std::string& category) const {
  std::vector<std::string> names;
  const IndicatorEntry* found = nullptr;
  for (const IndicatorEntry& c : m_working) {
    if (c.name == category) found = &c;
  }
  if (found) {
    for (const IndicatorFileInfo& i : found->list) names.push_back(i.displayName);
  }
  return names;
}

std::vector<std::pair<std::string, std::vector<std::string>>> IndicatorChooser::Tree() const {
  std::vector<std::pair<std::string, std::vector<std::string>>> tree;
  for (const IndicatorEntry& c : m_catalogue) {
    std::vector<std::string> names;
    for (const IndicatorFileInfo& i : c.list) {
      // Only compiled indicators are offered, and they are sorted by name afterwards, so a
      // position here is not an index into the catalogue's list.
      if (i.compiled) names.push_back(i.displayName);
    }
    std::sort(names.begin(), names.end());
    tree.emplace_back(c.name, std::move(names));
  }
  return tree;
}

// The first match in catalogue order wins. On a miss the path is emptied but isMain is left as the
// caller set it.
bool IndicatorChooser::FindIndicator(const std::string& name, std::string& path, bool& isMain) const {
  for (const IndicatorEntry& c : m_catalogue) {
    for (const IndicatorFileInfo& i : c.list) {
      if (i.displayName == name) {
        path = i.modulePath;
        isMain = i.isMain;
        return true;
      }
    }
  }
  path.clear();
  return false;
}

// Returns the pointer itself by reference, so a caller can assign the shared list. It is null
// until someone does, and the list pointed to is not owned here.
const IndicatorCategoryList*& IndicatorCategories() {
  static const IndicatorCategoryList* list = nullptr;
  return list;
}
