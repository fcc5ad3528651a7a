// CPlaceAnOrderDlg: the order entry panel "量化下单板" (see order_window.h).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QSpinBox>
#include <QTimerEvent>

#include <tuple>

#include "logic/order_kinds.h"
#include "canvas/qt_canvas.h"
#include "orders/order_window.h"

namespace {

constexpr int kTemplate = 6000;
constexpr int kTitleHeight = 30;
constexpr int kWidth = 380;
constexpr int kHeight = 236;

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString U(const char* text) { return QString::fromUtf8(text); }

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w) {
  auto* l = new QLabel(U(text), parent);
  l->setGeometry(x, y, w, 24);
  return l;
}

}  // namespace

CPlaceAnOrderDlg::CPlaceAnOrderDlg(const OrderDlgRequest& request, const OrderDlgState* state,
                                   OrderWindowServices services)
    : COrderBaseDlg(request, state, kTemplate, std::move(services)) {
  setObjectName("CPlaceAnOrderDlg");
  setWindowTitle(TitleText());
  resize(kWidth, kHeight);
  setFixedSize(kWidth, kHeight);
}

void CPlaceAnOrderDlg::BuildControls() {
  setFont(gdi::ToQFont(Font9()));
  std::tie(m_min, m_close) = TitleButtons(6018, 6030);
  connect(m_close, &QPushButton::clicked, this, [this] { CloseDialog(); });
  // The mode button: from the manual panel to the semi-automatic window.
  m_mode = ::ModeButton(this, "mode6013", kWidth);
  connect(m_mode, &QPushButton::clicked, this, [this] {
    if (m_switching) return;
    m_switching = true;
    SaveInputs();
    if (m_timerId != 0) killTimer(m_timerId);
    m_timerId = 0;
    SwitchKind(kSemiAutomaticKind);
  });

  int y = kTitleHeight + 10;
  const ContractRow row = BuildContractRow(y, 6009, 6010, 6011, 6022);
  m_contractEdit = row.edit;
  m_pick = row.pick;
  m_lock = row.lock;
  m_kinds = row.kinds;
  connect(m_pick, &QPushButton::clicked, this, [this] { OnPickContract(); });
  connect(m_lock, &QPushButton::clicked, this, [this] { ToggleContractLock(); });

  y += 34;
  m_openRadio = new QRadioButton(U("开仓"), this);
  m_openRadio->setObjectName("open6036");
  m_openRadio->setGeometry(12, y, 60, 24);
  m_closeRadio = new QRadioButton(U("平仓"), this);
  m_closeRadio->setObjectName("close6037");
  m_closeRadio->setGeometry(76, y, 60, 24);
  auto* sides = new QButtonGroup(this);
  sides->addButton(m_openRadio);
  sides->addButton(m_closeRadio);
  m_handsRadio = new QRadioButton(U("手数"), this);
  m_handsRadio->setObjectName("hands6038");
  m_handsRadio->setGeometry(160, y, 60, 24);
  m_moneyRadio = new QRadioButton(U("资金"), this);
  m_moneyRadio->setObjectName("money6039");
  m_moneyRadio->setGeometry(224, y, 60, 24);
  auto* modes = new QButtonGroup(this);
  modes->addButton(m_handsRadio);
  modes->addButton(m_moneyRadio);
  m_hedge = new QCheckBox(U("保值"), this);
  m_hedge->setObjectName("hedge6029");
  m_hedge->setGeometry(300, y, 70, 24);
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
  connect(m_handsRadio, &QRadioButton::toggled, this, [this](bool on) { if (on) SetVolumeMode(1); });
  connect(m_moneyRadio, &QRadioButton::toggled, this, [this](bool on) { if (on) SetVolumeMode(2); });
  connect(m_hedge, &QCheckBox::toggled, this, [this](bool on) { m_bHedge = on; });

  y += 34;
  Label(this, "手数", 12, y, 36);
  m_volume = new QSpinBox(this);
  m_volume->setObjectName("volume6019");
  m_volume->setGeometry(50, y, 100, 24);
  m_volume->setRange(kPanelVolumeMin, kPanelVolumeMax);
  Label(this, "资金", 160, y, 36);
  // The amount with its up-down: the first click fills in the last price,
  // then each click moves the amount by one price tick.
  m_amount = new PriceSpinBox(this);
  m_amount->setObjectName("amount6023");
  m_amount->setGeometry(198, y, 172, 24);
  m_amount->step = [this](int delta) { StepAmount(delta); };

  y += 34;
  m_limitBox = new QCheckBox(U("限价"), this);
  m_limitBox->setObjectName("limit6014");
  m_limitBox->setGeometry(12, y, 60, 24);
  m_limit = new PriceSpinBox(this);
  m_limit->setObjectName("limit6021");
  m_limit->setGeometry(72, y, 100, 24);
  m_limit->step = [this](int delta) { StepPriceEdit(m_limit, delta, true, false); };
  Label(this, "滑点", 198, y, 36);
  m_slippage = new QSpinBox(this);
  m_slippage->setObjectName("slippage6024");
  m_slippage->setGeometry(236, y, 100, 24);
  m_slippage->setRange(kPanelSlippageMin, kPanelSlippageMax);
  Label(this, "跳", 342, y, 24);
  connect(m_limitBox, &QCheckBox::toggled, this, [this](bool on) { OnLimitBox(on); });

  y += 36;
  m_buy = FilledButton(U("0.0 买入"), "buy6026", "rgb(255,129,64)", QRect(12, y, 174, 40));
  m_sell = FilledButton(U("0.0 卖出"), "sell6027", "rgb(0,255,0)", QRect(196, y, 174, 40));
  connect(m_buy, &QPushButton::clicked, this, [this] { PlaceOrder(1); });
  connect(m_sell, &QPushButton::clicked, this, [this] { PlaceOrder(2); });
}

bool CPlaceAnOrderDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  BuildControls();
  m_openRadio->setChecked(true);
  m_handsRadio->setChecked(true);
  SetVolumeMode(1);
  m_kinds->setCurrentIndex(0);
  m_volume->setValue(1);
  m_slippage->setValue(0);
  m_limitBox->setChecked(false);
  m_limit->setEnabled(false);

  const bool playback = Playback();
  const std::string playbackCode = playback && m_services.playbackCode ? m_services.playbackCode() : "";
  std::string playbackName;
  if (playback) {
    InstrumentDetailInfo info;
    if (m_services.trade->CodeInfo(playbackCode, info)) playbackName = info.strInstrumentNameCh;
  }
  const PanelOpening opening = OrderPanel_Opening(playback, m_contract, playbackCode, playbackName);
  m_contract = opening.contract;
  m_bContractLocked = opening.contractLocked;
  if (m_state.valid && !playback) {
    // The window this one replaces hands over its contract, locks and subscription.
    m_contract = ContractPair{m_state.code, m_state.name};
    m_subscribed = m_state.code;
    m_bContractLocked = m_state.contractLocked;
  }
  m_contractEdit->setText(Q(m_contract.code));
  ShowContract(m_contract.code);
  if (m_state.valid) {
    m_volume->setValue(m_state.volume);
    m_slippage->setValue(OrderText_ToInt(m_state.slippageText));
    m_amount->setText(Q(m_state.amountText));
    m_hedge->setChecked(m_state.hedge);
    (m_state.volumeMode == 1 ? m_handsRadio : m_moneyRadio)->setChecked(true);
    m_limitBox->setChecked(m_state.limitEnabled);
    m_limit->setText(Q(m_state.limitText));
    m_bVolumeLocked = m_state.volumeLocked || playback;
    m_volume->setEnabled(!m_bVolumeLocked && m_nVolumeMode == 1);
  }
  if (opening.subscribe && !m_state.valid) SubscribeContract(m_contract.code);
  else RefreshQuote(m_contract.code);
  ApplyTradeEnv();
  connect(m_kinds, &QComboBox::currentIndexChanged, this, [this](int index) { OnKindSelected(index); });
  m_timerId = startTimer(200);
  OnQuoteTimer();
  return true;
}

void CPlaceAnOrderDlg::ApplyTradeEnv() { ShowContractInput(m_pick, m_lock); }

void CPlaceAnOrderDlg::ToggleContractLock() {
  m_bContractLocked = !m_bContractLocked;
  ApplyTradeEnv();
}

void CPlaceAnOrderDlg::SetContract(const ContractPair& contract, int tradeEnvFlag) {
  SetContractWithLimit(contract, tradeEnvFlag, m_contractEdit, m_limit, m_buy, m_sell);
}

void CPlaceAnOrderDlg::UpdateQuote(const QuoteRecord& quote) {
  if (quote.askPrice[0] != 0) m_buy->setText(Q(OrderText_Price(quote.askPrice[0], m_nPriceDigits)) + U(" 买入"));
  if (quote.bidPrice[0] != 0) m_sell->setText(Q(OrderText_Price(quote.bidPrice[0], m_nPriceDigits)) + U(" 卖出"));
}

void CPlaceAnOrderDlg::OnQuoteTimer() { UpdatePriceButtons(m_buy, m_sell); }

void CPlaceAnOrderDlg::OnPickContract() { PickAndSetContract(); }

void CPlaceAnOrderDlg::SetVolumeMode(int mode) {
  m_nVolumeMode = mode;
  m_volume->setEnabled(mode == 1 && !m_bVolumeLocked);
  m_amount->setEnabled(mode != 1);
  if (mode != 1 && m_amount->text().isEmpty()) FillWithLastPrice(m_amount->Edit());
}

void CPlaceAnOrderDlg::FillWithLastPrice(QLineEdit* edit) {
  if (m_contract.code.empty()) return;
  const QuoteRecord* answer = ContractQuote();
  if (auto filled = PriceStepper(m_dPriceTick, m_nPriceDigits)
                        .FillLastPrice("", m_services.trade->LastQuote(m_contract.code).close,
                                       answer ? answer->close : 0.0)) {
    edit->setText(Q(*filled));
  }
}

void CPlaceAnOrderDlg::StepAmount(int delta) {
  if (m_amount->text().isEmpty()) {
    FillWithLastPrice(m_amount->Edit());
    return;
  }
  const PriceStepper stepper(m_dPriceTick, m_nPriceDigits);
  m_amount->setText(Q(stepper.StepAmount(m_amount->text().toStdString(), delta > 0)));
}

void CPlaceAnOrderDlg::OnLimitBox(bool checked) {
  m_limit->setEnabled(checked);
  if (checked && m_limit->text().isEmpty()) FillWithLastPrice(m_limit->Edit());
}

void CPlaceAnOrderDlg::SaveInputs() {
  m_state.valid = true;
  m_state.code = m_contract.code;
  m_state.name = m_contract.name;
  m_state.contractLocked = m_bContractLocked;
  m_state.volumeLocked = m_bVolumeLocked;
  m_state.volume = OrderText_ToInt(m_volume->text().toStdString());
  m_state.slippageText = m_slippage->text().toStdString();
  m_state.hedge = m_bHedge;
  m_state.volumeMode = m_nVolumeMode;
  m_state.amountText = m_amount->text().toStdString();
  m_state.limitEnabled = m_limitBox->isChecked();
  m_state.limitText = m_limit->text().toStdString();
}

void CPlaceAnOrderDlg::OnKindSelected(int selection) {
  if (m_switching || !OrderPanel_SwitchesKind(selection)) return;
  m_switching = true;  // the host deletes this window later; no second switch from it
  SaveInputs();
  if (m_timerId != 0) killTimer(m_timerId);
  m_timerId = 0;
  SwitchKind(selection);
}

void CPlaceAnOrderDlg::PlaceOrder(int side) {
  PanelInputs in;
  in.contract = m_contract;
  in.volumeText = m_volume->text().toStdString();
  in.slippageText = m_slippage->text().toStdString();
  in.open = m_bOpen;
  in.close = m_bClose;
  in.volumeMode = m_nVolumeMode;
  in.amountText = m_amount->text().toStdString();
  in.hedge = m_bHedge;
  in.limitEnabled = m_limitBox->isChecked();
  in.limitText = m_limit->text().toStdString();
  in.comboSelection = m_kinds->currentIndex();
  if (const QuoteRecord* quote = ContractQuote()) {  // the day's limits of the data server's latest tick
    in.upperLimit = quote->upperLimit;
    in.lowerLimit = quote->lowerLimit;
  }
  double price = 0;
  if (!m_contract.code.empty()) price = GetCounterPrice(side, m_bQuoteWithoutPrice);
  const PanelClickResult result =
      OrderPanel_PlaceOrder(m_route, *m_services.trade, in, side, price, m_bQuoteWithoutPrice);
  if (result.refreshLists && m_services.refreshLists) m_services.refreshLists();
  ShowMessages(result.messages);
}

void CPlaceAnOrderDlg::paintEvent(QPaintEvent* event) {
  CPublicDlg::paintEvent(event);
  PaintTitleBand();
}

void CPlaceAnOrderDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_timerId) {
    OnQuoteTimer();
    OnTimer();  // the hover look of the buttons
    return;
  }
  CPublicDlg::timerEvent(event);
}
