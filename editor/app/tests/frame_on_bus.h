// What the main frame's tests share: the user strategy 均线 of user u1, u1's
// code library towards a server that is down, and the frame on the window bus as the program puts it there (message 1144
// reaches its view in front, named "main") for the scope of a test, the word
// lists released when it ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "editor/shell/code_text_message.h"
#include "editor/shell/editor_tables.h"
#include "editor_start.h"
#include "library/code_segments.h"
#include "library/code_sync.h"
#include "testing/suite_test.h"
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

// u1's snippet store in `dir` (made into `snippets`) and its mirror towards a
// code-library server at `downPort` that refuses every connection.
inline std::shared_ptr<CodeSyncService> MakeCodeLibraryOfU1(const suitetest::TempInstallDir& dir, int downPort,
                                                           std::unique_ptr<CodeSegmentsManager>& snippets) {
  dir.write("config/sysset.json", R"({"CodeLibraryServer":"127.0.0.1:)" + std::to_string(downPort) + "\"}");
  snippets = std::make_unique<CodeSegmentsManager>(dir / "system/user/u1/CodeSegments.db");
  suitetest::TempDir noMarker;
  CodeSyncSettings quick;
  quick.alivePause = std::chrono::milliseconds(50);
  return std::make_shared<CodeSyncService>(*snippets, EditorServiceUrls_Build(noMarker.path()), "u1",
                                           dir / "system/user/u1", quick);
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
