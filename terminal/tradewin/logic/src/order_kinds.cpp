// The kinds table of the order windows (see order_kinds.h).
#include "logic/order_kinds.h"

#include <cstddef>

namespace {

struct KindRow {
  const char* listText;  // "" outside the combo
  const char* prefix;    // the description's leading words
  std::array<const char*, 5> labels;  // "label=" before each text; "" = the text alone
  int texts;             // how many texts the description uses
};

// Each description reads prefix, then the texts, each after its label,
// joined by single blanks; "追价=%s跳" carries its unit after the text.
constexpr KindRow kRows[OrderKinds::kCount] = {
    {"  单向限价开平", "单向限价开平", {"限价=", "追价=", "", "", ""}, 3},
    {"  单向限价反手", "单向限价反手", {"反手价=", "追价=", "", "", ""}, 3},
    {"  突破顺势开仓", "突破顺势开仓", {"开多价=", "开空价=", "追价=", "", ""}, 3},
    {"  突破反向开仓", "突破反向开仓", {"开空价=", "开多价=", "追价=", "", ""}, 3},
    {"  双向限价盈损", "双向限制盈损", {"止盈价=", "止损价=", "追价=", "", ""}, 4},
    {"  开仓自带盈损", "开仓自带盈损", {"止盈跳数=", "止损跳数=", "开仓=", "追价=", ""}, 5},
    {"  梯级自动盈损", "梯级自动盈损", {"目标价=", "止损价=", "追价=", "梯级=", ""}, 5},
    {"  预定时间发送", "预定时间发送", {"时间日期=", "追价=", "", "", ""}, 3},
    {"", "跟踪自动盈损", {"策略=", "叠加=", "价格=", "追价=", ""}, 5},
    {"", "", {"", "", "", "", ""}, 0},
    {"", "", {"", "", "", "", ""}, 0},
};

}  // namespace

std::string OrderKinds::ListText(int kind) { return kind >= 0 && kind < kListed ? kRows[kind].listText : ""; }

std::vector<std::string> OrderKinds::ListTexts() {
  std::vector<std::string> texts;
  for (int k = 0; k < kListed; ++k) texts.emplace_back(kRows[k].listText);
  return texts;
}

std::string OrderKinds::Describe(int kind, const std::array<std::string, 5>& texts) {
  if (kind < 0 || kind >= kCount || kRows[kind].texts == 0) return "";
  const KindRow& row = kRows[kind];
  std::string out = row.prefix;
  for (int i = 0; i < row.texts; ++i) {
    const std::string label = row.labels[static_cast<std::size_t>(i)];
    out += ' ';
    out += label + texts[static_cast<std::size_t>(i)];
    if (label == "追价=") out += "跳";
  }
  return out;
}

void DescribeCondition(TradeVar& tv, int comboSelection, int kind, const std::array<std::string, 5>& texts) {
  if (comboSelection == OrderKinds::kNoSelection) return;
  tv.strMemo = OrderKinds::Describe(kind, texts);
  tv.conditionType = comboSelection;
}
