// COrderBaseDlg: what every order window shares (see order_window.h).
#include <QApplication>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>

#include "canvas/qt_canvas.h"
#include "orders/order_window.h"
#include "ui/prompt.h"

namespace {
constexpr int kEnvHisSim = 0;
}  // namespace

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
          self->UpdateQuote(quote);
          self->m_quote = quote;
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
  const double price =
      OrderPanel_CounterPrice(m_services.trade->LastQuote(m_contract.code), m_quote, side, withoutPrice);
  if (withoutPrice) RefreshQuote(m_contract.code);  // the answer is shown when it comes
  return price;
}

void COrderBaseDlg::UpdatePriceButtons(QPushButton* buy, QPushButton* sell) {
  std::string buyText = buy->text().toStdString(), sellText = sell->text().toStdString();
  const bool has = !m_contract.code.empty();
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
    if (auto filled = stepper.FillLastPrice(edit->text().toStdString(), cacheClose, m_quote ? m_quote->close : 0.0))
      edit->setText(QString::fromStdString(*filled));
  }
  edit->setText(QString::fromStdString(stepper.StepPrice(edit->text().toStdString(), delta, ladder)));
}
