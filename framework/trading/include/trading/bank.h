// Bank-futures transfers and password changes of a real account.
//
// The transfer window and the password dialogs call the `Trade_` functions:
// bank requests (commands 13-18) wait in the trading manager's query queue,
// password changes (20, 21) go to the gateway at once while it is logged in.
// The broker's answers reach `BankClass` through the trading call-back
// (`Bank_HandleReply`), and the windows poll `BankClass` for them:
//
//   Trade_QryAccountRegister(account);          // -> contract banks, transfer list
//   ... bank.GetBankData(banks) returns true once the last bank arrived ...
//   Trade_BankToFuture(account, bankId, bankPassword, capitalPassword, 1000.0);
//   ... bank.TakeLastRspMsg() holds the broker's answer text ...
//
// Passwords travel only inside the command records (BankTransferInfo), which
// wipe them when they go; nothing here logs or stores them. Contract-bank
// records stay the broker's CTP records with their GBK texts;
// BankTransferRecord texts are UTF-8.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ctpapi/trader_fields.h"
#include "tradeapi/records.h"

class CPolicyTradeClass;

// The answers of the broker's bank side for the windows. Every member takes
// the object's lock: the call-back thread writes, the window thread reads.
class BankClass {
 public:
  // Keeps a contract bank (a later record of the same bank id replaces it)
  // and notes whether it was the last of its answer.
  void SaveBankData(const CThostFtdcContractBankField& bank, bool last);
  // Appends every contract bank in bank-id order; returns whether the last
  // bank of an answer arrived since the previous call, and clears that.
  bool GetBankData(std::vector<CThostFtdcContractBankField>& out);
  // Replaces / copies the transfer list.
  void SaveTransferSerial(const std::vector<BankTransferRecord>& records);
  void GetTransferSerial(std::vector<BankTransferRecord>& out) const;
  // The text of the last bank balance answer.
  void SetBankMoneyText(const std::string& text);
  std::string GetBankMoneyText() const;
  // The text of the last transfer or password answer; Take returns it once.
  void SetLastRspMsg(const std::string& text);
  std::string TakeLastRspMsg();

 private:
  mutable std::mutex m_lock;
  bool m_lastBank = false;
  std::map<std::string, CThostFtdcContractBankField> m_banks;  // by bank id
  std::vector<BankTransferRecord> m_transfers;
  std::string m_bankMoneyText;
  std::string m_lastRspMsg;
};

// The process-wide bank answers.
BankClass& Trade_GetBank();

// A bank command (13-18) with the account and the bank part, appended to the
// normal lane of `trade`'s query queue. Always true.
bool Bank_PushCommand(CPolicyTradeClass& trade, int commandType, const std::string& account,
                      const BankTransferInfo& bank);
// A password change (20 trading password, 21 capital password) handed to the
// active gateway of `trade` when it is logged in; nothing otherwise. True
// when it was handed over.
bool Bank_ModifyPassword(CPolicyTradeClass& trade, int commandType, const std::string& oldPassword,
                         const std::string& newPassword);
// The bank part of the trading call-back: the registrations of message 30
// queue a contract-bank query per bank and a transfer list query for the
// first; messages 31, 32, 35 and the answer texts of 29, 33, 34, 36, 37 go
// into `bank`. False for any other message.
bool Bank_HandleReply(BankClass& bank, CPolicyTradeClass& trade, const TradeRspMsg& msg);

// The window functions over the process-wide objects (texts UTF-8, ids and
// passwords ASCII).
bool Trade_QryAccountRegister(const std::string& account);
bool Trade_QryContractBank(const std::string& account, const std::string& bankId);
bool Trade_QryBankMoney(const std::string& account, const std::string& bankId, const std::string& bankPassword,
                        const std::string& capitalPassword);
bool Trade_QryTransferSerial(const std::string& account, const std::string& bankId, const std::string& currencyId);
bool Trade_FutureToBank(const std::string& account, const std::string& bankId, const std::string& bankPassword,
                        const std::string& capitalPassword, double amount);
bool Trade_BankToFuture(const std::string& account, const std::string& bankId, const std::string& bankPassword,
                        const std::string& capitalPassword, double amount);
void Trade_ModifyTradePassword(const std::string& oldPassword, const std::string& newPassword);
void Trade_ModifyCapitalPassword(const std::string& oldPassword, const std::string& newPassword);
