// The category dialogs (see policy_type_dlgs.h).
#include "editor/shell/policy_type_dlgs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "canvas/canvas.h"
#include "controls/grid_bases.h"
#include "foundation/text.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

// Shows a user's categories in a two-column grid where they can be added and deleted. The edits
// gather in m_edit and the grid mirrors it: a change goes to m_edit first, then Refresh copies the
// cells out. accept is where the file is saved and the owner's combo box brought into step, so
// leaving by Cancel skips both. exec and open call Reload first, so a dialog that is shown again
// starts from what the file holds then.
const QColor kTitleBack(236, 233, 217);
constexpr int kButtonStrip = 40;  // below the grid: the buttons

QFont SongFont(int points) {
  QFont font(QString::fromStdString(gdi::MapFontFace("宋体")));
  font.setPointSize(points);
  return font;
}

// A button as wide as its text needs, 60 pixels at least.
int ButtonWidth(const QPushButton& button) {
  // The 18 pixels are room beyond the text: a text 30 wide gives 48 and is raised to 60, one 80
  // wide gives 98.
  return std::max(60, button.fontMetrics().horizontalAdvance(button.text()) + 18);
}

}  // namespace

CDlgAddPolicyType::CDlgAddPolicyType(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this)) {
  setObjectName("CDlgAddPolicyType");
  setWindowTitle("新增分类");
  setFont(SongFont(9));
  m_edit->setObjectName("categoryNameEdit");
  // Qt counts this limit in UTF-16 units, so 64 common Chinese characters fit, which take 192
  // bytes once GetName turns them into UTF-8.
  m_edit->setMaxLength(64);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("分类：", this));
  row->addWidget(m_edit, 1);
  layout->addLayout(row);
  // Takes up the spare height, so the buttons stay at the bottom when the dialog grows.
  layout->addStretch();
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
  ok->setObjectName("addCategoryOkButton");
  ok->setDefault(true);
  buttons->addButton("取消", QDialogButtonBox::RejectRole)->setObjectName("addCategoryCancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(263, 124);  // 175 x 76 dialog units
}

// The text is handed over as typed; an empty field gives an empty string, which OnAdd passes on to
// m_edit.Add.
std::string CDlgAddPolicyType::GetName() const { return m_edit->text().toStdString(); }

// Returns the index of the name in the box and inserts it when it is missing, so a name already
// there is not doubled. The order is that of the GBK bytes, and the entries must already be in
// that order for the walk to find the right place.
int PolicyType_InsertSorted(QComboBox& list, const std::string& name) {
  const QString text = QString::fromStdString(name);
  if (const int at = list.findText(text, Qt::MatchExactly); at >= 0) return at;
  const std::string key = Str_Utf8ToGbk(name);
  // Stops at the first entry that is not below the key: B put into A, C passes A, stops at C and
  // goes in at 1. An empty list, or a key above the whole list, puts it at the end.
  int at = 0;
  while (at < list.count() && Str_Utf8ToGbk(list.itemText(at).toStdString()) < key) ++at;
  list.insertItem(at, text);
  return at;
}

// The services let m_edit tell the user, ask a question and delete a strategy without knowing this
// dialog. Two of them capture the dialog itself, which is sound because m_edit is its member.
// owner may be null; accept tests for it.
CDlgEditPolicyType::CDlgEditPolicyType(std::string userId, QComboBox* owner,
                                       std::function<bool(const std::string&)> deleteStrategy, QWidget* parent)
    : QDialog(parent),
      m_userId(std::move(userId)),
      m_owner(owner),
      m_edit(CategoryEdit::Services{
          [this](const std::string& text) { Prompt_MessageBox(this, text, "温馨提示", MB_OK | MB_ICONEXCLAMATION); },
          [this](const std::string& text, const std::string& caption) {
            // Any answer but IDYES counts as no.
            return Prompt_MessageBox(this, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
          },
          std::move(deleteStrategy)}),
      m_grid(new CNoteListEx(this)) {
  setObjectName("CDlgEditPolicyType");
  setWindowTitle("策略分类列表");
  setFont(SongFont(10));
  m_grid->setObjectName("categoryGrid");
  m_grid->setColumnCount(2);
  m_grid->SetFixedRowCount(1);
  m_grid->SetEditable(false);
  m_grid->setFrameShape(QFrame::NoFrame);
  m_grid->setToolTipDuration(0);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setDefaultSectionSize(22);
  m_grid->horizontalHeader()->setDefaultSectionSize(95);
  m_grid->horizontalHeader()->setStretchLastSection(true);
  m_grid->setStyleSheet("QTableWidget { background: white; }");
  for (int c = 0; c < 2; ++c) {
    auto* title = new QTableWidgetItem(QString::fromStdString(kPolicyTypeListColumns[c]));
    title->setBackground(kTitleBack);
    title->setForeground(Qt::black);
    // The table takes ownership of the title item.
    m_grid->setHorizontalHeaderItem(c, title);
    m_grid->setColumnWidth(c, kPolicyTypeListColumnWidths[c]);
  }
  m_grid->horizontalHeader()->setFixedHeight(22);

  // The order is relied on elsewhere: 0 and 1 close the dialog, 2 to 4 work on the list, and
  // resizeEvent places the buttons by the same numbers.
  const char* texts[5] = {"确定", "取消", "添加分类", "删除分类", "修改分类名"};
  const char* names[5] = {"categoriesOkButton", "categoriesCancelButton", "addCategoryButton", "deleteCategoryButton",
                          "renameCategoryButton"};
  for (int i = 0; i < 5; ++i) {
    m_buttons[i] = new QPushButton(texts[i], this);
    m_buttons[i]->setObjectName(names[i]);
    // Buttons in a dialog are auto-default in Qt and take over Enter when they get the focus; with
    // this off, OK stays the default.
    m_buttons[i]->setAutoDefault(false);
  }
  m_buttons[0]->setDefault(true);
  connect(m_buttons[0], &QPushButton::clicked, this, &QDialog::accept);
  connect(m_buttons[1], &QPushButton::clicked, this, &QDialog::reject);
  connect(m_buttons[2], &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(m_buttons[3], &QPushButton::clicked, this, [this] { OnDelete(); });
  // A category keeps the name it was made with: "修改分类名" is shown greyed.
  m_buttons[4]->setEnabled(false);

  // The grid tells of every press: 9 right, 10 left, with the point.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message != WND_NOTIFY || (m.code != 9 && m.code != 10)) return 0;
    // A press without a point cannot be matched to a row, so it is left unanswered.
    const auto* point = m.Payload<gdi::POINT>();
    if (!point) return 0;
    OnGridPress(m.code, point->x, point->y);
    return 1;
  });
  resize(404, 276);  // 269 x 170 dialog units
  // The least width that holds the buttons in one line: 8 at each side, four gaps of 6 and 12 more
  // between the two groups. Five buttons of 60 give 52 + 300 = 352, which is above the floor of
  // 240.
  int buttons = 8 + 8 + 6 * 4 + 12;
  for (QPushButton* b : m_buttons) buttons += ButtonWidth(*b);
  setMinimumSize(std::max(240, buttons), 160);
  Reload();
}

// The bus handler captures this dialog, so it has to be detached before the dialog is gone.
CDlgEditPolicyType::~CDlgEditPolicyType() { WindowBus::Instance().Detach(this); }

void CDlgEditPolicyType::Reload() {
  PolicyTypeMap map;
  File_ReadPolicyTypeList(map, m_userId);
  m_edit.Load(map);
  Refresh();
}

int CDlgEditPolicyType::exec() {
  Reload();
  return QDialog::exec();
}

void CDlgEditPolicyType::open() {
  Reload();
  QDialog::open();
}

void CDlgEditPolicyType::Refresh() {
  // m_edit counts the title row as its row 0. Three categories give a RowCount of 4 and three
  // table rows, and row r of m_edit sits in table row r - 1.
  const int rows = m_edit.RowCount() - 1;
  // After a change a row may hold another category, so an old selection would mark the wrong one.
  m_grid->clearSelection();
  m_grid->setRowCount(rows);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 0; c < 2; ++c) {
      QTableWidgetItem* item = m_grid->item(r - 1, c);
      // A cell without an item belongs to a row that is new. Items from earlier calls are reused
      // and just get a new text.
      if (!item) {
        item = new QTableWidgetItem;
        // ItemIsEditable is left out, so the cell cannot be typed into.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setTextAlignment(Qt::AlignCenter);
        item->setForeground(Qt::black);
        m_grid->setItem(r - 1, c, item);
      }
      item->setText(QString::fromStdString(m_edit.CellText(r, c)));
    }
  }
}

// The dialog has no layout, so the grid and the buttons are placed by hand here. Qt also sends a
// resize event before the first showing, which gives them their first places.
void CDlgEditPolicyType::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A dialog lower than the button strip would otherwise give the grid a negative height.
  m_grid->setGeometry(0, 0, width(), std::max(0, height() - kButtonStrip));
  // The buttons along the bottom: the three of the list at the left, OK and Cancel at the right.
  const int y = height() - kButtonStrip + 8, h = 24;
  int x = 8;
  for (int i = 2; i < 5; ++i) {
    m_buttons[i]->setGeometry(x, y, ButtonWidth(*m_buttons[i]), h);
    x += ButtonWidth(*m_buttons[i]) + 6;
  }
  // Works inwards from the right edge, Cancel first and then OK. At a width of 404 with both
  // buttons 60 wide, Cancel starts at 336 and OK at 270.
  int right = width() - 8;
  for (int i = 1; i >= 0; --i) {
    right -= ButtonWidth(*m_buttons[i]);
    m_buttons[i]->setGeometry(right, y, ButtonWidth(*m_buttons[i]), h);
    right -= 6;
  }
}

// The point counts from the grid's own corner with the title row included, so a y within the fixed
// height is a press on the titles and clicks no row.
void CDlgEditPolicyType::OnGridPress(int code, int x, int y) {
  const QPoint at(x, y);
  if (x >= 0 && x < m_grid->width() && y >= m_grid->GetFixedRowHeight()) {
    const QModelIndex index = m_grid->indexAt(m_grid->ClientToViewport(at));
    if (index.isValid()) {
      // Table row 0 is row 1 of m_edit, whose row 0 holds the titles.
      m_edit.Click(index.row() + 1);
      if (code == 9) m_grid->selectRow(index.row());
    }
  }
  // A right press opens the menu even over the titles or below the last row, where no row was
  // clicked.
  if (code != 9) return;
  // Made at the first right press and then kept; the dialog is its parent and deletes it.
  if (!m_menu) {
    m_menu = new QMenu(this);
    m_menu->setObjectName("categoryMenu");
    m_menu->addAction("添加分类", this, [this] { OnAdd(); });
    m_menu->addAction("删除分类", this, [this] { OnDelete(); });
    m_menu->addAction("修改分类名")->setEnabled(false);
    m_menu->addAction("上移")->setEnabled(false);
    m_menu->addAction("下移")->setEnabled(false);
  }
  // popup returns at once, so the bus handler that called is not held up while the menu is open.
  m_menu->popup(QCursor::pos());
}

void CDlgEditPolicyType::OnAdd() {
  CDlgAddPolicyType ask(this);
  if (ask.exec() != QDialog::Accepted) return;
  if (m_edit.Add(ask.GetName())) Refresh();
}

void CDlgEditPolicyType::OnDelete() {
  if (m_edit.DeleteCurrent()) Refresh();
}

// The file comes first: when it cannot be written, the user is told, the dialog stays open and the
// combo box is left as it was.
void CDlgEditPolicyType::accept() {
  PolicyTypeMap map;
  // Read again, so that the edits are merged into what the file holds now and not into what Reload
  // saw.
  File_ReadPolicyTypeList(map, m_userId);
  const bool saved = m_edit.Commit(map, [this](const PolicyTypeMap& merged) {
    return File_SavePolicyTypeList(merged, m_userId) == 0;
  });
  if (!saved) {
    Prompt_MessageBox(this, "分类文件无法写入: " + File_GetPolicyTypeListPath(m_userId), "温馨提示",
                      MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_owner) {
    // A name that is not in the map is passed over. Each insertion makes its name the current
    // entry, so the last one stays selected unless a deletion follows.
    for (const std::string& name : m_edit.Added())
      if (map.count(name)) m_owner->setCurrentIndex(PolicyType_InsertSorted(*m_owner, name));
    for (const CategoryEdit::Deleted& deleted : m_edit.DeletedCategories()) {
      // At most one entry goes for each deleted name, as the loop stops right after the removal.
      for (int i = m_owner->count() - 1; i >= 0; --i) {
        if (m_owner->itemText(i).toStdString() == deleted.name) {
          m_owner->removeItem(i);
          break;
        }
      }
      // After a deletion the box turns to the default category, which is put in if it is missing.
      m_owner->setCurrentIndex(PolicyType_InsertSorted(*m_owner, kDefaultPolicyType));
    }
  }
  QDialog::accept();
}
