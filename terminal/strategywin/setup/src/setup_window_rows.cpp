// SetupWindowRows: see setup_window_rows.h.
#include "setup/setup_window_rows.h"

#include <QDateTime>

#include "setup_widgets.h"

using setupui::Label;
using setupui::Named;

namespace {

constexpr int kRowHeight = 28;

QTime TimeOf(int seconds) { return QTime(0, 0).addSecs(seconds); }
int SecondsOf(const QTimeEdit* t) { return t->time().msecsSinceStartOfDay() / 1000; }

}  // namespace

SetupWindowRows::SetupWindowRows(QWidget* parent, const SetupRowSet& rows, const SetupWindowsForm& shown, int x, int y,
                                 int width)
    : QGroupBox(QStringLiteral("交易设置"), parent), m_rows(rows) {
  setObjectName("groupWindows");
  const QDate today = QDate::currentDate();
  int row = 22;
  if (rows.dates) {
    m_checkDate = Named(new QCheckBox(QStringLiteral("交易日期"), this), "checkDate", 12, row, 96);
    for (int i = 0; i < 2; ++i) {
      m_dates[i] = Named(new QDateEdit(today, this), i ? "date2" : "date1", i ? 252 : 124, row, 100);
      m_dates[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      m_dates[i]->setCalendarPopup(true);
      m_dates[i]->setEnabled(false);
      connect(m_checkDate, &QCheckBox::toggled, m_dates[i], &QDateEdit::setEnabled);
    }
    Label("至", this, 230, row, 20);
    row += kRowHeight;
  }
  const char* const captions[] = {"交易时段", "过滤时段", "过滤时段", "过滤时段", "清仓时间 每日", "清仓时间 结束日"};
  const char* const names[][3] = {{"checkTime", "time1", "time2"},
                                  {"checkFilter1", "filter1a", "filter1b"},
                                  {"checkFilter2", "filter2a", "filter2b"},
                                  {"checkFilter3", "filter3a", "filter3b"},
                                  {"checkClose", "closeTime", nullptr},
                                  {"checkCloseEnd", "endCloseTime", nullptr}};
  // The close on the last date goes with the date rows.
  const int timeRows = rows.dates ? 6 : 5;
  for (int r = 0; r < timeRows; ++r, row += kRowHeight) {
    m_checkTimes[r] = Named(new QCheckBox(QString::fromUtf8(captions[r]), this), names[r][0], 12, row, 110);
    const bool close = r >= 4;
    if (close) Label("大于或等于", this, 124, row, 70);
    for (int i = 0; i < (close ? 1 : 2); ++i) {
      auto* t = Named(new QTimeEdit(QTime(0, 0), this), names[r][1 + i], close ? 196 : (i ? 252 : 124), row, 100);
      t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      t->setEnabled(false);
      connect(m_checkTimes[r], &QCheckBox::toggled, t, [t](bool on) {
        t->setEnabled(on);
        if (!on) t->setTime(QTime(0, 0));
      });
      m_times[r][i] = t;
    }
    if (!close) Label("至", this, 230, row, 20);
  }
  if (rows.dates) {
    QCheckBox* endDay = m_checkTimes[5];
    endDay->setEnabled(false);
    connect(m_checkDate, &QCheckBox::toggled, endDay, [endDay](bool on) {
      endDay->setEnabled(on);
      if (!on) endDay->setChecked(false);
    });
  }
  if (rows.orderHandling) {
    Label("委托成功后", this, 12, row, 70);
    m_cancel = Named(new QSpinBox(this), "editCancel", 84, row, 60);
    m_cancel->setRange(0, 10000);
    Label("秒不成交即撤单（行情回放下不可用）", this, 150, row, 290);
    row += kRowHeight;
    Label("撤单成功后", this, 12, row, 70);
    m_resend = Named(new QComboBox(this), "comboResend", 84, row, 80);
    m_resend->addItems({QStringLiteral(" 重发"), QStringLiteral(" 不重发")});
    Label("按最新对手价委托", this, 170, row, 110);
    Label("重发次数限制", this, 284, row, 80);
    m_resendCount = Named(new QSpinBox(this), "editResendCount", 366, row, 50);
    m_resendCount->setRange(0, 100);
    Label("次", this, 420, row, 20);
    row += kRowHeight;
  }
  if (rows.deviation) {
    Label("开仓价偏离现价", this, 12, row, 90);
    m_deviation = Named(new QSpinBox(this), "editDeviation", 104, row, 60);
    m_deviation->setRange(-1000, 1000);  // the check, not the box, holds it to 0..100
    Label("% 不开仓", this, 170, row, 80);
    row += kRowHeight;
  }
  setGeometry(x, y, width, row + 4);
  Show(shown);
}

void SetupWindowRows::Show(const SetupWindowsForm& f) {
  const auto dateOf = [](std::int64_t dayStart) {
    return dayStart > 0 ? QDateTime::fromSecsSinceEpoch(dayStart).date() : QDate::currentDate();
  };
  if (m_checkDate) {
    m_checkDate->setChecked(f.isSetData);
    m_dates[0]->setDate(f.isSetData ? dateOf(f.tradeDate1) : QDate::currentDate());
    m_dates[1]->setDate(f.isSetData ? dateOf(f.tradeDate2) : QDate::currentDate());
  }
  const bool ticked[] = {f.isSetTradeTime, f.isSetFilter[0], f.isSetFilter[1], f.isSetFilter[2],
                         f.isCloseEveryDay, f.isCloseEndDay && f.isSetData};
  const std::array<int, 2> seconds[] = {{f.tradeTime1, f.tradeTime2},
                                        {f.filters[0].first, f.filters[0].second},
                                        {f.filters[1].first, f.filters[1].second},
                                        {f.filters[2].first, f.filters[2].second},
                                        {f.sellTime, 0},
                                        {f.endCloseTime, 0}};
  for (std::size_t r = 0; r < m_checkTimes.size(); ++r) {
    if (!m_checkTimes[r]) continue;
    m_checkTimes[r]->setChecked(ticked[r]);
    for (std::size_t i = 0; i < 2; ++i) {
      if (!m_times[r][i]) continue;
      m_times[r][i]->setEnabled(ticked[r]);
      m_times[r][i]->setTime(TimeOf(ticked[r] ? seconds[r][i] : 0));
    }
  }
  if (m_cancel) {
    m_cancel->setValue(f.cancelSeconds);
    m_resend->setCurrentIndex(f.resend ? 0 : 1);
    m_resendCount->setValue(f.resendCount);
  }
  if (m_deviation) m_deviation->setValue(f.deviation);
}

SetupWindowsForm SetupWindowRows::Form() const {
  SetupWindowsForm f;
  const auto dayStart = [](const QDate& d) { return QDateTime(d, QTime(0, 0)).toSecsSinceEpoch(); };
  if (m_checkDate) {
    f.isSetData = m_checkDate->isChecked();
    f.tradeDate1 = dayStart(m_dates[0]->date());
    f.tradeDate2 = dayStart(m_dates[1]->date());
  }
  f.isSetTradeTime = m_checkTimes[0]->isChecked();
  f.tradeTime1 = SecondsOf(m_times[0][0]);
  f.tradeTime2 = SecondsOf(m_times[0][1]);
  for (std::size_t i = 0; i < 3; ++i) {
    f.isSetFilter[i] = m_checkTimes[i + 1]->isChecked();
    f.filters[i] = {SecondsOf(m_times[i + 1][0]), SecondsOf(m_times[i + 1][1])};
  }
  f.isCloseEveryDay = m_checkTimes[4]->isChecked();
  f.sellTime = SecondsOf(m_times[4][0]);
  if (m_checkTimes[5]) {
    f.isCloseEndDay = m_checkTimes[5]->isChecked();
    f.endCloseTime = SecondsOf(m_times[5][0]);
  }
  if (m_cancel) {
    f.cancelSeconds = m_cancel->value();
    f.resend = m_resend->currentIndex() == 0;
    f.resendCount = m_resendCount->value();
  }
  if (m_deviation) f.deviation = m_deviation->value();
  return f;
}
