// The group "交易设置" of the replay and evaluation programs' set-up dialogs:
// the rows of a SetupRowSet, shown as a record has them (SetupBuild_Rows),
// read back as a SetupWindowsForm. Object names: "groupWindows"; "checkDate"
// with "date1" / "date2"; "checkTime" with "time1" / "time2";
// "checkFilter1".."checkFilter3" with "filter1a" / "filter1b" ...;
// "checkClose" with "closeTime"; "checkCloseEnd" with "endCloseTime" (on
// while "checkDate" is ticked); "editCancel", "comboResend",
// "editResendCount"; "editDeviation". Each box turns its pickers on; an
// unticked row shows 00:00:00 and is off. Window thread only.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QSpinBox>
#include <QTimeEdit>

#include <array>

#include "setup/setup_builds.h"

class SetupWindowRows : public QGroupBox {
 public:
  // Placed at (x, y), `width` wide and as high as its rows need.
  SetupWindowRows(QWidget* parent, const SetupRowSet& rows, const SetupWindowsForm& shown, int x, int y, int width);
  // Lays `shown` into the rows (the dates of 0 as today).
  void Show(const SetupWindowsForm& shown);
  // The rows as they stand (the slippage left empty: it is not one of them).
  SetupWindowsForm Form() const;

 private:
  SetupRowSet m_rows;
  QCheckBox* m_checkDate = nullptr;
  std::array<QDateEdit*, 2> m_dates{};
  // Trade time, the three filter periods, the daily close and the close on
  // the last date (their second picker null); the last null without dates.
  std::array<QCheckBox*, 6> m_checkTimes{};
  std::array<std::array<QTimeEdit*, 2>, 6> m_times{};
  QSpinBox* m_cancel = nullptr;
  QComboBox* m_resend = nullptr;
  QSpinBox* m_resendCount = nullptr;
  QSpinBox* m_deviation = nullptr;
};
