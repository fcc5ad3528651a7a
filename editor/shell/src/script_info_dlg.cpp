// The strategy properties page (see script_info_dlg.h).
#include "editor/shell/script_info_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "documents/formula_store.h"
#include "foundation/log.h"
#include "ui/prompt.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A text that is not in the list gives index -1 from findText, which leaves the box with no
// selection; currentText is then empty.
void Select(QComboBox* list, const std::string& text) { list->setCurrentIndex(list->findText(Q(text))); }

}  // namespace

// Builds the page with its inputs disabled. They stay so until LoadScriptInfo fills them, and
// Clear brings the page back to the same state.
CDlgScriptInfo::CDlgScriptInfo(FormulaStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
  setObjectName("CDlgScriptInfo");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  const auto label = [this](const char* text) { return new QLabel(text, this); };
  const auto field = [this](const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    return edit;
  };
  m_name = field("scriptName");
  m_chart = new QComboBox(this);
  m_chart->setObjectName("scriptChart");
  m_author = field("scriptAuthor");
  m_phone = field("scriptPhone");
  m_kind = new QComboBox(this);
  m_kind->setObjectName("scriptKind");
  m_description = new QPlainTextEdit(this);
  m_description->setObjectName("scriptDescription");
  grid->addWidget(label("名称"), 0, 0);
  grid->addWidget(m_name, 0, 1);
  grid->addWidget(label("位置"), 1, 0);
  grid->addWidget(m_chart, 1, 1);
  grid->addWidget(label("作者"), 2, 0);
  grid->addWidget(m_author, 2, 1);
  // Phone and kind are kept with the strategy but not offered.
  QLabel* phone = label("电话");
  QLabel* kind = label("属性");
  grid->addWidget(phone, 3, 0);
  grid->addWidget(m_phone, 3, 1);
  grid->addWidget(kind, 4, 0);
  grid->addWidget(m_kind, 4, 1);
  // The hidden widgets stay part of the page's data: LoadScriptInfo fills them and Fields reads
  // them back, so a save carries the phone and kind text along instead of blanking them.
  for (QWidget* hidden : std::initializer_list<QWidget*>{phone, m_phone, kind, m_kind}) hidden->hide();
  grid->addWidget(label("描述"), 5, 0, 1, 2);
  grid->addWidget(m_description, 6, 0, 1, 2);
  grid->setRowStretch(6, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  m_save = new QPushButton("保存编辑", this);
  m_save->setObjectName("saveScriptInfo");
  m_password = new QPushButton("设置查看密码", this);
  m_password->setObjectName("setViewPassword");
  buttons->addWidget(m_save);
  buttons->addWidget(m_password);
  buttons->addStretch(1);
  grid->addLayout(buttons, 7, 0, 1, 2);
  connect(m_save, &QPushButton::clicked, this, [this] { OnSaveEdit(); });
  connect(m_password, &QPushButton::clicked, this, [this] { OnSetPassword(); });
  SetInputsEnabled(false);
}

void CDlgScriptInfo::SetInputsEnabled(bool enabled) {
  // The list type is spelled out because the members are pointers to different widget classes,
  // from which a bare braced list could not deduce one type.
  for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_chart, m_author, m_phone, m_kind, m_description, m_save,
                                                    m_password})
    w->setEnabled(enabled);
}

// Shows the strategy with this name. The page becomes editable even when the store does not know
// the name, so a first save can create its details from what is typed here.
void CDlgScriptInfo::LoadScriptInfo(const std::string& displayName) {
  ScriptInfo info;
  info.name = displayName;
  if (!m_store.Script_LoadScriptInfo(info)) {
    // Found nowhere: the name alone.
    info = ScriptInfo();
    info.name = displayName;
    info.kind = 0;
  }
  const ScriptInfoFields f = ScriptInfoForm::FromInfo(info);
  // This enables the name box too, so it has to come before the line that disables it again below.
  SetInputsEnabled(true);
  // Both lists are refilled on each load, since Clear empties them; clearing first keeps a second
  // load from doubling the entries.
  m_kind->clear();
  m_kind->addItems({kPolicyKindNames[0], kPolicyKindNames[1]});
  m_chart->clear();
  m_chart->addItems({kPolicyChartPlaceNames[0], kPolicyChartPlaceNames[1]});
  m_name->setText(Q(f.name));
  // The name stays read-only because OnSaveEdit saves under the text of this box; an edited name
  // would be saved as another strategy.
  m_name->setEnabled(false);
  m_author->setText(Q(f.author));
  m_phone->setText(Q(f.phone));
  m_description->setPlainText(Q(f.description));
  // The selections come last: before the lists are filled, findText would find nothing.
  Select(m_kind, f.kindText);
  Select(m_chart, f.chartText);
}

void CDlgScriptInfo::Clear() {
  m_name->clear();
  m_description->clear();
  m_author->clear();
  m_phone->clear();
  m_kind->clear();
  m_chart->clear();
  SetInputsEnabled(false);
}

ScriptInfoFields CDlgScriptInfo::Fields() const {
  ScriptInfoFields f;
  f.name = m_name->text().toStdString();
  f.kindText = m_kind->currentText().toStdString();
  f.chartText = m_chart->currentText().toStdString();
  f.author = m_author->text().toStdString();
  f.phone = m_phone->text().toStdString();
  f.description = m_description->toPlainText().toStdString();
  return f;
}

// Saves what the page shows, by way of Fields and ScriptInfoForm::ToInfo. The save button's
// enabled state doubles as the sign that a strategy is loaded, so a direct call on a cleared page
// does nothing.
void CDlgScriptInfo::OnSaveEdit() {
  // A page without a strategy (disabled) saves nothing.
  if (!m_save->isEnabled() || m_name->text().isEmpty()) return;
  const ScriptInfo info = ScriptInfoForm::ToInfo(Fields());
  m_store.Script_SaveIndicatorInfo(info);
  m_store.Script_SetUpdatePolicyFlag();
  Log_Default("CDlgScriptInfo::OnBnClickedButtonSave", "%s %s\n", info.name.c_str(), info.chartText.c_str());
  Prompt_MessageBox(this, "已保存，请重新编译代码！", "提示", MB_OK | MB_ICONINFORMATION);
}

// Passes the click on to the owner's callback; without a callback the button has no effect.
void CDlgScriptInfo::OnSetPassword() {
  if (m_password->isEnabled() && m_setPassword) m_setPassword();
}
