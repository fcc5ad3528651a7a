// The strategy script: the description's conditions, options, time filters
// and stop rules assembled into one script of the formula language, written
// into the strategy's container.
#include <algorithm>

#include "documents/strategy_container.h"
#include "foundation/log.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace AUTO_CREAT_INDICATOR {

namespace {

// An entry whose strChangeOption contains this text is declared through MakeOptionDeclare, the
// others through MakeIndicatorDeclaration.
constexpr const char* kOptionMark = "条件公式";
constexpr const char* kCrlf = "\r\n";

// Order("Buy", 2, "Q_AskPrice(0)", "+", 3) gives Buy(2,Q_AskPrice(0)+3*OneJump() ); so the offset
// is counted in price jumps.
std::string Order(const char* verb, int hands, const std::string& price, const char* sign, int ticks) {
  return std::string(verb) + "(" + std::to_string(hands) + "," + price + sign + std::to_string(ticks) +
         "*OneJump() );";
}

}  // namespace

// Compares the keys alone, not the entries behind them. Map keys are unique, so equal sizes plus
// every key of a found in b mean equal key sets. An empty set equals nothing, not even another
// empty one, so a strategy without short conditions passes the check on that side.
bool IsSameConditionSet(const ConditionMap& a, const ConditionMap& b) {
  if (a.empty() || b.empty() || a.size() != b.size()) return false;
  for (const auto& [key, entry] : a)
    if (b.count(key) == 0) return false;
  return true;
}

// Any type other than 0 falls to the quote branch, so MakePolicyScript refuses values outside 0
// and 1 before it asks for a price.
std::string GetOrderPriceText(int priceType, bool buying) {
  if (priceType == 0) return "Close()";
  return buying ? "Q_AskPrice(0)" : "Q_BidPrice(0)";
}

bool AutoCreatIndicator::WritePolicyScript(const std::string& password, const std::string& text) {
  if (m_scriptPath.empty()) return false;
  return StrategyContainer::Write(m_scriptPath, text, password) == kContainerOk;
}

// Answers other than 1 are handed on and nothing is written. A failed write answers 0, the same as
// a missing name, but m_lastScript then already holds the new text.
int AutoCreatIndicator::CreatPolicyScript() {
  const int answer = MakePolicyScript();
  if (answer != 1) return answer;
  return WritePolicyScript("", m_lastScript) ? 1 : 0;
}

// Answers 1 when the text is made, 0 without a current name, 5 without conditions, 7 when an open
// and a close set match, 8 for a bad price type and 9 when a kind yields no usable condition.
// m_lastScript is replaced in the last step, so a refusal leaves the earlier text there.
int AutoCreatIndicator::MakePolicyScript() {
  constexpr const char* kOrigin = "AUTO_CREAT_INDICATOR::AutoCreatIndicator::CreatPolicyScript";
  if (m_currentName.empty()) return 0;
  bool any = false;
  for (const ConditionMap& map : m_conditions) any = any || !map.empty();
  if (!any) return 5;
  // The open and close sets of one side must differ.
  m_kindMap.clear();
  m_generationSet.clear();
  if (IsSameConditionSet(m_conditions[0], m_conditions[1]) || IsSameConditionSet(m_conditions[2], m_conditions[3]))
    return 7;
  const ModalOptionData& o = m_option;
  if (o.marketPriceType != 0 && o.marketPriceType != 1) {
    Log_Default(kOrigin, "价格类型无效 %d\n", o.marketPriceType);
    return 8;
  }
  for (int kind = 0; kind < 4; ++kind)
    for (const auto& [key, entry] : m_conditions[kind]) {
      // Keyed by the call, so one indicator used by two kinds is declared once. The value tells
      // the declaration loop which path to take: the option text if it carries the mark, otherwise
      // the call itself.
      m_generationSet[entry.strIndicator] =
          entry.strChangeOption.find(kOptionMark) != std::string::npos ? entry.strChangeOption : entry.strIndicator;
      // A kind without conditions gets no key here and therefore no block. Within a kind, equal
      // change texts share one key and the later call wins.
      m_kindMap[kConditionKinds[kind]][entry.strChangeOption] = entry.strIndicator;
    }

  std::vector<std::string> declarations, calls, conditions, blocks;
  std::string params;
  MakeFilterTime();
  MakeProfitLoss();
  m_optionExpressions.clear();

  // The declarations of every call once: indicators numbered 1, 2, ... among themselves.
  m_indicatorNameMap.clear();
  int j = 1;
  for (const auto& [call, value] : m_generationSet) {
    // The variable index is taken for options too, while j advances for indicators alone:
    // indicator, option, indicator take three indexes but the numbers 1 and 2.
    const std::string k = NextVarIndex();
    if (value.find(kOptionMark) == std::string::npos)
      MakeIndicatorDeclaration(call, k, j++, declarations, params, calls);
    else
      MakeOptionDeclare(k, call, declarations, calls);
  }

  // One block a kind, in key order.
  for (const auto& [kind, changes] : m_kindMap) {
    const std::string label = "//" + kind;
    // Turns change-to-call round into call-to-changes, so two conditions on the same MACD call are
    // handled together as one list of two.
    std::map<std::string, std::vector<std::string>, GbkKeyLess> byCall;
    for (const auto& [change, call] : changes) byCall[call].push_back(change);
    std::vector<std::string> names;
    for (const auto& [call, list] : byCall) {
      declarations.push_back(label);
      conditions.push_back(label);
      // The option path needs a single change text. A call with two or more goes to
      // MakeConditionExpr, even if one of them carries the mark.
      if (list.size() == 1 && list[0].find(kOptionMark) != std::string::npos)
        MakeOptionCondition(call, declarations, conditions, names);
      else
        MakeConditionExpr(list, call, label, declarations, conditions, names);
    }
    if (names.empty()) {
      Log_Default(kOrigin, "%s没有可用的条件\n", kind.c_str());
      return 9;
    }
    std::string test;
    // Names a and b become a&&b, so the conditions of a kind must hold together.
    for (const std::string& n : names) test += (test.empty() ? "" : "&&") + n;

    std::string position, action;
    // Type 1 adds a sound to the order, type 2 draws an icon in place of the order and adds the
    // sound.
    const bool sound = o.tipType == 1 || o.tipType == 2;
    // With nVar 0 the action stores BarCount() in buyBar, which bars another opening on the same
    // bar. With other values the text built here leaves buyBar at 0 and this part of the test
    // passes.
    if (kind == kConditionKinds[0]) {  // 开多条件
      position = "if(MarketPosition() == 0 && buyBar==0)";
      action = o.tipType == 2 ? "DrawIcon(Low()-OneJump(),\"开多\" ); "
                              : Order("Buy", o.openCloseVol, GetOrderPriceText(o.marketPriceType, true), "+",
                                      o.addPrice) + " " + (o.nVar == 0 ? "\r\nbuyBar=BarCount();\r\n " : "");
      if (sound) action += "Sound(\"开多\");";
    } else if (kind == kConditionKinds[1]) {  // 平多条件
      // Closing a long position sells, hence the bid price and the minus sign. With
      // longSellSameFlag a Sellshort of the same volume and price follows the Sell, which turns
      // the position round.
      position = "if(MarketPosition() == 1)";
      const std::string price = GetOrderPriceText(o.marketPriceType, false);
      if (o.tipType == 2)
        action = o.longSellSameFlag ? "DrawIcon(High()+OneJump(),\"反手做空\"  ); " : "DrawIcon(High()+OneJump(),\"平多\" ); ";
      else
        action = Order("Sell", o.openCloseVol, price, "-", o.addPrice) +
                 (o.longSellSameFlag ? Order("Sellshort", o.openCloseVol, price, "-", o.addPrice) : "");
      if (sound) action += o.longSellSameFlag ? "Sound(\"反手\");" : "Sound(\"平多\");";
    } else if (kind == kConditionKinds[2]) {  // 开空条件
      position = "if(MarketPosition() == 0 && sellBar==0)";
      action = o.tipType == 2 ? "DrawIcon(High()+OneJump(),\"开空\" ); "
                              : Order("Sellshort", o.openCloseVol, GetOrderPriceText(o.marketPriceType, false), "-",
                                      o.addPrice) + (o.nVar == 0 ? "\r\nsellBar=BarCount();\r\n " : "");
      if (sound) action += "Sound(\"开空\");";
    } else {  // 平空条件
      position = "if(MarketPosition() == -1)";
      const std::string price = GetOrderPriceText(o.marketPriceType, true);
      if (o.tipType == 2)
        action = o.shortSellSameFlag ? "DrawIcon(Low()-OneJump(),\"反手做多\" ); " : "DrawIcon(Low()-OneJump(),\"平空\" ); ";
      else
        action = Order("Buytocover", o.openCloseVol, price, "+", o.addPrice) +
                 (o.shortSellSameFlag ? Order("Buy", o.openCloseVol, price, "+", o.addPrice) : "");
      if (sound) action += o.shortSellSameFlag ? "Sound(\"反手\");" : "Sound(\"平空\");";
    }
    // The icon block leaves out the position test and the no-trade text, since it places no order.
    if (o.tipType == 2) {
      blocks.push_back(label + "\r\nif(" + test + ")\r\n{\r\n\t" + action + "\r\n}\r\n");
    } else {
      // A no-trade period governs the whole action (the order, its reversal, the bar mark and the sound).
      const std::string filtered = m_noTradeText.empty() ? action : m_noTradeText + "{\r\n" + action + "\r\n}";
      blocks.push_back(label + "\r\nif(" + test + ")\r\n{\r\n" + position + "\r\n{\r\n" + filtered + "\r\n}\r\n}\r\n");
    }
  }
  // Turns round the order blocks alone; declarations and conditions stay in key order.
  std::reverse(blocks.begin(), blocks.end());

  std::string text = "Params\r\n" + params + kCrlf + "Vars\r\n";
  for (const std::string& d : declarations) text += d + kCrlf;
  // Both globals are declared whatever nVar is, because the opening tests name them.
  text += "GlobalNumeric buyBar(0);\r\nGlobalNumeric sellBar(0);\r\nBegin\r\n";
  if (o.nVar == 0) {
    text += "//=========防止一根K线上多次开平仓=========\r\n ";
    // A mark set on bar 10 stays while BarCount() is 10 and is cleared at 11. This has to come
    // before the blocks that test it.
    text += "if(buyBar!=BarCount()   && buyBar!=0  )\r\n{\r\n\t buyBar=0;\r\n}\r\n";
    text += "if(sellBar!=BarCount()   && sellBar!=0  )\r\n{\r\n\t sellBar=0;\r\n}\r\n";
  }
  text += "//===========================函数调用区域=========================\r\n";
  for (const std::string& c : calls) text += c + kCrlf;
  text += "//===========================条件区域=========================\r\n";
  for (const std::string& c : conditions) text += c + kCrlf;
  text += "//===========================开平仓区域=========================\r\n";
  // Calls and conditions stand above this Return and are still worked out when the filter fails;
  // the position clearing, stops and order blocks below are skipped.
  text += "// 集合竞价和小节休息过滤\r\nIf(!CallAuctionFilter()) Return;\r\n";
  text += m_clearPositionText;
  text += m_stopBlock;
  for (const std::string& b : blocks) text += b + kCrlf;
  text += "\r\nEnd\r\n";
  m_lastScript = std::move(text);
  return 1;
}

}  // namespace AUTO_CREAT_INDICATOR
