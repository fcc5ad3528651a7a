// CCodeInfo: the contract's sentences and the calculator over contract_info.h.
#include "ticker/code_info_dlg.h"

#include <QFocusEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/quote_record.h"
#include "picker/select_contract_dlg.h"
#include "trading/order_entry.h"
#include "ui/prompt.h"

namespace {

// The lines in the window's order: id, initial text, top.
struct Line {
  // Keys the label in m_labels and ends its object name, as in "static8701". Both tables fill the
  // same map, so an id may appear only once across them. 8711 and 8713 are missing here because
  // they belong to the two edits.
  int id;
  const char* text;
  // Pixels from the window's top. Rows step by 22 and labels are 20 high, so the last information
  // line ends at 264 + 20 = 284, above the separator band.
  int y;
};
constexpr Line kInfoLines[] = {
    {8701, "中文名称：", 44},     {8703, "交易所：", 66},       {8702, "交易时间：", 88},     {8704, "保证金率：", 110},
    {8705, "手续费：", 132},      {8706, "开仓手续费：", 154},  {8707, "平今手续费：", 176},  {8708, "平昨手续费：", 198},
    {8709, "最小变动单位：", 220}, {8710, "每点的价格：", 242},  {8712, "涨跌停：", 264},
};
constexpr Line kResultLines[] = {
    {8714, "总价格=当前价格*手数*每点价格：", 386}, {8715, "保证金=总价格*保证金率：", 408},
    {8716, "开仓手续费=总金额*可变手续费：", 430}, {8717, "平今手续费=总金额*可变手续费：", 452},
    {8719, "平昨手续费=总金额*可变手续费：", 474},
};

}  // namespace

CCodeInfo::Services CCodeInfo::Services::Live() {
  Services s;
  s.detail = [](const std::string& c) {
    InstrumentDetailInfo info;
    CFuturesInstrumentInfo::GetCodeInfo(c, info);
    return info;
  };
  s.fee = [](const std::string& c) {
    FeeInfo fee;
    CFuturesInstrumentInfo::GetFeeInfo(c, fee);
    return fee;
  };
  s.latestPrice = [](const std::string& c) {
    TradeVar tv;
    tv.strCode = c;
    const double close = Trade_GetLastQuote(tv).close;
    // A close within 1e-8 of zero counts as no price, and the last tick's close is used instead.
    // The test takes the absolute value, so a negative price such as -37.6 is kept.
    return std::fabs(close) > 1e-8 ? close : Data_GetCodeLastTick(c).close;
  };
  s.pickContract = [](QWidget* window) {
    CSelectContractDlg picker(1, false, true, window);
    if (picker.exec() != QDialog::Accepted) return std::string();
    const ContractNameCode picked = picker.GetSelectedContract();
    // A pick without a name is treated like a cancelled one, so OnChooseContract leaves the
    // current contract alone.
    return picked.name.empty() ? std::string() : picked.code;
  };
  return s;
}

CCodeInfo::CCodeInfo(const std::string& code, QWidget* parent, Services services)
    : QDialog(parent), m_strCode(code), m_services(std::move(services)) {
  setObjectName("CCodeInfo");
  setWindowTitle("合约基本信息");
  setFixedSize(640, 520);
  Services& s = m_services;
  if (!s.detail) s.detail = [](const std::string&) { return InstrumentDetailInfo(); };
  if (!s.fee) s.fee = [](const std::string&) { return FeeInfo(); };
  if (!s.latestPrice) s.latestPrice = [](const std::string&) { return 0.0; };
  if (!s.pickContract) s.pickContract = [](QWidget*) { return std::string(); };

  auto* heading = new QLabel("合约信息", this);
  heading->setGeometry(16, 12, 200, 22);
  auto* choose = new QPushButton("选择合约", this);
  choose->setObjectName("button8720");
  choose->setGeometry(420, 10, 90, 26);
  connect(choose, &QPushButton::clicked, this, [this] { OnChooseContract(); });
  auto* note = new QLabel("（可查看其选择合约的基本信息）", this);
  note->setGeometry(420, 38, 220, 20);
  note->setStyleSheet("color: gray");
  for (const Line& line : kInfoLines) {
    auto* label = new QLabel(line.text, this);
    label->setObjectName(QString("static%1").arg(line.id));
    label->setGeometry(32, line.y, 600, 20);
    // The dialog owns the label as its Qt parent; the map only borrows the pointer.
    m_labels[line.id] = label;
  }
  auto* calc = new QLabel("期货计算器", this);
  calc->setGeometry(16, 322, 200, 22);
  auto* priceLabel = new QLabel("当前合约价格", this);
  priceLabel->setGeometry(32, 352, 84, 24);
  m_price = new QLineEdit(this);
  m_price->setObjectName("edit8711");
  m_price->setGeometry(118, 352, 100, 24);
  auto* buyLabel = new QLabel("，买入", this);
  buyLabel->setGeometry(222, 352, 40, 24);
  m_lots = new QLineEdit(this);
  m_lots->setObjectName("edit8713");
  // The validator restrains typing only, and the field can still be empty or hold a lone "-".
  // OnCalculate reads both as 0 lots, which the calculator refuses.
  m_lots->setValidator(new QIntValidator(-1000000, 1000000, m_lots));
  m_lots->setGeometry(262, 352, 60, 24);
  auto* askLabel = new QLabel("手，需要多少钱和手续费？", this);
  askLabel->setGeometry(326, 352, 180, 24);
  auto* compute = new QPushButton("计算", this);
  compute->setObjectName("button1172");
  compute->setGeometry(520, 351, 80, 26);
  connect(compute, &QPushButton::clicked, this, [this] { OnCalculate(); });
  for (const Line& line : kResultLines) {
    auto* label = new QLabel(line.text, this);
    label->setObjectName(QString("static%1").arg(line.id));
    label->setGeometry(32, line.y, 600, 20);
    m_labels[line.id] = label;
  }
  // A focused number is selected whole, so the trader's typing replaces it.
  for (QLineEdit* edit : {m_price, m_lots}) edit->installEventFilter(this);
  // Must come last, since Fill writes to the labels and edits made above. Without a code the lines
  // keep their initial texts until a contract is chosen.
  if (!m_strCode.empty()) Fill();
}

// Only selects text and then passes the event to the base class, so the edit still handles its own
// focus change.
bool CCodeInfo::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      edit->selectAll();
      // A click places the cursor after the focus came: select once it did.
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CCodeInfo::Set(int id, const std::string& text) {
  // Callers pass ids from the two line tables; the edits are written directly.
  if (QLabel* label = m_labels[id]) label->setText(QString::fromStdString(text));
}

std::string CCodeInfo::Text(int id) const {
  if (id == 8711) return m_price->text().toStdString();
  if (id == 8713) return m_lots->text().toStdString();
  const auto it = m_labels.find(id);
  return it == m_labels.end() ? std::string() : it->second->text().toStdString();
}

// Puts the latest price and 1 lot into the edits before OnCalculate reads them back. The
// calculator therefore works with the rounded text: a latest price of 3512.456 is calculated as
// 3512.46. Anything typed earlier is overwritten.
void CCodeInfo::Fill() {
  const InstrumentDetailInfo info = m_services.detail(m_strCode);
  const ContractInfoTexts t =
      ContractInfo_Texts(m_strCode, info, m_services.fee(m_strCode), m_services.latestPrice(m_strCode));
  setWindowTitle(QString::fromStdString(t.caption));
  m_price->setText(QString::fromStdString(t.priceText));
  m_lots->setText("1");
  Set(8701, t.name);
  Set(8703, t.exchange);
  Set(8702, t.tradingTime);
  Set(8704, t.margin);
  Set(8705, t.feeKind);
  Set(8706, t.openFee);
  Set(8707, t.closeTodayFee);
  Set(8708, t.closeYesterdayFee);
  Set(8709, t.minChange);
  Set(8710, t.pointMoney);
  Set(8712, t.priceLimit);
  OnCalculate();
}

void CCodeInfo::OnCalculate() {
  if (m_strCode.empty()) return;
  // Trimming makes a price of blanks count as empty. Text that is no whole number gives 0 lots, so
  // price "3500" with an empty lots field ends in the message below. The contract's records are
  // fetched again for each calculation.
  const auto c = FuturesCalculator(m_price->text().trimmed().toStdString(), m_lots->text().toInt(),
                                   m_services.detail(m_strCode), m_services.fee(m_strCode));
  if (!c) {
    Prompt_MessageBox(this, ContractInfo_kBadInput, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Set(8714, c->total);
  Set(8715, c->margin);
  Set(8716, c->openFee);
  Set(8717, c->closeTodayFee);
  Set(8719, c->closeYesterdayFee);
}

void CCodeInfo::OnChooseContract() {
  const std::string code = m_services.pickContract(this);
  // Cancelling keeps the contract and the typed numbers, while picking the same contract again
  // resets them through Fill.
  if (code.empty()) return;
  m_strCode = code;
  Fill();
}

void CCodeInfo::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  // Covers y 309 to 314, in the gap between the last information line and the calculator's heading
  // at 322. Moving either group means moving this band too.
  painter.fillRect(QRect(0, 309, width(), 6), QColor(41, 58, 85));
}
