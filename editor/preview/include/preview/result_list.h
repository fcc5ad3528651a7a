// The list grid of the result tabs in virtual mode: a Qt model whose cells
// ResultTabs supplies (texts, backgrounds, colours), the header row its
// headers. Window thread.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "preview/result_tabs.h"

class ResultListModel : public QAbstractTableModel {
 public:
  ResultListModel(const ResultTabs& tabs, QObject* parent) : QAbstractTableModel(parent), m_tabs(tabs) {}
  // The stores changed: the view asks again.
  void Refresh() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const ResultTabs& m_tabs;
};

// The grid (id 11005): one fixed header row, rows 22 high; `LayOut` gives
// the columns their widths from the headers in the grid's font.
class ResultListView : public QTableView {
 public:
  ResultListView(const ResultTabs& tabs, QWidget* parent);
  ResultListModel* Model() const { return m_model; }
  void LayOut();

 private:
  const ResultTabs& m_tabs;
  ResultListModel* m_model;
};
