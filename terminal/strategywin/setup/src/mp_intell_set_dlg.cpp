// CMpIntellSetDlg: see mp_intell_set_dlg.h.
#include "setup/mp_intell_set_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "shell/main_window_steps.h"
#include "ui/prompt.h"

PlaybackRunPort PlaybackRunPort::Live() {
  PlaybackRunPort p;
  p.capital = [] { return Shell_GetPlaybackInitCapital(); };
  p.setCapital = [](int capital) { Shell_SetPlaybackInitCapital(capital); };
  p.saveCapital = [] { return SavePlaybackCapital(); };
  return p;
}

namespace {

QLabel* Label(const char* text, QWidget* parent, int x, int y, int w = 120) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setGeometry(x, y, w, 24);
  return l;
}

template <class W>
W* Named(W* w, const char* name, int x, int y, int width) {
  w->setObjectName(name);
  w->setGeometry(x, y, width, 24);
  return w;
}

}  // namespace

CMpIntellSetDlg::CMpIntellSetDlg(QWidget* parent, PlaybackRunPort port) : QDialog(parent), m_setup(std::move(port)) {
  setObjectName("CMpIntellSetDlg");
  setWindowTitle(QStringLiteral("智能全自动—设置"));
  setFixedSize(440, 360);
  // The playback supplies contract, strategy and cycle: shown empty and disabled.
  Label("交易合约", this, 16, 16);
  auto* code = Named(new QLineEdit(this), "edit8401", 140, 16, 200);
  Label("策略名称", this, 16, 48);
  auto* strategy = Named(new QLineEdit(this), "edit8403", 140, 48, 200);
  Label("K 线周期", this, 16, 80);
  auto* cycle = Named(new QLineEdit(this), "edit8434", 140, 80, 90);
  auto* unit = Named(new QComboBox(this), "combo8438", 236, 80, 104);
  for (const char* t : {" 秒", " 分钟", " 小时", " 日"}) unit->addItem(QString::fromUtf8(t));
  unit->setCurrentIndex(1);
  for (QWidget* w : {static_cast<QWidget*>(code), static_cast<QWidget*>(strategy), static_cast<QWidget*>(cycle),
                     static_cast<QWidget*>(unit)})
    w->setEnabled(false);
  Label("开平仓手数", this, 16, 116);
  m_fixed = Named(new QRadioButton(QStringLiteral("固定手数"), this), "radio8404", 140, 116, 90);
  m_custom = Named(new QRadioButton(QStringLiteral("策略自定义"), this), "radio8405", 236, 116, 100);
  m_lots = Named(new QSpinBox(this), "edit8406", 340, 116, 60);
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
  Label("初始资金", this, 16, 252);
  m_capital = Named(new QLineEdit(this), "edit8408", 140, 252, 140);
  QFont bold(QStringLiteral("宋体"));
  bold.setPixelSize(16);
  bold.setBold(true);
  auto* set = new QPushButton(QStringLiteral("设 置"), this);
  set->setObjectName("button8432");
  set->setGeometry(110, 304, 100, 32);
  auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
  cancel->setObjectName("button8433");
  cancel->setGeometry(230, 304, 100, 32);
  for (QPushButton* b : {set, cancel}) {
    b->setFont(bold);
    b->setAutoDefault(false);
  }
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_fixed, &QRadioButton::toggled, m_lots, &QSpinBox::setEnabled);

  const PlaybackRunForm f = m_setup.Open();
  (f.fixedLots ? m_fixed : m_custom)->setChecked(true);
  m_lots->setEnabled(f.fixedLots);
  m_lots->setValue(f.lots);
  m_slippage->setText(QString::fromStdString(f.slippage));
  m_maxPosition->setValue(f.maxPosition);
  m_samePosition->setValue(f.sameDirectionPosition);
  m_capital->setText(QString::fromStdString(f.capital));
}

void CMpIntellSetDlg::OnSet() {
  PlaybackRunForm f;
  f.fixedLots = m_fixed->isChecked();
  f.lots = m_lots->value();
  f.slippage = m_slippage->text().trimmed().toStdString();
  f.maxPosition = m_maxPosition->value();
  f.sameDirectionPosition = m_samePosition->value();
  f.capital = m_capital->text().trimmed().toStdString();
  PlaybackRunResult r = m_setup.Apply(f);
  // Every message is a refusal: the dialog stays open.
  for (const std::string& text : r.messages) Prompt_MessageBox(this, text, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
  if (!r.done) return;
  m_result = r.param;
  accept();
}
