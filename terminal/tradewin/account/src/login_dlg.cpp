/*
 * Shows the trading login window and its server chooser, and passes clicks, keys and timer ticks
 * to rules that know nothing of widgets. The chooser fills a ServerChooserModel and hands back one
 * address; the login window keeps it in m_server, shows its name and saves it for the user. Login
 * goes through LoginAttempt: once it answers Waiting, the window is disabled and a one second
 * timer calls Tick until the attempt ends in acceptance or failure. The services must be filled
 * before the window is built, because the account and company are read from them and not asked for
 * again.
 */
#include "account/login_dlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "canvas/qt_canvas.h"
#include "controls/public_rules.h"
#include "foundation/install.h"
#include "foundation/window_message.h"
#include "marketdata/contracts.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kLoginButton = 9019, kSelectButton = 9020, kEyeButton = 9017;
constexpr int kOk = 1, kCancel = 2;

// No clicked signal is connected here: the button carries its id and the owning dialog handles it
// in OnCommand. The id also forms the object name, so 9019 becomes "button9019". The dialog is the
// parent and owns the button.
CPublicRectButton* RectButton(CPublicDlg* dlg, int id, const char* caption, QRect where) {
  auto* b = new CPublicRectButton(dlg, id);
  b->setObjectName(QString("button%1").arg(id));
  b->SetStyleEx(7, 0, gdi::RGB(255, 255, 255), caption, 0, where.width(), where.height(), 100, where.x(), where.y());
  b->show();
  return b;
}

}  // namespace

// Adds what a window needs to the plain login services. The user id, funds account and company are
// read once here, so a later change of the binding shows only after the services are built again.
RealLoginServices RealLogin_DefaultServices() {
  RealLoginServices s;
  s.login = Login_DefaultServices();
  // The attempt's refusals, questions and outcomes reach the user through the prompts.
  s.login.prompt = [](const std::string& text, const std::string& caption, bool question) {
    // The answer goes back as it is; LoginAttempt goes on with a question only when it is 1.
    return Prompt_MessageBox(nullptr, text, caption, question ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK | MB_ICONEXCLAMATION);
  };
  s.login.closeRunPanels = [] { WindowBus::Instance().Send("main", WindowMessage(WND_NOTIFY, 36)); };
  s.login.loggedIn = [] {
    // Both messages are handed to the bus from inside LoginAttempt::Tick, before OnLoginTick
    // accepts the dialog.
    WindowBus::Instance().Post("main", WindowMessage(15005, 2));
    WindowBus::Instance().Send("main", WindowMessage(WND_NOTIFY, 26));
  };
  s.installDir = File_GetInstallDir();
  s.userId = CFuturesInstrumentInfo::GetUserId();
  std::string account, company;
  const bool simulated = CFuturesInstrumentInfo::GetBindAccount(account, company);
  // With a simulated binding the bound account is passed over and the user id becomes the funds
  // account.
  s.fundsAccount = Login_FundsAccount(s.userId, account, simulated);
  s.company = company;
  s.companyServers = [](const std::string& name) {
    BrokerServerMap groups;
    CFuturesInstrumentInfo::GetTradeServerAddresses(name, groups);
    // The copy is a map sorted by group name, which is also the order of the chooser's group list.
    return std::map<std::string, std::vector<std::string>>(groups.begin(), groups.end());
  };
  return s;
}

// ---- 选择交易地址 ----------------------------------------------------------------------

CSelFCDlg::CSelFCDlg(std::string company, std::map<std::string, std::vector<std::string>> groups, QWidget* parent)
    : CPublicDlg(9050, parent), m_company(std::move(company)), m_groupMap(std::move(groups)) {
  // The company and groups are only stored here; the widgets are made in OnInitDialog and their
  // rows in Fill.
  setObjectName("CSelFCDlg");
  resize(600, 380);
}

// Builds three empty lists side by side: company, groups, servers. The handlers are connected
// before Fill runs, which is why Fill and ShowServers block the lists' signals.
bool CSelFCDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  CreateCloseButton();
  SetTitle("选择交易地址");
  setFont(gdi::ToQFont(Font9()));
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName("tree9051");
  m_tree->setHeaderHidden(true);
  m_tree->setGeometry(12, 40, 180, 280);
  m_groups = new QListWidget(this);
  m_groups->setObjectName("list9053");
  m_groups->setGeometry(202, 40, 180, 280);
  m_servers = new QListWidget(this);
  m_servers->setObjectName("list9052");
  m_servers->setGeometry(392, 40, 196, 280);
  RectButton(this, kOk, "确定", QRect(400, 336, 86, 28));
  RectButton(this, kCancel, "取消", QRect(500, 336, 86, 28));
  connect(m_groups, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means that no row is current. A row the model already holds is skipped, since
    // selecting it again would rebuild the servers and put the choice back on the first one.
    if (row < 0 || row == m_model.SelectedGroup()) return;
    m_model.SelectGroup(row);
    ShowServers();
  });
  // The model ignores row -1 and keeps its last server, so OnOk checks the list's own row as well.
  connect(m_servers, &QListWidget::currentRowChanged, this, [this](int row) { m_model.SelectServer(row); });
  // The first click of a double click has already made the row current, so the model holds that
  // server when OnOk runs.
  connect(m_servers, &QListWidget::itemDoubleClicked, this, [this] { OnOk(); });
  // The first tick, 100 ms after opening.
  QTimer::singleShot(100, this, [this] { Fill(); });
  return true;
}

// Runs once, guarded by m_filled; a second run would add the company and the groups twice.
void CSelFCDlg::Fill() {
  if (m_filled) return;
  m_filled = true;
  new QTreeWidgetItem(m_tree, QStringList{Q(m_company)});
  m_tree->setCurrentItem(m_tree->topLevelItem(0));
  // Load already selects group 0 and its first server. The rows set below only bring the lists in
  // line with the model.
  m_model.Load(m_company, m_groupMap);
  // While signals are blocked, filling the list and choosing row 0 do not call the group handler;
  // the servers are shown once, by the call at the end.
  m_groups->blockSignals(true);
  for (const std::string& g : m_model.Groups()) m_groups->addItem(Q(g));
  if (m_groups->count() > 0) m_groups->setCurrentRow(0);
  m_groups->blockSignals(false);
  ShowServers();
}

// Rebuilds the server list from the model's current group. SelectGroup has put the model on server
// 0 if there is one, so choosing row 0 with signals blocked keeps the two in step.
void CSelFCDlg::ShowServers() {
  m_servers->blockSignals(true);
  m_servers->clear();
  for (const std::string& s : m_model.Servers()) m_servers->addItem(Q(s));
  if (m_servers->count() > 0) m_servers->setCurrentRow(0);
  m_servers->blockSignals(false);
}

// Needs both a complete choice in the model and a current row in the list, otherwise it asks for a
// server and stays open. m_result is written only on success, so it has meaning only after the
// dialog was accepted.
void CSelFCDlg::OnOk() {
  const std::optional<TradeServerAddress> chosen = m_model.Choose();
  if (!chosen || m_servers->currentRow() < 0) {
    Prompt_MessageBox(this, "请选择服务器！", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_result = *chosen;
  accept();
}

void CSelFCDlg::OnCommand(int id) {
  if (id == kOk) {
    OnOk();
  } else if (id == kCancel) {
    reject();
  } else {
    CPublicDlg::OnCommand(id);
  }
}

// ---- 登录交易账户 ----------------------------------------------------------------------

CRealLoginDlg::CRealLoginDlg(RealLoginServices services, QWidget* parent)
    : CPublicDlg(9000, parent), m_services(std::move(services)), m_attempt(m_services.login) {
  // m_attempt is built from the member m_services, not from the moved parameter, so m_services has
  // to be declared before it in the class.
  setObjectName("CRealLoginDlg");
  resize(560, 360);
  SetBkColor(gdi::RGB(245, 245, 245));
  // The modal run can be replaced; OnBnClickedSelectAddress looks only at the chooser's result
  // afterwards.
  runChooser = [](CSelFCDlg& dlg) { dlg.exec(); };
  // One interval is one LoginAttempt tick, so a login may wait kTicks seconds.
  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, [this] { OnLoginTick(); });
}

// Builds the form from top to bottom, then fills in the saved address. The address and account are
// read-only: the first changes only through the chooser, the second comes from the services.
bool CRealLoginDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  CreateCloseButton();
  // The close button sits on the orange band: the white picture on its colour.
  if (CPublicBkButton* close = CloseButton()) {
    const gdi::RECT r = PublicDlg_CloseButtonRect(gdi::RECT{0, 0, width(), height()});
    close->SetImage("closeNormalWhite.png", gdi::RGB(237, 94, 11), r.Width(), r.Height(), "", 0, r.left, r.top);
  }
  const QFont labelFont = gdi::ToQFont(gdi::Font::Point(120, "微软雅黑"));
  // Puts a label and its field at the same height and returns the field, so that the caller can
  // name it and set its behaviour.
  const auto row = [&](const char* label, int y) {
    auto* l = new QLabel(QString::fromUtf8(label), this);
    l->setFont(labelFont);
    l->setGeometry(40, y, 90, 34);
    auto* e = new QLineEdit(this);
    e->setFont(labelFont);
    e->setGeometry(132, y, 270, 34);
    return e;
  };
  m_address = row("交易地址", 110);
  m_address->setObjectName("edit9015");
  m_address->setReadOnly(true);
  m_address->setFont(gdi::ToQFont(gdi::Font::Point(115, "微软雅黑")));
  RectButton(this, kSelectButton, "地址选择", QRect(412, 113, 100, 28));
  m_account = row("资金账号", 158);
  m_account->setObjectName("edit9016");
  m_account->setReadOnly(true);
  m_account->setText(Q(m_services.fundsAccount));
  m_password = row("交易密码", 206);
  m_password->setObjectName("edit9006");
  m_password->setEchoMode(QLineEdit::Password);
  // With input methods off the keys arrive directly, and the hints ask a virtual keyboard not to
  // predict or store what is typed.
  m_password->setAttribute(Qt::WA_InputMethodEnabled, false);
  m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  // No blank, typed or pasted.
  m_password->setValidator(new QRegularExpressionValidator(QRegularExpression("[^\\s]*"), m_password));
  // The filter sees keys before the field does: Enter starts the login and Space is dropped. The
  // validator still has to cover pasted text.
  m_password->installEventFilter(this);
  m_eye = new QPushButton(QString::fromUtf8("显示"), this);
  m_eye->setObjectName("button9017");
  m_eye->setGeometry(412, 209, 60, 28);
  // This is a plain Qt button, so its click comes straight here and not through OnCommand.
  connect(m_eye, &QPushButton::clicked, this, [this] { OnBnClickedShowPassword(); });
  RectButton(this, kLoginButton, "登   录", QRect(132, 258, 270, 36));
  m_progress = new QProgressBar(this);
  m_progress->setObjectName("progress9014");
  // The range equals the attempt's tick limit, so Ticks() can be used as the bar's value without
  // scaling.
  m_progress->setRange(0, LoginAttempt::kTicks);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
  // At the constructor's size of 560 by 360 the bar starts at y 352 and fills the bottom edge.
  m_progress->setGeometry(0, height() - 8, width(), 8);
  for (QLineEdit* e : {m_address, m_account})
    e->setStyleSheet("QLineEdit { background: rgb(245,245,245); border: 1px solid rgb(217,217,217); }");
  // Without a readable file the address stays empty, and LoginAttempt refuses to start until one
  // is chosen.
  if (const auto saved = TradeServerAddressFile(m_services.installDir, m_services.userId).Load()) {
    m_frontName = saved->first;
    m_server = saved->second;
    ShowFrontName();
  }
  m_password->setFocus();
  return true;
}

// The base paints first and the band goes over it. Qt paints child widgets after their parent, so
// the close button stays visible on the band. The gradient runs over the same 85 pixels as the
// filled rectangle.
void CRealLoginDlg::paintEvent(QPaintEvent* event) {
  CPublicDlg::paintEvent(event);
  QPainter painter(this);
  QLinearGradient band(0, 0, 0, 85);
  band.setColorAt(0, QColor(240, 100, 11));
  band.setColorAt(1, QColor(219, 60, 11));
  painter.fillRect(QRect(0, 0, width(), 85), band);
  painter.setPen(Qt::white);
  painter.setFont(gdi::ToQFont(gdi::Font::Point(200, "微软雅黑")));
  painter.drawText(QRect(20, 6, width() - 40, 79), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8("登录交易账户"));
}

void CRealLoginDlg::ShowFrontName() {
  m_address->setText(Q(m_frontName));
  // A long name is shown from its beginning; the tooltip holds all of it.
  m_address->setCursorPosition(0);
  m_address->setToolTip(Q(m_frontName));
}

void CRealLoginDlg::OnCommand(int id) {
  switch (id) {
    case kSelectButton: OnBnClickedSelectAddress(); return;
    case kLoginButton: OnBnClickedLogin(); return;
    default: CPublicDlg::OnCommand(id);
  }
}

// Runs the chooser and, if it was accepted, takes over its address, shows it and saves it. The
// members are set before saving, so a failed save still leaves the address usable for this login.
void CRealLoginDlg::OnBnClickedSelectAddress() {
  // Without a server service the chooser opens with no groups and cannot be confirmed.
  CSelFCDlg chooser(m_services.company,
                    m_services.companyServers ? m_services.companyServers(m_services.company)
                                              : std::map<std::string, std::vector<std::string>>{},
                    this);
  if (runChooser) runChooser(chooser);
  // A chooser that was never run also counts as not accepted, so the old address stays.
  if (chooser.result() != QDialog::Accepted) return;
  m_server = chooser.Result();
  m_frontName = Login_FrontName(m_server);
  ShowFrontName();
  if (!TradeServerAddressFile(m_services.installDir, m_services.userId).Save(m_frontName, m_server))
    Prompt_MessageBox(this, "交易地址未能保存，下次登录需重新选择。", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
}

void CRealLoginDlg::OnBnClickedLogin() {
  // Enter can come from the key handlers as well as the button; a pending attempt must not be
  // started again.
  if (Waiting()) return;
  // The address text is tested only for being empty; the connection uses m_server.
  const LoginAttempt::Result r = m_attempt.Login(m_password->text().toStdString(), m_address->text().toStdString(),
                                                 m_server, m_services.fundsAccount, m_services.company);
  // Cancelled means the user kept an existing real login, so the window closes. Idle, the case not
  // handled here, leaves it open for another try.
  if (r == LoginAttempt::Result::Cancelled) {
    reject();
  } else if (r == LoginAttempt::Result::Waiting) {
    m_progress->setValue(0);
    // Disabling the whole window blocks its fields and buttons while the timer goes on. It also
    // takes the focus away, which OnLoginTick gives back after a failure.
    setEnabled(false);
    m_timer.start();
  }
}

// Advances the attempt and mirrors it in the bar. Any result but Waiting ends the attempt, so the
// timer stops and the window is enabled again before the result is handled.
void CRealLoginDlg::OnLoginTick() {
  const LoginAttempt::Result r = m_attempt.Tick();
  m_progress->setValue(m_attempt.Ticks());
  if (r == LoginAttempt::Result::Waiting) return;
  m_timer.stop();
  setEnabled(true);
  if (r == LoginAttempt::Result::LoggedIn) {
    m_progress->setValue(LoginAttempt::kTicks);
    accept();
    return;
  }
  m_progress->setValue(0);  // failed: the password and the server stay
  // This works only after setEnabled(true), because a disabled widget cannot take the focus.
  m_password->setFocus();
}

void CRealLoginDlg::OnBnClickedShowPassword() {
  m_bMask = !m_bMask;
  m_password->setEchoMode(m_bMask ? QLineEdit::Password : QLineEdit::Normal);
  // The caption names what the next click will do: "显示" while the text is masked, "隐藏" while it is
  // readable.
  m_eye->setText(QString::fromUtf8(m_bMask ? "显示" : "隐藏"));
}

// Receives keys that the focused control did not use. Escape is accepted without action, since the
// default handling of a Qt dialog would close the window.
void CRealLoginDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OnBnClickedLogin(); event->accept(); return;
    case Qt::Key_Escape:
    case Qt::Key_Space: event->accept(); return;
    default: CPublicDlg::keyPressEvent(event);
  }
}

// Looks at key presses before the watched control gets them, and only for this window and its
// descendants.
bool CRealLoginDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::KeyPress && widget != nullptr && (widget == this || isAncestorOf(widget))) {
    // Enter logs in from any control; Escape and Space are consumed.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      OnBnClickedLogin();
      // True ends the event here, so the same Enter does not travel on to keyPressEvent.
      return true;
    }
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Space) return true;
  }
  return CPublicDlg::eventFilter(watched, event);
}
