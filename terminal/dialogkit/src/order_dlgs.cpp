// The order dialogs and the arbitrage picker: see order_dlgs.h.
#include "dialogkit/order_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>

#include "canvas/canvas.h"
#include "dialogkit/select_price_dlg.h"
#include "foundation/text.h"
#include "ui/prompt.h"

namespace {

// Builds three dialogs with fixed geometry and moves their field values into the order checks and
// the arbitrage catalogue. The two order dialogs share one path: the constructor sets defaults,
// then the values of an edited order; a timer polls closeQuery; confirming collects the fields,
// runs the check and passes an accepted request to the submit callback. The profit and loss dialog
// keeps price and figures per tab in m_state. The arbitrage picker submits nothing: it derives
// rows from the clicked products and leaves the chosen codes in m_result before it accepts.
constexpr unsigned kWarn = MB_OK | MB_ICONEXCLAMATION;
constexpr const char* kHint = "温馨提示";

QFont DialogFont(const std::string& face, int points) {
  // An empty face name falls back to 微软雅黑, and either name goes through the font mapping.
  QFont font(QString::fromStdString(gdi::MapFontFace(face.empty() ? "微软雅黑" : face)));
  font.setPointSize(points);
  return font;
}

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w = 70) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, 24);
  return label;
}

QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items, int x, int y,
                 int w = 110) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const char* item : items) box->addItem(item);
  box->setGeometry(x, y, w, 24);
  return box;
}

// Two small arrow buttons right of an edit; `step` gets +1 or -1.
void SpinButtons(QWidget* parent, QLineEdit* edit, const char* name, std::function<void(int)> step) {
  // The buttons are placed from the edit's geometry at this moment, so the edit must have its
  // final position before this call. An edit 24 high gets two buttons of 12 each.
  const QRect r = edit->geometry();
  for (int i = 0; i < 2; ++i) {
    auto* b = new QToolButton(parent);
    // These names are also used in code: CProfitLossOrderDlg::OnTab finds the drawdown arrows by
    // them.
    b->setObjectName(QString(name) + (i == 0 ? "Up" : "Down"));
    b->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setGeometry(r.right() + 1, r.top() + i * (r.height() / 2), 16, r.height() / 2);
    QObject::connect(b, &QToolButton::clicked, parent, [step, i] { step(i == 0 ? 1 : -1); });
  }
}

void CentreOnScreen(QWidget& w) {
  // Uses the current size of the dialog, so it has to come after resize.
  if (const QScreen* s = w.screen()) w.move(s->availableGeometry().center() - QPoint(w.width() / 2, w.height() / 2));
}

QColor ToQColor(unsigned c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

}  // namespace

// ---- OrderNumberEdit ---------------------------------------------------------------------

OrderNumberEdit::OrderNumberEdit(const char* name, bool decimals, QWidget* parent)
    : QLineEdit(parent), m_decimals(decimals) {
  setObjectName(name);
  connect(this, &QLineEdit::textChanged, this, [this] {
    // A text set by the program makes the next key replace it as a whole. m_typing is up while the
    // base class handles a key, so ordinary typing does not count as such a change.
    if (!m_typing) m_fresh = true;
  });
}

void OrderNumberEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  selectAll();
  // A mouse click that gives the focus goes on to place the cursor, which drops the selection made
  // above. This mark lets the first key select everything again.
  m_fresh = true;
}

void OrderNumberEdit::keyPressEvent(QKeyEvent* event) {
  const QString t = event->text();
  const bool printable = t.size() == 1 && t[0].isPrint();
  if (printable && m_fresh) selectAll();
  // Any key ends the fresh state, an arrow key included, so a user who first moves the cursor
  // edits the text instead of replacing it.
  m_fresh = false;
  if (printable) {
    const QChar c = t[0];
    // The text that remains once the key has replaced the selection, and the one the rules are
    // tested on. With "12.5" fully selected it is empty, so a point is refused; with "12" and no
    // selection a point is accepted.
    const QString kept = hasSelectedText() ? text().remove(selectionStart(), selectedText().size()) : text();
    const bool point = c == '.' && m_decimals && !kept.isEmpty() && !kept.contains('.') &&
                       Order_IsNumberText(kept.toStdString());
    if (!c.isDigit() && !point) return;  // swallowed
    if (c.isDigit() && !Order_IsNumberText(kept.toStdString())) clear();  // a price word gives way to digits
  }
  m_typing = true;
  QLineEdit::keyPressEvent(event);
  m_typing = false;
}

// ---- CConditionOrderDlg ------------------------------------------------------------------

CConditionOrderDlg::CConditionOrderDlg(const ConditionOrderParam& param, const InstrumentDetailInfo& info,
                                       QWidget* parent)
    : QDialog(parent), m_param(param), m_info(info) {
  setObjectName("CConditionOrderDlg");
  setWindowTitle(param.nModify ? "修改条件单" : "设置条件单");
  setFont(DialogFont(param.strFontName, 10));
  resize(470, 400);
  Label(this, "合约：", 22, 14, 50);
  auto* code = Label(this, param.strCode.c_str(), 72, 14, 150);
  code->setObjectName("CondCode");
  code->setStyleSheet("background: rgb(245,245,245);");
  Label(this, "条件：", 22, 50, 50);
  Label(this, "最新价", 72, 50, 50);
  m_op = Combo(this, "CondOp", {">=", "<="}, 126, 50, 60);
  m_price = new OrderNumberEdit("CondPrice", true, this);
  m_price->setGeometry(192, 50, 90, 24);
  m_band = new QCheckBox("附加条件", this);
  m_band->setObjectName("CondBand");
  m_band->setGeometry(22, 84, 100, 24);
  m_bandOp = Combo(this, "CondBandOp", {">=", "<="}, 126, 84, 60);
  m_bandOp->setCurrentIndex(1);
  m_bandPrice = new OrderNumberEdit("CondBandPrice", true, this);
  m_bandPrice->setGeometry(192, 84, 90, 24);
  Label(this, "订单：", 22, 118, 50);
  m_direction = Combo(this, "CondDirection", {"买入", "卖出"}, 72, 118, 70);
  m_offset = Combo(this, "CondOffset", {"开仓", "平仓", "反手"}, 148, 118, 70);
  m_orderPrice = new OrderNumberEdit("CondOrderPrice", true, this);
  m_orderPrice->setGeometry(224, 118, 90, 24);
  m_volume = new OrderNumberEdit("CondVolume", false, this);
  m_volume->setGeometry(336, 118, 60, 24);
  Label(this, "手", 416, 118, 20);
  Label(this, "时效：", 22, 152, 50);
  // Input reads these lists by index, not by text: entry 1 here means the current day only, and
  // entry 0 of the kind list means local. Reordering the entries changes the request.
  m_validity = Combo(this, "CondValidity", {"永久有效", "当前交易日有效"}, 72, 152, 140);
  Label(this, "类型：", 232, 152, 50);
  m_kind = Combo(this, "CondKind", {"本地条件单", "云端条件单"}, 282, 152, 120);
  // Disabled for the user, so it holds the first entry unless an edited order sets it below.
  m_kind->setEnabled(false);
  Label(this, "止损：", 22, 186, 50);
  m_stop = Combo(this, "CondStop",
                 {"不设置", "限价止损+限价止盈", "动态追踪", "限价止损", "限价止盈", "指定价格止损、止盈"}, 72, 186, 180);
  m_stop->setEnabled(false);
  m_stopLabel1 = Label(this, "止损价差", 22, 220, 70);
  m_stop1 = new OrderNumberEdit("CondStop1", false, this);
  m_stop1->setGeometry(92, 220, 80, 24);
  m_stopLabel2 = Label(this, "止盈价差", 212, 220, 70);
  m_stop2 = new OrderNumberEdit("CondStop2", false, this);
  m_stop2->setGeometry(282, 220, 80, 24);
  int y = 262;
  for (const char* note : {"1、云端服务器不保证成交", "2、当日有效条件单请提前手动确认账单", "3、暂不支持显示套利条件单"}) {
    Label(this, note, 22, y, 420)->setStyleSheet("color: rgb(120,120,120);");
    y += 22;
  }
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("CondOk");
  ok->setGeometry(120, 350, 100, 30);
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("CondCancel");
  cancel->setGeometry(250, 350, 100, 30);
  // Push buttons in a dialog are auto-default, and Enter on a focused one would click it. With
  // this off, Enter goes to keyPressEvent, which swallows it.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);

  SpinButtons(this, m_price, "CondPriceSpin", [this](int s) { Spin(m_price, s); });
  SpinButtons(this, m_bandPrice, "CondBandPriceSpin", [this](int s) { Spin(m_bandPrice, s); });
  // The order price has its own step because the field can hold a price word. The quote is asked
  // for at each click, so a word turns into the last price of that moment.
  SpinButtons(this, m_orderPrice, "CondOrderPriceSpin", [this](int s) {
    m_orderPrice->setText(QString::fromStdString(ConditionOrder_SpinOrderPrice(
        m_orderPrice->text().toStdString(), s, OrderDlg_Quote(m_param.strCode).close, m_info)));
  });
  SpinButtons(this, m_volume, "CondVolumeSpin", [this](int s) {
    // An empty field reads as 0 and ends at 1 for either arrow, since the volume is kept at 1 or
    // more.
    m_volume->setText(QString::number(ConditionOrder_SpinVolume(m_volume->text().toInt(), s)));
  });

  // Defaults, then the last price, then an edited order's values.
  const QString last = QString::fromStdString(Order_FormatPrice(OrderDlg_Quote(param.strCode).close, info));
  m_price->setText(last);
  m_bandPrice->setText(last);
  m_orderPrice->setText("对手价");
  m_volume->setText("1");
  if (param.nModify) {
    m_op->setCurrentIndex(param.strCondition == ">=" ? 0 : 1);
    m_price->setText(QString::fromStdString(Order_FormatPrice(param.dConditionPrice, info)));
    // An empty band condition marks an order without a band; the band fields then keep their
    // defaults and the box stays unticked.
    if (!param.strBandCondition.empty()) {
      m_band->setChecked(true);
      m_bandOp->setCurrentIndex(param.strBandCondition == ">=" ? 0 : 1);
      m_bandPrice->setText(QString::fromStdString(Order_FormatPrice(param.dBandPrice, info)));
    }
    m_direction->setCurrentIndex(param.strDirection == "买入" ? 0 : 1);
    m_offset->setCurrentIndex(param.strOffset == "开仓" ? 0 : param.strOffset == "平仓" ? 1 : 2);
    // The emptiness test is needed because Order_IsNumberText accepts an empty text, which would
    // otherwise show up as a zero price.
    const bool number = !param.strOrderPrice.empty() && Order_IsNumberText(param.strOrderPrice);
    m_orderPrice->setText(QString::fromStdString(
        number ? Order_FormatPrice(std::atof(param.strOrderPrice.c_str()), info) : param.strOrderPrice));
    m_volume->setText(QString::number(param.nVolume));
    m_validity->setCurrentIndex(param.bPermanent ? 0 : 1);
    m_kind->setCurrentIndex(param.bLocal ? 0 : 1);
  }
  const auto bandEnabled = [this] {
    m_bandOp->setEnabled(m_band->isChecked());
    m_bandPrice->setEnabled(m_band->isChecked());
  };
  // Run once by hand, since the tick of an edited order was set before the signal was connected.
  bandEnabled();
  connect(m_band, &QCheckBox::toggled, this, bandEnabled);
  connect(m_offset, &QComboBox::currentIndexChanged, this, [this] { OnOffsetChanged(); });
  connect(m_stop, &QComboBox::currentIndexChanged, this, [this](int type) { OnStopType(type); });
  // No index change has been signalled yet, so this first call is what hides the stop fields.
  OnStopType(0);

  // The price-type picker under the order-price field.
  m_orderPrice->installEventFilter(this);
  connect(ok, &QPushButton::clicked, this, [this] { OnConfirm(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  m_timer.callOnTimeout([this] {
    // A true answer from closeQuery ends the dialog as accepted although nothing was submitted
    // here, so an accepted result alone does not prove that an order went out.
    if (OrderDlg_Callbacks().closeQuery && OrderDlg_Callbacks().closeQuery(0)) return accept();
    if (m_picker && m_picker->isVisible()) {
      // The picker stays as long as the cursor is over it or over the field. Both rectangles are
      // in screen coordinates, like the cursor position, and the look every half second decides
      // when it goes.
      const QPoint at = QCursor::pos();
      const QRect field(m_orderPrice->mapToGlobal(QPoint(0, 0)), m_orderPrice->size());
      if (!m_picker->frameGeometry().contains(at) && !field.contains(at)) m_picker->hide();
    }
  });
  m_timer.start(500);
  CentreOnScreen(*this);
}

bool CConditionOrderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_orderPrice && event->type() == QEvent::MouseButtonPress) {
    // Built on the first press and kept for later ones, so the field is attached to it only once.
    if (!m_picker) {
      m_picker = new CSelectPriceDlg(this);
      SelectPrice_AttachField(this, m_orderPrice, m_picker);
    }
    // Placed anew on every press, because the dialog may have been moved since the last one.
    m_picker->move(m_orderPrice->mapToGlobal(QPoint(0, m_orderPrice->height())));
    m_picker->show();
  }
  // The press is not consumed, so the field still gets its cursor and focus.
  return QDialog::eventFilter(watched, event);
}

void CConditionOrderDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;  // Enter never closes
  // Esc still gets through to the base class, which rejects the dialog.
  QDialog::keyPressEvent(event);
}

void CConditionOrderDlg::Spin(QLineEdit* edit, int step) {
  // A text that is no number counts as 0, so an upward step from it gives one minimum change.
  edit->setText(QString::fromStdString(
      Order_FormatPrice(ConditionOrder_SpinPrice(edit->text().toDouble(), step, m_info), m_info)));
}

void CConditionOrderDlg::OnOffsetChanged() {
  // Decides only whether the stop fields can be used; which of them are visible is up to
  // OnStopType.
  const bool on = ConditionOrder_StopSectionEnabled(m_offset->currentText().toStdString());
  m_stop->setEnabled(on);
  m_stop1->setEnabled(on);
  m_stop2->setEnabled(on);
}

void CConditionOrderDlg::OnStopType(int type) {
  // Labels per stop type; the section stays on screen but does not reach the request.
  static const char* kLabels[6][2] = {{"", ""},           {"止损价差", "止盈价差"}, {"回撤价差", ""},
                                      {"止损价差", ""},   {"止盈价差", ""},         {"止损价格", "止盈价格"}};
  // A combo box reports -1 when nothing is selected, so the index is clamped before it reaches the
  // table.
  const int t = std::clamp(type, 0, 5);
  m_stopLabel1->setText(kLabels[t][0]);
  m_stopLabel2->setText(kLabels[t][1]);
  m_stopLabel1->setVisible(t != 0);
  m_stop1->setVisible(t != 0);
  // Types 1 and 5 are the rows of the table with two labels; the others need at most the first
  // field.
  m_stopLabel2->setVisible(t == 1 || t == 5);
  m_stop2->setVisible(t == 1 || t == 5);
}

ConditionOrderInput CConditionOrderDlg::Input() const {
  ConditionOrderInput in;
  in.condition = m_op->currentText().toStdString();
  in.conditionPrice = m_price->text().toDouble();
  in.band = m_band->isChecked();
  in.bandCondition = m_bandOp->currentText().toStdString();
  in.bandPrice = m_bandPrice->text().toDouble();
  in.direction = m_direction->currentText().toStdString();
  in.offset = m_offset->currentText().toStdString();
  // Kept as text because it may be a price word. The numeric fields turn into 0 when unreadable,
  // and a volume of 0 is then refused by the check.
  in.orderPrice = m_orderPrice->text().toStdString();
  in.volume = m_volume->text().toInt();
  in.dayOnly = m_validity->currentIndex() == 1;
  in.local = m_kind->currentIndex() == 0;
  // OnConfirm collects the input before it opens any message box, which would take the focus away
  // and change this answer.
  const QWidget* focus = QApplication::focusWidget();
  in.focusInDialog = focus && (focus == this || isAncestorOf(focus));
  return in;
}

void CConditionOrderDlg::OnConfirm() {
  // Asks for a fresh quote, so the order is checked against the price at the time of confirming
  // and not the one the fields were filled from.
  const OrderCheckResult r = ConditionOrderCheck(Input(), m_param.strCode, OrderDlg_Quote(m_param.strCode), m_info);
  if (!r.ok) {
    Prompt_MessageBox(this, r.message, kHint, kWarn);
    return;
  }
  // The callback takes a pointer it may write through, so it gets a copy of the constant result.
  ConditionOrderRequest request = r.request;
  const SubmitOrderCallback submit = OrderDlg_Callbacks().submit;
  // A missing callback counts as a failed submission, just like a return value of 0.
  const bool ok = submit && submit(&request, m_param.nModify) != 0;
  Prompt_MessageBox(this, ConditionOrder_SubmitText(m_param.nModify != 0, ok), kHint, kWarn);
  // After a failure the dialog stays open with its values, so the user can try again.
  if (ok) accept();
}

// ---- CProfitLossOrderDlg -----------------------------------------------------------------

namespace {
// The first index is 1 when an existing order is edited, the second is the tab: 0 for 止损, 1 for
// 止盈, 2 for 保本. The tab captions and m_state use the same order.
constexpr const char* kPlTitles[2][3] = {{"设置止损单", "设置止盈单", "设置保本单"}, {"修改止损单", "修改止盈单", "修改保本单"}};
constexpr const char* kPlAdd[2][3] = {{"添加止损单", "添加止盈单", "添加保本单"}, {"修改止损单", "修改止盈单", "修改保本单"}};
constexpr const char* kPlField[3] = {"止损价：", "止盈价：", "盈利价差："};
constexpr const char* kPlKind[3] = {"止损单", "止盈单", "保本单"};
}  // namespace

CProfitLossOrderDlg::CProfitLossOrderDlg(const ProfitLossOrderParam& param, const InstrumentDetailInfo& info,
                                         QWidget* parent)
    : QDialog(parent), m_param(param), m_info(info), m_long(param.strPositionSide == "开多") {
  setObjectName("CProfitLossOrderDlg");
  setFont(DialogFont(param.strFontName, 9));
  resize(460, 420);
  // Has to equal the volume shown in the field, because OnVolumeChanged scales the amount by new
  // volume over this one.
  m_lastVolume = param.nAvailable;
  const std::string ref = Order_FormatPrice(param.dRefPrice, info);
  // Tabs 0 and 1 start at the reference price, where profit and loss are zero. Tab 2 holds a
  // difference in price and so starts at 0.
  m_state[0] = {ref, "0.00%", "0", 0, 0};
  m_state[1] = {ref, "0.00%", "0", 0, 0};
  m_state[2] = {"0", "0.00%", "0", 0, 0};
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName("PlTabs");
  for (const char* t : kPlKind) m_tabs->addTab(t);
  m_tabs->setGeometry(15, 40, 430, 23);
  Label(this, "持仓合约：", 30, 76, 80);
  Label(this, param.strName.c_str(), 110, 76, 120)->setObjectName("PlName");
  Label(this, m_long ? "多头" : "空头", 240, 76, 50);
  Label(this, "最新价：", 30, 106, 80);
  m_last = Label(this, "", 110, 106, 120);
  m_last->setObjectName("PlLast");
  m_priceLabel = Label(this, kPlField[0], 30, 136, 80);
  m_price = new OrderNumberEdit("PlPrice", true, this);
  m_price->setGeometry(110, 136, 90, 24);
  m_percent = Label(this, "0.00%", 226, 136, 70);
  m_percent->setObjectName("PlPercent");
  m_amount = Label(this, "0", 296, 136, 80);
  m_amount->setObjectName("PlAmount");
  Label(this, "元", 380, 136, 20);
  Label(this, "下单委托：", 30, 166, 80);
  auto* side = new QPushButton(m_long ? "卖平" : "买平", this);
  side->setGeometry(110, 166, 50, 24);
  // Only displays the closing side, which follows from the position and cannot be chosen.
  side->setEnabled(false);
  m_volume = new OrderNumberEdit("PlVolume", false, this);
  m_volume->setGeometry(168, 166, 50, 24);
  Label(this, "手", 236, 166, 20);
  Label(this, "委托价：", 260, 166, 60);
  // OnAdd reads the index: entry 1 sets limitPrice, so the order of the two entries matters.
  m_priceType = Combo(this, "PlPriceType", {"对手价", "涨跌停价"}, 320, 166, 100);
  m_trail = new QCheckBox("动态追踪，回撤价差", this);
  m_trail->setObjectName("PlTrailing");
  m_trail->setGeometry(30, 196, 160, 24);
  m_drawdown = new OrderNumberEdit("PlDrawdown", true, this);
  m_drawdown->setGeometry(190, 196, 70, 24);
  m_drawdown->setText("0");
  m_drawdown->setEnabled(false);
  Label(this, "条件单类型：", 30, 226, 90);
  m_kind = Combo(this, "PlKind", {"本地条件单", "云端条件单"}, 120, 226, 120);
  m_add = new QPushButton(kPlAdd[0][0], this);
  m_add->setObjectName("PlAdd");
  m_add->setGeometry(300, 222, 120, 30);
  m_add->setAutoDefault(false);
  // OnTab writes five notes by index, so the number of labels must not fall below five.
  for (int i = 0; i < 5; ++i) {
    m_notes.push_back(Label(this, "", 30, 260 + i * 22, 410));
    m_notes.back()->setStyleSheet("color: rgb(120,120,120);");
  }
  SpinButtons(this, m_price, "PlPriceSpin", [this](int s) {
    m_price->setText(QString::fromStdString(
        Order_FormatPrice(ConditionOrder_SpinPrice(m_price->text().toDouble(), s, m_info), m_info)));
  });
  SpinButtons(this, m_volume, "PlVolumeSpin", [this](int s) {
    m_volume->setText(QString::number(ConditionOrder_SpinVolume(m_volume->text().toInt(), s)));
  });
  SpinButtons(this, m_drawdown, "PlDrawdownSpin", [this](int s) {
    m_drawdown->setText(QString::fromStdString(
        Order_FormatPrice(ConditionOrder_SpinPrice(m_drawdown->text().toDouble(), s, m_info), m_info)));
  });
  m_volume->setText(QString::number(param.nAvailable));
  m_last->setText(QString::fromStdString(Order_FormatPrice(OrderDlg_Quote(param.strCode).close, info)));
  // textEdited stays silent on setText, so OnTab can put back a stored price without the figures
  // being worked out again.
  connect(m_price, &QLineEdit::textEdited, this, [this] { OnPriceChanged(); });
  // textChanged also reports setText, so the arrow buttons update the amount as typing does. It is
  // connected after the starting volume was set, which therefore triggers nothing.
  connect(m_volume, &QLineEdit::textChanged, this, [this] { OnVolumeChanged(); });
  // Fixed price and trailing drawdown exclude each other: one field is open for input while the
  // other is locked.
  connect(m_trail, &QCheckBox::toggled, this, [this](bool on) {
    m_trailing = on;
    m_drawdown->setEnabled(on);
    m_price->setEnabled(!on);
  });
  connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
  int tab = 0;
  if (param.nModify) {
    // Any kind other than the first two words opens tab 2.
    tab = param.strOrderKind == "止损单" ? 0 : param.strOrderKind == "止盈单" ? 1 : 2;
    // A trigger price of 0 counts as not set and is replaced by the reference price.
    const double trigger = param.dTriggerPrice != 0 ? param.dTriggerPrice : param.dRefPrice;
    // Tab 2 shows the distance and not the trigger: with reference 100, a trigger of 105 or of 95
    // both give 5.
    m_state[tab].price = Order_FormatPrice(tab == 2 ? std::abs(trigger - param.dRefPrice) : trigger, info);
    m_priceType->setCurrentIndex(param.strPriceType == "对手价" ? 0 : 1);
    m_kind->setCurrentIndex(param.bLocal ? 0 : 1);
    if (tab == 0 && param.dDrawdown > 0) {
      // Goes through the toggled handler connected above, which sets m_trailing and switches the
      // two fields. The connection must therefore come first.
      m_trail->setChecked(true);
      m_drawdown->setText(QString::fromStdString(Order_FormatPrice(param.dDrawdown, info)));
    }
    m_volume->setText(QString::number(param.nOrderVolume));
  }
  m_tabs->setCurrentIndex(tab);
  // Called directly because the signal is connected only afterwards, and selecting tab 0 when it
  // is already current would signal nothing.
  OnTab(tab);
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int t) { OnTab(t); });
  m_tabs->setEnabled(!param.nModify);  // an edited order keeps its kind
  m_timer.callOnTimeout([this] {
    // The label follows the quote five times a second, while the price typed by the user is left
    // alone.
    m_last->setText(QString::fromStdString(Order_FormatPrice(OrderDlg_Quote(m_param.strCode).close, m_info)));
    if (OrderDlg_Callbacks().closeQuery && OrderDlg_Callbacks().closeQuery(0)) accept();
  });
  m_timer.start(200);
  CentreOnScreen(*this);
}

void CProfitLossOrderDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

// Nothing is saved from the tab being left; price and figures of the tab being opened come from
// its entry in m_state. Volume, price type and order kind are single fields shared by the three
// tabs.
void CProfitLossOrderDlg::OnTab(int tab) {
  m_tab = std::clamp(tab, 0, 2);
  const int modify = m_param.nModify ? 1 : 0;
  setWindowTitle(kPlTitles[modify][m_tab]);
  m_priceLabel->setText(kPlField[m_tab]);
  m_price->setText(QString::fromStdString(m_state[m_tab].price));
  m_add->setText(kPlAdd[modify][m_tab]);
  const std::string word = kPlKind[m_tab];
  const std::string notes[5] = {"1、" + word + "不保证成交，且实际成交价与触发价存在一定点差。",
                                "2、" + word + "触发后，可能会撤掉现有挂单以保证成交。",
                                "3、软件退出时云" + word + "仍然有效。", "4、" + word + "会自动确认账单。",
                                "5、上期所合约按照设置决定是否优先平今。"};
  for (int i = 0; i < 5; ++i) m_notes[static_cast<std::size_t>(i)]->setText(QString::fromStdString(notes[i]));
  m_trail->setVisible(m_tab == 0);
  m_drawdown->setVisible(m_tab == 0);
  // The arrow buttons are not kept as members, so they are looked up by the names SpinButtons gave
  // them.
  for (const char* spin : {"PlDrawdownSpinUp", "PlDrawdownSpinDown"})
    if (QWidget* button = findChild<QWidget*>(spin)) button->setVisible(m_tab == 0);
  // The trailing tick survives a visit to another tab, but locks the price field on tab 0 only.
  m_price->setEnabled(!(m_tab == 0 && m_trailing));
  ShowFigures();
}

void CProfitLossOrderDlg::ShowFigures() {
  const TabState& s = m_state[m_tab];
  // Amount and percentage share one colour. It is the only sign of a loss on the percentage, which
  // is formatted without a minus.
  const QString colour = ToQColor(ProfitLoss_SignColor(s.sign)).name();
  m_amount->setText(QString::fromStdString(s.amount));
  m_percent->setText(QString::fromStdString(s.percentage));
  m_amount->setStyleSheet("color: " + colour + ";");
  m_percent->setStyleSheet("color: " + colour + ";");
}

void CProfitLossOrderDlg::OnPriceChanged() {
  TabState& s = m_state[m_tab];
  const double g = m_price->text().toDouble();
  s.price = m_price->text().toStdString();
  // Works everything out from price and volume, replacing an amount that OnVolumeChanged reached
  // by scaling.
  const ProfitLossFigures f = ProfitLoss_Figures(m_tab, g, m_param.dRefPrice, m_volume->text().toInt(), m_long, m_info);
  s.amount = f.amount;
  s.percentage = f.percentage;
  s.sign = f.signClass;
  s.amountValue = f.amountValue;
  ShowFigures();
}

void CProfitLossOrderDlg::OnVolumeChanged() {
  TabState& s = m_state[m_tab];
  const int volume = m_volume->text().toInt();
  // The percentage does not depend on the volume and is left alone. Emptying the field counts as
  // volume 0 and brings the amount to 0; the next digit then finds a last volume of 0, and the
  // amount is calculated from the stored price.
  s.amountValue = ProfitLoss_AmountAfterVolume(s.amountValue, volume, m_lastVolume, m_tab,
                                               std::atof(s.price.c_str()), m_param.dRefPrice, m_long, m_info);
  s.amount = Order_FormatPrice(s.amountValue, m_info);
  s.sign = s.amountValue > 0 ? 1 : s.amountValue < 0 ? 2 : 0;
  // Updated only after the scaling above, which needs the previous volume.
  m_lastVolume = volume;
  ShowFigures();
}

void CProfitLossOrderDlg::OnAdd() {
  ProfitLossInput in;
  in.tab = m_tab;
  in.trailing = m_trailing;
  // Price and drawdown go over as text, because the check has different messages for an empty
  // field and for a value of 0 or less.
  in.priceText = m_price->text().toStdString();
  in.drawdownText = m_drawdown->text().toStdString();
  in.volume = m_volume->text().toInt();
  in.limitPrice = m_priceType->currentIndex() == 1;
  in.local = m_kind->currentIndex() == 0;
  const OrderCheckResult r = ProfitLossOrderCheck(m_param, in, OrderDlg_Quote(m_param.strCode), m_info);
  if (!r.ok) {
    Prompt_MessageBox(this, r.message, kHint, kWarn);
    return;
  }
  ConditionOrderRequest request = r.request;
  const SubmitOrderCallback submit = OrderDlg_Callbacks().submit;
  const bool ok = submit && submit(&request, m_param.nModify) != 0;
  // The dialog stays open after success as well as failure, so another order can be added from the
  // same position.
  Prompt_MessageBox(this, ProfitLoss_SubmitText(m_param.nModify != 0, m_tab, ok), kHint,
                    MB_OK | MB_ICONINFORMATION);
}

// ---- CAddArbitrageCodeDlg ----------------------------------------------------------------

namespace {

QTableWidget* MakeTable(QWidget* parent, const char* name) {
  auto* t = new QTableWidget(parent);
  t->setObjectName(name);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // SelectedRow asks for fully selected rows, so a click on one cell has to select the whole row.
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->horizontalHeader()->setFixedHeight(27);
  t->verticalHeader()->setDefaultSectionSize(22);
  t->setStyleSheet("QTableWidget { background: white; gridline-color: rgb(192,192,192); }");
  return t;
}

// Fills as many columns as the table already has, so the column count must be set first. A row
// with fewer texts is padded with empty cells: a two-leg row in a three-column table leaves the
// third blank.
void FillTable(QTableWidget& t, const std::vector<ArbitrageRow>& rows) {
  t.setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < t.columnCount(); ++c) {
      const ArbitrageRow& row = rows[static_cast<std::size_t>(r)];
      auto* item = new QTableWidgetItem(
          QString::fromStdString(static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : ""));
      item->setTextAlignment(Qt::AlignCenter);
      // The table takes ownership of the new cell and deletes the one it replaces.
      t.setItem(r, c, item);
    }
}

}  // namespace

CAddArbitrageCodeDlg::CAddArbitrageCodeDlg(ArbitrageRows catalogue, const std::string& spreadFile,
                                           int initialTab, QWidget* parent)
    : QDialog(parent), m_catalogue(std::move(catalogue)) {
  setObjectName("CAddArbitrageCodeDlg");
  setWindowTitle("添加套利合约");
  setFont(DialogFont("宋体", 9));
  resize(720, 440);
  const int W = width(), H = height();
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName("ArbTabs");
  for (const char* t : {kArbTabSaved, kArbTabPeriod, kArbTabCross}) m_tabs->addTab(t);
  m_tabs->setGeometry(10, 10, W - 139, 26);
  m_left = new QTreeWidget(this);
  m_left->setObjectName("ArbLeftTree");
  m_left->setHeaderHidden(true);
  m_left->setGeometry(10, 45, 160, H - 90);
  m_right = new QTreeWidget(this);
  m_right->setObjectName("ArbRightTree");
  m_right->setHeaderHidden(true);
  m_right->setGeometry(W - 170, 45, 160, H - 90);
  m_rows = MakeTable(this, "ArbRows");
  m_savedList = MakeTable(this, "ArbSaved");
  m_savedList->setColumnCount(3);
  m_savedList->setHorizontalHeaderLabels({"序号", "套利合约", "属性"});
  m_savedList->setGeometry(10, 45, W - 190, H - 90);
  m_savedList->setColumnWidth(0, 70);
  // The columns take 70 + 358 + 100 = 528 of the table's 530 pixels at the dialog width of 720.
  m_savedList->setColumnWidth(1, W - 362);
  m_savedList->setColumnWidth(2, 100);
  m_periodMain = new QCheckBox("主力相关", this);
  m_periodMain->setObjectName("ArbMain");
  m_periodMain->setGeometry(180, H - 38, 90, 24);
  // Two separate boxes share this spot, one per tab, so each tab keeps its own tick; OnTab shows
  // the one that applies.
  m_crossMain = new QCheckBox("主力相关", this);
  m_crossMain->setObjectName("ArbCrossMain");
  m_crossMain->setGeometry(180, H - 38, 90, 24);
  m_butterflyBox = new QCheckBox("蝶式", this);
  m_butterflyBox->setObjectName("ArbButterfly");
  m_butterflyBox->setGeometry(280, H - 38, 70, 24);
  m_deleteOne = new QPushButton("单个删除", this);
  m_deleteOne->setObjectName("ArbDeleteOne");
  m_deleteOne->setGeometry(10, H - 38, 90, 28);
  m_deleteAll = new QPushButton("全部删除", this);
  m_deleteAll->setObjectName("ArbDeleteAll");
  m_deleteAll->setGeometry(110, H - 38, 90, 28);
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("ArbOk");
  ok->setGeometry(W - 210, H - 38, 90, 28);
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("ArbCancel");
  cancel->setGeometry(W - 110, H - 38, 90, 28);

  // Uses the member, because the catalogue parameter has already been moved from.
  m_saved.Load(spreadFile, m_catalogue);
  FillSaved();
  connect(m_left, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnLeftProduct(item); });
  connect(m_right, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnRightProduct(item); });
  for (QCheckBox* box : {m_periodMain, m_crossMain, m_butterflyBox})
    connect(box, &QCheckBox::toggled, this, [this] { ShowRows(); });
  for (QTableWidget* list : {m_rows, m_savedList})
    connect(list, &QTableWidget::cellDoubleClicked, this, [this] {
      // A double click confirms only when a row is selected, so it never brings up the request to
      // choose one.
      if (SelectedRow(m_tab == 0 ? m_savedList : m_rows) >= 0) OnConfirm();
    });
  connect(ok, &QPushButton::clicked, this, [this] { OnConfirm(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_deleteOne, &QPushButton::clicked, this, [this] {
    const int row = SelectedRow(m_savedList);
    if (row < 0) {
      Prompt_MessageBox(this, "请选择合约列表", "", MB_OK);
      return;
    }
    // The table row doubles as the index of the saved entry. Refilling at once keeps the two in
    // step and renumbers the first column.
    m_saved.Delete(static_cast<std::size_t>(row));
    FillSaved();
  });
  connect(m_deleteAll, &QPushButton::clicked, this, [this] {
    m_saved.DeleteAll();
    FillSaved();
  });
  m_tabs->setCurrentIndex(initialTab);
  // Called directly because the signal is connected only on the next line; it gives the widgets
  // their first visibility.
  OnTab(initialTab);
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int t) { OnTab(t); });
  CentreOnScreen(*this);
}

void CAddArbitrageCodeDlg::FillSaved() {
  // One row per saved entry in the same order, numbered from 1, which is what lets a selected row
  // serve as an entry index.
  std::vector<ArbitrageRow> rows;
  for (std::size_t i = 0; i < m_saved.Entries().size(); ++i)
    rows.push_back({std::to_string(i + 1), m_saved.Entries()[i].names, m_saved.Entries()[i].kind});
  FillTable(*m_savedList, rows);
}

void CAddArbitrageCodeDlg::FillTrees() {
  for (QTreeWidget* tree : {m_left, m_right}) {
    // Deletes the old items, so a pointer to an item must not be kept across this call. The last
    // product is remembered by its text for that reason.
    tree->clear();
    for (const ArbitrageTreeRoot& root : m_catalogue.Tree(m_tab)) {
      auto* item = new QTreeWidgetItem(tree, {QString::fromStdString(root.category)});
      // Products hang below their category. The click handlers rely on this and take an item
      // without a parent for a category.
      for (const std::string& product : root.products) new QTreeWidgetItem(item, {QString::fromStdString(product)});
      item->setExpanded(true);
    }
  }
}

void CAddArbitrageCodeDlg::OnTab(int tab) {
  m_tab = std::clamp(tab, 0, 2);
  const bool saved = m_tab == 0, period = m_tab == 1, cross = m_tab == 2;
  m_savedList->setVisible(saved);
  m_deleteOne->setVisible(saved);
  m_deleteAll->setVisible(saved);
  m_left->setVisible(!saved);
  m_rows->setVisible(!saved);
  m_right->setVisible(cross);
  m_periodMain->setVisible(period);
  m_butterflyBox->setVisible(period);
  m_crossMain->setVisible(cross);
  // The saved list was filled beforehand and needs neither trees nor rows.
  if (saved) return;
  FillTrees();
  // Each of the two tabs remembers its own product, so switching back restores the rows without
  // another click.
  const std::string& last = period ? m_lastPeriod : m_lastCross;
  if (!last.empty()) {
    const auto found = m_left->findItems(QString::fromStdString(last), Qt::MatchExactly | Qt::MatchRecursive);
    // The search covers categories too, and a match without a parent is one of those, not a
    // product.
    if (!found.empty() && found.front()->parent()) {
      m_left->setCurrentItem(found.front());
      OnLeftProduct(found.front());
      // OnLeftProduct has already set the table geometry and shown the rows.
      return;
    }
  }
  // Cross rows leave room for the right tree: at a width of 720 the table gets 530 pixels on tab 1
  // and 360 on tab 2.
  m_rows->setGeometry(180, 45, width() - (period ? 190 : 360), height() - 90);
  ShowRows();
}

void CAddArbitrageCodeDlg::OnLeftProduct(QTreeWidgetItem* item) {
  // Clicking a category changes nothing; the rows of the last product stay.
  if (m_tab == 0 || !item || !item->parent()) return;
  m_product1 = item->text(0).toStdString();
  const std::vector<std::string> names = m_catalogue.Names(m_product1);
  if (m_tab == 1) {
    // Both row sets are built at the click, so toggling the butterfly box only switches between
    // them in ShowRows.
    m_twoLeg = Arbitrage_TwoLegRows(names);
    m_butterfly = Arbitrage_ButterflyRows(names);
    m_main = m_catalogue.MainName(m_product1);
    m_lastPeriod = m_product1;
  } else {
    m_names1 = names;
    m_main1 = m_catalogue.MainName(m_product1);
    // Cross rows combine both sides, so a click on either tree rebuilds them from the names kept
    // for the other. The last argument tells whether the same product was picked twice.
    m_cross = Arbitrage_CrossRows(m_names1, m_names2, m_product1 == m_product2);
    m_lastCross = m_product1;
  }
  m_rows->setGeometry(180, 45, width() - (m_tab == 1 ? 190 : 360), height() - 90);
  ShowRows();
}

void CAddArbitrageCodeDlg::OnRightProduct(QTreeWidgetItem* item) {
  if (m_tab != 2 || !item || !item->parent()) return;
  m_product2 = item->text(0).toStdString();
  m_names2 = m_catalogue.Names(m_product2);
  m_main2 = m_catalogue.MainName(m_product2);
  m_cross = Arbitrage_CrossRows(m_names1, m_names2, m_product1 == m_product2);
  ShowRows();
}

// Puts the current row set through the main-contract filter into m_shown and the table together.
// OnConfirm uses the table row as an index into m_shown, so neither may change or be sorted
// without the other.
void CAddArbitrageCodeDlg::ShowRows() {
  const bool butterfly = m_tab == 1 && m_butterflyBox->isChecked();
  if (m_tab == 1) {
    m_shown = Arbitrage_Filter(butterfly ? m_butterfly : m_twoLeg, m_periodMain->isChecked(), {m_main});
    m_rows->setColumnCount(3);
    // The third column exists for two-leg rows as well, with a blank heading, so the layout does
    // not jump when the box is toggled.
    m_rows->setHorizontalHeaderLabels({"第一腿", "第二腿", butterfly ? "第三腿" : ""});
    // At a width of 720 each of the three columns gets (720 - 193) / 3 = 175 pixels.
    for (int c = 0; c < 3; ++c) m_rows->setColumnWidth(c, (width() - 193) / 3);
  } else {
    m_shown = Arbitrage_Filter(m_cross, m_crossMain->isChecked(), {m_main1, m_main2});
    m_rows->setColumnCount(2);
    m_rows->setHorizontalHeaderLabels({"第一腿", "第二腿"});
    for (int c = 0; c < 2; ++c) m_rows->setColumnWidth(c, (width() - 362) / 2);
  }
  FillTable(*m_rows, m_shown);
}

int CAddArbitrageCodeDlg::SelectedRow(QTableWidget* list) const {
  // -1 stands for no selection. With several rows selected the lowest one on the screen wins,
  // whatever the order of selection.
  int last = -1;
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) last = std::max(last, index.row());
  return last;
}

void CAddArbitrageCodeDlg::OnConfirm() {
  const int row = SelectedRow(m_tab == 0 ? m_savedList : m_rows);
  if (row < 0) {
    Prompt_MessageBox(this, "请选择合约列表", "", MB_OK);
    return;
  }
  if (m_tab == 0) {
    // A saved entry already has its codes, so the result comes straight from the saved list and
    // nothing is added to it.
    m_result = m_saved.Result(static_cast<std::size_t>(row), m_catalogue);
    accept();
    return;
  }
  // The row was checked above and m_shown matches the table, so the index is in range.
  const ArbitrageRow& picked = m_shown[static_cast<std::size_t>(row)];
  std::vector<std::string> names = {picked[0], picked[1]};
  if (m_tab == 1 && m_butterflyBox->isChecked()) {
    // The third cell is read only for butterfly rows; a two-leg row need not have one.
    names.push_back(picked[2]);
    // The middle leg may carry the prefix "2* " for its double weight. The three characters are
    // cut off because the code is looked up by the plain contract name.
    if (names[1].rfind("2* ", 0) == 0) names[1] = names[1].substr(3);
  }
  std::vector<std::string> codes;
  for (const std::string& name : names) codes.push_back(m_catalogue.CodeOf(name));
  // A pair within one product is stored with the kind of its first leg, a cross pair as
  // kArbSelfSet.
  m_saved.Add(codes, names, m_tab == 1 ? m_catalogue.KindOf(codes.front()) : kArbSelfSet);
  m_result = codes;
  // The last element is this mark and not a code: two legs give three elements, a butterfly gives
  // four. Whoever reads the result has to take it off the end.
  m_result.push_back(kArbSelfSet);
  accept();
}
