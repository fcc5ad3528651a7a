#include "brokerlink/engine/bank_gateway.h"

#include <cstdlib>
#include <cstring>

#include "brokerlink/engine/base_ctp_trade.h"
#include "ctpapi/trader_fields.h"
#include "foundation/text.h"

namespace brokerlink {

namespace {

const char* const kBankSuccess = "交易成功";

std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }
template <size_t N>
std::string Field(const char (&text)[N]) {
  return Field(text, N);
}

// The shared gateway names a bank "name(account)": the name alone.
std::string BankName(const std::string& named, const std::string& account) {
  const std::string suffix = "(" + account + ")";
  if (!account.empty() && named.size() >= suffix.size() &&
      named.compare(named.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return named.substr(0, named.size() - suffix.size());
  }
  return named;
}

// A transfer's outcome: the broker's error number and text where the
// answer carries a number, else judged by its text alone.
BankResultRecord ResultOf(const TradeRspMsg& m) {
  BankResultRecord r;
  if (m.nErrorId != 0) {
    r.nErrorId = m.nErrorId;
    r.strErrorMsg = m.strMsg;
    return r;
  }
  if (m.strMsg.empty() || m.strMsg == kBankSuccess) return r;
  r.nErrorId = -1;
  r.strErrorMsg = m.strMsg;
  return r;
}

}  // namespace

BankTransferGateway::BankTransferGateway(std::unique_ptr<TradeBaseClass> inner) : m_inner(std::move(inner)) {}

BankTransferGateway::~BankTransferGateway() {
  // No call-back of the inner gateway runs once it is gone; it goes first.
  if (m_inner) m_inner->Stop();
  m_inner.reset();
}

void BankTransferGateway::Init(const TradeLoginInfo& login) { m_inner->Init(login); }
bool BankTransferGateway::StartFromConfig() { return m_inner->StartFromConfig(); }
void BankTransferGateway::Stop() { m_inner->Stop(); }
void BankTransferGateway::ClearData() { m_inner->ClearData(); }
bool BankTransferGateway::IsLogin() const { return m_inner->IsLogin(); }
void BankTransferGateway::Relogin() { m_inner->Relogin(); }
std::string BankTransferGateway::GetAccountId() const { return m_inner->GetAccountId(); }
void BankTransferGateway::SetUserName(const std::string& name) { m_inner->SetUserName(name); }
void BankTransferGateway::LoadAuthCode(const std::string& brokerName) { m_inner->LoadAuthCode(brokerName); }

void BankTransferGateway::SetCallBack(TradeMsgCallBack callBack) {
  m_callback = std::move(callBack);
  m_inner->SetCallBack([this](const TradeRspMsg* message) {
    if (message) Receive(*message);
  });
}

bool BankTransferGateway::HasRegister() const {
  std::lock_guard lock(m_lock);
  return m_hasRegister;
}

bool BankTransferGateway::HasContractBank() const {
  std::lock_guard lock(m_lock);
  return m_hasContractBank;
}

std::string BankTransferGateway::TransferDirectionText(const std::string& codeOrText) {
  if (codeOrText == "202001" || codeOrText == "银行转期货") return "银行资金转期货资金";
  if (codeOrText == "202002" || codeOrText == "期货转银行") return "期货资金转银行";
  return {};
}

int BankTransferGateway::SendCommand(const TradeCommand& command) {
  TradeCommand c = command;
  switch (c.commandType) {
    case COMMAND_QRY_CONTRACT_BANK: {
      std::lock_guard lock(m_lock);
      if (!m_hasRegister) return -1;
      c.bank.strBankId = m_bankId;
      break;
    }
    case COMMAND_QRY_BANK_MONEY:
    case COMMAND_QRY_TRANSFER_SERIAL:
    case COMMAND_REQ_FUTURE_TO_BANK:
    case COMMAND_REQ_BANK_TO_TUTURE: {
      std::lock_guard lock(m_lock);
      if (!m_hasRegister || !m_hasContractBank) return -1;
      c.bank.strBankId = m_bankId;
      if (c.commandType == COMMAND_QRY_TRANSFER_SERIAL) c.bank.strCurrencyId = m_currencyId;
      break;
    }
    case COMMAND_REQ_MODIFY_MPW: {
      std::lock_guard lock(m_lock);
      if (!m_hasRegister) return 1;
      break;
    }
    default:
      break;
  }
  const int result = m_inner->SendCommand(c);
  c.bank.ClearPasswords();
  return result;
}

void BankTransferGateway::Receive(const TradeRspMsg& m) {
  if (!m_callback) return;
  TradeRspMsg out = m;
  out.pData = out.pData2 = nullptr;
  switch (m.rspMsgType) {
    case MSG_Qry_Account: {  // the registers of the reply
      const auto* list = static_cast<const std::vector<CThostFtdcAccountregisterField>*>(m.pData);
      {
        std::lock_guard lock(m_lock);
        if (!list || list->empty()) {
          m_hasRegister = false;
          return;
        }
        const CThostFtdcAccountregisterField& r = list->back();
        const std::string bankId = Field(r.BankID);
        if (bankId != m_bankId) m_hasContractBank = false;
        m_bankId = bankId;
        m_bankAccount = Field(r.BankAccount);
        m_currencyId = Field(r.CurrencyID);
        m_hasRegister = true;
      }
      return m_callback(&out);
    }
    case MSG_Qry_Contract_Bank: {
      const auto* bank = static_cast<const CThostFtdcContractBankField*>(m.pData);
      if (!bank) return;
      BankInfoRecord info;
      {
        std::lock_guard lock(m_lock);
        info.strBankId = m_bankId;
        info.strBankAccount = m_bankAccount;
        info.strCurrencyId = m_currencyId;
        m_bankName = BankName(Str_ToInternal(Field(bank->BankName)), m_bankAccount);
        info.strBankName = m_bankName;
        m_hasContractBank = true;
      }
      out.pData = &info;
      return m_callback(&out);
    }
    case MSG_Qry_Bank_Money: {
      BankResultRecord result;
      result.dAmount = std::strtod(m.strMsg.c_str(), nullptr);
      out.pData = &result;
      return m_callback(&out);
    }
    case MSG_Qry_Bank_To_Future:
    case MSG_Qry_Future_To_Bank: {
      BankResultRecord result = ResultOf(m);
      out.pData = &result;
      return m_callback(&out);
    }
    case MSG_Qry_BF_Record: {
      std::vector<TransferSerialRecord> records;
      if (const auto* list = static_cast<const std::vector<BankTransferRecord>*>(m.pData)) {
        std::string account;
        std::string name;
        {
          std::lock_guard lock(m_lock);
          account = m_bankAccount;
          name = m_bankName;
        }
        for (const BankTransferRecord& t : *list) {
          TransferSerialRecord r;
          r.nPlateSerial = t.nSerial;
          r.strBankId = t.strBankId;
          r.strBankName = t.strBankName.empty() ? name : BankName(t.strBankName, account);
          r.strTradeTime = t.strTime;
          r.strDirection = TransferDirectionText(t.strDirection);
          r.dAmount = t.dAmount;
          r.nErrorId = t.nErrorId;
          r.strErrorMsg = t.strErrorMsg;
          r.strTradeDate = t.strDate;
          records.push_back(std::move(r));
        }
      }
      out.pData = &records;
      return m_callback(&out);
    }
    case Msg_Req_Modify_Tpw:
    case Msg_Req_Modify_Mpw: {
      BankResultRecord result;
      if (const auto* change = static_cast<const PasswordChangeResult*>(m.pData)) {
        result.nErrorId = change->nErrorId;
        result.strErrorMsg = change->strErrorMsg;
      }
      out.pData = &result;
      return m_callback(&out);
    }
    default:
      return m_callback(&m);
  }
}

int CBaseCtpTrade::SendBankCommand(const TradeCommand& command) {
  return m_gateway ? m_gateway->SendCommand(command) : -1;
}

}  // namespace brokerlink
