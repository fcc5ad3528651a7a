// The drive player (see drive_player.h): steps read once, replayed from a
// timer on the window thread. A step is taken off the list before its action
// runs, and presses, keys and closes run as queued calls after the timer's
// call returned, so an action that opens a modal window lets the following
// steps work inside that window's loop.
#include "ui/drive_player.h"

#include "ui/prompt.h"
#include "ui/widget_layout.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QContextMenuEvent>
#include <QTreeWidget>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

const std::map<std::string, int> kNamedKeys = {
    {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape},
    {"Tab", Qt::Key_Tab},       {"Space", Qt::Key_Space},   {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},     {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},
    {"Home", Qt::Key_Home},     {"End", Qt::Key_End},       {"PageUp", Qt::Key_PageUp},
    {"PageDown", Qt::Key_PageDown}, {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},
    {"F1", Qt::Key_F1},         {"F2", Qt::Key_F2},         {"F3", Qt::Key_F3},         {"F4", Qt::Key_F4},
    {"F5", Qt::Key_F5},         {"F6", Qt::Key_F6},         {"F7", Qt::Key_F7},         {"F8", Qt::Key_F8},
    {"F9", Qt::Key_F9},         {"F10", Qt::Key_F10},       {"F11", Qt::Key_F11},       {"F12", Qt::Key_F12},
};

// The buttons "answer" may press on a message box.
const std::map<std::string, int> kAnswers = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};

// The first word of `rest` (taken out) and what follows it (blanks trimmed).
std::string Word(std::string& rest) {
  const auto start = rest.find_first_not_of(" \t");
  if (start == std::string::npos) {
    rest.clear();
    return {};
  }
  const auto end = rest.find_first_of(" \t", start);
  std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
  rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  return word;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool ParseLimit(const std::string& text, int& limitMs) {
  if (text.empty()) return true;
  try {
    std::size_t used = 0;
    const long value = std::stol(text, &used);
    if (used != text.size() || value <= 0 || value > 3600000) return false;
    limitMs = static_cast<int>(value);
    return true;
  } catch (...) {
    return false;
  }
}

void SendKey(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

// Each character of `text` typed into `target` (a letter or digit as its key).
void TypeText(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    const int key = c.isLetterOrNumber() && c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode())
                                                                : static_cast<int>(Qt::Key_unknown);
    SendKey(target, key, QString(c));
  }
}

void Click(QWidget* widget) {
  // A check box or a radio button reacts on its mark and its text, which may
  // end well before the middle of a box stretched across a layout's column:
  // those are clicked on their mark.
  const bool marked = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
  const QPointF local(marked ? std::min(widget->width(), widget->height()) / 2.0 : widget->width() / 2.0,
                      widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(local);
  // A click brings its window to the front, as a desktop does: the keys
  // that follow go to the widget the click focused, not to a window that
  // was active before (one that just closed handed activation on to another).
  if (QWidget* window = widget->window(); window && !window->isActiveWindow()) window->activateWindow();
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// The rest of a step's line as its text; a last word of digits is the
// step's limit (set in `limitMs`), not part of the text.
std::string TextAndLimit(const std::string& rest, int& limitMs) {
  std::string all = Trimmed(rest);
  const auto lastBlank = all.find_last_of(" \t");
  if (lastBlank != std::string::npos && all.find_first_not_of("0123456789", lastBlank + 1) == std::string::npos &&
      ParseLimit(all.substr(lastBlank + 1), limitMs))
    all = Trimmed(all.substr(0, lastBlank));
  return all;
}

// A left click at `point` of `target` (press, release), as long as it lives.
void LeftClickAt(const QPointer<QWidget>& target, QPoint point) {
  if (target) SendMouse(target, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
  if (target) SendMouse(target, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

// A double click: a click, then the double-click press and its release.
void DoubleClickAt(const QPointer<QWidget>& target, QPoint point) {
  LeftClickAt(target, point);
  if (target) SendMouse(target, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
  if (target) SendMouse(target, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

// A right click at `point`: press, release and the context menu there.
void RightClickAt(const QPointer<QWidget>& target, QPoint point) {
  if (target) SendMouse(target, QEvent::MouseButtonPress, point, Qt::RightButton, Qt::RightButton);
  if (target) SendMouse(target, QEvent::MouseButtonRelease, point, Qt::RightButton, Qt::NoButton);
  if (!target) return;
  QContextMenuEvent menu(QContextMenuEvent::Mouse, point, target->mapToGlobal(point));
  QCoreApplication::sendEvent(target, &menu);
}

// A whole number, maybe negative, that fills the text.
bool ParseInt(const std::string& text, int& out) {
  try {
    std::size_t used = 0;
    const long value = std::stol(text, &used);
    if (used != text.size() || value < -100000 || value > 100000) return false;
    out = static_cast<int>(value);
    return true;
  } catch (...) {
    return false;
  }
}

// Where a row of a table view lies in its viewport (the middle of the row's
// first visible cell), or the middle of the widget for no row.
std::optional<std::pair<QWidget*, QPoint>> RowPoint(QWidget* widget, std::int64_t row) {
  if (!widget) return std::nullopt;
  if (row < 0) return std::make_pair(widget, widget->rect().center());
  if (auto* tree = qobject_cast<QTreeView*>(widget); tree && tree->model()) {
    // A tree's rows are its shown items from the top (children of expanded items included).
    QModelIndex index = tree->model()->index(0, 0);
    for (std::int64_t i = 0; i < row && index.isValid(); ++i) index = tree->indexBelow(index);
    if (!index.isValid()) return std::nullopt;
    tree->scrollTo(index);
    const QRect cell = tree->visualRect(index);
    if (!cell.isValid()) return std::nullopt;
    return std::make_pair(tree->viewport(), cell.center());
  }
  auto* view = qobject_cast<QAbstractItemView*>(widget);
  if (!view || !view->model() || row >= view->model()->rowCount()) return std::nullopt;
  int column = 0;
  if (auto* table = qobject_cast<QTableView*>(view))
    while (column < view->model()->columnCount() && table->isColumnHidden(column)) ++column;
  const QModelIndex index = view->model()->index(static_cast<int>(row), column);
  view->scrollTo(index);
  const QRect cell = view->visualRect(index);
  if (!cell.isValid()) return std::nullopt;
  return std::make_pair(view->viewport(), cell.center());
}

// The action of `menu` whose text (without "&" and what follows a tab) is `caption`.
// A menu item's or menu's caption as a drive names it: without "&" and the key after a tab.
QString Caption(QString text) {
  text.remove('&');
  if (const int tab = text.indexOf('\t'); tab >= 0) text.truncate(tab);
  return text.trimmed();
}

QAction* MenuAction(const QWidget& menu, const QString& caption) {
  for (QAction* action : menu.actions())
    if (Caption(action->text()) == caption && action->isEnabled() && action->isVisible()) return action;
  return nullptr;
}

// Whether `widget` shows `text`: its own text, or one of its cells or entries.
bool ShowsText(QWidget* widget, const QString& text) {
  if (!widget) return false;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text() == text;
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text() == text;
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text() == text;
  if (auto* box = qobject_cast<QComboBox*>(widget)) return box->currentText() == text;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) return spin->text() == text;
  if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
    const QAbstractItemModel& model = *view->model();
    const QModelIndexList found =
        model.match(model.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) return true;
    // match() walks the first column only: the other columns of a table, and its headers.
    for (int r = 0; r < model.rowCount(); ++r)
      for (int c = 1; c < model.columnCount(); ++c)
        if (model.index(r, c).data(Qt::DisplayRole).toString() == text) return true;
    for (int c = 0; c < model.columnCount(); ++c)
      if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == text) return true;
  }
  return false;
}

// The tab bar of a tab control.
QTabBar* TabBarOf(QWidget* widget) {
  if (auto* tabs = qobject_cast<QTabWidget*>(widget)) return tabs->tabBar();
  return qobject_cast<QTabBar*>(widget);
}

// The index of the tab labelled `label`, -1 when there is none.
int TabIndex(const QTabBar& bar, const std::string& label) {
  const QString wanted = QString::fromStdString(label);
  for (int i = 0; i < bar.count(); ++i)
    if (bar.tabText(i) == wanted) return i;
  return -1;
}

// The horizontal header of a table and whether it has `column`.
QHeaderView* HeaderOf(QWidget* widget, std::int64_t column) {
  auto* table = qobject_cast<QTableView*>(widget);
  if (!table || column < 0 || column >= table->horizontalHeader()->count()) return nullptr;
  return table->horizontalHeader();
}

}  // namespace

DrivePlayer::DrivePlayer() {
  m_timer.setInterval(20);
  connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

DrivePlayer::~DrivePlayer() {
  for (std::string& password : m_passwords) password.assign(password.size(), '\0');
}

bool DrivePlayer::Load(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "cannot read the drive file " + path;
    return false;
  }
  if ((st.st_mode & 0077) != 0 || st.st_uid != ::getuid()) {
    error = "the drive file " + path + " must be the user's own with mode 0600 (it may hold a password)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) {
    error = "cannot read the drive file " + path;
    return false;
  }
  return Parse(text.str(), error);
}

bool DrivePlayer::Parse(const std::string& text, std::string& error) {
  m_steps.clear();
  for (std::string& password : m_passwords) password.assign(password.size(), '\0');
  m_passwords.clear();
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::string rest = Trimmed(line);
    if (rest.empty() || rest[0] == '#') continue;
    DriveStep step;
    step.line = number;
    step.command = Word(rest);
    const auto bad = [&](const std::string& why) {
      error = "drive file line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (step.command == "password") {
      m_passwords.push_back(Trimmed(rest));
      if (m_passwords.back().empty()) return bad("password needs its text");
      continue;  // not a step: nothing of it is kept in the list
    }
    if (step.command == "type") {
      step.name = Word(rest);
      step.text = Trimmed(rest);
      if (step.name.empty() || step.text.empty()) return bad("type needs a widget and a text");
    } else if (step.command == "type-password" || step.command == "press" || step.command == "clear") {
      step.name = Word(rest);
      if (step.name.empty()) return bad(step.command + " needs a widget");
      if (step.command == "type-password") {
        if (m_passwords.empty()) return bad("type-password needs a password line before it");
        step.count = static_cast<std::int64_t>(m_passwords.size()) - 1;  // the latest password line
      }
    } else if (step.command == "key") {
      step.name = Word(rest);
      if (step.name.empty() || (!kNamedKeys.count(step.name) && QString::fromStdString(step.name).size() != 1))
        return bad("key needs Return, Enter, Escape, Tab, Space, Up, Down, Left, Right, Home, End, PageUp, PageDown, "
                   "Backspace, Delete, F1 to F12 or one character");
    } else if (step.command == "wait-disabled" || step.command == "wait-enabled") {
      step.name = Word(rest);
      if (step.name.empty() || !ParseLimit(Trimmed(rest), step.limitMs))
        return bad(step.command + " needs a widget [MS]");
    } else if (step.command == "wait-window") {
      step.name = Word(rest);
      if (step.name.empty() || !ParseLimit(Trimmed(rest), step.limitMs)) return bad("wait-window needs a window [MS]");
    } else if (step.command == "wait-log") {
      step.name = TextAndLimit(rest, step.limitMs);
      if (step.name.empty()) return bad("wait-log needs a text");
    } else if (step.command == "wait-file") {
      step.name = TextAndLimit(rest, step.limitMs);
      if (step.name.empty()) return bad("wait-file needs a path [MS]");
    } else if (step.command == "wait-text" || step.command == "wait-gone") {
      step.name = Word(rest);
      step.text = TextAndLimit(rest, step.limitMs);
      if (step.name.empty() || step.text.empty()) return bad(step.command + " needs a widget and a text [MS]");
    } else if (step.command == "wait-quotes") {
      step.name = Word(rest);
      const std::string count = Word(rest);
      int n = 0;
      if (step.name.empty() || !ParseLimit(count, n) || n <= 0 || !ParseLimit(Trimmed(rest), step.limitMs))
        return bad("wait-quotes needs a chart and a count [MS]");
      step.count = n;
    } else if (step.command == "wait-rows") {
      step.name = Word(rest);
      int n = -1;
      if (step.name.empty() || !ParseInt(Word(rest), n) || n < 0 || !ParseLimit(Trimmed(rest), step.limitMs))
        return bad("wait-rows needs a table and a row count [MS]");
      step.count = n;
    } else if (step.command == "pause") {
      if (!ParseLimit(Trimmed(rest), step.limitMs) || Trimmed(rest).empty()) return bad("pause needs MS");
    } else if (step.command == "wait-fill") {
      step.name = Word(rest);
      if (step.name.empty() || !ParseLimit(Trimmed(rest), step.limitMs)) return bad("wait-fill needs a strategy [MS]");
      step.count = 1;
    } else if (step.command == "tab") {
      step.name = Word(rest);
      step.text = Trimmed(rest);
      if (step.name.empty() || step.text.empty()) return bad("tab needs a tab control and a label");
    } else if (step.command == "header") {
      step.name = Word(rest);
      int n = -1;
      if (step.name.empty() || !ParseInt(Trimmed(rest), n) || n < 0) return bad("header needs a table and a column");
      step.count = n;
    } else if (step.command == "drag-column" || step.command == "wait-width") {
      step.name = Word(rest);
      const std::string column = Word(rest);
      const std::string pixels = Word(rest);
      int n = -1;
      const bool ok = !step.name.empty() && ParseInt(column, n) && n >= 0 && ParseInt(pixels, step.pixels) &&
                      (step.command == "drag-column" ? Trimmed(rest).empty() && step.pixels != 0
                                                     : step.pixels >= 0 && ParseLimit(Trimmed(rest), step.limitMs));
      if (!ok)
        return bad(step.command == "drag-column" ? "drag-column needs a table, a column and a non-zero DX"
                                                 : "wait-width needs a table, a column and a width [MS]");
      step.count = n;
    } else if (step.command == "click-at" || step.command == "right-click-at") {
      step.name = Word(rest);
      step.text = TextAndLimit(rest, step.limitMs);
      if (step.name.empty() || step.text.empty()) return bad(step.command + " needs a widget and a place [MS]");
    } else if (step.command == "right-click" || step.command == "double-click" || step.command == "click") {
      step.name = Word(rest);
      const std::string row = Trimmed(rest);
      int n = -1;
      if (step.name.empty() || (!row.empty() && (!ParseInt(row, n) || n < 0)))
        return bad(step.command + " needs a widget [ROW]");
      step.count = row.empty() ? -1 : n;
    } else if (step.command == "cell") {
      step.name = Word(rest);
      int row = -1, column = -1;
      if (step.name.empty() || !ParseInt(Word(rest), row) || row < 0 || !ParseInt(Word(rest), column) || column < 0)
        return bad("cell needs a table, a row, a column and a text");
      step.count = row;
      step.pixels = column;
      step.text = TextAndLimit(rest, step.limitMs);
      if (step.text.empty()) return bad("cell needs a table, a row, a column and a text");
    } else if (step.command == "item" || step.command == "double-item" || step.command == "choose") {
      step.name = Word(rest);
      step.text = Trimmed(rest);
      if (step.name.empty() || step.text.empty()) return bad(step.command + " needs a widget and a text");
    } else if (step.command == "menu") {
      step.name = Trimmed(rest);
      if (step.name.empty()) return bad("menu needs the captions of the items, joined by \">\"");
    } else if (step.command == "answer-file") {
      step.name = Trimmed(rest);
      if (step.name.empty()) return bad("answer-file needs a path");
    } else if (step.command == "answer") {
      step.name = Word(rest);
      step.text = Trimmed(rest);
      if (!kAnswers.count(step.name)) return bad("answer needs ok, cancel, yes or no [TEXT]");
    } else if (step.command == "screenshot" || step.command == "layout") {
      step.name = Word(rest);
      step.text = Word(rest);
      if (step.name.empty()) return bad(step.command + " needs a file");
    } else if (step.command == "close") {
      step.name = Word(rest);
    } else {
      return bad("unknown step '" + step.command + "'");
    }
    m_steps.push_back(std::move(step));
  }
  return true;
}

void DrivePlayer::Start() {
  m_index = 0;
  m_running = true;
  m_timer.start();
}

void DrivePlayer::Tick() {
  if (m_failed || !m_running) return;
  if (m_index >= m_steps.size()) {
    m_running = false;
    m_timer.stop();
    if (m_onFinished) m_onFinished();
    return;
  }
  const DriveStep step = m_steps[m_index];
  const auto now = std::chrono::steady_clock::now();
  if (!m_deadline) {
    m_deadline = now + std::chrono::milliseconds(step.limitMs);
    if (m_onStep) {
      std::string shown = step.command + " " + step.name;
      if (!step.text.empty()) shown += " " + step.text;
      if (step.command == "type-password") shown += " ***";
      m_onStep("drive: " + std::to_string(step.line) + " " + shown);
    }
  }
  if (step.command == "pause") {
    // Nothing to wait for: the step ends when its time has passed.
    if (now < *m_deadline) return;
    ++m_index;
    m_deadline.reset();
    return;
  }
  if (TryStep(step)) return;
  if (now <= *m_deadline) return;
  if (step.command == "wait-fill") {
    // A model may trade or not within its limit: the drive goes on and says so.
    if (m_onStep) m_onStep("drive: " + std::to_string(step.line) + " wait-fill " + step.name + ": no fill within " +
                           std::to_string(step.limitMs) + " ms");
    ++m_index;
    m_deadline.reset();
    return;
  }
  Fail(step, "did not finish within " + std::to_string(step.limitMs) + " ms");
}

bool DrivePlayer::TryStep(const DriveStep& step) {
  // Takes the step off the list before its action, which may run a modal loop.
  const auto advance = [this] {
    ++m_index;
    m_deadline.reset();
  };
  if (step.command == "type" || step.command == "type-password") {
    QWidget* widget = FindWidget(step.name);
    if (!widget) return false;
    QWidget* target = widget;
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit()) target = box->lineEdit();
    // A slider (a track bar) goes to the number typed, as if dragged there.
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget); slider && step.command == "type") {
      bool number = false;
      const int value = QString::fromStdString(step.text).toInt(&number);
      advance();
      if (!number) {
        Fail(step, "a slider takes a number, not \"" + step.text + "\"");
        return true;
      }
      slider->setFocus(Qt::OtherFocusReason);
      slider->setSliderPosition(value);
      return true;
    }
    // A date or time edit goes to the date or time typed, in its display
    // format, as if picked in its calendar or spun there: its sections are
    // not typed into one key at a time, each key a change of its own.
    if (auto* edit = qobject_cast<QDateTimeEdit*>(widget); edit && step.command == "type") {
      const QString text = QString::fromStdString(step.text), format = edit->displayFormat();
      const bool date = (edit->displayedSections() & QDateTimeEdit::DateSections_Mask) != 0;
      const bool time = (edit->displayedSections() & QDateTimeEdit::TimeSections_Mask) != 0;
      advance();
      const QDateTime both = QDateTime::fromString(text, format);
      const QDate day = QDate::fromString(text, format);
      const QTime clock = QTime::fromString(text, format);
      if (date && time ? !both.isValid() : date ? !day.isValid() : !clock.isValid()) {
        Fail(step, "\"" + step.text + "\" is no " + (date ? "date" : "time") + " written " + format.toStdString());
        return true;
      }
      edit->setFocus(Qt::OtherFocusReason);
      if (date && time)
        edit->setDateTime(both);
      else if (date)
        edit->setDate(day);
      else
        edit->setTime(clock);
      return true;
    }
    advance();
    target->setFocus(Qt::OtherFocusReason);
    // A spin box's number is replaced by what is typed, as after a click and select-all.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(target)) spin->selectAll();
    std::string typed = step.command == "type" ? step.text : m_passwords[static_cast<std::size_t>(step.count)];
    TypeText(target, QString::fromStdString(typed));
    typed.assign(typed.size(), '\0');
    return true;
  }
  if (step.command == "clear") {
    QWidget* widget = FindWidget(step.name);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit()) edit = box->lineEdit();
    if (!edit) return false;
    advance();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    SendKey(edit, Qt::Key_Delete, QString());
    return true;
  }
  if (step.command == "press") {
    QWidget* widget = FindWidget(step.name);
    if (!widget) return false;
    advance();
    // Queued: the timer does not fire again until its call returned, and a
    // press may open a modal window whose loop the next steps must work in.
    QTimer::singleShot(0, this, [target = QPointer<QWidget>(widget)] {
      if (target) Click(target);
    });
    return true;
  }
  if (step.command == "key") {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeModalWidget();
    if (!target) target = QApplication::activeWindow();
    // Nothing active (a window just closed, off screen): the window in front takes the key.
    if (!target) target = FindWindow("");
    if (!target) return false;
    advance();
    int key = 0;
    QString text;
    if (const auto named = kNamedKeys.find(step.name); named != kNamedKeys.end()) {
      key = named->second;
      if (key == Qt::Key_Space) text = QStringLiteral(" ");
    } else {
      const QChar c = QString::fromStdString(step.name).at(0);
      key = c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown);
      text = QString(c);
    }
    QTimer::singleShot(0, this, [target = QPointer<QWidget>(target), key, text] {
      if (target) SendKey(target, key, text);
    });
    return true;
  }
  if (step.command == "tab") {
    QTabBar* bar = TabBarOf(FindWidget(step.name));
    if (!bar || TabIndex(*bar, step.text) < 0) return false;
    advance();
    QTimer::singleShot(0, this, [bar = QPointer<QTabBar>(bar), label = step.text] {
      const int index = bar ? TabIndex(*bar, label) : -1;
      if (index < 0) return;
      const QPoint at = bar->tabRect(index).center();
      LeftClickAt(QPointer<QWidget>(bar.data()), at);
    });
    return true;
  }
  if (step.command == "right-click" || step.command == "double-click" || step.command == "click") {
    const auto at = RowPoint(FindWidget(step.name), step.count);
    if (!at) return false;
    advance();
    // Queued: the menu or window the click opens runs its own loop.
    QTimer::singleShot(0, this, [target = QPointer<QWidget>(at->first), point = at->second,
                                 command = step.command] {
      if (command == "click") return LeftClickAt(target, point);
      if (command == "right-click") return RightClickAt(target, point);
      DoubleClickAt(target, point);
    });
    return true;
  }
  if (step.command == "cell") {
    // The cell double-clicked, its text replaced by what is typed, Return.
    auto* view = qobject_cast<QAbstractItemView*>(FindWidget(step.name));
    if (!view || !view->model() || step.count >= view->model()->rowCount() ||
        step.pixels >= view->model()->columnCount())
      return false;
    const QModelIndex index = view->model()->index(static_cast<int>(step.count), step.pixels);
    if (!(view->model()->flags(index) & Qt::ItemIsEditable)) return false;
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    if (!cell.isValid()) return false;
    advance();
    QTimer::singleShot(0, this, [viewport = QPointer<QWidget>(view->viewport()), point = cell.center(),
                                 text = QString::fromStdString(step.text)] {
      DoubleClickAt(viewport, point);
      QWidget* editor = QApplication::focusWidget();
      if (!editor) return;
      if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->selectAll();
      TypeText(editor, text);
      SendKey(editor, Qt::Key_Return, QString());
    });
    return true;
  }
  if (step.command == "item" || step.command == "double-item") {
    // The first item of a tree with that text, clicked (or double-clicked) where it shows.
    auto* tree = qobject_cast<QTreeWidget*>(FindWidget(step.name));
    if (!tree) return false;
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QString::fromStdString(step.text), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    tree->scrollToItem(found.front());
    const QRect place = tree->visualItemRect(found.front());
    if (!place.isValid()) return false;
    advance();
    QTimer::singleShot(0, this, [viewport = QPointer<QWidget>(tree->viewport()), at = place.center(),
                                 twice = step.command == "double-item"] {
      twice ? DoubleClickAt(viewport, at) : LeftClickAt(viewport, at);
    });
    return true;
  }
  if (step.command == "choose") {
    // The entry of a box with that text, as the box's list chooses it.
    auto* box = qobject_cast<QComboBox*>(FindWidget(step.name));
    const QString wanted = QString::fromStdString(step.text);
    int index = box ? box->findText(wanted) : -1;
    // Entries that lead with blanks ("  单向限价反手") are chosen by their words.
    for (int i = 0; box && index < 0 && i < box->count(); ++i)
      if (box->itemText(i).trimmed() == wanted) index = i;
    if (index < 0) return false;
    advance();
    box->setFocus(Qt::OtherFocusReason);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
    return true;
  }
  if (step.command == "menu") {
    // The open popup menu, then its sub-menus item by item, as the keys do.
    const QStringList path = QString::fromStdString(step.name).split('>');
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      // None open: the first caption names a menu of the active window's menu bar, opened as a click opens it.
      QWidget* window = FindWindow("");
      QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
      QAction* action = bar && path.size() > 1 ? MenuAction(*bar, path[0].trimmed()) : nullptr;
      if (action && action->menu()) bar->setActiveAction(action);
      return false;  // the menu shows; the next tick goes on from it
    }
    // The popup open now is the deepest one reached so far: find where it is on the path.
    QMenu* root = menu;
    while (auto* parent = qobject_cast<QMenu*>(root->parentWidget())) root = parent;
    QMenu* current = root;
    // A menu of the menu bar stands for the path's first caption.
    const int first = qobject_cast<QMenuBar*>(root->parentWidget()) && path.size() > 1 &&
                              Caption(root->title()) == path[0].trimmed()
                          ? 1
                          : 0;
    for (int i = first; i < path.size(); ++i) {
      QAction* action = MenuAction(*current, path[i].trimmed());
      if (!action) return false;
      if (i + 1 == path.size()) {
        advance();
        current->setActiveAction(action);
        QTimer::singleShot(0, this, [menu = QPointer<QMenu>(current)] {
          if (menu) SendKey(menu, Qt::Key_Return, QString());
        });
        return true;
      }
      QMenu* sub = action->menu();
      if (!sub) return false;
      if (!sub->isVisible()) {
        current->setActiveAction(action);
        SendKey(current, Qt::Key_Right, QString());
        return false;  // the sub-menu shows; the next tick goes on from it
      }
      current = sub;
    }
    return false;
  }
  if (step.command == "drag-column") {
    QHeaderView* header = HeaderOf(FindWidget(step.name), step.count);
    if (!header) return false;
    advance();
    QTimer::singleShot(0, this, [header = QPointer<QHeaderView>(header), column = static_cast<int>(step.count),
                                 dx = step.pixels] {
      if (!header) return;
      QWidget* viewport = header->viewport();
      const QPoint from(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                        header->height() / 2);
      SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      for (int step = 1; step <= 4; ++step)
        SendMouse(viewport, QEvent::MouseMove, from + QPoint(dx * step / 4, 0), Qt::NoButton, Qt::LeftButton);
      SendMouse(viewport, QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    });
    return true;
  }
  if (step.command == "header") {
    QHeaderView* header = HeaderOf(FindWidget(step.name), step.count);
    if (!header) return false;
    advance();
    QTimer::singleShot(0, this, [header = QPointer<QHeaderView>(header), column = static_cast<int>(step.count)] {
      if (!header) return;
      const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
      LeftClickAt(header->viewport(), at);
    });
    return true;
  }
  if (step.command == "wait-width") {
    QHeaderView* header = HeaderOf(FindWidget(step.name), step.count);
    if (!header || header->sectionSize(static_cast<int>(step.count)) != step.pixels) return false;
    advance();
    return true;
  }
  if (step.command == "answer-file") {
    advance();
    Prompt_QueueFileAnswer(step.name, [player = QPointer<DrivePlayer>(this), path = step.name](const FileRequest& asked) {
      if (player && player->m_onStep) player->m_onStep("file chooser answered: " + asked.title + ": " + path);
    });
    return true;
  }
  if (step.command == "answer") {
    advance();
    Prompt_QueueAnswer(kAnswers.at(step.name), step.text,
                       [player = QPointer<DrivePlayer>(this), button = step.name](const MessageBoxRequest& asked, int) {
                         if (player && player->m_onStep)
                           player->m_onStep("prompt answered " + button + ": " + asked.caption + ": " + asked.text);
                       });
    return true;
  }
  if (step.command == "click-at" || step.command == "right-click-at") {
    QWidget* widget = FindWidget(step.name);
    const std::optional<QPoint> at = widget && m_locator ? m_locator(widget, step.text) : std::nullopt;
    if (!at) return false;
    advance();
    // Queued: the menu a right click opens runs its own loop.
    QTimer::singleShot(0, this, [target = QPointer<QWidget>(widget), point = *at,
                                 right = step.command == "right-click-at"] {
      if (target) SendMouse(target, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
      right ? RightClickAt(target, point) : LeftClickAt(target, point);
    });
    return true;
  }
  if (step.command == "wait-disabled") {
    // FindWidget takes enabled widgets only: this one looks at every shown one.
    const QString wanted = QString::fromStdString(step.name);
    bool disabled = false;
    for (QWidget* widget : QApplication::allWidgets())
      if (widget->objectName() == wanted && widget->isVisible() && !widget->isEnabled()) disabled = true;
    if (!disabled) return false;
    advance();
    return true;
  }
  if (step.command == "wait-enabled") {
    if (!FindWidget(step.name)) return false;
    advance();
    return true;
  }
  if (step.command == "wait-rows") {
    auto* view = qobject_cast<QAbstractItemView*>(FindWidget(step.name));
    if (!view || !view->model() || view->model()->rowCount() != step.count) return false;
    advance();
    return true;
  }
  if (step.command == "wait-text") {
    if (!ShowsText(FindWidget(step.name), QString::fromStdString(step.text))) return false;
    advance();
    return true;
  }
  if (step.command == "wait-gone") {
    QWidget* widget = FindWidget(step.name);
    if (!widget || ShowsText(widget, QString::fromStdString(step.text))) return false;
    advance();
    return true;
  }
  if (step.command == "wait-window") {
    if (!FindWindow(step.name)) return false;
    advance();
    return true;
  }
  if (step.command == "wait-log") {
    // The drive's own step lines go to the same log, and the step's own line
    // names the text it waits for: those lines never answer it.
    std::ifstream in(m_logFile, std::ios::binary);
    bool found = false;
    for (std::string line; !found && std::getline(in, line);)
      found = line.find(step.name) != std::string::npos && line.find("drive: ") == std::string::npos;
    if (!found) return false;
    advance();
    return true;
  }
  if (step.command == "wait-file") {
    std::error_code ec;
    if (!std::filesystem::exists(step.name, ec)) return false;
    advance();
    return true;
  }
  if (step.command == "wait-quotes" || step.command == "wait-fill") {
    const char* kind = step.command == "wait-quotes" ? "quotes" : "fills";
    if (!m_counter || m_counter(kind, step.name) < step.count) return false;
    advance();
    return true;
  }
  if (step.command == "screenshot" || step.command == "layout" || step.command == "close") {
    const std::string& windowName = step.command == "close" ? step.name : step.text;
    QWidget* window = FindWindow(windowName);
    if (!window) return false;
    advance();
    if (step.command == "close") {
      QTimer::singleShot(0, this, [target = QPointer<QWidget>(window)] {
        if (target) target->close();
      });
      return true;
    }
    // The picture's or layout's folder is made as the file is written.
    if (const std::filesystem::path folder = std::filesystem::path(step.name).parent_path(); !folder.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
    }
    if (step.command == "layout") {
      std::ofstream out(step.name, std::ios::trunc);
      out << Ui_WidgetLayoutJson(*window, m_describer);
      if (!out.flush()) Fail(step, "could not write the layout");
      return true;
    }
    if (!window->grab().save(QString::fromStdString(step.name), "PNG")) Fail(step, "could not write the picture");
    return true;
  }
  return false;
}

QWidget* DrivePlayer::FindWidget(const std::string& name) const {
  const QString wanted = QString::fromStdString(name);
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == wanted && widget->isVisible() && widget->isEnabled()) return widget;
  return nullptr;
}

QWidget* DrivePlayer::FindWindow(const std::string& name) const {
  if (name.empty()) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) return w;
    return nullptr;
  }
  const QString wanted = QString::fromStdString(name);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w->objectName() == wanted || w->windowTitle() == wanted)) return w;
  return nullptr;
}

void DrivePlayer::Fail(const DriveStep& step, const std::string& why) {
  m_failed = true;
  m_running = false;
  m_timer.stop();
  std::string shown = step.command + (step.name.empty() ? "" : " " + step.name);
  const std::string message = "drive: line " + std::to_string(step.line) + " '" + shown + "' " + why;
  if (m_onFailure) {
    m_onFailure(step, message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(3);
}
