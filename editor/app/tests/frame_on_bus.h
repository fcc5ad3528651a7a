// What the main frame's tests share: the user strategy 均线 of user u1, and
// the frame on the window bus as the program puts it there (message 1144
// reaches its view in front, named "main") for the scope of a test, the word
// lists released when it ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "editor/shell/code_text_message.h"
#include "editor_start.h"
#include "main_frame.h"
#include "ui/window_bus.h"

// 均线 (formula JunXian, a strategy model) in u1's catalogue, its container
// holding "Begin\nEnd\n"; `store` has opened its catalogues.
inline void AddJunXianOfU1(FormulaStore& store, const std::filesystem::path& install) {
  ScriptFuncInfo row;
  row.funcname = "JunXian";
  row.displayname = "均线";
  row.filename = "JunXian.qrx";
  row.type = 4;
  row.sub_type = 5;
  ASSERT_EQ(store.UserFormulaDb().InsertFuncInfo(row), 1);
  ASSERT_EQ(StrategyContainer::Write(install / "system/user/u1/JunXian.qrx", "Begin\nEnd\n", ""), kContainerOk);
}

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
