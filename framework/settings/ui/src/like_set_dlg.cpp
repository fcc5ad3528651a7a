/*
 * Lays out the order-sound page and passes its state to and from OrderSoundChoices. The
 * constructor loads the choices, then builds the event rows and the preview buttons from the
 * shared tables, so a row's index k selects its label, combo, check box and stored value alike.
 * Save gathers the controls into row states and leaves the label lookup and the file to m_choices.
 */
#include "settings/ui/like_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "canvas/qt_canvas.h"

namespace {

// Page layout in pixels (the page is 652 x 390).
constexpr int kColumnX[3] = {24, 236, 448};
constexpr int kRowTop = 14;
constexpr int kRowStep = 36;
constexpr int kLabelWidth = 44;
constexpr int kComboWidth = 110;
constexpr int kRowHeight = 24;

}  // namespace

CLikeSetDlg::CLikeSetDlg(QWidget* parent) : QWidget(parent) {
  // Has to come before the rows are built: without loaded files SelectedPosition returns the row's
  // own number and Checked returns false.
  m_choices.Load();
  setFont(gdi::ToQFont(gdi::Font::Point(90, "宋体")));
  resize(652, 390);

  for (int k = 0; k < OrderSoundChoices::kRowCount; ++k) {
    // Rows 0-5 in the first column, 6-11 in the second, 12 in the third.
    const int column = k < 6 ? 0 : (k < 12 ? 1 : 2);
    const int line = k < 12 ? k % 6 : 0;
    const int x = kColumnX[column];
    const int y = kRowTop + line * kRowStep;
    auto* label = new QLabel(QString::fromUtf8(OrderSoundChoices::Rows()[k].label), this);
    label->setGeometry(x, y, kLabelWidth, kRowHeight);
    m_combos[k] = new QComboBox(this);
    m_combos[k]->setObjectName(QString("combo%1").arg(7201 + k));
    for (int i = 0; i < OrderSoundChoices::kSoundCount; ++i) {
      m_combos[k]->insertItem(i, QString::fromUtf8(OrderSoundChoices::Sounds()[i].label));
    }
    // Set after the items are inserted, since an empty combo box has no position to select.
    m_combos[k]->setCurrentIndex(m_choices.SelectedPosition(k));
    m_combos[k]->setGeometry(x + kLabelWidth, y, kComboWidth, kRowHeight);
    m_checks[k] = new QCheckBox(this);
    m_checks[k]->setObjectName(QString("check%1").arg(7214 + k));
    m_checks[k]->setChecked(m_choices.Checked(k));
    m_checks[k]->setGeometry(x + kLabelWidth + kComboWidth + 8, y, 24, kRowHeight);
  }

  auto* group = new QGroupBox(QString::fromUtf8("试听音效"), this);
  group->setGeometry(24, 258, 604, 100);
  for (int i = 0; i < OrderSoundChoices::kSoundCount; ++i) {
    // Eight buttons on the first line, seven on the second.
    const int x = 40 + (i % 8) * 74;
    const int y = i < 8 ? 285 : 315;
    // The button's parent is the page, not the group box, so x and y are page coordinates. Being
    // created after the group box, it is stacked above it.
    auto* button = new QPushButton(QString::fromUtf8(OrderSoundChoices::Sounds()[i].label), this);
    button->setGeometry(x, y, 60, 21);
    const int commandId = i + 1;
    button->setObjectName(QString("preview%1").arg(commandId));
    connect(button, &QPushButton::clicked, this, [this, commandId] { OnPreview(commandId); });
    m_buttons[i] = button;
  }
}

bool CLikeSetDlg::Save() {
  std::array<OrderSoundRowState, OrderSoundChoices::kRowCount> rows;
  for (int k = 0; k < OrderSoundChoices::kRowCount; ++k) {
    rows[k].checked = m_checks[k]->isChecked();
    rows[k].comboText = m_combos[k]->currentText().toStdString();
  }
  return m_choices.Save(rows);
}

void CLikeSetDlg::OnPreview(int commandId) { OrderSoundChoices::Preview(commandId); }
