/*
 * Builds the quick order panel of the replay window, its two small pop-ups and its contract
 * chooser, and keeps the widgets in step with m_panel, which holds the order state. What the user
 * types or clicks goes into m_panel first, and RefreshTexts then writes the panel's texts back to
 * the boxes and buttons. The pop-ups do not call the panel: they post WND_NOTIFY to their parent
 * over the WindowBus, and OnPopupChoice takes code 19 as a price word and code 20 as a lot count.
 * A 200 ms timer brings in a published contract and redraws the texts, but only while a replay
 * runs. Build must come before anything that touches a box or a button.
 */
#include "trade_order_dlg.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include "foundation/window_message.h"
#include "tickreel/logic/replay_orders.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

constexpr const char* kCaption = "温馨提示";
// Only names the timer object ("timer1500"); the interval is kRefreshMs, so five ticks a second.
constexpr int kTimerRefresh = 1500;
constexpr int kRefreshMs = 200;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The object name "ctrl<id>" is what Button() and Control() search for, so it must keep this form.
// Without a focus policy, a click leaves the focus in the edit box being typed in. The parent owns
// the button.
QPushButton* MakeButton(QDialog* parent, int id, const char* text, QRect place) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString("ctrl%1").arg(id));
  b->setGeometry(place);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// A pop-up's frame: borderless, shown without taking the focus.
void PopupFrame(QDialog* d) {
  d->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  d->setAttribute(Qt::WA_ShowWithoutActivating);
}

}  // namespace

// ---- the pop-ups -----------------------------------------------------------------

CPriceSelDlg::CPriceSelDlg(QWidget* parent) : QDialog(parent) {
  PopupFrame(this);
  setObjectName("CPriceSelDlg");
  const int ids[] = {1033, 1034, 1036};
  // Ids and price words are paired by index, and three rows of 24 pixels fill the fixed height of
  // 72. The lambda below keeps the pointer to the word, not a copy of its text, so the words must
  // outlive the pop-up.
  for (int i = 0; i < 3; ++i) {
    const char* word = kReplayPriceWords[i];
    QPushButton* b = MakeButton(this, ids[i], word, QRect(0, i * 24, 70, 24));
    connect(b, &QPushButton::clicked, this, [this, word] {
      if (parentWidget()) WindowBus::Instance().Post(parentWidget(), WindowMessage(WND_NOTIFY, 19, word));
      done(Accepted);  // hidden, kept for the next showing
    });
  }
  setFixedSize(70, 72);
}

// Null for an id this pop-up did not make.
QPushButton* CPriceSelDlg::Button(int id) const { return findChild<QPushButton*>(QString("ctrl%1").arg(id)); }

// Moving the mouse off the pop-up dismisses it without a choice; the object stays and is shown
// again by ShowPopup.
void CPriceSelDlg::leaveEvent(QEvent* event) {
  hide();
  QDialog::leaveEvent(event);
}

CSelHNDlg::CSelHNDlg(QWidget* parent) : QDialog(parent) {
  PopupFrame(this);
  setObjectName("CSelHNDlg");
  for (int i = 0; i < 4; ++i) {
    // A fresh constant in each pass, captured by value, so each button keeps its own count. The
    // ids run from 1038 to 1041.
    const int lots = kReplayLotChoices[i];
    QPushButton* b = MakeButton(this, 1038 + i, std::to_string(lots).c_str(), QRect(i * 30, 0, 30, 24));
    connect(b, &QPushButton::clicked, this, [this, lots] {
      // The count travels as payload with an empty word; the cast gives it the type that the
      // panel's handler asks for in Payload<std::intptr_t>().
      if (parentWidget())
        WindowBus::Instance().Post(parentWidget(), WindowMessage(WND_NOTIFY, 20, {}, static_cast<std::intptr_t>(lots)));
      done(Accepted);
    });
  }
  setFixedSize(120, 24);
}

QPushButton* CSelHNDlg::Button(int id) const { return findChild<QPushButton*>(QString("ctrl%1").arg(id)); }

void CSelHNDlg::leaveEvent(QEvent* event) {
  hide();
  QDialog::leaveEvent(event);
}

CSelCodeDlg::CSelCodeDlg(const std::vector<std::string>& choices, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("合约选择"));
  setObjectName("CSelCodeDlg");
  m_list = new QListWidget(this);
  m_list->setObjectName("ctrl1037");
  m_list->setGeometry(10, 10, 220, 200);
  for (const std::string& c : choices) m_list->addItem(Q(c));
  QPushButton* ok = MakeButton(this, 1, "确定", QRect(40, 220, 70, 26));
  QPushButton* cancel = MakeButton(this, 2, "取消", QRect(130, 220, 70, 26));
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  // Cancelling leaves m_chosen as it was, so a caller must look at the result of exec() before it
  // reads Chosen().
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { Choose(m_list->row(item)); });
  setFixedSize(240, 256);
}

// A list can have a current row with nothing selected, so both are checked. An empty list gives
// row -1 and ends in the prompt too; the chooser then stays open for another try.
void CSelCodeDlg::OnOK() {
  const int row = m_list->currentRow();
  if (row < 0 || m_list->selectedItems().isEmpty()) {
    Prompt_MessageBox(this, kReplayTextPickContract, kCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Choose(row);
}

// OK and a double click both end here. The row's text is split into the pair that OnSelectContract
// reads as name and code, and it is stored before accept() lets exec() return.
void CSelCodeDlg::Choose(int row) {
  if (row < 0 || row >= m_list->count()) return;
  m_chosen = Replay_SplitContractChoice(S(m_list->item(row)->text()));
  accept();
}

// ---- the panel ---------------------------------------------------------------------

CTradeOrderDlg::CTradeOrderDlg(Services services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_panel(m_services.port) {
  // By now m_panel has been built from m_services.port, because the services parameter was moved
  // from; m_services must therefore stay declared before m_panel in the class.
  setObjectName("CTradeOrderDlg");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(Q(m_services.brand + kQuickTitleSuffix));
  // The two small buttons' tips: white, blue text.
  setStyleSheet("QToolTip { background-color: white; color: blue; }");
  // The first choice becomes the default contract, set before RefreshContract(true) below. An
  // unset service or an empty list leaves the panel without one.
  if (m_services.contractChoices) {
    const std::vector<std::string> choices = m_services.contractChoices();
    if (!choices.empty()) m_panel.SetDefaultContract(choices.front());
  }
  Build();
  // Messages other than WND_NOTIFY are ignored. A message without a lot payload passes 0, which
  // OnPopupChoice refuses for code 20.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message != WND_NOTIFY) return 0;
    const std::intptr_t* lots = m.Payload<std::intptr_t>();
    OnPopupChoice(static_cast<int>(m.code), m.word, lots ? static_cast<int>(*lots) : 0);
    return 0;
  });
  // The initialisation's last steps: the contract with its defaults, lot mode, the timer.
  m_panel.RefreshContract(true);
  m_lotMode->setChecked(true);
  OnModeChange();
  m_timer = new QTimer(this);
  m_timer->setObjectName(QString("timer%1").arg(kTimerRefresh));
  connect(m_timer, &QTimer::timeout, this, [this] { OnRefreshTimer(); });
  m_timer->start(kRefreshMs);
  // Until this is set, OnLotsEdited returns at once.
  m_bInitialised = true;
  RefreshTexts();
  // Centres the panel on its parent. A parent frame of 1000 x 800 at (100, 100) has its centre at
  // (599, 499); the 656 x 200 panel's own centre is (327, 99), so it moves to (272, 400).
  if (parent) {
    const QRect p = parent->frameGeometry();
    move(p.center() - rect().center());
  }
}

// The handler given to Attach captures this, so it has to leave the bus before the panel is gone.
CTradeOrderDlg::~CTradeOrderDlg() { WindowBus::Instance().Detach(this); }

void CTradeOrderDlg::Build() {
  setFixedSize(656, 200);
  auto edit = [this](int id, QRect place) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString("ctrl%1").arg(id));
    e->setGeometry(place);
    return e;
  };
  auto label = [this](const char* text, QRect place) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setGeometry(place);
    return l;
  };
  // Splits the given place into an upper and a lower arrow: a height of 22 at y = 40 gives two
  // buttons 11 high, at y = 40 and y = 51. The lambda copies step, since the parameter is gone
  // once the call returns.
  auto spin = [this](int id, QRect place, std::function<void(bool)> step) {
    for (const bool up : {true, false}) {
      auto* b = new QToolButton(this);
      b->setObjectName(QString("ctrl%1%2").arg(id).arg(up ? "up" : "down"));
      b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
      b->setGeometry(place.x(), place.y() + (up ? 0 : place.height() / 2), place.width(), place.height() / 2);
      b->setFocusPolicy(Qt::NoFocus);
      connect(b, &QToolButton::clicked, this, [step, up] { step(up); });
    }
  };
  m_lock = new QToolButton(this);
  m_lock->setObjectName("ctrl1013");
  m_lock->setGeometry(8, 8, 24, 24);
  m_lock->setText(QString::fromUtf8("解"));
  m_lock->setToolTip(QString::fromUtf8("非锁定"));
  connect(m_lock, &QToolButton::clicked, this, [this] { OnLock(); });
  label("合约", QRect(40, 12, 30, 18));
  m_code = edit(kCode, QRect(72, 10, 110, 22));
  m_code->setReadOnly(true);
  m_chooseCode = MakeButton(this, kChooseCode, "...", QRect(186, 10, 26, 22));
  connect(m_chooseCode, &QPushButton::clicked, this, [this] { OnSelectContract(); });
  m_reset = new QToolButton(this);
  m_reset->setObjectName("ctrl1014");
  m_reset->setGeometry(218, 8, 24, 24);
  m_reset->setText(QString::fromUtf8("↺"));
  m_reset->setToolTip(QString::fromUtf8("复位"));
  // The two captions written here last until the next RefreshTexts, which takes them from the
  // panel again.
  connect(m_reset, &QToolButton::clicked, this, [this] {
    m_panel.Reset();
    SetBox(m_lots, m_panel.LotText());
    m_orderButtons[3]->setText(QString::fromUtf8("先开先平 平多1手"));
    m_orderButtons[4]->setText(QString::fromUtf8("先开先平 平空1手"));
  });
  m_lotMode = new QRadioButton(QString::fromUtf8("手数"), this);
  m_lotMode->setObjectName("ctrl1040");
  m_lotMode->setGeometry(8, 40, 56, 22);
  m_capitalMode = new QRadioButton(QString::fromUtf8("资金"), this);
  m_capitalMode->setObjectName("ctrl1041");
  m_capitalMode->setGeometry(8, 68, 56, 22);
  // The two radio buttons share a parent and so exclude each other: any switch toggles m_lotMode,
  // and one connection covers both directions.
  connect(m_lotMode, &QRadioButton::toggled, this, [this] { OnModeChange(); });
  m_lots = edit(kLots, QRect(72, 40, 90, 22));
  // Steps from the panel's volume, not from the text in the box; stepping down at 0 stays at 0.
  spin(kLotsSpin, QRect(162, 40, 18, 22), [this](bool up) {
    m_panel.SetLots(std::max(0, m_panel.Volume() + (up ? 1 : -1)));
    SetBox(m_lots, m_panel.LotText());
    RefreshTexts();
  });
  m_capital = edit(kCapital, QRect(72, 68, 90, 22));
  spin(kCapitalSpin, QRect(162, 68, 18, 22), [this](bool up) {
    SetBox(m_capital, m_panel.CapitalSpin(up));
    RefreshTexts();
  });
  label("价格", QRect(190, 42, 30, 18));
  m_price = edit(kPrice, QRect(222, 40, 90, 22));
  spin(kPriceSpin, QRect(312, 40, 18, 22), [this](bool up) { SetBox(m_price, m_panel.PriceSpin(up)); });
  QPushButton* priceType = MakeButton(this, kPriceType, "...", QRect(332, 40, 26, 22));
  connect(priceType, &QPushButton::clicked, this, [this, priceType] { ShowPopup(m_pricePopup, priceType); });
  label("滑点", QRect(190, 70, 30, 18));
  m_slippage = edit(kSlippage, QRect(222, 68, 60, 22));
  // Steps from the text in the box. An empty or non-numeric text counts as 0, so up gives 1 and
  // down stays at 0; the upper end is kQuickMaxLots. The box shows what the panel returns.
  spin(kSlippageSpin, QRect(282, 68, 18, 22), [this](bool up) {
    const int now = m_slippage->text().toInt();
    SetBox(m_slippage, m_panel.OnSlippageChange(std::to_string(std::clamp(now + (up ? 1 : -1), 0, kQuickMaxLots))));
  });
  label("跳", QRect(304, 70, 20, 18));
  m_label = new QLabel(this);
  m_label->setObjectName("ctrl1042");
  m_label->setGeometry(332, 70, 316, 18);
  struct B {
    int id;
    QRect place;
    QColor colour;
  };
  // Wide enough for "先开先平 平多10000手(A)" in the bold 16-pixel font.
  const B buttons[] = {{kBuy, QRect(8, 100, 210, 40), QColor(255, 129, 64)},
                       {kSell, QRect(223, 100, 210, 40), QColor(0, 255, 0)},
                       {kCancel, QRect(438, 100, 210, 40), QColor(199, 191, 228)},
                       {kCloseLong, QRect(8, 148, 210, 40), QColor(215, 227, 241)},
                       {kCloseShort, QRect(223, 148, 210, 40), QColor(215, 227, 241)},
                       {kCloseAll, QRect(438, 148, 210, 40), QColor(215, 227, 241)}};
  QFont bold(QString::fromUtf8("宋体"));
  bold.setPixelSize(16);
  bold.setWeight(QFont::Bold);
  // The table's order fixes the indexes used below and in RefreshTexts: 0 buy, 1 sell, 2 cancel, 3
  // close long, 4 close short, 5 close all. A new row belongs at the end. Captions start empty and
  // are filled by RefreshTexts.
  for (const B& b : buttons) {
    QPushButton* button = MakeButton(this, b.id, "", b.place);
    button->setFont(bold);
    button->setStyleSheet(QString("QPushButton{background-color:%1;border:1px solid #808080;}").arg(b.colour.name()));
    m_orderButtons.push_back(button);
  }
  // Cancelling goes straight to the service, not through m_panel; if it is unset, the button does
  // nothing.
  const auto cancel = [this] {
    if (m_services.postCancelAll) m_services.postCancelAll();
  };
  connect(m_orderButtons[0], &QPushButton::clicked, this, [this] { m_panel.SendOpenOrder(QuickOrderPanel::kBuy); });
  connect(m_orderButtons[1], &QPushButton::clicked, this, [this] { m_panel.SendOpenOrder(QuickOrderPanel::kSell); });
  connect(m_orderButtons[2], &QPushButton::clicked, this, cancel);
  connect(m_orderButtons[3], &QPushButton::clicked, this, [this] { m_panel.SendFifoClose(true); });
  connect(m_orderButtons[4], &QPushButton::clicked, this, [this] { m_panel.SendFifoClose(false); });
  connect(m_orderButtons[5], &QPushButton::clicked, this, [this] { m_panel.CloseAll(); });
  // textEdited fires for the user's typing but not for setText, so texts written by the program do
  // not come back through these handlers.
  connect(m_lots, &QLineEdit::textEdited, this, [this] { OnLotsEdited(); });
  connect(m_price, &QLineEdit::textEdited, this, [this] { OnPriceEdited(); });
  connect(m_slippage, &QLineEdit::textEdited, this, [this] { OnSlippageEdited(); });
  connect(m_capital, &QLineEdit::textEdited, this, [this] { OnCapitalEdited(); });
  // Made before the loop below: findChildren is recursive, so the pop-ups and their buttons get
  // the event filter as well. A widget added after the loop would miss the order keys.
  m_pricePopup = new CPriceSelDlg(this);
  m_lotPopup = new CSelHNDlg(this);
  // Keys and the lot box's click are looked at wherever the focus is.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // findChildren leaves out the panel itself.
  installEventFilter(this);
  SetBox(m_lots, m_panel.LotText());
  SetBox(m_slippage, m_panel.SlippageText());
}

// The names "ctrl1040" and "ctrl1041" exist twice, as the mode buttons here and as buttons of the
// lot pop-up. Qt returns the match nearest to the panel, so these ids give the mode buttons.
QWidget* CTradeOrderDlg::Control(int id) const { return findChild<QWidget*>(QString("ctrl%1").arg(id)); }

// An unchanged text is not written again, because setText would move the cursor to the end of the
// box on each timer tick while the user types.
void CTradeOrderDlg::SetBox(QLineEdit* box, const std::string& text) {
  if (S(box->text()) == text) return;
  const QSignalBlocker quiet(box);
  box->setText(Q(text));
}

// Overwrites the price box with the panel's text, so a typed price must have reached m_panel
// before this runs. The lot box is left to the callers, and the capital box is written only in
// capital mode.
void CTradeOrderDlg::RefreshTexts() {
  SetBox(m_code, m_panel.Code());
  SetBox(m_price, m_panel.PriceText());
  if (!m_panel.LotMode()) SetBox(m_capital, m_panel.CapitalText());
  m_orderButtons[0]->setText(Q(m_panel.BuyText()));
  m_orderButtons[1]->setText(Q(m_panel.SellText()));
  m_orderButtons[2]->setText(Q(m_panel.CancelText()));
  m_orderButtons[3]->setText(Q(m_panel.CloseLongText()));
  m_orderButtons[4]->setText(Q(m_panel.CloseShortText()));
  m_orderButtons[5]->setText(Q(QuickOrderPanel::CloseAllText()));
  m_label->setText(Q(m_panel.Code().empty() ? std::string() : m_panel.LabelText()));
}

// Without a running replay nothing is taken or redrawn. A published contract is set in the panel
// first, so the texts that follow already belong to it.
void CTradeOrderDlg::OnRefreshTimer() {
  if (!m_services.running || !m_services.running()) return;
  if (m_services.takePublishedContract) {
    if (const auto published = m_services.takePublishedContract()) {
      m_panel.SetContract(published->first, published->second);
      m_panel.RefreshContract(false);
    }
  }
  RefreshTexts();
}

// An empty price word or a count of 0 or less changes nothing.
void CTradeOrderDlg::OnPopupChoice(int code, const std::string& word, int lots) {
  if (code == 19 && !word.empty()) {
    m_panel.SetPriceText(word);
    SetBox(m_price, word);
  } else if (code == 20 && lots > 0) {
    m_panel.SetLots(lots);
    SetBox(m_lots, m_panel.LotText());
    RefreshTexts();
    m_lotPopup->hide();
  }
}

// The panel answers with the text it keeps; when that differs from what was typed, the box is
// corrected and keeps the focus. Typing also dismisses the lot pop-up, which a click on the box
// had opened.
void CTradeOrderDlg::OnLotsEdited() {
  if (!m_bInitialised) return;
  const std::string typed = S(m_lots->text());
  const std::string kept = m_panel.OnLotsChange(typed);
  if (kept != typed) {
    SetBox(m_lots, kept);
    m_lots->setFocus();
  }
  RefreshTexts();
  m_lotPopup->hide();
}

void CTradeOrderDlg::OnPriceEdited() {
  const std::string typed = S(m_price->text());
  const std::string kept = m_panel.OnPriceChange(typed);
  if (kept != typed) {
    SetBox(m_price, kept);
    m_price->setFocus();
  }
}

void CTradeOrderDlg::OnSlippageEdited() {
  const std::string typed = S(m_slippage->text());
  const std::string kept = m_panel.OnSlippageChange(typed);
  if (kept != typed) {
    SetBox(m_slippage, kept);
    m_slippage->setFocus();
  }
}

// No kept text comes back here; in capital mode RefreshTexts writes the panel's version into the
// box.
void CTradeOrderDlg::OnCapitalEdited() {
  m_panel.OnCapitalChange(S(m_capital->text()));
  RefreshTexts();
}

// Enables only the box of the chosen mode; the reset button goes with lot mode. The panel learns
// the mode first, since RefreshTexts asks it whether the capital box is to be written.
void CTradeOrderDlg::OnModeChange() {
  const bool lots = m_lotMode->isChecked();
  m_panel.SetLotMode(lots);
  m_capital->setEnabled(!lots);
  m_lots->setEnabled(lots);
  m_reset->setEnabled(lots);
  if (lots) SetBox(m_lots, m_panel.LotText());
  else SetBox(m_capital, m_panel.CapitalText());
  RefreshTexts();
}

// The panel flips the state and the widgets follow Locked(). The button shows the present state,
// not what a click would do.
void CTradeOrderDlg::OnLock() {
  m_panel.ToggleLock();
  const bool locked = m_panel.Locked();
  m_lock->setText(QString::fromUtf8(locked ? "锁" : "解"));
  m_lock->setToolTip(QString::fromUtf8(locked ? "锁定" : "非锁定"));
  m_code->setEnabled(!locked);
  m_chooseCode->setEnabled(!locked);
}

// The chooser is modal, but its event loop keeps the refresh timer running behind it. After a
// choice the panel takes the contract first, then sendContract passes it on; a cancel changes
// neither.
void CTradeOrderDlg::OnSelectContract() {
  if (!m_services.running || !m_services.running()) return;
  CSelCodeDlg chooser(m_services.contractChoices ? m_services.contractChoices() : std::vector<std::string>{}, this);
  if (chooser.exec() != QDialog::Accepted) return;
  const auto [name, code] = chooser.Chosen();
  m_panel.SetContract(name, code);
  m_panel.RefreshContract(false);
  RefreshTexts();
  if (m_services.sendContract) m_services.sendContract(name, code);
}

// A pop-up is a window of its own and needs screen coordinates: under the lot box (y = 40, height
// 22) it opens at the screen point for y = 62 of the panel.
void CTradeOrderDlg::ShowPopup(QDialog* popup, QWidget* under) {
  popup->move(under->mapToGlobal(QPoint(0, under->height())));
  popup->show();
}

bool CTradeOrderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Neither closes the panel nor presses a button.
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
    const QString text = key->text();
    // Only a single character without modifiers counts, so Shift or Ctrl with a letter passes
    // through. A plain "q" becomes 'Q' and goes to the panel; returning true keeps the letter out
    // of the box that has the focus.
    if (text.size() == 1 && key->modifiers() == Qt::NoModifier) {
      const char c = text.at(0).toUpper().toLatin1();
      if (std::string("QWEASD").find(c) != std::string::npos && c != 0) {
        m_panel.OnKey(c, [this] {
          if (m_services.postCancelAll) m_services.postCancelAll();
        });
        RefreshTexts();
        return true;
      }
    }
  }
  // The click is not swallowed, so it still places the cursor in the box. In capital mode the box
  // is disabled and no pop-up opens.
  if (event->type() == QEvent::MouseButtonPress && watched == m_lots &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_lots->isEnabled())
    ShowPopup(m_lotPopup, m_lots);
  return QDialog::eventFilter(watched, event);
}

// QDialog would reject on Escape and click a default button on Enter, so these keys must not reach
// the base class.
void CTradeOrderDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

// The close box hides the panel: its contract, mode and boxes stay.
void CTradeOrderDlg::reject() { hide(); }
