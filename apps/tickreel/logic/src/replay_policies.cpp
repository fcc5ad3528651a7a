/*
 * Saves strategy parameters as slash-separated text records in a JSON file and reads them back.
 * Write turns each AutoTradeParam into a record through Replay_PolicyRecord and stores them in the
 * "policy" array; Read splits and parses each one and keeps those whose model the caller knows.
 * Both directions depend on the same field order, so a field added or moved in one must change in
 * the other and in the field count.
 */
#include "tickreel/logic/replay_policies.h"

#include <json/value.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "tickreel/logic/replay_settings.h"

namespace {

// A '/' inside a name would split the record in the wrong place, and '%' must be escaped too so
// that reading can tell it from an escape: "a/b%" becomes "a%2Fb%25".
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '%') out += "%25";
    else if (c == '/') out += "%2F";
    else out += c;
  }
  return out;
}

// Works in one pass, so decoded text is not decoded again: "%252F" gives "%2F", not "/". Any other
// '%' sequence is copied as it stands.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "%2F") == 0) {
      out += '/';
      i += 2;
    } else if (text.compare(i, 3, "%25") == 0) {
      out += '%';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Decimal parsing as the record was written: leading blanks and trailing
// tabs are the number's own.
int I(const std::string& t) { return static_cast<int>(std::strtol(t.c_str(), nullptr, 10)); }
// Full 64 bits for times and dates, which the record writes with PRId64; text that is no number
// gives 0.
std::int64_t L(const std::string& t) { return std::strtoll(t.c_str(), nullptr, 10); }
double D(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

}  // namespace

// Only the three names are escaped, as the numbers cannot contain a slash. "%f" keeps six
// decimals, so a price of 3500.1234567 comes back as 3500.123457. The arguments must match the
// format in number, order and type.
std::optional<std::string> Replay_PolicyRecord(const AutoTradeParam& p) {
  char buffer[4096];
  const int n = std::snprintf(
      buffer, sizeof buffer,
      "%s/%s/%s/0/0/%d/%d/%d/%d/%d/%d/%d/%f/%d/%d/%d/%d/%d/%" PRId64 "/%d/%d/%" PRId64 "/%" PRId64 "/%d\t\t\t/%" PRId64
      "/%" PRId64 "/%d/%" PRId64 "/%" PRId64 "/%d/%" PRId64 "/%" PRId64 "/%d/%" PRId64 "/%" PRId64 "/%d/%" PRId64
      "/%d/%" PRId64 "/%d/%d/%d/%d/%f/%f/%d/%d/%f/%f/%" PRId64 "/%d",
      Escape(p.strCode).c_str(), Escape(p.strCodeName).c_str(), Escape(p.strPolicyModel).c_str(), p.nCycle,
      p.hrType, p.emCycleType, p.emTradeMode, p.emBuyType, p.nBuyNum, p.addJump, p.dAddPrice, p.nCancelOrder,
      p.emRepeat, p.nRepeatNum, p.nMaxPosition, p.nSameDirectionPosition, p.startTime, p.nDevPriceRatio,
      p.isSetData ? 1 : 0, p.tradeDate1, p.tradeDate2, p.isSetTradeTime ? 1 : 0, p.tradeTime1, p.tradeTime2,
      p.isSetFilterTime1 ? 1 : 0, p.filterTime1, p.filterTime2, p.isSetFilterTime2 ? 1 : 0, p.filterTime3,
      p.filterTime4, p.isSetFilterTime3 ? 1 : 0, p.filterTime5, p.filterTime6, p.isCloseEveryDay ? 1 : 0,
      p.sellTime, p.isCloseEndDay ? 1 : 0, p.endCloseTime, p.emSellMode, p.nModalLongPosition,
      p.nModalShortPosition, p.nModalTotalPosition, p.dModalLongPositionAvgPrice, p.dModalShortPositionAvgPrice,
      p.nLogicLongPosition, p.nLogicShortPosition, p.dLogicLongPositionAvgPrice, p.dLogicShortPositionAvgPrice,
      p.dataStartTime, p.nTradeRef1);
  // snprintf returns the length the full text needs, even when the buffer cut it. The limit must
  // therefore stay below the buffer's 4096 bytes, or the string built below would read past its
  // end.
  if (n < 0 || static_cast<std::size_t>(n) > kPolicyRecordMaxBytes) {
    Log_Default("CTickreelDlg::SaveRunningStrategies", "%s %s 的记录超过%zu字节，未保存\n", p.strPolicyModel.c_str(),
                p.strCode.c_str(), kPolicyRecordMaxBytes);
    return std::nullopt;
  }
  return std::string(buffer, static_cast<std::size_t>(n));
}

// A record with any other number of fields is refused whole, since a missing one would shift all
// later values. The index i moves once per field, so these lines have to keep the order of
// Replay_PolicyRecord.
std::optional<AutoTradeParam> Replay_ParsePolicyRecord(const std::string& record) {
  const std::vector<std::string> f = Replay_SplitFields(record);
  if (f.size() != kPolicyRecordFields) return std::nullopt;
  AutoTradeParam p;
  int i = 0;
  p.strCode = Unescape(f[i++]);
  p.strCodeName = Unescape(f[i++]);
  p.strPolicyModel = Unescape(f[i++]);
  i += 2;  // the two "0" texts
  p.nCycle = I(f[i++]);
  p.hrType = I(f[i++]);
  p.emCycleType = I(f[i++]);
  p.emTradeMode = I(f[i++]);
  p.emBuyType = I(f[i++]);
  p.nBuyNum = I(f[i++]);
  p.addJump = I(f[i++]);
  p.dAddPrice = D(f[i++]);
  p.nCancelOrder = I(f[i++]);
  p.emRepeat = I(f[i++]);
  p.nRepeatNum = I(f[i++]);
  p.nMaxPosition = I(f[i++]);
  p.nSameDirectionPosition = I(f[i++]);
  p.startTime = L(f[i++]);
  p.nDevPriceRatio = I(f[i++]);
  p.isSetData = I(f[i++]) != 0;
  p.tradeDate1 = L(f[i++]);
  p.tradeDate2 = L(f[i++]);
  p.isSetTradeTime = I(f[i++]) != 0;  // the tabs after it end the number
  p.tradeTime1 = L(f[i++]);
  p.tradeTime2 = L(f[i++]);
  p.isSetFilterTime1 = I(f[i++]) != 0;
  p.filterTime1 = L(f[i++]);
  p.filterTime2 = L(f[i++]);
  p.isSetFilterTime2 = I(f[i++]) != 0;
  p.filterTime3 = L(f[i++]);
  p.filterTime4 = L(f[i++]);
  p.isSetFilterTime3 = I(f[i++]) != 0;
  p.filterTime5 = L(f[i++]);
  p.filterTime6 = L(f[i++]);
  p.isCloseEveryDay = I(f[i++]) != 0;
  p.sellTime = L(f[i++]);
  p.isCloseEndDay = I(f[i++]) != 0;
  p.endCloseTime = L(f[i++]);
  p.emSellMode = I(f[i++]);
  p.nModalLongPosition = I(f[i++]);
  p.nModalShortPosition = I(f[i++]);
  p.nModalTotalPosition = I(f[i++]);
  p.dModalLongPositionAvgPrice = D(f[i++]);
  p.dModalShortPositionAvgPrice = D(f[i++]);
  p.nLogicLongPosition = I(f[i++]);
  p.nLogicShortPosition = I(f[i++]);
  p.dLogicLongPositionAvgPrice = D(f[i++]);
  p.dLogicShortPositionAvgPrice = D(f[i++]);
  p.dataStartTime = L(f[i++]);
  p.nTradeRef1 = I(f[i++]);
  return p;
}

// Replaces the whole list. With no models, or none that fits the size limit, the root stays null
// and that is written, which Read takes as an empty list.
bool ReplayPolicyFile::Write(const std::vector<AutoTradeParam>& models) const {
  Json::Value root;  // null until a record is added
  for (const AutoTradeParam& p : models) {
    if (const std::optional<std::string> record = Replay_PolicyRecord(p)) root["policy"].append(*record);
  }
  std::error_code ec;
  // The error code keeps a failure from throwing; the result returned is that of the file write
  // alone.
  std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
  return Json_WriteFile(m_path, root);
}

std::vector<AutoTradeParam> ReplayPolicyFile::Read(const std::set<std::string>& models) const {
  std::vector<AutoTradeParam> out;
  Json::Value root;
  // The object test comes before the lookup because indexing a JSON value of another kind, such as
  // an array, by name is an error in the library.
  if (!Json_ReadFile(m_path, root) || !root.isObject() || !root["policy"].isArray()) return out;
  for (const Json::Value& v : root["policy"]) {
    if (!v.isString()) continue;
    std::optional<AutoTradeParam> p = Replay_ParsePolicyRecord(v.asString());
    // Records of unknown models, and those that fail to parse, are skipped one by one; the rest
    // keep their file order, duplicates included.
    if (p && models.count(p->strPolicyModel) != 0) out.push_back(std::move(*p));
  }
  return out;
}
