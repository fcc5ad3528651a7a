// CDlgScriptInfo: the page "策略信息" of the strategy information window:
// the properties of the strategy in front (name, chart, author, description;
// phone and kind are kept but not shown) with 保存编辑 and 设置查看密码.
//
// - Until a strategy is loaded, and again after Clear (the last strategy tab
//   closed), every field and button is disabled and empty.
// - LoadScriptInfo: the catalogue's properties of a display name (a name
//   found nowhere shows only its name); the pane is enabled but the name
//   stays read-only.
// - 保存编辑: the fields into the catalogue (Script_SaveIndicatorInfo), the
//   "UpdatePolicy" flag raised, then "已保存，请重新编译代码！" (caption "提示").
// - 设置查看密码: the viewing-password command of the strategy in front,
//   which the main frame hands in.
// The texts and the size rule are ScriptInfoForm's. Window thread.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "editor/shell/script_info_form.h"

class FormulaStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgScriptInfo : public QWidget {
 public:
  CDlgScriptInfo(FormulaStore& store, QWidget* parent = nullptr);

  void LoadScriptInfo(const std::string& displayName);
  void Clear();
  // 1019 保存编辑 and 1011 设置查看密码.
  void OnSaveEdit();
  void OnSetPassword();
  // The viewing-password command of the strategy in front.
  void SetPasswordCommand(std::function<void()> command) { m_setPassword = std::move(command); }
  // The page dragged by `edge` to `rect` (screen or parent coordinates):
  // the rectangle it takes.
  WindowRect OnSizing(SizingEdge edge, const WindowRect& rect) const { return ScriptInfoForm::Sizing(rect, edge); }

  ScriptInfoFields Fields() const;
  QLineEdit* NameEdit() const { return m_name; }
  QComboBox* ChartList() const { return m_chart; }
  QLineEdit* AuthorEdit() const { return m_author; }
  QLineEdit* PhoneEdit() const { return m_phone; }
  QComboBox* KindList() const { return m_kind; }
  QPlainTextEdit* DescriptionEdit() const { return m_description; }
  QPushButton* SaveButton() const { return m_save; }
  QPushButton* PasswordButton() const { return m_password; }

 private:
  void SetInputsEnabled(bool enabled);

  FormulaStore& m_store;
  std::function<void()> m_setPassword;
  QLineEdit* m_name = nullptr;
  QComboBox* m_chart = nullptr;
  QLineEdit* m_author = nullptr;
  QLineEdit* m_phone = nullptr;
  QComboBox* m_kind = nullptr;
  QPlainTextEdit* m_description = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_password = nullptr;
};
