// The tree of a picker model shown in a tree widget, shared by the single and
// the multi picker windows.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QTreeWidget>

#include "picker/picker_data.h"

// Fills `tree` afresh with one item a node and its children under it; a root
// is expanded where `expanded(row)` says so. Returns the item of (root,
// child), the root itself when child is below 0, null when there is none.
// Window thread.
inline QTreeWidgetItem* Picker_FillTree(QTreeWidget& tree, const std::vector<PickerTreeNode>& nodes, int root,
                                        int child, const std::function<bool(int)>& expanded) {
  tree.clear();
  QTreeWidgetItem* current = nullptr;
  for (int r = 0; r < static_cast<int>(nodes.size()); ++r) {
    auto* item = new QTreeWidgetItem(&tree, QStringList(QString::fromStdString(nodes[r].text)));
    if (r == root && child < 0) current = item;
    for (int c = 0; c < static_cast<int>(nodes[r].children.size()); ++c) {
      auto* leaf = new QTreeWidgetItem(item, QStringList(QString::fromStdString(nodes[r].children[c])));
      if (r == root && c == child) current = leaf;
    }
    item->setExpanded(expanded(r));
  }
  return current;
}
