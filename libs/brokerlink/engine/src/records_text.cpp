/*
 * Turns numbers, codes and account figures into the display strings of the API records, and takes
 * apart or tidies text that comes in. The functions keep no state beyond constant tables, so they
 * can be called in any order.
 */
#include "brokerlink/engine/records_text.h"

#include "foundation/text.h"
#include "tradeapi/records.h"

namespace brokerlink {

// The code is the index into the table, so the order of the texts is fixed and the bound 8 must
// move with the table's length.
std::string TradeErrorText(int code) {
  static const char* const kTexts[] = {
      "没错误",
      "没有登陆到交易服务器",
      "非交易日,不允许交易",
      "非交易时间,不允许交易",
      "没有套利交易合约,请确认",
      "下单量错误,请确认!",
      "撤单报单号为空",
      "没有足够的可平仓量",
      "不正确的价格,价格等于或小于0",
  };
  if (code < 0 || code > 8) return "错误ID不存在,请确认输入错误ID!";
  return kTexts[code];
}

// Indexed by direction code, 0 to 4; anything else gives an empty text.
std::string DirectionText(int direction) {
  static const char* const kTexts[] = {"无操作", "开空", "平空", "开多", "平多"};
  if (direction < 0 || direction > 4) return {};
  return kTexts[direction];
}

// Two decimals, so 3.14159 shows as 3.14 and finer price steps are rounded away.
std::string PriceText(double value) { return Str_Format("%.2f", value); }
std::string IntText(int value) { return Str_Format("%d", value); }

// The sums use the raw amounts and are rounded only when formatted. With 1000 before, 200
// deposited and 100 withdrawn, static equity is 1100; a close profit of 50, a position profit of
// -20 and a commission of 5 make dynamic equity 1125.
BrokerlinkApi::FutureAccountType AccountRecord(const TradeAccountInfo& a, const std::string& companyName) {
  BrokerlinkApi::FutureAccountType r;
  const double staticEquity = a.PreBalance + a.Deposit - a.Withdraw;
  r.strAccountId = a.AccountID;
  r.strAvailable = PriceText(a.Available);
  r.strPreBalance = PriceText(a.PreBalance);
  r.strStaticEquity = PriceText(staticEquity);
  r.strDynamicEquity = PriceText(staticEquity + a.CloseProfit + a.PositionProfit - a.Commission);
  r.strTotalProfit = PriceText(a.CloseProfit + a.PositionProfit);
  r.strCloseProfit = PriceText(a.CloseProfit);
  r.strPositionProfit = PriceText(a.PositionProfit);
  r.strCurrMargin = PriceText(a.CurrMargin);
  r.strCommission = PriceText(a.Commission);
  r.strDeposit = PriceText(a.Deposit);
  r.strWithdraw = PriceText(a.Withdraw);
  r.strCompanyName = companyName;
  r.strStatus = "在线";
  return r;
}

// Drops one kind of prefix and splits the rest at "&", so "SPD a&b" gives a and b. The result
// tells whether there are two or three legs. Pieces are appended and the whole list is counted, so
// it must be empty on entry.
bool SplitSpreadName(const std::string& name, std::vector<std::string>& list) {
  std::string text = name;
  if (text.find("SPD") != std::string::npos) {
    Str_ReplaceAllInPlace(text, "SPD ", "");
  } else if (text.find("SP ") != std::string::npos) {
    Str_ReplaceAllInPlace(text, "SP ", "");
  } else if (text.find("IPS") != std::string::npos) {
    Str_ReplaceAllInPlace(text, "IPS ", "");
  } else if (text.find("SPC") != std::string::npos) {
    Str_ReplaceAllInPlace(text, "SPC ", "");
  }
  // Every piece counts, empty ones too, and the last one whether or not the
  // text ends with "&".
  size_t start = 0;
  for (;;) {
    const size_t at = text.find('&', start);
    list.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return list.size() == 2 || list.size() == 3;
}

// Each marker is removed wherever it occurs, not only at the start: "CTP:abc" becomes "abc".
std::string CleanFailureText(std::string text) {
  Str_ReplaceAllInPlace(text, ":", "");
  Str_ReplaceAllInPlace(text, "CTP", "");
  Str_ReplaceAllInPlace(text, "正确", "");
  return text;
}

// Trims spaces only; tabs and line ends stay.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Text of blanks alone must leave here, as substr would throw with npos as its start.
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace brokerlink
