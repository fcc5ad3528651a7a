// The menu words of the quote list.
#include "list/quote_list_words.h"

#include <map>

// Looks a command id up in a table built on the first call; an id without a word gives nullopt.
// Entries that name only a word take the default for the rest.
std::optional<QuoteListMenuWord> QuoteList_MenuWord(int id) {
  static const std::map<int, QuoteListMenuWord> words{
      {ID_QL_NEW, {"New"}},           {ID_QL_TEMPLATE, {"Template", WND_QUOTE_LIST_PAGE_WORDS}},
      {ID_QL_MANAGE, {"MagagePage"}}, {ID_QL_SAVEPAGE, {"SavePage"}},
      {ID_QL_TOP, {"Top"}},           {ID_QL_BOTTOM, {"Bottom"}},
      {ID_QL_LEFT, {"Left"}},         {ID_QL_RIGHT, {"Right"}},
      {ID_QL_ADDLIST, {"AddList"}},   {ID_QL_ADDGRAPH, {"AddGraph"}},
      {ID_QL_CLOSE, {"CloseSplitter"}}, {ID_QL_SAVE, {"Save"}},
      {ID_QL_BLACK, {"Black"}},       {ID_QL_WHITE, {"White"}},
  };
  const auto found = words.find(id);
  if (found == words.end()) return std::nullopt;
  return found->second;
}

// Hands out one point shared by the whole program, so what one caller writes the next one reads.
QuoteListClickPoint& QuoteList_ClickPoint() {
  static QuoteListClickPoint point;
  return point;
}
