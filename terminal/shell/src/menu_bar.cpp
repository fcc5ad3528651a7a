// CDlgMenu: start-up, timers, layout, painting and the links' actions.
#include "shell/menu_bar.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "canvas/qt_canvas.h"
#include "controls/public_dlg.h"
#include "controls/public_rules.h"
#include "controls/small_controls.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/fees.h"
#include "picker/picker_data.h"
#include "picker/select_hy_dlg.h"
#include "shell/startup.h"
#include "strategyhost/modallist.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_window.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

constexpr gdi::COLORREF kStrip = gdi::RGB(44, 44, 44);
constexpr gdi::COLORREF kTitle = gdi::RGB(230, 90, 10);
constexpr gdi::COLORREF kLinkText = gdi::RGB(218, 218, 104);
constexpr gdi::COLORREF kLinkHover = gdi::RGB(222, 8, 20);

QColor Colour(gdi::COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

// Returns the fallback when the function is empty, so an unset std::function is never called,
// which would throw std::bad_function_call.
template <class T>
T CallOr(const std::function<T()>& f, T fallback) {
  return f ? f() : fallback;
}

}  // namespace

// Binds the services to the program's own functions. Services not set here keep their default
// values: the constructor fills in some of them, and those it leaves empty are tested where they
// are called, as runRealLogin and menuCommand are.
CDlgMenu::Services CDlgMenu::Services::Live() {
  Services s;
  // The stop token is not used: the request runs to its end, and the bar's destructor waits for
  // it.
  s.fetchUserTime = [](const std::string& userId, std::stop_token) {
    std::string answer;
    Data_HttpGetFromServer("User/GetUserTime.ashx?AppKey=" + userId, answer, SERVER_BUSINESS);
    return answer;
  };
  s.isRealLogin = [] { return Trade_IsRealLogin(); };
  s.loginAccount = [] { return Trade_GetLoginAccount(); };
  s.riskText = [] { return Trade_GetRiskControlText(); };
  s.closeTrade = [] { Trade_CloseTrade(); };
  s.setTradeEnv = [](int env) { TradeSetEnv(env); };
  // The models are copied out only to see whether there are any; ToggleTradeLogin asks this before
  // a logout.
  s.modelsExist = [] {
    std::vector<AutoTradeParam> models;
    Modal_GetAllData(models);
    return !models.empty();
  };
  s.releaseModels = [] { Modal_Release(); };
  // The details are dropped; only the answer whether the code was found counts.
  s.knownCode = [](const std::string& code) {
    InstrumentDetailInfo info;
    return CFuturesInstrumentInfo::GetCodeInfo(code, info);
  };
  s.rebuildPickerData = [](ContractPickerData& data) { data.Rebuild(); };
  s.displayName = [] { return CFuturesInstrumentInfo::GetAccountSummary().strShowName; };
  s.version = [] { return CFuturesInstrumentInfo::GetSoftVersion(); };
  return s;
}

// The fallbacks must be in place before OnInitDialog runs, because it calls fetchUserTime,
// knownCode and rebuildPickerData without testing them. A service added later needs either a
// fallback here or a test at each call.
CDlgMenu::CDlgMenu(QWidget* parent, Services services) : QWidget(parent), m_services(std::move(services)) {
  setObjectName("CDlgMenu");
  Services& s = m_services;
  // What the program did not give does nothing: no user time, no broker
  // login, no risk text, no models; every stored ticker is kept.
  if (!s.fetchUserTime) s.fetchUserTime = [](const std::string&, std::stop_token) { return std::string(); };
  if (!s.isRealLogin) s.isRealLogin = [] { return false; };
  if (!s.loginAccount) s.loginAccount = [] { return std::string(); };
  if (!s.riskText) s.riskText = [] { return std::string(); };
  if (!s.closeTrade) s.closeTrade = [] {};
  if (!s.setTradeEnv) s.setTradeEnv = [](int) {};
  if (!s.modelsExist) s.modelsExist = [] { return false; };
  if (!s.releaseModels) s.releaseModels = [] {};
  if (!s.knownCode) s.knownCode = [](const std::string&) { return true; };
  if (!s.rebuildPickerData) s.rebuildPickerData = [](ContractPickerData&) {};
  if (!s.displayName) s.displayName = [] { return std::string(); };
  if (!s.version) s.version = [] { return std::string(); };
  if (!s.execPicker) s.execPicker = [](CSelectHYDlg& picker) { return picker.exec(); };
  // The parent is looked up at each call, not stored, so the message goes to the parent of that
  // moment and nowhere when there is none.
  if (!s.sendToMain) s.sendToMain = [this](const WindowMessage& m) {
    if (QWidget* main = parentWidget()) WindowBus::Instance().Send(main, m);
  };
  if (!s.postToMain) s.postToMain = [this](const WindowMessage& m) {
    if (QWidget* main = parentWidget()) WindowBus::Instance().Post(main, m);
  };
  // A widget without a parent is its own window(), so the test against this keeps a bar that
  // stands alone from minimising itself. closeMain has the same guard.
  if (!s.minimiseMain) s.minimiseMain = [this] {
    if (QWidget* main = window(); main && main != this) main->showMinimized();
  };
  if (!s.closeMain) s.closeMain = [this] {
    if (QWidget* main = window(); main && main != this) main->close();
  };
  // Qt no longer clears the background before painting, so paintEvent has to cover the whole
  // widget itself; its first step does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  OnInitDialog();
}

CDlgMenu::~CDlgMenu() {
  // The worker is asked to stop and joined; its reply, if any, was posted to
  // this object and goes with it.
  m_userTimeWorker.request_stop();
  if (m_userTimeWorker.joinable()) m_userTimeWorker.join();
}

// Builds everything the bar shows. Timers are started before the links exist, which works because
// they fire only from the event loop, after this method has returned. Layout comes last since it
// needs all buttons and links.
void CDlgMenu::OnInitDialog() {
  // 1. The user time, once, on the bar's own worker.
  QPointer<CDlgMenu> self(this);
  // The worker gets copies of the function and the user id, the id being read here on the window
  // thread. It touches no field of the bar directly; the fields are written in the queued call.
  m_userTimeWorker = std::jthread([self, fetch = m_services.fetchUserTime,
                                   user = CFuturesInstrumentInfo::GetUserId()](std::stop_token stop) {
    std::string reply = fetch(user, stop);
    // After a stop request the reply is dropped. The destructor joins the worker, so the bar still
    // exists while the lines below run.
    if (stop.stop_requested()) return;
    Log_Default("CDlgMenu::FetchUserTime", "用户时间: %s", reply.c_str());
    // Queued onto the window thread; dropped when the bar is gone by then.
    QMetaObject::invokeMethod(self.data(), [self, reply = std::move(reply)] {
      if (!self) return;
      self->m_strUserTime = reply;
      self->m_bUserTimeArrived = true;
      self->update();
    }, Qt::QueuedConnection);
  });
  // 3, 4, 7. The stored tickers the contract table still knows, subscribed; the file written back.
  m_tickers = TopCode_ValidateAtStart(m_services.knownCode, m_services.subscriber);
  // One set of picker data is built at start and owned by the bar; OpenTickerPicker lends it to
  // each picker.
  m_pickerData = std::make_unique<ContractPickerData>();
  m_services.rebuildPickerData(*m_pickerData);
  // 5. Timers 1 and 2.
  if (m_services.armTimers) {
    for (const auto& [id, period] : {std::pair{kTimerLogin, 5000}, std::pair{kTimerRisk, 1000}}) {
      auto* timer = new QTimer(this);
      // The id is copied into the lambda because the loop's binding is gone by the time the timer
      // fires.
      connect(timer, &QTimer::timeout, this, [this, id = id] { OnTimer(id); });
      // The scale stretches or shortens both periods: 0.01 turns 5000 ms into 50 and 1000 into 10.
      // The floor of 1 matters for tiny scales, since a Qt timer with interval 0 fires on every
      // pass of the event loop.
      timer->start(std::max(1, static_cast<int>(std::lround(period * m_services.timerScale))));
      m_timers[id] = timer;
    }
  }
  // 8. The three image buttons on the strip's colour.
  const std::pair<int, const char*> buttons[] = {{kClose, "close.png"}, {kMaximise, "max.png"}, {kMinimise, "min.png"}};
  for (const auto& [id, image] : buttons) {
    auto* button = new CPublicColorButton(this, id);
    button->setObjectName(QString("menu_%1").arg(id));
    button->SetImage(image, kStrip, -1, -1);
    button->show();
    m_buttons[id] = button;
  }
  connect(m_buttons[kClose], &QAbstractButton::clicked, this, [this] { OnBtnClose(); });
  connect(m_buttons[kMaximise], &QAbstractButton::clicked, this, [this] { OnBtnMax(); });
  connect(m_buttons[kMinimise], &QAbstractButton::clicked, this, [this] { OnBtnMin(); });
  // 9, 10. The links: risk text, trading login, 盯盘; the two help links hidden.
  const gdi::Font linkFont = gdi::Font::Point(90, "Microsoft Sans Serif", logicalDpiY());
  const std::pair<int, const char*> links[] = {{kRisk, ""}, {kHelp1, "帮助"}, {kHelp2, "帮助"},
                                               {kLogin, "登陆交易"}, {kWatch, "盯盘"}};
  // Text and font are set before PositionWindow, which fits the link's window to them. The risk
  // link starts with no text and is fitted again when OnTimer gives it one.
  for (const auto& [id, text] : links) {
    auto* link = new CHyperLink(this);
    link->setObjectName(QString("menu_%1").arg(id));
    link->SetWindowText(text);
    link->SetLinkFont(linkFont);
    link->SetColors(kLinkHover, kLinkText, kNoColor);
    link->resize(10, 16);
    link->PositionWindow();
    m_links[id] = link;
  }
  m_links[kRisk]->SetClickFunc([this] { OnRiskLink(); });
  m_links[kLogin]->SetClickFunc([this] { ToggleTradeLogin(); });
  m_links[kWatch]->SetClickFunc([this] { OnWatchLink(); });
  // Hidden links still take room: Layout passes their widths on, so the risk link stays to the
  // left of the places kept for them.
  m_links[kHelp1]->hide();
  m_links[kHelp2]->hide();
  // The logo: the custom one with a custom brand, else the house logo, else none.
  m_strLogoPath = MenuBar_LogoPath(File_GetInstallDir(), UI_CustomBrandInfo().bCustomBrand, [](const std::string& path) {
    // The overload with an error code returns false for a path that cannot be read, where the
    // other one would throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
  });
  Layout();
}

// Looks up with find, so an unknown id gives null and does not add an empty entry to the map, as
// operator[] would. Button and TimerArmed follow the same rule.
CHyperLink* CDlgMenu::Link(int id) const {
  const auto it = m_links.find(id);
  return it == m_links.end() ? nullptr : it->second;
}

CPublicColorButton* CDlgMenu::Button(int id) const {
  const auto it = m_buttons.find(id);
  return it == m_buttons.end() ? nullptr : it->second;
}

// Also false when the services switched the timers off, because none were created then.
bool CDlgMenu::TimerArmed(int id) const {
  const auto it = m_timers.find(id);
  return it != m_timers.end() && it->second->isActive();
}

// Built afresh on each call, so a changed name shows at the next paint. Until the user time has
// arrived its brackets are there but empty.
std::string CDlgMenu::TitleLine() const {
  return MenuBar_TitleLine(m_services.displayName(), m_strUserTime, m_services.version());
}

void CDlgMenu::FitLink(int id) {
  if (CHyperLink* link = Link(id)) link->PositionWindow();
}

// Measures the children, lets MenuBar_Layout compute the places and moves the children there. It
// must run again whenever a link changes its width, because everything to the left of that link
// shifts.
void CDlgMenu::Layout() {
  // A resize can arrive before the children are made; there is nothing to place then, and the
  // operator[] look-ups below would yield null pointers.
  if (m_buttons.empty() || m_links.empty()) return;
  const auto size = [](QWidget* w) { return gdi::SIZE{w->width(), w->height()}; };
  MenuBarWidths w;
  w.close = size(m_buttons[kClose]);
  w.maximise = size(m_buttons[kMaximise]);
  w.minimise = size(m_buttons[kMinimise]);
  w.watch = m_links[kWatch]->width();
  w.login = m_links[kLogin]->width();
  w.loginText = w.login - 5;  // the window is the text's width + 5
  w.help1 = m_links[kHelp1]->width();
  w.help2 = m_links[kHelp2]->width();
  w.risk = m_links[kRisk]->width();
  w.linkHeight = m_links[kWatch]->height();
  // The last argument is read and written: it carries the leftmost repainted position from one
  // layout to the next.
  const MenuBarPlaces p = MenuBar_Layout(gdi::RECT{0, 0, width(), height()}, w, m_nLeftmostRepaint);
  const auto place = [](QWidget* widget, const gdi::RECT& r) { widget->move(r.left, r.top); };
  place(m_buttons[kClose], p.close);
  place(m_buttons[kMaximise], p.maximise);
  place(m_buttons[kMinimise], p.minimise);
  place(m_links[kWatch], p.watch);
  place(m_links[kLogin], p.login);
  place(m_links[kHelp1], p.help1);
  place(m_links[kHelp2], p.help2);
  place(m_links[kRisk], p.risk);
  update(QRect(p.repaint.left, p.repaint.top, std::max(0, p.repaint.Width()), p.repaint.Height()));
}

void CDlgMenu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CDlgMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Colour(kStrip));
  int logoWidth = 0;
  if (!m_strLogoPath.empty()) {
    QImage logo(QString::fromStdString(m_strLogoPath));
    // A logo file that does not load leaves the strip bare (no title either).
    if (logo.isNull()) return;
    // Drawn from x = 15, so a logo 100 wide ends at 115; MenuBar_TitleX then starts the title at
    // 125, ten pixels further on.
    painter.drawImage(15, 0, logo.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    logoWidth = logo.width();
  }
  // The title as plain text (never read as markup).
  painter.setFont(gdi::ToQFont(gdi::Font::Point(98, "微软雅黑", logicalDpiY())));
  painter.setPen(Colour(kTitle));
  const QFontMetrics metrics(painter.font());
  // drawText takes the baseline, not the top edge. Adding the ascent puts the top of the text 6
  // pixels down: with an ascent of 14 the baseline is at 20.
  painter.drawText(MenuBar_TitleX(logoWidth), 6 + metrics.ascent(), QString::fromStdString(TitleLine()));
}

// The login timer calls this every five seconds, mostly with the same text; the early return
// spares a new layout then. A new text changes the link's width, so the links to its left must be
// placed again.
void CDlgMenu::SetTradeLinkText(const std::string& text) {
  CHyperLink* link = Link(kLogin);
  if (!link || link->GetWindowText() == text) return;
  link->SetWindowText(text);
  link->PositionWindow();
  Layout();
}

// The login timer keeps the link in step with logins and logouts made elsewhere. The risk timer
// moves the blinking text on by one step and expects the risk link to exist.
void CDlgMenu::OnTimer(int id) {
  if (id == kTimerLogin) {
    SetTradeLinkText(m_services.isRealLogin() ? "账号：" + m_services.loginAccount() : std::string("登陆交易"));
  } else if (id == kTimerRisk) {
    const bool changed = m_riskBlink.Tick(m_services.riskText());
    CHyperLink* link = Link(kRisk);
    link->SetColors(kLinkHover, m_riskBlink.Colour(), kNoColor);
    // Fitting and layout are needed only for a new text. The colour is set on each tick, which is
    // why the repaint below stands outside this test.
    if (changed) {
      link->SetWindowText(m_riskBlink.ShownText());
      link->PositionWindow();
      Layout();
    }
    link->update();
  }
}

void CDlgMenu::SendToMain(const WindowMessage& m) { m_services.sendToMain(m); }
void CDlgMenu::PostToMain(const WindowMessage& m) { m_services.postToMain(m); }

// Any answer but OK, closing the box included, leaves the program running.
void CDlgMenu::OnBtnClose() {
  if (Prompt_MessageBox(parentWidget(), "确认退出程序吗？", "提示", MB_OKCANCEL) == IDOK) m_services.closeMain();
}

// The bar changes no window state here; it only notifies the main window.
void CDlgMenu::OnBtnMax() { SendToMain(WindowMessage(WND_NOTIFY, 5)); }

void CDlgMenu::OnBtnMin() { m_services.minimiseMain(); }

void CDlgMenu::OnRiskLink() {
  if (m_services.runRiskSettings) m_services.runRiskSettings();
}

void CDlgMenu::OnWatchLink() {
  if (m_services.menuCommand) m_services.menuCommand(3005);
}

// Logs in when no broker login is active, otherwise logs out. Nothing is closed before the first
// question is answered with OK, and the trade connection stays until the question about running
// strategies, if asked, is confirmed too.
void CDlgMenu::ToggleTradeLogin() {
  if (!m_services.isRealLogin()) {
    if (m_services.runRealLogin) m_services.runRealLogin();
    // The state is asked again after the login call, so a login that was cancelled or failed
    // leaves the link's text alone.
    if (m_services.isRealLogin()) SetTradeLinkText("账号：" + m_services.loginAccount());
    return;
  }
  if (Prompt_MessageBox(parentWidget(), "是否要退出登陆？", "提示", MB_OKCANCEL) != IDOK) return;
  if (m_services.closeQuickOrder) m_services.closeQuickOrder();
  if (m_services.modelsExist()) {
    if (Prompt_MessageBox(parentWidget(), "实盘有策略正在运行,确定要停止运行退出登录吗?", "温馨提示", MB_OKCANCEL) != IDOK)
      return;
    // The main window is notified before the models are released, and both come before the trade
    // is closed, so the strategies go first.
    SendToMain(WindowMessage(WND_NOTIFY, 36));
    m_services.releaseModels();
  }
  m_services.closeTrade();
  m_services.setTradeEnv(ENV_REAL_SIM);
  Prompt_MessageBox(parentWidget(), "账户成功退出!", "提示", MB_OK);
  // Set at once; otherwise the old account could stand in the link for up to five seconds, until
  // the next login tick.
  SetTradeLinkText("登陆交易");
  PostToMain(WindowMessage(WND_LOGIN_OUT, 1));
}

// The picker lives on the stack and only borrows the bar's data, so it must not be kept beyond
// this call. Its preselection comes from the stored pairs, not from m_tickers.
void CDlgMenu::OpenTickerPicker() {
  CSelectHYDlg picker(this);
  picker.SetData(m_pickerData.get());
  picker.SetChosenPairs(TopCode_StoredPairs());
  picker.SetMaximum(kTickerMaximum);
  QPointer<CDlgMenu> self(this);
  // The confirmation is applied only while the bar exists.
  picker.SetCallback([self, subscriber = m_services.subscriber](const std::vector<ContractNameCode>& pairs) {
    const bool applied = TopCode_OnPickerOk(pairs, !self.isNull(), subscriber);
    // The bar is tested again here, since the call above is made whether or not it still exists.
    if (self) self->OnTickersChosen(pairs, applied);
  });
  m_services.execPicker(picker);
}

// A failed save only brings a warning: the chosen pairs still become the bar's current list.
void CDlgMenu::OnTickersChosen(const std::vector<ContractNameCode>& pairs, bool saved) {
  if (!saved) Prompt_MessageBox(parentWidget(), "跟踪合约保存失败！", "提示", MB_OK | MB_ICONEXCLAMATION);
  m_tickers = pairs;
}
