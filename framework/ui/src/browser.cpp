/*
 * Shows web pages in a QTextBrowser and opens the dialogs exported by dialogkit.so. A local file
 * is loaded at once; an http or https page is fetched on a worker thread, whose result returns to
 * the window thread as a queued call and is shown unless a later load has begun. A clicked link
 * passes the owner's callback first and then takes the same path. The dialog calls open the
 * library, look up one export and call it; a message box tells the user when the library or the
 * export cannot be had.
 */
#include "ui/browser.h"

#include <atomic>
#include <memory>
#include <thread>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "ui/prompt.h"
#include "platform/library.h"

namespace {

constexpr int kPageTimeoutSeconds = 10;
// The most of a page read (a larger one is not shown): 8 MiB.
constexpr std::uint64_t kPageBytes = std::uint64_t{8} << 20;

int g_browserReady = 0;
bool g_browserAvailable = false;

QString HtmlEscaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

}  // namespace

// Success is kept, failure is not: a call made before the QApplication exists returns 0, and a
// later one tests again.
int Web_InitBrowserLibrary() {
  if (g_browserReady == 1) return 1;
  // The view is a widget: it needs the application object.
  const int result = qobject_cast<QApplication*>(QCoreApplication::instance()) ? 1 : 0;
  g_browserReady = result;
  g_browserAvailable = result == 1;
  return result;
}

bool Web_IsBrowserAvailable() { return g_browserAvailable; }

// The page view: fetches on threads it owns and joins when it goes, so a
// fetch never outlives the view it reports to.
class WebViewWindow::PageView : public QTextBrowser {
 public:
  PageView(QWidget* parent, WebNavigationCallback onNavigate)
      : QTextBrowser(parent), m_onNavigate(std::move(onNavigate)) {
    // Off, because QTextBrowser would otherwise open a clicked link itself, past the callback that
    // may refuse it; anchorClicked still reports the click.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { Follow(link); });
  }

  // Waits for running fetches, so closing the view can take as long as they do. The join has to
  // happen here, while the QObject part that a worker's invokeMethod uses still exists.
  ~PageView() override {
    for (std::thread& t : m_fetches) t.join();
  }

  void Load(const std::string& address) {
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(address));
    // Counted up for local files and refused addresses too, so that a fetch still running cannot
    // replace what they show: started as 1, its page is dropped once a later load has made the
    // count 2.
    const int sequence = ++m_sequence;
    m_base = url;
    if (url.isLocalFile()) {
      setSource(url);
      return;
    }
    if (url.scheme() != "http" && url.scheme() != "https") {
      ShowError(address);
      return;
    }
    setHtml(QString());
    document()->setBaseUrl(url);
    ReapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_done.push_back(done);
    m_fetches.emplace_back([this, address = url.toString().toStdString(), sequence, done] {
      std::string body;
      const int rc = CHttpClient().GetLocal(address, body, kPageTimeoutSeconds, kPageBytes);
      const std::string page = rc == 0 ? Str_GbkToUtf8(body) : std::string();
      const bool ok = rc == 0;
      // Runs on the window thread; dropped if the view went first.
      QMetaObject::invokeMethod(
          this, [this, address, sequence, ok, page] { Show(sequence, address, ok, page); },
          Qt::QueuedConnection);
      // Set last, so that ReapFinished joins a thread with nothing left to do and does not hold up
      // the window.
      done->store(true);
    });
  }

 protected:
  // Tab moves between the page's links and never out of the view.
  bool focusNextPrevChild(bool next) override {
    if (HasLinkTowards(next)) return QTextBrowser::focusNextPrevChild(next);
    // True without moving: Qt takes the key as handled, and the focus stays in the view.
    return true;
  }

 private:
  void Show(int sequence, const std::string& address, bool ok, const std::string& page) {
    if (sequence != m_sequence) return;  // a later page was asked for meanwhile
    if (!ok) {
      ShowError(address);
      return;
    }
    setHtml(QString::fromStdString(page));
    document()->setBaseUrl(m_base);
  }

  void ShowError(const std::string& address) {
    setHtml("<p>页面无法打开：" + HtmlEscaped(address) + "</p>");
  }

  void Follow(const QUrl& link) {
    const QUrl target = m_base.resolved(link);
    const std::string address = target.toString().toStdString();
    if (m_onNavigate && !m_onNavigate(address)) return;
    Load(address);
  }

  // Whether a link lies after (or before) the selection.
  bool HasLinkTowards(bool next) const {
    const QTextCursor cursor = textCursor();
    const int from = next ? cursor.selectionEnd() : cursor.selectionStart();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().isAnchor()) continue;
        const int start = fragment.position();
        const int end = start + fragment.length();
        // With the selection from 10 to 14, a link starting at 14 lies after it and one ending at
        // 10 before it; the selected link itself counts for neither.
        if (next ? start >= from : end <= from) return true;
      }
    }
    return false;
  }

  void ReapFinished() {
    // m_fetches and m_done run in parallel, one flag per thread, so both lose the same index; i
    // stays put after an erase because the next entry has moved into it.
    for (std::size_t i = 0; i < m_fetches.size();) {
      if (m_done[i]->load()) {
        m_fetches[i].join();
        m_fetches.erase(m_fetches.begin() + static_cast<std::ptrdiff_t>(i));
        m_done.erase(m_done.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }

  WebNavigationCallback m_onNavigate;
  QUrl m_base;
  int m_sequence = 0;
  std::vector<std::thread> m_fetches;
  std::vector<std::shared_ptr<std::atomic<bool>>> m_done;
};

WebViewWindow::~WebViewWindow() { Destroy(); }

QTextBrowser* WebViewWindow::Create(QWidget* parent, int x, int y, int width, int height, const std::string& url,
                                    WebNavigationCallback onNavigate) {
  if (Web_InitBrowserLibrary() != 1) return nullptr;
  // Only after the check above, so a Create that fails there leaves an existing view alone.
  Destroy();
  auto* view = new PageView(parent, std::move(onNavigate));
  m_view = view;
  view->setGeometry(x, y, width, height);
  view->Load(url);
  view->show();
  return view;
}

void WebViewWindow::Load(const std::string& url) {
  if (m_view) static_cast<PageView*>(m_view.data())->Load(url);
}

void WebViewWindow::Destroy() { delete m_view.data(); }

QTextBrowser* WebViewWindow::View() const { return m_view; }

void* DialogKit_FindExport(QWidget* parent, plat::SharedLibrary& library, const char* name) {
  if (!library.Open(File_GetInstallDir() + "dialogkit.so", /*stayResident=*/true)) {
    Log_Default("DialogKit", "dialogkit.so: %s", library.Error().c_str());
    Prompt_MessageBox(parent, "dialogkit.so 加载失败", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  void* function = library.Symbol(name);
  if (!function)
    Prompt_MessageBox(parent, "获取 dialogkit.so 导出函数失败", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
  return function;
}

namespace {

template <class F>
F DialogKit_Export(QWidget* parent, plat::SharedLibrary& library, const char* name) {
  // Nothing checks this cast: F must match the export's real signature.
  return reinterpret_cast<F>(DialogKit_FindExport(parent, library, name));
}

}  // namespace

int DialogKit_ShowDlg(QWidget* parent, ContractNameCode& record,
                      const std::map<std::string, ContractRecord>& contracts,
                      const std::vector<ExchangeProducts>& aliasList,
                      const std::map<std::string, StrListMap>& products, const std::string& settingsPath) {
  plat::SharedLibrary library;
  const auto showDlg = DialogKit_Export<ShowDlgFunction>(parent, library, "ShowDlg");
  // The user has already been told of the missing library or export.
  if (!showDlg) return 0;
  return showDlg(record, contracts, aliasList, products, settingsPath);
}

bool DialogKit_ShowEvaluationDlg(QWidget* parent, const std::string& userId) {
  plat::SharedLibrary library;
  const auto show = DialogKit_Export<ShowEvaluationDlgFunction>(parent, library, "ShowEvaluationDlg");
  if (!show) return false;
  show(userId);
  return true;
}
