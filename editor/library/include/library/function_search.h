// FunctionSearch: what the search page "查找函数" of the function finder
// finds, without a window. It keeps copies of the user's snippets and of the
// system functions (taken again each time the page is shown) and searches
// snippet titles and descriptions and function names and comments for a
// pattern, ASCII letters compared ignoring case (TextSearch2::SearchStrings;
// the empty pattern matches every title).
//
// Search:
// 1. S: snippet title -> description; F: function name -> comment (rows with
//    all five texts). Both ordered by key; a repeated key keeps its last value.
// 2. Titles: the keys of S, then of F; descriptions: the values of S, then of
//    F; the reverse map description -> key, S first and F after it, a later
//    entry replacing an earlier one.
// 3. Every title that matches, in order: a row of the title, S's value when
//    it is a snippet title, F's value when it is a function name (so a name
//    that is both has three texts), an empty second text when it has neither.
//    A title listed already (a name that is both) gets no second row.
// 4. Every description that matches: its key and the description, unless a
//    row for that key is listed already.
//
// A title's code (the snippet of that title, else the fallback map of the
// user-code pane), the text the preview shows for a clicked cell and the text
// a double-click inserts (a snippet's code, else the function's declaration
// ending in ";") come from here as well. Texts are UTF-8. Window thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "documents/system_functions.h"
#include "library/code_segments.h"

using SearchRow = std::vector<std::string>;

class FunctionSearch {
 public:
  // `codeMap`: titles to code beyond the snippet copies (the common code the
  // user-code pane gathered); may be null.
  explicit FunctionSearch(const std::map<std::string, std::string>* codeMap = nullptr) : m_codeMap(codeMap) {}

  void SetSnippets(CodeSegmentList snippets) { m_snippets = std::move(snippets); }
  void SetFunctions(std::vector<SysFuncRow> functions) { m_functions = std::move(functions); }

  // The rows for `pattern` (also kept as Rows()).
  const std::vector<SearchRow>& Search(const std::string& pattern);
  const std::vector<SearchRow>& Rows() const { return m_rows; }
  // The grid's columns: the first row's texts (0 without rows).
  int ColumnCount() const { return m_rows.empty() ? 0 : static_cast<int>(m_rows.front().size()); }

  // The code of the snippet of that title (the copies first, then the map).
  std::optional<std::string> SnippetCode(const std::string& title) const;
  // The preview of a clicked cell: the title, "\r\n\r\n" and the snippet's
  // code; nothing when the text is no snippet's title.
  std::optional<std::string> PreviewText(const std::string& cellText) const;
  // What a double-click on a cell inserts: the snippet's code, else the
  // declaration of the function of that name; nothing when neither exists.
  std::optional<std::string> InsertText(const std::string& cellText) const;

 private:
  const std::map<std::string, std::string>* m_codeMap;
  CodeSegmentList m_snippets;
  std::vector<SysFuncRow> m_functions;
  std::vector<SearchRow> m_rows;
};
