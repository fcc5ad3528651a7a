// What the user-code pane shows and finds, without a window: the group
// "用户代码" (the store's snippets, read again at each build) and the group
// "常用代码" (the server's common code from "commoncodecache.json"), each
// snippet a node (title, description, code); the title-to-code map; the code
// a title stands for; the entries of a row's menu.
//
// The cache file: missing or not JSON -> "常用代码" without entries; the JSON
// null -> no such group; an array -> one entry per element ("title", "code",
// "description"); any other value -> no entries. A file of an older version
// in GBK is read as well.
//
// The code map (UserCode_GetCodeMap) keeps the first code seen for a title
// (user code is entered before common code) and only grows. Window thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/func_tree.h"
#include "library/code_segments.h"

inline constexpr const char* kUserCodeGroup = "用户代码";
inline constexpr const char* kCommonCodeGroup = "常用代码";

// The process's title-to-code map, made empty on first use.
std::map<std::string, std::string>& UserCode_GetCodeMap();

// The menu's entries, numbered as the menu numbers them.
enum UserCodeMenu : int { kMenuCopy = 1, kMenuAdd = 2, kMenuModify = 3, kMenuDelete = 4 };

class UserCodeTree {
 public:
  UserCodeTree(CodeSegmentsManager& store, std::string cachePath,
               std::map<std::string, std::string>& codeMap = UserCode_GetCodeMap());

  // Both groups again: InitUserCodeProp, then InitCommonCodeProp.
  void Rebuild();
  void InitUserCodeProp();
  void InitCommonCodeProp();
  const std::vector<std::unique_ptr<FuncTreeData>>& Roots() const { return m_roots; }

  // The code of a title: the store's first, else the cache file's (read
  // again); nothing when neither has it.
  std::optional<std::string> FindCode(const std::string& title);
  // The entries of the menu on a snippet of `group`; none for a group row.
  static std::vector<UserCodeMenu> MenuFor(bool snippetRow, const std::string& group);
  static const char* MenuText(UserCodeMenu entry);

  CodeSegmentsManager& Store() { return m_store; }

 private:
  void Remember(const std::string& title, const std::string& code);

  CodeSegmentsManager& m_store;
  const std::string m_cachePath;
  std::map<std::string, std::string>& m_codeMap;
  std::vector<std::unique_ptr<FuncTreeData>> m_roots;  // user group first, then common
};
