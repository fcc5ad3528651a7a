/*
 * Implements a set of small independent widgets: a filtered edit field, a tab control that relays
 * messages, a coloured label, a link, a table, a list box and a tree. The edit field tests a key
 * before it acts and tests the resulting text again through a validator. The label and the link
 * store their look, ask for a repaint and draw through a Canvas from paintEvent. The tab control
 * talks to its parent over WindowBus and has to detach before it is destroyed.
 */
#include "controls/small_controls.h"

#include <QEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QValidator>

#include "canvas/qt_canvas.h"
#include "foundation/install.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

// --- CReEdit ---

// Every change of the field (typing, pasting, dropping, input methods) is
// held to the typing rule against the text before it.
class ReEditValidator : public QValidator {
 public:
  explicit ReEditValidator(CReEdit* edit) : QValidator(edit), m_edit(edit) {}
  // There is no Intermediate state: the line edit drops an edit that is Invalid and keeps the text
  // it had. The rule compares the old text with the new one, so m_strLastText must still hold the
  // text before the edit.
  State validate(QString& input, int&) const override {
    return ReEdit_EditPasses(m_edit->m_strLastText, input.toStdString()) ? Acceptable : Invalid;
  }

 private:
  // The field is also the validator's QObject parent, so it owns the validator and this pointer
  // needs no cleanup.
  CReEdit* m_edit;
};

CReEdit::CReEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new ReEditValidator(this));
  // textChanged comes after a change has been taken, from typing or from setText, so the stored
  // text is ready as the "before" of the next edit.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_strLastText = text.toStdString(); });
}

namespace {

EditKey EditKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  // Qt gives digits on the numeric pad the same key codes with an extra modifier, so this range
  // covers both.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return EditKey::Digit;
  switch (key) {
    case Qt::Key_Backspace: return EditKey::Backspace;
    case Qt::Key_Delete: return EditKey::Delete;
    case Qt::Key_Left: return EditKey::Left;
    case Qt::Key_Right: return EditKey::Right;
    case Qt::Key_Up: return EditKey::Up;
    case Qt::Key_Down: return EditKey::Down;
    case Qt::Key_Period: return EditKey::DecimalPoint;
    default: break;
  }
  return EditKey::Other;
}

// The rule sees the text as it stands before the key acts, and whether Ctrl is down, which lets it
// treat shortcuts apart from typing.
bool Passes(const QKeyEvent& event, const QString& text) {
  return ReEdit_KeyPasses(EditKeyOf(event), event.modifiers().testFlag(Qt::ControlModifier), text.toStdString());
}

}  // namespace

bool CReEdit::event(QEvent* e) {
  // Tab and Backtab are keys like the others: they do not move the focus.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // QWidget::event handles Tab before keyPressEvent gets a chance, so a refused key has to be
    // stopped here.
    if (!Passes(*key, text())) {
      key->accept();
      return true;
    }
  }
  return QLineEdit::event(e);
}

void CReEdit::keyPressEvent(QKeyEvent* event) {
  // Repeats the test made in event() for calls that arrive at this handler directly.
  if (!Passes(*event, text())) {
    event->accept();  // swallowed: no character, no default button
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// --- CMFCTabCtrlEx ---

CMFCTabCtrlEx::CMFCTabCtrlEx(QWidget* parent) : QTabWidget(parent) {
  // Passes notifications with codes 8 to 11 on to the parent unchanged and ignores the rest. The
  // parent's result is dropped: the sender gets 0.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& message) -> std::intptr_t {
    if (message.message == WND_NOTIFY && message.code >= 8 && message.code <= 11 && parentWidget() != nullptr) {
      WindowBus::Instance().Send(parentWidget(), message);
    }
    return 0;
  });
}

// The handler captured this, so the bus must let go of it before the object is gone.
CMFCTabCtrlEx::~CMFCTabCtrlEx() { WindowBus::Instance().Detach(this); }

void CMFCTabCtrlEx::OnCommand(int id) {
  // Ids 1 to 30 are relayed as notification code 7 with the id as the last value; 0 or 31 is
  // dropped.
  if (id < 1 || id > 30 || parentWidget() == nullptr) return;
  WindowBus::Instance().Send(parentWidget(), WindowMessage{WND_NOTIFY, 7, "", static_cast<std::intptr_t>(id)});
}

// --- CStaticEx_2 ---

CStaticEx_2::CStaticEx_2(QWidget* parent) : QWidget(parent), m_font(gdi::Font::Point(90, "微软雅黑")) {
  // Qt then skips erasing the background. This holds because DrawItem fills the whole widget
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CStaticEx_2::SetStyle(const std::string& text, unsigned alignment, int fontSize, gdi::COLORREF textColor,
                           gdi::COLORREF background) {
  m_strText = text;
  m_nAlign = alignment;
  m_nFontSize = fontSize;
  m_clrText = textColor;
  m_clrBk = background;
  // The size is in tenths of a point, so 120 means 12 points, scaled for the vertical resolution
  // of this widget's screen.
  m_font = gdi::Font::Point(fontSize, "微软雅黑", logicalDpiY());
  Invalidate();
}

void CStaticEx_2::SetText(const std::string& text) {
  if (text == m_strText) return;
  m_strText = text;
  Invalidate();
}

void CStaticEx_2::SetTextAndColor(const std::string& text, gdi::COLORREF textColor) {
  if (text == m_strText) return;
  m_strText = text;
  m_clrText = textColor;
  Invalidate();
}

void CStaticEx_2::Invalidate() { update(); }

void CStaticEx_2::DrawItem(gdi::Canvas& canvas) {
  const gdi::RECT item{0, 0, width(), height()};
  canvas.FillSolidRect(item, m_clrBk);
  canvas.SelectFont(m_font);
  canvas.SetBkMode(gdi::TRANSPARENT);
  canvas.SetTextColor(m_clrText);
  // m_nAlign supplies the horizontal placement; DT_VCENTER takes effect only together with
  // DT_SINGLELINE.
  canvas.DrawText(m_strText, item, m_nAlign | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
}

void CStaticEx_2::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  DrawItem(canvas);
}

// --- CHyperLink ---

CHyperLink::CHyperLink(QWidget* parent)
    : QWidget(parent),
      m_font(gdi::Font::Point(100, "微软雅黑")),
      m_opener([](const std::string& address) { return File_ShellOpen(address, ""); }) {}

void CHyperLink::SetWindowText(const std::string& text) {
  m_strText = text;
  update();
}

void CHyperLink::SetColors(gdi::COLORREF hover, gdi::COLORREF normal, gdi::COLORREF background) {
  m_clrHover = hover;
  m_clrNormal = normal;
  m_clrBk = background;
  update();
}

void CHyperLink::SetLinkFont(const gdi::Font& font) {
  m_font = font;
  update();
}

// Fits the width to the text plus 5 pixels and keeps the height. Setting the text or the font does
// not do this, so it must be called after them.
void CHyperLink::PositionWindow() {
  const gdi::SIZE text = UI_GetTextExtent(m_strText, m_font, this);
  resize(text.cx + 5, height());
}

void CHyperLink::UpdateCursor() {
  if (m_bHover && !m_bNoHand) {
    setCursor(Qt::PointingHandCursor);
  } else {
    // Goes back to the parent's cursor instead of forcing an arrow.
    unsetCursor();
  }
}

void CHyperLink::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (!m_bHover) {
    m_bHover = true;
    UpdateCursor();
    update();
  }
}

void CHyperLink::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  m_bHover = false;
  UpdateCursor();
  update();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) OnClick();
}

void CHyperLink::OnClick() {
  // A link without an address of its own uses its text. The click function runs afterwards even if
  // nothing was opened, so it also serves links that are no web address.
  if (m_strAddress.empty()) m_strAddress = m_strText;
  if (!m_strAddress.empty()) OpenAddress();
  if (m_clickFunc) m_clickFunc();
}

void CHyperLink::OpenAddress() {
  // Text that is not a web address stops here silently and never reaches the opener.
  if (!HyperLink_IsWebAddress(m_strAddress) || !m_opener) return;
  const int result = m_opener(m_strAddress);
  if (result < 32) Prompt_MessageBox(this, HyperLink_OpenErrorText(result), "", MB_OK);
}

void CHyperLink::DrawItem(gdi::Canvas& canvas) {
  canvas.SelectFont(m_font);
  canvas.SetTextColor(m_bHover ? m_clrHover : m_clrNormal);
  canvas.SetBkMode(gdi::TRANSPARENT);
  // kNoColor leaves the background alone, so what lies behind the link shows through.
  if (m_clrBk != kNoColor) canvas.FillSolidRect(gdi::RECT{0, 0, width(), height()}, m_clrBk);
  const gdi::SIZE text = canvas.GetTextExtent(m_strText);
  // Centres the text vertically: a height of 30 and a text height of 16 give y = 7.
  canvas.TextOut(0, (height() - text.cy) / 2, m_strText);
}

void CHyperLink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  DrawItem(canvas);
}

// --- CListCtrl2 ---

CListCtrl2::CListCtrl2(QWidget* parent) : CReportList(parent) {
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
}

Qt::Alignment CListCtrl2::Alignment() const {
  switch (m_nFormat) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignCenter;
    default: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Titles, widths and format have to be set beforehand, as the columns are made from their present
// values.
void CListCtrl2::InitColumns() { SetColumns(m_vecTitles, m_vecWidths, Alignment()); }

int CListCtrl2::SetRows(const std::vector<Row>& rows) {
  // An empty vector leaves the rows on show as they are. The result is 0 in either case.
  if (rows.empty()) return 0;
  // Painting is held back so that the table is redrawn once and not for each row.
  setUpdatesEnabled(false);
  setRowCount(0);
  for (std::size_t i = 0; i < rows.size(); ++i) PutRow(static_cast<int>(i), rows[i], Alignment());
  setUpdatesEnabled(true);
  return 0;
}

void CListCtrl2::InsertTopRow(const Row& row) { PutRow(0, row, Alignment()); }

// --- CMyListBox ---

CMyListBox::CMyListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CMyListBox::SwapItems(int a, int b) {
  // The range test makes a move past either end harmless: moving row 0 up passes b = -1 and does
  // nothing. With several rows selected nothing moves either.
  if (selectedItems().size() > 1 || a < 0 || b < 0 || a >= count() || b >= count()) return;
  const QString textA = item(a)->text();
  const QString textB = item(b)->text();
  item(a)->setText(textB);
  item(b)->setText(textA);
  clearSelection();
  // The selection follows the moved text: swapping rows 1 and 2 of x, y, z gives x, z, y with y
  // still selected in row 2.
  setCurrentRow(b, QItemSelectionModel::ClearAndSelect);
}

void CMyListBox::GetAllItems(std::vector<std::string>& items) const {
  items.clear();
  for (int i = 0; i < count(); ++i) items.push_back(item(i)->text().toStdString());
}

void CMyListBox::SetAllItems(const std::vector<std::string>& items) {
  clear();
  for (const std::string& text : items) addItem(QString::fromStdString(text));
}

void CMyListBox::SelectAll() {
  setUpdatesEnabled(false);
  for (int i = 0; i < count(); ++i) item(i)->setSelected(true);
  setUpdatesEnabled(true);
}

// --- CMyTreeCtrl ---

namespace {

// A selected item of a tree without the focus stays visible: white on blue.
class KeepSelectionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* view = qobject_cast<const QWidget*>(parent());
    // The delegate's parent is the tree. With the focus, or when disabled, the tree keeps its
    // ordinary colours.
    if (view == nullptr || !view->isEnabled() || view->hasFocus()) return;
    if (!(option->state & QStyle::State_Selected)) return;
    // Both groups are set because the tree can lack the focus in an active window as well as in an
    // inactive one.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      option->palette.setColor(group, QPalette::Highlight, QColor(51, 153, 255));
      option->palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
  }
};

}  // namespace

CMyTreeCtrl::CMyTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  // The tree does not take ownership through setItemDelegate; passing this as parent does that,
  // and the delegate also finds its view that way.
  setItemDelegate(new KeepSelectionDelegate(this));
  setHeaderHidden(true);
}

// Searches depth first by the text of column 0: the item, its subtree, then its later siblings.
// With A holding a1 and a2, followed by B, a search from A visits A, a1, a2, B, while one from a1
// visits a1 and a2 and does not climb to B. A null start gives null.
QTreeWidgetItem* CMyTreeCtrl::FindItem(QTreeWidgetItem* start, const std::string& text) const {
  for (QTreeWidgetItem* item = start; item != nullptr;) {
    if (item->text(0).toStdString() == text) return item;
    if (item->childCount() > 0) {
      if (QTreeWidgetItem* found = FindItem(item->child(0), text)) return found;
    }
    QTreeWidgetItem* parent = item->parent();
    // An index past the last sibling yields null, which ends the loop.
    item = parent != nullptr ? parent->child(parent->indexOfChild(item) + 1)
                             : topLevelItem(indexOfTopLevelItem(item) + 1);
  }
  return nullptr;
}
