// Trade records: defaults, the request's text form, message and direction names.
#include "tradeapi/records.h"

#include <array>
#include <cstdlib>
#include <ctime>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "strategyhost/policyids.h"

namespace {

// A "|" inside a text field would shift every later field on read-back.
std::string Field(const std::string& text) { return Str_ReplaceAll(text, "|", "｜"); }

// A piece without a leading number reads as 0 and trailing characters are ignored ("12x" gives
// 12), so a damaged number does not make FromText fail.
int ToInt(const std::string& piece) { return static_cast<int>(std::strtol(piece.c_str(), nullptr, 10)); }
double ToDouble(const std::string& piece) { return std::strtod(piece.c_str(), nullptr); }

// The index is the direction code. The two tables differ at code 5 alone: 撤单 for the order log, 预警
// for a signal.
constexpr std::array<const char*, 7> kDirectionLabels = {"无信号", "开空", "平空", "开多", "平多", "撤单", "止损位"};
constexpr std::array<const char*, 7> kSignalLabels = {"无信号", "开空", "平空", "开多", "平多", "预警", "止损位"};

// Entry n must stay the name of TradeMsgType value n. Leaving one out would make the last entry a
// null pointer, which Trade_GetMsgTypeName cannot turn into a string.
constexpr std::array<const char*, 42> kMsgNames = {
    "MSG_NO ",
    "MSG_LOGIN_SUCCESS",
    "MSG_LOGIN_FAIL",
    "MSG_LOGOUT",
    "MSG_LOGOUT_FAIL",
    "MSG_SUBMIT_SUCCESS",
    "MSG_SUBMIT_FAIL",
    "MSG_ENTRUST",
    "MSG_ENTRUST_FAIL",
    "MSG_TRADER",
    "MSG_TRADER_NO",
    "MSG_CANCEL_ORDER_SUCCESS",
    "MSG_CANCEL_ORDER_FAIL",
    "MSG_SERVER_SUSPEND",
    "MSG_SERVER_RESUME",
    "MSG_CONNECT_ERROR",
    "MSG_NO_MONEY",
    "MSG_RELOGIN_SUCCESS",
    "MSG_LOGIN_TIMEOUT",
    "MSG_SUBMIT_START",
    "MSG_FRONT_DISCONNECTED",
    "MSG_ORDER_FAILE",
    "MSG_QRY_ACCOUNT",
    "MSG_QRY_POSITION",
    "MSG_QRY_CODE_POSITION_INFO",
    "MSG_QRY_ENTRUST",
    "MSG_QRY_COMMISION",
    "MSG_QRY_MARGIN",
    "MSG_UNKNOW_MSG",
    "MSG_Unbound_Bank",
    "MSG_Qry_Account",
    "MSG_Qry_Contract_Bank",
    "MSG_Qry_Bank_Money",
    "MSG_Qry_Bank_To_Future",
    "MSG_Qry_Future_To_Bank",
    "MSG_Qry_BF_Record",
    "Msg_Req_Modify_Tpw",
    "Msg_Req_Modify_Mpw",
    "MSG_IMPORT_MSG",
    "MSG_CTP_USER_LOGIN_SUCCESS ",
    "MSG_QRY_ALL_INSTRUMENT",
    "MSG_SERVER_HEARTBEAT",
};

constexpr int kTextFields = 19;

}  // namespace

// The type declares copying and no move, so std::move on a record copies it and the source keeps
// its passwords until its own destructor runs.
BankTransferInfo::~BankTransferInfo() { ClearPasswords(); }

// Bank id, currency and amount stay, so a record can be wiped early and the rest still used.
void BankTransferInfo::ClearPasswords() {
  Str_SecureClear(strPassword);
  Str_SecureClear(strBankPassword);
  Str_SecureClear(strOldPassword);
  Str_SecureClear(strNewPassword);
}

// Copying a request keeps its strGuid and createTime; default construction makes new ones.
TradeVar::TradeVar() : createTime(static_cast<double>(std::time(nullptr))) { Str_CreateGuid(strGuid); }

std::string TradeVar::ToText() const {
  // The order and number of conversions must match FromText's indexes and kTextFields. Numbers are
  // rounded: a price of 3500.1256 is written as 3500.126. The strings Field returns live until
  // this statement ends, which keeps the c_str pointers valid during the call.
  return Str_Format("%s|%s|%d|%d|%.3f| \t\t\t%d|%d|%d|%d|%s| \t\t\t%.3f|%.3f|%.3f|%.3f|%s|\t\t\t%s|%d|%.2f|%d",
                    Field(strCode).c_str(), Field(strCodeChName).c_str(), tradeDirection, vol, price, addPrice,
                    tradeListType, trade_price_type, conditionType, Field(strMemo).c_str(), dVar1, dVar2, dVar3,
                    dVar4, Field(strVar1).c_str(), Field(strVar2).c_str(), bIsValid, createTime, drawOrderType);
}

bool TradeVar::FromText(const std::string& line) {
  std::vector<std::string> pieces;
  Str_Split("|", line, pieces);
  // Checked before the first assignment, which is what leaves the record unchanged on failure.
  // Pieces past the nineteenth are ignored.
  if (pieces.size() < static_cast<size_t>(kTextFields)) return false;
  // Removes the blanks and tabs ToText puts after some separators; those before strVar2 would
  // otherwise become part of its text. For a piece of blanks alone the search gives npos and erase
  // empties it. A text field's own leading blanks are lost too.
  for (std::string& p : pieces) p.erase(0, p.find_first_not_of(" \t"));
  strCode = pieces[0];
  strCodeChName = pieces[1];
  tradeDirection = ToInt(pieces[2]);
  vol = ToInt(pieces[3]);
  price = ToDouble(pieces[4]);
  addPrice = ToInt(pieces[5]);
  tradeListType = ToInt(pieces[6]);
  trade_price_type = ToInt(pieces[7]);
  conditionType = ToInt(pieces[8]);
  strMemo = pieces[9];
  dVar1 = ToDouble(pieces[10]);
  dVar2 = ToDouble(pieces[11]);
  dVar3 = ToDouble(pieces[12]);
  dVar4 = ToDouble(pieces[13]);
  strVar1 = pieces[14];
  strVar2 = pieces[15];
  bIsValid = ToInt(pieces[16]) != 0 ? 1 : 0;
  createTime = ToDouble(pieces[17]);
  drawOrderType = ToInt(pieces[18]);
  return true;
}

TradeJsonRecord::TradeJsonRecord() {
  Register("strQrxAccount", strQrxAccount);
  Register("strCtpAccount", strCtpAccount);
  Register("strCode", strCode);
  Register("strCodeCh", strCodeCh);
  Register("direct", direct);
  Register("strDirect", strDirect);
  Register("price", price);
  Register("vol", vol);
  Register("tradedVol", tradedVol);
  Register("realTradedVol", realTradedVol);
  Register("dCommision", dCommision);
  Register("strTradeId", strTradeId);
  Register("strCompany", strCompany);
  Register("strOp", strOp);
  Register("strTime", strTime);
}

std::string Trade_GetMsgTypeName(int type) {
  // Tested before the cast, since a negative number would become a huge index. 42 and 44 lie past
  // the table and get the fallback text.
  if (type < 0 || type >= static_cast<int>(kMsgNames.size())) return "消息不在列表中";
  return kMsgNames[static_cast<size_t>(type)];
}

std::string Trade_GetSignalName(int direction) {
  if (direction < 0 || direction >= static_cast<int>(kSignalLabels.size())) return {};
  return kSignalLabels[static_cast<size_t>(direction)];
}

// The result is never null and points at a literal, so it stays valid for the whole run and
// Trade_GetDirectionLabel can build a string from it unchecked.
const char* Trade_DirectionLabelText(int direction) {
  if (direction < 0 || direction >= static_cast<int>(kDirectionLabels.size())) return "";
  return kDirectionLabels[static_cast<size_t>(direction)];
}

std::string Trade_GetDirectionLabel(int direction) { return Trade_DirectionLabelText(direction); }

std::string Trade_GetPolicyName(int policyId) {
  if (policyId == -1) return "策略自动开仓";
  return Pm_GetPolicyIdTable().Label(policyId);
}

namespace {

// Order times of one burst share their second: the text of the last one is
// kept per thread.
const std::string& OpenTimeText(std::int64_t t) {
  // Starts at -1 so that a first call with time 0 is still converted.
  thread_local std::int64_t of = -1;
  thread_local std::string text;
  if (t != of) {
    text = Time_TimeToString(t, 0);
    // Set after the conversion, so an exception there leaves the old time paired with the old
    // text.
    of = t;
  }
  // The text behind this reference changes with the next different time on the thread, so callers
  // must copy it, as the EntrustData constructor does.
  return text;
}

}  // namespace

// The reply's pData and pData2 are not taken over, so the working order can outlive the reply.
EntrustData::EntrustData(const TradeRspMsg& reply)
    : strCode(reply.strCode),
      direction(reply.direction),
      isCloseToday(reply.isCloseToday ? 1 : 0),
      price(reply.tradePrice),
      orderVolume(reply.orderVolume),
      tradedVolume(reply.tradedVolume),
      surplusVolume(reply.surplusVolume),
      strReportNo(reply.strReportNo),
      strOpenTime(OpenTimeText(reply.tradeTime)),
      openDate(reply.tradeTime),
      strStatusMsg(reply.strMsg),
      orderRef(reply.orderRef),
      orderStatus(reply.orderStatus),
      orderSubmitStatus(reply.orderSubmitStatus) {}

namespace {

constexpr const char* kStateWords[] = {"全部成交", "部分成交", "部成部撤", "未成交", "未排队", "已撤单",
                                       "错单",     "已提交",   "未触发",   "已触发", "未知"};

}  // namespace

std::string Trade_OrderStatusText(const EntrustData& order) {
  switch (order.orderStatus) {
    case '0': return "全部成交";
    case '1': return "部分成交";  // partly traded, the rest still queueing
    case '2': return "部成部撤";  // partly traded, the rest no longer queueing
    case '3': return "未成交";    // queueing at the exchange
    case '4': return "未排队";    // not traded and not queueing
    case '5': return order.orderSubmitStatus == '4' ? "错单" : "已撤单";  // '4': refused at insert
    case 'a': return "已提交";    // with the broker, not yet at the exchange
    case 'b': return "未触发";
    case 'c': return "已触发";
    // The zero value, not the character '0', which stands for fully traded.
    case 0: break;
    default: return "未知";
  }
  for (const char* word : kStateWords)
    if (order.strStatusMsg == word) return word;
  // Reached without a code or a known word: 3 lots traded and 2 left give 部分成交, 3 traded and 0
  // left give 全部成交.
  if (order.tradedVolume > 0) return order.surplusVolume > 0 ? "部分成交" : "全部成交";
  return "未成交";
}
