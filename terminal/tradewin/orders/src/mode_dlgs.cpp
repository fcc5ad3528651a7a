// The semi-automatic and automatic order windows (see mode_dlgs.h).
#include "orders/mode_dlgs.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>

#include <tuple>

#include "canvas/qt_canvas.h"
#include "logic/order_kinds.h"
#include "orders/order_window_factory.h"
#include "settings/ui/order_time_dlgs.h"

namespace {

constexpr int kTitleHeight = 30;
constexpr int kCornerRadius = 6;
const QColor kGround(193, 193, 193);

// Kind, template, class, size; contract, chooser, lock, volume, volume lock,
// 市价, 开仓, 平仓, kind combo, chase ticks, limit, "T+1", buy, sell, 设置,
// minimise, close; the mode button.
const ModeWindowTemplate kTemplates[] = {
    {9, 6800, "CPaoPolicyDlg", 378, 268, 6805, 6806, 6807, 6811, 6812, 6808, 6809, 6810, 6815, 6817, 6819, 6828,
     6813, 6814, 6820, 6802, 6804, 6801},
    {10, 6900, "CPaoModelDlg", 378, 329, 6910, 6911, 6912, 6913, 6915, 6941, 6917, 6918, 6921, 6923, 6925, 6934,
     6919, 6920, 6926, 6907, 6909, 0},
};

QString U(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w) {
  auto* l = new QLabel(U(text), parent);
  l->setGeometry(x, y, w, 24);
  l->setStyleSheet("QLabel{background:rgb(193,193,193);}");
  return l;
}


// The rows of a window: the first three in the upper panel, the limit row
// and the order buttons in the lower one.
struct Rows {
  int r0, r1, r2, panel1Bottom, panel2Top, r3, buttons;
};
Rows RowsOf(const ModeWindowTemplate& t) {
  const int gap = t.kind == 9 ? 33 : 42;
  Rows r;
  r.r0 = kTitleHeight + 12;
  r.r1 = r.r0 + gap;
  r.r2 = r.r1 + gap;
  r.panel1Bottom = r.r2 + 32;
  r.panel2Top = r.panel1Bottom + 6;
  r.buttons = t.height - 62;
  r.r3 = (r.panel2Top + r.buttons) / 2 - 12;
  return r;
}

}  // namespace

const ModeWindowTemplate* ModeWindow_Template(int kind) {
  for (const ModeWindowTemplate& t : kTemplates)
    if (t.kind == kind) return &t;
  return nullptr;
}

QImage ModeWindow_Picture(int kind, const QString& title) {
  const ModeWindowTemplate* t = ModeWindow_Template(kind);
  if (t == nullptr) return {};
  QImage picture(t->width, t->height, QImage::Format_RGB32);
  picture.fill(kGround);
  QPainter p(&picture);
  QLinearGradient band(0, 0, 0, kTitleHeight);
  band.setColorAt(0, QColor(240, 100, 11));
  band.setColorAt(1, QColor(219, 60, 11));
  p.fillRect(QRect(0, 0, t->width, kTitleHeight), band);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(14);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(10, 0, t->width - 160, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
  p.setPen(QColor(120, 120, 120));
  p.drawRect(0, 0, t->width - 1, t->height - 1);
  const Rows r = RowsOf(*t);
  p.setPen(QColor(150, 150, 150));
  p.drawRect(5, kTitleHeight + 4, t->width - 11, r.panel1Bottom - kTitleHeight - 4);
  p.drawRect(5, r.panel2Top, t->width - 11, t->height - r.panel2Top - 6);
  p.end();
  // The corners outside a quarter circle are pure red: cut out of the window.
  const QRgb red = qRgb(255, 0, 0);
  for (int dy = 0; dy < kCornerRadius; ++dy) {
    for (int dx = 0; dx < kCornerRadius; ++dx) {
      const int ox = kCornerRadius - dx, oy = kCornerRadius - dy;
      if (ox * ox + oy * oy <= kCornerRadius * kCornerRadius) continue;
      picture.setPixel(dx, dy, red);
      picture.setPixel(t->width - 1 - dx, dy, red);
      picture.setPixel(dx, t->height - 1 - dy, red);
      picture.setPixel(t->width - 1 - dx, t->height - 1 - dy, red);
    }
  }
  return picture;
}

QRegion ModeWindow_Region(const QImage& picture) {
  // The red pixels become the bitmap's clear bits and leave the region.
  return QRegion(QBitmap::fromImage(picture.createMaskFromColor(qRgb(255, 0, 0), Qt::MaskInColor)));
}

CModeOrderDlg::CModeOrderDlg(int kind, const OrderDlgRequest& request, const OrderDlgState* state,
                             OrderWindowServices services)
    : COrderBaseDlg(request, state, ModeWindow_Template(kind)->templateId, std::move(services)),
      m_tpl(*ModeWindow_Template(kind)), m_rules(kind) {
  setObjectName(m_tpl.className);
  setWindowTitle(U("QRX期货交易"));
  setFixedSize(m_tpl.width, m_tpl.height);
  m_picture = ModeWindow_Picture(kind, TitleText() + (kind == 9 ? U(" 半自动") : U(" 全自动")));
  setMask(ModeWindow_Region(m_picture));
}

void CModeOrderDlg::BuildControls() {
  setFont(gdi::ToQFont(Font9()));
  const int w = m_tpl.width;
  std::tie(m_min, m_close) = TitleButtons(m_tpl.min, m_tpl.closeButton);
  connect(m_close, &QPushButton::clicked, this, [this] {
    if (m_timerId != 0) killTimer(m_timerId);
    m_timerId = 0;
    CloseDialog();
  });
  if (m_tpl.modeButton != 0) {
    m_mode = new QPushButton(U("半自动"), this);
    m_mode->setObjectName(OrderControlName("mode", m_tpl.modeButton));
    m_mode->setGeometry(w - 120, 4, 56, 22);
    m_mode->setToolTip(U("切换到全自动下单"));
    connect(m_mode, &QPushButton::clicked, this, [this] {
      if (m_switching) return;
      m_switching = true;
      SaveInputs();
      SwitchKind(10);
    });
  }

  const Rows r = RowsOf(m_tpl);
  const ContractRow row = BuildContractRow(r.r0, m_tpl.contract, m_tpl.pick, m_tpl.lock, m_tpl.kindCombo);
  m_contractEdit = row.edit;
  m_pick = row.pick;
  m_lock = row.lock;
  m_kinds = row.kinds;
  connect(m_pick, &QPushButton::clicked, this, [this] { OnPickContract(); });
  connect(m_lock, &QPushButton::clicked, this, [this] {
    m_bContractLocked = !m_bContractLocked;
    ApplyTradeEnv();
  });

  Label(this, "手数", 14, r.r1, 32);
  m_volume = new QSpinBox(this);
  m_volume->setObjectName(OrderControlName("volume", m_tpl.volume));
  m_volume->setGeometry(48, r.r1, 92, 24);
  m_volume->setRange(kPanelVolumeMin, kPanelVolumeMax);
  m_volumeLock = LockButton(this, OrderControlName("volumeLock", m_tpl.volumeLock), 144, r.r1);
  connect(m_volumeLock, &QPushButton::clicked, this, [this] {
    m_bVolumeLocked = !m_bVolumeLocked;
    m_volume->setEnabled(!m_bVolumeLocked);
    ShowLock(m_volumeLock, m_bVolumeLocked);
  });
  Label(this, "滑点", 224, r.r1, 30);
  m_slippage = new QSpinBox(this);
  m_slippage->setObjectName(OrderControlName("slippage", m_tpl.slippage));
  m_slippage->setGeometry(254, r.r1, 90, 24);
  m_slippage->setRange(kPanelSlippageMin, kPanelSlippageMax);
  Label(this, "跳", 348, r.r1, 18);

  m_marketBox = new QCheckBox(U("市价"), this);
  m_marketBox->setObjectName(OrderControlName("market", m_tpl.market));
  m_marketBox->setGeometry(14, r.r2, 56, 24);
  m_marketBox->setStyleSheet("QCheckBox{background:rgb(193,193,193);}");
  m_openButton = new QPushButton(this);
  m_openButton->setObjectName(OrderControlName("open", m_tpl.open));
  m_openButton->setGeometry(72, r.r2, 60, 24);
  m_openButton->setFlat(true);
  m_closeSide = new QPushButton(this);
  m_closeSide->setObjectName(OrderControlName("close", m_tpl.close));
  m_closeSide->setGeometry(134, r.r2, 60, 24);
  m_closeSide->setFlat(true);
  connect(m_openButton, &QPushButton::clicked, this, [this] {
    m_rules.ToggleSide();
    ShowSides();
  });
  connect(m_closeSide, &QPushButton::clicked, this, [this] {
    m_rules.ToggleSide();
    ShowSides();
  });
  Label(this, "T+1", 224, r.r2, 30);
  m_tPlusOne = new QComboBox(this);
  m_tPlusOne->setObjectName(OrderControlName("tplus", m_tpl.tPlusOne));
  m_tPlusOne->setGeometry(254, r.r2, 112, 24);
  m_tPlusOne->addItem(U("只适用于外盘"));
  m_tPlusOne->setEnabled(false);

  Label(this, "限价", 14, r.r3, 32);
  m_limit = new PriceSpinBox(this);
  m_limit->setObjectName(OrderControlName("limit", m_tpl.limit));
  m_limit->setGeometry(48, r.r3, 124, 24);
  m_limit->step = [this](int delta) { StepPriceEdit(m_limit, delta, true, false); };
  connect(m_marketBox, &QCheckBox::toggled, this, [this](bool ticked) {
    m_rules.SetMarket(ticked);
    m_limit->setEnabled(m_rules.LimitEnabled());  // the text stays
  });
  m_settings = new QPushButton(U("设置"), this);
  m_settings->setObjectName(OrderControlName("set", m_tpl.settings));
  m_settings->setGeometry(254, r.r3, 112, 26);
  m_settings->setStyleSheet("QPushButton{background:rgb(0,255,255);color:black;font-weight:bold;"
                            "border:1px solid #808080;}QPushButton:pressed{background:#d0d0d0;}");
  connect(m_settings, &QPushButton::clicked, this, [this] { OpenSettings(); });

  m_buy = FilledButton(U("0.0 买入"), OrderControlName("buy", m_tpl.buy), "rgb(255,129,64)", QRect(14, r.buttons, 170, 44));
  m_sell = FilledButton(U("0.0 卖出"), OrderControlName("sell", m_tpl.sell), "rgb(0,255,0)", QRect(w - 184, r.buttons, 170, 44));
  connect(m_buy, &QPushButton::clicked, this, [this] { PlaceOrder(1); });
  connect(m_sell, &QPushButton::clicked, this, [this] { PlaceOrder(2); });
}

void CModeOrderDlg::ShowSides() {
  m_openButton->setText(m_rules.Open() ? U("● 开仓") : U("○ 开仓"));
  m_closeSide->setText(m_rules.Close() ? U("● 平仓") : U("○ 平仓"));
  m_bOpen = m_rules.Open();
  m_bClose = m_rules.Close();
}

bool CModeOrderDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  BuildControls();
  m_kinds->setCurrentIndex(0);
  m_tPlusOne->setCurrentIndex(0);
  m_volume->setValue(1);
  m_slippage->setValue(0);
  m_marketBox->setChecked(true);
  m_limit->setText("");
  m_limit->setEnabled(false);
  ShowSides();
  if (m_state.valid) {
    // The window this one replaces hands over its contract, locks, volume,
    // chase ticks, "T+1" selection and subscription.
    TakeOverState(m_contractEdit, m_volume, m_slippage, m_volumeLock);
    m_tPlusOne->setCurrentIndex(m_state.automaticSelection >= 0 && m_state.automaticSelection < m_tPlusOne->count()
                                    ? m_state.automaticSelection
                                    : 0);
  } else if (!m_contract.code.empty()) {
    SetContract(m_contract, 0);
  }
  ApplyTradeEnv();
  // Every choice counts, kind 0 (the entry shown at the start) too.
  connect(m_kinds, &QComboBox::activated, this, [this](int index) { OnKindSelected(index); });
  m_timerId = startTimer(200);
  OnQuoteTimer();
  return true;
}

void CModeOrderDlg::ApplyTradeEnv() { ShowContractInput(m_pick, m_lock); }

void CModeOrderDlg::SetContract(const ContractPair& contract, int tradeEnvFlag) {
  SetContractWithLimit(contract, tradeEnvFlag, m_contractEdit, m_limit, m_buy, m_sell);
}

void CModeOrderDlg::UpdateQuote(const QuoteRecord& quote) {
  std::string buy = m_buy->text().toStdString(), sell = m_sell->text().toStdString();
  PriceStepper(m_dPriceTick, m_nPriceDigits).ButtonTexts(true, quote.askPrice[0], quote.bidPrice[0], buy, sell);
  m_buy->setText(Q(buy));
  m_sell->setText(Q(sell));
}

void CModeOrderDlg::OnQuoteTimer() { UpdatePriceButtons(m_buy, m_sell); }

void CModeOrderDlg::OnPickContract() { PickAndSetContract(); }

void CModeOrderDlg::SaveInputs() {
  m_rules.SaveState(m_state, m_contract, m_bContractLocked, m_bVolumeLocked, m_volume->text().toStdString(),
                    m_slippage->text().toStdString(), m_tPlusOne->currentIndex());
}

void CModeOrderDlg::OnKindSelected(int selection) {
  if (m_switching || !ModeWindowOrder::SwitchesKind(selection)) return;
  m_switching = true;  // the host deletes this window later; no second switch from it
  SaveInputs();
  if (m_timerId != 0) killTimer(m_timerId);
  m_timerId = 0;
  SwitchKind(selection);
}

void CModeOrderDlg::OpenSettings() {
  // Modal and owned here, not by the window: the main window may destroy the
  // window while the dialog runs. Neither dialog's result is used.
  std::unique_ptr<QDialog> dlg;
  if (m_rules.Kind() == 9) dlg = std::make_unique<COrderSemiSetDlg>();
  else dlg = std::make_unique<COrderAutoSetDlg>();
  dlg->move(mapToGlobal(rect().center()) - dlg->rect().center());
  dlg->exec();
}

void CModeOrderDlg::PlaceOrder(int side) {
  ModeWindowInputs in;
  in.contract = m_contract;
  in.volumeText = m_volume->text().toStdString();
  in.slippageText = m_slippage->text().toStdString();
  in.open = m_rules.Open();
  in.close = m_rules.Close();
  in.market = m_rules.Market();
  in.limitText = m_limit->text().toStdString();
  double counter = 0, last = 0;
  m_bQuoteWithoutPrice = false;
  if (!m_contract.code.empty()) {
    counter = GetCounterPrice(side, m_bQuoteWithoutPrice);
    last = m_services.trade->LastQuote(m_contract.code).close;
  }
  const PanelClickResult result = ModeWindowOrder::Place(m_route, in, side, counter, m_bQuoteWithoutPrice, last);
  ShowMessages(result.messages);
}

void CModeOrderDlg::paintEvent(QPaintEvent* event) {
  CPublicDlg::paintEvent(event);
  QPainter p(this);
  p.drawImage(0, 0, m_picture);  // the background picture 1:1
}

void CModeOrderDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_timerId) {
    OnQuoteTimer();
    OnTimer();  // the hover look of the buttons
    return;
  }
  CPublicDlg::timerEvent(event);
}

void ModeWindows_Register(OrderWindowFactory& factory) {
  factory.Register(9, [](const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
                          -> COrderBaseDlg* { return new CPaoPolicyDlg(request, state, std::move(services)); });
  factory.Register(10, [](const OrderDlgRequest& request, const OrderDlgState* state, OrderWindowServices services)
                           -> COrderBaseDlg* { return new CPaoModelDlg(request, state, std::move(services)); });
}
