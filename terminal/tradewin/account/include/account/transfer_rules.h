// The bank-futures transfer page's rules without widgets: the signed-bank
// poll, the bank chosen by its display name, the checks of the bank requests
// in order, the amount's range, the refresh (records, balance, transferable
// amount, the broker's reply) and the record rows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tradeapi/records.h"

struct SignedBank {
  std::string id, name;  // the bank id and its display name (UTF-8)
};

// What the page asks of the trading core (tests record it).
struct TransferServices {
  std::function<std::string()> account;                       // the logged-in broker account
  std::function<void(const std::string& account)> qrySignedBanks;
  // The signed banks into the list; whether banks arrived since the last call.
  std::function<bool(std::vector<SignedBank>& out)> takeBanks;
  std::function<void(const std::string& account, const std::string& bankId, const std::string& currency)> qrySerial;
  std::function<std::vector<BankTransferRecord>()> serial;
  std::function<void(const std::string& account, const std::string& bankId, const std::string& bankPassword,
                     const std::string& fundPassword)>
      qryBankMoney;
  std::function<std::string()> bankMoneyText;
  std::function<std::string()> transferableText;
  std::function<void(bool bankToFuture, const std::string& account, const std::string& bankId,
                     const std::string& bankPassword, const std::string& fundPassword, double amount)>
      transfer;
  std::function<std::string()> takeReply;  // the last broker reply, taken
};
TransferServices Transfer_DefaultServices();

// The record list's eight titles.
const std::vector<std::string>& Transfer_RecordTitles();
inline constexpr const char* kTransferAmountMessage = "转账金额输入有误！请输入0.01~1000000000.00之间数值";

// The amount at the start of the text (a text that does not begin with a
// number is 0), when it lies in 0.01 to 1000000000.00 (tolerance 1e-8).
std::optional<double> Transfer_Amount(const std::string& text);

class BankTransferModel {
 public:
  explicit BankTransferModel(TransferServices services) : m_services(std::move(services)) {}

  // Opening: asks for the signed banks.
  void Open();
  // Timer 1513: the signed-bank poll. The first fresh bank is selected; after
  // ten ticks in a row without fresh banks the poll ends, with the failure
  // message (returned once) when no bank arrived at all.
  struct Poll {
    bool polling = true;
    std::optional<std::string> message;
  };
  Poll PollBanks();
  // A bank row chosen: the last bank of that display name, and its records asked for.
  void ChooseBank(const std::string& displayName);
  // The shared checks in order ("" when they pass); `full` false: only the first.
  std::string Check(bool full, const std::string& fundPassword, const std::string& bankPassword) const;
  // 查询 (8509): the balance; the message of a failed check, else "".
  std::string QueryBankMoney(const std::string& fundPassword, const std::string& bankPassword);
  // 银行转期货 / 期货转银行: the checks, the amount, the request; the message, else "".
  std::string Transfer(bool bankToFuture, const std::string& amountText, const std::string& fundPassword,
                       const std::string& bankPassword);
  // Timer 1514: the texts to show and the broker's reply (a "交易成功" asks for the records).
  struct Refresh {
    std::string transferable, bankMoney;
    std::optional<std::string> reply;
  };
  Refresh RefreshTick();
  // The record rows: the titles, then one row per transfer.
  std::vector<std::vector<std::string>> RecordRows() const;

  const std::vector<SignedBank>& Banks() const { return m_banks; }
  const std::optional<SignedBank>& Selected() const { return m_selected; }

 private:
  std::string Account() const { return m_services.account ? m_services.account() : std::string(); }
  TransferServices m_services;
  std::vector<SignedBank> m_banks;
  std::optional<SignedBank> m_selected;
  int m_idle = 0;
  bool m_polling = true;
  std::string m_currency = "CNY";
};
