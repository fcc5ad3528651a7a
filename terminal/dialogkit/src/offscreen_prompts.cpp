// The library's prompts on the offscreen platform: see offscreen_prompts.h.
#include "dialogkit/offscreen_prompts.h"

#include <QGuiApplication>

#include <cstdio>

#include "ui/prompt.h"

namespace {

// On the offscreen platform message boxes are written to stderr and answered by RecordingAnswerer.
// OffscreenPrompts installs this answerer when constructed and puts the previous one back when
// destroyed.
class StderrAnswerer : public RecordingAnswerer {
 public:
  int MessageBox(const MessageBoxRequest& request) override {
    std::fprintf(stderr, "dialogkit: %s\n", request.text.c_str());
    return RecordingAnswerer::MessageBox(request);
  }
};

}  // namespace

OffscreenPrompts::OffscreenPrompts() {
  if (QGuiApplication::platformName() != "offscreen") return;
  m_previous = Prompt_SetAnswerer(std::make_shared<StderrAnswerer>());
  m_installed = true;
}

OffscreenPrompts::~OffscreenPrompts() {
  // The flag keeps an object that installed nothing from replacing the current answerer.
  if (m_installed) Prompt_SetAnswerer(std::move(m_previous));
}
