// The new-strategy dialog (see name_dlg.h).
#include "editor/shell/name_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "canvas/canvas.h"
#include "editor/shell/policy_type_dlgs.h"
#include "foundation/log.h"
#include "foundation/policytypes.h"
#include "ui/prompt.h"

namespace {

constexpr const char* kChartTexts[2] = {"显示在主图", "显示在副图"};

}  // namespace

// m_rule is built from m_services, not from the services argument, which has been moved from by
// then. Members are initialised in declaration order, so m_services must stay declared ahead of
// m_rule.
NameDlg::NameDlg(Services services, QWidget* parent)
    : QDialog(parent),
      m_services(std::move(services)),
      m_rule(m_services.taken),
      m_name(new QLineEdit(this)),
      m_chart(new QComboBox(this)),
      m_category(new QComboBox(this)),
      m_more(new QPushButton("...", this)) {
  setObjectName("NameDlg");
  setWindowTitle("新建");
  QFont font(QString::fromStdString(gdi::MapFontFace("宋体")));
  font.setPointSize(9);
  setFont(font);
  m_name->setObjectName("nameEdit");
  m_name->setMaxLength(256);  // the rule refuses beyond 30 characters; this bounds the field
  m_chart->setObjectName("chartList");
  m_category->setObjectName("categoryList");
  m_more->setObjectName("categoryButton");
  // Otherwise this button could become the default one when focused, and Enter would open the
  // category editor instead of confirming.
  m_more->setAutoDefault(false);
  m_more->setFixedWidth(32);
  m_more->setToolTip("编辑策略分类");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(8);
  fields->addWidget(new QLabel("指标策略名：", this), 0, 0);
  fields->addWidget(m_name, 0, 1, 1, 2);
  fields->addWidget(new QLabel("显示在：", this), 1, 0);
  fields->addWidget(m_chart, 1, 1, 1, 2);
  fields->addWidget(new QLabel("所属分类：", this), 2, 0);
  fields->addWidget(m_category, 2, 1);
  fields->addWidget(m_more, 2, 2);
  fields->setColumnStretch(1, 1);
  layout->addLayout(fields);
  layout->addStretch();
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
  ok->setObjectName("nameOkButton");
  ok->setDefault(true);
  buttons->addButton("取消", QDialogButtonBox::RejectRole)->setObjectName("nameCancelButton");
  // accepted leads to the overridden accept(), so the name is checked before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(338, 167);  // 225 x 103 dialog units

  for (const char* text : kChartTexts) m_chart->addItem(text);
  m_chart->setCurrentIndex(0);
  PolicyTypeMap categories;
  File_ReadPolicyTypeList(categories, m_services.userId);
  for (const std::string& name : File_OrderedPolicyTypes(categories))
    if (!name.empty()) m_category->addItem(QString::fromStdString(name));
  // A combo box selects its first item by itself; clearing that leaves no category chosen unless
  // the default one is found below.
  m_category->setCurrentIndex(-1);
  for (int i = 0; i < m_category->count(); ++i) {
    // Compared by prefix, so a name that continues after the default text matches too; the first
    // match wins.
    if (m_category->itemText(i).startsWith(kDefaultPolicyType)) {
      m_category->setCurrentIndex(i);
      break;
    }
  }
  // The editor receives the combo box itself, so it is created after the box is filled. It is made
  // once and reused each time the button is pressed.
  m_editor = std::make_unique<CDlgEditPolicyType>(m_services.userId, m_category, m_services.deleteStrategy, this);
  connect(m_more, &QPushButton::clicked, this, [this] { OnEditCategories(); });
}

// Defined here, where policy_type_dlgs.h is included, because the unique_ptr needs the complete
// editor type to delete it. The member goes before the QDialog base, so the editor leaves its
// parent's child list and is not deleted twice.
NameDlg::~NameDlg() = default;

std::string NameDlg::GetScriptName() const { return m_name->text().toStdString(); }

std::string NameDlg::ChartText() const { return m_chart->currentText().toStdString(); }

std::string NameDlg::CategoryText() const { return m_category->currentText().toStdString(); }

void NameDlg::OnEditCategories() { m_editor->exec(); }

// Checks the name, files it under the chosen category, then closes. A refused name returns before
// anything is written, and the dialog stays open with its fields unchanged.
void NameDlg::accept() {
  const std::string name = GetScriptName();
  // An empty result from Check means the name is accepted; any other text is shown as the reason.
  if (const std::string refused = m_rule.Check(name); !refused.empty()) {
    Prompt_MessageBox(this, refused, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    m_name->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Filed in the file as it is now: what the category editor saved in this
  // run (and the terminal meanwhile) stays.
  const std::string category = CategoryText();
  // With no category chosen the file is neither read nor written, and the name stays unfiled.
  if (!category.empty()) {
    PolicyTypeMap categories;
    File_ReadPolicyTypeList(categories, m_services.userId);
    // Listed once: a name left there by a strategy deleted elsewhere is not doubled.
    auto& names = categories[category];
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    // A failed write is only logged: the dialog still accepts, so the caller gets its name and
    // category although the file does not list them.
    if (File_SavePolicyTypeList(categories, m_services.userId) != 0)
      Log_Default("NameDlg::OnOK", "分类文件无法写入 %s\n", category.c_str());
  }
  QDialog::accept();
}
