#include "bank_path.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "brokerlink/engine/base_ctp_trade.h"
#include "tradeapi/records.h"

namespace {

void Wipe(std::string& text) {
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

}  // namespace

CliBankPasswords::~CliBankPasswords() {
  Wipe(bank);
  Wipe(fund);
  Wipe(oldPassword);
  Wipe(newPassword);
}

int Cli_Bank(void* handle, const std::string& kind, double amount, const CliBankPasswords& passwords) {
  static const std::map<std::string, int> kCommands = {
      {"register", COMMAND_QRY_ACCOUNTREGISTER}, {"contract", COMMAND_QRY_CONTRACT_BANK},
      {"balance", COMMAND_QRY_BANK_MONEY},       {"records", COMMAND_QRY_TRANSFER_SERIAL},
      {"out", COMMAND_REQ_FUTURE_TO_BANK},       {"in", COMMAND_REQ_BANK_TO_TUTURE},
      {"login-password", COMMAND_REQ_MODIFY_TPW}, {"fund-password", COMMAND_REQ_MODIFY_MPW}};
  const auto found = kCommands.find(kind);
  if (found == kCommands.end()) {
    std::cout << "bank register|contract|balance|records|out AMOUNT|in AMOUNT|login-password|fund-password\n";
    return 1;
  }
  TradeCommand c;
  c.commandType = found->second;
  c.bank.dTradeAmount = amount;
  c.bank.strBankPassword = passwords.bank;
  c.bank.strPassword = passwords.fund;
  c.bank.strOldPassword = passwords.oldPassword;
  c.bank.strNewPassword = passwords.newPassword;
  // The handle is the address of the library's engine (the same build).
  const int result = static_cast<brokerlink::CSpreadTrade*>(handle)->SendBankCommand(c);
  std::cout << "bank " << c.commandType << ' ' << result << "\n";
  return result == -1 ? 1 : 0;
}
