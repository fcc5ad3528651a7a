/*
 * Checks the two ways of walking a FuncTreeData tree and the text lookup of its nodes. GetNextData
 * steps through the tree using cursors kept in the nodes, so one walk uses it up, while ForEach
 * passes each node to a callback. Children belong to their parent, and AddChild returns a plain
 * pointer for building further down.
 */
#include "documents/func_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each step asks the node just reached for its successor. The walk starts with the successor of
// root, so root itself is not listed.
std::vector<std::string> Walk(FuncTreeData& root) {
  std::vector<std::string> names;
  for (FuncTreeData* node = root.GetNextData(); node; node = node->GetNextData()) names.push_back(node->GetText(1));
  return names;
}

TEST(FunctionTree, WalksOnceInPreOrder) {
  FuncTreeData root;
  FuncTreeData* a = root.AddChild("A", "a2", "a3");
  a->AddChild("A1", "", "");
  a->AddChild("A2", "", "");
  root.AddChild("B", "", "");
  EXPECT_EQ(a->Parent(), &root);
  EXPECT_EQ(Walk(root), (std::vector<std::string>{"A", "A1", "A2", "B"}));
  // The cursors stay where the walk left them.
  EXPECT_EQ(root.GetNextData(), nullptr);
  // A second walk finds nothing, because the first one moved the cursors to the end.
  EXPECT_TRUE(Walk(root).empty());

  FuncTreeData alone;
  EXPECT_EQ(alone.GetNextData(), nullptr);
}

TEST(FunctionTree, ForEachVisitsTheNodeThenItsDescendants) {
  FuncTreeData root("root", "", "");
  FuncTreeData* a = root.AddChild("A", "", "");
  a->AddChild("A1", "", "")->AddChild("A1x", "", "");
  root.AddChild("B", "", "")->AddChild("B1", "", "");
  std::vector<std::string> seen;
  root.ForEach([&seen](FuncTreeData& node) { seen.push_back(node.GetText(1)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"root", "A", "A1", "A1x", "B", "B1"}));
}

TEST(FunctionTree, TextsByNumber) {
  FuncTreeData node("name", "comment", "code");
  // Numbers outside 1 to 3 give the text "error", whereas an unset text is empty.
  const std::pair<int, const char*> cases[] = {{1, "name"}, {2, "comment"}, {3, "code"}, {0, "error"}, {4, "error"}};
  for (const auto& [which, text] : cases) EXPECT_EQ(node.GetText(which), text) << which;
  EXPECT_EQ(FuncTreeData().GetText(2), "");
}

TEST(FunctionTree, LargeTreesAreWalkedAndFreedWithoutRecursion) {
  // A chain 200,000 deep and a root with 200,000 leaves: either would
  // exhaust the stack of a recursive walk or release.
  auto chain = std::make_unique<FuncTreeData>("0", "", "");
  // tip only points into the chain, which chain owns; it must not be used once DeleteTree has
  // taken the chain.
  FuncTreeData* tip = chain.get();
  for (int i = 1; i < 200000; ++i) tip = tip->AddChild(std::to_string(i), "", "");
  int count = 0;
  std::string last;
  chain->ForEach([&](FuncTreeData& node) {
    ++count;
    last = node.GetText(1);
  });
  EXPECT_EQ(count, 200000);
  EXPECT_EQ(last, "199999");
  FuncTreeData::DeleteTree(std::move(chain));
  FuncTreeData::DeleteTree(nullptr);

  FuncTreeData wide;
  for (int i = 0; i < 200000; ++i) wide.AddChild("leaf", "", "");
  count = 0;
  wide.ForEach([&count](FuncTreeData&) { ++count; });
  // The root is visited too: 200,000 leaves and one root.
  EXPECT_EQ(count, 200001);
}

}  // namespace
