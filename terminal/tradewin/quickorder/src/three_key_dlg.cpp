// The quick order box: controls over QuickOrderModel, the two choosers, the
// typing rules of the price edit and the timers.
#include "quickorder/three_key_dlg.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

#include "canvas/qt_canvas.h"
#include "foundation/text.h"
#include "orders/order_window.h"
#include "ui/prompt.h"

namespace {

// Both helpers decode UTF-8, so the Chinese literals here and the strings coming from the model
// must be UTF-8 to show properly.
QString Q(const std::string& text) { return QString::fromStdString(text); }
QString U(const char* text) { return QString::fromUtf8(text); }

constexpr int kWidth = 360;
constexpr int kHeight = 214;
constexpr int kTitleHeight = 30;

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w, const char* colour = "#333333") {
  auto* l = new QLabel(U(text), parent);
  l->setGeometry(x, y, w, 22);
  l->setStyleSheet(QString("color:%1;").arg(colour));
  return l;
}

QPushButton* SmallButton(QWidget* parent, const char* text, const char* name, int x, int y, int w, int h) {
  auto* b = new QPushButton(U(text), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, h);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// A text that is a number as the box reads its price edit (digits, "." and "-").
bool IsNumberText(const QString& text) { return !text.isEmpty() && Str_IsNumber(text.toStdString()); }

}  // namespace

// Two columns of buttons, one per price type name. The button's index is the price type handed to
// pick, so the order of PriceTypeNames decides which type a button stands for. Index 3 lands at x
// = 4 + 70 = 74, y = 4 + 28 = 32.
CSelPriceDlg::CSelPriceDlg(QWidget* parent, std::function<void(int)> pick) : QWidget(parent) {
  setObjectName("CSelPriceDlg");
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet("#CSelPriceDlg{background:#f5f5f5;border:1px solid #9a9a9a;}");
  const auto& names = QuickOrderModel::PriceTypeNames();
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    auto* b = new QPushButton(Q(names[static_cast<std::size_t>(i)]), this);
    b->setObjectName(QString("priceType%1").arg(i));
    b->setGeometry(4 + (i % 2) * 70, 4 + (i / 2) * 28, 66, 24);
    QObject::connect(b, &QPushButton::clicked, this, [this, pick, i] {
      // The chooser hides before the callback runs, so it is already gone when the pick is
      // handled; an empty callback just closes it.
      hide();
      if (pick) pick(i);
    });
  }
  // Room for two rows: 4 + 28 + 24 + 4 = 60. A fifth type would start at y = 60, below the edge.
  resize(144, 60);
}

// Unlike the price chooser, this one hands the number of lots itself to pick, not the button's
// index.
CSelVolDlg::CSelVolDlg(QWidget* parent, std::function<void(int)> pick) : QWidget(parent) {
  setObjectName("CSelVolDlg");
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet("#CSelVolDlg{background:#f5f5f5;border:1px solid #9a9a9a;}");
  const int volumes[] = {1, 2, 3, 5, 10, 15, 20, 50};
  for (int i = 0; i < 8; ++i) {
    // Each button's lambda keeps its own copy of v, as the array is gone once the constructor
    // returns.
    const int v = volumes[i];
    auto* b = new QPushButton(QString::number(v), this);
    b->setObjectName(QString("volume%1").arg(v));
    b->setGeometry(4 + (i % 4) * 36, 4 + (i / 4) * 28, 32, 24);
    QObject::connect(b, &QPushButton::clicked, this, [this, pick, v] {
      hide();
      if (pick) pick(v);
    });
  }
  resize(152, 60);
}

// Lets the model show notices and ask questions without knowing about widgets. The owner is the
// dialog that holds this object, so the raw pointer does not outlive its target.
class CThreeKeyDlg::Prompt : public QuickOrderPrompt {
 public:
  explicit Prompt(QWidget* owner) : m_owner(owner) {}
  void Notice(const std::string& text) override {
    Prompt_MessageBox(m_owner, text, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
  }
  bool Ask(const std::string& text) override {
    // Only OK counts as consent; every other result of the message box is a no.
    return Prompt_MessageBox(m_owner, text, "温馨提示", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
  }

 private:
  QWidget* m_owner;
};

// The model takes references to the trade, clock and port services, so these three must not be
// null. It has to exist before BuildControls, which binds the order keys to states kept in the
// model. The timers are only set up here; OnInitDialog starts them.
CThreeKeyDlg::CThreeKeyDlg(QWidget* parent, QuickOrderServices services)
    : CPublicDlg(kTemplate, parent), m_services(std::move(services)), m_prompt(std::make_unique<Prompt>(this)) {
  setObjectName("CThreeKeyDlg");
  setWindowTitle(U("量化版快捷下单框"));
  setWindowFlag(Qt::Tool, true);
  resize(kWidth, kHeight);
  m_model = std::make_unique<QuickOrderModel>(*m_services.trade, *m_services.clock, *m_services.port, *m_prompt,
                                              m_services.cfgPath);
  BuildControls();
  // 1500 and 6002 are ids passed to OnTimer, not intervals: the timers fire every 200 and 500 ms.
  m_timer1500.setInterval(200);
  m_timer6002.setInterval(500);
  QObject::connect(&m_timer1500, &QTimer::timeout, this, [this] { OnTimer(1500); });
  QObject::connect(&m_timer6002, &QTimer::timeout, this, [this] { OnTimer(6002); });
}

CThreeKeyDlg::~CThreeKeyDlg() {
  // A box whose OnInitDialog never ran writes no settings, since DefaultSet has not been called on
  // its model.
  if (m_bInitialised) m_model->SaveSettings();
}

// Lays out the rows by moving y down: 38 for the contract, 70 for volume and slippage, 102 for the
// price, 154 for the order keys. The controls keep no values of their own: handlers change the
// model, and ShowModel writes its texts back.
void CThreeKeyDlg::BuildControls() {
  m_title = new QLabel(U("量化版快捷下单框"), this);
  m_title->setGeometry(10, 0, kWidth - 75, kTitleHeight);
  m_title->setStyleSheet("color:white;font-size:11pt;");
  m_close = SmallButton(this, "×", "closeBox", kWidth - 30, 4, 24, 22);
  m_close->setStyleSheet("QPushButton{color:white;background:transparent;border:none;font-size:14pt;}"
                         "QPushButton:hover{background:#f40000;}");
  QObject::connect(m_close, &QPushButton::clicked, this, [this] { hide(); });

  int y = kTitleHeight + 8;
  m_lock = SmallButton(this, "", "contractLock", 10, y, 50, 24);
  QObject::connect(m_lock, &QPushButton::clicked, this, [this] { ToggleLock(); });
  Label(this, "合约", 66, y, 30);
  m_contractEdit = new QLineEdit(this);
  m_contractEdit->setObjectName("contractEdit");
  m_contractEdit->setReadOnly(true);
  m_contractEdit->setGeometry(98, y, 166, 24);
  m_pick = SmallButton(this, "…", "contractPicker", 268, y, 34, 24);
  m_pick->setToolTip(U("合约选择"));
  QObject::connect(m_pick, &QPushButton::clicked, this, [this] { SwitchContract(); });

  y += 32;
  Label(this, "手数", 10, y, 34);
  m_volume = new PriceSpinBox(this);
  m_volume->setObjectName("volumeEdit");
  m_volume->setGeometry(46, y, 80, 24);
  m_volume->step = [this](int delta) {
    m_model->StepVolume(delta);
    ShowModel();
  };
  // textEdited fires for the user's edits but not for setText, so the writes in ShowModel do not
  // come back as input. The slippage edit relies on the same.
  QObject::connect(m_volume->Edit(), &QLineEdit::textEdited, this,
                   [this](const QString& text) { m_model->SetVolumeText(text.toStdString()); });
  m_reset = SmallButton(this, "复位", "volumeReset", 130, y, 50, 24);
  m_reset->setToolTip(U("复位"));
  QObject::connect(m_reset, &QPushButton::clicked, this, [this] {
    m_model->ResetVolume();
    ShowModel();
  });
  Label(this, "滑点", 196, y, 34);
  m_slip = new PriceSpinBox(this);
  m_slip->setObjectName("slippageEdit");
  m_slip->setGeometry(232, y, 70, 24);
  m_slip->step = [this](int delta) {
    m_model->StepSlippage(delta);
    ShowModel();
  };
  QObject::connect(m_slip->Edit(), &QLineEdit::textEdited, this,
                   [this](const QString& text) { m_model->SetSlippageText(text.toStdString()); });

  y += 32;
  m_priceButton = SmallButton(this, "价格", "priceChooserButton", 10, y, 50, 24);
  m_priceButton->setToolTip(U("价格选择"));
  QObject::connect(m_priceButton, &QPushButton::clicked, this, [this] { ShowPriceChooser(); });
  m_price = new PriceSpinBox(this);
  m_price->setObjectName("priceEdit");
  m_price->setGeometry(64, y, 116, 24);
  m_price->step = [this](int delta) {
    m_model->StepPrice(delta);
    ShowModel();
  };
  // textChanged also fires for setText and clear, so this handler needs the m_bShowing guard:
  // without it, a type name or price written by ShowModel would be taken as a typed price.
  QObject::connect(m_price->Edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!m_bShowing && m_bInitialised) {
      m_model->SetPriceText(text.toStdString());
      ShowModel();
    }
  });
  Label(this, "涨板", 196, y, 30, "#f00000");
  m_limitUp = Label(this, "", 228, y, 60);
  m_limitUp->setObjectName("limitUpValue");
  Label(this, "跌板", 196, y + 22, 30, "#009600");
  m_limitDown = Label(this, "", 228, y + 22, 60);
  m_limitDown->setObjectName("limitDownValue");

  y += 52;
  // Three keys with four gaps of 10: (360 - 40) / 3 = 106 after rounding down, so they start at x
  // = 10, 126 and 242. Their height is what remains: 214 - 154 - 10 = 50.
  const int keyWidth = (kWidth - 40) / 3;
  auto key = [&](int id, OrderKeyState& state, const char* name, int index) {
    auto* b = new COrderButton(this, id, state);
    b->setObjectName(name);
    b->setGeometry(10 + index * (keyWidth + 10), y, keyWidth, kHeight - y - 10);
    // The connected lambda copies id because it outlives this call; the outer one captures by
    // reference and is used only within BuildControls.
    QObject::connect(b, &QAbstractButton::clicked, this, [this, id] { OnOrderKey(id); });
    return b;
  };
  m_buyKey = key(17051, m_model->BuyKey(), "buyKey", 0);
  m_sellKey = key(17052, m_model->SellKey(), "sellKey", 1);
  m_closeKey = key(17053, m_model->CloseKey(), "closeKey", 2);
  m_buyKey->SetStyle(gdi::RGB(240, 0, 0), "3688", "买多");
  m_sellKey->SetStyle(gdi::RGB(0, 150, 0), "3688", "卖空");
  m_closeKey->SetStyle(gdi::RGB(0, 0, 150), "先开先平", "平仓");
}

// The model gets its defaults before m_bInitialised lets outside contract changes and typed prices
// through. The timers start last, when the controls already show a complete state.
bool CThreeKeyDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  m_model->DefaultSet();
  m_bInitialised = true;
  ShowModel();
  m_timer1500.start();
  m_timer6002.start();
  // Made during a playback: the contract input stays off until it ends.
  if (m_services.trade->TradeEnv() == 0) EnableContractInput(false);
  return true;
}

// The one path from the model to the text controls. Texts are compared before they are set because
// setText moves the cursor to the end; as the 200 ms timer comes through here, an unconditional
// write would disturb somebody who is typing.
void CThreeKeyDlg::ShowModel() {
  m_bShowing = true;
  const QuickOrderModel& m = *m_model;
  m_lock->setText(m.Locked() ? U("锁定") : U("非锁定"));
  m_lock->setToolTip(m.Locked() ? U("锁定") : U("非锁定"));
  // Off while the lock holds the contract or a playback switched the input off.
  m_contractEdit->setEnabled(m_bContractInputOn && !m.Locked());
  m_pick->setEnabled(m_bContractInputOn && !m.Locked());
  if (m_contractEdit->text() != Q(m.Contract().code)) m_contractEdit->setText(Q(m.Contract().code));
  if (m_volume->text() != Q(m.VolumeText())) m_volume->setText(Q(m.VolumeText()));
  if (m_slip->text() != Q(m.SlippageText())) m_slip->setText(Q(m.SlippageText()));
  if (m_price->text() != Q(m.PriceText())) m_price->setText(Q(m.PriceText()));
  if (m_limitUp->text() != Q(m.LimitUpText())) m_limitUp->setText(Q(m.LimitUpText()));
  if (m_limitDown->text() != Q(m.LimitDownText())) m_limitDown->setText(Q(m.LimitDownText()));
  // The keys are refreshed only when the model reports a change, not on every timer tick.
  if (m_model->TakeChanged()) {
    m_buyKey->Refresh();
    m_sellKey->Refresh();
  }
  m_bShowing = false;
}

void CThreeKeyDlg::paintEvent(QPaintEvent* event) {
  CPublicDlg::paintEvent(event);
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  // Filled after the base has painted, so the band lies on top of its background. The title label
  // and the close button are child widgets and appear over the band.
  canvas.FillSolidRect(gdi::RECT{0, 0, width(), kTitleHeight}, gdi::RGB(226, 80, 4));
}

void CThreeKeyDlg::OnOrderKey(int id) {
  m_model->OnOrderKey(id);
  ShowModel();
}

// Without a picker, or when the picker returns nothing or an empty code, the box keeps its
// contract and nobody is notified.
void CThreeKeyDlg::SwitchContract() {
  if (!m_services.pickContract) return;
  const std::optional<ContractPair> picked = m_services.pickContract(this);
  if (!picked || picked->code.empty()) return;
  m_model->SwitchContract(*picked);
  ShowModel();
  // Passes on the contract the model holds after the switch, not the raw pick.
  if (m_services.postPicked) m_services.postPicked(m_model->Contract());
}

// Calls that arrive before OnInitDialog are dropped. The controls are redrawn only when the model
// returns true.
void CThreeKeyDlg::SynCode() {
  if (!m_bInitialised) return;
  if (m_model->SynCode()) ShowModel();
}

void CThreeKeyDlg::SynCodeHn(const ContractPick& pick) {
  if (!m_bInitialised) return;
  m_model->SynCodeHn(pick);
  ShowModel();
}

// The switch is remembered apart from the lock, and the input needs both: enabling it while the
// contract is locked leaves the edit off until ToggleLock reaches ShowModel, and unlocking during
// a playback does not turn it on.
void CThreeKeyDlg::EnableContractInput(bool enable) {
  m_bContractInputOn = enable;
  m_contractEdit->setEnabled(enable && !m_model->Locked());
  m_pick->setEnabled(enable && !m_model->Locked());
}

void CThreeKeyDlg::ToggleLock() {
  m_model->ToggleLock();
  ShowModel();
}

// Code 34 carries a price type index, 35 a number of lots.
void CThreeKeyDlg::OnChooserPick(int code, int value) {
  if (code == 35) m_model->PickVolume(value);
  if (code == 34) m_model->PickPriceType(value);
  ShowModel();
}

void CThreeKeyDlg::ShowPriceChooser() {
  if (!m_priceChooser)
    m_priceChooser = new CSelPriceDlg(this, [this](int index) {
      // Queued, so the model is changed after the chooser button's click handling has returned.
      // With the dialog as context, a pick still waiting when the dialog is destroyed is dropped.
      QMetaObject::invokeMethod(this, [this, index] { OnChooserPick(34, index); }, Qt::QueuedConnection);
    });
  const QRect b = m_priceButton->geometry();
  // Chooser and button are both children of the dialog and share its coordinates. QRect::bottom()
  // is top + height - 1: the button spans y 102 to 125, and the chooser starts at 126.
  m_priceChooser->move(b.left(), b.bottom() + 1);
  m_bPriceChooserReached = false;
  m_priceChooser->show();
  m_priceChooser->raise();
}

// Created on the first click and reused afterwards. It opens over the price row, hence the raise.
void CThreeKeyDlg::ShowVolumeChooser() {
  if (!m_volChooser)
    m_volChooser = new CSelVolDlg(this, [this](int volume) {
      QMetaObject::invokeMethod(this, [this, volume] { OnChooserPick(35, volume); }, Qt::QueuedConnection);
    });
  const QRect e = m_volume->geometry();
  m_volChooser->move(e.left(), e.bottom() + 1);
  m_bVolChooserReached = false;
  m_volChooser->show();
  m_volChooser->raise();
}

// Prices are updated only on the 1500 timer and while the box is visible; the chooser checks below
// run on both timers.
void CThreeKeyDlg::OnTimer(int id) {
  if (id == 1500 && isVisible()) {
    m_model->UpdatePrices();
    ShowModel();
  }
  // A chooser the cursor has left goes (the price chooser's place reaches up
  // over its button); one the cursor never reached stays until a pick.
  const QPoint at = mapFromGlobal(QCursor::pos());
  if (m_priceChooser && m_priceChooser->isVisible()) {
    QRect keep = m_priceChooser->geometry();
    // With the chooser at y 126 and a button height of 24, the kept area starts at 102, the
    // button's own top, so moving between the two does not close the chooser.
    keep.setTop(keep.top() - m_priceButton->height());
    if (keep.contains(at)) m_bPriceChooserReached = true;
    else if (m_bPriceChooserReached) m_priceChooser->hide();
  }
  if (m_volChooser && m_volChooser->isVisible()) {
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    // widgetAt returns null when the cursor is over none of the application's widgets; the cast
    // then gives null too, which counts as off the edit.
    const bool onEdit = dynamic_cast<QLineEdit*>(under) != nullptr;
    if (onEdit || m_volChooser->geometry().contains(at)) m_bVolChooserReached = true;
    else if (m_bVolChooserReached) m_volChooser->hide();
  }
}

bool CThreeKeyDlg::eventFilter(QObject* watched, QEvent* event) {
  // The base watches the whole application: only the box and its children are ours.
  auto* widget = qobject_cast<QWidget*>(watched);
  // The null checks come first because events can arrive while BuildControls is still creating the
  // edits used below.
  if (!m_price || !m_volume || !m_slip || !widget || widget->window() != this)
    return CPublicDlg::eventFilter(watched, event);
  if ((watched == m_volume->Edit() || watched == m_volume) && event->type() == QEvent::MouseButtonPress) {
    ShowVolumeChooser();
    // The press goes on to the edit, which still takes the focus, so a volume can be typed while
    // the chooser is open.
    return false;
  }
  if (event->type() != QEvent::KeyPress) return CPublicDlg::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Returning true ends the key here, whichever control of the box has the focus. Space is handled
  // alike, so it never gets into an edit.
  if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
  if (key->key() == Qt::Key_Space) {
    if (m_services.spaceBar) m_services.spaceBar();
    return true;
  }
  if (watched != m_price->Edit()) return CPublicDlg::eventFilter(watched, event);
  const QString typed = key->text();
  // Deleting, and keys without text such as the arrows, are left to the edit.
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || typed.isEmpty()) return false;
  const QString text = m_price->text();
  if (typed.size() == 1 && typed[0].isDigit()) {
    // With 对手价 in the edit, typing 3 clears the name first and the edit then inserts the digit,
    // leaving "3". With "370" there, the digit is simply added.
    if (!IsNumberText(text)) m_price->Edit()->clear();  // typing replaces a type name
    return false;
  }
  // A point needs a number before it and none already present: "3700" takes it, while an empty
  // edit, a type name and "3700.5" do not. Everything else, a minus sign included, is swallowed.
  if (typed == "." && IsNumberText(text) && !text.contains('.')) return false;
  return true;
}
