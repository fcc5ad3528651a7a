// CTransferDlg: the settings centre's bank-futures transfer page over
// BankTransferModel. Window thread; timers 1513 (the signed-bank poll) and
// 1514 (the refresh) once a second.
#pragma once

#include <QTimer>
#include <QWidget>

#include "account/transfer_rules.h"

class QLineEdit;
class QTableWidget;
struct SettingsCentreServices;

class CTransferDlg : public QWidget {
 public:
  CTransferDlg(TransferServices services, QWidget* parent = nullptr);
  // The timers' work (tests call them).
  void OnPollTimer();
  void OnRefreshTimer();
  // 8511 / 8512, 8509, 8510, 8513 and a press on a bank row.
  void DoTransfer(bool bankToFuture);
  void OnQryBankMoney();
  void OnQryTransferable();
  void OnRefreshRecord();
  void OnBankRow(int row);

  QLineEdit* Field(int id) const;
  QTableWidget* BankList() const { return m_banks; }
  QTableWidget* RecordList() const { return m_records; }
  bool Polling() const { return m_poll.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillBankList();
  void FillRecords();
  void Say(const std::string& text);

  BankTransferModel m_model;
  std::vector<std::pair<int, QLineEdit*>> m_fields;  // 8508 amount, 8503, 8505, 8504, 8506, 8507
  QTableWidget* m_banks = nullptr;
  QTableWidget* m_records = nullptr;
  QTimer m_poll, m_refresh;
  std::size_t m_filledRows = 0;
};

// Registers "CTransferDlg" in the centre's page table.
void Account_RegisterTransferPage(SettingsCentreServices& centre, TransferServices services);
