// The multi-period indicator page (see import_info_dlg.h).
#include "library/import_info_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

#include "editor/shell/import_registry.h"
#include "foundation/log.h"
#include "library/import_code.h"
#include "ui/prompt.h"

namespace {

// Shows the active strategy's imported indicators in a grid, with a form below for the clicked
// row's period, reference name and parameters. Edits go to m_model first, FillGrid redraws the
// grid from it, and RebuildImportList then stores the records in the registry and calls the
// refresh and save services. Without that last step a change exists only on the page. The period
// field, the unit box and the arrows act on each other through signals, so the order in which they
// are set matters.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CDlgImportInfo::CDlgImportInfo(ImportIndicatorRegistry* imports, QWidget* parent)
    : QWidget(parent), m_imports(imports) {
  setObjectName("CDlgImportInfo");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  m_grid = new CImportInfoGridCtrl(this);
  m_grid->setObjectName("importGrid");
  m_grid->SetFixedRowCount(1);
  m_grid->SetEditable(false);
  m_grid->verticalHeader()->hide();
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setColumnCount(4);
  m_grid->setHorizontalHeaderLabels({"名称", "周期", "引用名", "输入参数"});
  // The four columns share the page's width: no column runs off its edge.
  m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(m_grid, 2);

  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton("添加指标", this);
  add->setObjectName("addIndicator");
  auto* remove = new QPushButton("删除选中指标", this);
  remove->setObjectName("deleteIndicator");
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  auto* form = new QGridLayout;
  m_period = new QLineEdit("5", this);
  m_period->setObjectName("importPeriod");
  m_up = new QToolButton(this);
  m_up->setArrowType(Qt::UpArrow);
  m_down = new QToolButton(this);
  m_down->setArrowType(Qt::DownArrow);
  m_unit = new QComboBox(this);
  m_unit->setObjectName("importUnit");
  // The signals are connected further down, so filling the box does not run OnUnitChange while the
  // page is half built.
  for (const std::string& unit : ImportTabModel::Units()) m_unit->addItem(Q(unit));
  auto* period = new QHBoxLayout;
  period->addWidget(m_period, 1);
  period->addWidget(m_up);
  period->addWidget(m_down);
  period->addWidget(m_unit, 1);
  form->addWidget(new QLabel("周期：", this), 0, 0);
  form->addLayout(period, 0, 1);
  m_contract = new QLineEdit(kImportOwnContract, this);
  m_contract->setObjectName("importContract");
  m_contract->setEnabled(false);
  auto* pick = new QPushButton("添加合约", this);
  pick->setObjectName("addContract");
  auto* contract = new QHBoxLayout;
  contract->addWidget(m_contract, 1);
  contract->addWidget(pick);
  form->addWidget(new QLabel("合约：", this), 1, 0);
  form->addLayout(contract, 1, 1);
  m_refName = new QLineEdit(this);
  m_refName->setObjectName("importRefName");
  form->addWidget(new QLabel("引用名：", this), 2, 0);
  form->addWidget(m_refName, 2, 1);
  layout->addLayout(form);
  layout->addWidget(new QLabel("指标参数设置：", this));
  m_params = new QPlainTextEdit(this);
  m_params->setObjectName("importParams");
  layout->addWidget(m_params, 1);
  auto* saveRow = new QHBoxLayout;
  auto* save = new QPushButton("保存设置参数", this);
  save->setObjectName("saveImportSettings");
  saveRow->addWidget(save);
  saveRow->addStretch(1);
  layout->addLayout(saveRow);
  layout->addWidget(new QLabel("使用方法：", this));
  m_usage = new QPlainTextEdit(this);
  m_usage->setObjectName("importUsage");
  m_usage->setReadOnly(true);
  layout->addWidget(m_usage, 2);

  // Matches the form's first state: the period field holds "5" and the unit box shows its first
  // entry, seconds.
  m_spin = ImportTabModel::SpinFor("秒");
  m_spin.position = 5;
  connect(add, &QPushButton::clicked, this, [this] { OnAddIndicator(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnDeleteSelected(); });
  connect(pick, &QPushButton::clicked, this, [this] { OnAddContract(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSaveSettings(); });
  connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
  connect(m_unit, &QComboBox::currentIndexChanged, this, [this] { OnUnitChange(); });
  connect(m_period, &QLineEdit::textChanged, this, [this] { OnPeriodChange(); });
  connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { OnGridClick(row); });
  connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const int row = m_grid->rowAt(at.y());
    // rowAt gives -1 below the last row, where no menu is shown.
    if (row < 0) return;
    m_grid->selectRow(row);
    if (m_menu) m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's delete rebuilds and saves as the button does.
    connect(m_menu->addAction("删除"), &QAction::triggered, this, [this, row] {
      DeleteRow(row);
      RebuildImportList();
    });
    // The position is relative to the table's viewport, not to the page, so the viewport has to
    // map it.
    m_menu->popup(m_grid->viewport()->mapToGlobal(at));
  });
  UpdateImportInfo();
}

void CDlgImportInfo::Message(const std::string& text) { Prompt_MessageBox(this, text, "", MB_OK | MB_ICONINFORMATION); }

// Redraws all rows from the model. It stores nothing and selects nothing, so callers that want a
// row selected do so afterwards.
void CDlgImportInfo::FillGrid() {
  const std::vector<ImportTabRow>& rows = m_model.Rows();
  m_grid->clearContents();
  m_grid->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const ImportTabRow& row = rows[static_cast<std::size_t>(r)];
    int c = 0;
    // The order of these fields must match the header labels set in the constructor.
    for (const std::string* text : {&row.name, &row.period, &row.refName, &row.params})
      m_grid->setItem(r, c++, new QTableWidgetItem(Q(*text)));
  }
}

// Reloads the rows from the registry and drops rows that were added but not stored. Without a
// registry the grid becomes empty.
void CDlgImportInfo::UpdateImportInfo() {
  std::vector<ImportRecord> list;
  if (m_imports) m_imports->ImportInfo_GetActiveList(list);
  m_model.Fill(list);
  FillGrid();
  // Selecting from code emits no cellClicked, so the form below is not filled until the user
  // clicks a row.
  if (!list.empty()) m_grid->selectRow(0);
}

// Gives -1 when nothing is selected; callers test for it before they index the rows.
int CDlgImportInfo::SelectedRow() const {
  const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.last().bottomRow();
}

// Adds the row to the model and the grid only. It reaches the registry with the next
// RebuildImportList, for example when the user saves the settings.
bool CDlgImportInfo::AddIndicatorRow(const std::string& name, const std::string& params) {
  std::string message;
  if (!m_model.AddIndicatorRow(name, params, message)) {
    Message(message);
    return false;
  }
  FillGrid();
  m_grid->selectRow(m_grid->rowCount() - 1);
  return true;
}

void CDlgImportInfo::RebuildImportList() {
  if (!m_imports) return;
  // The contract field applies to the whole list: each record gets the same contract, not just the
  // selected row's.
  const std::vector<ImportRecord> list = m_model.Records(m_contract->text().toStdString());
  // Checked before anything is stored, so a list that is too long leaves the registry as it was
  // while the page keeps the edited rows.
  if (ImportInfo_BlockOf(list).size() > kImportBlockLimit) {
    Message(kImportTooLongMessage);
    return;
  }
  // An empty list is stored as well, which is how deleting the last indicator takes effect.
  m_imports->m_policyImports[m_imports->ImportInfo_GetActivePolicyName()] = list;
  Log_Default("CDlgImportInfo::RebuildImportList", "%s 导入指标 %zu 个\n",
              m_imports->ImportInfo_GetActivePolicyName().c_str(), list.size());
  // The services run after the list is stored, so they can already see the new one. Either may be
  // unset.
  if (m_services.refreshDescription) m_services.refreshDescription();
  if (m_services.save) m_services.save();
}

void CDlgImportInfo::OnGridClick(int row) {
  if (row < 0 || row >= static_cast<int>(m_model.Rows().size()) || !m_imports) return;
  const ImportTabRow& r = m_model.Rows()[static_cast<std::size_t>(row)];
  m_refName->setText(Q(r.refName));
  int count = 0;
  std::string unit;
  ImportTabModel::SplitPeriod(r.period, count, unit);
  // setCurrentIndex triggers OnUnitChange, which would replace the period with the unit's starting
  // value; the flag stops that while the row is being loaded.
  m_settingUnit = true;
  m_unit->setCurrentIndex(m_unit->findText(Q(unit)));
  m_spin = ImportTabModel::SpinFor(unit);
  m_settingUnit = false;
  // Must come after the unit. This triggers OnPeriodChange, which clamps by the unit shown: with
  // hours still selected, a row of 30 minutes would be cut to 4.
  m_period->setText(QString::number(count));
  std::string params, usage;
  ImportInfo_DescribeIndicator(*m_imports, r.name, r.refName, params, usage);
  m_params->setPlainText(Q(params));
  m_usage->setPlainText(Q(usage));
}

// Checks the period, the selection and both names before it changes the row, so a refusal leaves
// the model untouched.
void CDlgImportInfo::OnSaveSettings() {
  const std::string unit = m_unit->currentText().toStdString();
  const std::string count = m_period->text().toStdString();
  if (const std::string refused = ImportTabModel::CheckPeriod(unit, count); !refused.empty()) {
    Message(refused);
    return;
  }
  const int row = SelectedRow();
  if (row < 0 || row >= static_cast<int>(m_model.Rows().size()) || !m_imports) return;
  const std::string refName = m_refName->text().toStdString();
  if (!ImportInfo_IsValidRefName(refName) || !ImportInfo_IsValidContract(m_contract->text().toStdString())) {
    Message(kImportBadNameMessage);
    return;
  }
  ImportTabRow& r = m_model.Rows()[static_cast<std::size_t>(row)];
  // Joins count and unit into the form SplitPeriod reads, such as "15分钟".
  r.period = count + unit;
  r.refName = refName;
  r.params = ImportInfo_NormaliseParams(*m_imports, r.name, m_params->toPlainText().toStdString());
  std::string params, usage;
  // Only the usage text is used here, because it contains the new reference name. The parameter
  // text would still come from the registry's old list, which is updated further down.
  ImportInfo_DescribeIndicator(*m_imports, r.name, r.refName, params, usage);
  m_usage->setPlainText(Q(usage));
  FillGrid();
  m_grid->selectRow(row);
  RebuildImportList();
}

// Changes the model and the grid only; both callers run RebuildImportList afterwards to store the
// result.
void CDlgImportInfo::DeleteRow(int row) {
  std::vector<ImportTabRow>& rows = m_model.Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  rows.erase(rows.begin() + row);
  FillGrid();
}

void CDlgImportInfo::OnDeleteSelected() {
  // Read before deleting, since FillGrid rebuilds the grid's rows.
  const int row = SelectedRow();
  if (row < 0) {
    Message(kImportNoSelectionMessage);
    return;
  }
  DeleteRow(row);
  RebuildImportList();
}

void CDlgImportInfo::OnAddIndicator() {
  if (m_services.addIndicator) m_services.addIndicator();
}

void CDlgImportInfo::OnAddContract() {
  if (!m_services.pickContract) return;
  const std::optional<std::string> code = m_services.pickContract();
  // No value or an empty code keeps the current contract. An accepted code changes only the field
  // and reaches the records with the next RebuildImportList.
  if (!code || code->empty()) return;
  if (!ImportInfo_IsValidContract(*code)) {
    Message(kImportBadNameMessage);
    return;
  }
  m_contract->setText(Q(*code));
}

void CDlgImportInfo::OnUnitChange() {
  if (m_settingUnit) return;
  m_spin = ImportTabModel::SpinFor(m_unit->currentText().toStdString());
  // A new unit starts at its own default, because the old count may lie outside the new range.
  m_period->setText(QString::number(m_spin.position));
}

void CDlgImportInfo::OnPeriodChange() {
  const std::string text = m_period->text().toStdString();
  const std::string kept = ImportTabModel::ClampPeriod(m_unit->currentText().toStdString(), text);
  // setText calls this method again. That ends after one more pass, because a clamped value clamps
  // to itself: "200" minutes becomes "120", which stays "120".
  if (kept != text) m_period->setText(Q(kept));
}

void CDlgImportInfo::Step(int direction) {
  const int now = m_period->text().toInt();
  // Text that is not a number counts as 0. In seconds, one step down from 10 gives 5, and another
  // would give 0 but is held at 5.
  const int next = std::clamp(now + direction * m_spin.step, m_spin.min, m_spin.max);
  m_period->setText(QString::number(next));
}
