/*
 * Keeps the contents of the system tree and the strategy tree as plain data.
 * Generator_SystemTreeRoots builds the first from the catalogue, while GeneratorStrategyTree sorts
 * strategy entries under their categories. Its selection is a pair of root and leaf positions,
 * with -1 for none, which the removing methods shift along with the lists.
 * GeneratorSystemTreeClicks turns clicks into texts and remembers the last one reported.
 */
#include "stratforge/logic/strategy_trees.h"

#include <algorithm>

#include "stratforge/logic/condition_flows.h"

std::vector<GeneratorTreeRoot> Generator_SystemTreeRoots(const std::vector<IndicatorEntry>& catalogue,
                                                         const std::vector<std::string>& common,
                                                         const std::string& formulaCategory,
                                                         const std::vector<std::string>& formulaNames) {
  std::vector<GeneratorTreeRoot> roots;
  // With fewer than six groups no tree is built at all, although only the first four become roots
  // here.
  if (catalogue.size() < 6) return roots;
  GeneratorTreeRoot top{kCommonCategory, {}, false};
  for (const std::string& name : common)
    if (!name.empty()) top.leaves.push_back(name);
  roots.push_back(std::move(top));
  roots.push_back({formulaCategory, formulaNames, true});
  for (std::size_t i = 0; i < 4 && i < catalogue.size(); ++i) {
    GeneratorTreeRoot category{catalogue[i].name, {}, true};
    for (const IndicatorFileInfo& info : catalogue[i].list)
      if (info.displayName != kKlinePseudoIndicator) category.leaves.push_back(info.displayName);
    roots.push_back(std::move(category));
  }
  return roots;
}

// Returns the text before the mark, or an empty text if the entry carries neither mark.
std::string Generator_StripCompileMark(const std::string& entry) {
  for (const char* mark : {kNotCompiledMark, kCompiledMark}) {
    const std::size_t at = entry.find(mark);
    if (at != std::string::npos) return entry.substr(0, at);
  }
  return {};
}

std::string Generator_EntryName(const std::string& entry) {
  // Searches from the end, so a name may contain the bracket itself: "A（1）（x）" gives "A（1）".
  const std::size_t at = entry.rfind("（");
  return at == std::string::npos ? std::string() : entry.substr(0, at);
}

// The default category is made first and so is root 0, where strategies without a category go.
// Other roots appear when their first strategy does, which means that a category without entries
// gets no root. A strategy listed in several categories is shown under the first one that contains
// it.
void GeneratorStrategyTree::Fill(const std::vector<std::string>& entries, const PolicyTypeMap& categories,
                                 const std::string& selected) {
  m_roots.clear();
  m_selected = {-1, -1};
  m_roots.push_back({kDefaultPolicyType, {}, true});
  for (const std::string& entry : entries) {
    const std::string base = Generator_StripCompileMark(entry);
    std::string category;
    for (const auto& [name, members] : categories) {
      if (std::find(members.begin(), members.end(), base) != members.end()) {
        category = name;
        break;
      }
    }
    int root = category.empty() ? 0 : FindRoot(category);
    if (root < 0) {
      m_roots.push_back({category, {}, true});
      root = static_cast<int>(m_roots.size()) - 1;
    }
    m_roots[root].leaves.push_back(entry);
    if (base == selected && !selected.empty())
      m_selected = {root, static_cast<int>(m_roots[root].leaves.size()) - 1};
  }
}

int GeneratorStrategyTree::FindRoot(const std::string& text) const {
  for (std::size_t i = 0; i < m_roots.size(); ++i)
    if (m_roots[i].text == text) return static_cast<int>(i);
  return -1;
}

// Compares the whole leaf including its mark, so marking "A" does not touch "AB". A leaf already
// marked as compiled also counts as found.
bool GeneratorStrategyTree::MarkCompiled(const std::string& name) {
  for (GeneratorTreeRoot& root : m_roots) {
    for (std::string& leaf : root.leaves) {
      if (leaf == name + kNotCompiledMark || leaf == name + kCompiledMark) {
        leaf = name + kCompiledMark;
        return true;
      }
    }
  }
  return false;
}

// Copies the leaves to the default root and returns them, leaving the source root as it is;
// RemoveRoot is a separate step. An invalid position or the default root itself yields an empty
// list and changes nothing.
std::vector<std::string> GeneratorStrategyTree::MoveCategoryToDefault(int root) {
  if (root < 0 || root >= static_cast<int>(m_roots.size())) return {};
  std::vector<std::string> moved = m_roots[root].leaves;
  const int target = FindRoot(kDefaultPolicyType);
  if (target < 0 || target == root) return {};
  for (const std::string& leaf : moved) m_roots[target].leaves.push_back(leaf);
  return moved;
}

void GeneratorStrategyTree::RemoveRoot(int root) {
  if (root < 0 || root >= static_cast<int>(m_roots.size())) return;
  m_roots.erase(m_roots.begin() + root);
  if (m_selected.first == root) m_selected = {-1, -1};
  else if (m_selected.first > root) --m_selected.first;
}

void GeneratorStrategyTree::RemoveLeaf(int root, int leaf) {
  if (root < 0 || root >= static_cast<int>(m_roots.size())) return;
  std::vector<std::string>& leaves = m_roots[root].leaves;
  if (leaf < 0 || leaf >= static_cast<int>(leaves.size())) return;
  leaves.erase(leaves.begin() + leaf);
  if (m_selected.first == root) {
    if (m_selected.second == leaf) m_selected = {-1, -1};
    else if (m_selected.second > leaf) --m_selected.second;
  }
}

// Returns parent and item joined by a bar, such as "A|B". A repeat is recognised by the item text
// alone, and a click on a category does not reset it.
std::string GeneratorSystemTreeClicks::Click(bool hitItem, bool hasChildren, const std::string& parentText,
                                             const std::string& text) {
  // A click beside every item or on a category reports nothing.
  if (!hitItem || hasChildren || text == m_last) return {};
  m_last = text;
  return parentText + "|" + text;
}
