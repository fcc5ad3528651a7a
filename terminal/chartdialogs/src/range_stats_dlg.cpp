/*
 * Builds a fixed-size dialog of read-only boxes and count captions, and fills them on request from
 * RangeStats_Format. The constructor creates the widgets in index order and SetStat writes text i
 * into widget i, so both depend on the order of the label table and of RangeStatsText.
 */
#include "chartdialogs/range_stats_dlg.h"

#include <QPushButton>

CKlineRectCalDlg::CKlineRectCalDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("区间统计");
  setFixedSize(340, 400);
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    const int top = 14 + static_cast<int>(i) * 32;
    auto* label = new QLabel(QString::fromUtf8(kRangeStatsLabels[i]), this);
    label->setGeometry(14, top, 64, 24);
    m_boxes[i] = new QLineEdit(this);
    // Box i can be found by the name 276 + i: the closing price, i = 5, is "281".
    m_boxes[i]->setObjectName(QString::number(276 + static_cast<int>(i)));
    m_boxes[i]->setReadOnly(true);
    m_boxes[i]->setGeometry(80, top, 150, 24);
  }
  for (std::size_t i = 0; i < m_counts.size(); ++i) {
    m_counts[i] = new QLabel(this);
    m_counts[i]->setObjectName(QString::number(1192 + static_cast<int>(i)));
    m_counts[i]->setGeometry(244, 14 + static_cast<int>(i) * 32, 90, 24);
  }
  auto* close = new QPushButton("关闭", this);
  close->setGeometry(244, 366, 80, 26);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CKlineRectCalDlg::SetStat(const SelRectStat* stat) {
  // A null stat is stored too, but the boxes then keep the text they had.
  m_pStat = stat;
  if (!m_pStat) return;
  const RangeStatsText text = RangeStats_Format(*m_pStat);
  for (std::size_t i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setText(QString::fromStdString(text.boxes[i]));
  for (std::size_t i = 0; i < m_counts.size(); ++i) m_counts[i]->setText(QString::fromStdString(text.counts[i]));
}
