// A chart's line word as the charts send it: a one-lot line record of rb2505
// (no chase ticks) to the program's main window on the window bus.
#pragma once

#include <string>

#include "chart/order_marks.h"
#include "foundation/window_message.h"
#include "ui/window_bus.h"

inline void Replay_SendLineWord(const char* word, int kind, double price, int id = 1,
                                const std::string& code = "rb2505") {
  DrawOrderLine line;
  line.kind = kind;
  line.price = price;
  line.volume = 1;
  line.code = code;
  line.id = id;
  line.chaseTicks = 0;
  WindowBus::Instance().Send("main", WindowMessage(WND_MAIN_WORDS, 0, word, line));
}
