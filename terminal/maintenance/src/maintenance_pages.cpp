/*
 * Builds six pages of the settings centre as plain Qt widgets and registers a factory for each.
 * The factories share one set of services, and the pages reach files, servers and other programs
 * through those services or through free rule functions. On the network page a click starts a
 * worker that measures the servers, and a queued call brings the end of the run back to the window
 * thread, which alone touches the rows and the list. The other pages work directly on the window
 * thread. The rollback page ends by closing the centre and then the terminal.
 */
#include "maintenance/maintenance_pages.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

#include "canvas/qt_canvas.h"
#include "foundation/install.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "maintenance/error_upload.h"
#include "maintenance/maintenance_rules.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "settings/ui/dlg_setting_main.h"
#include "trading/trade_env.h"
#include "ui/common_oper_list.h"
#include "ui/prompt.h"

namespace {

// std::string text is UTF-8 throughout; fromStdString decodes it as such.
QString Q(const std::string& text) { return QString::fromStdString(text); }

QFont PageFont() { return gdi::ToQFont(gdi::Font::Point(90, "宋体")); }

// The parent owns the button. The id becomes the Qt object name, by which findChild can reach it,
// so changing an id breaks such lookups.
QPushButton* Button(QWidget* parent, const char* text, const char* id, const QRect& where) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(id);
  b->setGeometry(where);
  return b;
}

// Captions that nobody looks up pass no id and keep an empty object name.
QLabel* Label(QWidget* parent, const std::string& text, const QRect& where, const char* id = nullptr) {
  auto* l = new QLabel(Q(text), parent);
  if (id != nullptr) l->setObjectName(id);
  l->setGeometry(where);
  return l;
}

}  // namespace

// ---- 网络状态 ------------------------------------------------------------------------

CDlgNetWorkStat::CDlgNetWorkStat(NetStatServices services, QWidget* parent)
    : QWidget(parent), m_model(std::move(services)) {
  setFont(PageFont());
  resize(712, 380);
  m_list = new CCommonOperList(this);
  m_list->setObjectName("list1131");
  m_list->setGeometry(12, 12, 688, 316);
  // The header is switched on by hand, and its last section takes up the width the fixed columns
  // leave over.
  m_list->setShowGrid(true);
  m_list->horizontalHeader()->setVisible(true);
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_list->setStyleSheet("QTableWidget { background: #1f2329; color: white; gridline-color: #3a3f47; }"
                        "QHeaderView { background: #2b3038; }"
                        "QHeaderView::section { background: #2b3038; color: #d0d4da; border: 0; padding: 3px; }");
  auto* refresh = Button(this, "刷新服务器状态", "button1132", QRect(420, 340, 130, 26));
  auto* choose = Button(this, "切换服务器", "button1133", QRect(570, 340, 130, 26));
  connect(refresh, &QPushButton::clicked, this, [this] { RefreshServers(); });
  connect(choose, &QPushButton::clicked, this, [this] { SelectServer(); });
  // When the model refuses the server list, the table gets neither headers nor rows, and the later
  // refresh and fill calls return early on Loaded().
  if (m_model.Load()) {
    // One width for each of the six columns filled in FillRows; the 0 belongs to the host column,
    // which is hidden there.
    m_list->SetColumnWidths({100, 0, 100, 100, 100, 100});
    FillRows();
  }
}

// The stop flag must be set before the join, or closing would wait for the whole refresh. A ping
// or request already under way still runs to its end, so closing can take as long as that one
// step. Destroying a std::thread that is still joinable would end the program.
CDlgNetWorkStat::~CDlgNetWorkStat() {
  // The worker stops between its steps and is joined before the model goes.
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
}

// Refills the whole table from the model. Load stores servers A, B, C as rows C, B, A; handing
// them over backwards gives A, B, C, and the list then shows C at the top. Table row 0 is
// therefore model row 0, which SelectServer relies on.
void CDlgNetWorkStat::FillRows() {
  if (!m_model.Loaded()) return;
  // The list shows the last row handed over at the top: hand them over bottom first.
  std::vector<CReportList::Row> rows;
  for (auto it = m_model.Rows().rbegin(); it != m_model.Rows().rend(); ++it)
    rows.push_back({it->name, it->host, it->ping, it->rating, it->load, it->chosen});
  // The order here must match the order of the fields pushed into each row above.
  static const std::vector<std::string> headers = {"服务器名称", "IP", "ping值", "网络状态", "负载", "选用"};
  m_list->SetListData(headers, rows);
  // The host stays in the table data but out of view.
  m_list->setColumnHidden(1, true);
}

// Starts one worker at a time. Clicks during a run only set a flag, so three clicks while one
// refresh runs lead to one further refresh, not three.
void CDlgNetWorkStat::RefreshServers() {
  if (!m_model.Loaded()) return;
  if (Refreshing()) {
    m_again = true;  // one more once this one ends
    return;
  }
  // A worker may have finished while its queued WorkerEnded is still waiting. Its thread object
  // must be joined first, because assigning to a joinable std::thread terminates the program.
  if (m_worker.joinable()) m_worker.join();
  // Cleared before the thread starts; cleared afterwards, it could wipe out the mark of a worker
  // that had already finished.
  m_workerDone = false;
  m_worker = std::thread([this] {
    // Refresh is const and writes its results to the locked process tables, not to the rows, so
    // the window thread can go on reading the rows meanwhile.
    m_model.Refresh(m_stop);
    m_workerDone = true;
    // Back on the window thread; dropped when the page is gone.
    QMetaObject::invokeMethod(
        this, [this] { WorkerEnded(); }, Qt::QueuedConnection);
  });
}

// Runs on the window thread through the queued call. The order matters: the tables are copied into
// the rows first, then the rows into the list.
void CDlgNetWorkStat::WorkerEnded() {
  if (m_worker.joinable()) m_worker.join();
  m_model.UpdateRows();
  FillRows();
  if (m_again) {
    // Reset before the restart, or the end of each run would start another.
    m_again = false;
    RefreshServers();
  }
}

// Stores the chosen server for the next start; the current connection is not touched here.
void CDlgNetWorkStat::SelectServer() {
  const int shown = m_list->currentRow();
  if (shown < 0) return;
  // The list shows the model's rows top down in the model's order.
  std::string error;
  // An empty error means the row cannot be chosen, for instance because its address has no port,
  // and nothing is shown. A text means the settings file could not be written.
  if (!m_model.SelectServer(shown, error)) {
    if (!error.empty()) Prompt_MessageBox(this, error, "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  FillRows();
  // The refill replaced the table contents, so the chosen row is selected again.
  m_list->selectRow(shown);
  Prompt_MessageBox(this, "下回启动时将会连接新设置的服务器", "提示", MB_OK | MB_ICONINFORMATION);
}

// ---- 关于 ------------------------------------------------------------------------------

CDlgAboutSystem::CDlgAboutSystem(const MaintenanceServices& s, QWidget* parent) : QWidget(parent) {
  // The page is filled once, here. Labels with a value also go into m_values, under a number or
  // under their caption, which is how Text finds them.
  setFont(PageFont());
  resize(712, 380);
  auto* title = Label(this, s.softName, QRect(24, 14, 660, 30), "label1264");
  QFont big = PageFont();
  big.setPointSize(16);
  big.setBold(true);
  title->setFont(big);
  m_values.emplace_back("1264", title);
  m_values.emplace_back("1143", Label(this, About_MarketKindText(s.programPath), QRect(24, 50, 200, 20), "label1143"));
  m_values.emplace_back("1144", Label(this, s.version, QRect(230, 50, 300, 20), "label1144"));

  // Draws a frame and returns the y of its first row. Two rows from top 84 give a height of 26 + 2
  // * 28 = 82, so the frame ends at 166, clear of the next one at 180.
  const auto group = [this](const char* caption, int top, int rows) {
    auto* g = new QGroupBox(QString::fromUtf8(caption), this);
    g->setGeometry(24, top, 664, 26 + rows * 28);
    return top + 24;
  };
  // The caption doubles as the lookup key, so rewording a caption also changes the key for Text.
  const auto row = [this](const char* label, const std::string& value, int y, const char* id) {
    Label(this, label, QRect(44, y, 110, 22));
    m_values.emplace_back(label, Label(this, value, QRect(156, y, 520, 22), id));
  };
  int y = group("帐号信息", 84, 2);
  row("当前账号：", s.userId, y, "label1142");
  row("行情服务器：", s.serverName, y + 28, "label8721");
  y = group("支持信息", 180, 4);
  // The group starts at 180, so y is 204 and the four rows lie at 204, 232, 260 and 288, each 28
  // apart.
  row("联系方式：", s.linkTel, y, "label1265");
  row("公司名称：", s.companyName, y + 28, "label1266");
  row("编译时间：", s.compileTime, y + 56, "label1145");
  row("启动时间：", s.startTime, y + 84, "label1146");
}

// An unknown key gives the same empty string as a label without text.
std::string CDlgAboutSystem::Text(const std::string& key) const {
  for (const auto& [k, label] : m_values)
    if (k == key) return label->text().toStdString();
  return {};
}

// ---- 历史数据清理 --------------------------------------------------------------------

CDlgClearHisData::CDlgClearHisData(std::function<bool()> inPlayback, QWidget* parent)
    : QWidget(parent), m_inPlayback(std::move(inPlayback)) {
  setFont(PageFont());
  resize(712, 380);
  auto* g = new QGroupBox(QString::fromUtf8("帮助"), this);
  g->setGeometry(24, 14, 664, 90);
  auto* text = Label(this, "当发现数据异常，或者数据有延迟的时候，可以清除一下数据，让系统数据恢复初始值。",
                     QRect(44, 40, 624, 44));
  text->setWordWrap(true);
  auto* clear = Button(this, "清理数据", "button1153", QRect(24, 120, 110, 26));
  connect(clear, &QPushButton::clicked, this, [this] { OnClearData(); });
}

// Playback is asked about at the click, since it can change while the page is open. Without a
// callback the page counts as outside playback, and the reload flags are raised.
void CDlgClearHisData::OnClearData() {
  HisData_Clean(m_inPlayback && m_inPlayback());
  Prompt_MessageBox(this, "历史数据已清理。", "提示", MB_OK | MB_ICONINFORMATION);
}

// ---- 邮件监控 --------------------------------------------------------------------------

CDlgSendEmail::CDlgSendEmail(std::string installDir, std::string userId, QWidget* parent)
    : QWidget(parent), m_installDir(std::move(installDir)), m_userId(std::move(userId)) {
  setFont(PageFont());
  resize(712, 380);
  Label(this, "收件人邮箱：", QRect(24, 20, 100, 24));
  m_edit = new QLineEdit(this);
  m_edit->setObjectName("edit1157");
  m_edit->setGeometry(124, 20, 440, 24);
  // The list is read once, when the page is built; later changes to the file do not show up in an
  // open page.
  m_edit->setText(Q(MailRecipients_Load(m_installDir, m_userId)));
  auto* save = Button(this, "保存邮件列表", "button1156", QRect(578, 19, 110, 26));
  connect(save, &QPushButton::clicked, this, [this] { OnSaveList(); });
  auto* help = Label(this,
                     "可以填写多个邮箱地址，地址之间用英文分号\";\"隔开，例如：\n"
                     "trader@example.com;risk@example.com",
                     QRect(124, 56, 564, 44));
  help->setWordWrap(true);
}

// Stores the text just as typed, without checking the addresses. Success is silent; a refused user
// name or a failed write brings up the message.
void CDlgSendEmail::OnSaveList() {
  if (!MailRecipients_Save(m_installDir, m_userId, m_edit->text().toStdString()))
    Prompt_MessageBox(this, "邮件列表保存失败：" + MailRecipients_Path(m_installDir, m_userId) + " 无法写入。", "提示",
                      MB_OK | MB_ICONEXCLAMATION);
}

// ---- 错误报告 --------------------------------------------------------------------------

CDlgSendErrInfo::CDlgSendErrInfo(std::function<bool()> send, QWidget* parent)
    : QWidget(parent), m_send(std::move(send)) {
  setFont(PageFont());
  resize(712, 380);
  Label(this, "如果程序运行出现异常，可以在这里手动发送报告", QRect(24, 20, 500, 24));
  auto* button = Button(this, "发送错误报告", "button1140", QRect(24, 56, 120, 26));
  connect(button, &QPushButton::clicked, this, [this] { OnSendReport(); });
}

void CDlgSendErrInfo::OnSendReport() {
  // The send runs inside the click, so the window waits for it. A page built without a sender
  // reports failure.
  const bool ok = m_send && m_send();
  Prompt_MessageBox(this, ok ? "发送成功！" : "发送失败！", "提示", MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

// ---- 回滚版本 --------------------------------------------------------------------------

CDlgrevertool2::CDlgrevertool2(const MaintenanceServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
  // The version is looked up once, here. The tip, the state of the button and the later restore
  // all use this one answer, even if the backup folder changes while the page is open.
  setFont(PageFont());
  resize(712, 380);
  const std::optional<std::string> offered = Rollback_OfferedVersion(m_services.installDir);
  // An empty string stands for no offer, and OnStartRestore returns on it.
  m_strRestoreVersion = offered.value_or("");
  m_stTip = Label(this, Rollback_TipText(offered), QRect(24, 24, 500, 24), "label1083");
  m_start = Button(this, "开始回滚", "button1084", QRect(24, 60, 110, 26));
  m_start->setEnabled(offered.has_value());
  connect(m_start, &QPushButton::clicked, this, [this] { OnStartRestore(); });
}

std::string CDlgrevertool2::TipText() const { return m_stTip->text().toStdString(); }

// Nothing closes until the tool has started: a cancelled question, an invalid version or a failed
// start each return with the centre still open.
void CDlgrevertool2::OnStartRestore() {
  if (m_strRestoreVersion.empty()) return;
  if (Prompt_MessageBox(this, Rollback_Question(m_strRestoreVersion), "提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  // Only a version of digits and dots reaches the tool.
  if (!Rollback_IsPlainVersion(m_strRestoreVersion)) {
    Prompt_MessageBox(this, "备份版本名称无效：" + m_strRestoreVersion, "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::string error;
  if (!m_services.startRevertTool || !m_services.startRevertTool({"-R", m_strRestoreVersion}, error)) {
    // A start that fails without a text still names the tool.
    Prompt_MessageBox(this, "回滚工具启动失败：" + (error.empty() ? std::string("revertool") : error), "提示",
                      MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The centre closes (and with it this page), then the terminal by its normal
  // path: nothing of the page is used after the close.
  const std::function<void()> closeMain = m_services.closeMainWindow;
  // window() returns the page itself when it has no parent window; in that case no centre is
  // closed.
  if (QWidget* centre = window(); centre != nullptr && centre != this) centre->close();
  if (closeMain) closeMain();
}

// Accepting Escape stops it here. QWidget's own handler would ignore the key, and Qt would pass it
// on to the parent widgets.
void CDlgrevertool2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- services and registration --------------------------------------------------------

MaintenanceServices Maintenance_DefaultServices(const std::string& userId) {
  // The plain values are taken now and stay fixed, while the callbacks do their work when called.
  // The soft name, phone, company name and closeMainWindow are not set here, so they are up to the
  // caller.
  MaintenanceServices s;
  s.userId = userId;
  // The quote server by the name the login showed it under.
  s.serverName = CFuturesInstrumentInfo::GetSelectServerName();
  s.version = CFuturesInstrumentInfo::GetSoftVersion();
  s.compileTime = CFuturesInstrumentInfo::GetCompileTime();
  s.startTime = File_GetSysStartTime();
  s.programPath = plat::ExecutablePath();
  s.inPlayback = [] { return tradeEnv.load() == ENV_HIS_SIM; };
  // The user id is captured by value, because the callback outlives this call.
  s.sendErrorReport = [userId] { return UploadUserErrorInfo(ErrorUpload_DefaultServices(userId)); };
  s.net = NetStat_DefaultServices(userId);
  s.installDir = File_GetInstallDir();
  // The name is appended directly, so the install directory has to end in a slash.
  const std::string tool = s.installDir + "revertool";
  s.startRevertTool = [tool](const std::vector<std::string>& args, std::string& error) {
    const plat::SpawnResult started = plat::StartDetached(tool, args);
    // A failure without an error number is reported as a file that does not exist.
    if (!started.ok()) error = tool + ": " + std::strerror(started.error != 0 ? started.error : ENOENT);
    return started.ok();
  };
  return s;
}

void Maintenance_RegisterPages(SettingsCentreServices& centre, MaintenanceServices services) {
  // The factories run long after this function has returned; the shared pointer keeps the services
  // alive as long as one of them exists.
  auto shared = std::make_shared<MaintenanceServices>(std::move(services));
  centre.pages["CDlgNetWorkStat"] = [shared](QWidget& host) {
    // The page takes the network services by value, so each page works on its own copy while the
    // measured results stay process-wide.
    return std::make_unique<CDlgNetWorkStat>(shared->net, &host);
  };
  centre.pages["CDlgAboutSystem"] = [shared](QWidget& host) { return std::make_unique<CDlgAboutSystem>(*shared, &host); };
  centre.pages["CDlgClearHisData"] = [shared](QWidget& host) {
    return std::make_unique<CDlgClearHisData>(shared->inPlayback, &host);
  };
  centre.pages["CDlgSendEmail"] = [shared](QWidget& host) {
    return std::make_unique<CDlgSendEmail>(shared->installDir, shared->userId, &host);
  };
  centre.pages["CDlgSendErrInfo"] = [shared](QWidget& host) {
    return std::make_unique<CDlgSendErrInfo>(shared->sendErrorReport, &host);
  };
  centre.pages["CDlgrevertool2"] = [shared](QWidget& host) { return std::make_unique<CDlgrevertool2>(*shared, &host); };
}
