/*
 * Lays out four fixed-size dialogs in code and connects their controls to callbacks handed in by
 * the caller. The constructors fill the controls from arguments, the settings file or those
 * callbacks; a command later reads the controls back, checks them, stores or passes on the result
 * and closes the dialog with accept. Refused input brings a message and leaves the dialog open.
 * The followed-account dialog opens the company dialog as its child and downloads its account list
 * while it is being constructed. In the login dialog the command only starts an attempt, and a
 * one-second timer decides how it ends.
 */
#include "account_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "foundation/text.h"
#include "mirrordesk/logic/mirrordesk_window_logic.h"
#include "ui/prompt.h"

namespace {

// Dialog units of the 8-point dialog font (6 x 13 pixel base units).
int Dx(int units) { return units * 6 / 4; }
// Integer division drops the fraction, as in Dx: 213 units give 2769 / 8 = 346 pixels.
int Dy(int units) { return units * 13 / 8; }
// Position and size are scaled separately and each is rounded down: Du(7, 7, 169, 175) becomes x
// 10, y 11, width 253, height 284. The right edge is then 10 + 253 = 263, while Dx(176) is 264, so
// edges computed in two ways can differ by a pixel.
QRect Du(int x, int y, int w, int h) { return QRect(Dx(x), Dy(y), Dx(w), Dy(h)); }

// Q and S both take the std::string as UTF-8, so valid text survives the trip into a control and
// back, and entries can be compared as plain strings.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

void Tell(QWidget* parent, const std::string& text) {
  Prompt_MessageBox(parent, text, kMirrordeskBoxCaption, MB_OK | MB_ICONEXCLAMATION);
}

QLabel* Label(QWidget* parent, const char* text, QRect at) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setGeometry(at);
  return l;
}

template <class W>
W* Make(QWidget* parent, int id, QRect at) {
  // The parent widget owns the control and deletes it, so the pointers kept by the dialogs are
  // never deleted by hand.
  auto* w = new W(parent);
  w->setObjectName(QString::number(id));
  w->setGeometry(at);
  return w;
}

QPushButton* Button(QWidget* parent, int id, const char* text, QRect at) {
  auto* b = Make<QPushButton>(parent, id, at);
  b->setText(QString::fromUtf8(text));
  // Qt makes push buttons in a dialog auto-default, and a focused one would then take Enter as a
  // click. With this off, Enter travels on to the dialog's keyPressEvent even while the close
  // button has the focus.
  b->setAutoDefault(false);
  return b;
}

// A spin attached to the right edge of an edit: its arrows step the edit's
// number within the range and write it back; the edit takes any text.
void AttachSpin(QLineEdit* edit, int id, int low, int high) {
  // The edit needs its parent and final geometry before this call, because the arrows are cut out
  // of the rectangle it has now.
  QWidget* parent = edit->parentWidget();
  const QRect r = edit->geometry();
  const int w = 14;
  edit->setGeometry(r.adjusted(0, 0, -w, 0));
  auto step = [edit, low, high](int by) {
    // The clamp comes after the step, so only the arrows enforce the range: in a 1 to 10000 field,
    // a typed 20000 drops to 10000 on either arrow, but stays 20000 if no arrow is pressed. The
    // commands must therefore check the text themselves.
    const int value = std::clamp(AddUser_Number(edit->text().toStdString()) + by, low, high);
    edit->setText(QString::number(value));
  };
  auto* up = new QToolButton(parent);
  up->setObjectName(QString::number(id) + "up");
  up->setArrowType(Qt::UpArrow);
  // QRect::right() is left + width - 1, so the + 1 puts the arrows exactly where the shortened
  // edit ends.
  up->setGeometry(r.right() - w + 1, r.top(), w, r.height() / 2);
  QObject::connect(up, &QToolButton::clicked, edit, [step] { step(1); });
  auto* down = new QToolButton(parent);
  down->setObjectName(QString::number(id) + "down");
  down->setArrowType(Qt::DownArrow);
  // The lower arrow takes what the upper one left, so an odd height is covered too: 23 pixels
  // split into 11 and 12.
  down->setGeometry(r.right() - w + 1, r.top() + r.height() / 2, w, r.height() - r.height() / 2);
  QObject::connect(down, &QToolButton::clicked, edit, [step] { step(-1); });
}

QComboBox* List(QWidget* parent, int id, QRect at, std::initializer_list<const char*> items) {
  auto* c = Make<QComboBox>(parent, id, at);
  for (const char* item : items) c->addItem(QString::fromUtf8(item));
  c->setCurrentIndex(0);
  return c;
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

// --- CAddDlg ---

CAddDlg::CAddDlg(const CompanyGroups& groups, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("添加"));
  setObjectName("3051");
  setFixedSize(Dx(183), Dy(213));
  m_tree = Make<QTreeWidget>(this, 1031, Du(7, 7, 169, 175));
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  bool first = true;
  // The map yields the companies in key order, and only the first group starts expanded. Group
  // names become top-level items and companies their children; OnChoose relies on that depth.
  for (const auto& [key, names] : groups) {
    auto* root = new QTreeWidgetItem(m_tree, QStringList{Q(key)});
    for (const std::string& name : names) new QTreeWidgetItem(root, QStringList{Q(name)});
    root->setExpanded(first);
    first = false;
  }
  QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnChoose(); });
  QPushButton* add = Button(this, 3052, "添加", Du(66, 188, 50, 16));
  QObject::connect(add, &QPushButton::clicked, this, [this] { OnChoose(); });
}

void CAddDlg::OnChoose() {
  QTreeWidgetItem* item = m_tree->currentItem();
  const std::string text = item ? S(item->text(0)) : std::string();
  // A missing parent marks a top-level item, which is how the check can tell a group heading from
  // a company. The test for no item comes first because parent() needs one.
  if (!item || !AddDlg_Choosable(text, item->parent() == nullptr)) {
    Tell(this, kAddUserNoCompany);
    return;
  }
  // Written only on a successful choice, so Company() stays empty after a cancel.
  m_company = text;
  accept();
}

void CAddDlg::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) return OnChoose();
  // This is the event's accept, not the dialog's: it marks the key as handled, so QDialog never
  // sees Escape and does not close the dialog.
  if (event->key() == Qt::Key_Escape) return event->accept();
  QDialog::keyPressEvent(event);
}

// --- CAddUserDlg ---

QSize CAddUserDlg::DialogSize() { return QSize(Dx(271), Dy(250)); }

// An empty modifyId selects add mode for the dialog's whole life. The account list is downloaded
// before the constructor returns, so creating the dialog holds up the window thread for as long as
// the attempts take.
CAddUserDlg::CAddUserDlg(Services services, const std::string& modifyId, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_modifyId(modifyId), m_addMode(modifyId.empty()) {
  setObjectName("3001");
  setWindowTitle(QString::fromUtf8("添加用户"));
  setFixedSize(DialogSize());

  // Row 1: company, account, password.
  Label(this, "期货公司", Du(7, 10, 32, 8));
  m_company = Make<QLineEdit>(this, 3023, Du(40, 8, 52, 14));
  m_company->setReadOnly(true);
  m_company->setAlignment(Qt::AlignCenter);
  m_companyButton = Button(this, 3024, "...", Du(93, 8, 14, 14));
  Label(this, "账号", Du(112, 10, 18, 8));
  m_account = Make<QLineEdit>(this, 3025, Du(130, 8, 50, 14));
  m_account->setAlignment(Qt::AlignCenter);
  Label(this, "实盘密码", Du(184, 10, 32, 8));
  m_password = Make<QLineEdit>(this, 3026, Du(216, 8, 48, 14));
  m_password->setAlignment(Qt::AlignCenter);
  m_password->setEchoMode(QLineEdit::Password);
  // Rows 2 and 3: the lists, the slippage.
  Label(this, "跟单方向", Du(7, 32, 32, 8));
  // The position in the list is the value: Input hands out currentIndex and Show sets it again.
  // Reordering or inserting items here, or in the operation and price lists, would change what
  // already stored rules mean.
  m_direction = List(this, 3002, Du(40, 30, 90, 14), {"只跟开仓", "只跟平仓", "开平全跟"});
  Label(this, "跟单操作", Du(140, 32, 32, 8));
  m_operate = List(this, 3018, Du(174, 30, 90, 14), {"顺跟", "反跟"});
  // A new account starts reversed ("反跟"): the direction is shown in bold so that it is not overlooked.
  QFont bold = m_operate->font();
  bold.setBold(true);
  m_operate->setFont(bold);
  Label(this, "跟单价格", Du(7, 54, 32, 8));
  m_price = List(this, 3003, Du(40, 52, 90, 14), {"对手价", "现价", "涨停价"});
  Label(this, "滑点", Du(140, 54, 20, 8));
  m_jump = Make<QLineEdit>(this, 3004, Du(174, 52, 76, 14));
  AttachSpin(m_jump, 3005, 0, 10000);
  Label(this, "跳", Du(254, 54, 10, 8));
  // Row 4: the volume rules.
  m_fixed = Make<QRadioButton>(this, 3007, Du(7, 76, 50, 12));
  m_fixed->setText(QString::fromUtf8("固定手数"));
  m_hands = Make<QLineEdit>(this, 3008, Du(60, 75, 60, 14));
  AttachSpin(m_hands, 3009, 1, 10000);
  Label(this, "手", Du(122, 78, 10, 8));
  m_multiple = Make<QRadioButton>(this, 3010, Du(140, 76, 50, 12));
  m_multiple->setText(QString::fromUtf8("倍数手数"));
  m_times = Make<QLineEdit>(this, 3011, Du(192, 75, 58, 14));
  AttachSpin(m_times, 3012, 1, 10000);
  Label(this, "倍", Du(254, 78, 10, 8));
  m_fixed->setChecked(true);
  m_hands->setText("1");
  m_times->setText("1");
  // Row 5: the contracts.
  auto* group = new QGroupBox(this);
  // The box is only a frame. The list and its buttons are siblings created after it, so they are
  // stacked above it and receive the mouse.
  group->setGeometry(Du(7, 94, 257, 124));
  m_codes = Make<QListWidget>(this, 3006, Du(12, 102, 170, 110));
  // Sorting moves entries away from the order they were added in, so a row number here is no index
  // into m_chosen; the two are matched by text.
  m_codes->setSortingEnabled(true);
  m_codes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPushButton* all = Button(this, 3015, "跟所有合约", Du(190, 104, 68, 16));
  QPushButton* pick = Button(this, 3016, "选择跟单合约", Du(190, 130, 68, 16));
  QPushButton* del = Button(this, 3017, "删除合约", Du(190, 156, 68, 16));
  // Row 6.
  m_addButton = Button(this, 3013, "添加", Du(70, 226, 56, 16));
  QPushButton* close = Button(this, 3014, "关闭", Du(146, 226, 56, 16));
  QObject::connect(m_companyButton, &QPushButton::clicked, this, [this] { OnPickCompany(); });
  QObject::connect(all, &QPushButton::clicked, this, [] {});
  QObject::connect(pick, &QPushButton::clicked, this, [this] { OnPickContract(); });
  QObject::connect(del, &QPushButton::clicked, this, [this] { OnDeleteContract(); });
  QObject::connect(m_addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
  QObject::connect(close, &QPushButton::clicked, this, [this] { reject(); });

  if (!m_addMode) {
    // m_result first serves as the buffer for the stored row, so until OnAdd replaces it Result()
    // gives the account's present rules.
    if (m_services.accountRow) m_services.accountRow(m_modifyId, m_result);
    setWindowTitle(QString::fromUtf8("修改数据"));
    m_addButton->setText(QString::fromUtf8("修改"));
    // The registered entry is found by the id in the row, so company and account are locked while
    // the password and the rules stay editable.
    m_company->setEnabled(false);
    m_companyButton->setEnabled(false);
    m_account->setEnabled(false);
    Show(AddUser_StartRules(m_result));
  } else {
    DtarySetCfg remembered;
    CDtarySetFileToJson file;
    // Starts a new account from the rules OnAdd last saved; Show leaves company, account, password
    // and contracts alone in this mode.
    file.Load(m_services.settingsFile, remembered);
    Show(AddUser_StartRules(remembered));
  }
  // The account list: four downloads at most, one right after the other.
  std::string answer;
  // Stops at the first success. The answer is emptied before each attempt so that nothing from a
  // failed one is parsed, and an unset callback counts as a failure.
  for (int i = 0; i < kAccountListTries && !m_listLoaded; ++i) {
    answer.clear();
    m_listLoaded = m_services.downloadAccountList && m_services.downloadAccountList(answer);
  }
  // A constructor cannot refuse to build the dialog, so the failure is kept in m_listLoaded and
  // exec acts on it. setResult alone would not do, since QDialog::exec resets the result and shows
  // the window.
  if (!m_listLoaded) {
    Tell(this, kAddUserListFailed);
    setResult(Rejected);
    return;
  }
  // Kept for OnAdd, which checks the entered account against these names.
  m_accountNames = AddUser_AccountNames(answer);
}

int CAddUserDlg::exec() {
  if (!m_listLoaded) return Rejected;
  return QDialog::exec();
}

void CAddUserDlg::Show(const AddUserInput& rules) {
  if (!m_addMode) {
    m_company->setText(Q(rules.company));
    m_account->setText(Q(rules.account));
    m_password->setText(Q(rules.password));
    for (const std::string& code : rules.codes) {
      // m_chosen mirrors the texts in m_codes for the duplicate test, so both must change
      // together. A code that is stored twice is listed once.
      if (std::find(m_chosen.begin(), m_chosen.end(), code) != m_chosen.end()) continue;
      m_chosen.push_back(code);
      m_codes->addItem(Q(code));
    }
  }
  // The index must lie within the list: Qt clears the selection for any other, and Input would
  // then report -1.
  m_direction->setCurrentIndex(rules.direction);
  m_operate->setCurrentIndex(rules.operate);
  m_price->setCurrentIndex(rules.price);
  m_fixed->setChecked(rules.fixed);
  // Qt ignores unchecking the checked button of an exclusive pair, so for multiples it is this
  // call that moves the mark: checking m_multiple clears m_fixed.
  m_multiple->setChecked(!rules.fixed);
  m_hands->setText(Q(rules.hands));
  m_times->setText(Q(rules.times));
  m_jump->setText(Q(rules.jump));
}

// Hands over the raw texts without judging them; AddUser_Check does that and builds the row.
AddUserInput CAddUserDlg::Input() const {
  AddUserInput in;
  in.company = S(m_company->text());
  in.account = S(m_account->text());
  in.password = S(m_password->text());
  in.direction = m_direction->currentIndex();
  in.operate = m_operate->currentIndex();
  in.price = m_price->currentIndex();
  in.jump = S(m_jump->text());
  in.hands = S(m_hands->text());
  in.times = S(m_times->text());
  in.fixed = m_fixed->isChecked();
  // Read from the list widget, so the codes come out in its sorted order.
  for (int i = 0; i < m_codes->count(); ++i) in.codes.push_back(S(m_codes->item(i)->text()));
  return in;
}

void CAddUserDlg::Box(const std::string& text) { Tell(this, text); }

void CAddUserDlg::OnAdd() {
  UserRow row;
  // An empty answer means the input passed and row is filled. Otherwise the text is shown, and
  // nothing has been saved or registered yet.
  const std::string problem = AddUser_Check(Input(), m_accountNames, m_services.programUserId, row);
  if (!problem.empty()) return Box(problem);
  // The rules are remembered whatever the registry says.
  CDtarySetFileToJson::SaveOwned(m_services.settingsFile, DtaryKeys::Account, AddUser_Remembered(row));
  if (m_addMode) {
    // A refused account keeps the dialog open with its input, and m_result stays as it was.
    if (!m_services.addUser || !m_services.addUser(row)) return Box(kAddUserAlreadyAdded);
    m_result = row;
    accept();
    return;
  }
  // modifyUser reports nothing back, so a change that passed the check always closes the dialog.
  if (m_services.modifyUser) m_services.modifyUser(row);
  m_result = row;
  accept();
}

void CAddUserDlg::OnPickContract() {
  if (!m_services.pickContract) return;
  std::string code, name;
  if (m_services.pickContract(this, code, name) != 1) return;
  // The joined text is the entry's identity: duplicates are found by it, and Input returns it
  // whole. Changing the two spaces would stop new entries from matching those already listed.
  const std::string entry = code + "  " + name;
  if (std::find(m_chosen.begin(), m_chosen.end(), entry) != m_chosen.end()) return;
  m_chosen.push_back(entry);
  m_codes->addItem(Q(entry));
}

void CAddUserDlg::OnDeleteContract() {
  QListWidgetItem* item = m_codes->currentItem();
  // An item can stay current without being selected, so both are required before anything is
  // removed.
  if (!item || !item->isSelected()) return;
  const std::string text = S(item->text());
  // takeItem passes ownership to the caller, hence the delete. The text was copied first because
  // the item is gone when m_chosen is updated.
  delete m_codes->takeItem(m_codes->row(item));
  std::erase(m_chosen, text);
}

void CAddUserDlg::OnPickCompany() {
  CAddDlg dlg(m_services.companyGroups ? m_services.companyGroups() : CompanyGroups{}, this);
  if (dlg.exec() == Accepted) m_company->setText(Q(dlg.Company()));
}

void CAddUserDlg::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) return OnAdd();
  if (event->key() == Qt::Key_Escape) return event->accept();
  QDialog::keyPressEvent(event);
}

// --- CDtarySetDlg ---

QSize CDtarySetDlg::DialogSize() { return QSize(Dx(271), Dy(97)); }

CDtarySetDlg::CDtarySetDlg(Services services, QWidget* parent) : QDialog(parent), m_services(std::move(services)) {
  setObjectName("3101");
  setWindowTitle(QString::fromUtf8("跟单设置"));
  setFixedSize(DialogSize());
  Label(this, "委托成功后", Du(20, 12, 42, 8));
  m_cancel = Make<QLineEdit>(this, 3104, Du(66, 10, 60, 14));
  m_cancel->setAlignment(Qt::AlignCenter);
  AttachSpin(m_cancel, 3105, 3, 10000);
  Label(this, "秒不成交即撤单", Du(132, 12, 70, 8));
  Label(this, "撤单成功后", Du(20, 34, 42, 8));
  m_repeat = List(this, 3106, Du(66, 32, 60, 14), {"重发", "不重发"});
  Label(this, "按最新对手价委托", Du(132, 34, 80, 8));
  Label(this, "重发次数限制", Du(14, 56, 50, 8));
  m_repeatNum = Make<QLineEdit>(this, 3107, Du(66, 54, 60, 14));
  m_repeatNum->setAlignment(Qt::AlignCenter);
  AttachSpin(m_repeatNum, 3108, 0, 10000);
  Label(this, "次", Du(132, 56, 10, 8));
  QPushButton* set = Button(this, 3102, "设置", Du(60, 76, 50, 16));
  QPushButton* close = Button(this, 3103, "关闭", Du(160, 76, 50, 16));
  // Stored and shown again; the follow engine places each order once and applies none of the three.
  const QString note = QString::fromUtf8("保存后下次打开时显示；跟单委托只发送一次，不按此撤单或重发");
  for (QWidget* w : std::initializer_list<QWidget*>{m_cancel, m_repeat, m_repeatNum}) w->setToolTip(note);
  QObject::connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  QObject::connect(close, &QPushButton::clicked, this, [this] { reject(); });
  DtarySetCfg stored;
  CDtarySetFileToJson file;
  file.Load(m_services.settingsFile, stored);
  // The first item stands for the stored value 3 and the second for 4; anything other than 3 is
  // shown as the second. OnSet maps them back the same way.
  m_repeat->setCurrentIndex(stored.emRepeat == 3 ? 0 : 1);
  m_repeatNum->setText(QString::number(stored.nRepeatNum < 0 ? 0 : stored.nRepeatNum));
  // Stored values below the minimum are raised for display, so 2 shows as 3 while 30 stays 30.
  m_cancel->setText(QString::number(stored.nCancel > 2 ? stored.nCancel : 3));
}

void CDtarySetDlg::OnSet() {
  const int cancel = AddUser_Number(S(m_cancel->text()));
  // The edit's arrows keep to 3 and above, but typed text does not pass through them, so the
  // minimum is tested here before anything is stored.
  if (cancel < 3) return Tell(this, "撤单时间最少3秒");
  DtarySetCfg values;
  values.emRepeat = m_repeat->currentIndex() == 0 ? 3 : 4;
  values.nCancel = cancel;
  values.nRepeatNum = AddUser_Number(S(m_repeatNum->text()));
  CDtarySetFileToJson::SaveOwned(m_services.settingsFile, DtaryKeys::FollowSettings, values);
  // The arguments are three plain integers, so the order cancel, repeat count, repeat mode is not
  // checked by the compiler.
  if (m_services.modifySetting) m_services.modifySetting(values.nCancel, values.nRepeatNum, values.emRepeat);
  accept();
}

// --- CTradeAccountLoginDlg ---

QSize CTradeAccountLoginDlg::DialogSize() { return QSize(Dx(239), Dy(157)); }

CTradeAccountLoginDlg::CTradeAccountLoginDlg(Services services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)) {
  setObjectName("3081");
  setFixedSize(DialogSize());
  Label(this, "交易账户", Du(10, 21, 33, 8));
  auto* account = Make<QLineEdit>(this, 3087, Du(48, 19, 97, 14));
  account->setReadOnly(true);
  Label(this, "交易密码", Du(10, 62, 33, 8));
  m_password = Make<QLineEdit>(this, 3084, Du(48, 59, 97, 14));
  m_password->setEchoMode(QLineEdit::Password);
  Label(this, "交易服务器", Du(10, 105, 41, 8));
  m_combo = Make<QComboBox>(this, 3083, Du(56, 103, 170, 12));
  QPushButton* login = Button(this, 3082, "登  录", Du(169, 19, 59, 18));
  QFont font(QString::fromUtf8("宋体"));
  font.setPixelSize(16);
  font.setWeight(QFont::Bold);
  login->setFont(font);
  m_progress = Make<QProgressBar>(this, 3085, Du(11, 132, 215, 8));
  m_progress->setTextVisible(false);
  QObject::connect(login, &QPushButton::clicked, this, [this] { OnBnClickedLogin(); });
  m_timer.setInterval(1000);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });

  // The servers and the bound group must both be known before FillServerList runs.
  if (m_services.serverList) m_servers = m_services.serverList();
  bool bound = false;
  if (m_services.userBind) bound = m_services.userBind(m_ctpId, m_group);
  // The condition groups as (bound or no CTP id): the program's user id is shown in both cases,
  // and the CTP id only when one was filled in although userBind returned false.
  m_shown = bound || m_ctpId.empty() ? m_services.programUserId : m_ctpId;
  account->setText(Q(m_shown));
  FillServerList(m_group);
  setWindowTitle(QString::fromUtf8("实盘登录") + "-" + Q(m_shown));
  m_progress->setRange(0, kTicks);
  m_progress->setValue(0);
}

CTradeAccountLoginDlg::~CTradeAccountLoginDlg() { m_timer.stop(); }

void CTradeAccountLoginDlg::FillServerList(const std::string& group) {
  m_combo->clear();
  m_listed.clear();
  auto g = m_servers.find(group);
  // Without the group or its trade list the combo box stays empty, and a login attempt ends with
  // the no-server message.
  if (g == m_servers.end()) return;
  auto list = g->second.find("jyiplist");
  if (list == g->second.end()) return;
  for (const ServerAddress& a : list->second) {
    // m_listed and the combo box grow together, so the combo's index picks the address; sorting
    // the combo would break that.
    m_listed.push_back(a);
    m_combo->addItem(Q(a.ServerName));
  }
  if (!m_listed.empty()) m_combo->setCurrentIndex(0);
}

void CTradeAccountLoginDlg::OnBnClickedLogin() {
  // One attempt at a time: a running timer means the last one is still undecided.
  if (m_timer.isActive()) return;
  std::string password = S(m_password->text());
  if (password.empty()) return Tell(this, kLoginNoPassword);
  const int index = m_combo->currentIndex();
  if (index < 0 || index >= static_cast<int>(m_listed.size())) return Tell(this, kLoginNoServer);
  const ServerAddress server = m_listed[static_cast<std::size_t>(index)];
  // Without a CTP id nothing is sent, but the timer still starts and the attempt ends as failed
  // after kTicks.
  if (m_services.startMainTrade && !m_ctpId.empty())
    m_services.startMainTrade(server.ip, server.brokerid, m_ctpId, password);
  // The password is passed by reference, so it can be wiped only after the call.
  Str_SecureClear(password);
  m_timer.start();
  // Blocks input during the attempt; timer events still arrive, and both outcomes enable the
  // dialog again.
  setEnabled(false);
}

void CTradeAccountLoginDlg::OnTimer(int id) {
  if (id != kTimerId) return;
  ++m_ticks;
  m_progress->setValue(std::min(m_ticks, kTicks));
  // Asked before the limit is tested, so a login first seen on the tenth tick still counts as a
  // success.
  if (m_services.isLoginByRealId && !m_ctpId.empty() && m_services.isLoginByRealId(m_ctpId)) {
    m_timer.stop();
    if (m_services.setMainLoggedIn) m_services.setMainLoggedIn();
    m_progress->setValue(kTicks);
    setEnabled(true);
    accept();
    return;
  }
  if (m_ticks >= kTicks) OnLoginFailed();
}

void CTradeAccountLoginDlg::OnLoginFailed() {
  // The timer stops and the count returns to zero before the message, so no tick belongs to a
  // finished attempt and the next one gets its full ten seconds.
  m_timer.stop();
  m_ticks = 0;
  if (m_services.closeTrade) m_services.closeTrade();
  if (m_services.releaseRealSubscriptions) m_services.releaseRealSubscriptions();
  if (m_services.setEnv) m_services.setEnv(1);
  m_progress->setValue(0);
  Tell(this, kLoginFailed);
  setEnabled(true);
}

void CTradeAccountLoginDlg::keyPressEvent(QKeyEvent* event) {
  // Only Enter is taken over; Escape goes on to QDialog and cancels, unlike in the two dialogs
  // above that swallow it.
  if (IsEnter(event)) return OnBnClickedLogin();
  QDialog::keyPressEvent(event);
}
