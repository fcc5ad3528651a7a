// The open dialog's trees, pages, rows and choices (see open_dialog_model.h).
#include "editor/shell/open_dialog_model.h"

#include <json/json.h>

#include <set>

#include "editor/shell/recent_rows.h"
#include "foundation/jsonconfig.h"
#include "foundation/text.h"

namespace {

// The catalogues keep a row's kind in its type: 3 a strategy indicator, 4 a strategy model.
bool IsModel(const ScriptFuncInfo& row) { return row.type == 4; }

GridTable ListRows(const std::vector<std::string>& names, const char* header) {
  GridTable rows = RecentRows::MakeRows(names);
  if (!rows.empty() && rows[0].size() > 2) rows[0][2] = header;
  return rows;
}

}  // namespace

OpenTree OpenDialogModel::BuildUserTree(const std::vector<ScriptFuncInfo>& rows, const PolicyTypeMap& categories) {
  OpenTree tree;
  tree.push_back({kDefaultPolicyType, {}});
  std::set<std::string> uncompiled;
  for (const ScriptFuncInfo& row : rows)
    if (!IsModel(row) && row.compiled == 0) uncompiled.insert(row.displayname);
  std::set<std::string> placed;
  for (const std::string& category : File_OrderedPolicyTypes(categories)) {
    OpenTreeNode* node = &tree.front();
    if (category != kDefaultPolicyType) {
      tree.push_back({category, {}});
      node = &tree.back();
    }
    for (const std::string& name : categories.at(category)) {
      if (name.empty()) continue;
      node->children.push_back(uncompiled.count(name) ? name + kUncompiledMark : name);
      placed.insert(name);
    }
  }
  for (const ScriptFuncInfo& row : rows) {
    if (IsModel(row) || placed.count(row.displayname)) continue;
    tree.front().children.push_back(row.compiled == 0 ? row.displayname + kUncompiledMark : row.displayname);
  }
  return tree;
}

OpenTree OpenDialogModel::BuildSystemTree(const std::vector<ScriptFuncInfo>& systemRows) {
  OpenTreeNode root{kSystemRoot, {}};
  root.children.push_back(kKLineName);  // the K-line itself, appended last and listed first
  for (auto it = systemRows.rbegin(); it != systemRows.rend(); ++it) root.children.push_back(it->displayname);
  return {root};
}

OpenDlgPageControls OpenDialogModel::PageControls(int page) {
  switch (page) {
    case kPageUser: return {true, false, false, false, true, false, false, false};
    case kPageSystem: return {false, true, false, false, false, false, false, false};
    case kPageCloud: return {false, false, true, false, true, true, true, true};
    case kPageRecent: return {false, false, false, true, true, true, true, false};
    default: return {false, false, false, false, false, false, false, false};
  }
}

GridTable OpenDialogModel::CloudRows(const CloudPolicyListCache& cache) { return ListRows(cache.Titles(), "策略名"); }

GridTable OpenDialogModel::RecentRowsOf(const std::vector<std::string>& openedFiles) {
  return ListRows(std::vector<std::string>(openedFiles.rbegin(), openedFiles.rend()), "文件名");
}

std::string OpenDialogModel::NameOfItem(const std::string& itemText) {
  const std::size_t at = itemText.find(kUncompiledMark);
  return at == std::string::npos ? itemText : itemText.substr(0, at);
}

TreeChoice OpenDialogModel::Choose(OpenDlgMode mode, const std::string& parentText, const std::string& itemText,
                                   int importCount) {
  if (parentText.empty()) return TreeChoice::Nothing;
  const std::string name = NameOfItem(itemText);
  if (mode == OpenDlgMode::Open || name.empty()) return TreeChoice::CloseOk;
  if (itemText.find("未编译") != std::string::npos) return TreeChoice::RefuseUncompiled;
  if (importCount < 0) return TreeChoice::CloseOk;
  if (importCount >= kMaxImports) return TreeChoice::RefuseFull;
  return TreeChoice::Pick;
}

bool OpenDialogModel::IsCloudTitleOk(const std::string& title) {
  if (title.empty()) return false;
  for (const unsigned char c : title)
    if (c < 0x20 || c == 0x7f || c == '|' || c == '/' || c == '\\') return false;
  return true;
}

bool OpenDialogModel::FillCloudCache(const std::string& reply, CloudPolicyListCache& cache,
                                     std::vector<std::string>* refused) {
  cache.Clear();
  Json::Value list;
  if (!Json_ParseString(reply, list) || !list.isArray()) return false;
  for (const Json::Value& one : list) {
    if (!one.isObject()) continue;
    // The service sends UTF-8; an older one's GBK is read too.
    const std::string title = Str_ToInternal(one["title"].isString() ? one["title"].asString() : std::string());
    if (!IsCloudTitleOk(title)) {
      if (refused) refused->push_back(title);
      continue;
    }
    const Json::Value& id = one["id"];
    const std::string idText = id.isIntegral() ? std::to_string(id.asLargestInt()) : id.isString() ? id.asString() : "";
    cache.Append(CloudPolicyListCache::MakeEntry(idText, "", title, ""));
  }
  return true;
}
