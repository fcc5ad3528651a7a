// The snippet dialog and the previews' set-up (see code_segments_dlg.h).
#include "library/code_segments_dlg.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "documents/keyword_lists.h"
#include "ui/prompt.h"

namespace {

// The C-like lexer with the code view's keyword texts as sets 0 and 1.
class PreviewLexer : public QsciLexerCPP {
 public:
  // Copies both keyword texts once, at construction. When KeywordLists_Get() yields nothing the
  // two sets stay empty, and lists that change later reach only previews set up after that.
  explicit PreviewLexer(QObject* parent) : QsciLexerCPP(parent) {
    if (const auto lists = KeywordLists_Get()) {
      m_words[0] = QByteArray::fromStdString(lists->m_sciKeywords[0]);
      m_words[1] = QByteArray::fromStdString(lists->m_sciKeywords[1]);
    }
  }
  // QScintilla counts keyword sets from 1 while m_words counts from 0, so set 1 answers m_words[0]
  // and set 2 m_words[1]. Null for the other sets means no keywords there.
  const char* keywords(int set) const override {
    if (set == 1) return m_words[0].constData();
    if (set == 2) return m_words[1].constData();
    return nullptr;
  }

 private:
  // Holds the bytes behind the pointers keywords() hands out, so the arrays have to live as long
  // as the lexer and stay unchanged while it is in use.
  QByteArray m_words[2];
};

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

}  // namespace

void CodeView_SetUpPreview(QsciScintilla& preview, bool italicKeywords) {
  // The preview is the parent and deletes the lexer; setLexer() takes no ownership. A second call
  // for the same preview would add another lexer that lives until the preview goes.
  auto* lexer = new PreviewLexer(&preview);
  QFont font("consolas", 11);
  font.setStyleHint(QFont::Monospace);
  lexer->setDefaultFont(font);
  // With no style given, the font goes to all styles, so the special font for keywords has to be
  // set after this line.
  lexer->setFont(font);
  lexer->setDefaultColor(Qt::black);
  lexer->setDefaultPaper(Qt::white);
  lexer->setPaper(Qt::white);
  lexer->setColor(Qt::black, QsciLexerCPP::Default);
  const QColor comment = Rgb(0, 150, 0);
  for (int style : {QsciLexerCPP::Comment, QsciLexerCPP::CommentLine, QsciLexerCPP::CommentDoc,
                    QsciLexerCPP::CommentLineDoc})
    lexer->setColor(comment, style);
  lexer->setColor(Rgb(160, 0, 0), QsciLexerCPP::Number);
  lexer->setColor(Rgb(0, 0, 255), QsciLexerCPP::Keyword);
  // A copy, so that the slant touches the Keyword style alone; the second keyword set stays
  // upright whatever italicKeywords says.
  QFont italic = font;
  italic.setItalic(italicKeywords);
  lexer->setFont(italic, QsciLexerCPP::Keyword);
  lexer->setColor(Rgb(125, 0, 0), QsciLexerCPP::KeywordSet2);
  lexer->setColor(Rgb(0, 139, 139), QsciLexerCPP::DoubleQuotedString);
  lexer->setColor(Rgb(150, 0, 0), QsciLexerCPP::PreProcessor);
  lexer->setColor(Rgb(192, 0, 192), QsciLexerCPP::Operator);
  preview.setUtf8(true);
  preview.setLexer(lexer);
  // Has to follow setLexer(), which may set the case sensitivity again from the lexer.
  preview.setAutoCompletionCaseSensitivity(false);
  preview.setTabWidth(4);
  preview.setCaretLineVisible(true);
  preview.setCaretLineBackgroundColor(Rgb(255, 255, 204));
  preview.setMarginType(0, QsciScintilla::NumberMargin);
  preview.setMarginWidth(0, 30);
  preview.setMarginsBackgroundColor(Rgb(100, 100, 100));
  preview.setMarginsForegroundColor(Qt::white);
  // The separator is given as a character code, 10 being the line feed. Entries of a completion
  // list may therefore contain blanks, which Scintilla would otherwise split at.
  preview.SendScintilla(QsciScintillaBase::SCI_AUTOCSETSEPARATOR, 10);
  // In milliseconds. Scintilla reports no mouse dwell at all until a time is set.
  preview.SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, 500);
  // The horizontal bar only for lines wider than the view.
  preview.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
  // Tracking widens the scroll width from that 1 pixel to the widest line displayed so far. It
  // only grows: shortening the line does not narrow it again.
  preview.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
}

// The widgets get the dialog as parent, so Qt deletes them with it. Only what other methods need
// is kept in members; the buttons are reached through their connections alone.
CDlgCodeSegments::CDlgCodeSegments(CodeSegmentsManager& store, QWidget* parent) : QDialog(parent), m_edit(store) {
  setObjectName("DlgCodeSegments");
  setWindowTitle("保存代码片段");
  m_title = new QLineEdit(this);
  m_title->setObjectName("title");
  m_preview = new QsciScintilla(this);
  m_preview->setObjectName("preview");
  m_preview->setMinimumSize(588, 340);
  CodeView_SetUpPreview(*m_preview);
  m_description = new QPlainTextEdit(this);
  m_description->setObjectName("description");
  m_description->setFixedHeight(64);
  auto* save = new QPushButton("确定", this);
  save->setObjectName("save");
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("cancel");
  auto* format = new QPushButton("格式化代码", this);
  format->setObjectName("format");
  // Push buttons in a QDialog are auto-default, so without these three lines Enter in the title
  // field would click one of them.
  save->setAutoDefault(false);
  cancel->setAutoDefault(false);
  format->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("标题", this), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(m_title, 0, 1);
  grid->addWidget(new QLabel("代码", this), 1, 0, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(m_preview, 1, 1);
  grid->addWidget(new QLabel("描述", this), 2, 0, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(m_description, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(format);
  buttons->addSpacing(24);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 3, 1);
  // Row 1 and column 1 take the extra space: enlarging the dialog enlarges the code view, while
  // the description keeps its 64 pixels.
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);

  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  // Result 2 stands for this button, against 1 after a save; QDialog's own reject() gives 0.
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(format, &QPushButton::clicked, this, [this] { OnFormatCode(); });
}

CDlgCodeSegments::~CDlgCodeSegments() = default;

void CDlgCodeSegments::SetWindowText(const std::string& text) { setWindowTitle(QString::fromStdString(text)); }

// Loads m_edit, which OnSave() asks later, along with the fields. One dialog may serve many
// snippets, so each field and the title's lock are set on every call; one left out would still
// show the previous snippet.
void CDlgCodeSegments::SetCodeSegment(const CodeSegment& segment, bool titleReadOnly) {
  m_edit.SetCodeSegment(segment, titleReadOnly);
  m_title->setText(QString::fromStdString(segment.title));
  m_title->setReadOnly(titleReadOnly);
  m_title->setEnabled(!titleReadOnly);
  m_preview->setText(QString::fromStdString(segment.code));
  m_description->setPlainText(QString::fromStdString(segment.description));
}

// An empty text from m_edit.Save() means success. A refusal is shown under the current window
// title, and the dialog stays open with the fields as typed.
void CDlgCodeSegments::OnSave() {
  const std::string refusal = m_edit.Save(m_title->text().toStdString(), m_preview->text().toStdString(),
                                          m_description->toPlainText().toStdString());
  if (!refusal.empty()) {
    Prompt_MessageBox(this, refusal, windowTitle().toStdString(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Runs before done(), so the callback has been called by the time exec() returns 1 to the
  // caller.
  if (m_onSaved) m_onSaved();
  done(1);
}

// Works on the text in the view, not on the stored snippet, so nothing is kept until OnSave().
// When Format() returns false the text stays as it is.
void CDlgCodeSegments::OnFormatCode() {
  std::string formatted;
  if (!CodeSegmentEdit::Format(m_preview->text().toStdString(), formatted)) return;
  m_preview->setText(QString::fromStdString(formatted));
}
