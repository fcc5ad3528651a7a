// Fee schedules, commissions, margins and the account summary.
//
// A product's schedule is fetched from the business web server at its first
// request and kept for the run; a product without one is remembered for
// kFeeMissSeconds, so a back-test does not send a request per trade. Each
// schedule fetched is kept in the installation (Data_FeeScheduleCopy), and
// read from there when the server gives no answer. The
// cache sits under the service's lock; no request runs under it.
#include <json/json.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/text.h"
#include "marketdata/dataserver.h"
#include "marketdata/history.h"
#include "marketdata/fees.h"
#include "formula/public.h"
#include "state.h"
#include "platform/fileio.h"
#include "platform/json.h"

using md_detail::State;

namespace {

// Replies come as the server sends them (GBK or UTF-8); the Chinese member
// names of the summary need the text in UTF-8 first.
bool ParseObject(const std::string& reply, Json::Value& root) {
  const std::string text = Str_ToInternal(reply);
  return plat::ParseJsonObject(text, root);
}

std::string Text(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

// Fee figures are decimal texts, read like atof; a JSON number is taken as it is.
double FeeNumber(const Json::Value& v) {
  if (v.isString()) return std::atof(v.asCString());
  return v.isNumeric() ? v.asDouble() : 0.0;
}

// Summary figures are JSON numbers; a decimal text is read like atof.
double SummaryNumber(const Json::Value& v) {
  if (v.isNumeric()) return v.asDouble();
  return v.isString() ? std::atof(v.asCString()) : 0.0;
}

std::uint32_t SummaryCount(const Json::Value& v) {
  if (v.isUInt()) return v.asUInt();
  if (v.isString()) {
    const long long n = std::atoll(v.asCString());
    return n > 0 && n <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(n) : 0;
  }
  return 0;
}

bool SummaryFlag(const Json::Value& v) {
  if (v.isBool()) return v.asBool();
  if (v.isNumeric()) return v.asDouble() != 0;
  if (v.isString()) return !v.asString().empty();
  if (v.isArray() || v.isObject()) return !v.empty();
  return false;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

double Turnover(double onePriceMoney, double price, int lots) { return onePriceMoney * price * lots; }

}  // namespace

bool CFuturesInstrumentInfo::GetFeeInfo(const std::string& code, FeeInfo& fee) {
  const std::string prefix = GetCodePrefix(code);
  auto& s = State();
  const std::time_t now = Md_Now();
  std::string userId;
  {
    std::shared_lock guard(s.lock);
    if (const auto it = s.feeInfoMap.find(prefix); it != s.feeInfoMap.end()) {
      fee = it->second;
      return true;
    }
    if (const auto miss = s.feeMisses.find(prefix);
        miss != s.feeMisses.end() && now >= miss->second && now - miss->second < kFeeMissSeconds)
      return false;
    userId = s.userId;
  }
  std::string answer;
  Data_HttpGetFromServer(Str_Format("hy/recfee.ashx?appKey=%s|%s", userId.c_str(), prefix.c_str()), answer,
                         SERVER_BUSINESS);
  const std::string copy = Data_FeeScheduleCopy(prefix);
  const bool answered = !answer.empty();
  if (!answered && !copy.empty()) {
    // No answer: the schedule the server gave last time, kept in the installation.
    answer = plat::ReadWholeFile(Data_AbsolutePath(copy)).value_or("");
    if (!answer.empty()) Log_Default("CFuturesInstrumentInfo::GetFeeInfo", "服务器无应答,使用本地手续费 %s", copy.c_str());
  }
  Json::Value root;
  const Json::Value* data = nullptr;
  if (ParseObject(answer, root) && root["ALLData"].isObject() && !root["ALLData"].empty()) data = &root["ALLData"];
  if (data && answered && !copy.empty()) {
    File_CreateDirectories(File_GetFullPath("config/fee/"));
    if (!plat::WriteFileAtomic(Data_AbsolutePath(copy), answer)) plat::ReportWriteFailure(Data_AbsolutePath(copy), errno);
  }
  std::unique_lock guard(s.lock);
  if (!data) {
    s.feeMisses[prefix] = now;
    Log_Default("CFuturesInstrumentInfo::GetFeeInfo", "品种%s没有手续费数据\n", prefix.c_str());
    return false;
  }
  const Json::Value& d = *data;
  FeeInfo record;
  record.prefix = Text(d["prefix"]);
  record.name = Text(d["name"]);
  record.tax = FeeNumber(d["tax"]);
  record.unit = Text(d["unit"]);
  record.fee_k = FeeNumber(d["fee_k"]);
  record.fee_pa = FeeNumber(d["fee_pa"]);
  record.fee_pb = FeeNumber(d["fee_pb"]);
  record.qrx_k = FeeNumber(d["qrx_k"]);
  record.qrx_pa = FeeNumber(d["qrx_pa"]);
  record.qrx_pb = FeeNumber(d["qrx_pb"]);
  s.feeInfoMap[record.prefix] = record;
  // The server may spell the product in another letter case: the schedule
  // still answers for the code that was asked.
  if (record.prefix != prefix && SameIgnoringCase(record.prefix, prefix)) s.feeInfoMap[prefix] = record;
  s.feeMisses.erase(prefix);
  fee = record;
  return true;
}

std::string Data_FeeScheduleCopy(const std::string& prefix) {
  return Data_IsSafeNamePart(prefix) ? "config/fee/" + prefix + ".json" : std::string();
}

namespace {

// The contract's money per price point and its product's schedule (all 0
// without one).
struct TradePricing {
  double onePriceMoney = 0;
  FeeInfo fee;
};

TradePricing PriceTrade(const std::string& code, bool* feeKnown) {
  InstrumentDetailInfo info;
  CFuturesInstrumentInfo::GetCodeInfo(code, info);
  TradePricing p;
  p.onePriceMoney = info.dOnePriceMoney;
  const bool known = CFuturesInstrumentInfo::GetFeeInfo(code, p.fee);
  if (feeKnown) *feeKnown = known;
  return p;
}

}  // namespace

double CFuturesInstrumentInfo::CalOpenCommision(const FeeInfo& fee, double onePriceMoney, double price, int lots) {
  const double turnover = Turnover(onePriceMoney, price, lots);
  return fee.fee_k >= 1 ? turnover * fee.tax + lots * fee.fee_k : turnover * fee.tax + turnover * fee.fee_k;
}

double CFuturesInstrumentInfo::CalCloseCommision(const FeeInfo& fee, double onePriceMoney, double price, int lots) {
  const double turnover = Turnover(onePriceMoney, price, lots);
  return fee.fee_k >= 1 ? lots * fee.fee_pa : turnover * fee.fee_pb;
}

double CFuturesInstrumentInfo::CalOpenCommision(const std::string& code, double price, int lots, bool* feeKnown) {
  const auto [onePriceMoney, fee] = PriceTrade(code, feeKnown);
  return CalOpenCommision(fee, onePriceMoney, price, lots);
}

double CFuturesInstrumentInfo::CalCloseCommision(const std::string& code, double price, int lots, bool* feeKnown) {
  const auto [onePriceMoney, fee] = PriceTrade(code, feeKnown);
  return CalCloseCommision(fee, onePriceMoney, price, lots);
}

double CFuturesInstrumentInfo::CalMargin(const std::string& code, double price, int lots) {
  InstrumentDetailInfo info;
  GetCodeInfo(code, info);
  return Turnover(info.dOnePriceMoney, price, lots) * info.dMargin;
}

double CFuturesInstrumentInfo::CalJumpPrice(const std::string& code, int ticks) {
  InstrumentDetailInfo info;
  GetCodeInfo(code, info);
  return ticks * info.dMinChange;
}

bool CFuturesInstrumentInfo::ReadAccuntInfoInit() {
  const std::string request = "Settlement/UserAmount.ashx?appKey=" + GetUserId();
  std::string answer;
  Data_HttpGetFromServer(request, answer, SERVER_BUSINESS);
  Json::Value root;
  if (ParseObject(answer, root)) {
    const Json::Value& d = root["ALLData"];
    if (!d.isObject() || d.empty()) return false;
    AccountSummary a;
    a.dBuyingPower = SummaryNumber(d["购买力"]);
    a.dNetAssetValue = SummaryNumber(d["资产净值"]);
    a.dTotalAssetValue = SummaryNumber(d["资产总值"]);
    a.dMarginCall = SummaryNumber(d["追收金额"]);
    a.dCommodityProfit = SummaryNumber(d["商品盈亏"]);
    a.dBaseMargin = SummaryNumber(d["基本保证金"]);
    a.dMaintenanceMargin = SummaryNumber(d["维持保证金"]);
    a.dMarginLevel = SummaryNumber(d["保证金水平"]);
    a.dCashBalance = SummaryNumber(d["现金结余"]);
    a.dTotalCharges = SummaryNumber(d["费用总额"]);
    a.dCreditLimit = SummaryNumber(d["信贷限额"]);
    a.dCommission = SummaryNumber(d["手续费"]);
    a.strMaxMargin = Text(d["最高保证金"]);
    a.strPeriod = Text(d["时段"]);
    a.strMarginClass = Text(d["保证金级别"]);
    a.strBroker = Text(d["经纪"]);
    a.strCompany = Text(d["所属公司"]);
    a.strQrxId = Text(d["QRX编号"]);
    a.strTitle = Text(d["标题"]);
    a.strShowVersion = Text(d["显示版本"]);
    a.strShowName = Text(d["显示名称"]);
    a.strIsShown = Text(d["是否显示"]);
    a.strMarketType = Text(d["市场类型"]);
    a.nControlLevel = SummaryCount(d["控制级数"]);
    a.bSubAccount = SummaryFlag(d["子帐户"]);
    std::unique_lock guard(State().lock);
    State().accountSummary = a;
  }
  // The request names the user only: nothing secret in the line.
  if (answer.empty())
    Log_Default("CFuturesInstrumentInfo::ReadAccuntInfoInit", "CommonInfo ReadAccuntInfoInit 无法获取服务器的用户数据信息  %s\n",
                request.c_str());
  return true;
}

AccountSummary CFuturesInstrumentInfo::GetAccountSummary() {
  std::shared_lock guard(State().lock);
  return State().accountSummary;
}
