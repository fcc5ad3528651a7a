// What the chart dialogs' window tests share: a main window on the window bus
// that records what reaches it, prompts answered by a recorder, and a
// throw-away installation folder with the tool bitmaps of the build.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <QWidget>

#include "foundation/window_message.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

class ChartDialogFixture {
 public:
  ChartDialogFixture() {
    main->resize(800, 600);
    WindowBus::Instance().Attach(main.get(), [this](const WindowMessage& m) {
      received.push_back(m);
      return std::intptr_t{1};
    });
  }
  ~ChartDialogFixture() { WindowBus::Instance().Detach(main.get()); }

  // Copies the build's tool bitmaps into the throw-away installation.
  void CopyToolBitmaps() {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(suitetest::BuiltSuiteDir()) / "resource/ToolBmp";
    fs::create_directories(install / "resource/ToolBmp");
    for (const auto& e : fs::directory_iterator(from))
      fs::copy_file(e.path(), fs::path(install / "resource/ToolBmp") / e.path().filename(),
                    fs::copy_options::overwrite_existing);
  }

  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
  std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
  std::vector<WindowMessage> received;
};
