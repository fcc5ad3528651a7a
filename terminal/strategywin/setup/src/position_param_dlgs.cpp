// The position and parameter dialogs: see position_param_dlgs.h.
#include "setup/position_param_dlgs.h"

#include <QLabel>
#include <QResizeEvent>

#include "foundation/indicators.h"
#include "marketdata/contracts.h"
#include "ui/prompt.h"
#include "workspace/editor_param_dlg.h"

// Builds four rows of lots and price from the texts PositionEdit::Show() gives. The row order is
// shared by rows, texts and m_boxes, and by OnBnClickedOk(), so a row can't be moved in one place
// alone.
CChangePositionDataDlg::CChangePositionDataDlg(int modelIndex, const StrategyPositionData& data, QWidget* parent,
                                               PositionEdit::Modify modify)
    : QDialog(parent), m_nModelIndex(modelIndex), m_modify(std::move(modify)) {
  setObjectName("CChangePositionDataDlg");
  setWindowTitle(QStringLiteral("修改模型持仓数据"));
  setFixedSize(440, 230);
  // Rows: actual long, actual short, theory long, theory short; lots then price.
  struct Row {
    const char* lots;
    int lotsId;
    const char* price;
    int priceId;
  };
  // The ids follow no pattern from row to row (8683 with 8682, then 8681 with 8684), so they are
  // listed rather than computed.
  const Row rows[] = {{"实际多头持仓", 8683, "实际多头均价", 8682},
                      {"实际空头持仓", 8681, "实际空头均价", 8684},
                      {"理论多头持仓", 8685, "理论多头均价", 8686},
                      {"理论空头持仓", 8687, "理论空头均价", 8688}};
  const PositionEdit::Texts texts = PositionEdit::Show(data);
  for (int r = 0; r < 4; ++r) {
    const int y = 20 + r * 40;
    auto* lotsLabel = new QLabel(QString::fromUtf8(rows[r].lots), this);
    lotsLabel->setGeometry(16, y, 96, 24);
    auto* lots = new QLineEdit(QString::fromStdString(texts.lots[r]), this);
    lots->setObjectName(QString("edit%1").arg(rows[r].lotsId));
    lots->setGeometry(112, y, 90, 24);
    auto* priceLabel = new QLabel(QString::fromUtf8(rows[r].price), this);
    priceLabel->setGeometry(222, y, 96, 24);
    auto* price = new QLineEdit(QString::fromStdString(texts.prices[r]), this);
    price->setObjectName(QString("edit%1").arg(rows[r].priceId));
    price->setGeometry(318, y, 100, 24);
    // Lots sit at even indexes and prices at odd ones: row 2 uses m_boxes[4] and m_boxes[5].
    m_boxes[r * 2] = lots;
    m_boxes[r * 2 + 1] = price;
  }
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName("ok");
  ok->setGeometry(175, 186, 90, 28);
  connect(ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
}

// Reads the boxes back by the same indexes, then PositionEdit::Read() turns the trimmed texts into
// the data that Apply() gets with the model index and m_modify.
void CChangePositionDataDlg::OnBnClickedOk() {
  PositionEdit::Texts texts;
  for (int r = 0; r < 4; ++r) {
    texts.lots[r] = m_boxes[r * 2]->text().trimmed().toStdString();
    texts.prices[r] = m_boxes[r * 2 + 1]->text().trimmed().toStdString();
  }
  PositionEdit::Apply(m_nModelIndex, PositionEdit::Read(texts), m_modify);
  accept();
}

// ownerSaved may be empty and is tested before it is called. The editor is not made here but in
// SetParamData(), once there are parameters to show.
CModifyPolicyParam::CModifyPolicyParam(bool standalone, QWidget* parent, std::function<void()> ownerSaved)
    : QDialog(parent), m_panel(standalone), m_ownerSaved(std::move(ownerSaved)) {
  setObjectName("CModifyPolicyParam");
  setWindowTitle(QStringLiteral("修改策略参数"));
  // Qt holds back the resize event of a hidden widget until it is shown, so Place() does not run
  // from here before the children below exist.
  resize(560, 360);
  m_group = new QGroupBox(this);
  m_group->setObjectName("group9451");
  // A child of the group, not of the dialog, so Place() gives it coordinates within the group.
  m_description = new QPlainTextEdit(m_group);
  m_description->setObjectName("edit9453");
  m_description->setReadOnly(true);
  m_save = new QPushButton(QStringLiteral("保存"), this);
  m_save->setObjectName("button9450");
  m_save->setAutoDefault(false);
  connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
  Place();
}

// Works everything out from the current size, so it can be called again at any time after
// construction. At 560 by 360 the editor is 268 wide and 304 high, and the group runs from 284 to
// 552, level with the save button's right edge.
void CModifyPolicyParam::Place() {
  // The editor (group 9452's place) on the left, the description group on the
  // right up to the dialog's right edge, 保存 below.
  const int h = height() - 56;
  const int editorWidth = width() / 2 - 12;
  // There is no editor until SetParamData() has made one, and the constructor and early resizes
  // come here before that.
  if (m_editor) m_editor->setGeometry(8, 8, editorWidth, h);
  m_group->setGeometry(editorWidth + 16, 8, width() - editorWidth - 24, h);
  // The description fills its group: 5 pixels in, 20 below the top.
  m_description->setGeometry(5, 20, m_group->width() - 10, m_group->height() - 25);
  // A caption wider than its group ends in "…" (the whole caption as the tip).
  const QString caption = QString::fromStdString(m_panel.Caption());
  m_group->setTitle(m_group->fontMetrics().elidedText(caption, Qt::ElideMiddle, m_group->width() - 16));
  m_group->setToolTip(caption);
  m_save->setGeometry(width() - 98, height() - 40, 90, 28);
}

void CModifyPolicyParam::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Place();
}

// m_panel decides whether the editor has to be made anew; the caption, description and save button
// are refreshed in either case.
void CModifyPolicyParam::SetParamData(const ParamPanel::Params& params, const std::string& policyName,
                                      bool readOnly) {
  const bool rebuild = m_panel.SetParamData(params, policyName, readOnly);
  Place();  // the caption, elided to the group's width
  std::string description;
  File_GetIndicatorField(policyName, description, CFuturesInstrumentInfo::GetUserId());
  m_description->setPlainText(QString::fromStdString(description));
  if (rebuild) {
    // Deleting a null pointer does nothing, so the first call needs no test. The old editor has to
    // go, as it is a child of this dialog and would otherwise stay on it under the new one.
    delete m_editor;
    m_editor = new CEditorParamDlg(this, EditorParamVariant::Host, [this] { TakeValues(); });
    Place();  // the editor lays its rows out for the width it has
    std::vector<EditorParam> list;
    for (const auto& [name, value] : params) list.push_back({name, value});
    m_editor->SetParamData(list, policyName, readOnly ? 1 : 0);
    // A child made after its parent is already visible stays hidden until it is shown itself.
    m_editor->show();
  }
  m_save->setEnabled(m_panel.SaveEnabled());
}

// Runs as the editor's callback. The tests go left to right: the owner is told when the panel's
// TakeValues() returns true and a callback was given.
void CModifyPolicyParam::TakeValues() {
  if (m_editor && m_panel.TakeValues(m_editor->ValueTexts()) && m_ownerSaved) m_ownerSaved();
}

// Without an editor the panel's own values are saved. Save() also decides whether to close, but
// the dialog closes after the owner has been told and the message dismissed.
void CModifyPolicyParam::OnSave() {
  const bool close = m_panel.Save(m_editor ? m_editor->ValueTexts() : m_panel.Values());
  // In standalone use the owner's callback is not called from here.
  if (!m_panel.Standalone() && m_ownerSaved) m_ownerSaved();
  Prompt_MessageBox(this, "保存成功！", "", MB_OK);
  if (close) accept();
}
