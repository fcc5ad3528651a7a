// Every question a window puts to the user (message boxes, font, colour and
// file choosers) goes through these functions, so that a test can answer
// them. With an answerer installed, it answers and no dialog opens; without
// one the real Qt dialog opens, except on the offscreen platform, where
// nobody could answer it: there an unanswered prompt ends the program with
// the prompt's text on standard error instead of blocking for ever.
// Window thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"

class QTranslator;
class QWidget;

// Message box types (buttons | icon) and answers.
enum PromptType : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum PromptAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  unsigned type = MB_OK;
};

struct FontChoice {
  gdi::Font font;
  gdi::COLORREF color = 0;
};

struct FileRequest {
  bool save = false;        // a save chooser, else an open chooser
  std::string title;
  std::string folder;       // where the chooser starts
  std::string fileName;     // proposed name
  std::string filter;       // "策略文件 (*.qrx);;所有文件 (*)"
  bool folderOnly = false;  // a folder chooser: the answer is a folder
};

class PromptAnswerer {
 public:
  virtual ~PromptAnswerer() = default;
  virtual int MessageBox(const MessageBoxRequest& request) = 0;
  // nullopt: cancelled.
  virtual std::optional<FontChoice> ChooseFont(const FontChoice& initial) = 0;
  virtual std::optional<gdi::COLORREF> ChooseColor(gdi::COLORREF initial) = 0;
  virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;
};

// An answerer for tests: keeps every request and gives the answers set
// beforehand (choosers cancel unless given one).
class RecordingAnswerer : public PromptAnswerer {
 public:
  int MessageBox(const MessageBoxRequest& request) override;
  std::optional<FontChoice> ChooseFont(const FontChoice& initial) override;
  std::optional<gdi::COLORREF> ChooseColor(gdi::COLORREF initial) override;
  std::optional<std::string> ChooseFile(const FileRequest& request) override;

  int messageBoxAnswer = IDOK;
  std::optional<FontChoice> fontAnswer;
  std::optional<gdi::COLORREF> colorAnswer;
  std::optional<std::string> fileAnswer;

  std::vector<MessageBoxRequest> messageBoxes;
  std::vector<FontChoice> fontRequests;
  std::vector<gdi::COLORREF> colorRequests;
  std::vector<FileRequest> fileRequests;
};

// The answerer of a program off screen, where nobody could answer: a message
// box's text goes to standard error ("PROGRAM: TEXT", with the caption before
// the text when `withCaption` and it has one) and to the log, and the box
// takes its first button (Yes or OK); every chooser is cancelled (logged).
class StderrPromptAnswerer : public PromptAnswerer {
 public:
  explicit StderrPromptAnswerer(std::string program, bool withCaption = false)
      : m_program(std::move(program)), m_withCaption(withCaption) {}
  int MessageBox(const MessageBoxRequest& request) override;
  std::optional<FontChoice> ChooseFont(const FontChoice&) override { return std::nullopt; }
  std::optional<gdi::COLORREF> ChooseColor(gdi::COLORREF) override { return std::nullopt; }
  std::optional<std::string> ChooseFile(const FileRequest& request) override;

 private:
  std::string m_program;
  bool m_withCaption;
};

// Installs the answerer of every later prompt; returns the previous one.
// nullptr goes back to real dialogs.
std::shared_ptr<PromptAnswerer> Prompt_SetAnswerer(std::shared_ptr<PromptAnswerer> answerer);

// While it lives, `answerer` answers the prompts.
class ScopedPromptAnswerer {
 public:
  explicit ScopedPromptAnswerer(std::shared_ptr<PromptAnswerer> answerer)
      : m_previous(Prompt_SetAnswerer(std::move(answerer))) {}
  ~ScopedPromptAnswerer() { Prompt_SetAnswerer(std::move(m_previous)); }
  ScopedPromptAnswerer(const ScopedPromptAnswerer&) = delete;
  ScopedPromptAnswerer& operator=(const ScopedPromptAnswerer&) = delete;

 private:
  std::shared_ptr<PromptAnswerer> m_previous;
};

// Answers ahead of time: the next message box whose text holds `textPart`
// (any message box when it is empty) gets `answer` without a dialog, and
// `onAnswered` hears the request and the answer. Queued answers are used in
// the order queued; a message box that does not match the first one goes its
// usual way (the answerer, the dialog). A person's drive of a program uses
// them to answer its questions. Window thread only.
void Prompt_QueueAnswer(int answer, std::string textPart,
                        std::function<void(const MessageBoxRequest&, int)> onAnswered = {});
// How many queued answers wait for their message box.
std::size_t Prompt_QueuedAnswers();
// The same for file and folder choosers: the next one is answered `path`
// without a dialog, and `onAnswered` hears the request. Window thread only.
void Prompt_QueueFileAnswer(std::string path, std::function<void(const FileRequest&)> onAnswered = {});

// Qt's own Chinese texts (the standard buttons' 确定, 取消, 是, 否 and the
// file chooser's words), installed into the running application; the caller
// keeps the result for as long as the application lives. Null when the
// translation file (Debian's qt6-translations-l10n) is not there: Qt's
// English texts stay.
std::unique_ptr<QTranslator> Prompt_InstallQtChineseTexts();

int Prompt_MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                      unsigned type = MB_OK);

// Outside text (a server's answer, a broker's or an exchange's message, a
// file's content) as a message box quotes it: read as the suite's UTF-8 (GBK
// when it is no UTF-8), invalid bytes and control characters dropped (a tab
// or line end becomes one blank), at most `maxChars` characters, "…" after a
// cut. Every message box that quotes such text takes it through here; the
// whole text goes to the log, never to the box. Any thread.
inline constexpr std::size_t kPromptQuoteChars = 200;
std::string Prompt_QuoteOutsideText(std::string_view text, std::size_t maxChars = kPromptQuoteChars);
std::optional<FontChoice> Prompt_ChooseFont(QWidget* parent, const FontChoice& initial);
std::optional<gdi::COLORREF> Prompt_ChooseColor(QWidget* parent, gdi::COLORREF initial);
std::optional<std::string> Prompt_ChooseFile(QWidget* parent, const FileRequest& request);
