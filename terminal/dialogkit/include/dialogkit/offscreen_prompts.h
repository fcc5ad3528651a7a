// On the offscreen platform nobody can answer the library's message boxes:
// while an OffscreenPrompts lives they are answered OK and their text goes to
// standard error ("dialogkit: <text>"), so a driven host goes on and its test
// reads them. Elsewhere it does nothing. Window thread.
#pragma once

#include <memory>

class PromptAnswerer;

class OffscreenPrompts {
 public:
  OffscreenPrompts();
  ~OffscreenPrompts();
  OffscreenPrompts(const OffscreenPrompts&) = delete;
  OffscreenPrompts& operator=(const OffscreenPrompts&) = delete;

 private:
  std::shared_ptr<PromptAnswerer> m_previous;
  bool m_installed = false;
};
