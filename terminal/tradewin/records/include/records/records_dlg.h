// CDetaiTradeRecordDlg "详细成交记录": the user's fills of a date range of at
// most the last six months, filtered by contract, sorted by a header click,
// with the record count and commission, exported as CSV; and CCodeFilterDlg
// "合约过滤", the contracts of the records with tick boxes. Both show and
// forward: the rules are trade_records.h's. Window thread only; the CSV is
// written on a worker the window owns (joined when it goes) from a copy of
// the rows, and the outcome comes back as a queued call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "controls/public_dlg.h"
#include "records/trade_records.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class CNoteListEx;
class QTableWidget;

struct TradeRecordsServices {
  // The query: sort column and order, filter, "YYYY-MM-DD|YYYY-MM-DD" → the
  // rows under their header and the summary. By default Trade_GetWebTradeTable.
  std::function<std::string(int, bool, const std::string&, const std::string&, RecordRows&)> query;
  // The contracts of the records (header 序号 合约 名称). By default Trade_GetCodeNameTable.
  std::function<void(RecordRows&)> codeTable;
  // Seconds since 1970. By default the clock.
  std::function<std::int64_t()> now;
};
TradeRecordsServices TradeRecords_DefaultServices();

class CCodeFilterDlg : public CPublicDlg {
 public:
  explicit CCodeFilterDlg(std::function<void(RecordRows&)> codeTable, QWidget* parent = nullptr);
  void SetFilterText(const std::string& text) { m_strFilter = text; }
  // The ticked codes when the dialog closed (any way it closed).
  const std::string& GetFilterResult() const { return m_strResult; }
  bool OnInitDialog() override;
  void OnCommand(int id) override;
  QTableWidget* Grid() const;
  const CodeFilterModel& Model() const { return m_model; }

 protected:
  void done(int result) override;

 private:
  void FillGrid();
  void ReadTicks();

  std::function<void(RecordRows&)> m_codeTable;
  std::string m_strFilter, m_strResult;
  CodeFilterModel m_model;
  CNoteListEx* m_grid = nullptr;
};

class CDetaiTradeRecordDlg : public CPublicDlg {
 public:
  explicit CDetaiTradeRecordDlg(TradeRecordsServices services = TradeRecords_DefaultServices(),
                                QWidget* parent = nullptr);
  ~CDetaiTradeRecordDlg() override;

  bool OnInitDialog() override;
  void OnCommand(int id) override;
  // 查询: the range checked (corrected with the message when invalid), then the query.
  void QueryRecords();
  // A click on the header of column `column`.
  void OnHeaderClick(int column);
  // The list's left press (15001 with 10 and the point in its client area):
  // a press on the header row sorts by that column; a data cell does nothing.
  void OnListClick(gdi::POINT client);
  // 合约过滤 and 导出数据.
  void OnFilter();
  void OnExport();
  bool Exporting() const { return m_worker.joinable() && !m_exportDone.load(); }

  QDateTimeEdit* StartPicker() const { return m_start; }
  QDateTimeEdit* EndPicker() const { return m_end; }
  QLineEdit* FilterEdit() const { return m_filter; }
  QLabel* Summary() const { return m_summary; }
  CNoteListEx* List() const { return m_list; }
  const RecordRows& Rows() const { return m_rows; }
  // Made by OnFilter while it runs (tests answer it).
  std::function<void(CCodeFilterDlg&)> runFilterDialog;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  std::intptr_t OnMessage(const WindowMessage& message) override;

 private:
  void ShowRows();
  void ExportEnded(bool ok, const std::string& path, const std::string& error);

  TradeRecordsServices m_services;
  RecordRows m_rows;
  RecordSort m_sort;
  int m_nFittedRows = 0;
  QDateTimeEdit* m_start = nullptr;
  QDateTimeEdit* m_end = nullptr;
  QLineEdit* m_filter = nullptr;
  QLabel* m_summary = nullptr;
  CNoteListEx* m_list = nullptr;
  std::thread m_worker;
  std::atomic<bool> m_exportDone{true};
};
