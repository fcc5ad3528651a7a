// The code view's go-to-line and find dialogs (see code_dialogs.h).
#include "editor/shell/code_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/prompt.h"

// The line count is fixed when the dialog opens; the label shows it and accept() checks against
// it.
CJumpToLineDlg::CJumpToLineDlg(int lineCount, QWidget* parent) : QDialog(parent), m_lineCount(lineCount) {
  setObjectName("CJumpToLineDlg");
  setWindowTitle("调到指定行");
  m_label = new QLabel(QString("行号(&L)(1-%1):").arg(lineCount), this);
  m_label->setObjectName("goToLineLabel");
  m_edit = new QLineEdit(this);
  m_edit->setObjectName("goToLineEdit");
  // A numbers-only field: digits are all it takes.
  m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), m_edit));
  // The buddy makes the label's Alt+L shortcut move the focus to the field.
  m_label->setBuddy(m_edit);
  auto* ok = new QPushButton("确定(&Y)", this);
  ok->setObjectName("goToLineOk");
  ok->setDefault(true);
  auto* cancel = new QPushButton("取消(&N)", this);
  cancel->setObjectName("goToLineCancel");
  // accept is virtual, so this click runs the range check in CJumpToLineDlg::accept, not the plain
  // close.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* fields = new QHBoxLayout;
  fields->addWidget(m_label);
  fields->addWidget(m_edit, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  setMinimumWidth(300);
  m_edit->setFocus(Qt::OtherFocusReason);
}

// Closes the dialog only for a line that exists. With 120 lines, "7" and "007" both give 7, while
// "0", "121" and an empty field are refused and the dialog stays open.
void CJumpToLineDlg::accept() {
  bool number = false;
  // Empty text passes the validator but fails the conversion, which is why number is tested too.
  // Nine digits at most fit an int.
  const int value = m_edit->text().toInt(&number);
  if (number && value >= 1 && value <= m_lineCount) {
    // Stored before the base accept() ends the dialog, so the value is ready when the caller
    // resumes.
    m_value = value;
    QDialog::accept();
    return;
  }
  m_edit->clear();
  Prompt_MessageBox(this, "输入的行数不在允许的范围内,请重新输入!", "输入提示", MB_OK | MB_ICONEXCLAMATION);
  m_edit->setFocus(Qt::OtherFocusReason);
}

// One dialog serves both find and replace: all widgets are built here, and SetReplaceMode shows or
// hides the replace part. The search itself is left to onAction, which must not be empty, because
// the buttons call it untested.
CFindReplaceDlg::CFindReplaceDlg(bool replace, std::function<void(Action, const FindRequest&)> onAction,
                                 QWidget* parent)
    : QDialog(parent), m_onAction(std::move(onAction)) {
  setObjectName("CFindReplaceDlg");
  // The dialog deletes itself when closed, so it must live on the heap, and whoever keeps a
  // pointer to it must drop or guard that pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  // Not modal: the owner window stays usable between two searches.
  setModal(false);
  m_findWhat = new QLineEdit(this);
  m_findWhat->setObjectName("findWhat");
  m_replaceWith = new QLineEdit(this);
  m_replaceWith->setObjectName("replaceWith");
  auto* findLabel = new QLabel("查找内容(&N):", this);
  findLabel->setBuddy(m_findWhat);
  m_replaceLabel = new QLabel("替换为(&P):", this);
  m_replaceLabel->setBuddy(m_replaceWith);
  m_wholeWord = new QCheckBox("全字匹配(&W)", this);
  m_matchCase = new QCheckBox("区分大小写(&C)", this);
  m_up = new QCheckBox("向上查找(&U)", this);
  auto* next = new QPushButton("查找下一个(&F)", this);
  next->setObjectName("findNext");
  next->setDefault(true);
  m_replace = new QPushButton("替换(&R)", this);
  m_replace->setObjectName("replaceOne");
  m_replaceAll = new QPushButton("全部替换(&A)", this);
  m_replaceAll->setObjectName("replaceAll");
  auto* cancel = new QPushButton("取消", this);
  // Request() runs at the click, so each press sends the fields and check boxes as they are then.
  connect(next, &QPushButton::clicked, this, [this] { m_onAction(Action::FindNext, Request()); });
  connect(m_replace, &QPushButton::clicked, this, [this] { m_onAction(Action::Replace, Request()); });
  connect(m_replaceAll, &QPushButton::clicked, this, [this] { m_onAction(Action::ReplaceAll, Request()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);

  auto* grid = new QGridLayout;
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(m_findWhat, 0, 1);
  grid->addWidget(m_replaceLabel, 1, 0);
  grid->addWidget(m_replaceWith, 1, 1);
  grid->addWidget(m_wholeWord, 2, 0, 1, 2);
  grid->addWidget(m_matchCase, 3, 0, 1, 2);
  grid->addWidget(m_up, 4, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(next);
  buttons->addWidget(m_replace);
  buttons->addWidget(m_replaceAll);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttons);
  setMinimumWidth(420);
  // Comes last because it needs the replace widgets to exist and the layout to be in place for
  // adjustSize().
  SetReplaceMode(replace);
}

// Can be called again on an open dialog to switch modes. Hidden widgets keep their contents, so a
// replacement text survives a change to find and back.
void CFindReplaceDlg::SetReplaceMode(bool replace) {
  setWindowTitle(replace ? "替换" : "查找");
  for (QWidget* w : {static_cast<QWidget*>(m_replaceLabel), static_cast<QWidget*>(m_replaceWith),
                     static_cast<QWidget*>(m_replace), static_cast<QWidget*>(m_replaceAll)})
    w->setVisible(replace);
  adjustSize();
}

// Texts go out as UTF-8 and unchecked: an empty search text is passed on, and r.with is filled in
// find mode too.
FindRequest CFindReplaceDlg::Request() const {
  FindRequest r;
  r.text = m_findWhat->text().toStdString();
  r.with = m_replaceWith->text().toStdString();
  r.matchCase = m_matchCase->isChecked();
  r.wholeWord = m_wholeWord->isChecked();
  r.up = m_up->isChecked();
  return r;
}
