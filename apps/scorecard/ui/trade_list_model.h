// The trade list "成交记录" (control 123) as a virtual list: a table model
// that reads each shown cell from the results on view (ResultViews), so a
// strategy's trades are never copied into the widget however many there are.
#pragma once

#include <QAbstractTableModel>

class ResultViews;

class TradeListModel : public QAbstractTableModel {
 public:
  explicit TradeListModel(const ResultViews& results, QObject* parent = nullptr);

  // The results on view changed: the list starts again.
  void Reset();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const ResultViews& m_results;
};
