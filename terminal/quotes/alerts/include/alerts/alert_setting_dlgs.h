// The three modal windows that set the alerts: "添加预警合约" / "修改预警合约"
// (CAddWarnCodeDlg over WarnSettingForm), "预警管理" (CWarnManageDlg over
// WarnManageModel) and "市场雷达设置" (CMarketRadarSetDlg over
// RadarSettingForm). They show and forward; the plain classes decide. Window
// thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "alerts/radar_setting_form.h"
#include "alerts/warn_manage_model.h"
#include "alerts/warn_setting_form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class CNoteListEx;

// Opens "预警管理" modally with `parent` (the window whose button or command
// asked for it) as its parent. Window thread.
void OpenWarnManageDlg(QWidget* parent);

// How the windows talk to the user; message boxes with the caption "温馨提示"
// unless replaced (tests).
struct AlertDlgPrompts {
  std::function<void(const std::string&)> tell;
  std::function<bool(const std::string&)> ask;  // Yes / No
  static AlertDlgPrompts Boxes(QWidget* parent);
};

class CAddWarnCodeDlg : public QDialog {
 public:
  // `code` is the fixed contract in modify mode and ignored in add mode.
  CAddWarnCodeDlg(bool modify, const std::string& code, QWidget* parent = nullptr,
                  AlertEngine& engine = AlertEngine_Instance());
  // Add mode: the contract the window opens on.
  void SetContract(const std::string& code);
  // Where modify mode tells of a stored alert (kWarnChanged).
  void SetOwnerNotice(std::function<void(int)> notice) { m_form.SetOwnerNotice(std::move(notice)); }
  void SetPrompts(AlertDlgPrompts prompts) { m_prompts = std::move(prompts); }
  // "..." opens this picker (a modal CSelectContractDlg unless replaced): the
  // picked {name, code}, or false when cancelled.
  void SetPickContract(std::function<bool(std::string& name, std::string& code)> pick) { m_pick = std::move(pick); }

  WarnSettingForm& Form() { return m_form; }
  QCheckBox& Box(int i) { return *m_boxes[i]; }
  QLineEdit& Edit(int i) { return *m_edits[i]; }
  QCheckBox& LimitUpBox() { return *m_limitUp; }
  QCheckBox& LimitDownBox() { return *m_limitDown; }
  QComboBox& ModeBox() { return *m_mode; }
  QLineEdit& NameBox() { return *m_name; }
  QPushButton& PickButton() { return *m_btnPick; }
  QPushButton& ManageButton() { return *m_btnManage; }
  QPushButton& OkButton() { return *m_btnOk; }
  // 确定 / 修改: the window's inputs into the form, then the store.
  void Confirm();

 private:
  void ShowForm();
  void ShowName();

  WarnSettingForm m_form;
  AlertDlgPrompts m_prompts;
  std::function<bool(std::string&, std::string&)> m_pick;
  std::array<QCheckBox*, WarnSettingForm::kConditionCount> m_boxes{};
  std::array<QLineEdit*, WarnSettingForm::kConditionCount> m_edits{};
  QCheckBox* m_limitUp = nullptr;
  QCheckBox* m_limitDown = nullptr;
  QComboBox* m_mode = nullptr;
  QLineEdit* m_name = nullptr;
  QPushButton* m_btnPick = nullptr;
  QPushButton* m_btnManage = nullptr;
  QPushButton* m_btnOk = nullptr;
};

class CWarnManageDlg : public QDialog {
 public:
  explicit CWarnManageDlg(QWidget* parent = nullptr, AlertEngine& engine = AlertEngine_Instance());
  void SetPrompts(AlertDlgPrompts prompts) { m_prompts = std::move(prompts); }
  // 修改 runs this for a contract code (CAddWarnCodeDlg in modify mode unless
  // replaced).
  void SetOpenEdit(std::function<void(const std::string& code)> open) { m_openEdit = std::move(open); }

  WarnManageModel& Model() { return m_model; }
  CNoteListEx& Grid() { return *m_grid; }
  QPushButton& EditButton() { return *m_btnEdit; }
  QPushButton& DeleteButton() { return *m_btnDelete; }
  QPushButton& DeleteAllButton() { return *m_btnDeleteAll; }
  // The focused grid row as the model counts it (0 the header, -1 none).
  int FocusedRow() const;
  // 修改 at a grid row as the model counts it.
  void EditRow(int gridRow);
  // A notification (message 15001): kWarnChanged reloads.
  void Notify(int code);

 private:
  void Repaint();

  WarnManageModel m_model;
  AlertEngine& m_engine;
  AlertDlgPrompts m_prompts;
  std::function<void(const std::string&)> m_openEdit;
  CNoteListEx* m_grid = nullptr;
  QPushButton* m_btnEdit = nullptr;
  QPushButton* m_btnDelete = nullptr;
  QPushButton* m_btnDeleteAll = nullptr;
};

class CMarketRadarSetDlg : public QDialog {
 public:
  // The marker combo lists the contract file's exchange groups.
  explicit CMarketRadarSetDlg(QWidget* parent = nullptr, AlertEngine& engine = AlertEngine_Instance());
  // For tests: the exchange groups given instead of the contract file's.
  CMarketRadarSetDlg(std::vector<std::string> exchanges, QWidget* parent, AlertEngine& engine);
  // 添加 opens this (a CSelectContractDlg that stays open and sends each
  // confirmed contract here as message 15001/22, unless replaced).
  void SetOpenPicker(std::function<void()> open) { m_openPicker = std::move(open); }
  // A contract confirmed in the picker.
  void ContractPicked(const std::string& name, const std::string& code);

  RadarSettingForm& Form() { return m_form; }
  QCheckBox& SwitchBox(std::size_t slot) { return *m_switches[slot]; }
  QComboBox& NumberBox(std::size_t i) { return *m_numbers[i]; }
  QRadioButton& RangeButton(int i) { return *m_ranges[i]; }
  QComboBox& MarkerBox() { return *m_marker; }
  QListWidget& OwnList() { return *m_own; }
  QPushButton& AddButton() { return *m_btnAdd; }
  QPushButton& DefaultsButton() { return *m_btnDefaults; }
  QPushButton& ConfirmButton() { return *m_btnOk; }

 private:
  void Build();
  void ShowForm();
  void ShowLines();
  void TakeControls();

  RadarSettingForm m_form;
  std::function<void()> m_openPicker;
  std::array<QCheckBox*, RadarSettingForm::kSwitches> m_switches{};
  std::array<QComboBox*, RadarSettingForm::kNumbers> m_numbers{};
  std::array<QRadioButton*, 4> m_ranges{};
  QRadioButton* m_noSound = nullptr;
  QRadioButton* m_sound = nullptr;
  QCheckBox* m_popList = nullptr;
  QCheckBox* m_once = nullptr;
  QComboBox* m_marker = nullptr;
  QListWidget* m_own = nullptr;
  QPushButton* m_btnAdd = nullptr;
  QPushButton* m_btnDefaults = nullptr;
  QPushButton* m_btnOk = nullptr;
};
