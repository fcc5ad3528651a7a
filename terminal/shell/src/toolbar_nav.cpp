#include "shell/toolbar_nav.h"

#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "controls/menu_ex.h"
#include "controls/public_dlg.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "shell/startup.h"
#include "shell/web_windows.h"

namespace {

QColor ToQColor(gdi::COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }
QString ImageGlyph(int id);

}  // namespace

// The short mark a button's image shows (our own images: a tile with a glyph).
std::string Toolbar_ImageGlyph(int id) { return ImageGlyph(id).toStdString(); }

namespace {

QString ImageGlyph(int id) {
  switch (id) {
    case 3001: return "←";
    case 3003: return "▥";
    case 3004: return "▤";
    case 3005: return "★";
    case 3006: return "存";
    case 3007: return "单";
    case 3008: return "⟳";
    case 3010: return "分";
    case 3011: return "K";
    case 3013: return "5s";
    case 3014: return "10s";
    case 3015: return "15s";
    case 3016: return "30s";
    case 3017: return "1m";
    case 3018: return "3m";
    case 3019: return "5m";
    case 3020: return "10m";
    case 3021: return "15m";
    case 3022: return "30m";
    case 3023: return "1h";
    case 3024: return "2h";
    case 3025: return "3h";
    case 3026: return "4h";
    case 3027: return "日";
    case 3028: return "周";
    case 3029: return "月";
    case 3030: return "季";
    case 3031: return "年";
    case 3032: return "自";
    case 3033: return "✎";
    case 3034: return "信";
    case 3035: return "♪";
    case 3038: return "画线\n下单";  // the draw-line order bar, not a drawing tool (3033)
    case 3040: return "商";
    case 3042: return "▶";
    case 3043: return "▶▶";
    case 3044: return "评";
    case 3045: return "组";
    case 3046: return "编";
    case 3047: return "录";
    case 3048: return "成";
    case 3049: return "⚙";
    case 3054: return "✉";
    default: return "?";
  }
}

// A 28 x 26 image: a rounded tile in the group's colour with the glyph; a
// user image 0 or 2 (a switch off) is greyed and struck through.
QPixmap MakeImage(int id, int userImage) {
  QPixmap pixmap(kToolbarImageWidth, kToolbarImageHeight);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QColor tile(70, 110, 160);
  if (id >= 3013 && id <= 3032) tile = QColor(60, 130, 90);
  if (id >= 3042 && id <= 3049) tile = QColor(150, 90, 60);
  const bool off = userImage == 0 || userImage == 2;
  if (off) tile = QColor(150, 150, 150);
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(1.5, 1.5, kToolbarImageWidth - 3, kToolbarImageHeight - 3), 4, 4);
  const QString glyph = ImageGlyph(id);
  QFont font = p.font();
  font.setPixelSize(glyph.contains(QLatin1Char('\n')) ? 10 : glyph.size() >= 3 ? 9 : glyph.size() == 2 ? 11 : 14);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, kToolbarImageWidth, kToolbarImageHeight), Qt::AlignCenter, glyph);
  if (off) {
    p.setPen(QPen(QColor(200, 40, 40), 2));
    p.drawLine(5, kToolbarImageHeight - 5, kToolbarImageWidth - 5, 5);
  }
  return pixmap;
}

// A strip's "more" button: its menu (`menu`, named `name` + "_menu") is
// filled by `fill` each time it opens; hidden until the strip lacks room.
QToolButton* MakeMoreButton(QWidget* strip, const char* name, const QString& text, const QString& style,
                            QMenu*& menu, std::function<void()> fill) {
  auto* more = new QToolButton(strip);
  more->setObjectName(name);
  more->setText(text);
  more->setToolTip("更多");
  more->setAutoRaise(true);
  more->setPopupMode(QToolButton::InstantPopup);
  more->setStyleSheet(style + " QToolButton::menu-indicator { image: none; width: 0px; }");
  menu = new QMenu(more);
  menu->setObjectName(QString(name) + "_menu");
  QObject::connect(menu, &QMenu::aboutToShow, strip, std::move(fill));
  more->setMenu(menu);
  more->hide();
  return more;
}

}  // namespace

const std::vector<int>& Toolbar_ButtonIds() {
  static const std::vector<int> ids = {3001, 3003, 3004, 3005, 3006, 3007, 3008, 3010, 3011, 3013, 3014,
                                       3015, 3016, 3017, 3018, 3019, 3020, 3021, 3022, 3023, 3024, 3025,
                                       3026, 3027, 3028, 3029, 3030, 3031, 3032, 3033, 3034, 3035, 3038,
                                       3040, 3042, 3043, 3044, 3045, 3046, 3047, 3048, 3049, 3054};
  return ids;
}

std::string Toolbar_TooltipText(int id) {
  const auto items = CMenuEx::GetMainMenuItems();
  const auto it = items.find(id);
  if (it == items.end()) return {};
  const std::string& caption = it->second;
  if (caption == "实盘登录") return caption + "(F2)";
  if (caption == "分时图") return caption + "(F5)";
  if (caption == "下单窗口") return caption + "(F12)";
  if (caption == "保存") return caption + "(Ctrl+S)";
  return caption;
}

ToolbarRow Toolbar_Fit(int count, int buttonWidth, int moreWidth, int width) {
  constexpr int left = 2;
  if (count <= 0 || left + count * buttonWidth <= width) return ToolbarRow{std::max(0, count), -1};
  const int room = std::max(0, width - left - moreWidth);
  const int shown = std::min(count, room / std::max(1, buttonWidth));
  return ToolbarRow{shown, left + shown * buttonWidth};
}

CMyMFCToolBar::CMyMFCToolBar(QWidget* parent, std::function<void(int id)> onCommand)
    : QWidget(parent), m_onCommand(std::move(onCommand)) {
  setObjectName("m_toolBar");
  for (const int id : Toolbar_ButtonIds()) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString("toolbar_%1").arg(id));
    button->setAutoRaise(true);
    button->setIcon(QIcon(MakeImage(id, -1)));
    button->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    button->setFixedSize(kToolbarImageWidth + 4, kToolbarImageHeight + 2);
    button->setToolTip(QString::fromStdString(Toolbar_TooltipText(id)));
    connect(button, &QToolButton::clicked, this, [this, id] {
      if (m_onCommand) m_onCommand(id);
    });
    m_buttons.push_back(button);
    m_userImages.push_back(-1);
  }
  m_more = MakeMoreButton(this, "toolbar_more", "»", "", m_moreMenu, [this] { FillMoreMenu(); });
  m_more->setFixedSize(kToolbarMoreWidth, kToolbarImageHeight + 2);
  m_shown = static_cast<int>(m_buttons.size());
  setAutoFillBackground(false);
}

std::vector<int> CMyMFCToolBar::FoldedIds() const {
  const auto& ids = Toolbar_ButtonIds();
  return std::vector<int>(ids.begin() + std::min<std::size_t>(ids.size(), static_cast<std::size_t>(m_shown)), ids.end());
}

void CMyMFCToolBar::FillMoreMenu() {
  m_moreMenu->clear();
  for (const int id : FoldedIds()) {
    QToolButton* button = Button(id);
    const QString caption = button->toolTip().isEmpty() ? ImageGlyph(id) : button->toolTip();
    QAction* action = m_moreMenu->addAction(button->icon(), caption);
    connect(action, &QAction::triggered, this, [this, id] {
      if (m_onCommand) m_onCommand(id);
    });
  }
}

QToolButton* CMyMFCToolBar::Button(int id) const {
  const auto& ids = Toolbar_ButtonIds();
  const auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? nullptr : m_buttons[static_cast<std::size_t>(it - ids.begin())];
}

int CMyMFCToolBar::UserImage(int id) const {
  const auto& ids = Toolbar_ButtonIds();
  const auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : m_userImages[static_cast<std::size_t>(it - ids.begin())];
}

std::string CMyMFCToolBar::ToolTipOf(int id) const {
  const QToolButton* button = Button(id);
  return button ? button->toolTip().toStdString() : std::string();
}

void CMyMFCToolBar::SetUserImage(int id, int image) {
  if (image < 0 || image > 3) return;
  const auto& ids = Toolbar_ButtonIds();
  const auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return;
  const auto index = static_cast<std::size_t>(it - ids.begin());
  m_userImages[index] = image;
  m_buttons[index]->setIcon(QIcon(MakeImage(id, image)));
  update();
}

void CMyMFCToolBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(kToolbarBackground));
}

void CMyMFCToolBar::resizeEvent(QResizeEvent*) {
  // One row from the left, no separators; what does not fit goes into "»".
  const int buttonWidth = kToolbarImageWidth + 4;
  const ToolbarRow row = Toolbar_Fit(static_cast<int>(m_buttons.size()), buttonWidth, kToolbarMoreWidth, width());
  m_shown = row.shown;
  int x = 2;
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    QToolButton* button = m_buttons[i];
    button->move(x, std::max(0, (height() - button->height()) / 2));
    button->setVisible(static_cast<int>(i) < row.shown);
    x += button->width();
  }
  m_more->setVisible(row.moreX >= 0);
  if (row.moreX >= 0) m_more->move(row.moreX, std::max(0, (height() - m_more->height()) / 2));
}

// --- the navigation bar ---

const std::array<NavButtonRow, 6>& NavBar_Buttons() {
  static const std::array<NavButtonRow, 6> rows{{
      {1240, "账\r\n户", 24, 75},
      {1241, "龙\r\n虎\r\n榜", 24, 72},
      {1010, "期\r\n货\r\n圈", 26, 72},
      {1243, "线\r\n上\r\n课\r\n堂", 24, 96},
      {1242, "线\r\n下\r\n活\r\n动", 24, 96},
      {1009, "资\r\n讯", 24, 72},
  }};
  return rows;
}

std::vector<NavButtonPlace> NavBar_Layout(int width, int height, bool customBrand, double scale, int firstTop) {
  std::vector<NavButtonPlace> places;
  int top = firstTop;
  for (const NavButtonRow& row : NavBar_Buttons()) {
    const int w = static_cast<int>(std::lround(row.width * scale));
    const int h = static_cast<int>(std::lround(row.height * scale));
    NavButtonPlace place;
    place.id = row.id;
    const int left = (width - w) / 2;
    place.rect = gdi::RECT{left, top, left + w, top + h};
    const bool takesPart = !customBrand || row.id == 1240 || row.id == 1241;
    place.shown = takesPart && place.rect.bottom <= height;
    places.push_back(place);
    top = place.rect.bottom + 15;
  }
  return places;
}

NavMorePlace NavBar_More(const std::vector<NavButtonPlace>& places, int width, int height, bool customBrand,
                         double scale) {
  NavMorePlace more;
  int lowest = 0, narrowest = width;
  for (std::size_t i = 0; i < places.size() && i < NavBar_Buttons().size(); ++i) {
    const NavButtonRow& row = NavBar_Buttons()[i];
    const bool takesPart = !customBrand || row.id == 1240 || row.id == 1241;
    if (!takesPart) continue;
    narrowest = std::min(narrowest, places[i].rect.Width());
    if (places[i].shown) lowest = std::max(lowest, places[i].rect.bottom);
    else more.folded.push_back(row.id);
  }
  const int top = lowest + static_cast<int>(std::lround(2 * scale));
  const int h = static_cast<int>(std::lround(16 * scale));
  const int left = (width - narrowest) / 2;
  more.rect = gdi::RECT{left, top, left + narrowest, top + h};
  more.shown = !more.folded.empty() && more.rect.bottom <= height;
  if (!more.shown) more.folded.clear();
  return more;
}

std::string NavBar_Caption(int id) {
  for (const NavButtonRow& row : NavBar_Buttons()) {
    if (row.id == id) return Str_ReplaceAll(row.caption, "\r\n", "");
  }
  return {};
}

std::string NavBar_PageUrl(const std::string& path) {
  std::string site = File_GetConfigValue("ProductWebSite");
  if (site.empty()) {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, 1);
    site = "http://" + host + ":" + std::to_string(port > 0 ? port : 80);
  }
  if (site.back() != '/') site += '/';
  return site + path;
}

CDlgNavigationBar::CDlgNavigationBar(QWidget* parent, Services services)
    : QWidget(parent), m_services(std::move(services)) {
  setObjectName("m_navBar");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(77, 77, 77));
  setPalette(palette);
  for (const NavButtonRow& row : NavBar_Buttons()) {
    auto* button = new CPublicRectButton(this, row.id);
    button->setObjectName(QString("nav_%1").arg(row.id));
    const int w = static_cast<int>(std::lround(row.width * m_services.scale));
    const int h = static_cast<int>(std::lround(row.height * m_services.scale));
    button->SetStyle(6, 0, gdi::RGB(77, 77, 77), row.caption, 0, w, h, 0, 0);
    if (row.id != 1010) {
      QFont font("微软雅黑");
      font.setPointSizeF(10.8);
      button->setFont(font);
    }
    button->setVisible(row.id == 1240 || row.id == 1241);
    connect(button, &QAbstractButton::clicked, this, [this, id = row.id] { OnButton(id); });
    m_buttons.push_back(button);
  }
  m_more = MakeMoreButton(this, "nav_more", "︾", "QToolButton { color: white; border: none; }", m_moreMenu,
                          [this] { FillMoreMenu(); });
  Layout();
}

void CDlgNavigationBar::FillMoreMenu() {
  m_moreMenu->clear();
  for (const int id : m_folded) {
    QAction* action = m_moreMenu->addAction(QString::fromStdString(NavBar_Caption(id)));
    connect(action, &QAction::triggered, this, [this, id] { OnButton(id); });
  }
}

CPublicRectButton* CDlgNavigationBar::Button(int id) const {
  for (CPublicRectButton* button : m_buttons)
    if (button->GetDlgCtrlID() == id) return button;
  return nullptr;
}

void CDlgNavigationBar::resizeEvent(QResizeEvent*) { Layout(); }

void CDlgNavigationBar::Layout() {
  if (m_buttons.size() != NavBar_Buttons().size()) return;
  const bool custom = m_services.customBrand ? m_services.customBrand() : !UI_CustomBrandInfo().bShowQuarrixPic;
  const auto places = NavBar_Layout(width(), height(), custom, m_services.scale);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const gdi::RECT& r = places[i].rect;
    m_buttons[i]->setGeometry(r.left, r.top, r.Width(), r.Height());
    m_buttons[i]->setVisible(places[i].shown);
  }
  // The buttons a short bar has no room for, in the "︾" menu.
  const NavMorePlace more = NavBar_More(places, width(), height(), custom, m_services.scale);
  m_folded = more.folded;
  m_more->setGeometry(more.rect.left, more.rect.top, more.rect.Width(), more.rect.Height());
  m_more->setVisible(more.shown);
}

void CDlgNavigationBar::OnButton(int id) {
  const auto browse = [this](const std::string& title, const std::string& url) {
    if (m_services.runBrowser) return m_services.runBrowser(title, url);
    CDlgBrowser dialog(window());
    dialog.m_strTitle = title;
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.SetUrl(url);
    dialog.exec();
  };
  const auto open = [this](const std::string& url) {
    // The desktop's browser; the call returns at once.
    if (m_services.openAddress) return m_services.openAddress(url);
    File_ShellOpen(url, "");
  };
  switch (id) {
    case 1240:
      if (m_services.onAccount) m_services.onAccount();
      return;
    case 1241: return browse("龙虎榜", NavBar_PageUrl("uilist/RankingList/index.html?AppKey="));
    case 1009: return browse("资讯", NavBar_PageUrl("uilist/News/news.html"));
    case 1010: return open(NavBar_PageUrl("uilist/Community/index.html"));
    case 1243: return open(NavBar_PageUrl("video/indexSec.html"));
    case 1242: return open(NavBar_PageUrl("video/Offline_activities.html"));
    default: return;
  }
}
