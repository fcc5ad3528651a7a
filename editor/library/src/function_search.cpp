// The search over snippets and system functions (see function_search.h).
#include "library/function_search.h"

#include <algorithm>
#include <set>

#include "editor/shell/text_utils.h"

// Searches the names of snippets and system functions first and their descriptions second, so hits
// by name come first and a name is listed only once. The result refers to m_rows, which the next
// search rewrites; a caller that needs the rows longer has to copy them.
const std::vector<SearchRow>& FunctionSearch::Search(const std::string& pattern) {
  std::map<std::string, std::string> snippets;   // S
  std::map<std::string, std::string> functions;  // F
  // The maps bring the entries into name order, and of two entries with one name the later one
  // counts.
  for (const CodeSegment& s : m_snippets) snippets[s.title] = s.description;
  for (const SysFuncRow& f : m_functions) functions[f.func_name] = f.comment;

  std::vector<std::string> titles, descriptions;
  std::map<std::string, std::string> keyOf;  // description -> key
  for (const auto* map : {&snippets, &functions})
    for (const auto& [key, value] : *map) {
      titles.push_back(key);
      descriptions.push_back(value);
      keyOf[value] = key;
    }

  m_rows.clear();
  std::set<std::string> listed;
  std::vector<std::string> found;
  TextSearch2::SearchStrings(titles, found, pattern);
  for (const std::string& title : found) {
    // A name that is both snippet and function stands in `titles` twice but gets one row. That row
    // has three cells: name, snippet description, function comment.
    if (!listed.insert(title).second) continue;
    SearchRow row{title};
    if (const auto s = snippets.find(title); s != snippets.end()) row.push_back(s->second);
    if (const auto f = functions.find(title); f != functions.end()) row.push_back(f->second);
    if (row.size() == 1) row.emplace_back();
    m_rows.push_back(std::move(row));
  }
  found.clear();
  TextSearch2::SearchStrings(descriptions, found, pattern);
  for (const std::string& description : found) {
    const std::string& key = keyOf[description];
    // Skips a name already listed through its title, so a pattern found in both name and
    // description gives no second row.
    if (!listed.insert(key).second) continue;
    m_rows.push_back({key, description});
  }
  return m_rows;
}

// The snippets are asked before m_codeMap, so a snippet hides an entry of the same title there.
// The map is optional and may be null.
std::optional<std::string> FunctionSearch::SnippetCode(const std::string& title) const {
  const auto it = std::find_if(m_snippets.begin(), m_snippets.end(),
                               [&](const CodeSegment& s) { return s.title == title; });
  if (it != m_snippets.end()) return it->code;
  if (m_codeMap)
    if (const auto found = m_codeMap->find(title); found != m_codeMap->end()) return found->second;
  return std::nullopt;
}

// Gives the name, an empty line and the code. A system function without code of its own has no
// preview text.
std::optional<std::string> FunctionSearch::PreviewText(const std::string& cellText) const {
  const std::optional<std::string> code = SnippetCode(cellText);
  if (!code) return std::nullopt;
  return cellText + "\r\n\r\n" + *code;
}

// Code wins over a prototype: for a name that is both snippet and system function, the snippet's
// code is inserted. A text that is neither gives no value.
std::optional<std::string> FunctionSearch::InsertText(const std::string& cellText) const {
  if (std::optional<std::string> code = SnippetCode(cellText)) return code;
  for (const SysFuncRow& f : m_functions)
    if (f.func_name == cellText) return f.Prototype();
  return std::nullopt;
}
