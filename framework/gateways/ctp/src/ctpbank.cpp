// CTPTraderSpi: bank accounts and contract banks, bank balances, transfers
// between bank and futures account, the day's transfer serials, and changes
// of the login and the capital password. Passwords go into the request
// records only, which are wiped once sent; no log line names one.
#include <cstring>
#include <string>

#include "ctpfields.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "gateways/ctp/ctp_trader_spi.h"

using ctpfields::Copy;
using ctpfields::InfoText;
using ctpfields::IsError;
using ctpfields::Text;
using ctpfields::Wipe;

namespace {

const char* const kTradeCodeBalance = "204002";
const char* const kTradeCodeBankToFuture = "202001";
const char* const kTradeCodeFutureToBank = "202002";

std::string TransferDirection(const std::string& tradeCode) {
  if (tradeCode == kTradeCodeBankToFuture) return "银行转期货";
  if (tradeCode == kTradeCodeFutureToBank) return "期货转银行";
  return "";
}

}  // namespace

bool CTPTraderSpi::FindBankAccount(const std::string& bankId, CThostFtdcAccountregisterField& out) const {
  std::lock_guard lock(m_bankLock);
  const auto it = m_bank_account_map.find(bankId);
  if (it == m_bank_account_map.end()) return false;
  out = it->second;
  return true;
}

template <class Request>
void CTPTraderSpi::FillBankRequest(Request& req, const CThostFtdcAccountregisterField& bank, const TradeCommand& c,
                                   const char* tradeCode) const {
  Copy(req.TradeCode, tradeCode);
  Copy(req.BankID, Text(bank.BankID));
  Copy(req.BankBranchID, Text(bank.BankBranchID));
  Copy(req.BankAccount, Text(bank.BankAccount));
  Copy(req.BrokerBranchID, Text(bank.BrokerBranchID));
  Copy(req.AccountID, Text(bank.AccountID));
  Copy(req.CurrencyID, Text(bank.CurrencyID));
  Copy(req.BrokerID, m_values.broker);
  Copy(req.UserID, m_values.investor);
  Copy(req.BankPassWord, c.bank.strBankPassword);
  Copy(req.Password, c.bank.strPassword);
  req.SecuPwdFlag = '1';
}

void CTPTraderSpi::BankCommand(const TradeCommand& c) {
  const char* fn = "CTPTraderSpi::BankCommand";
  const std::string& bankId = c.bank.strBankId;
  int ret = -1;
  switch (c.commandType) {
    case COMMAND_QRY_ACCOUNTREGISTER: {
      {
        std::lock_guard lock(m_bankLock);
        m_bank_accounts.clear();
        m_bank_account_map.clear();
      }
      CThostFtdcQryAccountregisterField req{};
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryAccountregister(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_CONTRACT_BANK: {
      CThostFtdcQryContractBankField req{};
      Copy(req.BrokerID, m_values.broker);
      Copy(req.BankID, bankId);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryContractBank(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_TRANSFER_SERIAL: {
      {
        std::lock_guard lock(m_bankLock);
        m_transfer_records.clear();
      }
      CThostFtdcQryTransferSerialField req{};
      Copy(req.BrokerID, m_values.broker);
      Copy(req.AccountID, m_values.investor);
      Copy(req.BankID, bankId);
      Copy(req.CurrencyID, c.bank.strCurrencyId);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQryTransferSerial(&req, NextRequestId()); });
      break;
    }
    case COMMAND_QRY_BANK_MONEY:
    case COMMAND_REQ_FUTURE_TO_BANK:
    case COMMAND_REQ_BANK_TO_TUTURE: {
      CThostFtdcAccountregisterField bank{};
      if (!FindBankAccount(bankId, bank)) {
        Log_Default(fn, "银行没有签约信息,不发送 命令=%d BankID=%s", c.commandType, bankId.c_str());
        return;
      }
      if (c.commandType == COMMAND_QRY_BANK_MONEY) {
        CThostFtdcReqQueryAccountField req{};
        FillBankRequest(req, bank, c, kTradeCodeBalance);
        const int id = NextRequestId();
        req.RequestID = id;
        ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqQueryBankAccountMoneyByFuture(&req, id); });
        Wipe(req.BankPassWord);
        Wipe(req.Password);
        break;
      }
      const bool toFuture = c.commandType == COMMAND_REQ_BANK_TO_TUTURE;
      CThostFtdcReqTransferField req{};
      FillBankRequest(req, bank, c, toFuture ? kTradeCodeBankToFuture : kTradeCodeFutureToBank);
      req.TradeAmount = c.bank.dTradeAmount;
      // The record carries the next id, the request goes out with the one after.
      const int base = m_trader_request_id.fetch_add(2);
      req.RequestID = base + 1;
      ret = WithApi([&](CThostFtdcTraderApi& api) {
        return toFuture ? api.ReqFromBankToFutureByFuture(&req, base + 2) : api.ReqFromFutureToBankByFuture(&req, base + 2);
      });
      Wipe(req.BankPassWord);
      Wipe(req.Password);
      Log_Default(fn, "%s BankID=%s 金额=%.2f 返回=%d", toFuture ? "银行转期货" : "期货转银行", bankId.c_str(),
                  c.bank.dTradeAmount, ret);
      return;
    }
    case COMMAND_REQ_MODIFY_TPW: {
      CThostFtdcUserPasswordUpdateField req{};
      Copy(req.BrokerID, m_values.broker);
      Copy(req.UserID, m_values.investor);
      Copy(req.OldPassword, c.bank.strOldPassword);
      Copy(req.NewPassword, c.bank.strNewPassword);
      ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqUserPasswordUpdate(&req, NextRequestId()); });
      Wipe(req.OldPassword);
      Wipe(req.NewPassword);
      break;
    }
    case COMMAND_REQ_MODIFY_MPW: {
      CThostFtdcTradingAccountPasswordUpdateField req{};
      Copy(req.BrokerID, m_values.broker);
      Copy(req.AccountID, m_values.investor);
      Copy(req.OldPassword, c.bank.strOldPassword);
      Copy(req.NewPassword, c.bank.strNewPassword);
      {
        std::lock_guard lock(m_bankLock);
        Copy(req.CurrencyID, Text(m_last_account_register.CurrencyID));
      }
      ret = WithApi(
          [&](CThostFtdcTraderApi& api) { return api.ReqTradingAccountPasswordUpdate(&req, NextRequestId()); });
      Wipe(req.OldPassword);
      Wipe(req.NewPassword);
      break;
    }
    default:
      return;
  }
  Log_Default(fn, "银期和密码命令=%d BankID=%s 返回=%d", c.commandType, bankId.c_str(), ret);
}

// ---- Answers ---------------------------------------------------------------------------

void CTPTraderSpi::OnRspQryAccountregister(CThostFtdcAccountregisterField* p, CThostFtdcRspInfoField* pRspInfo, int,
                                           bool bIsLast) {
  if (!p) {
    TradeRspMsg msg = NewMsg(MSG_Unbound_Bank);
    msg.strMsg = "无可用的银行信息!";
    Deliver(msg);
    return;
  }
  std::vector<CThostFtdcAccountregisterField> accounts;
  {
    std::lock_guard lock(m_bankLock);
    if (!IsError(pRspInfo)) {
      m_bank_accounts.push_back(*p);
      m_bank_account_map[Text(p->BankID)] = *p;
    }
    if (!bIsLast) return;
    m_last_account_register = *p;
    accounts = m_bank_accounts;
  }
  Log_Default("CTPTraderSpi::OnRspQryAccountregister", "签约银行数=%zu", accounts.size());
  TradeRspMsg msg = NewMsg(MSG_Qry_Account);
  msg.pData = &accounts;
  msg.bIsLast = true;
  Deliver(msg);
}

void CTPTraderSpi::OnRspQryContractBank(CThostFtdcContractBankField* p, CThostFtdcRspInfoField* pRspInfo, int,
                                        bool bIsLast) {
  if (!bIsLast || IsError(pRspInfo) || !p) return;
  CThostFtdcContractBankField bank = *p;
  CThostFtdcAccountregisterField account{};
  FindBankAccount(Text(p->BankID), account);
  // GBK name, ASCII account: the joined bytes stay GBK.
  Copy(bank.BankName, Text(p->BankName) + "(" + Text(account.BankAccount) + ")");
  {
    std::lock_guard lock(m_bankLock);
    m_contract_banks[Text(bank.BankID)] = bank;
  }
  CThostFtdcContractBankField delivered = bank;
  Copy(delivered.BankBrchID, Text(account.CurrencyID));
  TradeRspMsg msg = NewMsg(MSG_Qry_Contract_Bank);
  msg.pData = &delivered;
  msg.bIsLast = true;
  Deliver(msg);
}

void CTPTraderSpi::OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* p) {
  if (!p) return;
  const std::string text = Str_ToInternal(Text(p->ErrorMsg));
  TradeRspMsg msg;
  if (text == "交易成功") {
    msg = NewMsg(MSG_Qry_Bank_Money);
    msg.strMsg = Str_Format("%.4f", p->BankFetchAmount);
  } else {
    msg = NewMsg(MSG_UNKNOW_MSG);
    msg.strMsg = text;
  }
  Deliver(msg);
}

void CTPTraderSpi::OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField*, CThostFtdcRspInfoField* pRspInfo) {
  if (!pRspInfo) return;
  TradeRspMsg msg = NewMsg(MSG_UNKNOW_MSG);
  msg.strMsg = InfoText(pRspInfo);
  Deliver(msg);
}

void CTPTraderSpi::OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField*, CThostFtdcRspInfoField* pRspInfo, int,
                                                 bool) {
  if (!pRspInfo) return;
  TradeRspMsg msg = NewMsg(MSG_Qry_Bank_To_Future);
  msg.strMsg = InfoText(pRspInfo);
  msg.nErrorId = pRspInfo->ErrorID;
  Deliver(msg);
}

void CTPTraderSpi::OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* p) {
  if (!p) return;
  TradeRspMsg msg = NewMsg(MSG_Qry_Bank_To_Future);
  msg.strMsg = Str_ToInternal(Text(p->ErrorMsg));
  msg.nErrorId = p->ErrorID;
  Deliver(msg);
}

void CTPTraderSpi::OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField*, CThostFtdcRspInfoField* pRspInfo, int,
                                                 bool) {
  if (!pRspInfo) return;
  TradeRspMsg msg = NewMsg(MSG_Qry_Future_To_Bank);
  msg.strMsg = InfoText(pRspInfo);
  msg.nErrorId = pRspInfo->ErrorID;
  Deliver(msg);
}

void CTPTraderSpi::OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* p) {
  if (!p) return;
  TradeRspMsg msg = NewMsg(MSG_Qry_Future_To_Bank);
  msg.strMsg = Str_ToInternal(Text(p->ErrorMsg));
  msg.nErrorId = p->ErrorID;
  Deliver(msg);
}

void CTPTraderSpi::OnRspQryTransferSerial(CThostFtdcTransferSerialField* p, CThostFtdcRspInfoField* pRspInfo, int,
                                          bool bIsLast) {
  if (IsError(pRspInfo) || !p) return;
  BankTransferRecord r;
  r.nSerial = p->PlateSerial;
  r.strBankId = Text(p->BankID);
  r.strTime = Text(p->TradeTime);
  r.strDirection = TransferDirection(Text(p->TradeCode));
  r.dAmount = p->TradeAmount;
  r.nErrorId = p->ErrorID;
  r.strErrorMsg = Str_ToInternal(Text(p->ErrorMsg));
  r.strDate = Text(p->TradeDate);
  std::vector<BankTransferRecord> records;
  {
    std::lock_guard lock(m_bankLock);
    const auto bank = m_contract_banks.find(r.strBankId);
    if (bank != m_contract_banks.end()) r.strBankName = Str_ToInternal(Text(bank->second.BankName));
    m_transfer_records.push_back(std::move(r));
    if (!bIsLast) return;
    records = m_transfer_records;
  }
  TradeRspMsg msg = NewMsg(MSG_Qry_BF_Record);
  msg.pData = &records;
  msg.bIsLast = true;
  Deliver(msg);
}

void CTPTraderSpi::DeliverPasswordResult(int msgType, const CThostFtdcRspInfoField& info, const char* success) {
  PasswordChangeResult result;
  result.nErrorId = info.ErrorID;
  result.strErrorMsg = InfoText(&info);
  TradeRspMsg msg = NewMsg(msgType);
  msg.strMsg = info.ErrorID != 0 ? result.strErrorMsg : success;
  msg.pData = &result;
  Log_Default("CTPTraderSpi::DeliverPasswordResult", "密码修改 消息=%d 错误=%d %s", msgType, info.ErrorID,
              msg.strMsg.c_str());
  Deliver(msg);
}

void CTPTraderSpi::OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField*, CThostFtdcRspInfoField* pRspInfo, int,
                                           bool bIsLast) {
  if (bIsLast && pRspInfo) DeliverPasswordResult(Msg_Req_Modify_Tpw, *pRspInfo, "交易密码修改成功!");
}

void CTPTraderSpi::OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField*,
                                                     CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  if (bIsLast && pRspInfo) DeliverPasswordResult(Msg_Req_Modify_Mpw, *pRspInfo, "资金密码修改成功!");
}
