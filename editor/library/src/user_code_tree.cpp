// The user-code pane's groups, lookups and menu (see user_code_tree.h).
#include "library/user_code_tree.h"

#include <json/json.h>

#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace {

// The cache file: nullopt when it is missing or no JSON, else its value.
std::optional<Json::Value> ReadCache(const std::string& path) {
  const std::optional<std::string> text = plat::ReadWholeFile(path);
  if (!text) return std::nullopt;
  Json::Value value;
  // The text is converted before it is parsed, so titles from the cache are in the same encoding
  // as those it is compared with. A file holding JSON null returns a null value, which callers
  // tell apart from nullopt.
  if (!plat::ParseJson(Str_ToInternal(*text), value)) return std::nullopt;
  return value;
}

std::string Member(const Json::Value& element, const char* name) {
  return element.isObject() && element[name].isString() ? element[name].asString() : std::string();
}

}  // namespace

// Made on the first call and shared by reference, so an entry added by one caller is seen by the
// others.
std::map<std::string, std::string>& UserCode_GetCodeMap() {
  static std::map<std::string, std::string> map;
  return map;
}

UserCodeTree::UserCodeTree(CodeSegmentsManager& store, std::string cachePath,
                           std::map<std::string, std::string>& codeMap)
    : m_store(store), m_cachePath(std::move(cachePath)), m_codeMap(codeMap) {}

// emplace keeps the code already held for a title. As the user group is filled first, a user
// snippet wins over a common one of the same title on a first rebuild.
void UserCodeTree::Remember(const std::string& title, const std::string& code) { m_codeMap.emplace(title, code); }

// The order matters: the first step empties the roots, and the second keeps just the first root
// and appends its own.
void UserCodeTree::Rebuild() {
  InitUserCodeProp();
  InitCommonCodeProp();
}

void UserCodeTree::InitUserCodeProp() {
  m_roots.clear();
  auto root = std::make_unique<FuncTreeData>(kUserCodeGroup, "", "");
  for (const CodeSegment& s : m_store.ReloadSegments()) {
    root->AddChild(s.title, s.description, s.code);
    Remember(s.title, s.code);
  }
  m_roots.push_back(std::move(root));
}

void UserCodeTree::InitCommonCodeProp() {
  // The user group stays: a rebuild makes it first.
  if (m_roots.size() > 1) m_roots.resize(1);
  const std::optional<Json::Value> cache = ReadCache(m_cachePath);
  // A missing or unreadable cache, or one that is no array, still gives an empty group below.
  if (cache && cache->isNull()) return;  // null: no group at all
  auto root = std::make_unique<FuncTreeData>(kCommonCodeGroup, "", "");
  if (cache && cache->isArray())
    for (const Json::Value& element : *cache) {
      const std::string title = Member(element, "title");
      const std::string code = Member(element, "code");
      root->AddChild(title, Member(element, "description"), code);
      Remember(title, code);
    }
  m_roots.push_back(std::move(root));
}

// The user's store comes before the cache, and a stored snippet with empty code falls through to
// the cache. The cache is read anew on each such lookup. The result may be an empty string when
// the cached element has no code.
std::optional<std::string> UserCodeTree::FindCode(const std::string& title) {
  CodeSegment segment{title, ""};
  if (m_store.FindSegment(segment) && !segment.code.empty()) return segment.code;
  const std::optional<Json::Value> cache = ReadCache(m_cachePath);
  if (!cache || !cache->isArray()) return std::nullopt;
  for (const Json::Value& element : *cache)
    if (Member(element, "title") == title) return Member(element, "code");
  return std::nullopt;
}

// Group rows get no menu, and snippets outside the user group can just be copied.
std::vector<UserCodeMenu> UserCodeTree::MenuFor(bool snippetRow, const std::string& group) {
  if (!snippetRow) return {};
  if (group == kUserCodeGroup) return {kMenuCopy, kMenuAdd, kMenuModify, kMenuDelete};
  return {kMenuCopy};
}

const char* UserCodeTree::MenuText(UserCodeMenu entry) {
  switch (entry) {
    case kMenuCopy: return "复制代码";
    case kMenuAdd: return "添加";
    case kMenuModify: return "修改";
    case kMenuDelete: return "删除";
  }
  return "";
}
