// The login window (see login_window.h). Layout in design pixels at 96 dpi,
// multiplied by the screen factor: the background picture fills the window;
// the bottom strip holds the account, password, eye toggle, 登录 and 注册 at
// a top of 413 and, one row above, the version, the update note, the
// hot-line, the web link and 退出.
#include "shell/login_window.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <filesystem>
#include <fstream>

#include "controls/public_dlg.h"
#include "controls/public_rules.h"
#include "controls/small_controls.h"
#include "foundation/accounthis.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "shell/startup.h"
#include "shell/web_windows.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOrigin = "CQRXLoaderDlg";
constexpr int kDesignWidth = 562;
constexpr int kDesignHeight = 450;
constexpr QRgb kStripColour = 0xffefefef;  // RGB(239,239,239)
const QColor kBlueText(0, 100, 200);
// The eye's background: the strip's colour, so the picture sits on the strip.
constexpr gdi::COLORREF kStripColourRef = gdi::RGB(239, 239, 239);

// A JSON settings file's text value, the file made as "{}" when missing.
std::string ReadSetting(const std::string& relative, const std::string& key) {
  const std::string path = File_GetInstallDir() + relative;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream(path, std::ios::trunc) << "{}";
  }
  std::string value;
  JsonConfigFile(path).GetString(key, value);
  return value;
}

// The build's date and time, as the build text of the login.
std::string BuildText() { return std::string(__DATE__) + " " + __TIME__; }

float g_fScreenScale = 0.0f;

}  // namespace

float UI_GetScreenScale(int dpi) {
  if (g_fScreenScale == 0.0f) g_fScreenScale = dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
  return g_fScreenScale;
}

CQRXLoaderDlg::CQRXLoaderDlg(Services services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_services(std::move(services)) {
  m_flow = std::make_unique<LoginFlow>(m_services.flow);
  std::string ver;
  JsonConfigFile(File_GetInstallDir() + "config/update.json").GetString("Ver", ver);
  m_strVersion = ver;
  OnInitDialog();
}

CQRXLoaderDlg::~CQRXLoaderDlg() {
  m_updatingTimer.stop();
  m_flow.reset();  // joins the flow's threads before the widgets go
}

void CQRXLoaderDlg::OnInitDialog() {
  const int dpi = m_services.screenDpi       ? m_services.screenDpi()
                  : QGuiApplication::primaryScreen() ? static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchX())
                                                     : 96;
  m_fScale = UI_GetScreenScale(dpi);
  const CustomBrandInfo& brand = UI_CustomBrandInfo();
  setFixedSize(static_cast<int>(kDesignWidth * m_fScale), static_cast<int>(kDesignHeight * m_fScale));
  setWindowTitle(QString::fromStdString(brand.strSoftName + "Darvex"));
  setAutoFillBackground(false);

  m_cbServer = new QComboBox(this);
  m_cbServer->hide();
  m_lblAccount = new QLabel(QStringLiteral("登录账户"), this);
  m_cbAccount = new QComboBox(this);
  m_cbAccount->setEditable(true);
  m_cbAccount->setInsertPolicy(QComboBox::NoInsert);
  m_lblPassword = new QLabel(QStringLiteral("登录密码"), this);
  m_editPassword = new QLineEdit(this);
  m_editPassword->setEchoMode(QLineEdit::Password);
  m_btnShowPassword = new CPublicColorButton(this, 1235);
  m_btnLogin = new CPublicRectButton(this, 1320);
  m_btnRegister = new CPublicRectButton(this, 1324);
  m_btnForgetPassword = new CPublicRectButton(this, 1178);
  m_chkSaveAccount = new QCheckBox(QStringLiteral("保存账号"), this);
  m_chkSaveAccount->setChecked(true);
  m_chkSaveAccount->hide();
  m_lblVersion = new QLabel(this);
  m_lblHotline = new QLabel(QString::fromStdString("热线：" + brand.strLinkTel), this);
  m_lblUpdating = new QLabel(QStringLiteral("正在更新用户配置"), this);
  m_lblUpdating->hide();
  m_linkWebsite = new CHyperLink(this);
  m_linkExit = new CHyperLink(this);
  for (QLabel* label : {m_lblVersion, m_lblHotline, m_lblUpdating}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kBlueText);
    label->setPalette(palette);
  }

  // The names a drive file and a test find the controls by.
  setObjectName("CQRXLoaderDlg");
  m_cbAccount->setObjectName("account");
  m_editPassword->setObjectName("password");
  m_btnLogin->setObjectName("login");
  m_btnRegister->setObjectName("register");
  m_btnShowPassword->setObjectName("eye");
  m_chkSaveAccount->setObjectName("saveAccount");
  m_linkExit->setObjectName("exit");
  m_lblVersion->setObjectName("version");

  LayOut();

  // The version label.
  const bool debugBuild = fs::exists(File_GetInstallDir() + "DebugSettings.json");
  const std::string prefix = brand.bCustomBrand ? " V" : debugBuild ? "（抢鲜版）V" : "（正式版）V";
  m_lblVersion->setText(QString::fromStdString(prefix + m_strVersion));

  InitServerCtrl();

  // The account history, the recent account selected.
  AccountHisFile history;
  std::vector<std::string> accounts;
  history.GetAccountList(accounts);
  for (const std::string& account : accounts) m_cbAccount->addItem(QString::fromStdString(account));
  std::string recent;
  history.ReadRecent(recent);
  if (!recent.empty()) {
    const int index = m_cbAccount->findText(QString::fromStdString(recent), Qt::MatchStartsWith);
    if (index >= 0) m_cbAccount->setCurrentIndex(index);
  }
  if (recent.empty()) m_cbAccount->setCurrentIndex(-1);
  m_editPassword->clear();
  if (m_cbAccount->currentText().isEmpty())
    m_cbAccount->setFocus();
  else
    m_editPassword->setFocus();

  // The start view.
  const std::string folder = File_GetInstallDir() + "config/startview/";
  m_strStartPicPath = folder + ReadSetting("config/startview/startview.json", "strPicName");
  m_strLogoPath = folder + "logo.png";
  const bool pictureOk = fs::is_regular_file(m_strStartPicPath) && m_startPicture.load(QString::fromStdString(m_strStartPicPath));
  const bool logoOk = !brand.bShowQuarrixPic || m_logo.load(QString::fromStdString(m_strLogoPath));
  m_bResourcesMissing = !pictureOk || !logoOk;

  // Branding.
  if (brand.bCustomBrand) {
    m_lblHotline->hide();
    m_linkWebsite->hide();
  }
  // A brand without a hot-line or web site shows no empty "热线：" and no
  // link that opens nothing.
  if (brand.strLinkTel.empty()) m_lblHotline->hide();
  if (brand.strCompanyWeb.empty()) m_linkWebsite->hide();
  if (!brand.bShowRegisterButton) m_btnForgetPassword->hide();

  connect(m_btnLogin, &QAbstractButton::clicked, this, [this] { OnLogin(); });
  connect(m_btnRegister, &QAbstractButton::clicked, this, [this] { OnRegister(); });
  connect(m_btnShowPassword, &QAbstractButton::clicked, this, [this] { OnShowPassword(); });
  connect(m_chkSaveAccount, &QCheckBox::toggled, this, [this](bool) { OnSaveAccount(); });
  connect(m_btnForgetPassword, &QAbstractButton::clicked, this, [] {
    const std::string site = File_GetConfigValue("PasswordRecoverySite");
    if (!site.empty()) File_ShellOpen(site + "/login/forgetpass.aspx", "");
  });
  m_updatingTimer.setInterval(500);
  connect(&m_updatingTimer, &QTimer::timeout, this, [this] { OnUpdatingTimer(); });

  if (!m_bResourcesMissing) m_flow->StartPreLoad();
}

void CQRXLoaderDlg::LayOut() {
  const CustomBrandInfo& brand = UI_CustomBrandInfo();
  const auto place = [this](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(static_cast<int>(x * m_fScale), static_cast<int>(y * m_fScale), static_cast<int>(width * m_fScale),
                   static_cast<int>(height * m_fScale));
  };
  QFont font = this->font();
  font.setPixelSize(static_cast<int>(12 * m_fScale));
  setFont(font);
  place(m_lblAccount, 16, 415, 54, 20);
  place(m_cbAccount, 72, 413, 130, 24);
  place(m_lblPassword, 212, 415, 54, 20);
  place(m_editPassword, 268, 413, 124, 24);
  m_btnShowPassword->SetImage(m_bPasswordShown ? "ic_eye_h.png" : "ic_eye_n.png", kStripColourRef, -1, -1);
  place(m_btnShowPassword, 396, 415, 20, 20);
  m_btnShowPassword->setToolTip(m_bPasswordShown ? QStringLiteral("不显示密码") : QStringLiteral("显示密码"));
  const auto styled = [&](CPublicRectButton* button, const char* caption, int x, int width) {
    button->SetStyle(7, 0, 0, caption, 1, static_cast<int>(width * m_fScale), static_cast<int>(24 * m_fScale),
                     static_cast<int>(x * m_fScale), static_cast<int>(413 * m_fScale));
  };
  styled(m_btnLogin, "登录", 424, 56);
  styled(m_btnRegister, "注册", 488, 56);
  m_btnLogin->show();
  m_btnRegister->show();
  styled(m_btnForgetPassword, "忘记密码", 424, 56);
  m_btnForgetPassword->hide();
  place(m_chkSaveAccount, 16, 388, 90, 20);

  // The row above: version left, links right.
  place(m_lblVersion, 16, 388, 200, 20);
  gdi::Font linkFont = gdi::Font::Point(90, "Microsoft Sans Serif", static_cast<int>(96 * m_fScale));
  m_linkWebsite->SetLinkFont(linkFont);
  m_linkExit->SetLinkFont(linkFont);
  for (CHyperLink* link : {m_linkWebsite, m_linkExit}) link->SetColors(gdi::RGB(90, 170, 250), gdi::RGB(0, 100, 200), kNoColor);
  m_linkWebsite->SetWindowText("Quarrix官网");
  m_linkWebsite->SetAddress(brand.strCompanyWeb);
  m_linkExit->SetWindowText("退出");
  m_linkExit->SetClickFunc([this] { done(0); });
  m_linkExit->SetOpener([](const std::string&) { return 33; });  // 退出 opens nothing
  const int exitX = brand.bCustomBrand ? 510 : 530;
  place(m_linkExit, exitX, 390, 30, 18);
  m_linkExit->PositionWindow();
  place(m_linkWebsite, 440, 390, 80, 18);
  m_linkWebsite->PositionWindow();
  place(m_lblHotline, 300, 390, 136, 18);
  m_lblHotline->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The update note ends 20 pixels left of the hot-line.
  place(m_lblUpdating, 300 - 20 - 120, 390, 120, 18);
}

void CQRXLoaderDlg::InitServerCtrl() {
  Log_Default(kOrigin, "=========获取前置机服务器列表===========");
  std::vector<std::string> names, addresses;
  CFuturesInstrumentInfo::GetHqServerList(names, addresses);
  if (names.empty()) {
    m_cbServer->addItem(QStringLiteral("无法获取列表"));
    m_cbServer->setCurrentIndex(0);
    return;
  }
  for (std::string name : names) {
    if (const auto at = name.find("QRX"); at != std::string::npos) name.replace(at, 3, "Quarrix");
    m_cbServer->addItem(QString::fromStdString(name));
  }
  const std::string selected = ReadSetting("config/sysset.json", "SelectedServer");
  int index = 0;
  if (!selected.empty()) {
    const int found = m_cbServer->findText(QString::fromStdString(selected), Qt::MatchStartsWith);
    if (found >= 0) index = found;
  }
  m_cbServer->setCurrentIndex(index);
}

bool CQRXLoaderDlg::DoModal() {
  if (m_bResourcesMissing) {
    Prompt_MessageBox(this, "启动资源丢失！", "温馨提示");
    Log_Default(kOrigin, "启动资源丢失: %s", m_strStartPicPath.c_str());
    return false;
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  exec();
  // The pre-loader ends before the window goes; the events keep running.
  if (!m_flow->Idle()) {
    QEventLoop wait;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &wait, [&] {
      if (m_flow->Idle()) wait.quit();
    });
    poll.start(50);
    wait.exec();
  }
  Log_Default(kOrigin, "登录框关闭 OnDestroy exit");
  Shell_AppendMainLog("Loader UI Destory");
  return m_bLoginSucceeded;
}

void CQRXLoaderDlg::done(int result) {
  m_flow->Cancel();
  m_updatingTimer.stop();
  QDialog::done(result);
}

void CQRXLoaderDlg::OnLogin() {
  if (!m_btnLogin->isEnabled()) return;
  m_btnLogin->setEnabled(false);
  const std::string userName = m_cbAccount->currentText().toStdString();
  std::string password = m_editPassword->text().toStdString();
  LoginCheckResult result = m_flow->Check(userName, password);
  m_nLoginStep = result.code;
  if (!result.passed()) {
    Prompt_MessageBox(this, result.message, result.caption, MB_OK);
    m_btnLogin->setEnabled(true);
    switch (result.focus) {
      case LoginCheckResult::Focus::kAccount: m_cbAccount->setFocus(); break;
      case LoginCheckResult::Focus::kPassword: m_editPassword->setFocus(); break;
      case LoginCheckResult::Focus::kPasswordSelected:
        m_editPassword->setFocus();
        m_editPassword->selectAll();
        break;
      case LoginCheckResult::Focus::kNone: break;
    }
    password.assign(password.size(), '\0');
    return;
  }
  m_flow->Accept(userName, password, m_cbServer->currentIndex(), m_strVersion, BuildText());
  // The server box's name of the chosen server, for the about page.
  CFuturesInstrumentInfo::SetSelectServerName(m_cbServer->currentText().toStdString());
  const bool accepted = m_services.disclaimer ? m_services.disclaimer(this) : [this] {
    CDisclaimer disclaimer;
    return Disclaimer_RunAtLogin(disclaimer, this);
  }();
  if (accepted) {
    const std::string userId = CFuturesInstrumentInfo::GetUserId();
    m_flow->StartLoader(
        userId, password,
        [this] {
          QMetaObject::invokeMethod(this, [this] {
            m_lblUpdating->show();
            m_updatingTimer.start();
          }, Qt::QueuedConnection);
        },
        [this] {
          QMetaObject::invokeMethod(this, [this] {
            m_bLoginSucceeded = true;
            accept();
          }, Qt::QueuedConnection);
        });
  }
  password.assign(password.size(), '\0');
  m_bLoading = true;
}

void CQRXLoaderDlg::OnUpdatingTimer() {
  m_nUpdatingDots = m_nUpdatingDots % 3 + 1;
  m_lblUpdating->setText(QStringLiteral("正在更新用户配置") + QString(m_nUpdatingDots, QChar('.')));
}

void CQRXLoaderDlg::OnShowPassword() {
  m_bPasswordShown = !m_bPasswordShown;
  m_editPassword->setEchoMode(m_bPasswordShown ? QLineEdit::Normal : QLineEdit::Password);
  m_btnShowPassword->SetImage(m_bPasswordShown ? "ic_eye_h.png" : "ic_eye_n.png", kStripColourRef, -1, -1);
  m_btnShowPassword->setToolTip(m_bPasswordShown ? QStringLiteral("不显示密码") : QStringLiteral("显示密码"));
  m_editPassword->update();
}

void CQRXLoaderDlg::OnSaveAccount() {
  if (!m_chkSaveAccount->isChecked()) AccountHisFile().Reset();
}

void CQRXLoaderDlg::OnRegister() {
  if (m_services.showRegister) {
    m_services.showRegister(this);
    return;
  }
  CDlgRegister dialog(this);
  dialog.exec();
}

void CQRXLoaderDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // Escape does not close the window
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    OnLogin();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CQRXLoaderDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(kStripColour));
  const auto scaled = [this](const QImage& image) {
    return image.scaled(static_cast<int>(image.width() * m_fScale), static_cast<int>(image.height() * m_fScale),
                        Qt::IgnoreAspectRatio, Qt::FastTransformation);
  };
  if (!m_startPicture.isNull()) painter.drawImage(0, 0, scaled(m_startPicture));
  if (UI_CustomBrandInfo().bShowQuarrixPic && !m_logo.isNull()) painter.drawImage(0, 0, scaled(m_logo));
  painter.setPen(QColor(200, 200, 200));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CQRXLoaderDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
  QDialog::mousePressEvent(event);
}

void CQRXLoaderDlg::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - m_dragFrom);
  QDialog::mouseMoveEvent(event);
}
