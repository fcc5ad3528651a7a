// COrderBaseDlg: what every order window shares (see order_window.h).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QSpinBox>
#include <QPushButton>
#include <QThreadPool>

#include "canvas/qt_canvas.h"
#include "logic/order_kinds.h"
#include "orders/order_window.h"
#include "ui/prompt.h"

namespace {
constexpr int kEnvHisSim = 0;
}  // namespace

QPushButton* ModeButton(QWidget* window, const char* name, int windowWidth) {
  auto* b = new QPushButton(QString::fromUtf8("手动"), window);
  b->setObjectName(name);
  b->setGeometry(windowWidth - 120, 4, 56, 22);
  b->setToolTip(QString::fromUtf8("切换到半自动下单"));
  return b;
}

QString OrderControlName(const char* role, int id) { return QString::fromUtf8(role) + QString::number(id); }

QPushButton* LockButton(QWidget* parent, const QString& name, int x, int y) {
  auto* b = new QPushButton(QString::fromUtf8("锁定"), parent);
  b->setObjectName(name);
  b->setGeometry(x, y, 42, 24);
  return b;
}

void ShowLock(QPushButton* lock, bool locked) {
  lock->setText(locked ? QString::fromUtf8("已锁") : QString::fromUtf8("锁定"));
  lock->setToolTip(locked ? QString::fromUtf8("解锁") : QString::fromUtf8("锁定"));
}

QString PriceSpinBox::text() const { return lineEdit()->text(); }
void PriceSpinBox::setText(const QString& text) { lineEdit()->setText(text); }

COrderBaseDlg::COrderBaseDlg(const OrderDlgRequest& request, const OrderDlgState* state, int templateId,
                             OrderWindowServices services)
    : CPublicDlg(templateId), m_services(std::move(services)), m_route(*m_services.trade, *m_services.clock),
      m_nKey(request.key) {
  if (!request.code.empty()) {
    m_contract.code = Playback() ? request.code : m_services.trade->ToOriginalCode(request.code);
    InstrumentDetailInfo info;
    if (m_services.trade->CodeInfo(m_contract.code, info)) m_contract.name = info.strInstrumentNameCh;
  }
  if (state != nullptr) m_state = *state;
}

COrderBaseDlg::~COrderBaseDlg() = default;

bool COrderBaseDlg::Playback() const { return m_services.trade->TradeEnv() == kEnvHisSim; }

void COrderBaseDlg::FollowContract(const ContractPair& picked) {
  const auto code = ContractFollow::Follow(m_bContractLocked, m_contract.code, picked.code, Playback(),
                                           [this](const std::string& c) { return m_services.trade->ToOriginalCode(c); });
  if (!code) return;
  m_contract = ContractPair{*code, picked.name};
  SetContract(m_contract, 0);
}

void COrderBaseDlg::SaveAndSetContract(const ContractPair& contract) {
  m_contractBeforePlayback = m_contract;
  m_contract = contract;
  SetContract(m_contract, 1);
  update();
}

void COrderBaseDlg::RestoreContract() {
  if (!m_contractBeforePlayback) return;
  m_contract = *m_contractBeforePlayback;
  m_contractBeforePlayback.reset();
  SetContract(m_contract, 1);
  update();
}

void COrderBaseDlg::ShowContract(const std::string& code) {
  InstrumentDetailInfo info;
  if (code.empty() || !m_services.trade->CodeInfo(code, info)) return;
  m_dPriceTick = info.dMinChange;
  m_nPriceDigits = info.nReserveNum;
}

void COrderBaseDlg::RefreshQuote(const std::string& code) {
  if (code.empty() || !m_services.latestTick) return;
  std::shared_ptr<LatestTickPort> port = m_services.latestTick;
  std::weak_ptr<int> alive = m_alive;
  QPointer<COrderBaseDlg> self(this);
  QThreadPool::globalInstance()->start([port, alive, self, code] {
    std::optional<QuoteRecord> answer = port->LatestTick(code);
    if (!answer || alive.expired()) return;
    QMetaObject::invokeMethod(
        qApp,
        [self, code, quote = *answer] {
          if (!self || self->m_contract.code != code) return;  // gone, or another contract by now
          self->m_buttonsCode = code;
          self->UpdateQuote(quote);
          self->m_quote = quote;
          self->m_quoteCode = code;
        },
        Qt::QueuedConnection);
  });
}

void COrderBaseDlg::SubscribeContract(std::string code) {
  RefreshQuote(m_contract.code);
  if (code == m_subscribed) return;
  if (m_services.subscribe) m_services.subscribe(OrderQuoteRequest{0, m_subscribed, code});
  m_subscribed = code;
}

double COrderBaseDlg::GetCounterPrice(int side, bool& withoutPrice) {
  withoutPrice = false;
  if (m_contract.code.empty()) return 0;
  const QuoteRecord* answer = ContractQuote();
  const double price = OrderPanel_CounterPrice(m_services.trade->LastQuote(m_contract.code),
                                               answer ? std::optional<QuoteRecord>(*answer) : std::nullopt, side,
                                               withoutPrice);
  if (withoutPrice) RefreshQuote(m_contract.code);  // the answer is shown when it comes
  return price;
}

const QuoteRecord* COrderBaseDlg::ContractQuote() const {
  return m_quote && m_quoteCode == m_contract.code ? &*m_quote : nullptr;
}

void COrderBaseDlg::UpdatePriceButtons(QPushButton* buy, QPushButton* sell) {
  std::string buyText = buy->text().toStdString(), sellText = sell->text().toStdString();
  const bool has = !m_contract.code.empty();
  if (m_buttonsCode != m_contract.code) {
    // A zero price keeps a button's text, but never one of the previous contract.
    m_buttonsCode = m_contract.code;
    PriceStepper(m_dPriceTick, m_nPriceDigits).ButtonTexts(false, 0, 0, buyText, sellText);
  }
  const TickValue q = has ? m_services.trade->LastQuote(m_contract.code) : TickValue{};
  PriceStepper(m_dPriceTick, m_nPriceDigits).ButtonTexts(has, q.sellPrice, q.buyPrice, buyText, sellText);
  if (buy->text().toStdString() != buyText) buy->setText(QString::fromStdString(buyText));
  if (sell->text().toStdString() != sellText) sell->setText(QString::fromStdString(sellText));
}

void COrderBaseDlg::ShowMessages(const std::vector<std::string>& messages) {
  for (const std::string& m : messages) Prompt_MessageBox(this, m, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
}

void COrderBaseDlg::SwitchKind(int kind) {
  if (kind == -1 || !m_services.requestWindow) return;
  const QRect r = frameGeometry();
  OrderDlgRequest request;
  request.kind = kind;
  request.key = m_nKey;
  request.place = gdi::RectXYWH(r.x(), r.y(), r.width(), r.height());
  m_services.requestWindow(request, &m_state);
}

void COrderBaseDlg::CloseDialog() {
  SubscribeContract("");
  if (!m_services.requestWindow) return;
  OrderDlgRequest request;
  request.kind = -1;
  request.key = m_nKey;
  m_services.requestWindow(request, nullptr);
}

QString COrderBaseDlg::TitleText() const {
  // A soft name that ends with "量化" already ("Quarrix量化") is not followed by it twice.
  const QString name = QString::fromStdString(m_services.softName ? m_services.softName() : std::string());
  return name + (name.endsWith(QString::fromUtf8("量化")) ? QString::fromUtf8("下单板") : QString::fromUtf8("量化下单板"));
}

void COrderBaseDlg::TakeOverState(QLineEdit* contractEdit, QSpinBox* volume, QSpinBox* slippage,
                                  QPushButton* volumeLock) {
  m_contract = ContractPair{m_state.code, m_state.name};
  m_subscribed = m_state.code;
  m_bContractLocked = m_state.contractLocked;
  m_bVolumeLocked = m_state.volumeLocked;
  contractEdit->setText(QString::fromStdString(m_contract.code));
  ShowContract(m_contract.code);
  volume->setValue(m_state.volume);
  if (m_state.slippageText != "NULL") slippage->setValue(OrderText_ToInt(m_state.slippageText));
  volume->setEnabled(!m_bVolumeLocked);
  ShowLock(volumeLock, m_bVolumeLocked);
  RefreshQuote(m_contract.code);
}

void COrderBaseDlg::PickAndSetContract() {
  if (!m_services.pickContract) return;
  const std::optional<ContractPair> picked = m_services.pickContract(this);
  if (!picked || picked->code.empty()) return;
  m_contract = *picked;
  SetContract(m_contract, 0);
}

void COrderBaseDlg::SetContractWithLimit(const ContractPair& contract, int tradeEnvFlag, QLineEdit* contractEdit,
                                         PriceSpinBox* limit, QPushButton* buy, QPushButton* sell) {
  contractEdit->setText(QString::fromStdString(contract.code));
  ShowContract(contract.code);
  limit->setText("");
  SubscribeContract(contract.code);
  UpdatePriceButtons(buy, sell);
  if (tradeEnvFlag == 1) ApplyTradeEnv();
}

void COrderBaseDlg::PaintTitleBand() {
  constexpr int kBand = 30;
  QPainter p(this);
  QLinearGradient band(0, 0, 0, kBand);
  band.setColorAt(0, QColor(240, 100, 11));
  band.setColorAt(1, QColor(219, 60, 11));
  p.fillRect(QRect(0, 0, width(), kBand), band);
  p.setFont(gdi::ToQFont(Font10()));
  p.setPen(Qt::white);
  p.drawText(QRect(10, 0, width() - 80, kBand), Qt::AlignLeft | Qt::AlignVCenter, TitleText());
}

void COrderBaseDlg::ShowContractInput(QPushButton* pick, QPushButton* lock) {
  const bool playback = Playback();
  const ContractInput input = OrderWindow_ContractInput(playback);
  pick->setEnabled(input.chooserEnabled && !m_bContractLocked && !playback);
  lock->setEnabled(!playback);
  lock->setText(playback ? QString::fromUtf8("回放") : m_bContractLocked ? QString::fromUtf8("已锁") : QString::fromUtf8("锁定"));
  lock->setToolTip(playback ? QString::fromUtf8("历史回放中合约已锁定")
                            : m_bContractLocked ? QString::fromUtf8("解锁合约") : QString::fromUtf8("锁定合约"));
}

void COrderBaseDlg::StepPriceEdit(PriceSpinBox* edit, int delta, bool fillLast, bool ladder) {
  const PriceStepper stepper(m_dPriceTick, m_nPriceDigits);
  if (fillLast) {
    const double cacheClose = m_contract.code.empty() ? 0.0 : m_services.trade->LastQuote(m_contract.code).close;
    const QuoteRecord* answer = ContractQuote();
    if (auto filled = stepper.FillLastPrice(edit->text().toStdString(), cacheClose, answer ? answer->close : 0.0))
      edit->setText(QString::fromStdString(*filled));
  }
  edit->setText(QString::fromStdString(stepper.StepPrice(edit->text().toStdString(), delta, ladder)));
}

std::pair<QPushButton*, QPushButton*> COrderBaseDlg::TitleButtons(int minId, int closeId) {
  auto* min = new QPushButton(QString::fromUtf8("—"), this);
  min->setObjectName("min" + QString::number(minId));
  min->setGeometry(width() - 58, 3, 26, 24);
  min->setFlat(true);
  min->setStyleSheet("QPushButton{color:white;border:none;font-weight:bold;}");
  auto* close = new QPushButton(QString::fromUtf8("×"), this);
  close->setObjectName("close" + QString::number(closeId));
  close->setGeometry(width() - 30, 3, 26, 24);
  close->setFlat(true);
  close->setStyleSheet("QPushButton{color:white;border:none;font-weight:bold;font-size:16px;}");
  connect(min, &QPushButton::clicked, this, [this] { showMinimized(); });
  return {min, close};
}

COrderBaseDlg::ContractRow COrderBaseDlg::BuildContractRow(int y, int editId, int pickId, int lockId, int kindId) {
  const auto label = [this, y](const char* text, int x, int w) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setGeometry(x, y, w, 24);
  };
  ContractRow row{};
  label("合约", 12, 36);
  row.edit = new QLineEdit(this);
  row.edit->setObjectName("contract" + QString::number(editId));
  row.edit->setGeometry(50, y, 92, 24);
  row.edit->setStyleSheet("QLineEdit:disabled{color:black;background:#f0f0f0;}");
  row.edit->setEnabled(false);
  row.pick = new QPushButton("...", this);
  row.pick->setObjectName("pick" + QString::number(pickId));
  row.pick->setGeometry(146, y, 28, 24);
  row.lock = new QPushButton(QString::fromUtf8("锁定"), this);
  row.lock->setObjectName("lock" + QString::number(lockId));
  row.lock->setGeometry(178, y, 42, 24);
  label("条件", 226, 30);
  row.kinds = new QComboBox(this);
  row.kinds->setObjectName("kind" + QString::number(kindId));
  row.kinds->setGeometry(256, y, 116, 24);
  for (const std::string& t : OrderKinds::ListTexts()) row.kinds->addItem(QString::fromStdString(t));
  return row;
}

QPushButton* COrderBaseDlg::FilledButton(const QString& caption, const QString& name, const char* colour,
                                         const QRect& place) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  b->setGeometry(place);
  b->setStyleSheet(QString("QPushButton{background:%1;color:black;font-weight:bold;border:1px solid #808080;}"
                           "QPushButton:pressed{background:#d0d0d0;}")
                       .arg(colour));
  QFont big = font();
  big.setPixelSize(16);
  big.setBold(true);
  b->setFont(big);
  return b;
}
