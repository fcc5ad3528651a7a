/*
 * Shows the playback controls in a small fixed-size window and leaves the playback state to
 * m_panel. Clicks, keys and edits become calls on the panel, and SyncFromPanel then copies its
 * code, dates, input lock and lit button back into the widgets. The panel's messages go to the
 * owner over the WindowBus unless the caller supplies its own send. OnInitDialog loads the state
 * and sets m_bInit; until then the speed bar's value changes and the check box report nothing to
 * the panel.
 */
#include "playback/market_playback_dlg.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTimeZone>

#include "canvas/qt_canvas.h"
#include "ui/window_bus.h"

namespace {
constexpr int kWidth = 372;
constexpr int kHeight = 170;
constexpr int kButtonSize = 24;

struct ButtonLook {
  int id;
  const char* tip;
  const char* image;  // "ic_<image>_n.png" and "_h.png"
};
// Left to right as the strip shows them. The index here is also the index into m_buttons, so the
// two must keep the same order.
constexpr ButtonLook kButtons[6] = {
    {PlaybackPanel::kReplay, "重放", "re_play"}, {PlaybackPanel::kPause, "暂停", "pause"},
    {PlaybackPanel::kBack, "回放", "back"},      {PlaybackPanel::kStart, "启动", "start"},
    {PlaybackPanel::kStop, "停止", "stop"},      {PlaybackPanel::kSettings, "设置", "set"},
};

std::string Normal(const ButtonLook& b) { return std::string("ic_") + b.image + "_n.png"; }
std::string Hover(const ButtonLook& b) { return std::string("ic_") + b.image + "_h.png"; }

// Both conversions use local time: any second of a day gives that day, and a day gives its first
// second back.
QDate DateOf(std::int64_t t) { return QDateTime::fromSecsSinceEpoch(t).date(); }
std::int64_t SecondsOf(const QDate& d) { return d.startOfDay().toSecsSinceEpoch(); }
}  // namespace

PlaybackDateEdit::PlaybackDateEdit(QWidget* parent) : QDateEdit(parent) {
  // A date set by any signalled route, such as the calendar popup, discards the digits collected
  // so far.
  QObject::connect(this, &QDateEdit::dateChanged, this, [this] { m_entry.clear(); });
}

// Collects eight typed digits as one date instead of letting QDateEdit edit section by section.
// With the whole field selected, "2025-01-07" gathers 20250107: the dashes are swallowed and the
// date is set on the last digit. The field keeps showing the old date until then, so a partial
// "2025-01" changes nothing.
void PlaybackDateEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool digit = text.size() == 1 && text[0].isDigit();
  const bool separator = text == QLatin1String("-") || text == QLatin1String("/");
  const bool whole = !lineEdit()->text().isEmpty() && lineEdit()->selectedText() == lineEdit()->text();
  // An entry can only begin over a fully selected field; after the first digit m_entry is no
  // longer empty and keeps it going.
  if (digit && (whole || !m_entry.isEmpty())) {
    m_entry += text;
    if (m_entry.size() == 8) {
      const QDate typed = QDate::fromString(m_entry, QStringLiteral("yyyyMMdd"));
      m_entry.clear();
      // An impossible date such as 20251340 (month 13) is dropped and the old date stays.
      if (typed.isValid()) setDate(typed);
      // With everything selected again, the next digit starts a new entry.
      selectAll();
    }
    event->accept();
    return;
  }
  if (separator && !m_entry.isEmpty()) {
    event->accept();
    return;
  }
  // Any other key abandons the entry and gets the ordinary QDateEdit handling, as do digits typed
  // into a single section.
  m_entry.clear();
  QDateEdit::keyPressEvent(event);
}

void PlaybackDateEdit::focusOutEvent(QFocusEvent* event) {
  m_entry.clear();
  QDateEdit::focusOutEvent(event);
}

// The lambda that builds m_panel reads m_services, so m_services has to be initialised before
// m_panel.
CMarketPlaybackDlg::CMarketPlaybackDlg(QObject* owner, Services services, QWidget* parent)
    : CPublicDlg(kTemplate, parent), m_owner(owner), m_services(std::move(services)), m_panel([this] {
        PlaybackPanel::Services s = m_services.panel;
        if (!s.send) {
          s.send = [this](const WindowMessage& m) {
            // The owner is tested at each send, so without one the message is dropped.
            if (m_owner) WindowBus::Instance().Send(m_owner, m);
          };
        }
        return s;
      }()) {
  setObjectName("CMarketPlaybackDlg");
  setWindowTitle("行情回放");
  setFixedSize(kWidth, kHeight);
  SetBkColor(gdi::RGB(255, 255, 255));
  SetBorderColor(kTitleColor);
  SetTitle("");

  const int left = 12;
  auto* codeLabel = new QLabel("合约", this);
  codeLabel->setGeometry(left, 37, 30, 24);
  m_pCode = new QLineEdit(this);
  m_pCode->setObjectName("contractBox");
  m_pCode->setToolTip("输入合约代码，或按“选”选合约");
  m_pCode->setGeometry(left + 34, 37, 130, 24);
  connect(m_pCode, &QLineEdit::editingFinished, this, [this] { CommitTypedCode(); });
  m_pContractButton = new CPublicRectButton(this, 4334);
  m_pContractButton->setObjectName("button4334");
  m_pContractButton->SetTipText("选合约");
  m_pContractButton->SetStyleEx(7, 0, kTitleColor, "选", 0, 28, 24, 100, left + 170, 37);
  m_pContractButton->show();

  m_pStart = new PlaybackDateEdit(this);
  m_pEnd = new PlaybackDateEdit(this);
  for (QDateEdit* e : {m_pStart.data(), m_pEnd.data()}) {
    e->setDisplayFormat("yyyy-MM-dd");
    e->setCalendarPopup(true);
    e->setAlignment(Qt::AlignRight);
  }
  m_pStart->setObjectName("startDate");
  m_pEnd->setObjectName("endDate");
  m_pStart->setGeometry(left, 69, 118, 24);
  auto* to = new QLabel("至", this);
  to->setAlignment(Qt::AlignCenter);
  to->setGeometry(left + 118, 69, 24, 24);
  m_pEnd->setGeometry(left + 142, 69, 118, 24);
  m_pTimeButton = new CPublicRectButton(this, 4338);
  m_pTimeButton->setObjectName("button4338");
  m_pTimeButton->SetTipText("选时间");
  m_pTimeButton->SetStyleEx(7, 0, kTitleColor, "选", 0, 28, 24, 100, left + 266, 69);
  m_pTimeButton->show();

  // Each button takes 24 pixels plus a gap of 8, so x runs from 12 to 204. The speed bar then
  // starts at 208 with 372 - 204 - 4 - 56 = 108 pixels, ending at 316, short of the text at 322.
  int x = left;
  for (std::size_t i = 0; i < 6; ++i) {
    auto* b = new CPublicButton(this, kButtons[i].id);
    b->setObjectName(QString("button%1").arg(kButtons[i].id));
    b->SetTipText(kButtons[i].tip);
    b->SetImage(Normal(kButtons[i]), Hover(kButtons[i]), gdi::RGB(255, 255, 255), x, 104);
    b->resize(kButtonSize, kButtonSize);
    m_buttons[i] = b;
    x += kButtonSize + 8;
  }
  m_pSpeed = new QSlider(Qt::Horizontal, this);
  m_pSpeed->setObjectName("speedBar");
  m_pSpeed->setRange(1, 100);
  m_pSpeed->setSingleStep(1);
  // Set before valueChanged is connected, so the text keeps its "0%" until OnInitDialog writes
  // "50%".
  m_pSpeed->setValue(50);
  m_pSpeed->setGeometry(x + 4, 106, kWidth - x - 4 - 56, 20);
  m_pSpeedText = new QLabel("0%", this);
  m_pSpeedText->setObjectName("speedText");
  m_pSpeedText->setGeometry(kWidth - 50, 104, 40, 24);
  m_pAutoTrade = new QCheckBox("策略自动交易", this);
  m_pAutoTrade->setObjectName("autoTrade");
  m_pAutoTrade->setGeometry(left, 138, 160, 22);

  m_pClose = new CPublicColorButton(this, 4324);
  m_pClose->setObjectName("button4324");
  m_pClose->SetImage("closeNormalWhite.png", kTitleColor, kWidth - 26, 6);

  // During a drag only the percentage follows; the release handler below sends the final value
  // once. Changes without a drag, such as arrow keys or setValue, are sent at once.
  QObject::connect(m_pSpeed, &QSlider::valueChanged, this, [this](int v) {
    m_pSpeedText->setText(QString::number(v) + "%");
    if (!m_pSpeed->isSliderDown() && m_bInit) m_panel.OnSpeedChanged(v);
  });
  QObject::connect(m_pSpeed, &QSlider::sliderReleased, this, [this] { m_panel.OnSpeedChanged(m_pSpeed->value()); });
  QObject::connect(m_pAutoTrade, &QCheckBox::toggled, this, [this](bool on) {
    if (m_bInit) m_panel.OnAutoTradeCheck(on);
  });
  // Either field passes both dates on, each as local midnight, so the end is the start of the last
  // day and not its close.
  auto dates = [this] { m_panel.SetDates(SecondsOf(m_pStart->date()), SecondsOf(m_pEnd->date())); };
  QObject::connect(m_pStart, &QDateEdit::dateChanged, this, dates);
  QObject::connect(m_pEnd, &QDateEdit::dateChanged, this, dates);
}

// Runs once; a later call returns at once and keeps the state.
bool CMarketPlaybackDlg::OnInitDialog() {
  if (m_bInit) return true;
  CPublicDlg::OnInitDialog();
  m_pSpeedText->setText("50%");
  // Ticked while m_bInit is still false, so the toggle is not passed on. Init applies the same
  // rule itself, and setting m_bInit earlier would apply it twice.
  m_pAutoTrade->setChecked(true);
  m_panel.Init();  // checks the box's rule once (trade mode 2, "PLAYBACK_SHOWSIGNAL")
  m_bInit = true;
  SyncFromPanel();
  startTimer(500);  // the hover tips
  return true;
}

// Has to follow every panel call that may change the code, dates, lock or lit button. Setting the
// text also clears the box's modified flag, so CommitTypedCode does not take it for typing.
void CMarketPlaybackDlg::SyncFromPanel() {
  m_pCode->setText(QString::fromStdString(m_panel.Code()));
  {
    // Without the blockers, setting the start would send the new start with the old end back to
    // the panel, and the new end would be lost before it is read below. They also silence the
    // handler that drops a half-typed date, hence the EndEntry calls.
    const QSignalBlocker a(m_pStart), b(m_pEnd);
    m_pStart->EndEntry();
    m_pEnd->EndEntry();
    m_pStart->setDate(DateOf(m_panel.StartDate()));
    m_pEnd->setDate(DateOf(m_panel.EndDate()));
  }
  const bool on = m_panel.InputsEnabled();
  for (QWidget* w : {static_cast<QWidget*>(m_pStart.data()), static_cast<QWidget*>(m_pEnd.data()),
                     static_cast<QWidget*>(m_pCode.data()), static_cast<QWidget*>(m_pContractButton.data()),
                     static_cast<QWidget*>(m_pTimeButton.data())})
    w->setEnabled(on);
  m_pContractButton->SetInactive(!on);
  m_pTimeButton->SetInactive(!on);
  HighlightButton(m_panel.Highlighted());
}

// The lit button wears its hover image as the normal one. An id that is not in the table leaves
// all six unlit.
void CMarketPlaybackDlg::HighlightButton(int id) {
  for (std::size_t i = 0; i < 6; ++i) {
    const bool lit = kButtons[i].id == id;
    m_buttons[i]->SetImage(lit ? Hover(kButtons[i]) : Normal(kButtons[i]), Hover(kButtons[i]),
                           gdi::RGB(255, 255, 255), -1, -1);
    m_buttons[i]->update();
  }
}

void CMarketPlaybackDlg::OnCommand(int id) {
  if (id == 4324) {
    close();
    return;
  }
  if (id == 4334) return OnSelectContract();
  if (id == 4338) return OnSelectTime();
  // A code typed but not yet confirmed counts for the button pressed.
  CommitTypedCode();
  if (id >= PlaybackPanel::kReplay && id <= PlaybackPanel::kSettings) {
    m_panel.OnPlayButton(id);
    // Needed even when the panel refuses the press, because the highlight has already moved to the
    // pressed button.
    SyncFromPanel();
    return;
  }
  CPublicDlg::OnCommand(id);
}

// Reached from editingFinished, from Enter and from a button press, often for the same text; the
// modified flag lets only the first of them do the lookup.
void CMarketPlaybackDlg::CommitTypedCode() {
  if (!m_pCode || !m_pCode->isModified()) return;
  // Cleared before the lookup, since a message about an unknown code can take the focus and fire
  // editingFinished again. The nested call then finds nothing to commit.
  m_pCode->setModified(false);
  const std::string typed = m_pCode->text().toStdString();
  // Blank text is refused too, but stays unmodified, so it is not tried again.
  if (!m_panel.OnContractTyped(typed)) {
    // An unknown code stays in the box to be mended; nothing was taken.
    m_pCode->setModified(!typed.empty());
    return;
  }
  SyncFromPanel();
}

void CMarketPlaybackDlg::OnSelectContract() {
  if (!m_services.pickContract) return;
  const auto [name, code] = m_services.pickContract(this);
  // An empty code means nothing was picked; the panel keeps its contract.
  if (code.empty()) return;
  m_panel.OnContractPicked(name, code);
  SyncFromPanel();
}

void CMarketPlaybackDlg::OnSelectTime() {
  std::int64_t start = 0, end = 0;
  if (!m_services.pickTime || !m_services.pickTime(this, m_panel.Code(), start, end)) return;
  m_panel.OnTimePicked(start, end);
  SyncFromPanel();
}

void CMarketPlaybackDlg::OpenOver(QWidget* over) {
  // The fixed size makes rect() valid before the first show: its centre is (185, 84), so over a
  // window centred at (960, 540) the panel moves to (775, 456).
  if (over) move(over->geometry().center() - rect().center());
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
}

void CMarketPlaybackDlg::EnableInputs() {
  // Stop (4322) turns the inputs on; the ended playback is a stopped one.
  if (!m_panel.InputsEnabled()) m_panel.OnPlaybackEnded();
  SyncFromPanel();
}

void CMarketPlaybackDlg::keyPressEvent(QKeyEvent* event) {
  // Space gets here only if the focused control did not use it; the contract box, for one, types
  // it.
  if (event->key() == Qt::Key_Space) {
    m_panel.OnSpace();
    SyncFromPanel();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    event->ignore();  // the panel does not close on Esc
    return;
  }
  CPublicDlg::keyPressEvent(event);
}

bool CMarketPlaybackDlg::eventFilter(QObject* watched, QEvent* event) {
  // Shown without taking the focus, the panel becomes the active window when
  // it is clicked, and the control clicked takes the focus, so the keys go to
  // it (the speed bar's arrows, Home and End), wherever the click came from
  // (also one the window system did not send, which Qt gives no focus).
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget))) {
      if (!isActiveWindow()) activateWindow();
      // Controls that take no focus by clicking leave it where it is. Taking it from the contract
      // box fires editingFinished, which commits a typed code.
      if ((widget->focusPolicy() & Qt::ClickFocus) && !widget->hasFocus()) widget->setFocus(Qt::MouseFocusReason);
    }
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* widget = qobject_cast<QWidget*>(watched);
    // Tested before the general Enter case below, which would otherwise treat Enter in the box as
    // a playback key.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && widget == m_pCode) {
      // Enter in the contract box takes the typed code.
      CommitTypedCode();
      return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && widget && (widget == this || isAncestorOf(widget))) {
      m_panel.OnEnter();
      return true;
    }
  }
  return CPublicDlg::eventFilter(watched, event);
}

// The close button arrives here through close(). OnClose unlocks the inputs and clears the
// highlight, and the sync puts that into the widgets before they are hidden, ready for the next
// opening.
void CMarketPlaybackDlg::closeEvent(QCloseEvent* event) {
  m_panel.OnClose();
  SyncFromPanel();
  hide();
  event->ignore();  // the panel lives for the process; closing hides it
}

void CMarketPlaybackDlg::paintEvent(QPaintEvent* event) {
  // The base paints first, or it would cover the title strip.
  CPublicDlg::paintEvent(event);
  // The title strip drawn off screen and copied in one step.
  QImage strip(width(), kTitleHeight, QImage::Format_ARGB32_Premultiplied);
  {
    // The inner scope ends this painter before the strip is drawn from. The fill must cover the
    // whole image, because a new QImage holds undefined pixels.
    QPainter p(&strip);
    gdi::QtCanvas canvas(p);
    canvas.FillSolidRect(gdi::RECT{0, 0, width(), kTitleHeight}, kTitleColor);
    canvas.SelectFont(gdi::Font::Point(90, "微软雅黑"));
    canvas.SetTextColor(gdi::RGB(255, 255, 255));
    canvas.SetBkMode(gdi::TRANSPARENT);
    const gdi::SIZE text = canvas.GetTextExtent("行情回放");
    canvas.DrawText("行情回放", gdi::RECT{10, 0, 10 + text.cx + 10, kTitleHeight},
                    gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
  }
  QPainter painter(this);
  painter.drawImage(0, 0, strip);
}
