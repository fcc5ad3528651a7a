// The fixed texts and number forms of the library's output records: the
// error texts, the direction texts, the two number forms, the account
// record's sums and the spread-name split. Plain functions, any thread.
#pragma once

#include <string>
#include <vector>

#include "brokerlink/brokerlink.h"

struct TradeAccountInfo;

namespace brokerlink {

// The text of an error code: 0-8 their table, any other value
// "错误ID不存在,请确认输入错误ID!".
std::string TradeErrorText(int code);
// "无操作", "开空", "平空", "开多", "平多" for 0-4; "" for other numbers.
std::string DirectionText(int direction);
// Numbers of the output records: "%.2f" and "%d".
std::string PriceText(double value);
std::string IntText(int value);
// The account record of an account reply: static equity = previous balance
// + deposit - withdrawal; dynamic = static + close profit + position profit -
// commission; status "在线".
BrokerlinkApi::FutureAccountType AccountRecord(const TradeAccountInfo& account, const std::string& companyName);
// Splits an exchange spread name ("SPD a1901&a1905") into its legs, appended
// to `list`; true when the list then holds 2 or 3 entries.
bool SplitSpreadName(const std::string& name, std::vector<std::string>& list);
// `text` with every ":", "CTP" and "正确" removed (order failure texts).
std::string CleanFailureText(std::string text);
// `text` without blanks at both ends.
std::string TrimBlanks(const std::string& text);

}  // namespace brokerlink
