// The range statistics dialog "区间统计": the texts of RangeStats_Format for the
// record the page window hands over with "Kline_rect", read-only, and 关闭.
// The page window makes it on its stack and runs it modally; the record must
// live until it closes. Window thread only.
#pragma once

#include <array>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "chartdialogs/range_stats.h"

class CKlineRectCalDlg : public QDialog {
 public:
  explicit CKlineRectCalDlg(QWidget* parent = nullptr);
  // The record to show (nullptr: the boxes stay empty); fills the boxes.
  void SetStat(const SelRectStat* stat);
  // Box 276 + i and text 1192 + i.
  QLineEdit* Box(int i) const { return m_boxes[static_cast<std::size_t>(i)]; }
  QLabel* CountText(int i) const { return m_counts[static_cast<std::size_t>(i)]; }

 private:
  const SelRectStat* m_pStat = nullptr;
  std::array<QLineEdit*, 11> m_boxes{};
  std::array<QLabel*, 4> m_counts{};
};
