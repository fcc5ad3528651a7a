// The two modal dialogs of the automatic and semi-automatic order windows:
// COrderAutoSetDlg "评测时间设置" (test dates, the trading period, three
// filter periods, the clean-out window and the position mode; 确定 runs
// OrderTimeCheck and keeps the record) and COrderSemiSetDlg "交易时间设置"
// (the same kind of pickers, no checks, keeps nothing). Object names are
// the control ids ("date7609", "time7611", "lots7603", "ok7601", ...); time
// pickers show "H:mm:ss" and start at 0:00:00 of today. Beside them
// CTimeSetDlg "时间设置", the evaluation time settings of the strategy
// generator's preview and the optimiser, with the same twelve pickers.
// Window thread only.
#pragma once

#include <QAbstractSpinBox>
#include <QDialog>

#include <array>
#include <ctime>
#include <functional>

#include "settings/ui/order_time_check.h"
#include "settings/ui/time_settings_check.h"

class QDateEdit;
class QRadioButton;
class QTimeEdit;

// An edit with an attached up-down: the arrows step the number within
// [min, max]; typing is free (the checks read the text).
class BuddySpinEdit : public QAbstractSpinBox {
 public:
  BuddySpinEdit(int min, int max, QWidget* parent);
  void stepBy(int steps) override;
  QString text() const;
  void setText(const QString& text);

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  int m_min, m_max;
};

class COrderAutoSetDlg : public QDialog {
 public:
  explicit COrderAutoSetDlg(QWidget* parent = nullptr);
  // 确定 (7601): the checks on the pickers' values with the clock; the
  // first failure's message in a box "温馨提示" (the dialog stays), else the
  // record is kept and the dialog closes with OK.
  void OnOK();
  // The record of the last successful 确定 (empty texts and zeros before).
  const OrderAutoSetting& Result() const { return m_result; }
  // The clock of the test-date check (default: the system clock).
  void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

  QDateEdit* DateEdit(int id) const;      // 7609, 7610
  QTimeEdit* TimeEdit(int id) const;      // 7611 to 7620
  QRadioButton* FixedRadio() const { return m_fixed; }
  QRadioButton* RatioRadio() const { return m_ratio; }
  BuddySpinEdit* LotsEdit() const { return m_lots; }
  BuddySpinEdit* RatioEdit() const { return m_ratioEdit; }

 private:
  OrderAutoSetting m_result;
  std::function<std::time_t()> m_clock;
  std::array<QDateEdit*, 2> m_dates{};
  std::array<QTimeEdit*, 10> m_times{};
  QRadioButton* m_fixed = nullptr;
  QRadioButton* m_ratio = nullptr;
  BuddySpinEdit* m_lots = nullptr;
  BuddySpinEdit* m_ratioEdit = nullptr;
};

class COrderSemiSetDlg : public QDialog {
 public:
  explicit COrderSemiSetDlg(QWidget* parent = nullptr);
};

// "时间设置": edits a copy of the caller's time-settings record; the caller
// reads Record() back after Accepted (Cancel leaves it as it was). The
// optimiser's form (`datesOnly`) checks and keeps only the test dates.
class CTimeSetDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 7600;
  explicit CTimeSetDlg(TimeSettingsRecord record, QWidget* parent = nullptr, bool datesOnly = false);
  // A picker from its record text: format 1 the date pickers, 2 the time pickers.
  void SetPickerFromText(int id, int typeCode, const std::string& text);
  // 确定 (7601): TimeSettingsCheck on the pickers' values and the clock; the
  // first failure's message in a box "温馨提示" and the dialog stays, else
  // the record becomes the fresh one and the dialog closes with OK.
  void OnOK();
  const TimeSettingsRecord& Record() const { return m_record; }
  void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

  QDateEdit* DateEdit(int id) const;  // 7609, 7610
  QTimeEdit* TimeEdit(int id) const;  // 7611 to 7620

 private:
  TimeSettingsRecord m_record;
  bool m_datesOnly;
  std::function<std::time_t()> m_clock;
  std::array<QDateEdit*, 2> m_dates{};
  std::array<QTimeEdit*, 10> m_times{};
};
