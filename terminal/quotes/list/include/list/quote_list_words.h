// The words a quote list sends its page window, and the context menu's
// command ids with the word each posts.
#pragma once

#include <optional>
#include <string>

#include "foundation/window_message.h"

// The message of the page words "Template" goes with.
inline constexpr int WND_QUOTE_LIST_PAGE_WORDS = 1134;

// The context menu's command ids.
enum QuoteListCommand : int {
  ID_QL_NEW = 30101, ID_QL_TEMPLATE = 30102, ID_QL_MANAGE = 30103, ID_QL_SAVEPAGE = 30104,
  ID_QL_TOP = 30201, ID_QL_BOTTOM = 30202, ID_QL_LEFT = 30203, ID_QL_RIGHT = 30204,
  ID_QL_ADDLIST = 30301, ID_QL_ADDGRAPH = 30302, ID_QL_CLOSE = 30401,
  ID_QL_CHOOSE = 30501, ID_QL_ADDWATCH = 30502, ID_QL_REMOVE = 30503,
  ID_QL_SAVE = 30801, ID_QL_BLACK = 31001, ID_QL_WHITE = 31101,
};

struct QuoteListMenuWord {
  std::string word;
  int message = WND_QUOTE_LIST_WORDS;
};

// The word a menu command posts (with "SWND"); none for the list's own
// commands (选择合约, 加入自选, 删除合约) and unknown ids. Any thread.
std::optional<QuoteListMenuWord> QuoteList_MenuWord(int id);

// Where the last click of any list was, in its page window's coordinates
// (filled before "SWND_POINT" is posted; the message carries a copy too).
struct QuoteListClickPoint {
  int x = 0;
  int y = 0;
  bool operator==(const QuoteListClickPoint&) const = default;
};
QuoteListClickPoint& QuoteList_ClickPoint();
