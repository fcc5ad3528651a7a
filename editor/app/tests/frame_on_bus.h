// The main frame on the window bus as the program puts it there (message 1144
// reaches its view in front, named "main"), for the scope of a test; the word
// lists are released when it ends.
#pragma once

#include "editor/shell/code_text_message.h"
#include "editor_start.h"
#include "main_frame.h"
#include "ui/window_bus.h"

struct FrameOnBus {
  explicit FrameOnBus(CMainFrame& frame) : frame(frame) {
    WindowBus::Instance().Attach(&frame, [&frame](const WindowMessage& m) -> std::intptr_t {
      return m.message == WND_INSERT_CODE_TEXT ? frame.OnInsertCodeText(m) : 0;
    });
    WindowBus::Instance().SetNamed("main", &frame);
  }
  ~FrameOnBus() {
    WindowBus::Instance().Detach(&frame);
    Editor_ReleaseWordLists();
  }
  FrameOnBus(const FrameOnBus&) = delete;
  FrameOnBus& operator=(const FrameOnBus&) = delete;

  CMainFrame& frame;
};
