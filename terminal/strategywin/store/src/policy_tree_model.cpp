// The strategy library's tree (see policy_tree_model.h).
#include "store/policy_tree_model.h"

#include <algorithm>

#include "foundation/text.h"
#include "foundation/userdata.h"

PolicyTreeServices PolicyTreeModel::UserServices(const std::string& userId,
                                                 std::function<bool(const std::string&, const std::string&)> confirm,
                                                 std::function<void(const std::string&)> message) {
  PolicyTreeServices services;
  services.confirm = std::move(confirm);
  services.message = message;
  services.deleteStrategy = [userId, message](const std::string& name) {
    return Fun_DelFormula(Str_MultiByteToWide(name, 65001), userId, message);
  };
  services.saveCategories = [userId](const PolicyTypeMap& categories) {
    return File_SavePolicyTypeList(categories, userId) == 0;
  };
  return services;
}

std::vector<std::string> PolicyTreeModel::OrderedCategories(const PolicyTypeMap& categories) {
  return File_OrderedPolicyTypes(categories);
}

void PolicyTreeModel::Build(const std::vector<IndicatorEntry>& groups, const PolicyTypeMap& categories) {
  m_roots.clear();
  m_pending.clear();
  m_categories = categories;
  m_categories.try_emplace(kDefaultPolicyType);
  const std::vector<std::string> order = OrderedCategories(m_categories);
  const char* rootNames[] = {kPolicyTreeDownloadedRoot, kPolicyTreeOwnRoot};
  std::size_t nextRoot = 0;
  for (const IndicatorEntry& group : groups) {
    if ((group.kind != 4 && group.kind != 5) || nextRoot == std::size(rootNames)) continue;
    PolicyTreeNode root{rootNames[nextRoot++], {}};
    if (root.text == kPolicyTreeDownloadedRoot) {
      for (const auto& strategy : group.list) root.children.push_back({strategy.displayName, {}});
    } else {
      for (const std::string& category : order) root.children.push_back({category, {}});
      for (const auto& strategy : group.list) {
        auto home = std::find(order.begin(), order.end(), kDefaultPolicyType);
        for (auto it = order.begin(); it != order.end(); ++it) {
          const auto& names = m_categories.at(*it);
          if (std::find(names.begin(), names.end(), strategy.displayName) != names.end()) {
            home = it;
            break;
          }
        }
        root.children[static_cast<std::size_t>(home - order.begin())].children.push_back({strategy.displayName, {}});
      }
    }
    m_roots.push_back(std::move(root));
  }
}

bool PolicyTreeModel::Load(const std::string& userId) {
  std::vector<IndicatorEntry> groups;
  PolicyTypeMap categories;
  const bool listed = File_GetAllIndicators(groups, userId);
  File_ReadPolicyTypeList(categories, userId);
  Build(listed ? groups : std::vector<IndicatorEntry>{}, categories);
  return listed;
}

const PolicyTreeNode* PolicyTreeModel::At(const PolicyTreePath& path) const {
  const std::vector<PolicyTreeNode>* level = &m_roots;
  const PolicyTreeNode* node = nullptr;
  for (int index : path) {
    if (index < 0 || static_cast<std::size_t>(index) >= level->size()) return nullptr;
    node = &(*level)[static_cast<std::size_t>(index)];
    level = &node->children;
  }
  return node;
}

PolicyTreeNode* PolicyTreeModel::Mutable(const PolicyTreePath& path) {
  return const_cast<PolicyTreeNode*>(At(path));
}

std::string PolicyTreeModel::Pick(const PolicyTreePath& path) const {
  const PolicyTreeNode* node = At(path);
  if (!node || !node->children.empty() || node->text == kPolicyTreeDownloadedRoot) return {};
  if (m_categories.count(node->text)) return {};
  return node->text;
}

PolicyTreePath PolicyTreeModel::Delete(const PolicyTreePath& path, const PolicyTreeServices& services) {
  const PolicyTreeNode* item = At(path);
  if (!item || path.size() < 2) return {};
  const PolicyTreePath parentPath(path.begin(), path.end() - 1);
  PolicyTreeNode* parent = Mutable(parentPath);
  const std::string text = item->text;
  if (parent->text != kPolicyTreeOwnRoot || item->children.empty()) {
    auto& siblings = parent->children;
    const auto index = static_cast<std::size_t>(path.back());
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(index));
    PolicyTreePath next = parentPath;
    if (index < siblings.size()) {
      next.push_back(static_cast<int>(index));
    } else if (index > 0) {
      next.push_back(static_cast<int>(index) - 1);
    }
    m_pending.push_back(text);
    for (const std::string& name : m_pending)
      if (services.deleteStrategy) services.deleteStrategy(name);
    m_pending.clear();
    return next;
  }
  if (!services.confirm || !services.confirm(kPolicyTreeDeleteQuestion, kPolicyTreeDeleteCaption)) return {};
  if (text == kDefaultPolicyType) {
    if (services.message) services.message(kPolicyTreeDefaultRefused);
    return {};
  }
  // The category file's rule, shared with the editor's category editor.
  File_RemovePolicyType(m_categories, text);
  if (services.saveCategories) services.saveCategories(m_categories);
  std::vector<std::string> children;
  for (const auto& child : item->children) children.push_back(child.text);
  auto& siblings = parent->children;
  siblings.erase(siblings.begin() + path.back());
  // The last category of the default name takes the strategies.
  auto home = std::find_if(siblings.rbegin(), siblings.rend(),
                           [](const PolicyTreeNode& n) { return n.text == kDefaultPolicyType; });
  if (home != siblings.rend())
    for (const std::string& child : children) {
      const bool shown = std::any_of(home->children.begin(), home->children.end(),
                                     [&](const PolicyTreeNode& n) { return n.text == child; });
      if (!child.empty() && !shown) home->children.push_back({child, {}});
    }
  PolicyTreePath next = parentPath;
  if (home != siblings.rend()) next.push_back(static_cast<int>(siblings.rend() - home - 1));
  return next;
}
