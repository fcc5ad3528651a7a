// The trading call-back (see trading/callback.h).
#include "trading/callback.h"
#include "trading/risk_monitor.h"

#include <mutex>
#include <vector>

#include "ctpapi/trader_fields.h"
#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/text.h"
#include "marketdata/instrumentconfig.h"
#include "strategyhost/policyids.h"
#include "trading/bank.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"

namespace {

bool IsCloseDirection(int direction) { return direction == 2 || direction == 4; }

void RefreshLists() {
  bRefreshMoneyCurve = true;
  bRefreshTradeList = true;
}

// The queries that follow a login: working orders, positions, account, trades.
void QueueLoginQueries() {
  Trade_PushQryCommand(COMMAND_QRY_ORDER);
  Trade_PushQryCommand(COMMAND_QRY_POSITION);
  Trade_PushQryCommand(COMMAND_QRY_ACCOUNT);
  // Today's trades so far: the fill list of the session starts with them.
  Trade_PushQryCommand(COMMAND_QRY_TRADE);
}

// The call-back's position lock around a position answer.
std::mutex g_positionAnswerLock;

void OnInstrumentList(const TradeRspMsg& msg) {
  if (const auto* list = static_cast<const std::vector<BrokerInstrumentInfo>*>(msg.pData)) {
    std::vector<InstrumentConfigInfo> records;
    for (const BrokerInstrumentInfo& field : *list)
      if (Trade_KeepsInstrument(field.InstrumentID)) records.push_back(InstrumentClass::ToInstrumentConfigInfo(field));
    if (g_pInstrumentClass->WriteInstrumentConfigSim(records)) {
      g_pInstrumentClass->Clear();
      g_pInstrumentClass->Init();
    } else {
      Log_Default("Trade_CallBack", "合约列表为空或无法写入, 本地合约表不变 (%zu)", records.size());
    }
  }
  QueueLoginQueries();
}

}  // namespace

TwoLevelQueue<TradeRspMsg>& Trade_GetMsgQueue() {
  static TwoLevelQueue<TradeRspMsg> queue;
  return queue;
}

void Trade_PushQryCommand(int commandType, const std::string& code) {
  Trade_GetPolicyTrade().PushQryCommand(commandType, code);
}

void Trade_SendCommandIfLogin(TradeCommand command) {
  TradeBaseClass* gateway = Trade_GetPolicyTrade().GetTradeObj();
  if (gateway && gateway->IsLogin()) gateway->SendCommand(command);
}

void Trade_SendInstrumentQuery() {
  TradeCommand command;
  command.commandType = COMMAND_QRY_ALL_INSTRUMENT;
  Trade_SendCommandIfLogin(command);
}

std::string Trade_CleanExchangeNotice(std::string text) {
  for (const char* word : {":", "CTP", "正确"})
    for (auto p = text.find(word); p != std::string::npos; p = text.find(word, p))
      text.erase(p, std::char_traits<char>::length(word));
  return text;
}

bool Trade_KeepsInstrument(const std::string& code) {
  return code.size() < 10 && code.find("efp") == std::string::npos;
}

void Trade_CallBack(const TradeRspMsg& msg) {
  const char* fn = "Trade_CallBack";
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  const int type = msg.rspMsgType;
  if (type != MSG_QRY_ACCOUNT) {
    Log_Default(fn,
                "===CTP发送回调消息 合约=%s rspMsg=%s rspMsg.Id=%d 消息=%s 下单量=%d  实际交易量=%d orderRef=%d",
                msg.strCode.c_str(), msg.strMsg.c_str(), type, Trade_GetMsgTypeName(type).c_str(),
                msg.tradedVolume, msg.realTradeVolume, msg.orderRef);
  }
  switch (type) {
    case MSG_LOGIN_SUCCESS:
      Log_Default(fn, "登录成功,orderref=%d", msg.orderRef);
      trade.ResetLoginFlag();
      // The broker's next usable reference: ours only ever moves up to it.
      trade.RaiseNextOrderRef(msg.orderRef);
      g_pInstrumentClass->ReadInstrumentConfigSim();
      if (!g_pInstrumentClass->HasInstruments())
        Trade_SendInstrumentQuery();
      else
        QueueLoginQueries();
      break;
    case MSG_LOGIN_FAIL:
    case MSG_UNKNOW_MSG:
      Trade_PushLoginMessage(2, msg.strMsg);
      Log_Default(fn, "%s", msg.strMsg.c_str());
      Trade_AddUserMessage("交易事件", 1, "%s", msg.strMsg.c_str());
      break;
    case MSG_LOGOUT:
    case MSG_FRONT_DISCONNECTED:
      trade.SetRealLoginDone(false);
      Log_Default(fn, "用户退出或者是CTP退出登录了 %s", msg.strMsg.c_str());
      Trade_AddUserMessage("交易事件", 1, "%s", "已和交易服务器断开,请重新连接");
      break;
    case MSG_SUBMIT_FAIL:
      Log_Default(fn, "CTP MSG_SUBMIT_FAIL msg=%s surplusVolume=%d orderRef=%d direction=%d!", msg.strMsg.c_str(),
                  msg.surplusVolume, msg.orderRef, msg.direction);
      Trade_AddUserMessage("交易事件", 1, "合约%s错误:%s", msg.strCode.c_str(), msg.strMsg.c_str());
      RefreshLists();
      break;
    case MSG_ENTRUST:
      trade.HandleEntrustReply(msg);
      RefreshLists();
      break;
    case MSG_TRADER: {
      // A filled order leaves the working list with this refresh, not with the
      // message thread's later booking of the fill.
      trade.GetEntrustClass().HandleEntrustData(msg);
      Trade_PushQryCommand(COMMAND_QRY_POSITION);
      trade.UpdatePositionFromFill(msg);
      Trade_PushQryCommand(COMMAND_QRY_ORDER);
      // A close changes the closed profit: the next account adds a point.
      if (IsCloseDirection(msg.direction)) trade.Money().MarkChanged();
      trade.AccountSchedule().NoteChange();
      RefreshLists();
      TradeRspMsg copy = msg;
      copy.pData = copy.pData2 = nullptr;
      Trade_GetMsgQueue().Push(std::move(copy));
      break;
    }
    case MSG_CANCEL_ORDER_SUCCESS:
      if (IsCloseDirection(msg.direction))
        trade.FreezeCloseVolume(msg.strCode, msg.direction, msg.isCloseToday,
                                msg.surplusVolume > 0 ? msg.surplusVolume : msg.orderVolume, msg.strReportNo);
      trade.GetEntrustClass().HandleEntrustData(msg);
      trade.AccountSchedule().NoteChange();
      trade.ReSendAfterCancel(msg);
      RefreshLists();
      Trade_AddUserMessage("交易事件", 1, "%s合约撤单成功,委托单号=%s", msg.strCode.c_str(), msg.strReportNo.c_str());
      break;
    case MSG_CANCEL_ORDER_FAIL:
      Log_Default(fn, "CTP撤单失败,恢复撤单状态!");
      Trade_AddUserMessage("交易事件", 1, "%s", "CTP撤单失败");
      break;
    case MSG_ORDER_FAILE:
    case MSG_IMPORT_MSG: {
      const std::string left = Trade_CleanExchangeNotice(msg.strMsg);
      if (left.empty()) break;
      const std::string text = Str_Utf8Prefix("[交易所重要消息]:" + left, 499);
      Trade_AddUserMessage("交易事件", 1, "%s", text.c_str());
      Log_Default(fn, "%s", text.c_str());
      break;
    }
    case MSG_QRY_ACCOUNT:
      if (const auto* account = static_cast<const TradeAccountInfo*>(msg.pData)) {
        trade.SetAccount(*account);
        trade.MarkAccountChanged();
        trade.Money().AddMoneyPoint(*account, true);
        Trade_GetRiskMonitor().SetAccount(*account);
      }
      break;
    case MSG_QRY_CODE_POSITION_INFO: {
      std::lock_guard lock(g_positionAnswerLock);
      Log_Default(fn, "============MSG_QRY_CODE_POSITION_INFO  持仓单信息==============");
      if (const auto* list = static_cast<const std::vector<CThostFtdcInvestorPositionField>*>(msg.pData)) {
        const std::vector<CThostFtdcInvestorPositionField> records = *list;
        Log_Default(fn, "============MSG_QRY_CODE_POSITION_INFO  持仓单数据个数=%d==============",
                    static_cast<int>(records.size()));
        trade.PositionDataToPositionStatistics(records);
      }
      trade.SetLoginFlag(1);
      RefreshLists();
      break;
    }
    case MSG_QRY_ENTRUST:
      Log_Default(fn, "============MSG_QRY_ENTRUST  委托单信息==============");
      if (const auto* list = static_cast<const std::vector<EntrustData>*>(msg.pData))
        trade.GetEntrustClass().LoadEntrusts(*list);
      trade.SetLoginFlag(4);
      RefreshLists();
      break;
    case MSG_QRY_TODAY_TRADES:
      if (const auto* list = static_cast<const std::vector<TradeRspMsg>*>(msg.pData)) {
        trade.ListBrokerTrades(*list);
        RefreshLists();
      }
      break;
    case MSG_QRY_COMMISION:
      Log_Default(fn, "MSG_QRY_COMMISION");
      if (const auto* rate = static_cast<const InstrumentRateInfo*>(msg.pData)) trade.PushCommision(*rate);
      break;
    case MSG_QRY_MARGIN:
      if (const auto* rate = static_cast<const InstrumentRateInfo*>(msg.pData)) {
        Log_Default(fn, "MSG_QRY_MARGIN strcode=%s", rate->strCode.c_str());
        trade.PushMargin(*rate);
      }
      break;
    case MSG_CTP_USER_LOGIN_SUCCESS:
      OnInstrumentList(msg);
      break;
    default:
      if (type >= MSG_Unbound_Bank && type <= Msg_Req_Modify_Mpw) Bank_HandleReply(Trade_GetBank(), trade, msg);
      break;
  }
}
