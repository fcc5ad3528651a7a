/*
 * Shows the status window and drives one roll-back on a worker thread while the event loop keeps
 * the window alive. The run's services are wrapped so that status texts are posted without
 * waiting, while questions and error boxes hold the run until the user answers. When the run ends,
 * its result is posted back, the thread is joined and the dialog closes with that result. Until
 * then Escape, F4 and close requests are ignored.
 */
#include "revertool_dlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

#include "platform/cli.h"
#include "ui/prompt.h"

namespace {

// Runs `job` on the window's thread and waits for it (the run's thread only).
template <typename Job>
void OnWindowThread(QWidget* window, Job job) {
  // The caller sleeps until the window's thread has run the job. Called from the window's own
  // thread this would deadlock.
  QMetaObject::invokeMethod(window, job, Qt::BlockingQueuedConnection);
}

}  // namespace

CRevertoolDlg::CRevertoolDlg(Options options, RollbackServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
      m_options(std::move(options)),
      m_services(WindowServices(std::move(services))) {
  setObjectName("CRevertoolDlg");
  setWindowTitle("revertool");
  // 199 x 42 dialog units of a 9-point face.
  setFixedSize(360, 80);
  setStyleSheet("CRevertoolDlg { background: #f0f0f0; border: 1px solid #a0a0a0; }");
  m_status = new QLabel(QString::fromStdString(kRevertoolStartText), this);
  m_status->setObjectName("static1000");
  m_status->setGeometry(16, 30, 330, 20);
}

CRevertoolDlg::~CRevertoolDlg() {
  // Destroying a std::thread that is still joinable ends the program, so the run is waited for
  // here too.
  if (m_worker.joinable()) m_worker.join();
}

RollbackServices CRevertoolDlg::WindowServices(RollbackServices base) {
  QPointer<CRevertoolDlg> self = this;
  base.status = [self](const std::string& text) {
    // The text is captured by value because the run goes on at once and its string may be gone
    // when the label is set.
    QMetaObject::invokeMethod(self, [self, text] {
      if (self) self->m_status->setText(QString::fromStdString(text));
    }, Qt::QueuedConnection);
  };
  base.askRestart = [this] {
    // An answer fixed on the command line wins, and no box is shown.
    if (m_options.restartAnswer) return *m_options.restartAnswer;
    bool yes = false;
    // Capturing `yes` by reference works because the call returns only after the job has finished.
    OnWindowThread(this, [this, &yes] {
      yes = Prompt_MessageBox(this, "回滚版本成功，是否重新启动程序", "提示", MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
    return yes;
  };
  base.showError = [this](const std::string& text) {
    OnWindowThread(this, [this, &text] { Prompt_MessageBox(this, text, "revertool", MB_OK | MB_ICONEXCLAMATION); });
  };
  base.wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return base;
}

int CRevertoolDlg::RunModal() {
  show();
  if (!m_options.screenshot.empty()) QTimer::singleShot(100, this, [this] { TakePicture(); });
  m_running = true;
  // The window paints first; the run starts from the event loop.
  QTimer::singleShot(0, this, [this] {
    m_worker = std::thread([this] {
      RollbackRun run(m_services);
      const int result = run.Run(m_options.args);
      // Posted, not called, so that Finished runs on the window's thread, where joining the worker
      // is possible. Status texts queued before it are delivered first.
      QMetaObject::invokeMethod(this, [this, result] { Finished(result); }, Qt::QueuedConnection);
    });
  });
  exec();
  return m_result;
}

void CRevertoolDlg::Finished(int result) {
  if (m_worker.joinable()) m_worker.join();
  // Cleared before done(), since the close and reject handlers refuse while it is set.
  m_running = false;
  m_result = result;
  TakePicture();  // a run quicker than the picture's timer still leaves one
  done(result);
}

void CRevertoolDlg::TakePicture() {
  // Both the 100 ms timer and the end of the run come here; whichever is first takes the picture.
  if (m_options.screenshot.empty() || m_pictureTaken) return;
  m_pictureTaken = true;
  m_screenshotFailed = !grab().save(QString::fromStdString(m_options.screenshot));
}

std::string CRevertoolDlg::StatusText() const { return m_status->text().toStdString(); }

// A half-done roll-back leaves a mixed installation: no closing while it runs.
void CRevertoolDlg::keyPressEvent(QKeyEvent* event) {
  if (m_running && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F4)) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CRevertoolDlg::closeEvent(QCloseEvent* event) {
  if (m_running) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void CRevertoolDlg::reject() {
  // QDialog sends its own ways of cancelling through reject(), so this also stops those that
  // bypass the key handler.
  if (!m_running) QDialog::reject();
}

void CRevertoolDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* about = menu.addAction("关于 revertool(&A)...");
  about->setData(0x0010);
  // A menu dismissed without a choice returns null, which doesn't equal the action.
  if (menu.exec(event->globalPos()) == about) CAboutDlg(this).exec();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CAboutDlg");
  setWindowTitle("关于 revertool");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString("revertool，版本 %1").arg(plat::SuiteVersion()), this));
  auto* ok = new QPushButton("确定", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok);
}
