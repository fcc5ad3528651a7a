// The strategy parameter editor and its value checks.
#include "workspace/editor_param_dlg.h"

#include <cstdlib>
#include <string_view>

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "canvas/qt_canvas.h"
#include "controls/scroll_panel.h"
#include "controls/small_controls.h"
#include "ui/prompt.h"

namespace {

// Widens both ends of the Host range, so rounding noise such as -0.000000005 still passes; the
// accepted text is stored as typed, not clamped.
constexpr double kSlack = 1e-8;
constexpr const char* kHostRange = "请输入0到1000000间的数值！";
constexpr const char* kEditorRange = "请输入0到10000000间的整数值！";
constexpr const char* kEditorMarks = "参数不能包含符号";

// The full-width marks the editor variant refuses.
constexpr std::string_view kFullWidthMarks[] = {"￥", "…", "—", "（", "）", "！", "；", "：", "’",
                                                "“", "、", "《", "，", "。", "》", "？", "【", "】"};

// Works on UTF-8 bytes. An ASCII byte that is neither letter nor digit is refused, which covers
// the space, the minus sign and the decimal point. Bytes from 0x80 up are skipped here and matched
// as whole sequences below, so a Chinese character outside the list passes. Letters pass too.
bool HasMark(const std::string& text) {
  for (const unsigned char c : text) {
    if (c < 0x80 && !std::isalnum(c)) return true;
  }
  for (const std::string_view mark : kFullWidthMarks) {
    if (text.find(mark) != std::string::npos) return true;
  }
  return false;
}

// The whole number a text starts with, signed (0 when it starts with none).
long long LeadingInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// The spin arrows beside a value edit.
class SpinArrows : public QWidget {
 public:
  SpinArrows(QWidget* parent, std::function<void(int)> step) : QWidget(parent) {
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
      // Holding an arrow keeps emitting clicked, so one press can step many times; NoFocus leaves
      // the keyboard focus in the value edit meanwhile.
      b->setAutoRepeat(true);
      b->setFocusPolicy(Qt::NoFocus);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(up);
    column->addWidget(down);
    QObject::connect(up, &QToolButton::clicked, this, [step] { step(1); });
    QObject::connect(down, &QToolButton::clicked, this, [step] { step(-1); });
  }
};

}  // namespace

// Has three outcomes: accepted with the text to store, refused with a message, or neither, which
// callers must treat as "no change yet".
EditorParamVerdict EditorParam_Check(const std::string& text, EditorParamVariant variant) {
  EditorParamVerdict v;
  if (variant == EditorParamVariant::Host) {
    // An emptied Host edit is neither stored nor complained about, so the user can delete the old
    // number and type a new one.
    if (text.empty()) return v;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod must consume the whole text: "12a" stops at the "a" and is refused here, while the
    // editor variant reads it as 12.
    if (end == text.c_str() || *end != '\0' || value < 0 - kSlack || value > 1000000 + kSlack) {
      v.message = kHostRange;
      return v;
    }
    v.accepted = true;
    v.stored = text;
    return v;
  }
  if (HasMark(text)) {
    v.message = kEditorMarks;
    v.clearEdit = true;
    return v;
  }
  // Empty text and text starting with a letter give 0, and "007" is stored as "7". strtoll
  // saturates on overflow, so an overlong run of digits still lands in the range refusal below.
  const long long value = LeadingInteger(text);
  if (value < 0 || value > 10000000) {
    v.message = kEditorRange;
    return v;
  }
  v.accepted = true;
  v.stored = std::to_string(value);
  return v;
}

CEditorParamDlg::CEditorParamDlg(QWidget* parent, EditorParamVariant variant, std::function<void()> report)
    : QWidget(parent), m_variant(variant), m_report(std::move(report)) {
  m_font = gdi::ToQFont(gdi::Font::Point(90, "宋体"));
  m_panel = new ScrollHelperPanel(this);
  m_panel->SetDisplaySize(200, EditorParam_ContentHeight(0));
  setFocusPolicy(Qt::StrongFocus);
}

CEditorParamDlg::~CEditorParamDlg() { DestroyRows(); }

void CEditorParamDlg::resizeEvent(QResizeEvent* event) {
  m_panel->setGeometry(rect());
  QWidget::resizeEvent(event);
}

// Deleting a child widget detaches it from its parent, so the scroll area does not delete the rows
// a second time. The lists are cleared at once because they would otherwise hold dangling
// pointers.
void CEditorParamDlg::DestroyRows() {
  for (auto* list : {&m_labelEdits, &m_valueEdits}) {
    for (QLineEdit* e : *list) delete e;
    list->clear();
  }
  for (QWidget* s : m_spins) delete s;
  m_spins.clear();
}

void CEditorParamDlg::SetParamData(const std::vector<EditorParam>& params, const std::string& strategy, int readOnly) {
  // OnValueChanged ignores changes while this is false, so nothing is checked or reported while
  // the row lists are only partly filled.
  m_bReady = false;
  DestroyRows();
  m_params = params;
  m_strStrategy = strategy;
  m_nReadOnly = readOnly;
  m_values.clear();
  QWidget* area = m_panel->contents();
  // Leaves 10 pixels on the left, 10 between the columns and 20 on the right. At a width of 440, h
  // is 200: labels span 10 to 210, values 220 to 420, and the arrows sit inside the value edit
  // from 404 to 419.
  const int h = (width() - 40) / 2;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int t = 10 + 24 * static_cast<int>(i);
    auto* label = new QLineEdit(area);
    label->setObjectName(QString::number(12001 + i));
    label->setReadOnly(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(m_font);
    label->setGeometry(10, t, h, 22);
    label->setText(QString::fromStdString(params[i].name));
    label->setCursorPosition(0);
    QLineEdit* value = m_variant == EditorParamVariant::Host ? new CReEdit(area) : new QLineEdit(area);
    value->setObjectName(QString::number(12201 + i));
    value->setAlignment(Qt::AlignCenter);
    value->setFont(m_font);
    value->setGeometry(h + 20, t, h, 22);
    // Set before textChanged is connected, so filling the edit does not count as a user change.
    value->setText(QString::number(std::atoi(params[i].value.c_str())));
    value->installEventFilter(this);
    const int row = static_cast<int>(i);
    auto* spin = new SpinArrows(area, [this, row](int step) { StepValue(row, step); });
    spin->setObjectName(QString::number(12101 + i));
    spin->setGeometry(2 * h + 20 - 16, t + 1, 15, 20);
    QObject::connect(value, &QLineEdit::textChanged, this, [this, row] { OnValueChanged(row); });
    if (readOnly != 0) {
      value->setEnabled(false);
      spin->setEnabled(false);
    }
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(value), static_cast<QWidget*>(spin)}) w->show();
    m_labelEdits.push_back(label);
    m_valueEdits.push_back(value);
    m_spins.push_back(spin);
    // Keeps the text as passed in, not as shown: "2.5" displays as 2 but stays "2.5" here until a
    // change is accepted.
    m_values.push_back(params[i].value);
  }
  m_panel->SetDisplaySize(200, EditorParam_ContentHeight(static_cast<int>(params.size())));
  m_bReady = true;
}

// Only changes the edit's text; checking, storing and reporting follow through textChanged and
// OnValueChanged. At a bound the clamp returns the current number, as with 0 and step -1, so
// nothing is set or reported.
void CEditorParamDlg::StepValue(int i, int step) {
  QLineEdit* edit = ValueEdit(i);
  if (!edit->isEnabled()) return;
  const long long now = LeadingInteger(edit->text().toStdString());
  const long long next = std::clamp<long long>(now + step, 0, kEditorParamSpinMax);
  if (next != now) edit->setText(QString::number(next));
}

void CEditorParamDlg::OnValueChanged(int i) {
  if (!m_bReady) return;
  QLineEdit* edit = ValueEdit(i);
  const EditorParamVerdict v = EditorParam_Check(edit->text().toStdString(), m_variant);
  // A refused text leaves m_values at the last accepted value, even while the edit still shows the
  // refused one.
  if (!v.message.empty()) {
    Prompt_MessageBox(this, v.message, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    // Clearing emits textChanged and re-enters this method with empty text, which the editor
    // variant accepts as 0, so the row then holds "0".
    if (v.clearEdit) edit->clear();
    return;
  }
  if (!v.accepted) return;
  if (i < static_cast<int>(m_values.size())) m_values[static_cast<std::size_t>(i)] = v.stored;
  // Only the Host variant reports each accepted change; the editor variant just updates m_values.
  if (m_variant == EditorParamVariant::Host && m_nReadOnly == 0 && !m_values.empty() && m_report) m_report();
}

bool CEditorParamDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The embedded editor never ends its host's dialog.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Handles these keys when this widget itself has the focus; the event filter sees only those sent
// to the value edits. Accepting them keeps them from travelling up to a parent dialog, where they
// could close it.
void CEditorParamDlg::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
