// The condition-order windows of kinds 1 to 7 (see condition_dlgs.h).
#include "orders/condition_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <ctime>
#include <tuple>

#include "canvas/qt_canvas.h"
#include "logic/order_kinds.h"
#include "orders/order_window_factory.h"
#include "ui/prompt.h"

namespace {

// The rows fit this size exactly: with the 30-pixel title, the contract row is at y 40, the volume
// row at 74, the two input rows at 108 and 142, and the order buttons run from 180 to 220. A
// further row needs a larger kHeight.
constexpr int kWidth = 380;
constexpr int kHeight = 232;
constexpr int kTitleHeight = 30;

using F = ConditionWindowTemplate::Field;
// Placeholder for an unused edit. BuildControls skips id 0, so the matching m_fields entry stays
// null, and Texts and ShowTexts test for that.
constexpr F kNone{"", 0, F::Price};
// Placeholder for the second button. Its id 0 also makes BuildControls stretch the first button
// over the full row.
constexpr ConditionWindowTemplate::Button kNoButton{"", "", 0, 0, ""};
constexpr const char* kOrange = "rgb(255,129,64)";
constexpr const char* kGreen = "rgb(0,255,0)";

// Kind, template, class; contract, chooser, lock, volume, volume lock, kind
// combo, chase ticks, minimise, close, the mode button "手动"; the edits; the
// "市价" box; the buttons.
const ConditionWindowTemplate kTemplates[] = {
    {1, 6950, "CPaoCusConBhDlg", 6955, 6956, 6957, 6959, 6961, 6958, 6968, 6952, 6954, 6950,
     {F{"反手价", 6964, F::Price}, kNone, kNone}, 0,
     {{{"反多", "buy", 6962, 1, kOrange}, {"反空", "sell", 6963, 2, kGreen}}}},
    {2, 6300, "CPaoBreakoutOpenDlg", 6307, 6308, 6309, 6311, 6313, 6310, 6315, 6304, 6306, 6300,
     {F{"开多价", 6317, F::Price}, F{"开空价", 6318, F::Price}, kNone}, 0,
     {{{"确认下单", "confirm", 6319, 1, kOrange}, kNoButton}}},
    {3, 6400, "CPaoBreakReversePosition", 6405, 6406, 6407, 6409, 6411, 6408, 6413, 6402, 6404, 6400,
     {F{"开空价", 6415, F::Price}, F{"开多价", 6417, F::Price}, kNone}, 0,
     {{{"确认下单", "confirm", 6419, 1, kOrange}, kNoButton}}},
    {4, 6200, "CPaoTwoLimitProfitDlg", 6209, 6210, 6211, 6213, 6215, 6212, 6219, 6206, 6208, 6205,
     {F{"止盈价", 6221, F::Price}, F{"止损价", 6202, F::Price}, kNone}, 0,
     {{{"买入", "buy", 6216, 1, kOrange}, {"卖出", "sell", 6217, 2, kGreen}}}},
    {5, 6500, "CPaoOpenByoProfitDlg", 6505, 6506, 6507, 6509, 6510, 6508, 6513, 6502, 6504, 6501,
     {F{"止盈跳数", 6515, F::Ticks}, F{"止损跳数", 6517, F::Ticks}, F{"开仓", 6521, F::Price}}, 6523,
     {{{"买入", "buy", 6519, 1, kOrange}, {"卖出", "sell", 6520, 2, kGreen}}}},
    {6, 6600, "CPaoRundleAutoProfitDlg", 6605, 6606, 6607, 6608, 6610, 6611, 6613, 6602, 6604, 6601,
     {F{"目标价", 6615, F::Price}, F{"止损价", 6617, F::Price}, F{"梯级", 6621, F::Ladder}}, 0,
     {{{"买入", "buy", 6619, 1, kOrange}, {"卖出", "sell", 6620, 2, kGreen}}}},
    {7, 6100, "CPaoDestineTimeSendDlg", 6108, 6109, 6110, 6114, 6116, 6119, 6121, 6105, 6107, 6100,
     {kNone, kNone, kNone}, 0,
     {{{"买入", "buy", 6117, 1, kOrange}, {"卖出", "sell", 6118, 2, kGreen}}}},
};

QString U(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w) {
  auto* l = new QLabel(U(text), parent);
  l->setGeometry(x, y, w, 24);
  return l;
}


}  // namespace

// The pointer leads into a static table, so it stays good for the whole run and a window can keep
// a reference to its row. Kinds 0, 8 and above give null.
const ConditionWindowTemplate* ConditionWindow_Template(int kind) {
  for (const ConditionWindowTemplate& t : kTemplates)
    if (t.kind == kind) return &t;
  return nullptr;
}

// `kind` must have a table row, since the lookup is dereferenced at once. The lookup is done twice
// because the base class is initialised before m_tpl and already needs the template id. No control
// exists until OnInitDialog has run.
CConditionOrderDlg::CConditionOrderDlg(int kind, const OrderDlgRequest& request, const OrderDlgState* state,
                                       OrderWindowServices services)
    : COrderBaseDlg(request, state, ConditionWindow_Template(kind)->templateId, std::move(services)),
      m_tpl(*ConditionWindow_Template(kind)), m_kind(kind) {
  setObjectName(m_tpl.className);
  setWindowTitle(TitleText());
  setFixedSize(kWidth, kHeight);
}

// Creates the controls and connects their handlers but fills in no values. OnInitDialog calls it
// before anything else touches the control pointers, which are null until then.
void CConditionOrderDlg::BuildControls() {
  setFont(gdi::ToQFont(Font9()));
  std::tie(m_min, m_close) = TitleButtons(m_tpl.min, m_tpl.close);
  connect(m_close, &QPushButton::clicked, this, [this] { OnClose(); });
  QPushButton* mode = ModeButton(this, OrderControlName("mode", m_tpl.mode).toUtf8().constData(), kWidth);
  connect(mode, &QPushButton::clicked, this, [this] {
    // After SwitchKind this window lives on until the host deletes it, so a second click could
    // still arrive. The flag, shared with OnKindSelected and OnClose, lets one switch through.
    if (m_switching) return;
    m_switching = true;
    SaveInputs();
    SwitchKind(kSemiAutomaticKind);
  });

  int y = kTitleHeight + 10;
  const ContractRow row = BuildContractRow(y, m_tpl.contract, m_tpl.pick, m_tpl.lock, m_tpl.kindCombo);
  m_contractEdit = row.edit;
  m_pick = row.pick;
  m_lock = row.lock;
  m_kinds = row.kinds;
  connect(m_pick, &QPushButton::clicked, this, [this] { OnPickContract(); });
  // The lock changes just the flag; ApplyTradeEnv then redraws chooser and lock together, so the
  // playback state is respected as well.
  connect(m_lock, &QPushButton::clicked, this, [this] {
    m_bContractLocked = !m_bContractLocked;
    ApplyTradeEnv();
  });

  y += 34;
  Label(this, "手数", 12, y, 36);
  m_volume = new QSpinBox(this);
  m_volume->setObjectName(OrderControlName("volume", m_tpl.volume));
  m_volume->setGeometry(50, y, 92, 24);
  // The lower bound depends on the kind. QSpinBox clamps to this range, so the start value 1 set
  // later is raised if the kind's minimum is higher.
  m_volume->setRange(ConditionWindow_VolumeMin(m_kind), kPanelVolumeMax);
  m_volumeLock = LockButton(this, OrderControlName("volumeLock", m_tpl.volumeLock), 146, y);
  connect(m_volumeLock, &QPushButton::clicked, this, [this] {
    m_bVolumeLocked = !m_bVolumeLocked;
    m_volume->setEnabled(!m_bVolumeLocked);
    ShowLock(m_volumeLock, m_bVolumeLocked);
  });
  Label(this, "滑点", 226, y, 30);
  m_slippage = new QSpinBox(this);
  m_slippage->setObjectName(OrderControlName("slippage", m_tpl.slippage));
  m_slippage->setGeometry(256, y, 92, 24);
  m_slippage->setRange(kPanelSlippageMin, kPanelSlippageMax);
  Label(this, "跳", 352, y, 20);

  y += 34;
  // Kind 7 has no edits in its template; date, time and open/close take their rows instead.
  if (m_kind == 7) {
    BuildTimedRow(y);
  } else {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
      const ConditionWindowTemplate::Field& field = m_tpl.fields[i];
      if (field.id == 0) continue;
      // Two edits a row: index 0 lands at (12, 108), index 1 at (196, 108) and index 2 at (12,
      // 142).
      const int x = i % 2 == 0 ? 12 : 196, row = y + static_cast<int>(i / 2) * 34;
      Label(this, field.label, x, row, 60);
      auto* edit = new PriceSpinBox(this);
      edit->setObjectName(OrderControlName("price", field.id));
      edit->setGeometry(x + 62, row, 104, 24);
      // Tick counts and the ladder step take digits only. The pattern also matches an empty text,
      // so an edit can be cleared.
      if (field.step != ConditionWindowTemplate::Field::Price)
        edit->Edit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
      // Just a price edit may start from the last price when it is empty; for a count of ticks
      // that price would be meaningless.
      const bool fill = field.step == ConditionWindowTemplate::Field::Price;
      const bool ladder = field.step == ConditionWindowTemplate::Field::Ladder;
      edit->step = [this, edit, fill, ladder](int delta) { StepPriceEdit(edit, delta, fill, ladder); };
      // Stored under the template's index, not packed, so that texts[i] and m_fields[i] mean the
      // same input everywhere.
      m_fields[i] = edit;
    }
    // The box governs the third edit, 开仓, and stands in that edit's row. Ticking it replaces the
    // typed price with "对手价" and disables the edit; unticking leaves the edit empty, as the
    // earlier price is not kept.
    if (m_tpl.marketBox != 0) {
      m_marketBox = new QCheckBox(U("市价"), this);
      m_marketBox->setObjectName(OrderControlName("market", m_tpl.marketBox));
      m_marketBox->setGeometry(196 + 62, y + 34, 80, 24);
      connect(m_marketBox, &QCheckBox::toggled, this, [this](bool ticked) {
        PriceSpinBox* open = m_fields[2];
        open->setText(ticked ? U("对手价") : QString());
        open->setEnabled(!ticked);
      });
    }
  }

  y = kHeight - 52;
  // Kinds 2 and 3 have one confirm button, drawn 356 pixels wide from x 12. With two buttons each
  // is 172 wide, at 12 and 196, so both layouts end at x 368.
  const bool one = m_tpl.buttons[1].id == 0;
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    const ConditionWindowTemplate::Button& spec = m_tpl.buttons[i];
    if (spec.id == 0) continue;
    QPushButton* b = FilledButton(U(spec.caption), OrderControlName(spec.name, spec.id), spec.colour,
                                  QRect(one ? 12 : i == 0 ? 12 : 196, y, one ? 356 : 172, 40));
    // The side comes from the template, so the single confirm button files with side 1 although
    // its order names both a long and a short price.
    const int side = spec.side;
    connect(b, &QPushButton::clicked, this, [this, side] { FileOrder(side); });
    m_buttons[i] = b;
  }
}

// Object names are written out here because the template has no entries for these controls. `y` is
// the first input row; the open/close row follows 34 pixels below.
void CConditionOrderDlg::BuildTimedRow(int y) {
  Label(this, "日期", 12, y, 36);
  m_date = new QDateEdit(this);
  m_date->setObjectName("date6103");
  m_date->setDisplayFormat("yyyy-MM-dd");
  m_date->setGeometry(50, y, 110, 24);
  m_dateLock = LockButton(this, "dateLock6122", 164, y);
  Label(this, "时间", 212, y, 30);
  m_time = new QTimeEdit(this);
  m_time->setObjectName("time6102");
  m_time->setDisplayFormat("HH:mm:ss");
  m_time->setGeometry(244, y, 84, 24);
  m_timeLock = LockButton(this, "timeLock6123", 330, y);
  // Narrows the lock to end at x 372, inside the 380-pixel window.
  m_timeLock->setGeometry(330, y, 42, 24);
  // A lock disables its picker against changes; FileOrder still reads the date and time shown.
  connect(m_dateLock, &QPushButton::clicked, this, [this] {
    m_bDateLocked = !m_bDateLocked;
    m_date->setEnabled(!m_bDateLocked);
    ShowLock(m_dateLock, m_bDateLocked);
  });
  connect(m_timeLock, &QPushButton::clicked, this, [this] {
    m_bTimeLocked = !m_bTimeLocked;
    m_time->setEnabled(!m_bTimeLocked);
    ShowLock(m_timeLock, m_bTimeLocked);
  });
  y += 34;
  m_openRadio = new QRadioButton(U("开仓"), this);
  m_openRadio->setObjectName("open6124");
  m_openRadio->setGeometry(12, y, 60, 24);
  m_closeRadio = new QRadioButton(U("平仓"), this);
  m_closeRadio->setObjectName("close6125");
  m_closeRadio->setGeometry(76, y, 60, 24);
  auto* sides = new QButtonGroup(this);
  sides->addButton(m_openRadio);
  sides->addButton(m_closeRadio);
  // Both radios emit toggled on a change, one with false. Ignoring that one means the newly
  // checked radio alone sets the two flags, whatever the order of the signals.
  connect(m_openRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    m_bOpen = true;
    m_bClose = false;
  });
  connect(m_closeRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    m_bOpen = false;
    m_bClose = true;
  });
  // Display only: no member keeps this box and FileOrder does not read it.
  auto* market = new QCheckBox(U("市价"), this);
  market->setObjectName("market6111");
  market->setGeometry(160, y, 70, 24);
  market->setChecked(true);
  market->setEnabled(false);  // a timed order always goes at the market
}

// The order matters: controls, then default values, then the handed-over state or the request's
// contract on top of them, then the playback and lock display, and the kind combo's signal last.
bool CConditionOrderDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  BuildControls();
  // The combo's index is the kind number; a kind beyond the listed ones shows no selection.
  m_kinds->setCurrentIndex(m_kind < OrderKinds::kListed ? m_kind : -1);
  m_volume->setValue(1);
  m_slippage->setValue(0);
  // Must precede the contract, because SetContract derives its new texts from those already in the
  // edits.
  ShowTexts(ConditionWindow_StartTexts(m_kind));
  if (m_kind == 7) {
    // Date and time come from one reading of the clock, so they cannot fall on different sides of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setDate(now.date());
    m_time->setTime(now.time());
    m_openRadio->setChecked(true);
  }
  if (m_state.valid) {
    // The window this one replaces hands over its contract, locks, volume,
    // chase ticks and subscription.
    TakeOverState(m_contractEdit, m_volume, m_slippage, m_volumeLock);
  } else if (!m_contract.code.empty()) {
    SetContract(m_contract, 0);
  }
  ApplyTradeEnv();
  // Connected after the values are set, otherwise selecting the window's own kind or taking over a
  // state would reach OnKindSelected during start-up.
  connect(m_kinds, &QComboBox::currentIndexChanged, this, [this](int index) { OnKindSelected(index); });
  return true;
}

void CConditionOrderDlg::ApplyTradeEnv() { ShowContractInput(m_pick, m_lock); }

// Collects the edits by template index. An edit the kind lacks leaves its text at the default, and
// without a market box the flag is false.
ConditionWindowTexts CConditionOrderDlg::Texts() const {
  ConditionWindowTexts texts;
  for (std::size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i]) texts.texts[i] = m_fields[i]->text().toStdString();
  texts.marketBox = m_marketBox && m_marketBox->isChecked();
  return texts;
}

void CConditionOrderDlg::ShowTexts(const ConditionWindowTexts& texts) {
  if (m_marketBox) {
    // Without the blocker the toggled handler would rewrite the 开仓 edit. The enabling it would
    // have done is made up for at the end of this method.
    const QSignalBlocker quiet(m_marketBox);
    m_marketBox->setChecked(texts.marketBox);
  }
  for (std::size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i]) m_fields[i]->setText(Q(texts.texts[i]));
  if (m_marketBox) m_fields[2]->setEnabled(!texts.marketBox);
}

// ShowContract has to run before the texts are computed, as it sets the tick size and decimals
// they use. The closing `false` marks a contract that was not picked in this window;
// OnPickContract passes `true`.
void CConditionOrderDlg::SetContract(const ContractPair& contract, int tradeEnvFlag) {
  m_contractEdit->setText(Q(contract.code));
  ShowContract(contract.code);
  ShowTexts(ConditionWindow_ContractTexts(m_kind, Texts(), m_dPriceTick, m_nPriceDigits, false));
  SubscribeContract(contract.code);
  if (tradeEnvFlag == 1) ApplyTradeEnv();
}

// Repeats the steps of SetContract rather than calling it, because the texts are computed with the
// picked flag set. A cancelled picker or an empty code leaves contract, edits and subscription as
// they were.
void CConditionOrderDlg::OnPickContract() {
  if (!m_services.pickContract) return;
  const std::optional<ContractPair> picked = m_services.pickContract(this);
  if (!picked || picked->code.empty()) return;
  m_contract = *picked;
  m_contractEdit->setText(Q(m_contract.code));
  ShowContract(m_contract.code);
  ShowTexts(ConditionWindow_ContractTexts(m_kind, Texts(), m_dPriceTick, m_nPriceDigits, true));
  SubscribeContract(m_contract.code);
}

// Writes into m_state, which SwitchKind hands to the next window, so it must run first. The price,
// tick and ladder edits are not passed on.
void CConditionOrderDlg::SaveInputs() {
  ConditionWindow_SaveState(m_state, m_contract, m_bContractLocked, m_bVolumeLocked, m_volume->text().toStdString(),
                            m_slippage->text().toStdString());
}

// The selection is used directly as the kind to open. ConditionWindow_SwitchesKind decides whether
// it leads to another window at all.
void CConditionOrderDlg::OnKindSelected(int selection) {
  if (m_switching || !ConditionWindow_SwitchesKind(m_kind, selection)) return;
  m_switching = true;  // the host deletes this window later; no second switch from it
  SaveInputs();
  SwitchKind(selection);
}

// Closing goes back to the window of returnKind with the current inputs, instead of ending in
// CloseDialog.
void CConditionOrderDlg::OnClose() {
  if (m_switching) return;
  m_switching = true;
  SaveInputs();
  SwitchKind(m_state.returnKind);
}

// Reads the controls and the market at the moment of the click, lets the builder judge them, and
// files once. Refusals and a declined question leave the window and its inputs unchanged.
void CConditionOrderDlg::FileOrder(int side) {
  ConditionInputs in;
  in.contract = m_contract;
  in.volumeText = m_volume->text().toStdString();
  in.slippageText = m_slippage->text().toStdString();
  in.texts = Texts().texts;
  in.comboSelection = m_kinds->currentIndex();
  if (m_kind == 7) {
    in.open = m_bOpen;
    in.close = m_bClose;
    const QDate d = m_date->date();
    const QTime t = m_time->time();
    in.year = d.year();
    in.month = d.month();
    in.day = d.day();
    in.hour = t.hour();
    in.minute = t.minute();
    in.second = t.second();
  }
  ConditionMarket market;
  // Without a contract there is no quote to ask for, and the market prices keep their defaults.
  // The builder still runs and decides what to say.
  if (!m_contract.code.empty()) {
    const TickValue q = m_services.trade->LastQuote(m_contract.code);
    market.last = q.close;
    // The quote's sellPrice is the price sellers ask, so it becomes `ask`; buyPrice becomes `bid`.
    market.ask = q.sellPrice;
    market.bid = q.buyPrice;
  }
  market.digits = m_nPriceDigits;
  market.playback = Playback();
  market.now = std::time(nullptr);
  ConditionOrder order = ConditionOrder_Build(m_kind, in, side, market);
  if (order.kind == ConditionOrder::Kind::Refused) {
    ShowMessages({order.message});
    return;
  }
  // Any answer but yes ends here, before the route is reached.
  if (order.kind == ConditionOrder::Kind::Question &&
      Prompt_MessageBox(this, order.message, "温馨提示", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  // An empty string means there is nothing to report; otherwise the text is the reason the order
  // was not taken.
  const std::string refusal = m_route._TradeConditionOrder(order.tv);
  if (!refusal.empty()) ShowMessages({refusal});
}

// The base paints first so that the title band lies on top of its background.
void CConditionOrderDlg::paintEvent(QPaintEvent* event) {
  CPublicDlg::paintEvent(event);
  PaintTitleBand();
}

void ConditionWindows_Register(OrderWindowFactory& factory) {
  for (const ConditionWindowTemplate& t : kTemplates) {
    const int kind = t.kind;
    factory.Register(kind, [kind](const OrderDlgRequest& request, const OrderDlgState* state,
                                  OrderWindowServices services) -> COrderBaseDlg* {
      // Each row of kTemplates needs its own case here: a new kind in the table alone would be
      // registered with a maker that returns null.
      switch (kind) {
        case 1: return new CPaoCusConBhDlg(request, state, std::move(services));
        case 2: return new CPaoBreakoutOpenDlg(request, state, std::move(services));
        case 3: return new CPaoBreakReversePosition(request, state, std::move(services));
        case 4: return new CPaoTwoLimitProfitDlg(request, state, std::move(services));
        case 5: return new CPaoOpenByoProfitDlg(request, state, std::move(services));
        case 6: return new CPaoRundleAutoProfitDlg(request, state, std::move(services));
        case 7: return new CPaoDestineTimeSendDlg(request, state, std::move(services));
        default: return nullptr;
      }
    });
  }
}
