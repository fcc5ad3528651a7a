/*
 * Holds the rules of bank transfers apart from any window: when a request may be sent, how long to
 * wait for the bank list and how records become table text. BankTransferModel keeps the banks, the
 * selected one and the polling state, and does its outside work through TransferServices, which
 * Transfer_DefaultServices binds to the trading functions. Open asks for the banks, repeated
 * PollBanks calls collect them, and after that the checks in front of queries and transfers can
 * pass. RefreshTick and RecordRows read what the services hold at that moment.
 */
#include "account/transfer_rules.h"

#include <cmath>
#include <cstdlib>

#include "foundation/text.h"
#include "trading/bank.h"
#include "trading/trade_init.h"
#include "trading/trade_window.h"

TransferServices Transfer_DefaultServices() {
  TransferServices s;
  s.account = [] { return Trade_GetLoginAccount(); };
  s.qrySignedBanks = [](const std::string& account) { Trade_QryAccountRegister(account); };
  // Appends to out, so the caller has to pass an empty vector. Names are converted from GBK
  // because the page shows them, and ChooseBank compares them, as UTF-8. The list is filled even
  // when it is not fresh.
  s.takeBanks = [](std::vector<SignedBank>& out) {
    std::vector<CThostFtdcContractBankField> banks;
    const bool fresh = Trade_GetBank().GetBankData(banks);
    for (const auto& b : banks) out.push_back({b.BankID, Str_GbkToUtf8(b.BankName)});
    return fresh;
  };
  s.qrySerial = [](const std::string& account, const std::string& bank, const std::string& currency) {
    Trade_QryTransferSerial(account, bank, currency);
  };
  s.serial = [] {
    std::vector<BankTransferRecord> out;
    Trade_GetBank().GetTransferSerial(out);
    return out;
  };
  // The bank password comes before the fund password here, the reverse of the order in the model's
  // own methods.
  s.qryBankMoney = [](const std::string& account, const std::string& bank, const std::string& bankPw,
                      const std::string& fundPw) { Trade_QryBankMoney(account, bank, bankPw, fundPw); };
  s.bankMoneyText = [] { return Trade_GetBank().GetBankMoneyText(); };
  s.transferableText = [] { return Trade_GetTransferableMoneyText(); };
  s.transfer = [](bool toFuture, const std::string& account, const std::string& bank, const std::string& bankPw,
                  const std::string& fundPw, double amount) {
    if (toFuture)
      Trade_BankToFuture(account, bank, bankPw, fundPw, amount);
    else
      Trade_FutureToBank(account, bank, bankPw, fundPw, amount);
  };
  s.takeReply = [] { return Trade_GetBank().TakeLastRspMsg(); };
  return s;
}

// The order has to match the cells built in RecordRows, and the number of titles the eight columns
// of the page's table.
const std::vector<std::string>& Transfer_RecordTitles() {
  static const std::vector<std::string> titles = {"流水号", "银行代码", "银行简称", "操作时间",
                                                  "操作类别", "金额", "处理状态", "处理结果"};
  return titles;
}

// Text without a number, such as an empty one, and infinite or NaN values become 0 and fail the
// range test.
std::optional<double> Transfer_Amount(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(v)) v = 0;
  constexpr double kTolerance = 1e-8;
  // The tolerance lets an amount typed as 0.01 pass despite binary rounding, while 0.009 is
  // refused. Near 1000000000 it is smaller than the gap between two doubles, so the upper limit
  // stays exact.
  if (v < 0.01 - kTolerance || v > 1000000000.00 + kTolerance) return std::nullopt;
  return v;
}

void BankTransferModel::Open() {
  if (m_services.qrySignedBanks) m_services.qrySignedBanks(Account());
}

// Only a fresh, non-empty list resets the idle count. Nine idle ticks raise it to 9, and the tenth
// finds it above 8 and ends polling for good.
BankTransferModel::Poll BankTransferModel::PollBanks() {
  Poll out;
  if (!m_polling) {
    out.polling = false;
    return out;
  }
  // Cleared first because the service may append. m_selected is a copy, not a pointer into this
  // list, and so outlives the clearing.
  m_banks.clear();
  const bool fresh = m_services.takeBanks && m_services.takeBanks(m_banks);
  if (fresh && !m_banks.empty()) {
    m_selected = m_banks.front();
    m_idle = 0;
    return out;
  }
  if (m_idle > 8) {
    m_polling = false;
    m_idle = 0;
    out.polling = false;
    // Running out of idle ticks is the normal end as well, so the message is set only if no bank
    // is known.
    if (m_banks.empty()) out.message = "查询签约银行失败,请咨询期货公司.";
    return out;
  }
  ++m_idle;
  return out;
}

// A name that matches nothing leaves the selection alone, and the records of the bank selected
// earlier are queried again. With no selection nothing is sent.
void BankTransferModel::ChooseBank(const std::string& displayName) {
  for (const SignedBank& b : m_banks)
    if (b.name == displayName) m_selected = b;  // the last of that name
  if (m_selected && m_services.qrySerial) m_services.qrySerial(Account(), m_selected->id, m_currency);
}

// Returns the first objection or an empty text. With both passwords missing, the fund password is
// asked for first.
std::string BankTransferModel::Check(bool full, const std::string& fundPassword, const std::string& bankPassword) const {
  if (m_banks.empty()) return "未签约银行";
  if (!full) return {};
  if (!m_selected || m_selected->name.empty()) return "请先选择银行";
  if (fundPassword.empty()) return "请输入资金账号密码";
  if (bankPassword.empty()) return "请输入银行密码";
  return {};
}

std::string BankTransferModel::QueryBankMoney(const std::string& fundPassword, const std::string& bankPassword) {
  if (std::string problem = Check(true, fundPassword, bankPassword); !problem.empty()) return problem;
  // m_selected may be dereferenced only because the full check above has passed.
  if (m_services.qryBankMoney) m_services.qryBankMoney(Account(), m_selected->id, bankPassword, fundPassword);
  return {};
}

std::string BankTransferModel::Transfer(bool bankToFuture, const std::string& amountText,
                                        const std::string& fundPassword, const std::string& bankPassword) {
  if (std::string problem = Check(true, fundPassword, bankPassword); !problem.empty()) return problem;
  // The amount is tested last, so a missing bank or password is reported before a bad amount.
  const std::optional<double> amount = Transfer_Amount(amountText);
  if (!amount) return kTransferAmountMessage;
  if (m_services.transfer)
    m_services.transfer(bankToFuture, Account(), m_selected->id, bankPassword, fundPassword, *amount);
  return {};
}

BankTransferModel::Refresh BankTransferModel::RefreshTick() {
  Refresh out;
  out.transferable = m_services.transferableText ? m_services.transferableText() : std::string();
  out.bankMoney = m_services.bankMoneyText ? m_services.bankMoneyText() : std::string();
  const std::string reply = m_services.takeReply ? m_services.takeReply() : std::string();
  if (!reply.empty()) {
    out.reply = reply;
    // Only this exact text triggers a new record query; other replies are just passed on. The new
    // records come through the serial service on a later call.
    if (reply == "交易成功" && m_selected && m_services.qrySerial)
      m_services.qrySerial(Account(), m_selected->id, m_currency);
  }
  return out;
}

std::vector<std::vector<std::string>> BankTransferModel::RecordRows() const {
  // The titles come first, so the result is never empty and callers may use front().
  std::vector<std::vector<std::string>> rows{Transfer_RecordTitles()};
  for (const BankTransferRecord& r : m_services.serial ? m_services.serial() : std::vector<BankTransferRecord>{})
    rows.push_back({Str_FromInt(r.nSerial), r.strBankId, r.strBankName, r.strTime, r.strDirection,
                    Str_Format("%.2f", r.dAmount), Str_FromInt(r.nErrorId), r.strErrorMsg});
  return rows;
}
