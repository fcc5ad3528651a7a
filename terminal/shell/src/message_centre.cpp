/*
 * Shows the program's messages in a modeless window and brings it up when a key message arrives. A
 * timer calls Refresh, which takes new rows from the feed into the list, follows the stored popup
 * setting and shows the window if the feed reports a key message. The list items carry the full
 * lines, and the copy menu reads them back from there. Escape and Enter are held back both in the
 * dialog and in its children.
 */
#include "shell/message_centre.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "controls/small_controls.h"
#include "foundation/messagelog.h"
#include "settings/messagecentre.h"
#include "shell/startup.h"

namespace {

constexpr int kListLeft = 10, kListTop = 40;
constexpr int kButtonWidth = 80, kButtonHeight = 26;

// Only key presses count; releases pass through. Key_Return is the main key and Key_Enter the one
// on the number pad, so both are needed.
bool IsSwallowedKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The list shows a message without its line end; the item keeps the whole line.
QString Shown(const std::string& line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return QString::fromStdString(text);
}

}  // namespace

CDlgMessageCentre::CDlgMessageCentre(QWidget* parent, MessagePublicClass& log, int refreshMs)
    : QDialog(parent), m_feed(log) {
  OnInitDialog(refreshMs);
}

CDlgMessageCentre::CDlgMessageCentre(QWidget* parent) : CDlgMessageCentre(parent, MessagePublicClass_Instance()) {}

CDlgMessageCentre::~CDlgMessageCentre() = default;

void CDlgMessageCentre::OnInitDialog(int refreshMs) {
  setObjectName("CDlgMessageCentre");
  setWindowTitle("消息中心");
  setModal(false);
  setMinimumSize(MessageCentreFeed::kMinWidth, MessageCentreFeed::kMinHeight);
  setMaximumSize(MessageCentreFeed::kMaxWidth, MessageCentreFeed::kMaxHeight);

  m_checkAutoPopup = new QCheckBox("有关键消息时自动弹出", this);
  m_btnReadAll = new QPushButton("全部已读", this);
  m_btnCancel = new QPushButton("取消", this);
  m_btnReadAll->setDefault(true);
  connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);  // the base cancel: hidden
  connect(m_btnReadAll, &QPushButton::clicked, this, [this] { OnReadAll(); });
  m_bAutoPopup = MsgCentre_IsPopupOn();
  m_checkAutoPopup->setChecked(m_bAutoPopup);
  // Connected after the box has got its first state, so opening the window does not write the
  // setting back.
  connect(m_checkAutoPopup, &QCheckBox::toggled, this, [this](bool checked) { OnAutoPopup(checked); });

  const CustomBrandInfo& brand = UI_CustomBrandInfo();
  if (brand.bCustomBrand && !brand.strIconPath.empty()) setWindowIcon(QIcon(QString::fromStdString(brand.strIconPath)));

  m_listMessages = new CListCtrl2(this);
  m_listMessages->setObjectName("m_listMessages");
  m_listMessages->m_vecTitles = {"消息"};
  m_listMessages->m_vecWidths = {435};
  m_listMessages->InitColumns();
  m_listMessages->verticalHeader()->setDefaultSectionSize(22);
  m_listMessages->setWordWrap(false);
  m_listMessages->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_listMessages, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { OnRClickList(pos); });
  // A key press goes to the child with the focus first, so the dialog's own keyPressEvent would
  // come too late to keep Enter from a button.
  for (QWidget* child : {static_cast<QWidget*>(m_checkAutoPopup), static_cast<QWidget*>(m_btnReadAll),
                         static_cast<QWidget*>(m_btnCancel), static_cast<QWidget*>(m_listMessages)})
    child->installEventFilter(this);
  // Filled once straight away; otherwise the list would stay empty until the first timer tick.
  // This can already show the window.
  Refresh();

  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, [this] { Refresh(); });
  m_timer->start(refreshMs);

  setGeometry(0, 0, 500, 350);
  // Qt holds back the resize event of a hidden window until it is shown, so the children are
  // placed here explicitly.
  LayOut();
}

void CDlgMessageCentre::Refresh() {
  if (m_feed.CollectNewMessages() > 0) {
    for (const MessageCentreFeed::Row& row : m_feed.NewRows()) {
      const std::string& line = row.empty() ? std::string() : row.front();
      // Each row goes in at the top, so the last of the new rows ends up first in the list.
      m_listMessages->InsertTopRow({Shown(line).toStdString()});
      if (QTableWidgetItem* item = m_listMessages->item(0, 0)) {
        // The full line, line end included, is kept beside the shown text; MessageTexts and the
        // copy actions rely on it.
        item->setData(Qt::UserRole, QString::fromStdString(line));
        item->setToolTip(item->text());
      }
    }
  }
  // The user's setting as it is now (also when changed outside this window).
  if (const bool on = MsgCentre_IsPopupOn(); on != m_bAutoPopup) {
    m_bAutoPopup = on;
    // Without the blocker, setChecked would emit toggled and OnAutoPopup would store the setting
    // that was just read.
    const QSignalBlocker quiet(m_checkAutoPopup);
    m_checkAutoPopup->setChecked(on);
  }
  if (m_feed.TakeKeyMessage(m_bAutoPopup)) show();
}

// Refresh comes first so that waiting messages reach the list. It may show the window, so hide has
// to be last. Marking all as read also takes a pending key message, which would otherwise open the
// window again at the next tick.
void CDlgMessageCentre::OnReadAll() {
  Refresh();
  m_feed.MarkAllRead();
  hide();
}

std::vector<std::string> CDlgMessageCentre::MessageTexts() const {
  std::vector<std::string> texts;
  for (int r = 0; r < m_listMessages->rowCount(); ++r) {
    const QTableWidgetItem* item = m_listMessages->item(r, 0);
    // A missing item gives an empty string, which keeps the index equal to the row number, as the
    // copy action needs.
    texts.push_back(item ? item->data(Qt::UserRole).toString().toStdString() : std::string());
  }
  return texts;
}

void CDlgMessageCentre::OnAutoPopup(bool checked) {
  m_bAutoPopup = checked;
  MsgCentre_SetPopup(checked);
}

// A click beside the rows opens no menu. An earlier menu is closed first, so one at most is open,
// and each menu deletes itself on closing.
void CDlgMessageCentre::OnRClickList(const QPoint& pos) {
  const QTableWidgetItem* clicked = m_listMessages->itemAt(pos);
  if (!clicked) return;
  const int row = clicked->row();
  if (m_menu) m_menu->close();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto copy = [](const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); };
  menu->addAction("复制消息", this, [this, row, copy] {
    const std::vector<std::string> texts = MessageTexts();
    // The texts are read when the action is chosen, not when the menu opens, so the row is checked
    // against the list as it is then.
    if (row < static_cast<int>(texts.size())) copy(texts[static_cast<std::size_t>(row)]);
  });
  menu->addAction("复制消息[所有]", this, [this, copy] { copy(MessageCentreFeed::CopyText(MessageTexts())); });
  m_menu = menu;
  // The position is in the viewport's coordinates, as itemAt expects, so it must be mapped from
  // the viewport and not from the list.
  menu->popup(m_listMessages->viewport()->mapToGlobal(pos));
}

// At 500 by 350 the list is 480 by 300 with a column of 470, and the two buttons start at 322 and
// 410, eight pixels apart.
void CDlgMessageCentre::LayOut() {
  const int cx = width(), cy = height();
  m_checkAutoPopup->setGeometry(kListLeft, 8, 220, kButtonHeight);
  m_btnCancel->setGeometry(cx - kListLeft - kButtonWidth, 7, kButtonWidth, kButtonHeight);
  m_btnReadAll->setGeometry(cx - kListLeft - 2 * kButtonWidth - 8, 7, kButtonWidth, kButtonHeight);
  if (m_listMessages) {
    m_listMessages->setGeometry(kListLeft, kListTop, cx - 20, cy - 50);
    // The one column spans the list at every size, so long messages use the room.
    m_listMessages->setColumnWidth(0, cx - 30);
  }
}

void CDlgMessageCentre::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void CDlgMessageCentre::keyPressEvent(QKeyEvent* event) {
  // Escape and Enter neither close the window nor press a button.
  if (IsSwallowedKey(event)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool CDlgMessageCentre::eventFilter(QObject* watched, QEvent* event) {
  // Returning true ends the event here; the child never sees it.
  if (IsSwallowedKey(event)) return true;
  return QDialog::eventFilter(watched, event);
}
