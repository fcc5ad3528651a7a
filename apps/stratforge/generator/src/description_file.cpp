// A strategy description file: the options, conditions, time filters and
// stop rules of one strategy as JSON, for the program's headless road (the
// tests, the demo and the bench use the same generator objects as the window).
#include <json/json.h>

#include <cstdint>
#include <optional>

#include "foundation/jsonconfig.h"
#include "platform/fileio.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace AUTO_CREAT_INDICATOR {

namespace {

// The byte length of the UTF-8 character starting at `i` (1 for a stray byte).
std::size_t CharBytes(const std::string& s, std::size_t i) {
  // The cast keeps bytes above 0x7F from turning negative where char is signed; the shifts below
  // would then match none of the lead patterns.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The top bits of the lead byte give the length: 0xE4 >> 4 is 14, so 3 bytes. Continuation bytes
  // are not looked at.
  const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut off by the end of the text counts as one byte, so a caller stepping by the
  // result stays inside the string and can read the n bytes.
  return i + n <= s.size() ? n : 1;
}

// A missing or null key is no error and leaves `field` at the value it came with, so the defaults
// of the caller's struct stand. `options` must already be known to be an object.
bool ReadInt(const Json::Value& options, const char* key, int& field, std::string& error) {
  const Json::Value& v = options[key];
  if (v.isNull()) return true;
  // The test is on the number, not its spelling: 3 and 3.0 pass, while 3.5, "3" and values outside
  // the int range are refused.
  if (!v.isInt()) {
    error = std::string("options.") + key + ": 不是整数";
    return false;
  }
  field = v.asInt();
  return true;
}

// Texts are appended as they are read, so a wrong item in the middle leaves the earlier ones in
// `list`. The caller drops its whole draft on false.
bool ReadTexts(const Json::Value& root, const char* key, std::vector<std::string>& list, std::string& error) {
  const Json::Value& v = root[key];
  if (v.isNull()) return true;
  if (!v.isArray()) {
    error = std::string(key) + ": 不是文字列表";
    return false;
  }
  for (const Json::Value& item : v) {
    if (!item.isString()) {
      error = std::string(key) + ": 不是文字列表";
      return false;
    }
    list.push_back(item.asString());
  }
  return true;
}

}  // namespace

// The name may hold ASCII letters, digits and underscores plus multi-byte characters, and may not
// start with an ASCII digit: "均线_1" passes, "1均线" and "a-b" do not. A stray high byte has length 1
// and fails the ASCII test.
bool IsValidPolicyName(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] >= '0' && name[0] <= '9') return false;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = CharBytes(name, i);
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // A length of 2 from CharBytes also proves that name[i + 1] exists, which the second branch
    // relies on.
    if (n == 1) {
      const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
      if (!ok) return false;
    } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(name[i + 1]) == 0x80) {
      return false;  // U+0080 itself
    }
    i += n;
  }
  return true;
}

// Everything is collected in a local draft and moved to `out` at the very end, so on false `out`
// is unchanged and `error` holds the first problem found.
bool ParseStrategyDescription(const std::string& text, StrategyDescription& out, std::string& error) {
  Json::Value root;
  if (!Json_ParseString(text, root) || !root.isObject()) {
    error = "描述文件不是JSON对象";
    return false;
  }
  StrategyDescription d;
  // A name that is missing or not text is passed over without an error; the draft keeps its
  // default name.
  if (root["name"].isString()) d.name = root["name"].asString();
  const Json::Value& options = root["options"];
  if (!options.isNull()) {
    if (!options.isObject()) {
      error = "options: 不是对象";
      return false;
    }
    ModalOptionData& o = d.options;
    if (!ReadInt(options, "openCloseVol", o.openCloseVol, error) || !ReadInt(options, "addPrice", o.addPrice, error) ||
        !ReadInt(options, "marketPriceType", o.marketPriceType, error) ||
        !ReadInt(options, "usePreBar", o.usePreBar, error) || !ReadInt(options, "nVar", o.nVar, error) ||
        !ReadInt(options, "tipType", o.tipType, error) || !ReadInt(options, "nVar1", o.nVar1, error))
      return false;
    // Unlike the integers, a missing flag does not keep its default: null reads as false. Only a
    // file with no "options" at all leaves the defaults of both flags.
    o.longSellSameFlag = options["longSellSameFlag"].asBool();
    o.shortSellSameFlag = options["shortSellSameFlag"].asBool();
  }
  const Json::Value& conditions = root["conditions"];
  if (!conditions.isNull() && !conditions.isObject()) {
    error = "conditions: 不是对象";
    return false;
  }
  for (int k = 0; k < 4; ++k) {
    // The conditional yields a value, not a reference into the tree; binding it to a const
    // reference keeps it alive for the whole loop body.
    const Json::Value& list = conditions.isObject() ? conditions[kConditionKinds[k]] : Json::Value();
    if (list.isNull()) continue;
    if (!list.isArray()) {
      error = std::string("conditions.") + kConditionKinds[k] + ": 不是列表";
      return false;
    }
    for (const Json::Value& item : list) {
      // "condition" may be left out, since null reads as empty text below, but "indicator" must be
      // there as text.
      if (!item.isObject() || !item["indicator"].isString() || (!item["condition"].isNull() && !item["condition"].isString())) {
        error = std::string("conditions.") + kConditionKinds[k] + ": 每项须有 indicator 与 condition 文字";
        return false;
      }
      // The kind is stored as its index in kConditionKinds; ApplyDescription turns it back into
      // the name through the same table.
      d.conditions.push_back({k, item["indicator"].asString(), item["condition"].asString()});
    }
  }
  // A misspelled kind would otherwise lose its conditions without a word. This runs after the
  // known kinds, so a bad entry in one of those is reported first.
  if (const Json::Value& kinds = conditions; kinds.isObject())
    for (const std::string& key : kinds.getMemberNames()) {
      bool known = false;
      for (const char* kind : kConditionKinds) known = known || key == kind;
      if (!known) {
        error = "conditions: 未知的条件种类 " + key;
        return false;
      }
    }
  // Only the list shape is checked here. Each entry's wording is judged when the script is made,
  // where MakeFilterTime and MakeProfitLoss leave out and log what they cannot parse.
  if (!ReadTexts(root, "timeFilters", d.timeFilters, error) || !ReadTexts(root, "stopRules", d.stopRules, error))
    return false;
  out = std::move(d);
  return true;
}

bool ReadStrategyDescription(const std::string& path, StrategyDescription& out, std::string& error) {
  constexpr std::uint64_t kMaxBytes = 1 << 20;
  const std::optional<std::string> text = plat::ReadWholeFile(path, kMaxBytes);
  if (!text) {
    error = "读不到描述文件 " + path;
    return false;
  }
  return ParseStrategyDescription(*text, out, error);
}

// Empty text means the description can be used. Option formulas are known only once
// LoadOptionFormula has filled m_optionFormulas; before that their calls go to the catalogue
// lookup like any indicator. A catalogue that is not open (-1) also reports the indicator as
// unknown.
std::string AutoCreatIndicator::DescriptionProblem(const StrategyDescription& d) {
  if (d.conditions.empty()) return "没有开平仓条件数据,请确认!";
  for (const StrategyDescription::Condition& c : d.conditions) {
    if (IsOptionFormula(c.indicator)) continue;
    std::string name, values;
    SplitIndicatorCall(c.indicator, name, values);
    IndicatorCallInfo info;
    if (QryIndicatorData(name, info) != 1) return "未知的指标 " + c.indicator;
  }
  return {};
}

void AutoCreatIndicator::ApplyDescription(const StrategyDescription& d) {
  // Copied field by field so that the other members of m_option, such as the stored condition
  // texts, keep their values.
  ModalOptionData& o = m_option;
  const ModalOptionData& from = d.options;
  o.openCloseVol = from.openCloseVol;
  o.addPrice = from.addPrice;
  o.marketPriceType = from.marketPriceType;
  o.usePreBar = from.usePreBar;
  o.nVar = from.nVar;
  o.tipType = from.tipType;
  o.nVar1 = from.nVar1;
  o.longSellSameFlag = from.longSellSameFlag;
  o.shortSellSameFlag = from.shortSellSameFlag;
  // Conditions go one by one through AddCondition, whereas the two lists after the loop replace
  // what was there.
  for (const StrategyDescription::Condition& c : d.conditions) {
    ConditionEntry entry;
    AddCondition(kConditionKinds[c.kind], c.indicator, c.condition, entry);
  }
  m_timeFilters = d.timeFilters;
  m_profitLosses = d.stopRules;
}

}  // namespace AUTO_CREAT_INDICATOR
