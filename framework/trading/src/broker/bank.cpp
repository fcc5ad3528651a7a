// BankClass, the bank and password commands, and the bank part of the
// trading call-back.
#include "trading/bank.h"

#include <cstring>

#include "trading/policy_trade.h"

void BankClass::SaveBankData(const CThostFtdcContractBankField& bank, bool last) {
  std::lock_guard lock(m_lock);
  m_banks[std::string(bank.BankID, strnlen(bank.BankID, sizeof bank.BankID))] = bank;
  m_lastBank = last;
}

bool BankClass::GetBankData(std::vector<CThostFtdcContractBankField>& out) {
  std::lock_guard lock(m_lock);
  for (const auto& [id, bank] : m_banks) out.push_back(bank);
  const bool last = m_lastBank;
  m_lastBank = false;
  return last;
}

void BankClass::SaveTransferSerial(const std::vector<BankTransferRecord>& records) {
  std::lock_guard lock(m_lock);
  m_transfers = records;
}

void BankClass::GetTransferSerial(std::vector<BankTransferRecord>& out) const {
  std::lock_guard lock(m_lock);
  out = m_transfers;
}

void BankClass::SetBankMoneyText(const std::string& text) {
  std::lock_guard lock(m_lock);
  m_bankMoneyText = text;
}

std::string BankClass::GetBankMoneyText() const {
  std::lock_guard lock(m_lock);
  return m_bankMoneyText;
}

void BankClass::SetLastRspMsg(const std::string& text) {
  std::lock_guard lock(m_lock);
  m_lastRspMsg = text;
}

std::string BankClass::TakeLastRspMsg() {
  std::lock_guard lock(m_lock);
  std::string text;
  text.swap(m_lastRspMsg);
  return text;
}

BankClass& Trade_GetBank() {
  static BankClass bank;
  return bank;
}

bool Bank_PushCommand(CPolicyTradeClass& trade, int commandType, const std::string& account,
                      const BankTransferInfo& bank) {
  TradeCommand command;
  command.commandType = commandType;
  command.strAccountId = account;
  command.bank = bank;
  trade.PushQryCommand(std::move(command));
  return true;
}

bool Bank_ModifyPassword(CPolicyTradeClass& trade, int commandType, const std::string& oldPassword,
                         const std::string& newPassword) {
  TradeBaseClass* gateway = trade.GetTradeObj();
  if (!gateway || !gateway->IsLogin()) return false;
  TradeCommand command;
  command.commandType = commandType;
  command.bank.strOldPassword = oldPassword;
  command.bank.strNewPassword = newPassword;
  gateway->SendCommand(command);
  return true;
}

bool Bank_HandleReply(BankClass& bank, CPolicyTradeClass& trade, const TradeRspMsg& msg) {
  switch (msg.rspMsgType) {
    case MSG_Qry_Account: {
      const auto* registrations = static_cast<const std::vector<CThostFtdcAccountregisterField>*>(msg.pData);
      if (!registrations) return true;
      auto text = [](const auto& field) { return std::string(field, strnlen(field, sizeof field)); };
      bool first = true;
      for (const auto& r : *registrations) {
        BankTransferInfo info;
        info.strBankId = text(r.BankID);
        Bank_PushCommand(trade, COMMAND_QRY_CONTRACT_BANK, msg.strUserId, info);
        if (first) {
          info.strCurrencyId = text(r.CurrencyID);
          Bank_PushCommand(trade, COMMAND_QRY_TRANSFER_SERIAL, msg.strUserId, info);
          first = false;
        }
      }
      return true;
    }
    case MSG_Qry_Contract_Bank:
      if (msg.pData) bank.SaveBankData(*static_cast<const CThostFtdcContractBankField*>(msg.pData), msg.bIsLast);
      return true;
    case MSG_Qry_Bank_Money:
      bank.SetBankMoneyText(msg.strMsg);
      return true;
    case MSG_Qry_BF_Record:
      if (msg.pData) bank.SaveTransferSerial(*static_cast<const std::vector<BankTransferRecord>*>(msg.pData));
      return true;
    case MSG_Unbound_Bank:
    case MSG_Qry_Bank_To_Future:
    case MSG_Qry_Future_To_Bank:
    case Msg_Req_Modify_Tpw:
    case Msg_Req_Modify_Mpw:
      bank.SetLastRspMsg(msg.strMsg);
      return true;
    default:
      return false;
  }
}

namespace {

BankTransferInfo BankPart(const std::string& bankId, const std::string& bankPassword,
                          const std::string& capitalPassword, double amount) {
  BankTransferInfo info;
  info.strBankId = bankId;
  info.strBankPassword = bankPassword;
  info.strPassword = capitalPassword;
  info.dTradeAmount = amount;
  return info;
}

}  // namespace

bool Trade_QryAccountRegister(const std::string& account) {
  return Bank_PushCommand(Trade_GetPolicyTrade(), COMMAND_QRY_ACCOUNTREGISTER, account, {});
}

bool Trade_QryContractBank(const std::string& account, const std::string& bankId) {
  BankTransferInfo info;
  info.strBankId = bankId;
  return Bank_PushCommand(Trade_GetPolicyTrade(), COMMAND_QRY_CONTRACT_BANK, account, info);
}

bool Trade_QryBankMoney(const std::string& account, const std::string& bankId, const std::string& bankPassword,
                        const std::string& capitalPassword) {
  return Bank_PushCommand(Trade_GetPolicyTrade(), COMMAND_QRY_BANK_MONEY, account,
                          BankPart(bankId, bankPassword, capitalPassword, 0));
}

bool Trade_QryTransferSerial(const std::string& account, const std::string& bankId, const std::string& currencyId) {
  BankTransferInfo info;
  info.strBankId = bankId;
  info.strCurrencyId = currencyId;
  return Bank_PushCommand(Trade_GetPolicyTrade(), COMMAND_QRY_TRANSFER_SERIAL, account, info);
}

bool Trade_FutureToBank(const std::string& account, const std::string& bankId, const std::string& bankPassword,
                        const std::string& capitalPassword, double amount) {
  return Bank_PushCommand(Trade_GetPolicyTrade(), COMMAND_REQ_FUTURE_TO_BANK, account,
                          BankPart(bankId, bankPassword, capitalPassword, amount));
}

bool Trade_BankToFuture(const std::string& account, const std::string& bankId, const std::string& bankPassword,
                        const std::string& capitalPassword, double amount) {
  return Bank_PushCommand(Trade_GetPolicyTrade(), COMMAND_REQ_BANK_TO_TUTURE, account,
                          BankPart(bankId, bankPassword, capitalPassword, amount));
}

void Trade_ModifyTradePassword(const std::string& oldPassword, const std::string& newPassword) {
  Bank_ModifyPassword(Trade_GetPolicyTrade(), COMMAND_REQ_MODIFY_TPW, oldPassword, newPassword);
}

void Trade_ModifyCapitalPassword(const std::string& oldPassword, const std::string& newPassword) {
  Bank_ModifyPassword(Trade_GetPolicyTrade(), COMMAND_REQ_MODIFY_MPW, oldPassword, newPassword);
}
