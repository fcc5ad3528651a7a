/*
 * Builds the settings window in code and moves values between its controls, the form and the
 * trading core. OnInitDialog creates the controls, loads a copy of the live settings into the form
 * and shows it. The risk lines' edits and unit combos update the form as the user works, while the
 * pickers, the other edits and the radio buttons are read only on saving. OnSave then lays the
 * form over a fresh copy of the live settings and hands that to the core.
 */
#include "risk/risk_set_dlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include "canvas/qt_canvas.h"
#include "trading/risk_control.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"

namespace {

constexpr int kSave = 9221;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w, int h = 24) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setGeometry(x, y, w, h);
  return l;
}

// The frame is a sibling of the controls it surrounds, not their parent, so their coordinates are
// relative to the dialog. Creating it before them keeps it beneath them.
QGroupBox* Group(QWidget* parent, const char* caption, int x, int y, int w, int h) {
  auto* g = new QGroupBox(QString::fromUtf8(caption), parent);
  g->setGeometry(x, y, w, h);
  return g;
}

}  // namespace

// The control object is held by reference and must outlive the dialog. The size is set here
// because OnInitDialog places the save button from width() and height().
CRiskSetDlg::CRiskSetDlg(FutureControlClass& control, QWidget* parent) : CPublicDlg(9201, parent), m_control(control) {
  resize(620, 600);
}

bool CRiskSetDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  CreateCloseButton();
  SetTitle("风控设置");
  setFont(gdi::ToQFont(Font9()));
  // Value edits made through this helper get the dialog as event filter, which is what limits
  // their typed characters.
  const auto valueEdit = [this](const char* name, int x, int y, int w) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 24);
    e->installEventFilter(this);
    return e;
  };

  Group(this, "风控线设置", 16, 40, 588, 96);
  const char* lineLabels[3] = {"警戒线：", nullptr, "强平线："};
  const int lineIds[3][2] = {{9202, 9203}, {9205, 9206}, {9208, 9209}};
  int y = 66;
  for (int i = 0; i < 3; ++i) {
    const auto line = static_cast<RiskForm::Line>(i);
    m_lineEdits[line] = valueEdit(QString("edit%1").arg(lineIds[i][0]).toUtf8().constData(), 110, y, 140);
    m_units[line] = new QComboBox(this);
    m_units[line]->setObjectName(QString("combo%1").arg(lineIds[i][1]));
    m_units[line]->addItems({QString::fromUtf8("元"), "%"});
    m_units[line]->setGeometry(258, y, 60, 24);
    // The hidden controls still exist because ShowForm fills all three lines by index. Skipping
    // the rest leaves y at 100 for the forced-liquidation line, so no gap shows, and the reduce
    // line's loaded values reach Store without passing through a signal.
    if (lineLabels[i] == nullptr) {
      // The reduce-position line is not offered.
      m_lineEdits[line]->hide();
      m_units[line]->hide();
      continue;
    }
    Label(this, lineLabels[i], 40, y, 70);
    // textEdited fires for user edits but not for setText, so ShowForm does not feed its own text
    // back into the form.
    connect(m_lineEdits[line], &QLineEdit::textEdited, this,
            [this, line](const QString& text) { m_form.EditChanged(line, text.toStdString()); });
    // currentIndexChanged also fires when code sets the index, hence the m_showing check.
    // Connecting after addItems keeps the first selection, made while filling the combo, from
    // arriving here. Index 1 is "%".
    connect(m_units[line], &QComboBox::currentIndexChanged, this, [this, line](int index) {
      if (m_showing) return;
      m_form.SetUnit(line, index == 1);
      ShowForm();
    });
    y += 34;
  }

  Group(this, "时间清仓", 16, 146, 588, 124);
  for (int w = 0; w < 3; ++w) {
    const int row = 172 + w * 32;
    Label(this, ("清仓时间" + std::to_string(w + 1) + "：").c_str(), 40, row, 90);
    for (int k = 0; k < 2; ++k) {
      auto* picker = new QTimeEdit(this);
      // Name and array slot share one order, start before end: the end of the second window (w =
      // 1, k = 1) is picker9218 in slot 3, the slot WindowPicker(1, true) returns.
      picker->setObjectName(QString("picker%1").arg(9215 + w * 2 + k));
      picker->setDisplayFormat("HH:mm:ss");
      picker->setGeometry(k == 0 ? 130 : 270, row, 110, 24);
      m_pickers[static_cast<std::size_t>(w * 2 + k)] = picker;
    }
    Label(this, "至", 248, row, 20);
  }

  Group(this, "止盈止损", 16, 280, 588, 116);
  Label(this, "当日动态权益（大于或等于）", 40, 306, 180);
  m_edits.emplace_back(9231, valueEdit("edit9231", 222, 306, 120));
  Label(this, "元", 348, 306, 20);
  // The two radio buttons share the dialog as parent, so Qt makes them exclusive and checking one
  // unchecks the other.
  m_equityClose = new QRadioButton(QString::fromUtf8("清仓"), this);
  m_equityClose->setObjectName("radio9232");
  m_equityClose->setGeometry(380, 306, 60, 24);
  m_equityWarn = new QRadioButton(QString::fromUtf8("预警"), this);
  m_equityWarn->setObjectName("radio9233");
  m_equityWarn->setGeometry(446, 306, 60, 24);
  Label(this, "当日总盈利（大于或等于）", 40, 336, 180);
  m_edits.emplace_back(9228, valueEdit("edit9228", 222, 336, 120));
  Label(this, "元  预警", 348, 336, 80);
  Label(this, "当日总亏损（大于或等于）", 40, 366, 180);
  m_edits.emplace_back(9211, valueEdit("edit9211", 222, 366, 120));
  Label(this, "元  预警", 348, 366, 80);

  Group(this, "其他警告", 16, 406, 588, 84);
  Label(this, "可用资金剩余", 40, 432, 100);
  m_edits.emplace_back(9212, valueEdit("edit9212", 140, 432, 120));
  Label(this, "元，发出警告", 266, 432, 120);
  Label(this, "当日交易次数达到", 40, 460, 110);
  m_edits.emplace_back(9213, valueEdit("edit9213", 150, 460, 110));
  Label(this, "手，发出警告", 266, 460, 120);

  Group(this, "注意事项：", 16, 498, 588, 62);
  auto* hint = new QLabel(QString::fromUtf8(RiskForm_Hint()), this);
  hint->setObjectName("hint");
  hint->setWordWrap(true);
  hint->setGeometry(30, 516, 564, 40);

  auto* save = new CPublicRectButton(this, kSave);
  save->setObjectName("button9221");
  save->SetStyleEx(7, 0, gdi::RGB(255, 255, 255), "保存设置", 0, 100, 26, 90, width() - 116, height() - 34);
  save->show();

  // Loading comes after all controls are created, since ShowForm uses each of their pointers.
  RiskControlSetting live;
  m_control.CopySetting(live);
  m_form.Load(live);
  ShowForm();
  return true;
}

// Gives null for an id not registered in m_edits. ShowForm and ReadControls use the result
// directly, so the five ids they name must be added in OnInitDialog first.
QLineEdit* CRiskSetDlg::Edit(int id) const {
  for (const auto& [k, e] : m_edits)
    if (k == id) return e;
  return nullptr;
}

// m_showing is set throughout so that setting a combo's index does not run the unit handler, which
// would call ShowForm again halfway through.
void CRiskSetDlg::ShowForm() {
  m_showing = true;
  for (int i = 0; i < 3; ++i) {
    const auto line = static_cast<RiskForm::Line>(i);
    m_units[line]->setCurrentIndex(m_form.PercentUnit(line) ? 1 : 0);
    m_lineEdits[line]->setText(Q(m_form.EditText(line)));
  }
  for (std::size_t w = 0; w < 3; ++w) {
    // fromString needs the two-digit "HH:mm:ss" text that RiskForm_PickerTime produces in Load.
    m_pickers[w * 2]->setTime(QTime::fromString(Q(m_form.windows[w].start), "HH:mm:ss"));
    m_pickers[w * 2 + 1]->setTime(QTime::fromString(Q(m_form.windows[w].end), "HH:mm:ss"));
  }
  Edit(9231)->setText(Q(m_form.equityLimit));
  Edit(9228)->setText(Q(m_form.profitLimit));
  Edit(9211)->setText(Q(m_form.lossLimit));
  Edit(9212)->setText(Q(m_form.minAvailable));
  Edit(9213)->setText(Q(m_form.tradeCount));
  (m_form.equityClose ? m_equityClose : m_equityWarn)->setChecked(true);
  m_showing = false;
}

// The risk lines are left out because EditChanged and SetUnit have already put their text and unit
// into the form.
void CRiskSetDlg::ReadControls() {
  for (std::size_t w = 0; w < 3; ++w) {
    m_form.windows[w].start = m_pickers[w * 2]->time().toString("HH:mm:ss").toStdString();
    m_form.windows[w].end = m_pickers[w * 2 + 1]->time().toString("HH:mm:ss").toStdString();
  }
  m_form.equityLimit = Edit(9231)->text().toStdString();
  m_form.profitLimit = Edit(9228)->text().toStdString();
  m_form.lossLimit = Edit(9211)->text().toStdString();
  m_form.minAvailable = Edit(9212)->text().toStdString();
  m_form.tradeCount = Edit(9213)->text().toStdString();
  m_form.equityClose = m_equityClose->isChecked();
}

void CRiskSetDlg::OnSave() {
  ReadControls();
  RiskControlSetting record;
  // The copy is taken anew so that fields the form does not write keep the core's present values.
  // Store must follow it, or the copy would overwrite the edits.
  m_control.CopySetting(record);
  m_form.Store(record);
  const bool saved = m_control.SaveRiskSetting(record);
  // The sound queue is cleared whether or not the save succeeded, and before the message box
  // opens.
  Trade_GetSoundPlayer().Queue().Clear();
  if (saved)
    Prompt_MessageBox(this, "保存配置成功", "提示", MB_OK | MB_ICONINFORMATION);
  else
    Prompt_MessageBox(this, "保存配置失败：风控设置文件未能写入", "提示", MB_OK | MB_ICONEXCLAMATION);
}

void CRiskSetDlg::OnCommand(int id) {
  if (id == kSave) {
    OnSave();
    return;
  }
  CPublicDlg::OnCommand(id);
}

void CRiskSetDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {  // Escape does not close the window
    event->accept();
    return;
  }
  CPublicDlg::keyPressEvent(event);
}

// Returning true ends the key press here, before the edit sees it. Escape is caught separately
// because its text is not printable and would pass the check below.
bool CRiskSetDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) != nullptr) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (key->key() == Qt::Key_Escape) return true;
    // Printable characters other than digits and "." are dropped; editing keys pass.
    if (!text.isEmpty() && text.at(0).isPrint() && !RiskForm_AcceptsChar(text.at(0).unicode())) return true;
  }
  return CPublicDlg::eventFilter(watched, event);
}
