// A message between the windows of one program: the number the windows agree
// on, a code or a command word, and a payload that travels as a copy (the
// sender may change or drop its own record the moment it has sent). The
// window bus (ui/window_bus.h) delivers it; plain logic beside a
// window may build one without Qt.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <utility>

struct WindowMessage {
  WindowMessage() = default;
  WindowMessage(int id, std::intptr_t codeValue = 0, std::string commandWord = {}, std::any record = {})
      : message(id), code(codeValue), word(std::move(commandWord)), payload(std::move(record)) {}

  int message = 0;
  std::intptr_t code = 0;  // the message's code (wParam), when it is a number
  std::string word;        // the command word ("TOOL_DOWN", "PLAYBACK"), when it carries one
  std::any payload;        // the record that comes with the message, copied

  template <class T>
  const T* Payload() const {
    return std::any_cast<T>(&payload);
  }
};

// The windows' message numbers.
enum WindowMessageId : int {
  WND_PROCESS_NOTICE = 74,      // a notice of another program of the user (code: the notice's code)
  WND_QUOTE_LIST_WORDS = 1125,  // quote list -> its page window: command words
  WND_CHART_WORDS = 1134,       // chart control, chart pane -> its page window: command words
  WND_PAGE_TO_MAIN = 1135,      // page window -> main window: page words ("ADDTAB", "DEL_SHOW", ...)
  WND_MAIN_WORDS = 1136,        // chart control, chart pane -> main window: command words
  WND_PAGE_STORE_WORDS = 1155,  // page store -> its page window: page-list words
  WND_GENERATOR_COMMAND = 2024,  // a strategy generator panel -> its main window: the command code
  WND_DRAW_ORDER = 2026,        // draw-line order panel -> main window: "DRAWORDER" (a DrawOrderLine), delete words
  WND_TOOLBOX_TOOL = 2027,      // drawing tool box -> main window: the tool code
  WND_TEMPLATE_PICKED = 2028,   // template picker -> its owner: "ADDTEMPLATE", the template as the code
  WND_TITLE_DBLCLK = 2237,      // a dialog's title strip was double-clicked (code 1)
  WND_TRADE_LOGIN = 4026,       // the real-account login changed: the main window's login caption
  WND_MAIN_COMMAND = 15000,     // cycle buttons, menu commands -> main window
  WND_NOTIFY = 15001,           // a control's notification to its parent or the main window
  WND_LOGIN_OUT = 15005,        // the real account logged in (code 2) or out (code 1) -> main window
  WND_CHART_NOTICE = 17000,     // chart notices (codes 17001 ... 17005)
};

class QObject;

// A K-line cycle chosen in the cycle dialog (WND_NOTIFY code 1): the count
// and the unit in seconds.
struct CycleChoice {
  int count = 0;
  int unitSeconds = 0;
  bool operator==(const CycleChoice&) const = default;
};

// "MODIFYGRAPH": a contract dragged out of a list and let go outside it. The
// list that sends it, the release point in the list's own pixels and the
// dragged contract, copied when the drag ends (the list may start another).
struct DraggedContractRecord {
  QObject* source = nullptr;
  int x = 0;
  int y = 0;
  std::string code;
};
