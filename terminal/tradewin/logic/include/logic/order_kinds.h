// The condition kinds of the order windows: the "条件" combo's texts (kinds
// 0 to 7, combo index = kind) and the one-line description each kind's
// order carries (`DescribeCondition`). The windows' class names and
// templates are the order-dialog host's (OrderDialog_ClassName).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tradeapi/records.h"

class OrderKinds {
 public:
  static constexpr int kCount = 11;   // kinds 0 to 10
  static constexpr int kListed = 8;   // kinds 0 to 7 are in the combo
  static constexpr int kNoSelection = -1;

  // The combo text of a kind 0-7 (two leading blanks); "" for any other.
  static std::string ListText(int kind);
  // The eight combo texts in kind order.
  static std::vector<std::string> ListTexts();
  // The description of a kind with its texts ("" for kinds 9, 10 and
  // unknown ones): kinds 0-3 and 7 use the first three, 4 the first four,
  // 5, 6 and 8 all five.
  static std::string Describe(int kind, const std::array<std::string, 5>& texts);
};

// The order windows' description of a condition order: with a combo
// selection (not kNoSelection), `tv.strMemo` becomes the kind's description
// and `tv.conditionType` the selection; without one `tv` stays as it is
// (a plain order, conditionType 14). Any thread; no errors.
void DescribeCondition(TradeVar& tv, int comboSelection, int kind, const std::array<std::string, 5>& texts);
