// CMpIntellSetDlg: see mp_intell_set_dlg.h.
#include "setup/mp_intell_set_dlg.h"

#include <QComboBox>
#include <QPushButton>

#include "setup/setup_window_rows.h"
#include "setup_widgets.h"
#include "shell/main_window_steps.h"
#include "ui/prompt.h"

// Wraps the shell functions as callbacks, so PlaybackRunSetup can run with others or with none: it
// tests each one before the call. configFile is not set here.
PlaybackRunPort PlaybackRunPort::Live() {
  PlaybackRunPort p;
  p.capital = [] { return Shell_GetPlaybackInitCapital(); };
  p.setCapital = [](int capital) { Shell_SetPlaybackInitCapital(capital); };
  p.saveCapital = [] { return SavePlaybackCapital(); };
  return p;
}

using setupui::Label;
using setupui::Named;

// playback is moved into m_setup first, so the body reads it back through Playback() and must not
// use the parameter.
CMpIntellSetDlg::CMpIntellSetDlg(QWidget* parent, PlaybackRunPort port, SetupBuild build, PlaybackShown playback)
    : QDialog(parent), m_setup(std::move(port), build, std::move(playback)) {
  setObjectName("CMpIntellSetDlg");
  setWindowTitle(QStringLiteral("智能全自动—设置"));
  const bool replay = build == SetupBuild::Replay;
  // The playback supplies contract, strategy and cycle: shown disabled, empty
  // in the terminal's build, the running playback's in the replay's.
  const PlaybackShown& shown = m_setup.Playback();
  Label("交易合约", this, 16, 16);
  auto* code = Named(new QLineEdit(this), "edit8401", 140, 16, 200);
  Label("策略名称", this, 16, 48);
  auto* strategy = Named(new QLineEdit(this), "edit8403", 140, 48, 200);
  Label("K 线周期", this, 16, 80);
  auto* cycle = Named(new QLineEdit(this), "edit8434", 140, 80, 90);
  auto* unit = Named(new QComboBox(this), "combo8438", 236, 80, 104);
  // The two arrays run in step with the combo's indexes. A playback unit of 3600 selects index 2;
  // one that matches none leaves the minutes chosen below.
  const int units[] = {1, 60, 3600, 86400};
  const char* const unitTexts[] = {" 秒", " 分钟", " 小时", " 日"};
  for (const char* t : unitTexts) unit->addItem(QString::fromUtf8(t));
  unit->setCurrentIndex(1);
  if (replay) {
    code->setText(QString::fromStdString(shown.code));
    code->setToolTip(QString::fromStdString(shown.codeName));
    strategy->setText(QString::fromStdString(shown.strategy));
    // setText() leaves the cursor at the end, which would show the tail of a long name; the tip
    // holds the full name.
    strategy->setCursorPosition(0);
    strategy->setToolTip(strategy->text());
    cycle->setText(QString::number(shown.cycle));
    for (int i = 0; i < 4; ++i)
      if (units[i] == shown.unit) unit->setCurrentIndex(i);
  }
  for (QWidget* w : {static_cast<QWidget*>(code), static_cast<QWidget*>(strategy), static_cast<QWidget*>(cycle),
                     static_cast<QWidget*>(unit)})
    w->setEnabled(false);
  Label("开平仓手数", this, 16, 116);
  // Both buttons share this parent, so Qt makes them exclude each other, and OnSet() needs to test
  // m_fixed alone.
  m_fixed = Named(new QRadioButton(QStringLiteral("固定手数"), this), "radio8404", 140, 116, 90);
  m_custom = Named(new QRadioButton(QStringLiteral("策略自定义"), this), "radio8405", 236, 116, 100);
  m_lots = Named(new QSpinBox(this), "edit8406", 340, 116, 60);
  // Has to come before setValue(): a spin box starts with the range 0 to 99 and would cut larger
  // remembered lots.
  m_lots->setRange(0, 10000);
  Label("手", this, 404, 116, 20);
  Label("滑点", this, 16, 150);
  m_slippage = Named(new QLineEdit(this), "edit8410", 140, 150, 90);
  Label("跳", this, 236, 150, 20);
  Label("最大持仓手数", this, 16, 184);
  m_maxPosition = Named(new QSpinBox(this), "edit8456", 140, 184, 90);
  Label("同方向最大持仓手数", this, 16, 218, 124);
  m_samePosition = Named(new QSpinBox(this), "edit8458", 140, 218, 90);
  for (QSpinBox* s : {m_maxPosition, m_samePosition}) s->setRange(0, 10000);
  auto* capitalLabel = Label("初始资金", this, 16, 252);
  m_capital = Named(new QLineEdit(this), "edit8408", 140, 252, 140);
  // The replay's build: no capital row, its rows in its place.
  int bottom = 290;
  // Read here, ahead of filling the boxes, because the replay's rows take their values when they
  // are made.
  const PlaybackRunForm f = m_setup.Open();
  if (replay) {
    capitalLabel->hide();
    m_capital->hide();
    m_windows = new SetupWindowRows(this, SetupBuild_RowSet(build, /*playbackRunSetUp=*/true), f.windows, 16, 252, 408);
    // QRect::bottom() is top + height - 1, so 1 is added to reach the first free pixel: rows
    // starting at 252 and 100 high give 352.
    bottom = m_windows->geometry().bottom() + 1;
  }
  // The height follows bottom: without the replay's rows 290 gives 360, with the buttons from 304
  // to 336.
  setFixedSize(440, bottom + 70);
  QFont bold(QStringLiteral("宋体"));
  bold.setPixelSize(16);
  bold.setBold(true);
  auto* set = new QPushButton(QStringLiteral("设 置"), this);
  set->setObjectName("button8432");
  set->setGeometry(110, bottom + 14, 100, 32);
  auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
  cancel->setObjectName("button8433");
  cancel->setGeometry(230, bottom + 14, 100, 32);
  for (QPushButton* b : {set, cancel}) {
    b->setFont(bold);
    // Keeps Enter in a text box from pressing a button, as push buttons in a dialog are
    // auto-default unless told otherwise.
    b->setAutoDefault(false);
  }
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_fixed, &QRadioButton::toggled, m_lots, &QSpinBox::setEnabled);

  (f.fixedLots ? m_fixed : m_custom)->setChecked(true);
  // toggled fires on a change alone. When m_custom is the one checked at the start, m_fixed has
  // not changed, so the connection above has not disabled the lots.
  m_lots->setEnabled(f.fixedLots);
  m_lots->setValue(f.lots);
  m_slippage->setText(QString::fromStdString(f.slippage));
  m_maxPosition->setValue(f.maxPosition);
  m_samePosition->setValue(f.sameDirectionPosition);
  m_capital->setText(QString::fromStdString(f.capital));
}

// Gathers the form and lets Apply() decide. The hidden capital box is read in replay too, but
// Apply() ignores it there.
void CMpIntellSetDlg::OnSet() {
  PlaybackRunForm f;
  f.fixedLots = m_fixed->isChecked();
  f.lots = m_lots->value();
  f.slippage = m_slippage->text().trimmed().toStdString();
  f.maxPosition = m_maxPosition->value();
  f.sameDirectionPosition = m_samePosition->value();
  f.capital = m_capital->text().trimmed().toStdString();
  // m_windows is made in the replay build alone; elsewhere the form keeps its initial rows.
  if (m_windows) f.windows = m_windows->Form();
  PlaybackRunResult r = m_setup.Apply(f);
  // Every message is a refusal: the dialog stays open.
  for (const std::string& text : r.messages) Prompt_MessageBox(this, text, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
  if (!r.done) return;
  // Stored before accept(), so the result is in place once the dialog reports that it was
  // accepted.
  m_result = r.param;
  accept();
}
