// SPTrader: the Sharp Point gateway over the library bound at run time.
#include "gateways/sp/sp_trader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/fixedtext.h"

namespace {

// Binds the Sharp Point library at run time and translates between it and the gateway's own
// commands and messages. The constructor loads the library, registers the plain call-backs and
// then publishes the gateway in g_spTrader, through which those call-backs find it. SendCommand
// answers queries within the call, while the fate of an order or cancel arrives later as a report.
// Order reports that show traded lots are parked in m_pendingFills, and the trade reports release
// them as fills. m_lock guards the user name, the fills and the kept query lists, and messages are
// delivered with it released.
const char* const kLibraryName = "spapidllm32.so";
const char* const kLoginSuccess = "SP登录成功";
// Three connections in the connected state plus one accepted login reply, in whatever order they
// come. LoginStep counts them.
constexpr int kLoginStepsNeeded = 4;

// The gateway the library's plain call-backs reach.
std::atomic<SPTrader*> g_spTrader{nullptr};

using plat::FixedText;

// A client order id as the number it was made from (0 when it is none).
std::int32_t ClientOrderRef(const char (&id)[40]) {
  const std::string text = FixedText(id);
  std::int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Tells the side only, not whether the order opens or closes: a buy that closes a short comes back
// as 3, the same as a buy that opens a long. An unknown side gives 0.
int DirectionOfSide(char buySell) { return buySell == 'B' ? 3 : buySell == 'S' ? 1 : 0; }

// The order-record text of a direction code.
const char* DirectionText(int direction) {
  switch (direction) {
    case 1: return "@开空沽出";
    case 2: return "@平空买入";
    case 3: return "@开多买入";
    case 4: return "@平多沽出";
    default: return "";
  }
}

// One log line of a trade record.
void LogTrade(const char* origin, const char* title, const SpTradeRecord& t) {
  Log_Default(origin,
              "%s [acc_no:%s]:Status:%s[%d], ProdCode:%s, Order#%ld , trade_no=%lld, trade_price=%lf, avg_price=%lf, "
              "trade_qty=%ld, ClOrderId=%s, Time=%s",
              title, FixedText(t.account).c_str(), SPTrader::StatusName(t.status), t.status,
              FixedText(t.product).c_str(), static_cast<long>(t.orderNo), static_cast<long long>(t.tradeNo), t.price,
              t.averagePrice, static_cast<long>(t.qty), FixedText(t.clientOrderId).c_str(),
              Time_TimeToString(t.tradeTime, 2).c_str());
}

// The library takes bare function pointers with no user argument, so each forwarder finds the
// gateway through the global. It loads the pointer once, so that the null test and the call use
// the same value. With no gateway published the event is dropped.
void CallLoginReply(std::int32_t code, const char* text) {
  if (auto* g = g_spTrader.load()) g->OnLoginReply(code, text);
}
void CallConnectingReply(std::int32_t hostType, std::int32_t status) {
  if (auto* g = g_spTrader.load()) g->OnConnectingReply(hostType, status);
}
void CallOrderReport(std::int32_t recordNo, const SpOrderRecord* order) {
  if (auto* g = g_spTrader.load(); g && order) g->OnOrderReport(recordNo, *order);
}
// Shares the handler of the ordinary order reports. The record number 0 is only a filler, as
// OnOrderReport ignores that argument.
void CallOrderBeforeSendReport(const SpOrderRecord* order) {
  if (auto* g = g_spTrader.load(); g && order) g->OnOrderReport(0, *order);
}
void CallOrderRequestFailed(std::int32_t action, const SpOrderRecord* order, std::int32_t code, const char* text) {
  if (auto* g = g_spTrader.load(); g && order) g->OnOrderRequestFailed(action, *order, code, text);
}
void CallTradeReport(std::int32_t recordNo, const SpTradeRecord* trade) {
  if (auto* g = g_spTrader.load(); g && trade) g->OnTradeReport(recordNo, *trade);
}
void CallLoadTradeReady(std::int32_t recordNo, const SpTradeRecord* trade) {
  if (auto* g = g_spTrader.load(); g && trade) g->OnLoadTradeReady(recordNo, *trade);
}
// Does nothing with the date. It exists so that this registration is made and checked like the
// others in BindLibrary.
void IgnoreBusinessDate(std::int32_t) {}

}  // namespace

// ---- Construction --------------------------------------------------------------------

SPTrader::SPTrader() {
  const std::string path = File_GetInstallDir() + kLibraryName;
  const bool loaded = m_library.Open(path);
  Log_Default("SPTrader::SPTrader", "hInst=%d", loaded ? 1 : 0);
  if (!loaded) {
    Log_Default("SPTrader::SPTrader", "交易接口库加载失败 %s %s", path.c_str(), m_library.Error().c_str());
  } else if (BindLibrary()) {
    char release[64] = "", date[64] = "";
    m_api.GetDllVersion(release, sizeof release, date, sizeof date);
    Log_Default("SPTrader::SPTrader", "SP dll 版本信息 Rel Ver: %s  Dll Dat: %s  ", release, date);
    m_api.SetLanguageId(2);
    const int result = m_api.Initialize();
    Log_Default("SPTrader::SPTrader", "\nInitialize Result %s", result == 0 ? "Succeed" : "Fail");
  }
  // Published last, so an event the library raises during Initialize finds no gateway and is
  // dropped instead of reaching a half-built object.
  g_spTrader = this;
}

// Looks up the entry points by name and sets m_api.bound only when all were found. The other
// methods test that one flag before they call through m_api, so one missing name turns the whole
// interface off.
bool SPTrader::BindLibrary() {
  const auto bind = [this](auto& slot, const char* name) {
    // The type of the slot decides the function type of the lookup, so each entry point has its
    // signature declared once, in the m_api structure.
    slot = m_library.Function<std::remove_reference_t<decltype(slot)>>(name);
    if (!slot) Log_Default("SPTrader::BindLibrary", "交易接口缺少入口 %s", name);
    return slot != nullptr;
  };
  // A single & rather than && keeps evaluating after a failure, so one run logs the names of all
  // missing entry points and not just the first.
  bool all = bind(m_api.SetLoginInfo, "SPAPI_SetLoginInfo") & bind(m_api.Login, "SPAPI_Login") &
             bind(m_api.Logout, "SPAPI_Logout") & bind(m_api.AddOrder, "SPAPI_AddOrder") &
             bind(m_api.DeleteOrderBy, "SPAPI_DeleteOrderBy") & bind(m_api.GetAccInfo, "SPAPI_GetAccInfo") &
             bind(m_api.GetPosCount, "SPAPI_GetPosCount") & bind(m_api.GetAllPosByArray, "SPAPI_GetAllPosByArray") &
             bind(m_api.GetOrderCount, "SPAPI_GetOrderCount") &
             bind(m_api.GetOrdersByArray, "SPAPI_GetOrdersByArray") &
             bind(m_api.SetLanguageId, "SPAPI_SetLanguageId") & bind(m_api.Initialize, "SPAPI_Initialize") &
             bind(m_api.Uninitialize, "SPAPI_Uninitialize") & bind(m_api.GetDllVersion, "SPAPI_GetDllVersion");
  // The call-back registrations.
  const auto reg = [&](const char* name, auto fn) {
    using Register = void (*)(decltype(fn));
    const auto registration = m_library.Function<Register>(name);
    if (registration)
      registration(fn);
    else
      Log_Default("SPTrader::BindLibrary", "交易接口缺少入口 %s", name);
    all = all && registration != nullptr;
  };
  reg("SPAPI_RegisterLoginReply", &CallLoginReply);
  reg("SPAPI_RegisterConnectingReply", &CallConnectingReply);
  reg("SPAPI_RegisterOrderReport", &CallOrderReport);
  reg("SPAPI_RegisterOrderRequestFailed", &CallOrderRequestFailed);
  reg("SPAPI_RegisterOrderBeforeSendReport", &CallOrderBeforeSendReport);
  reg("SPAPI_RegisterTradeReport", &CallTradeReport);
  reg("SPAPI_RegisterLoadTradeReadyPush", &CallLoadTradeReady);
  reg("SPAPI_RegisterBusinessDateReply", &IgnoreBusinessDate);
  m_api.bound = all;
  return all;
}

// The order matters: log out while the library still runs, withdraw the global pointer, shut the
// library down, then drop the data that its call-backs use.
SPTrader::~SPTrader() {
  Stop();
  SPTrader* self = this;
  // Clears the global only if it still points to this gateway. If a second gateway was built
  // meanwhile, its pointer stays. The exchange needs a variable it can overwrite on a mismatch,
  // hence the local copy of this.
  g_spTrader.compare_exchange_strong(self, nullptr);
  if (m_api.bound) {
    std::string user;
    {
      std::lock_guard lock(m_lock);
      user = m_user;
    }
    m_api.Uninitialize(user.c_str());  // no call-back runs after this
    Log_Default("SPTrader::~SPTrader", "\nUninitialize DLL");
  }
  ClearData();
}

// ---- Login -----------------------------------------------------------------------------

bool SPTrader::SplitFront(const std::string& front, std::string& host, int& port) {
  std::vector<std::string> pieces;
  Str_SplitToVector(front, ":", pieces);
  if (pieces.size() != 2) return false;
  host = pieces[0];
  port = 0;
  std::from_chars(pieces[1].data(), pieces[1].data() + pieces[1].size(), port);
  return true;
}

bool SPTrader::SplitLicence(const std::string& text, std::string& licence, std::string& appId) {
  std::vector<std::string> pieces;
  Str_SplitToVector(text, " ", pieces);
  // Both parts must be there: "LIC APP" passes, while "LIC", "LIC " and "LIC APP X" are refused
  // with the outputs unchanged.
  if (pieces.size() != 2 || pieces[1].empty()) return false;
  licence = pieces[0];
  appId = pieces[1];
  return true;
}

// The broker id field carries the licence text, that is the licence and the application id with a
// space between them.
void SPTrader::Init(const TradeLoginInfo& login) {
  Login(login.strFrontAddress, login.strBrokerId, login.strUserId, login.strPassword);
}

// True means that a login section was read and handed to Login, not that the login worked. The
// outcome arrives as a MSG_LOGIN_SUCCESS or MSG_LOGIN_FAIL message. The IP entry holds the whole
// front with its port, and the Port entry holds the licence text.
bool SPTrader::StartFromConfig() {
  if (!HqConfig_Read("CTP TRADE", m_config)) return false;
  Login(m_config.IP, m_config.Port, m_config.User, m_config.Password);
  // Login has passed the password on by now, so the copy in the configuration is no longer needed.
  m_config.ClearPassword();
  return true;
}

// Common end of the refusals found here and those the library reports. The receiver runs inside
// this call and may start a new login from it, so callers return straight afterwards and touch no
// login state.
void SPTrader::LoginFailed(const std::string& text) {
  m_lastLoginError = 2;
  m_lastLoginText = text;
  TradeRspMsg msg = NewMsg(MSG_LOGIN_FAIL);
  msg.strMsg = text;
  Deliver(msg);
}

// Checks both texts before the library is asked. Such failures are delivered before Login returns,
// while the library's own answer comes through OnLoginReply and OnConnectingReply.
void SPTrader::Login(const std::string& front, const std::string& licenceText, const std::string& user,
                     const std::string& password) {
  const char* fn = "SPTrader::Init";
  std::string host;
  int port = 0;
  if (!SplitFront(front, host, port)) {
    Log_Default(fn, "?????注意:登录的域名没有端口号,如:%s", "127.0.0.1:8080");
    LoginFailed("登录的域名错误");
    return;
  }
  {
    std::lock_guard lock(m_lock);
    // Stored before the licence is checked, so a licence failure already carries the new user,
    // whereas a front failure above still carries the previous one.
    m_user = user;
  }
  m_host = host;
  m_port = port;
  std::string licence, appId;
  if (!SplitLicence(licenceText, licence, appId)) {
    Log_Default(fn, "?????注意:登录的licence必须有两个,如:%s %s", "5A9C3E1F0B7D2", "SPDEMO");
    LoginFailed("登录的licence错误");
    return;
  }
  m_licence = licence;
  m_appId = appId;
  m_bLogin = false;
  // A new login counts its own connections and reply.
  m_loginSteps = 0;
  if (!m_api.bound) {
    LoginFailed("Sharp Point 交易接口库未加载");
    return;
  }
  // The library keeps the password for its reconnections; the gateway does not.
  m_api.SetLoginInfo(host.c_str(), port, licence.c_str(), appId.c_str(), user.c_str(), password.c_str());
  m_api.Login();
}

void SPTrader::OnLoginReply(std::int32_t code, const char* text) {
  const std::string reply = Str_ToInternal(text ? text : "");
  Log_Default("SPTrader::OnLoginReply", "\nLoginReply: Ret code: %d, Ret msg: %s", code,
              code == 0 ? "OK" : reply.c_str());
  // A refusal adds no step, so connections alone, three of the four steps, cannot complete a
  // login.
  if (code != 0) {
    LoginFailed(reply);
    return;
  }
  LoginStep();
}

void SPTrader::OnConnectingReply(std::int32_t hostType, std::int32_t status) {
  const char* fn = "SPTrader::OnConnectingReply";
  if (hostType == SP_HOST_TRADE || hostType == SP_HOST_TRADE2)
    Log_Default(fn, " 连接状态:[%d][%d]交易连接... Please wait!", hostType, status);
  else if (hostType == SP_HOST_PRICE)
    Log_Default(fn, "连接状态:[%d][%d]一般价格连接... Please wait", hostType, status);
  else if (hostType == SP_HOST_INFO)
    Log_Default(fn, "连接状态:[%d][%d]一般资讯连接... Please wait!", hostType, status);
  // Only the connected state counts as a step. The host type just picks the log line, so a type
  // without one would still be counted.
  if (status == SP_CONNECTED) LoginStep();
}

// The atomic increment lets exactly one caller see the count reach 4, even when replies arrive on
// different threads. The counter then starts again from 0.
void SPTrader::LoginStep() {
  if (m_loginSteps.fetch_add(1) + 1 != kLoginStepsNeeded) return;
  Log_Default("SPTrader::LoginStep", "%s", kLoginSuccess);
  m_loginSteps = 0;
  const auto now = static_cast<std::int32_t>(Time_GetNow());
  // The reference and the login flag are set before the message goes out, because the receiver may
  // send an order from inside the call-back. Set afterwards, the time would overwrite the
  // reference of that order.
  m_max_ref = now;
  m_bLogin = true;
  TradeRspMsg msg = NewMsg(MSG_LOGIN_SUCCESS);
  msg.orderRef = now;
  msg.strMsg = kLoginSuccess;
  Deliver(msg);
}

// Does nothing without a bound library or a completed login. The user name is copied under the
// lock and the library called with the lock released, so a report arriving meanwhile is not held
// up by the logout.
void SPTrader::Stop() {
  if (!m_api.bound || !m_bLogin) return;
  std::string user;
  {
    std::lock_guard lock(m_lock);
    user = m_user;
  }
  const int result = m_api.Logout(user.c_str());
  Log_Default("SPTrader::Stop", " Logout Req[userid:%s], return:%d", user.c_str(), result);
}

// Forgets the waiting fills as well as the trade numbers already delivered. A trade report that
// arrives afterwards finds no order and is dropped until a new order report brings one.
void SPTrader::ClearData() {
  m_max_ref = -1;
  {
    std::lock_guard lock(m_lock);
    m_pendingFills.clear();
    m_deliveredTrades.clear();
    m_positions.clear();
  }
  m_bLogin = false;
}

void SPTrader::SetCallBack(TradeMsgCallBack callBack) { m_callback = std::move(callBack); }

// Runs the receiver on the calling thread, which for reports is the library's. Call it without
// m_lock held: the receiver may send a command, and that takes the lock again. The message and the
// lists behind pData are locals of the caller, so a receiver copies what it wants to keep.
void SPTrader::Deliver(const TradeRspMsg& msg) const {
  if (m_callback) m_callback(&msg);
}

// Takes m_lock to copy the user name, so it must not be called from a block that already holds the
// lock.
TradeRspMsg SPTrader::NewMsg(int type) const {
  TradeRspMsg msg;
  msg.rspMsgType = type;
  std::lock_guard lock(m_lock);
  msg.strUserId = m_user;
  return msg;
}

// ---- Commands --------------------------------------------------------------------------

int SPTrader::SendCommand(const TradeCommand& c) {
  const char* fn = "SPTrader::SendCommand";
  m_max_ref = c.orderRef;
  switch (c.commandType) {
    case COMMAND_SHORT_BUY:
    case COMMAND_SHORT_SELL:
    case COMMAND_LONG_BUY:
    case COMMAND_LONG_SELL: {
      static const char* const kLabels[] = {"", "开空", "平空", "开多", "平多"};
      // The command type serves directly as index into the labels, and as the direction for Order,
      // so the four order commands must keep the values 1 to 4 in this sequence.
      Log_Default(fn, "===============%s===============", kLabels[c.commandType]);
      return Order(c, c.commandType);
    }
    case COMMAND_CANCEL_ORDER: {
      Log_Default(fn, "===============撤单===============");
      if (!m_api.bound) return -1;
      std::int32_t orderNo = 0;
      // The order number is the one the reports carry as strReportNo. Text without leading digits
      // leaves it at 0.
      std::from_chars(c.strOrderSysID.data(), c.strOrderSysID.data() + c.strOrderSysID.size(), orderNo);
      std::string user;
      {
        std::lock_guard lock(m_lock);
        user = m_user;
      }
      m_api.DeleteOrderBy(user.c_str(), user.c_str(), orderNo, c.strCode.c_str(), std::to_string(c.orderRef).c_str());
      // The same -1 whether or not the request went out. The caller learns the outcome from
      // MSG_CANCEL_ORDER_SUCCESS or MSG_SUBMIT_FAIL.
      return -1;
    }
    case COMMAND_QRY_ACCOUNT:
      QueryAccount();
      return 1;
    case COMMAND_QRY_POSITION_DETAIL:
      Log_Default(fn, "===============详细持仓查询===============");
      QueryPositions();
      return 1;
    case COMMAND_QRY_ORDER:
      QueryOrders();
      return 1;
    default:
      return -1;
  }
}

// The order travels under the reference of the command, and the return value is the next free one:
// a command with 500 sends client order id "500", returns 501, and its reports come back with
// orderRef 500.
int SPTrader::Order(const TradeCommand& c, int direction) {
  if (!m_api.bound) return kGatewayOrderFailed;
  std::string user;
  {
    std::lock_guard lock(m_lock);
    user = m_user;
  }
  const std::int32_t ref = m_max_ref;
  SpOrderRecord order{};
  order.price = c.price;
  order.remainingQty = c.vol;
  order.options = c.nHedgeFlag;
  plat::FixedCopy(order.account, user);
  plat::FixedCopy(order.product, c.strCode);
  plat::FixedCopy(order.initiator, user);
  plat::FixedCopy(order.reference, Str_Utf8ToGbk(DirectionText(direction)));
  plat::FixedCopy(order.reference2, "RUDODAZID");
  plat::FixedCopy(order.clientOrderId, std::to_string(ref));
  // Buying covers closing a short (2) and opening a long (3); the other two directions sell.
  order.buySell = direction == 2 || direction == 3 ? 'B' : 'S';
  order.gatewayOption = c.bGatewayOption;
  // Zero means that the library took the order for sending, not that the front accepted it. A
  // later refusal comes back through OnOrderRequestFailed. On failure here m_max_ref keeps the
  // command's reference.
  if (m_api.AddOrder(&order) != 0) {
    Log_Default("SPTrader::Order", "Order 下单失败  m_max_ref=%d", ref);
    return kGatewayOrderFailed;
  }
  m_max_ref = ref + 1;
  Log_Default("SPTrader::Order", "Order 下单结束  m_max_ref=%d", ref + 1);
  return ref + 1;
}

// ---- Order and trade reports -------------------------------------------------------------

const char* SPTrader::StatusName(int status) {
  switch (status) {
    case 0: return "sending";
    case 1: return "working";
    case 2: return "inactive";
    case 3: return "pending";
    case 4: return "adding";
    case 5: return "changing";
    case 6: return "deleting";
    case 7: return "inacting";
    case 8: return "parttrd_wrk";
    case 9: return "traded";
    case 10: return "deleted";
    case 18: return "approve wait";
    case 20: return "traded & reported";
    case 21: return "deleted & reported";
    case 24: return "resync abnormal";
    case 28: return "partial traded & deleted";
    case 29: return "partial traded & reported (deleted)";
    default: return "???";
  }
}

void SPTrader::OnOrderReport(std::int32_t, const SpOrderRecord& o) {
  const int status = o.status;
  Log_Default("SPTrader::OnOrderReport",
              "Order Report [acc_no:%s]:Status:%s[%d] , Order#%ld, ProdCode=%s , Price=%.2f , Qty=%ld, "
              "TradedQty=%ld, TotalQty=%ld, ClOrderId=%s  BuySell=%c",
              FixedText(o.account).c_str(), StatusName(status), status, static_cast<long>(o.orderNo),
              FixedText(o.product).c_str(), o.price, static_cast<long>(o.remainingQty), static_cast<long>(o.tradedQty),
              static_cast<long>(o.totalQty), FixedText(o.clientOrderId).c_str(), o.buySell ? o.buySell : ' ');
  TradeRspMsg m = NewMsg(MSG_NO);
  // An order without a number has not been given one yet, so its reports are dropped, with one
  // exception: the inacting state means that the submission failed.
  if (o.orderNo == 0) {
    if (status != SP_ORDER_INACTING) return;
    m.rspMsgType = MSG_SUBMIT_FAIL;
    Deliver(m);
    return;
  }
  m.strReportNo = std::to_string(o.orderNo);
  m.direction = DirectionOfSide(o.buySell);
  m.orderRef = ClientOrderRef(o.clientOrderId);
  m.strCode = FixedText(o.product);
  m.tradePrice = o.price;
  m.orderVolume = o.totalQty;
  m.tradedVolume = m.realTradeVolume = o.tradedQty;
  m.surplusVolume = o.remainingQty;
  m.tradeTime = o.timeStamp;
  m.strTradeTime = Time_TimeToString(o.timeStamp, 6);
  m.strMsg = Str_ToInternal(FixedText(o.reference));
  m.isCloseToday = true;
  switch (status) {
    // Sending a fill from here as well would count the lots twice, once for the order report and
    // once for the trade report.
    case SP_ORDER_PART_TRADED_WORKING:
    case SP_ORDER_TRADED:
      // Delivered trade by trade with the trade reports, which bring the
      // lots, the price and the trade number.
      KeepPendingFill(m, status);
      return;
    case SP_ORDER_WORKING:
      m.rspMsgType = MSG_ENTRUST;
      break;
    case SP_ORDER_DELETED:
      // Trades of the lots traded before the delete may still come.
      KeepPendingFill(m, status);
      m.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
      break;
    // The remaining states, such as pending or changing, are logged above and send no message.
    default:
      return;
  }
  Deliver(m);
}

// The newest report replaces the message, but delivered is left alone, and reported never falls,
// so a late report with fewer traded lots cannot undo progress. Takes m_lock itself.
void SPTrader::KeepPendingFill(const TradeRspMsg& report, int status) {
  std::lock_guard lock(m_lock);
  PendingFill& fill = m_pendingFills[report.orderRef];
  fill.msg = report;
  fill.msg.rspMsgType = MSG_TRADER;
  fill.reported = std::max(fill.reported, report.tradedVolume);
  fill.finished = status != SP_ORDER_PART_TRADED_WORKING;
  fill.deleted = status == SP_ORDER_DELETED;
  // Drops the entry when nothing more is due. An order deleted untraded goes at once, while one
  // deleted with 1 lot traded and none delivered stays until that trade comes.
  if (Settled(fill)) m_pendingFills.erase(report.orderRef);
}

// Refused deletes arrive here as well as refused orders, and both go out as MSG_SUBMIT_FAIL with
// the library's text.
void SPTrader::OnOrderRequestFailed(std::int32_t action, const SpOrderRecord& o, std::int32_t code, const char* text) {
  const std::string error = Str_ToInternal(text ? text : "");
  Log_Default("SPTrader::OnOrderRequestFailed", " Order Request Failed:Order#%ld [%ld (%s)], Action=%d, ClorderId=%s",
              static_cast<long>(o.orderNo), static_cast<long>(code), error.c_str(), action,
              FixedText(o.clientOrderId).c_str());
  Log_Default("SPTrader::HandleError", "报单错误HandleError id=%d rspMsgType=%s", MSG_SUBMIT_FAIL, error.c_str());
  TradeRspMsg m = NewMsg(MSG_SUBMIT_FAIL);
  m.strMsg = error;
  Deliver(m);
}

// Turns one trade into one fill message, built from the last order report plus the lots, price and
// number of the trade. The checks come before any change, so a dropped trade leaves the delivered
// lots and the known trade numbers as they were.
void SPTrader::OnTradeReport(std::int32_t, const SpTradeRecord& t) {
  const char* fn = "SPTrader::OnTradeReport";
  LogTrade(fn, "Trade Report", t);
  // isfinite keeps out NaN and infinity; infinity would pass a plain test for being above zero.
  const auto usable = [](double price) { return std::isfinite(price) && price > 0; };
  const std::int32_t ref = ClientOrderRef(t.clientOrderId);
  TradeRspMsg m;
  {
    std::lock_guard lock(m_lock);
    const auto it = m_pendingFills.find(ref);
    if (it == m_pendingFills.end()) {
      Log_Default(fn, "成交回报没有待成交的委托, 丢弃 ClOrderId=%s trade_no=%lld", FixedText(t.clientOrderId).c_str(),
                  static_cast<long long>(t.tradeNo));
      return;
    }
    PendingFill& fill = it->second;
    // A trade number once (0: the report has none).
    if (t.tradeNo != 0 && m_deliveredTrades.count(t.tradeNo)) {
      Log_Default(fn, "成交回报重复, 丢弃 ClOrderId=%d trade_no=%lld", ref, static_cast<long long>(t.tradeNo));
      return;
    }
    // Without its lots a trade stands for those the reports traded beyond the delivered ones.
    const int lots = t.qty > 0 ? t.qty : fill.reported - fill.delivered;
    if (lots <= 0 || fill.delivered + lots > fill.msg.orderVolume) {
      Log_Default(fn, "成交回报手数%d不合委托(共%d手, 已成交%d手), 丢弃 ClOrderId=%d trade_no=%lld", t.qty,
                  fill.msg.orderVolume, fill.delivered, ref, static_cast<long long>(t.tradeNo));
      return;
    }
    // Falls back to the average: a price of 0 with an average of 3501 gives a fill at 3501.
    const double price = usable(t.price) ? t.price : t.averagePrice;
    if (!usable(price)) {
      Log_Default(fn, "成交回报没有成交价, 丢弃 ClOrderId=%d trade_no=%lld", ref, static_cast<long long>(t.tradeNo));
      return;
    }
    fill.delivered += lots;
    if (t.tradeNo != 0) m_deliveredTrades.insert(t.tradeNo);
    // Copied before the entry can be erased below, because fill refers into the map and ends with
    // it.
    m = fill.msg;
    m.realTradeVolume = lots;
    m.tradedVolume = fill.delivered;
    // Buying 2 lots one by one leaves 1 and then 0. A deleted order has nothing left to trade, so
    // it shows 0 even when lots were never filled.
    m.surplusVolume = fill.deleted ? 0 : std::max(0, m.orderVolume - fill.delivered);
    m.tradePrice = price;
    if (t.tradeTime > 0) {
      m.tradeTime = t.tradeTime;
      m.strTradeTime = Time_TimeToString(t.tradeTime, 6);
    }
    if (Settled(fill)) m_pendingFills.erase(it);
  }
  const std::string number = Str_Format("%llX", static_cast<unsigned long long>(t.tradeNo));
  // Splits the hexadecimal number after eight digits: 0x1234567890ABCDEF becomes
  // "12345678:90ABCDEF" and 0xABC becomes "ABC:". The length test is needed because substr throws
  // when its start lies beyond the end.
  m.strTradeNo = number.substr(0, 8) + ":" + (number.size() > 8 ? number.substr(8, 15) : std::string());
  Deliver(m);
}

// Only logs. These records release no pending fill and send no message.
void SPTrader::OnLoadTradeReady(std::int32_t, const SpTradeRecord& t) {
  LogTrade("SPTrader::OnLoadTradeReady", "Load Trade Ready", t);
}

// ---- Queries ---------------------------------------------------------------------------

void SPTrader::PrintError(int code, const char* where) const {
  Log_Default(where, "%s errorCode=%d strErrorMsg=%s", where, code, code == -2 ? "取得 AccInfo 信息为空" : "");
}

void SPTrader::QueryAccount() {
  if (!m_api.bound) return;
  SpAccountRecord a{};
  const std::string user = NewMsg(MSG_NO).strUserId;
  // On failure the error is logged and no message is sent, so the receiver gets no answer to this
  // query.
  if (const int result = m_api.GetAccInfo(user.c_str(), &a); result != 0) {
    PrintError(result, "SPTrader::ReqQryTradingAccount");
    return;
  }
  TradeAccountInfo info;
  info.nUpdateTime = static_cast<std::int32_t>(Time_GetNow());
  info.AccountID = user;
  info.PreBalance = a.cashBalance;
  info.Balance = a.netAssetValue;
  info.Available = a.buyingPower;
  info.WithdrawQuota = std::max(0.0, a.buyingPower);
  info.CurrMargin = a.initialMargin;
  info.ExchangeMargin = a.maintenanceMargin;
  info.PositionProfit = a.commodityProfit;
  info.Commission = a.totalFee;
  info.MaxMargin = a.maxMargin;
  info.CurrencyID = FixedText(a.baseCurrency);
  switch (a.tradeClass) {
    case 2: info.strAccountText2 = "即日交易"; break;
    case 1: info.strAccountText2 = "隔夜交易"; break;
    case 255: info.strAccountText2 = "混合交易"; break;
    case 3: info.strAccountText2 = "段落暂停"; break;
    default: break;
  }
  switch (a.controlLevel) {
    case 0: info.strCtrlLevel = "正常"; break;
    case 1: info.strCtrlLevel = "客户交易已暂停"; break;
    case 2: info.strCtrlLevel = "客户登入与交易已暂停"; break;
    case 3: info.strCtrlLevel = "冻结户口"; break;
    default: break;
  }
  TradeRspMsg msg = NewMsg(MSG_QRY_ACCOUNT);
  // Points to a local, valid only while Deliver runs.
  msg.pData = &info;
  msg.strMsg = "账户资金查询";
  Deliver(msg);
}

void SPTrader::QueryPositions() {
  if (!m_api.bound) return;
  const std::string user = NewMsg(MSG_NO).strUserId;
  // A negative count would turn into a huge vector size, so it is treated as no positions. With
  // none, the array call is skipped and an empty list goes out.
  const int count = std::max(0, m_api.GetPosCount(user.c_str()));
  std::vector<SpPositionRecord> records(static_cast<std::size_t>(count));
  const int read = count > 0 ? m_api.GetAllPosByArray(user.c_str(), records.data(), count) : 0;
  if (read < 0) {
    PrintError(read, "SPTrader::ReqPositionDetail");
    return;
  }
  records.resize(static_cast<std::size_t>(std::min(read, count)));
  std::vector<PositionDetailRecord> positions;
  std::vector<SpClosedProfit> closed;
  // Nets each product to at most one position. With 2 earlier lots for 6960, 1 bought today for
  // 3501 and 1 sold for 3499, the long side is 3 lots for 10461, so 2 long lots remain at (10461 -
  // 3499) / 2 = 3481.
  for (const auto& p : records) {
    if (p.previousQty == 0 && p.longQty == 0 && p.shortQty == 0) continue;
    int longLots = p.longQty, shortLots = p.shortQty;
    double longAmount = p.longAmount, shortAmount = p.shortAmount;
    double longAverage = 0, shortAverage = 0;
    if (p.previousQty != 0) {
      if (p.buySell == 'B') {
        longLots += p.previousQty;
        longAmount += p.previousAmount;
      } else {
        shortLots += p.previousQty;
        shortAmount += p.previousAmount;
      }
      if (longLots != 0) longAverage = longAmount / longLots;
      if (shortLots != 0) shortAverage = shortAmount / shortLots;
    }
    const std::string code = FixedText(p.product);
    // Equal sides leave no open position, which also keeps the division by vol away from zero.
    if (longLots != shortLots) {
      PositionDetailRecord d;
      d.strCode = code;
      const bool longer = longLots > shortLots;
      d.direction = longer ? 3 : 1;
      d.vol = std::abs(longLots - shortLots);
      d.dCostPrice = ((longer ? longAmount : shortAmount) - (longer ? shortAmount : longAmount)) / d.vol;
      d.dOpenPrice = d.dCostPrice;
      d.strOpenTime = std::string("0000-00-00") + " 00:00:00";
      positions.push_back(d);
      Log_Default("SPTrader::ReqPositionDetail",
                  "持仓均价为0, 总长价=%2.f 总短价=%.2f  长总价=%.2f  短总价=%.2f 总长数=%d 总短数=%d 长仓数=%d  "
                  "短仓数=%d totalLongNum=%d  totalShortNum=%d",
                  longAverage, shortAverage, longAmount, shortAmount, longLots, shortLots, p.longQty, p.shortQty,
                  longLots, shortLots);
    }
    // Lots held on both sides count as closed against each other. In the example above that is 1
    // lot at 3499 against the long average of 3487, a profit of 12.
    if (longLots != 0 && shortLots != 0)
      closed.push_back({code, std::min(longLots, shortLots) * (shortAverage - longAverage)});
  }
  {
    std::lock_guard lock(m_lock);
    m_positions = positions;
    m_closedProfits = closed;
  }
  TradeRspMsg msg = NewMsg(MSG_QRY_POSITION);
  // The local lists go out rather than the members, so the receiver reads them without the lock
  // while another query may replace the members.
  msg.pData = &positions;
  msg.pData2 = &closed;
  msg.strMsg = "持仓查询";
  Deliver(msg);
}

void SPTrader::QueryOrders() {
  if (!m_api.bound) return;
  const std::string user = NewMsg(MSG_NO).strUserId;
  const int count = std::max(0, m_api.GetOrderCount(user.c_str(), user.c_str()));
  std::vector<SpOrderRecord> records(static_cast<std::size_t>(count));
  const int read = count > 0 ? m_api.GetOrdersByArray(user.c_str(), user.c_str(), records.data(), count) : 0;
  // A negative result is clamped to 0, so a failed read goes out as an empty list.
  records.resize(static_cast<std::size_t>(std::clamp(read, 0, count)));
  std::vector<EntrustData> orders;
  for (const auto& o : records) {
    EntrustData e;
    e.strCode = FixedText(o.product);
    e.price = o.price;
    e.direction = DirectionOfSide(o.buySell);
    e.isCloseToday = 1;
    e.orderVolume = o.totalQty;
    e.tradedVolume = o.tradedQty;
    e.surplusVolume = o.remainingQty;
    e.strReportNo = std::to_string(o.orderNo);
    e.openDate = o.timeStamp;
    e.strOpenTime = Time_TimeToString(o.timeStamp, 6);
    e.strStatusMsg = "未成交";
    // Orders without a client order id are listed under their order number instead.
    e.orderRef = FixedText(o.clientOrderId).empty() ? o.orderNo : ClientOrderRef(o.clientOrderId);
    orders.push_back(e);
  }
  {
    std::lock_guard lock(m_lock);
    m_workingOrders = orders;
  }
  TradeRspMsg msg = NewMsg(MSG_QRY_ENTRUST);
  msg.pData = &orders;
  msg.strMsg = "委托单查询";
  Deliver(msg);
}
