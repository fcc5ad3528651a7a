// Prompts that record what the documents show and answer from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "documents/document_prompts.h"

class RecordingPrompts : public DocumentPrompts {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  Answer AskYesNoCancel(const std::string& text) override {
    questions.push_back(text);
    // A test that scripts no answer gets Cancel, so an unexpected question never agrees to
    // anything.
    if (answers.empty()) return Answer::Cancel;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string AskSavePath(const std::string& defaultName, const std::string&) override {
    // The prefix keeps save dialogs apart from yes/no questions in the shared list.
    questions.push_back("save:" + defaultName);
    // Empty unless a test sets it, which stands for a cancelled dialog.
    return savePath;
  }
  std::vector<std::string> messages, questions;
  std::deque<Answer> answers;
  std::string savePath;
};
