/*
 * Builds the bank transfer page and passes what the user enters to a BankTransferModel, which
 * holds the rules and reaches the trading core through TransferServices. Button handlers read the
 * edits by number, hand their text to the model and show the problem text it returns, an empty one
 * meaning no objection. Results arrive separately: one timer collects the bank list until the
 * model ends polling, the other updates balances, records and the broker's reply. The constructor
 * creates the edits and tables before it starts the timers, because the timer handlers use them
 * without a null test.
 */
#include "account/transfer_dlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "canvas/qt_canvas.h"
#include "settings/ui/dlg_setting_main.h"
#include "ui/prompt.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }

void StyleGrid(QTableWidget& grid) {
  grid.verticalHeader()->setVisible(false);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  grid.setStyleSheet("QTableWidget { background: white; gridline-color: rgb(158,206,231); }"
                     "QHeaderView::section { background: rgb(236,233,217); color: black; border: 0;"
                     " border-right: 1px solid rgb(158,206,231); border-bottom: 1px solid rgb(158,206,231); }");
}
}  // namespace

CTransferDlg::CTransferDlg(TransferServices services, QWidget* parent)
    : QWidget(parent), m_model(std::move(services)) {
  setFont(gdi::ToQFont(gdi::Font::Point(90, "宋体")));
  resize(712, 380);
  auto* kind = new QComboBox(this);
  kind->setObjectName("combo8501");
  kind->addItem(QString::fromUtf8("国内期货转账"));
  kind->setEnabled(false);
  kind->setGeometry(15, 12, 230, 24);
  const auto label = [this](const char* text, int x, int y, int w = 64) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setGeometry(x, y, w, 24);
  };
  // Stores each edit under its number for Field and puts it under eventFilter. The page owns the
  // edit as its Qt parent; m_fields only points to it.
  const auto field = [this](int id, int x, int y, int w, bool password, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString("edit%1").arg(id));
    e->setGeometry(x, y, w, 24);
    if (password) {
      e->setEchoMode(QLineEdit::Password);
      // An input method delivers text through its own events instead of key presses, so a blank
      // composed that way would pass eventFilter.
      e->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    e->setReadOnly(readOnly);
    e->installEventFilter(this);
    m_fields.emplace_back(id, e);
    return e;
  };
  label("转账金额", 15, 40);
  field(8508, 80, 40, 165, false, false)->setText("0");
  m_banks = new QTableWidget(0, 2, this);
  m_banks->setObjectName("list11312");
  m_banks->setHorizontalHeaderLabels({QString::fromUtf8("序号"), QString::fromUtf8("银行简称")});
  m_banks->setGeometry(15, 70, 230, 105);
  m_banks->setColumnWidth(0, 40);
  m_banks->setColumnWidth(1, 180);
  StyleGrid(*m_banks);
  // A press on either column counts, so only the row is handed on.
  connect(m_banks, &QTableWidget::cellPressed, this, [this](int row, int) { OnBankRow(row); });
  auto* toFuture = new QPushButton(QString::fromUtf8("银行转期货"), this);
  toFuture->setObjectName("button8511");
  toFuture->setGeometry(15, 182, 110, 26);
  auto* toBank = new QPushButton(QString::fromUtf8("期货转银行"), this);
  toBank->setObjectName("button8512");
  toBank->setGeometry(135, 182, 110, 26);
  label("银行简称", 15, 216);
  field(8503, 80, 216, 165, false, true);
  label("资金密码", 15, 246);
  field(8505, 80, 246, 165, true, false);
  label("银行密码", 15, 276);
  field(8504, 80, 276, 165, true, false);
  label("银行余额", 15, 306);
  field(8506, 80, 306, 110, false, true);
  auto* qryMoney = new QPushButton(QString::fromUtf8("查询"), this);
  qryMoney->setObjectName("button8509");
  qryMoney->setGeometry(195, 305, 50, 26);
  label("期货可转", 15, 336);
  field(8507, 80, 336, 110, false, true);
  auto* qryTransfer = new QPushButton(QString::fromUtf8("查询"), this);
  qryTransfer->setObjectName("button8510");
  qryTransfer->setGeometry(195, 335, 50, 26);
  auto* tabs = new QTabWidget(this);
  // Positions are fixed for the 712 by 380 page: the tabs are 434 wide and 323 high and end at y
  // 335, above the refresh button at y 344.
  tabs->setGeometry(263, 12, 712 - 263 - 15, 380 - 12 - 45);
  // Created without a parent; addTab below gives it to the tab widget, which then deletes it.
  m_records = new QTableWidget(0, 8);
  m_records->setObjectName("list11313");
  StyleGrid(*m_records);
  tabs->addTab(m_records, QString::fromUtf8("转账记录"));
  auto* refresh = new QPushButton(QString::fromUtf8("刷新记录"), this);
  refresh->setObjectName("button8513");
  refresh->setGeometry(712 - 15 - 90, 380 - 36, 90, 26);
  connect(toFuture, &QPushButton::clicked, this, [this] { DoTransfer(true); });
  connect(toBank, &QPushButton::clicked, this, [this] { DoTransfer(false); });
  connect(qryMoney, &QPushButton::clicked, this, [this] { OnQryBankMoney(); });
  connect(qryTransfer, &QPushButton::clicked, this, [this] { OnQryTransferable(); });
  connect(refresh, &QPushButton::clicked, this, [this] { OnRefreshRecord(); });
  // Filled once here so that the column titles show at once, not after the first refresh tick.
  FillRecords();
  // The request for the signed banks goes out once; the poll timer only collects the answer.
  m_model.Open();
  m_poll.setInterval(1000);
  m_refresh.setInterval(1000);
  connect(&m_poll, &QTimer::timeout, this, [this] { OnPollTimer(); });
  connect(&m_refresh, &QTimer::timeout, this, [this] { OnRefreshTimer(); });
  m_poll.start();
  m_refresh.start();
}

// Returns null for an unknown number. The handlers use the result untested, so every number they
// name has to be created in the constructor.
QLineEdit* CTransferDlg::Field(int id) const {
  for (const auto& [k, e] : m_fields)
    if (k == id) return e;
  return nullptr;
}

void CTransferDlg::Say(const std::string& text) { Prompt_MessageBox(this, text, "温馨提示", MB_OK | MB_ICONEXCLAMATION); }

// While polling, a fresh bank list makes the model select its first bank, and the name shown here
// follows that selection.
void CTransferDlg::OnPollTimer() {
  const BankTransferModel::Poll poll = m_model.PollBanks();
  if (m_model.Selected()) {
    Field(8503)->setText(Q(m_model.Selected()->name));
    Field(8503)->setCursorPosition(0);  // a long name shows its start, the bank's name
  }
  FillBankList();
  // The model has ended polling by itself at this point; the timer is stopped before the message,
  // so no further ticks follow.
  if (!poll.polling) m_poll.stop();
  if (poll.message) Say(*poll.message);
}

// An empty list leaves the table as it is, so rows already shown do not vanish on a tick that
// brings nothing.
void CTransferDlg::FillBankList() {
  const auto& banks = m_model.Banks();
  if (banks.empty()) return;
  m_banks->setRowCount(static_cast<int>(banks.size()));
  for (std::size_t i = 0; i < banks.size(); ++i) {
    auto* number = new QTableWidgetItem(QString::number(i + 1));
    number->setTextAlignment(Qt::AlignCenter);
    auto* name = new QTableWidgetItem(Q(banks[i].name));
    name->setTextAlignment(Qt::AlignCenter);
    // setItem takes ownership and deletes the item it replaces, so filling the table on every tick
    // does not leak.
    m_banks->setItem(static_cast<int>(i), 0, number);
    m_banks->setItem(static_cast<int>(i), 1, name);
  }
}

void CTransferDlg::OnBankRow(int row) {
  // The name is read from column 1 whichever column was pressed. A row without an item is ignored.
  const QTableWidgetItem* item = m_banks->item(row, 1);
  if (!item) return;
  Field(8503)->setText(item->text());
  Field(8503)->setCursorPosition(0);
  // The balance shown may belong to the bank chosen before; the next refresh tick writes the text
  // the service then holds.
  Field(8506)->clear();
  m_model.ChooseBank(item->text().toStdString());
}

// The model takes the fund password (8505) before the bank password (8504). Both are plain
// strings, so the compiler would not notice a swap.
void CTransferDlg::DoTransfer(bool bankToFuture) {
  const std::string problem = m_model.Transfer(bankToFuture, Field(8508)->text().toStdString(),
                                               Field(8505)->text().toStdString(), Field(8504)->text().toStdString());
  // A refused request keeps amount and passwords for correction. Once the request is handed over
  // they are emptied, before the broker's result is known; that result comes through
  // OnRefreshTimer.
  if (!problem.empty()) return Say(problem);
  Field(8504)->clear();
  Field(8505)->clear();
  Field(8508)->setText("0");
}

void CTransferDlg::OnQryBankMoney() {
  const std::string problem =
      m_model.QueryBankMoney(Field(8505)->text().toStdString(), Field(8504)->text().toStdString());
  if (!problem.empty()) Say(problem);
}

void CTransferDlg::OnQryTransferable() {
  // With false only the bank list is checked, so the empty passwords passed here raise no
  // objection.
  if (const std::string problem = m_model.Check(false, {}, {}); !problem.empty()) return Say(problem);
  Field(8507)->setText(Q(m_model.RefreshTick().transferable));
}

void CTransferDlg::OnRefreshRecord() { FillRecords(); }

// Row 0 of the model's rows holds the titles, so front() is valid even without records. Two
// records give three rows: the table gets two, and rows[1] lands in table row 0.
void CTransferDlg::FillRecords() {
  const auto rows = m_model.RecordRows();
  QStringList titles;
  for (const std::string& t : rows.front()) titles << Q(t);
  m_records->setHorizontalHeaderLabels(titles);
  m_records->setRowCount(static_cast<int>(rows.size()) - 1);
  for (std::size_t r = 1; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(Q(rows[r][c]));
      item->setTextAlignment(Qt::AlignCenter);
      m_records->setItem(static_cast<int>(r) - 1, static_cast<int>(c), item);
    }
  // Columns are measured again only when the number of rows changes, so a width the user has
  // dragged survives the ticks in between.
  if (rows.size() != m_filledRows) {
    m_filledRows = rows.size();
    const QFontMetrics metrics(font());
    for (int c = 0; c < m_records->columnCount(); ++c) {
      int widest = 0;
      for (const auto& row : rows)
        if (static_cast<std::size_t>(c) < row.size())
          widest = std::max(widest, metrics.horizontalAdvance(Q(row[static_cast<std::size_t>(c)])));
      // The titles are measured too. A widest text of 60 pixels gives a column of 90.
      m_records->setColumnWidth(c, widest + 30);
    }
  }
}

// Balances are written before the reply is shown, so they are already current when the message
// appears.
void CTransferDlg::OnRefreshTimer() {
  FillRecords();
  const BankTransferModel::Refresh r = m_model.RefreshTick();
  Field(8507)->setText(Q(r.transferable));
  Field(8506)->setText(Q(r.bankMoney));
  if (r.reply) Say(*r.reply);
}

// Returning true swallows the key before the edit sees it. Other keys and the other edits go on to
// the base class.
bool CTransferDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
      (watched == Field(8504) || watched == Field(8505) || watched == Field(8508)))
    return true;  // no blank in the passwords and the amount
  return QWidget::eventFilter(watched, event);
}

// A line edit passes Enter and Escape on to its parent. Accepting them here stops them before a
// surrounding dialog could press its default button or close.
void CTransferDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
    return event->accept();
  QWidget::keyPressEvent(event);
}

// The services are captured by value because the centre may build the page after this call has
// returned.
void Account_RegisterTransferPage(SettingsCentreServices& centre, TransferServices services) {
  centre.pages["CTransferDlg"] = [services](QWidget& host) { return std::make_unique<CTransferDlg>(services, &host); };
}
