#include "documents/func_tree.h"

FuncTreeData::FuncTreeData(std::string text1, std::string text2, std::string text3)
    : m_text1(std::move(text1)), m_text2(std::move(text2)), m_text3(std::move(text3)) {}

FuncTreeData::~FuncTreeData() {
  // Take the descendants over one level at a time, so no destructor below
  // this one has children left to free.
  std::vector<std::unique_ptr<FuncTreeData>> pending = std::move(m_children);
  while (!pending.empty()) {
    std::unique_ptr<FuncTreeData> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->m_children) pending.push_back(std::move(child));
    node->m_children.clear();
  }
}

FuncTreeData* FuncTreeData::AddChild(std::string text1, std::string text2, std::string text3) {
  auto child = std::make_unique<FuncTreeData>(std::move(text1), std::move(text2), std::move(text3));
  child->m_parent = this;
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

std::string FuncTreeData::GetText(int which) const {
  switch (which) {
    case 1: return m_text1;
    case 2: return m_text2;
    case 3: return m_text3;
    default: return "error";
  }
}

FuncTreeData* FuncTreeData::GetNextData() {
  // Step into the node's next child; a node with none left hands the step
  // to its parent, and so on up to the root.
  for (FuncTreeData* node = this; node; node = node->m_parent) {
    if (node != this || !m_children.empty()) {
      ++node->m_cursor;
      if (node->m_cursor < static_cast<int>(node->m_children.size())) return node->m_children[node->m_cursor].get();
    } else if (!m_parent) {
      return nullptr;
    }
  }
  return nullptr;
}

void FuncTreeData::ForEach(const std::function<void(FuncTreeData&)>& visit) {
  for (FuncTreeData* node = this; node; node = node->GetNextData()) visit(*node);
}

void FuncTreeData::DeleteTree(std::unique_ptr<FuncTreeData> node) { node.reset(); }
