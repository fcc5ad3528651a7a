// The library's bank-futures side of its CTP gateway: a gateway that wraps
// the CTP gateway, keeps the account's bank register and contracted bank,
// fills the bank commands from them and hands the answers to the engine as
// the library's records. Every other command and message passes unchanged.
//
// Commands (TradeCommand::commandType; the passwords and the amount come in
// its bank part and are never logged):
//   13 the bank register (every register of the investor);
//   14 the contracted bank of the register: nothing sent before a register;
//   15 the bank balance, 16 the transfer records, 17 futures to bank,
//      18 bank to futures: -1 and nothing sent before the register and the
//      contracted bank are known;
//   20 the login password; 21 the fund password: 1 before a register.
// Messages (pData valid during the call only):
//   29 no register (the register kept as it was); 30 a register came;
//   31 BankInfoRecord; 32 (balance), 33 (bank to futures), 34 (futures to
//   bank), 36, 37 (password changes) BankResultRecord; 35 the whole list of
//   TransferSerialRecord of the reply.
// The shared CTP gateway hands a transfer's and a balance notice's outcome
// over as its text: error number 0 goes with "交易成功" and an empty text,
// -1 with any other text; a balance question the front refuses comes as
// message 28 with the front's text.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gateways/tradebase.h"
#include "tradeapi/records.h"

namespace brokerlink {

struct BankInfoRecord {
  std::string strBankId;
  std::string strBankName;
  std::string strBankAccount;
  std::string strCurrencyId;
};

struct BankResultRecord {
  double dAmount = 0;  // the bank balance of message 32, else 0
  int nErrorId = 0;
  std::string strErrorMsg;
};

struct TransferSerialRecord {
  int nPlateSerial = 0;
  std::string strBankId;
  std::string strBankName;
  std::string strTradeTime;
  std::string strDirection;  // "银行资金转期货资金", "期货资金转银行" or ""
  double dAmount = 0;
  int nErrorId = 0;
  std::string strErrorMsg;
  std::string strTradeDate;
};

class BankTransferGateway final : public TradeBaseClass {
 public:
  explicit BankTransferGateway(std::unique_ptr<TradeBaseClass> inner);
  ~BankTransferGateway() override;

  void Init(const TradeLoginInfo& login) override;
  bool StartFromConfig() override;
  void Stop() override;
  void ClearData() override;
  int SendCommand(const TradeCommand& command) override;
  void SetCallBack(TradeMsgCallBack callBack) override;
  bool IsLogin() const override;
  void Relogin() override;
  std::string GetAccountId() const override;
  void SetUserName(const std::string& name) override;
  void LoadAuthCode(const std::string& brokerName) override;

  // The flags the bank commands wait for.
  bool HasRegister() const;
  bool HasContractBank() const;

  // The library's direction text of a transfer: "银行资金转期货资金" bank to
  // futures ("202001"), "期货资金转银行" futures to bank ("202002"), else "";
  // from the trade code or the shared gateway's text of it.
  static std::string TransferDirectionText(const std::string& codeOrText);

 private:
  void Receive(const TradeRspMsg& message);

  std::unique_ptr<TradeBaseClass> m_inner;
  TradeMsgCallBack m_callback;  // set before Init, read on the gateway's thread

  mutable std::mutex m_lock;
  bool m_hasRegister = false;
  std::string m_bankId;
  std::string m_bankAccount;
  std::string m_currencyId;
  bool m_hasContractBank = false;
  std::string m_bankName;
};

}  // namespace brokerlink
