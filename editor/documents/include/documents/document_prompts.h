// The questions and messages the editor's documents put to the user. The
// windows answer them with message boxes and dialogs; tests record them. Called
// on the window thread; every call returns when the user answered.
#pragma once

#include <string>

class DocumentPrompts {
 public:
  enum class Answer { Yes, No, Cancel };
  virtual ~DocumentPrompts() = default;
  // A message box with one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // A question with Yes, No and Cancel.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;
  // A file to save to (`defaultName`, `filter`); empty when cancelled.
  virtual std::string AskSavePath(const std::string& defaultName, const std::string& filter) = 0;
};
