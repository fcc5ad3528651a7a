/*
 * Puts questions to the user (message, font, colour, file) and lets something other than a dialog
 * answer them. Message boxes and file choosers first look at a queue of prepared answers; then all
 * four kinds ask the installed answerer; only if there is none does a Qt dialog open. On the
 * offscreen platform that last step ends the process, since nobody could close the dialog. The
 * answerer is shared state behind a lock, while the queues have none and belong to one thread. The
 * file also cleans outside text for quoting and loads Qt's Chinese texts.
 */
#include "ui/prompt.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "canvas/qt_canvas.h"
#include "foundation/log.h"
#include "foundation/text.h"

namespace {

// A function-local static is built on first use, so prompts work even from the initialisers of
// other files.
std::mutex& AnswererLock() {
  static std::mutex lock;
  return lock;
}

// Hands out the bare slot: hold AnswererLock for as long as the reference is used.
std::shared_ptr<PromptAnswerer>& AnswererSlot() {
  static std::shared_ptr<PromptAnswerer> answerer;
  return answerer;
}

// Returns a copy, so the answerer survives being replaced during its own call. The lock is
// released before that call, which lets an answerer call Prompt_SetAnswerer without a deadlock.
std::shared_ptr<PromptAnswerer> CurrentAnswerer() {
  std::lock_guard guard(AnswererLock());
  return AnswererSlot();
}

// Offscreen, a modal dialog would wait for ever: end with the question instead.
void RefuseUnanswered(const char* kind, const std::string& text) {
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) return;
  std::fprintf(stderr, "unanswered prompt (%s) on the offscreen platform: %s\n", kind, text.c_str());
  // abort() does not promise to flush streams, so the question is pushed out first.
  std::fflush(stderr);
  std::abort();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// One prepared reply to a message box. An empty textPart fits any text; otherwise it must occur
// somewhere in the request's text.
struct QueuedAnswer {
  int answer = IDOK;
  std::string textPart;
  std::function<void(const MessageBoxRequest&, int)> onAnswered;
};

std::deque<QueuedAnswer>& QueuedAnswers() {
  static std::deque<QueuedAnswer> answers;
  return answers;
}

struct QueuedFileAnswer {
  std::string path;
  std::function<void(const FileRequest&)> onAnswered;
};

std::deque<QueuedFileAnswer>& QueuedFileAnswers() {
  static std::deque<QueuedFileAnswer> answers;
  return answers;
}

// The first queued answer when it is meant for `request` (taken off the queue).
std::optional<QueuedAnswer> TakeQueuedAnswer(const MessageBoxRequest& request) {
  auto& queue = QueuedAnswers();
  if (queue.empty()) return std::nullopt;
  // Only the front entry is tested, which keeps the answers in the order they were queued. With
  // "Delete" queued before an entry without text, the request "Save file?" takes neither: it goes
  // on to the answerer or the dialog, and both entries stay.
  if (!queue.front().textPart.empty() && request.text.find(queue.front().textPart) == std::string::npos)
    return std::nullopt;
  QueuedAnswer taken = std::move(queue.front());
  queue.pop_front();
  return taken;
}

}  // namespace

// Answers at once with the agreeing button, after writing the text to stderr and to the log.
int StderrPromptAnswerer::MessageBox(const MessageBoxRequest& request) {
  const std::string shown =
      m_withCaption && !request.caption.empty() ? request.caption + ": " + request.text : request.text;
  std::fprintf(stderr, "%s: %s\n", m_program.c_str(), shown.c_str());
  Log_DefaultText("prompt", shown + "\n");
  // The low four bits of the type hold the button set. The two sets with Yes get IDYES; all
  // others, OK/Cancel included, get IDOK.
  const unsigned buttons = request.type & 0xf;
  return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
}

// nullopt reads as a cancelled chooser; the request is only logged.
std::optional<std::string> StderrPromptAnswerer::ChooseFile(const FileRequest& request) {
  Log_DefaultText("prompt", "file chooser: " + request.title + "\n");
  return std::nullopt;
}

// Like its siblings below, keeps the request for later inspection and returns a preset answer,
// whatever was asked.
int RecordingAnswerer::MessageBox(const MessageBoxRequest& request) {
  messageBoxes.push_back(request);
  return messageBoxAnswer;
}

std::optional<FontChoice> RecordingAnswerer::ChooseFont(const FontChoice& initial) {
  fontRequests.push_back(initial);
  return fontAnswer;
}

std::optional<gdi::COLORREF> RecordingAnswerer::ChooseColor(gdi::COLORREF initial) {
  colorRequests.push_back(initial);
  return colorAnswer;
}

std::optional<std::string> RecordingAnswerer::ChooseFile(const FileRequest& request) {
  fileRequests.push_back(request);
  return fileAnswer;
}

// Returns the answerer that was there before, so a caller can put it back afterwards. Null removes
// the current one and brings the dialogs back.
std::shared_ptr<PromptAnswerer> Prompt_SetAnswerer(std::shared_ptr<PromptAnswerer> answerer) {
  std::lock_guard guard(AnswererLock());
  return std::exchange(AnswererSlot(), std::move(answerer));
}

void Prompt_QueueAnswer(int answer, std::string textPart,
                        std::function<void(const MessageBoxRequest&, int)> onAnswered) {
  QueuedAnswers().push_back({answer, std::move(textPart), std::move(onAnswered)});
}

std::size_t Prompt_QueuedAnswers() { return QueuedAnswers().size(); }

void Prompt_QueueFileAnswer(std::string path, std::function<void(const FileRequest&)> onAnswered) {
  QueuedFileAnswers().push_back({std::move(path), std::move(onAnswered)});
}

// Makes one line of printable text. Broken UTF-8 and control characters are dropped, runs of white
// space become one blank, and blanks at either end vanish. "a", two line feeds, "b", 0x01, "c"
// gives "a bc". maxChars counts code points, not bytes, and the closing "…" comes on top of it.
std::string Prompt_QuoteOutsideText(std::string_view text, std::size_t maxChars) {
  const std::string utf8 = Str_ToInternal(std::string(text));
  std::string out;
  std::size_t chars = 0;
  bool blank = false;  // a blank waits to be written before the next character
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells the length: 0xE4 >> 4 is 0xE, so three bytes. A stray continuation byte
    // or an impossible lead gives 0 and is refused.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off at the end of the text is refused here, before the loop below could read
    // past it.
    bool valid = length != 0 && i + length <= utf8.size();
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and numbers past Unicode are no characters.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes C0 AF would decode to 0x2F, below the least value 0x80 for two bytes, and are
    // dropped instead of passing as "/".
    valid = valid && code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      // Moves on by one byte only, so a good character behind a broken one survives: E4 followed
      // by "A" still yields "A".
      ++i;
      continue;
    }
    const std::string_view piece(utf8.data() + i, length);
    i += length;
    if (code == '\t' || code == '\n' || code == '\r' || code == ' ') {
      // Only noted here and written with the next visible character. That drops blanks at the
      // start, where `out` is empty, and at the end, where nothing follows.
      blank = !out.empty();
      continue;
    }
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) continue;  // C0, DEL, C1
    // A waiting blank needs a place too. With maxChars 3, "abcd" becomes "abc…", but "ab cd"
    // becomes "ab…", as blank and "c" no longer both fit.
    if (chars + (blank ? 1 : 0) >= maxChars) {
      out += "…";
      return out;
    }
    if (blank) {
      out += ' ';
      ++chars;
      blank = false;
    }
    out += piece;
    ++chars;
  }
  return out;
}

// The caller must keep the returned object: Qt does not take ownership, and a destroyed translator
// drops out of the application. Null means the texts were not found or not installed, and Qt's own
// texts stay.
std::unique_ptr<QTranslator> Prompt_InstallQtChineseTexts() {
  auto texts = std::make_unique<QTranslator>();
  if (!texts->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(texts.get()))
    return nullptr;
  return texts;
}

int Prompt_MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                      unsigned type) {
  if (auto queued = TakeQueuedAnswer({text, caption, type})) {
    // The entry is off the queue by now, so the callback may queue the answer to a follow-up
    // question.
    if (queued->onAnswered) queued->onAnswered({text, caption, type}, queued->answer);
    return queued->answer;
  }
  if (auto answerer = CurrentAnswerer()) return answerer->MessageBox({text, caption, type});
  RefuseUnanswered("message box", caption + ": " + text);
  QMessageBox box(parent);
  box.setWindowTitle(Q(caption));
  // Plain text always: a quoted answer that looks like markup is shown as it is.
  box.setTextFormat(Qt::PlainText);
  box.setText(Q(text));
  // The icon sits in the second four bits of the type, apart from the button set in the lowest
  // four.
  switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  // The escape button is what Esc or closing the window counts as: Cancel where there is one, No
  // for Yes/No, and OK for a box with nothing else.
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  switch (type & 0xF) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    case MB_YESNOCANCEL:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    default: break;
  }
  box.setStandardButtons(buttons);
  box.setEscapeButton(escape);
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

std::optional<FontChoice> Prompt_ChooseFont(QWidget* parent, const FontChoice& initial) {
  if (auto answerer = CurrentAnswerer()) return answerer->ChooseFont(initial);
  RefuseUnanswered("font", initial.font.face);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, gdi::ToQFont(initial.font), parent);
  if (!ok) return std::nullopt;
  // Starts from the initial choice, so whatever the dialog does not cover keeps its value.
  FontChoice out = initial;
  out.font.face = chosen.family().toStdString();
  // pixelSize() is -1 for a font given in points. Then the size is turned into tenths of a point,
  // rounded: 10.5 pt gives 105.5, cut to 105.
  if (chosen.pixelSize() > 0) {
    out.font.height = chosen.pixelSize();
  } else {
    out.font.height = gdi::Font::Point(static_cast<int>(chosen.pointSizeF() * 10 + 0.5), out.font.face).height;
  }
  out.font.weight = chosen.weight();
  out.font.italic = chosen.italic();
  out.font.underline = chosen.underline();
  return out;
}

std::optional<gdi::COLORREF> Prompt_ChooseColor(QWidget* parent, gdi::COLORREF initial) {
  if (auto answerer = CurrentAnswerer()) return answerer->ChooseColor(initial);
  RefuseUnanswered("colour", "");
  const QColor chosen = QColorDialog::getColor(gdi::ToQColor(initial), parent);
  // An invalid colour is how Qt reports a cancelled dialog.
  if (!chosen.isValid()) return std::nullopt;
  return gdi::FromQColor(chosen);
}

std::optional<std::string> Prompt_ChooseFile(QWidget* parent, const FileRequest& request) {
  // Unlike message box answers, these carry no text to match: the next file chooser of any kind
  // takes the front one.
  if (auto& queue = QueuedFileAnswers(); !queue.empty()) {
    QueuedFileAnswer queued = std::move(queue.front());
    queue.pop_front();
    if (queued.onAnswered) queued.onAnswered(request);
    return queued.path;
  }
  if (auto answerer = CurrentAnswerer()) return answerer->ChooseFile(request);
  RefuseUnanswered("file", request.title);
  QString start = Q(request.folder);
  // Folder "/home/a" and name "b.txt" start the dialog at "/home/a/b.txt"; without a folder the
  // name stands alone. A folder chooser ignores the name.
  if (!request.fileName.empty()) start = start.isEmpty() ? Q(request.fileName) : start + "/" + Q(request.fileName);
  const QString chosen =
      request.folderOnly ? QFileDialog::getExistingDirectory(parent, Q(request.title), Q(request.folder))
      : request.save     ? QFileDialog::getSaveFileName(parent, Q(request.title), start, Q(request.filter))
                         : QFileDialog::getOpenFileName(parent, Q(request.title), start, Q(request.filter));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}
