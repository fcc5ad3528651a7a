/*
 * Builds the cycle dialog and its modal management dialog on top of the Cycle_ functions, which
 * hold the parsing, limits and geometry. The custom texts in m_customCycles are the master copy:
 * buttons, window height and the stored file are all derived from them, so a change to the list
 * has to be followed by a button update and a save. Cycle_AddCustom changes that list directly,
 * while the management dialog edits its own copy, taken over only on Accepted. A click on a cycle
 * button goes back from its caption through Cycle_Parse to the message sent to the parent.
 */
#include "chartdialogs/cycle_dlg.h"

#include <algorithm>

#include <QLabel>
#include <QRegularExpressionValidator>
#include <QPainter>
#include <QPixmap>

#include "foundation/log.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "settings/groups.h"
#include "settings/setfiletojson.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {

constexpr int kCycleFileIndex = 19;  // "High_CustomCycle.json"
constexpr int kTemplateWidth = 350;
constexpr int kTemplateHeight = 151;

// QPointer turns null when the dialog is destroyed, for instance along with its parent window, so
// Open then makes a new one instead of using a dangling pointer.
QPointer<CCustomAnalysisCycleDlg>& TheCycleDialog() {
  static QPointer<CCustomAnalysisCycleDlg> dialog;
  return dialog;
}

// No path and a failed load both give an empty text, which the constructor turns into an empty
// custom list.
std::string ReadStoredCycles() {
  const std::string path = UI_GetUserSettingFile(kCycleFileIndex);
  if (path.empty()) return {};
  std::string stored;
  CCycleFileToJson file;
  if (!file.LoadFile(CustomCycleKeyTable, path, &stored)) return {};
  return stored;
}

// A small candlestick picture for the management dialog (53 x 44).
QPixmap CandlePicture() {
  QPixmap pixmap(53, 44);
  pixmap.fill(Qt::black);
  QPainter p(&pixmap);
  // The y values grow downwards, so high < top < bottom < low. The first bar has its wick from 6
  // to 34 at x = 9 and a body 14 high starting at 12.
  const struct { int x, high, top, bottom, low; bool up; } bars[] = {
      {6, 6, 12, 26, 34, true}, {18, 14, 18, 30, 38, false}, {30, 4, 10, 22, 28, true}, {42, 10, 16, 24, 36, false}};
  for (const auto& b : bars) {
    const QColor colour = b.up ? QColor(255, 60, 60) : QColor(0, 220, 220);
    p.setPen(colour);
    p.drawLine(b.x + 3, b.high, b.x + 3, b.low);
    // The body is drawn after the wick: the black fill covers the wick inside a rising bar, which
    // leaves it hollow.
    if (b.up) {
      p.setBrush(Qt::black);
    } else {
      p.setBrush(colour);
    }
    p.drawRect(b.x, b.top, 6, b.bottom - b.top);
  }
  return pixmap;
}

}  // namespace

CCustomAnalysisCycleDlg* CCustomAnalysisCycleDlg::Open(QWidget* mainWindow) {
  QPointer<CCustomAnalysisCycleDlg>& dialog = TheCycleDialog();
  if (!dialog) dialog = new CCustomAnalysisCycleDlg(mainWindow);
  dialog->setAttribute(Qt::WA_ShowWithoutActivating);
  dialog->show();
  return dialog;
}

CCustomAnalysisCycleDlg* CCustomAnalysisCycleDlg::Instance() { return TheCycleDialog(); }

// The order matters: the count box must have its geometry before the first MakeCycleButton, which
// places buttons from it, and m_nTemplateHeight must be set before RebuildCustomButtons.
CCustomAnalysisCycleDlg::CCustomAnalysisCycleDlg(QWidget* mainWindow) : QDialog(mainWindow, Qt::Tool) {
  setWindowTitle("设置K线周期");
  m_dScale = CPublicDefine::GetInstance().GetScale();
  const auto px = [this](int units) { return static_cast<int>(units * m_dScale); };
  m_nTemplateHeight = px(kTemplateHeight);
  setFixedSize(px(kTemplateWidth), m_nTemplateHeight);

  m_countBox = new QLineEdit(this);
  m_countBox->setGeometry(px(10), px(10), px(55), px(24));
  m_countBox->setObjectName("7011");
  // At most nine digits, so the text always fits an int when toInt reads it, and adding a step
  // cannot overflow.
  m_countBox->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), m_countBox));
  auto* up = new QToolButton(this);
  up->setObjectName("7012up");
  up->setArrowType(Qt::UpArrow);
  up->setGeometry(px(65), px(10), px(16), px(12));
  auto* down = new QToolButton(this);
  down->setObjectName("7012down");
  down->setArrowType(Qt::DownArrow);
  down->setGeometry(px(65), px(22), px(16), px(12));
  connect(up, &QToolButton::clicked, this, [this] { StepCount(1); });
  connect(down, &QToolButton::clicked, this, [this] { StepCount(-1); });
  m_unitBox = new QComboBox(this);
  m_unitBox->setGeometry(px(91), px(10), px(71), px(24));
  m_unitBox->setObjectName("7013");
  for (const char* item : kCycleUnitBoxItems) m_unitBox->addItem(QString::fromUtf8(item));
  auto* add = new QPushButton("添加", this);
  add->setObjectName("7015");
  add->setGeometry(px(172), px(10), px(71), px(24));
  auto* manage = new QPushButton("管理", this);
  manage->setObjectName("7014");
  manage->setGeometry(px(253), px(10), px(71), px(24));
  connect(add, &QPushButton::clicked, this, [this] { OnAddCycle(); });
  connect(manage, &QPushButton::clicked, this, [this] { OnManageCycles(); });

  for (std::size_t k = 0; k < kStandardCycles.size(); ++k)
    m_standardButtons.push_back(MakeCycleButton(kStandardCycles[k], static_cast<int>(k), kStandardCycleFirstId + static_cast<int>(k)));
  m_customCycles = Cycle_SplitStored(ReadStoredCycles());
  RebuildCustomButtons();

  // The signal is connected only afterwards, so the first range and start count are set by the
  // direct call, and just once.
  m_unitBox->setCurrentIndex(1);
  OnUnitChange();
  connect(m_unitBox, &QComboBox::currentIndexChanged, this, [this] { OnUnitChange(); });
  if (mainWindow) move(mainWindow->geometry().center() - rect().center());
}

std::vector<QPushButton*> CCustomAnalysisCycleDlg::CycleButtons() const {
  std::vector<QPushButton*> all = m_standardButtons;
  all.insert(all.end(), m_customButtons.begin(), m_customButtons.end());
  return all;
}

// Used for both kinds of button; slot decides the place and id the object name. The lower edge is
// top + height because QRect::bottom() is one pixel less: at scale 1 the box gives 34, not 33.
QPushButton* CCustomAnalysisCycleDlg::MakeCycleButton(const std::string& text, int slot, int id) {
  const QRect box = m_countBox->geometry();  // the up-down control stands to its right
  const CycleSlotRect r = Cycle_SlotRect(slot, box.left(), box.top() + box.height(), m_dScale);
  auto* button = new QPushButton(QString::fromStdString(text), this);
  button->setObjectName(QString::number(id));
  button->setGeometry(r.left, r.top, r.width, r.height);
  // A child added while the dialog is already visible stays hidden until it is shown explicitly.
  button->show();
  connect(button, &QPushButton::clicked, this, [this, button] { OnCycleButton(button->text()); });
  return button;
}

// Slots and ids follow the position in m_customCycles, so after a reorder or deletion all custom
// buttons are made anew. Deleting a button also removes it from the dialog and drops its
// connection.
void CCustomAnalysisCycleDlg::RebuildCustomButtons() {
  for (QPushButton* b : m_customButtons) delete b;
  m_customButtons.clear();
  for (std::size_t j = 0; j < m_customCycles.size(); ++j)
    m_customButtons.push_back(MakeCycleButton(m_customCycles[j], 12 + static_cast<int>(j), kCustomCycleFirstId + static_cast<int>(j)));
  // Five custom cycles at scale 1 take two rows: 151 + 2 x 33 + 8 = 225.
  setFixedHeight(Cycle_DialogHeight(m_nTemplateHeight, static_cast<int>(m_customCycles.size()), m_dScale));
}

// Choosing a unit overwrites whatever count was typed with the start value of the new range.
void CCustomAnalysisCycleDlg::OnUnitChange() {
  const int index = m_unitBox->currentIndex();
  if (index < 0) return;
  m_countRange = Cycle_CountRange(index);
  m_countBox->setText(QString::number(m_countRange.start));
}

// An empty box counts as 0. With minutes chosen, a step up then gives 1, and a step down gives -1,
// which is clamped to 1.
void CCustomAnalysisCycleDlg::StepCount(int direction) {
  const int value = m_countBox->text().toInt() + direction * m_countRange.step;
  m_countBox->setText(QString::number(std::clamp(value, m_countRange.minimum, m_countRange.maximum)));
}

void CCustomAnalysisCycleDlg::OnAddCycle() {
  const CycleAddResult result = Cycle_AddCustom(m_customCycles, m_unitBox->currentIndex(), m_countBox->text().toInt());
  if (!result.message.empty()) Prompt_MessageBox(this, result.message, "设置K线周期");
  if (result.kind != CycleAddResult::kAdded) return;
  // The list already holds the new text, so n is its index: as the fourth custom cycle it has n =
  // 3, slot 15 and id 5115. Existing buttons keep their places, so no rebuild is needed.
  const int n = static_cast<int>(m_customCycles.size()) - 1;
  m_customButtons.push_back(MakeCycleButton(result.text, 12 + n, kCustomCycleFirstId + n));
  setFixedHeight(Cycle_DialogHeight(m_nTemplateHeight, n + 1, m_dScale));
  SaveCustomCycles();
}

void CCustomAnalysisCycleDlg::OnManageCycles() {
  CAdminCustomCycleDlg admin(m_customCycles, this);
  if (admin.exec() != QDialog::Accepted) return;
  m_customCycles.clear();
  for (const std::string& text : admin.List())
    if (!text.empty() && text != "/") m_customCycles.push_back(text);
  RebuildCustomButtons();
  SaveCustomCycles();
}

// The caption is the only source of the pair, so button texts must stay in the form Cycle_Parse
// accepts; otherwise the click sends nothing.
void CCustomAnalysisCycleDlg::OnCycleButton(const QString& caption) {
  if (caption.isEmpty()) return;
  const std::optional<CycleChoice> choice = Cycle_Parse(caption.toStdString());
  if (!choice || !parentWidget()) return;
  WindowBus::Instance().Send(parentWidget(), WindowMessage(WND_NOTIFY, 1, {}, *choice));
}

bool CCustomAnalysisCycleDlg::SaveCustomCycles() {
  const std::string userId = CFuturesInstrumentInfo::GetUserId();
  const std::string path = UI_GetUserSettingFile(kCycleFileIndex);
  if (path.empty()) {
    Log_DefaultText("CCustomAnalysisCycleDlg", "自定义周期未保存: 没有登录的用户");
    return false;
  }
  std::string stored;
  CCycleFileToJson file;
  // The load comes before the assignment because it fills stored with the old text. Its result is
  // ignored, so a failed load alone does not end the save.
  file.LoadFile(CustomCycleKeyTable, path, &stored);
  stored = Cycle_JoinStored(m_customCycles);
  if (!file.SaveData()) {
    Log_DefaultText("CCustomAnalysisCycleDlg", "自定义周期未保存: " + path);
    return false;
  }
  File_SetConfigModify(userId, "High_CustomCycle");
  return true;
}

// Replaces QDialog's handling, so Esc and the window's close button save and hide without
// finishing the dialog. It hides even when the save fails.
void CCustomAnalysisCycleDlg::reject() {
  SaveCustomCycles();
  hide();
}

CAdminCustomCycleDlg::CAdminCustomCycleDlg(std::vector<std::string> cycles, QWidget* parent)
    : QDialog(parent), m_list(std::move(cycles)) {
  setWindowTitle("管理自定义周期");
  setFixedSize(260, 230);
  m_listBox = new QListWidget(this);
  m_listBox->setGeometry(10, 10, 150, 210);
  for (const std::string& text : m_list) m_listBox->addItem(QString::fromStdString(text));
  if (m_listBox->count() > 0) m_listBox->setCurrentRow(0);
  auto* picture = new QLabel(this);
  picture->setGeometry(180, 10, 60, 50);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(CandlePicture());
  const struct { const char* text; int id; void (CAdminCustomCycleDlg::*slot)(); } buttons[] = {
      {"上移", 7003, &CAdminCustomCycleDlg::OnMoveUp},
      {"下移", 7002, &CAdminCustomCycleDlg::OnMoveDown},
      {"删除", 7004, &CAdminCustomCycleDlg::OnDelete},
      {"确定", 7005, &CAdminCustomCycleDlg::OnConfirm},
  };
  int top = 80;
  for (const auto& b : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(b.text), this);
    button->setObjectName(QString::number(b.id));
    button->setGeometry(175, top, 75, 26);
    connect(button, &QPushButton::clicked, this, b.slot);
    top += 35;
  }
}

// takeItem hands the item over without deleting it, so the same item is put back. The selection
// moves along, so repeated clicks carry one cycle further up.
void CAdminCustomCycleDlg::OnMoveUp() {
  const int row = m_listBox->currentRow();
  if (row <= 0) return;
  m_listBox->insertItem(row - 1, m_listBox->takeItem(row));
  m_listBox->setCurrentRow(row - 1);
}

void CAdminCustomCycleDlg::OnMoveDown() {
  const int row = m_listBox->currentRow();
  if (row < 0 || row + 1 >= m_listBox->count()) return;
  // After the removal the next item has slid into row, so row + 1 lies behind it: A, B, C with A
  // chosen becomes B, C and then B, A, C.
  m_listBox->insertItem(row + 1, m_listBox->takeItem(row));
  m_listBox->setCurrentRow(row + 1);
}

void CAdminCustomCycleDlg::OnDelete() {
  const int row = m_listBox->currentRow();
  if (row < 0) return;
  // The list box gives up ownership in takeItem, so the item must be deleted here.
  delete m_listBox->takeItem(row);
  // The following item takes over the selection. After deleting the last row nothing is selected,
  // and the move and delete buttons do nothing until a row is chosen.
  if (row < m_listBox->count()) m_listBox->setCurrentRow(row);
  else m_listBox->setCurrentRow(-1);
}

// Until here the edits exist only in the list box; m_list is rebuilt from its rows before accept()
// ends exec(), so the caller reads the final order.
void CAdminCustomCycleDlg::OnConfirm() {
  m_list.clear();
  for (int i = 0; i < m_listBox->count(); ++i) m_list.push_back(m_listBox->item(i)->text().toStdString());
  accept();
}
