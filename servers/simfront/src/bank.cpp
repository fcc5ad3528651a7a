// simfront's bank side: registered bank accounts, contract banks, bank
// balances, transfers between bank and futures account with their serials,
// and changes of the login and the capital password.
//
// A request the front refuses (not logged in, another investor, a bank that
// is not registered, a wrong password, a bad amount) is answered through its
// own OnRsp call-back with the error and, for balance questions and
// transfers, an OnErrRtn notice; what reaches the bank is answered with an
// OnRtn notice on the private topic, successful or not ("交易成功" / the
// bank's error), and a transfer joins the day's serials either way.
#include <algorithm>

#include "engine.h"
#include "engine_records.h"

namespace simfront {
namespace {

const char* const kBankSuccess = "交易成功";
// A request's TradeCode has to match the code for its kind, or it is refused with kBadField.
const char* const kTradeCodeBalance = "204002";
const char* const kTradeCodeBankToFuture = "202001";
const char* const kTradeCodeFutureToBank = "202002";

Json::Value Registration(const AccountConfig& cfg, const BankRegistration& b, const std::string& day) {
  Json::Value r(Json::objectValue);
  r["TradeDay"] = day;
  r["BankID"] = b.bankId;
  r["BankBranchID"] = b.bankBranchId;
  r["BankAccount"] = b.bankAccount;
  r["BrokerID"] = cfg.broker;
  r["BrokerBranchID"] = b.brokerBranchId;
  r["AccountID"] = cfg.user;
  r["IdCardType"] = "1";
  r["IdentifiedCardNo"] = cfg.idCard;
  // A registration without a customer name of its own takes the account's.
  r["CustomerName"] = b.customerName.empty() ? cfg.name : b.customerName;
  r["CurrencyID"] = b.currency;
  r["OpenOrDestroy"] = "1";
  r["RegDate"] = cfg.openDate;
  r["CustType"] = "0";
  r["BankAccType"] = "1";
  return r;
}

// The request record as the answers carry it: every password blanked.
Json::Value Echo(const Json::Value& request) {
  Json::Value r = request;
  // Only fields the request has are blanked, so the answer gains none that were not sent.
  for (const char* key : {"BankPassWord", "Password"})
    if (r.isMember(key)) r[key] = "";
  return r;
}

}  // namespace

// Handles all bank requests, told apart by name. The three queries answer and return early; what
// is left passes the front's checks and then either reports the balance or moves money.
void Engine::BankRequest(Session& s, const Request& r) {
  const std::string name = r.name.substr(3);  // without "Req"
  const std::string cb = "OnRsp" + name;
  // Has to come before s.account is dereferenced below.
  if (!s.loggedIn) return Reply(s.conn, cb, r.id, true, nullptr, err::kNotLoggedIn);
  Account& a = *s.account;
  const Json::Value& f = r.f;
  const std::string broker = Member(f, "BrokerID"), accountId = Member(f, "AccountID");
  // An empty broker or account counts as the caller's own; only a different one is refused.
  if ((!broker.empty() && broker != a.cfg.broker) || (!accountId.empty() && accountId != a.cfg.user))
    return Reply(s.conn, cb, r.id, true, nullptr, err::kWrongInvestor);
  const std::string bankId = Member(f, "BankID");

  if (name == "QryAccountregister") {
    std::vector<Json::Value> out;
    // An empty BankID matches every bank, here and in the other two queries.
    for (const auto& b : a.cfg.banks)
      if (bankId.empty() || b.bankId == bankId) out.push_back(Registration(a.cfg, b, m_tradingDay));
    return ReplySeries(s.conn, cb, r.id, out);
  }
  if (name == "QryContractBank") {
    const std::string branch = Member(f, "BankBrchID");
    std::vector<Json::Value> out;
    for (const auto& b : m_data.contractBanks) {
      if (b.broker != a.cfg.broker || (!bankId.empty() && b.bankId != bankId) ||
          (!branch.empty() && b.branchId != branch))
        continue;
      Json::Value rec(Json::objectValue);
      rec["BrokerID"] = b.broker;
      rec["BankID"] = b.bankId;
      rec["BankBrchID"] = b.branchId;
      rec["BankName"] = b.name;
      out.push_back(rec);
    }
    return ReplySeries(s.conn, cb, r.id, out);
  }
  if (name == "QryTransferSerial") {
    const std::string currency = Member(f, "CurrencyID");
    std::vector<Json::Value> out;
    // Failed transfers are listed too, with their error in ErrorID.
    for (const auto& t : a.transfers)
      if ((bankId.empty() || t["BankID"].asString() == bankId) &&
          (currency.empty() || t["CurrencyID"].asString() == currency))
        out.push_back(t);
    return ReplySeries(s.conn, cb, r.id, out);
  }

  // Balance questions and transfers: checked by the front, then done by the bank.
  const bool balance = name == "QueryBankAccountMoneyByFuture";
  // A name that is neither of these two is handled as a transfer from the futures account to the
  // bank.
  const bool toFuture = name == "FromBankToFutureByFuture";
  const std::string errRtn = balance    ? "OnErrRtnQueryBankBalanceByFuture"
                             : toFuture ? "OnErrRtnBankToFutureByFuture"
                                        : "OnErrRtnFutureToBankByFuture";
  const std::string tradeCode = balance ? kTradeCodeBalance : toFuture ? kTradeCodeBankToFuture : kTradeCodeFutureToBank;
  const double amount = DoubleMember(f, "TradeAmount");
  // Points into the account's own configuration, so the balance changes below last beyond this
  // request. Both bank and account number must match.
  BankRegistration* bank = nullptr;
  for (auto& b : a.cfg.banks)
    if (b.bankId == bankId && b.bankAccount == Member(f, "BankAccount")) bank = &b;
  int refusal = 0;
  // The first check that fails decides the error, and the one for a missing bank must precede the
  // password check, which reads through the pointer. Written as !(amount > 0), the test refuses
  // NaN along with zero and negative amounts.
  if (Member(f, "TradeCode") != tradeCode || (!balance && !(amount > 0)))
    refusal = err::kBadField;
  else if (!bank)
    refusal = err::kBankNotRegistered;
  else if (Member(f, "BankPassWord") != bank->password)
    refusal = err::kBankPasswordWrong;
  else if (Member(f, "Password") != a.FundPassword())
    refusal = err::kFundPasswordWrong;
  // A refusal ends here: no money moves, no serial is used and nothing joins the transfers.
  if (refusal) {
    const Json::Value echo = Echo(f);
    Reply(s.conn, cb, r.id, true, &echo, refusal);
    Json::Value info;
    info["ErrorID"] = refusal;
    info["ErrorMsg"] = err::Text(refusal);
    Publish(a, errRtn, echo, &info);
    return;
  }

  // Taken once, so the stored serial and the notice carry the same time.
  const std::string date = Date(), time = Time();
  if (balance) {
    Json::Value n(Json::objectValue);
    for (const char* key : {"TradeCode", "BankID", "BankBranchID", "BrokerID", "BrokerBranchID", "BankAccount",
                            "AccountID", "UserID", "CurrencyID"})
      n[key] = f[key];
    n["TradeDate"] = date;
    n["TradeTime"] = time;
    n["TradingDay"] = m_tradingDay;
    n["SessionID"] = s.sessionId;
    n["CustomerName"] = bank->customerName;
    n["RequestID"] = IntMember(f, "RequestID");
    // Both figures are the full balance; no part of it is held back.
    n["BankUseAmount"] = bank->balance;
    n["BankFetchAmount"] = bank->balance;
    n["ErrorID"] = 0;
    n["ErrorMsg"] = kBankSuccess;
    Publish(a, "OnRtnQueryBankBalanceByFuture", n);
    return;
  }

  int error = 0;
  // The tolerance keeps rounding from refusing a transfer of the whole balance: 0.3 - 0.1 leaves
  // slightly less than 0.2 in a double.
  if (toFuture && bank->balance + kPriceEpsilon < amount) error = err::kBankNoMoney;
  if (!toFuture && AccountRecord(a)["WithdrawQuota"].asDouble() + kPriceEpsilon < amount) error = err::kWithdrawTooMuch;
  // Either both sides change or neither does. Moving 500 from a bank balance of 2000 leaves 1500
  // there and adds 500 to deposit; the other way adds to withdraw and leaves deposit alone.
  if (!error && toFuture) {
    bank->balance -= amount;
    a.deposit += amount;
  } else if (!error) {
    a.withdraw += amount;
    bank->balance += amount;
  }
  // A transfer the bank turns down uses up a number as well. Serial 7 gives 7 as PlateSerial and
  // FutureSerial, and "900007" as BankSerial.
  const int serial = m_nextPlateSerial++;
  const std::string text = error ? err::Text(error) : kBankSuccess;

  Json::Value t(Json::objectValue);
  t["PlateSerial"] = serial;
  t["TradeDate"] = date;
  t["TradingDay"] = m_tradingDay;
  t["TradeTime"] = time;
  t["TradeCode"] = tradeCode;
  t["SessionID"] = s.sessionId;
  // The bank fields of the stored record come from the registration, while the notice below
  // repeats those of the request.
  t["BankID"] = bank->bankId;
  t["BankBranchID"] = bank->bankBranchId;
  t["BankAccType"] = "1";
  t["BankAccount"] = bank->bankAccount;
  t["BankSerial"] = std::to_string(900000 + serial);
  t["BrokerID"] = a.cfg.broker;
  t["BrokerBranchID"] = bank->brokerBranchId;
  t["AccountID"] = a.cfg.user;
  t["InvestorID"] = a.cfg.user;
  t["FutureSerial"] = serial;
  t["CurrencyID"] = bank->currency;
  t["TradeAmount"] = amount;
  t["CustFee"] = 0.0;
  t["BrokerFee"] = 0.0;
  t["AvailabilityFlag"] = "1";
  t["ErrorID"] = error;
  t["ErrorMsg"] = text;
  // This list is what QryTransferSerial answers from.
  a.transfers.push_back(t);

  Json::Value n(Json::objectValue);
  // Copying named fields keeps the passwords out of the notice. A field the request lacks becomes
  // a JSON null, as f is const and gains no members.
  for (const char* key : {"TradeCode", "BankID", "BankBranchID", "BrokerID", "BrokerBranchID", "BankAccount",
                          "AccountID", "UserID", "CurrencyID", "TradeAmount"})
    n[key] = f[key];
  n["TradeDate"] = date;
  n["TradeTime"] = time;
  n["TradingDay"] = m_tradingDay;
  n["PlateSerial"] = serial;
  n["FutureSerial"] = serial;
  n["BankSerial"] = t["BankSerial"];
  n["SessionID"] = s.sessionId;
  n["CustomerName"] = bank->customerName;
  n["FutureFetchAmount"] = amount;
  n["RequestID"] = IntMember(f, "RequestID");
  n["TransferStatus"] = "0";
  n["ErrorID"] = error;
  n["ErrorMsg"] = text;
  Publish(a, toFuture ? "OnRtnFromBankToFutureByFuture" : "OnRtnFromFutureToBankByFuture", n);
}

// Serves both the login and the capital password; the request name decides which identifying field
// is read and which password is replaced.
void Engine::ChangePassword(Session& s, const Request& r) {
  const std::string cb = "OnRsp" + r.name.substr(3);
  const bool login = r.name == "ReqUserPasswordUpdate";
  const Json::Value& f = r.f;
  // Built before the checks, so refusals carry it as well; neither password is put in.
  Json::Value record(Json::objectValue);
  record["BrokerID"] = Member(f, "BrokerID");
  if (login)
    record["UserID"] = Member(f, "UserID");
  else {
    record["AccountID"] = Member(f, "AccountID");
    record["CurrencyID"] = Member(f, "CurrencyID");
  }
  if (!s.loggedIn) return Reply(s.conn, cb, r.id, true, &record, err::kNotLoggedIn);
  Account& a = *s.account;
  const std::string who = Member(f, login ? "UserID" : "AccountID");
  // Stricter than BankRequest: an empty broker or user is refused here too.
  if (Member(f, "BrokerID") != a.cfg.broker || who != a.cfg.user)
    return Reply(s.conn, cb, r.id, true, &record, err::kWrongInvestor);
  const std::string current = login ? a.cfg.password : a.FundPassword();
  const std::string next = Member(f, "NewPassword");
  // Checked before the new password, so a request with both wrong gets the error for the old one.
  if (Member(f, "OldPassword") != current) return Reply(s.conn, cb, r.id, true, &record, err::kOldPasswordWrong);
  // Accepts 1 to 40 bytes; the size counts bytes, not characters.
  if (next.empty() || next.size() > 40) return Reply(s.conn, cb, r.id, true, &record, err::kNewPasswordInvalid);
  (login ? a.cfg.password : a.cfg.fundPassword) = next;
  Reply(s.conn, cb, r.id, true, &record, 0);
}

}  // namespace simfront
