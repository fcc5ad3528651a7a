// The automatic and semi-automatic order time settings dialogs (see order_time_dlgs.h).
#include "settings/ui/order_time_dlgs.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>
#include <utility>

#include "ui/prompt.h"

namespace {

// Decodes the bytes as UTF-8 whatever the system locale. Both the Chinese captions and the texts
// from Time_TimeToString go through it.
QString U(const char* text) { return QString::fromUtf8(text); }

// Pixel layout of one row: the label gets 96 - 16 - 4 = 76, the start picker covers 96 to 206, the
// 至 starts at 214 and the end picker covers 238 to 348, inside a dialog 370 wide. A change to one
// column has to keep the others from overlapping.
constexpr int kRowHeight = 34;
constexpr int kLabelX = 16, kStartX = 96, kToX = 214, kEndX = 238, kPickerWidth = 110;

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 24);
  return l;
}

// The id goes into the object name, such as "date7609", by which findChild can reach the picker.
// The callers pass position 0, 0 because Row places the picker afterwards.
QDateEdit* DatePicker(QWidget* parent, int id, int x, int y) {
  auto* d = new QDateEdit(QDate::currentDate(), parent);
  d->setObjectName("date" + QString::number(id));
  d->setDisplayFormat("yyyy-MM-dd");
  d->setGeometry(x, y, kPickerWidth, 24);
  return d;
}

// A time picker at 0:00:00 of today, as the pickers start.
QTimeEdit* TimePicker(QWidget* parent, int id, int x, int y) {
  auto* t = new QTimeEdit(QTime(0, 0, 0), parent);
  t->setObjectName("time" + QString::number(id));
  // A single H shows midnight as "0:00:00", while the records hold "00:00:00".
  t->setDisplayFormat("H:mm:ss");
  t->setGeometry(x, y, kPickerWidth, 24);
  return t;
}

// A row "label  start 至 end" of two pickers.
template <class Picker>
void Row(QWidget* parent, const char* label, int y, Picker* start, Picker* end) {
  Label(parent, U(label), kLabelX, y, kStartX - kLabelX - 4);
  // move changes only the position, so the width and height set when the picker was made remain.
  start->move(kStartX, y);
  Label(parent, U("至"), kToX, y, 20);
  end->move(kEndX, y);
}

// Role and id form the object name, for example "ok" and 7601 give "ok7601"; the tests find the
// buttons by that name.
QPushButton* Button(QWidget* parent, const char* caption, const char* role, int id, int x, int y) {
  auto* b = new QPushButton(U(caption), parent);
  b->setObjectName(QString::fromUtf8(role) + QString::number(id));
  b->setGeometry(x, y, 80, 28);
  return b;
}

// Takes date and time as local time and gives seconds since the epoch.
TimeValue Moment(const QDate& date, const QTime& time) {
  return static_cast<TimeValue>(QDateTime(date, time).toSecsSinceEpoch());
}

// The order matters: OnOK assigns the rows by position to trade, filter 1 to 3 and clean-out, so a
// label moved here would stand beside another period's values.
const char* const kPeriodRows[] = {"交易时段", "过滤时段", "过滤时段", "过滤时段", "清仓时间"};
const char* const kEvaluationPeriodRows[] = {"交易时段", "过滤时段1", "过滤时段2", "过滤时段3", "清仓时间"};

// The test-date row and the five period rows of pickers 7609-7620, as the
// automatic order dialog and the evaluation time settings lay them out;
// returns the y of the last row.
int PickerRows(QWidget* parent, const char* const (&labels)[5], std::array<QDateEdit*, 2>& dates,
               std::array<QTimeEdit*, 10>& times) {
  int y = 16;
  dates[0] = DatePicker(parent, 7609, 0, 0);
  dates[1] = DatePicker(parent, 7610, 0, 0);
  Row(parent, "测试日期", y, dates[0], dates[1]);
  for (int row = 0; row < 5; ++row) {
    y += kRowHeight;
    QTimeEdit* start = TimePicker(parent, 7611 + row, 0, 0);
    QTimeEdit* end = TimePicker(parent, 7616 + row, 0, 0);
    // Starts fill indexes 0 to 4 and ends 5 to 9, so the index is the id minus 7611. TimeEdit and
    // both OnOK methods depend on this: row 1 holds pickers 7612 and 7617 at indexes 1 and 6.
    times[static_cast<std::size_t>(row)] = start;
    times[static_cast<std::size_t>(row + 5)] = end;
    Row(parent, labels[row], y, start, end);
  }
  // With the dates at 16 and five steps of 34 this is 186; the callers add their own gap below it.
  return y;
}

}  // namespace

// The limits act only in stepBy. Text that is typed or given to setText is not clamped, and the
// dialog hands it unchanged to OrderTimeCheck::Check.
BuddySpinEdit::BuddySpinEdit(int min, int max, QWidget* parent) : QAbstractSpinBox(parent), m_min(min), m_max(max) {}

void BuddySpinEdit::stepBy(int steps) {
  // toInt gives 0 for an empty or non-numeric text, so one step up from an empty edit gives 1. At
  // 1000 with a maximum of 1000, a step up computes 1001 and is cut back to 1000.
  const int now = lineEdit()->text().toInt();
  const int next = std::max(m_min, std::min(m_max, now + steps));
  lineEdit()->setText(QString::number(next));
}

QString BuddySpinEdit::text() const { return lineEdit()->text(); }
void BuddySpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

// Builds the controls from top to bottom with y as the running position: the last period row is at
// 186, the fixed-lots row at 226, the ratio row at 260 and the buttons at 304.
COrderAutoSetDlg::COrderAutoSetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("COrderAutoSetDlg");
  setWindowTitle(U("评测时间设置"));
  setFixedSize(370, 380);
  int y = PickerRows(this, kPeriodRows, m_dates, m_times);
  y += kRowHeight + 6;
  m_fixed = new QRadioButton(U("仓位模式：固定手数"), this);
  m_fixed->setObjectName("fixed7607");
  m_fixed->setGeometry(kLabelX, y, 150, 24);
  Label(this, U("开仓手数"), 176, y, 56);
  m_lots = new BuddySpinEdit(0, 1000, this);
  m_lots->setObjectName("lots7603");
  m_lots->setGeometry(236, y, 90, 24);
  // The check refuses 0 lots in the fixed mode, so the user has to enter a number before OK passes
  // there.
  m_lots->setText("0");
  Label(this, U("手"), 330, y, 20);
  y += kRowHeight;
  m_ratio = new QRadioButton(U("仓位模式：自动加减"), this);
  m_ratio->setObjectName("ratio7608");
  m_ratio->setGeometry(kLabelX, y, 150, 24);
  Label(this, U("开仓比例"), 176, y, 56);
  m_ratioEdit = new BuddySpinEdit(0, 100, this);
  m_ratioEdit->setObjectName("ratio7605");
  m_ratioEdit->setGeometry(236, y, 90, 24);
  m_ratioEdit->setText("0");
  Label(this, U("%"), 330, y, 20);
  // The group keeps the two modes exclusive, and one is checked from the start. OnOK can therefore
  // read the fixed button alone and take unchecked to mean the ratio mode.
  auto* modes = new QButtonGroup(this);
  modes->addButton(m_fixed);
  modes->addButton(m_ratio);
  m_fixed->setChecked(true);
  y += kRowHeight + 10;
  QPushButton* ok = Button(this, "确定", "ok", 7601, 96, y);
  QPushButton* cancel = Button(this, "取消", "cancel", 7602, 200, y);
  // OK goes to OnOK and not straight to accept, since a failed check must leave the dialog open.
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Maps a control id to its picker; an id outside the two dates gives nullptr.
QDateEdit* COrderAutoSetDlg::DateEdit(int id) const {
  return id == 7609 || id == 7610 ? m_dates[static_cast<std::size_t>(id - 7609)] : nullptr;
}

// Id 7618 gives index 7, the end of the third row; ids outside 7611 to 7620 give nullptr.
QTimeEdit* COrderAutoSetDlg::TimeEdit(int id) const {
  return id >= 7611 && id <= 7620 ? m_times[static_cast<std::size_t>(id - 7611)] : nullptr;
}

void COrderAutoSetDlg::OnOK() {
  OrderTimeInputs in;
  // Read once and used for all ten times, so that a start and its end differ only by their clock
  // time.
  const QDate today = QDate::currentDate();
  in.testStart = Moment(m_dates[0]->date(), QTime(0, 0, 0));
  in.testEnd = Moment(m_dates[1]->date(), QTime(0, 0, 0));
  // Lists the targets in row order, so row 4 puts times[4] and times[9] into cleanOut. It has to
  // stay in step with kPeriodRows.
  std::array<TimeValue, 2>* periods[] = {&in.trade, &in.filter1, &in.filter2, &in.filter3, &in.cleanOut};
  for (std::size_t row = 0; row < 5; ++row)
    *periods[row] = {Moment(today, m_times[row]->time()), Moment(today, m_times[row + 5]->time())};
  in.fixedLots = m_fixed->isChecked();
  in.lotsText = m_lots->text().toStdString();
  in.ratioText = m_ratioEdit->text().toStdString();
  // A clock set in m_clock replaces the system time, which lets a caller fix "now".
  const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
  // The check fills this local record, and an empty message means it passed. Only then is it
  // copied to m_result, so a refusal leaves the earlier result as it was.
  OrderAutoSetting record;
  const std::string message = OrderTimeCheck::Check(in, static_cast<TimeValue>(now), record);
  if (!message.empty()) {
    Prompt_MessageBox(this, message, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Stored before accept, so the result is already in place when the dialog reports that it was
  // accepted.
  m_result = record;
  accept();
}

// Keeps no pointers to its pickers and reads none of them: both buttons just close the dialog,
// with a different result code. The pickers can be reached only through their object names.
COrderSemiSetDlg::COrderSemiSetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("COrderSemiSetDlg");
  setWindowTitle(U("交易时间设置"));
  setFixedSize(370, 300);
  int y = 16;
  Row(this, "交易日期", y, DatePicker(this, 7503, 0, 0), DatePicker(this, 7504, 0, 0));
  for (int row = 0; row < 5; ++row) {
    y += kRowHeight;
    // Starts have ids 7505 to 7509 and ends 7510 to 7514, so the last row holds time7509 and
    // time7514.
    Row(this, kPeriodRows[row], y, TimePicker(this, 7505 + row, 0, 0), TimePicker(this, 7510 + row, 0, 0));
  }
  y += kRowHeight + 14;
  QPushButton* ok = Button(this, "确定", "ok", 7501, 96, y);
  QPushButton* cancel = Button(this, "取消", "cancel", 7502, 200, y);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Works on its own copy of the record. The pickers are filled last, because SetPickerFromText
// finds them through the arrays that PickerRows sets up.
CTimeSetDlg::CTimeSetDlg(TimeSettingsRecord record, QWidget* parent, bool datesOnly)
    : QDialog(parent), m_record(std::move(record)), m_datesOnly(datesOnly) {
  setObjectName("CTimeSetDlg");
  setWindowTitle(U("时间设置"));
  setFixedSize(370, 270);
  int y = PickerRows(this, kEvaluationPeriodRows, m_dates, m_times);
  y += kRowHeight + 14;
  QPushButton* ok = Button(this, "确定", "ok", 7601, 96, y);
  QPushButton* cancel = Button(this, "取消", "cancel", 7602, 200, y);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  SetPickerFromText(7609, 1, m_record[0]);
  SetPickerFromText(7610, 1, m_record[1]);
  for (int id = 7611; id <= 7620; ++id) {
    // 7611-7615 hold the starts, 7616-7620 the ends of the five periods.
    const int period = (id - 7611) % 5;
    const bool end = id >= 7616;
    // The record holds the two dates first, then start and end for each period. Id 7617 is period
    // 1 and an end, so it reads index 2 + 2 * 1 + 1 = 5.
    SetPickerFromText(id, 2, m_record[static_cast<std::size_t>(2 + 2 * period + (end ? 1 : 0))]);
  }
}

// Type code 1 stands for a date and 2 for a clock time. An empty text becomes the start of today,
// which shows as today in a date picker and as 0:00:00 in a time picker.
void CTimeSetDlg::SetPickerFromText(int id, int typeCode, const std::string& text) {
  // Through the texts, so that the pickers read the suite's local time.
  const TimeValue value = TimeSettingsCheck::PickerValue(text, typeCode, Time_GetNow());
  if (QDateEdit* date = DateEdit(id))
    date->setDate(QDate::fromString(U(Time_TimeToString(value, 1).c_str()), "yyyy-MM-dd"));
  else if (QTimeEdit* time = TimeEdit(id))
    time->setTime(QTime::fromString(U(Time_TimeToString(value, 2).c_str()), "HH:mm:ss"));
}

// The nullptr for other ids is what sends SetPickerFromText on to the time pickers.
QDateEdit* CTimeSetDlg::DateEdit(int id) const {
  return id == 7609 || id == 7610 ? m_dates[static_cast<std::size_t>(id - 7609)] : nullptr;
}

QTimeEdit* CTimeSetDlg::TimeEdit(int id) const {
  return id >= 7611 && id <= 7620 ? m_times[static_cast<std::size_t>(id - 7611)] : nullptr;
}

void CTimeSetDlg::OnOK() {
  // A date picker holds a day (its clock time 00:00:00); the time pickers share today.
  const auto date = [](const QDateEdit* d) { return Time_ParseDate(d->date().toString("yyyy-MM-dd").toStdString()); };
  const auto time = [](const QTimeEdit* t) { return Time_ParseTime(t->time().toString("HH:mm:ss").toStdString()); };
  TimeSettingsInputs in;
  in.testStart = date(m_dates[0]);
  in.testEnd = date(m_dates[1]);
  for (std::size_t row = 0; row < 5; ++row) in.periods[row] = {time(m_times[row]), time(m_times[row + 5])};
  const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
  TimeSettingsRecord fresh;
  // The dates-only form does not look at the periods and leaves their ten texts in the fresh
  // record empty.
  const std::string message = m_datesOnly ? TimeSettingsCheck::CheckDates(in, static_cast<TimeValue>(now), fresh)
                                          : TimeSettingsCheck::Check(in, static_cast<TimeValue>(now), fresh);
  if (!message.empty()) {
    Prompt_MessageBox(this, message, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Replaces the whole record, so after a dates-only OK the period texts it was opened with are
  // gone. A refusal returns earlier and leaves the record untouched.
  m_record = fresh;
  accept();
}
