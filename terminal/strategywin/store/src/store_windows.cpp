// The strategy and model stores and their factory (see store_windows.h).
#include "store/store_windows.h"

#include "ticker/query_trade_info_dlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <random>

#include "foundation/install.h"
#include "foundation/policypackage.h"
#include "marketdata/contracts.h"
#include "ui/prompt.h"

namespace {

constexpr const char* kBrandWord = "Quarrix";

// One random number per opening, never the same twice in a row of openings
// (a generator seeded with the clock repeats within a second).
unsigned OpeningNumber() { return std::random_device{}() % 1000000000u; }

std::string BusinessServer() {
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, 1);
  return host + ":" + std::to_string(port);
}

// The template's controls, all hidden.
void AddHiddenControls(QWidget* window, const std::vector<std::pair<int, const char*>>& buttons,
                       const std::vector<std::pair<int, const char*>>& texts) {
  for (const auto& [id, text] : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(text), window);
    button->setObjectName(QString("control%1").arg(id));
    button->hide();
  }
  for (const auto& [id, text] : texts) {
    auto* label = new QLabel(QString::fromUtf8(text), window);
    label->setObjectName(QString("control%1").arg(id));
    label->hide();
  }
}

}  // namespace

std::string Store_PolicyAddress(const std::string& userId, const std::string& credential) {
  return "http://" + BusinessServer() + "/CL/CLlist.aspx?appKey=" + userId + "|" + credential + "&type=" +
         kBrandWord + "|" + std::to_string(OpeningNumber());
}

std::string Store_ModelAddress(const std::string& userId) {
  return "http://" + BusinessServer() + "/hy/UserHYFee.aspx?appkey=" + userId + "|" +
         std::to_string(OpeningNumber());
}

StoreImportServices Store_PackageServices(QWidget* parent, const std::string& userId) {
  QPointer<QWidget> owner(parent);
  const UserMessageFn show = [owner](const std::string& text) { Prompt_MessageBox(owner, text, "提示"); };
  auto name = std::make_shared<std::string>();
  StoreImportServices services;
  services.download = [show, name](const std::string& url, std::string& file, std::string& strategyName) {
    file = Policy_DownloadPackage(url, strategyName, show);
    *name = strategyName;
    return !file.empty();
  };
  services.import = [show, name, userId](const std::string& file) {
    return Policy_ImportPackage(1, file, *name, userId, show);
  };
  return services;
}

std::optional<QPoint> Store_LinkPoint(QWidget* viewport, const std::string& text) {
  auto* view = viewport ? qobject_cast<QTextBrowser*>(viewport->parentWidget()) : nullptr;
  if (!view || view->viewport() != viewport) return std::nullopt;
  const QString wanted = QString::fromStdString(text);
  for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isAnchor() || fragment.text().trimmed() != wanted) continue;
      QTextCursor cursor(view->document());
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      const QRect place = view->cursorRect(cursor);
      if (!viewport->rect().contains(place.center())) return std::nullopt;
      return place.center();
    }
  }
  return std::nullopt;
}

StoreWindowBase::StoreWindowBase(QWidget* parent) : QDialog(parent) {}

void StoreWindowBase::OpenPage(const QRect& pageRect, const QRect& viewRect, const std::string& address,
                               WebNavigationCallback onNavigate) {
  m_address = address;
  m_pageRects[3] = pageRect;
  m_currentPage = 2;
  if (QWidget* text = findChild<QWidget*>("control1041")) text->setGeometry(pageRect);
  if (QTextBrowser* view = m_browser.Create(this, viewRect.x(), viewRect.y(), viewRect.width(), viewRect.height(),
                                            address, std::move(onNavigate))) {
    view->setObjectName("storeView");
    view->viewport()->setObjectName("storePage");
    m_pageWindows.push_back(view);
  }
  m_pages.emplace_back(2, std::move(m_pageWindows));
  m_pageWindows.clear();
  ShowPage(2);
}

void StoreWindowBase::ShowPage(int page) {
  m_currentPage = page;
  for (const auto& [id, windows] : m_pages)
    if (id != page)
      for (QWidget* w : windows) w->hide();
  for (const auto& [id, windows] : m_pages)
    if (id == page)
      for (QWidget* w : windows) w->show();
}

CDlgPolicyManager::CDlgPolicyManager(QWidget* parent, const StorePackageSource& packages) : StoreWindowBase(parent) {
  setObjectName("CDlgPolicyManager");
  const std::string userId = CFuturesInstrumentInfo::GetUserId();
  if (packages) m_services = packages(this, userId);
  AddHiddenControls(this,
                    {{1, "确定"}, {2, "取消"}, {1038, ""}, {1039, "我的策略库"}, {1040, "编辑策略"},
                     {1009, "策略商城"}, {1010, "我的购物车"}},
                    {{1041, "策略商城"}, {1042, "我的购物车"}});
  setWindowTitle("量化策略平台");
  resize(1446, 810);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  OpenPage(QRect(0, 0, 1440, 800), rect(), Store_PolicyAddress(userId, CFuturesInstrumentInfo::GetUserPassword()),
           [this](const std::string& url) { return OnNavigation(url); });
}

void CDlgPolicyManager::OnCommand(int id) {
  switch (id) {
    case 1039: ShowPage(0); break;
    case 1009: ShowPage(2); break;
    case 1010: ShowPage(3); break;
    default: break;  // 1040 编辑策略 does nothing
  }
}

bool CDlgPolicyManager::OnNavigation(const std::string& url) { return Web_OnStoreNavigation(url, m_services); }

CDlgModelManager::CDlgModelManager(QWidget* parent) : StoreWindowBase(parent) {
  setObjectName("CDlgModelManager");
  AddHiddenControls(this,
                    {{1113, "确定"}, {2, "取消"}, {1064, ""}, {1062, "我的模型库"}, {1065, "编辑策略"},
                     {1063, "模型商城"}, {1010, "我的购物车"}},
                    {{1041, "模型商城"}, {1042, "我的购物车"}});
  setWindowTitle("模型商城");
  resize(1200, 720);
  OpenPage(QRect(0, 0, 1200, 720), QRect(0, 0, 1200, 720), Store_ModelAddress(CFuturesInstrumentInfo::GetUserId()), {});
}

void CDlgModelManager::OnCommand(int id) {
  switch (id) {
    case 1062: ShowPage(0); break;
    case 1063: ShowPage(2); break;
    case 1010: ShowPage(3); break;
    default: break;
  }
}

std::unique_ptr<QWidget> ConcreteManagerFactory::CreateManager(int kind, const char* arg) {
  switch (kind) {
    case 0: return std::make_unique<CDlgPolicyManager>(nullptr, m_packages);
    case 1: return std::make_unique<CDlgModelManager>();
    case 2: {
      // The trading-variety page of the contract.
      auto window = std::make_unique<CDlgQueryTradeInfo>();
      if (arg && *arg) {
        window->SetCode(arg);
        window->setProperty("queryText", QString::fromUtf8(arg));
      }
      return window;
    }
    default: return nullptr;
  }
}
