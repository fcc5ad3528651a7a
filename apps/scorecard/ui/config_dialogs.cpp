/*
 * Two modal dialogs work on the saved configurations: one stores the current one under a typed
 * name, the other lists the stored ones to load or delete. In the list dialog a button or
 * double-click hands m_entries, and a row where one is needed, to an EvalConfig_ function, and
 * Apply carries out the ConfigDecision it returns. RefreshList fills m_entries and the grid from
 * the same read, so a grid row can be matched to its entry. Rows count from 1, with 0 for the
 * header and -1 for no current row.
 */
#include "config_dialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "canvas/qt_canvas.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "scorecard/logic/scorecard_window_logic.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Dialog units of the 8-point template font.
QRect Dlu(int x, int y, int w, int h) { return {x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8}; }

// In a QDialog the default button answers Enter, so each dialog makes just one button through
// here.
QPushButton* DefaultButton(TemplateControls& controls, QWidget* owner, int id, const char* text, const QRect& at) {
  auto* button = new QPushButton(QString::fromUtf8(text), owner);
  button->setDefault(true);
  controls.Put(id, button, at);
  return button;
}

// `background` is packed with red in the high byte: 0xFF8000 becomes red 255, green 128, blue 0.
// The cell has no owner until the caller hands it to setItem.
CGridCell* Cell(const std::string& text, const QFont& font, std::uint32_t background) {
  auto* cell = new CGridCell(Q(text));
  cell->setFont(font);
  cell->setTextAlignment(Qt::AlignCenter);
  cell->setBackground(QColor((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
  return cell;
}

}  // namespace

CInputConfigNameDlg::CInputConfigNameDlg(QWidget* parent, std::function<int(const std::string&)> store)
    : QDialog(parent), m_store(std::move(store)) {
  setObjectName("CInputConfigNameDlg");
  setWindowTitle(QString::fromUtf8("保存配置"));
  // Dlu divides in integers, so 167 by 68 units become 250 by 110 pixels, the fractions dropped.
  setFixedSize(Dlu(0, 0, 167, 68).size());
  m_controls.Label(0, "配置名称", Dlu(10, 14, 36, 10));
  m_edit = new QLineEdit(this);
  m_controls.Put(8351, m_edit, Dlu(48, 12, 108, 14));
  auto* ok = DefaultButton(m_controls, this, 8360, "确定", Dlu(40, 42, 50, 14));
  auto* cancel = m_controls.Button(2, "取消", Dlu(100, 42, 50, 14));
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty string from EvalConfig_SaveName means the name was stored. Any other text is the reason
// for refusal: it is shown and the dialog stays open with the typed name still in the field.
void CInputConfigNameDlg::OnOK() {
  const std::string refused = EvalConfig_SaveName(m_edit->text().toStdString(), m_store);
  if (!refused.empty()) {
    Prompt_MessageBox(this, refused, kScorecardTipCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  accept();
}

CLoadModelConfigDlg::CLoadModelConfigDlg(QWidget* parent, Services services)
    : QDialog(parent), m_services(std::move(services)) {
  setObjectName("CLoadModelConfigDlg");
  setWindowTitle(QString::fromUtf8("加载配置"));
  const QRect client = Dlu(0, 0, 257, 242);
  setFixedSize(client.size());
  // RefreshList passes the dialog's font() to its cells, so the font has to be set before the list
  // is filled.
  const QFont font = gdi::ToQFont(gdi::Font::Point(90, "宋体"));
  setFont(font);
  // 257 by 242 units give R = 385 and B = 393. The buttons hang off the right and bottom edges: 确定
  // starts at x = 95, y = 358, and 全部删除 ends 10 pixels short of the right edge.
  const int L = 0, T = 0, R = client.width(), B = client.height();
  auto* ok = DefaultButton(m_controls, this, 8362, "确定", QRect(R - 290, B - 35, 60, 24));
  auto* cancel = m_controls.Button(2, "取消", QRect(R - 220, B - 35, 60, 24));
  auto* remove = m_controls.Button(8363, "删除", QRect(R - 150, B - 35, 60, 24));
  auto* removeAll = m_controls.Button(8364, "全部删除", QRect(R - 80, B - 35, 70, 24));
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(removeAll, &QPushButton::clicked, this, [this] { OnDeleteAll(); });

  // The tab's strip over the list (one blank page, "配置列表").
  m_tab = new CMFCTabCtrlEx(this);
  m_tab->setObjectName("c124");
  m_tab->addTab(new QWidget(m_tab), QString::fromUtf8(kConfigListTab));
  m_tab->setCurrentIndex(0);
  // A QRect made from two points includes the second one, hence the - 1: edges 10 and 90 give a
  // width of 80, not 81.
  m_tab->setGeometry(QRect(QPoint(L + 10, T + 10), QPoint(L + 90 - 1, T + 34 - 1)));
  m_controls.Keep(124, m_tab);

  // The list is a child of the dialog and not of the tab's page, so its double-click notice
  // reaches the handler attached to `this`.
  m_list = new CNoteListEx(this);
  m_list->setObjectName("c125");
  m_list->SetFixedRowCount(1);
  m_list->SetEditable(false);
  m_list->verticalHeader()->hide();
  m_list->verticalHeader()->setDefaultSectionSize(22);
  m_list->horizontalHeader()->setDefaultSectionSize(30);
  m_list->setStyleSheet("QTableWidget { background: white; }");
  m_list->horizontalHeader()->setStyleSheet("QHeaderView::section { background: rgb(236, 233, 217); }");
  m_list->setGeometry(QRect(QPoint(L + 10, T + 36), QPoint(R - 10 - 1, B - 45 - 1)));
  m_list->setColumnCount(3);
  const char* headers[] = {"序号", "配置名称", "保存时间"};
  for (int c = 0; c < 3; ++c) m_list->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(headers[c])));
  const ConfigListColumns widths = EvalConfig_ListColumns(L, R);
  m_list->setColumnWidth(0, widths.number);
  m_list->setColumnWidth(1, widths.name);
  m_list->setColumnWidth(2, widths.time);
  m_list->horizontalHeader()->setFixedHeight(27);
  // The list tells its parent of a double-click (15001 kind 8, the point in its client area).
  WindowBus::Instance().Attach(this, [this](const WindowMessage& message) -> std::intptr_t {
    if (message.message != WND_NOTIFY || message.code != 8) return 0;
    const gdi::POINT* at = message.Payload<gdi::POINT>();
    QTableWidgetItem* cell = at != nullptr ? m_list->CellAt(QPoint(at->x, at->y)) : nullptr;
    // Qt counts data rows from 0, the decisions count the header as row 0, so the first
    // configuration goes on as 1. A missing point or a click beside the cells gives no cell and is
    // dropped.
    if (cell != nullptr) OnDoubleClick(cell->row() + 1);
    return 0;
  });
  m_controls.Keep(125, m_list);
  // Comes last because it sets cells in three columns, which must exist by then.
  RefreshList();
}

// Without a `names` service the list is simply empty.
void CLoadModelConfigDlg::RefreshList() {
  m_entries = m_services.names ? m_services.names() : std::vector<ConfigEntry>{};
  const auto rows = EvalConfig_ListRows(m_entries);
  // Going through zero rows deletes the old cells, and the current one with them, before the new
  // rows are made.
  m_list->setRowCount(0);
  m_list->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 3; ++c)
      m_list->setItem(r, c, Cell(rows[r][c], font(), c == 0 ? kConfigHeaderBackground : 0xFFFFFF));
  m_list->viewport()->update();
}

// Uses the same count as OnDoubleClick: -1 without a current cell, otherwise 1 for the first
// configuration.
int CLoadModelConfigDlg::FocusRow() const {
  const QTableWidgetItem* focus = m_list->currentItem();
  return focus == nullptr ? -1 : focus->row() + 1;
}

// The delete actions keep the dialog open with a fresh list. Load and Close both end in accept(),
// so the dialog's result alone does not tell whether a configuration was loaded.
void CLoadModelConfigDlg::Apply(const ConfigDecision& d) {
  switch (d.action) {
    case ConfigAction::Nothing:
      return;
    case ConfigAction::Box:
      Prompt_MessageBox(this, d.box, "", MB_OK);
      return;
    case ConfigAction::Delete:
      // What `remove` returns is not looked at; the list is read again in either case and shows
      // what `names` then reports.
      if (m_services.remove) m_services.remove(d.optionId, false);
      RefreshList();
      return;
    case ConfigAction::DeleteAll:
      // Any answer but Yes, closing the box included, leaves the configurations as they are.
      if (Prompt_MessageBox(this, d.box, kScorecardTipCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      if (m_services.remove) m_services.remove(0, true);
      RefreshList();
      return;
    case ConfigAction::Load:
      // Runs while the dialog is still open; accept() follows once the load call has returned.
      if (m_services.load) m_services.load(d.optionId);
      accept();
      return;
    case ConfigAction::Close:
      accept();
      return;
  }
}

void CLoadModelConfigDlg::OnOK() { Apply(EvalConfig_OnOk(m_entries, FocusRow())); }
void CLoadModelConfigDlg::OnDelete() { Apply(EvalConfig_OnDelete(m_entries, FocusRow())); }
void CLoadModelConfigDlg::OnDeleteAll() { Apply(EvalConfig_OnDeleteAll(m_entries)); }
// Takes the row that was hit, while OnOK and OnDelete go by the current cell.
void CLoadModelConfigDlg::OnDoubleClick(int row) { Apply(EvalConfig_OnDoubleClick(m_entries, row)); }
