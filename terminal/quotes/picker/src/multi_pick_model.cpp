// The multi-contract picker's logic: see multi_pick_model.h.
#include "picker/multi_pick_model.h"

#include <algorithm>

#include "foundation/text.h"
#include "ui/prompt.h"

// Lets the user gather contract names from a category tree into an ordered, limited list and turns
// them into name and code pairs. Start fills the tree and the chosen names from m_pairs;
// SelectNode and Search fill the candidates and highlights, MoveIn copies highlighted names
// across, and Confirm writes the result back to m_pairs. m_chosen keeps the order while
// m_chosenSet mirrors it for lookups, so both must change together. The data must outlive the
// model, since the recent file refers to its contract map.
MultiPickModel::MultiPickModel(const ContractPickerData& data, std::string userId)
    : m_data(data), m_recentFile(data.Contracts(), std::move(userId)) {}

void MultiPickModel::Start() {
  m_tree.clear();
  // A category's first string is its title and the rest are its children: {"A", "x", "y"} becomes
  // node A with x and y.
  for (const std::vector<std::string>& category : m_data.CategoryTree()) {
    if (category.empty()) continue;
    m_tree.push_back({category.front(), {category.begin() + 1, category.end()}});
  }
  m_chosen.clear();
  m_chosenSet.clear();
  for (const ContractNameCode& pair : m_pairs) {
    if (pair.name.empty()) continue;
    m_chosen.push_back(pair.name);
    m_chosenSet.insert(pair.name);
  }
  m_current = -1;
  m_tree.push_back({kRecentBranch, m_recentFile.LoadSelectedBranch()});
  m_expanded = static_cast<int>(m_tree.size()) - 1;
  SelectNode(m_expanded, -1);
}

void MultiPickModel::SelectNode(int root, int child) {
  m_candidates.Clear();
  m_highlighted.clear();
  m_root = root;
  m_child = root < 0 ? -1 : child;
  if (m_root < 0 || m_root >= static_cast<int>(m_tree.size())) {
    m_root = m_child = -1;
    return;
  }
  // A child the node does not have (a stale index after the tree changed) is the node itself.
  if (m_child >= static_cast<int>(m_tree[m_root].children.size())) m_child = -1;
  const std::string& parent = m_tree[m_root].text;
  if (parent == kRecentBranch) {
    m_recentFile.ListSelectedBranch(parent, m_child >= 0 ? m_tree[m_root].children[m_child] : parent, m_candidates);
    return;
  }
  ListKind(68);
}

// A root with children lists its whole exchange; one without children is treated as a variety
// itself. The highlights are row numbers of the old list, so they go with it.
void MultiPickModel::ListKind(int bits) {
  if (m_root < 0) return;
  const PickerTreeNode& node = m_tree[m_root];
  std::vector<std::string> texts;
  if (m_child < 0 && !node.children.empty())
    m_data.AddExchangeKinds(node.text, texts, bits);
  else
    m_data.AddKinds(m_child < 0 ? node.text : node.children[m_child], texts, bits);
  m_candidates.Clear();
  m_highlighted.clear();
  for (const std::string& text : texts) m_candidates.Append(text);
}

void MultiPickModel::MoveIn() {
  std::vector<std::string> queued;
  for (int row : m_highlighted) {
    if (row < 0 || row >= static_cast<int>(m_candidates.Size())) continue;
    const std::string name = Picker_EntryName(m_candidates.Texts()[row]);
    if (m_chosenSet.count(name) != 0) continue;
    if (name.empty()) {
      Prompt_MessageBox(nullptr, "合约为空字符", "");
      continue;
    }
    queued.push_back(name);
  }
  // The limit is tested name by name: with a maximum of 3 and 2 already chosen, the first of two
  // queued names goes in, the second brings the message, and the first stays.
  for (const std::string& name : queued) {
    if (m_chosenSet.count(name) != 0) continue;  // two candidates of one name
    if (static_cast<int>(m_chosen.size()) >= m_maximum) {
      Prompt_MessageBox(nullptr, Str_Format("合约数不能超过%d！", m_maximum), "");
      return;
    }
    m_chosen.push_back(name);
    m_chosenSet.insert(name);
  }
}

void MultiPickModel::SelectAllAndMoveIn() {
  m_highlighted.clear();
  for (int row = 0; row < static_cast<int>(m_candidates.Size()); ++row) m_highlighted.insert(row);
  MoveIn();
}

void MultiPickModel::RemoveCurrent() {
  if (m_current < 0 || m_current >= static_cast<int>(m_chosen.size())) return;
  m_chosenSet.erase(m_chosenSet.find(m_chosen[m_current]));
  m_chosen.erase(m_chosen.begin() + m_current);
  // The current row stays in place and so moves on to the next name. Removing the last of 3 (row
  // 2) leaves 2 names and row 1; removing the only name gives -1.
  if (m_current >= static_cast<int>(m_chosen.size())) m_current = static_cast<int>(m_chosen.size()) - 1;
}

void MultiPickModel::ClearChosen() {
  m_chosen.clear();
  m_chosenSet.clear();
  m_current = -1;
}

void MultiPickModel::MoveUp() {
  if (m_current <= 0 || m_current >= static_cast<int>(m_chosen.size())) return;
  std::swap(m_chosen[m_current], m_chosen[m_current - 1]);
  // The current row follows the moved name, so repeated calls carry the same name further up.
  --m_current;
}

void MultiPickModel::MoveDown() {
  if (m_current < 0 || m_current + 1 >= static_cast<int>(m_chosen.size())) return;
  std::swap(m_chosen[m_current], m_chosen[m_current + 1]);
  ++m_current;
}

void MultiPickModel::HighlightFirstContaining(const std::string& text) {
  // A search's highlights replace the earlier ones: typing a code key by key
  // leaves only the last text's candidates to move in.
  m_highlighted.clear();
  const auto& texts = m_candidates.Texts();
  const auto first = std::find_if(texts.begin(), texts.end(),
                                  [&](const std::string& t) { return Str_FindNoCase(t, text); });
  if (first == texts.end()) return;
  for (size_t row = 0; row < texts.size(); ++row) {
    if (texts[row] == *first) m_highlighted.insert(static_cast<int>(row));
  }
}

// Selects the variety that LocateCode finds, then highlights, in that order because SelectNode
// clears the highlights. If that highlights nothing, the text is looked for in the candidates
// listed at that point. An empty text goes to the first child of the first category.
void MultiPickModel::Search(const std::string& text) {
  if (text.empty()) {
    if (!m_tree.empty() && !m_tree.front().children.empty()) SelectNode(0, 0);
    return;
  }
  std::string category, variety;
  if (m_data.LocateCode(text, category, variety)) {
    for (int r = 0; r < static_cast<int>(m_tree.size()); ++r) {
      if (m_tree[r].text != category) continue;
      m_expanded = r;
      const auto& children = m_tree[r].children;
      const auto c = std::find(children.begin(), children.end(), variety);
      if (c != children.end()) {
        SelectNode(r, static_cast<int>(c - children.begin()));
        HighlightFirstContaining(text);
        if (!m_highlighted.empty()) return;
      }
      break;
    }
  }
  HighlightFirstContaining(text);
}

// Chosen names without a code in NameToCode are left out; the others keep their order. The recent
// file is written before the move empties the local pairs, and the callback gets the stored ones.
const std::vector<ContractNameCode>& MultiPickModel::Confirm() {
  std::vector<ContractNameCode> pairs;
  const auto& names = m_data.NameToCode();
  for (const std::string& name : m_chosen) {
    const auto it = names.find(name);
    if (it != names.end()) pairs.push_back({name, it->second});
  }
  m_recentFile.RememberContracts(pairs);
  m_pairs = std::move(pairs);
  if (m_callback) m_callback(m_pairs);
  return m_pairs;
}
