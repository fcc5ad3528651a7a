// The node of the trees the editor's function panes build: categories with
// their functions or code snippets. A node keeps three texts (a name, a
// description, a code text, as the pane chooses) and owns its children; the
// tree is walked once in pre-order through a cursor in each node.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FuncTreeData {
 public:
  FuncTreeData() = default;
  FuncTreeData(std::string text1, std::string text2, std::string text3);
  // Frees the subtree without recursion, so a tree of any depth can go.
  ~FuncTreeData();
  FuncTreeData(const FuncTreeData&) = delete;
  FuncTreeData& operator=(const FuncTreeData&) = delete;

  // A new last child with these texts, owned by this node.
  FuncTreeData* AddChild(std::string text1, std::string text2, std::string text3);
  // Text 1, 2 or 3; any other number gives "error".
  std::string GetText(int which) const;
  FuncTreeData* Parent() const { return m_parent; }
  const std::vector<std::unique_ptr<FuncTreeData>>& Children() const { return m_children; }

  // The next node of the walk in pre-order, or null at its end. The cursors
  // are never reset: a tree is walked once.
  FuncTreeData* GetNextData();
  // Calls `visit` on this node and then on every node GetNextData yields,
  // in a loop (no recursion, whatever the tree's size).
  void ForEach(const std::function<void(FuncTreeData&)>& visit);
  // Releases a whole tree (null is ignored).
  static void DeleteTree(std::unique_ptr<FuncTreeData> node);

 private:
  std::string m_text1, m_text2, m_text3;
  FuncTreeData* m_parent = nullptr;
  std::vector<std::unique_ptr<FuncTreeData>> m_children;
  int m_cursor = -1;
};
