// Records of the CTP-shaped trading interface.
//
// Plain C records with natural 64-bit alignment (no packing): our own layouts,
// not any vendor's. Texts are fixed-width, NUL-terminated and in the GBK code
// page, as the brokers' trading interfaces deliver them; a text that does not
// fit its field is cut at a character boundary. Single-character codes are
// `char` fields holding the code characters below ('\0' when unset).
//
// Widths that callers rely on: a broker id holds at most 10 bytes, a user or
// investor id 15, the client product information 10, an authentication code
// 16 and an application id 32.
#pragma once

// ---- Field types -----------------------------------------------------------

typedef char TThostFtdcBrokerIDType[11];
// Text widths count bytes and include the closing NUL, so [16] leaves 15 bytes. A double-byte GBK
// character uses two of them, so at most seven such characters fit. Changing a width here moves
// the fields behind it in every record that uses the type, so the library and its callers have to
// be built from the same header.
typedef char TThostFtdcUserIDType[16];
typedef char TThostFtdcInvestorIDType[16];
typedef char TThostFtdcAccountIDType[16];
typedef char TThostFtdcPasswordType[41];
typedef char TThostFtdcProductInfoType[11];
typedef char TThostFtdcAuthCodeType[17];
typedef char TThostFtdcAppIDType[33];
// Eight digits with the year first, so comparing two set dates with strcmp also orders them by
// day: "20240105" sorts before "20240112". The fields are arrays, so == compares addresses, not
// text.
typedef char TThostFtdcDateType[9];          // "YYYYMMDD"
// Whole seconds and no date. The depth record therefore carries its milliseconds in a separate
// field, and a time has to be paired with a date field before it can order events across midnight.
typedef char TThostFtdcTimeType[9];          // "HH:MM:SS"
typedef char TThostFtdcInstrumentIDType[81];
typedef char TThostFtdcInstrumentNameType[81];
typedef char TThostFtdcProductIDType[81];
typedef char TThostFtdcExchangeIDType[9];
// A reference is text of at most 12 bytes. Code that counts references upwards has to compare them
// as numbers or pad them to one width, because as plain text "10" sorts before "9".
typedef char TThostFtdcOrderRefType[13];
typedef char TThostFtdcOrderSysIDType[21];
typedef char TThostFtdcOrderLocalIDType[13];
typedef char TThostFtdcTradeIDType[21];
// 80 bytes of text, which is 40 double-byte GBK characters. Convert it from GBK before showing it
// or writing it to a UTF-8 log.
typedef char TThostFtdcErrorMsgType[81];
// 500 bytes of text for each record. A longer text needs several records: 1,200 bytes take at
// least three.
typedef char TThostFtdcContentType[501];
typedef char TThostFtdcSystemNameType[41];
typedef char TThostFtdcPartyNameType[81];
typedef char TThostFtdcTelephoneType[41];
typedef char TThostFtdcAddressType[101];
typedef char TThostFtdcIdentifiedCardNoType[51];
typedef char TThostFtdcMacAddressType[21];
typedef char TThostFtdcIPAddressType[33];
typedef char TThostFtdcLoginRemarkType[36];
typedef char TThostFtdcInvestUnitIDType[17];
typedef char TThostFtdcCurrencyIDType[4];
typedef char TThostFtdcProductGroupIDType[81];
typedef char TThostFtdcBankIDType[4];
typedef char TThostFtdcBankBrchIDType[5];
typedef char TThostFtdcBankAccountType[41];
typedef char TThostFtdcBankNameType[101];
typedef char TThostFtdcFutureBranchIDType[31];
// Six characters and the NUL, which the transfer codes such as "202001" fill exactly. A copy has
// to keep the seventh byte for the NUL.
typedef char TThostFtdcTradeCodeType[7];
typedef char TThostFtdcBankSerialType[13];
typedef char TThostFtdcIndividualNameType[51];
typedef char TThostFtdcDigestType[36];
typedef char TThostFtdcCommentType[101];
typedef char TThostFtdcSequenceLabelType[3];

typedef int TThostFtdcFrontIDType;
typedef int TThostFtdcSessionIDType;
typedef int TThostFtdcRequestIDType;
typedef int TThostFtdcErrorIDType;
// Lots as a signed int. Open interest in the depth record uses a double type instead, so the two
// need a conversion when they are compared or added.
typedef int TThostFtdcVolumeType;
typedef int TThostFtdcSequenceNoType;
typedef int TThostFtdcSettlementIDType;
// An int rather than a C++ bool, so it takes four bytes in a record and is aligned as such. Code
// that compares with 1 relies on no other non-zero value being stored.
typedef int TThostFtdcBoolType;              // 0 or 1
typedef int TThostFtdcYearType;
typedef int TThostFtdcMonthType;
typedef int TThostFtdcVolumeMultipleType;
typedef int TThostFtdcOrderActionRefType;
typedef int TThostFtdcSerialType;
typedef int TThostFtdcTIDType;

// Prices are binary doubles, so a price computed from ticks may differ from a received one in the
// last digits; compare with a tolerance smaller than the tick. In depth records a NaN and the
// largest double have to be sorted out before any arithmetic, and a NaN is not equal even to
// itself.
typedef double TThostFtdcPriceType;
typedef double TThostFtdcMoneyType;
typedef double TThostFtdcRatioType;

// The code types are all plain char, so the compiler does not notice a code of one group stored in
// a field of another. An unset field holds the byte 0, while many codes are the character '0'
// (48), so a zero-filled record does not mean buy or open.
typedef char TThostFtdcDirectionType;
typedef char TThostFtdcOffsetFlagType;
// Room for four legs and the NUL. An order with one leg sets just element 0 and leaves the rest
// zero: closing gives the text "1".
typedef char TThostFtdcCombOffsetFlagType[5];   // one offset per leg
typedef char TThostFtdcHedgeFlagType;
typedef char TThostFtdcCombHedgeFlagType[5];    // one hedge flag per leg
typedef char TThostFtdcOrderPriceTypeType;
typedef char TThostFtdcTimeConditionType;
typedef char TThostFtdcVolumeConditionType;
typedef char TThostFtdcContingentConditionType;
typedef char TThostFtdcForceCloseReasonType;
typedef char TThostFtdcOrderStatusType;
typedef char TThostFtdcOrderSubmitStatusType;
typedef char TThostFtdcOrderActionStatusType;
typedef char TThostFtdcActionFlagType;
typedef char TThostFtdcPosiDirectionType;
typedef char TThostFtdcPositionDateType;
typedef char TThostFtdcProductClassType;
typedef char TThostFtdcTradeTypeType;
typedef char TThostFtdcAppTypeType;
typedef char TThostFtdcIdCardTypeType;
typedef char TThostFtdcYesNoIndicatorType;
typedef char TThostFtdcPwdFlagType;
typedef char TThostFtdcCustTypeType;
typedef char TThostFtdcBankAccTypeType;
typedef char TThostFtdcFeePayFlagType;
typedef char TThostFtdcOpenOrDestroyType;
typedef char TThostFtdcAvailabilityFlagType;
typedef char TThostFtdcTransferStatusType;

// ---- Codes -----------------------------------------------------------------

// Direction
#define THOST_FTDC_D_Buy '0'
// The same characters come back in other groups: '1' is sell here, but also close, speculation,
// IOC and the net position. Use the named code that belongs to the field, not the bare character.
#define THOST_FTDC_D_Sell '1'
// Offset
#define THOST_FTDC_OF_Open '0'
#define THOST_FTDC_OF_Close '1'
#define THOST_FTDC_OF_ForceClose '2'
// This code and the next one say which lots an order closes, on exchanges that keep today's lots
// apart from older ones. There, closing 5 lots of which 2 were opened today takes two orders, one
// for 2 and one for 3.
#define THOST_FTDC_OF_CloseToday '3'
#define THOST_FTDC_OF_CloseYesterday '4'
// Hedge flag
#define THOST_FTDC_HF_Speculation '1'
#define THOST_FTDC_HF_Arbitrage '2'
#define THOST_FTDC_HF_Hedge '3'
// Order price type
#define THOST_FTDC_OPT_AnyPrice '1'
// The order's LimitPrice field carries the price that goes with this code.
#define THOST_FTDC_OPT_LimitPrice '2'
// Time condition
#define THOST_FTDC_TC_IOC '1'
#define THOST_FTDC_TC_GFD '3'
// Volume condition
#define THOST_FTDC_VC_AV '1'
// The volume condition works together with the time condition. IOC with any volume takes what
// trades at once and cancels the rest; IOC with complete volume (CV) trades the whole order or
// nothing; this one goes with the order's MinVolume.
#define THOST_FTDC_VC_MV '2'
#define THOST_FTDC_VC_CV '3'
// Contingent condition
#define THOST_FTDC_CC_Immediately '1'
// Force close reason
#define THOST_FTDC_FCC_NotForceClose '0'
// Order status
#define THOST_FTDC_OST_AllTraded '0'
// The two queueing states are those in which the rest of the order can still trade. The
// not-queueing ones have volume left over that no longer waits in the market, so it should not be
// counted as working.
#define THOST_FTDC_OST_PartTradedQueueing '1'
#define THOST_FTDC_OST_PartTradedNotQueueing '2'
#define THOST_FTDC_OST_NoTradeQueueing '3'
#define THOST_FTDC_OST_NoTradeNotQueueing '4'
#define THOST_FTDC_OST_Canceled '5'
// A letter among digits. Code that turns a status into an index with c - '0' gets 49 here, far
// beyond the 0 to 5 of the other states.
#define THOST_FTDC_OST_Unknown 'a'
// Order submit status
#define THOST_FTDC_OSS_InsertSubmitted '0'
// The submit status tells how the last request about an order fared, separately from the order
// status. A rejected cancel ('5') therefore does not mean that the order is gone: it may still be
// queueing, while '5' as an order status means cancelled.
#define THOST_FTDC_OSS_CancelSubmitted '1'
#define THOST_FTDC_OSS_Accepted '3'
#define THOST_FTDC_OSS_InsertRejected '4'
#define THOST_FTDC_OSS_CancelRejected '5'
// Order action
#define THOST_FTDC_AF_Delete '0'
// These three belong in OrderActionStatus, whereas the delete code above them belongs in
// ActionFlag.
#define THOST_FTDC_OAS_Submitted 'a'
#define THOST_FTDC_OAS_Accepted 'b'
#define THOST_FTDC_OAS_Rejected 'c'
// Position direction and date
#define THOST_FTDC_PD_Net '1'
// Position directions do not share values with order directions: long is '2' and short is '3',
// while buy is '0' and sell is '1'. Code that closes a line has to map them explicitly, long to
// sell and short to buy.
#define THOST_FTDC_PD_Long '2'
#define THOST_FTDC_PD_Short '3'
#define THOST_FTDC_PSD_Today '1'
#define THOST_FTDC_PSD_History '2'
// Product class
#define THOST_FTDC_PC_Futures '1'
#define THOST_FTDC_PC_Options '2'
#define THOST_FTDC_PC_Combination '3'
// Trade type
#define THOST_FTDC_TRDT_Common '0'
// Password flags
#define THOST_FTDC_BPWDF_NoCheck '0'
// The password flags go into BankPwdFlag and SecuPwdFlag of the bank requests, one for the bank's
// password and one for the futures account's.
#define THOST_FTDC_BPWDF_BlankCheck '1'
#define THOST_FTDC_BPWDF_EncryptCheck '2'

// ---- Connection, login ------------------------------------------------------

struct CThostFtdcRspInfoField {
  // A call-back may get a null pointer instead of this record, which also means success. A failure
  // test therefore needs both parts: the pointer is not null and ErrorID is not 0.
  TThostFtdcErrorIDType ErrorID;
  // With natural alignment this record is 4 + 81 = 85 bytes of data, padded to 88 so that ErrorID
  // stays aligned in an array. Such padding has no defined content, so compare records field by
  // field and not with memcmp.
  TThostFtdcErrorMsgType ErrorMsg;
};

// Sent on a new connection before the login. A reconnection is a new session, so the caller goes
// through this step again each time the front comes up.
struct CThostFtdcReqAuthenticateField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcUserIDType UserID;
  TThostFtdcProductInfoType UserProductInfo;
  TThostFtdcAuthCodeType AuthCode;
  TThostFtdcAppIDType AppID;
};

// Gives back the identity of the request without its authentication code, and adds the application
// type.
struct CThostFtdcRspAuthenticateField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcUserIDType UserID;
  TThostFtdcProductInfoType UserProductInfo;
  TThostFtdcAppIDType AppID;
  TThostFtdcAppTypeType AppType;
};

// Used by both the trading and the market-data interface. The market-data login is anonymous and
// sends this record zero-filled, while the trading login identifies the user with broker, user and
// password.
struct CThostFtdcReqUserLoginField {
  TThostFtdcDateType TradingDay;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcUserIDType UserID;
  TThostFtdcPasswordType Password;
  TThostFtdcProductInfoType UserProductInfo;
  TThostFtdcMacAddressType MacAddress;
  TThostFtdcIPAddressType ClientIPAddress;
  TThostFtdcLoginRemarkType LoginRemark;
};

struct CThostFtdcRspUserLoginField {
  TThostFtdcDateType TradingDay;
  TThostFtdcTimeType LoginTime;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcUserIDType UserID;
  TThostFtdcSystemNameType SystemName;
  // Together with an order's OrderRef, the front and session numbers identify an order this
  // session placed. Keep them from the login answer, because a reconnection brings new ones while
  // orders from before keep the old ones.
  TThostFtdcFrontIDType FrontID;
  TThostFtdcSessionIDType SessionID;
  // The highest order reference the front knows of for this login. New references continue above
  // it, and since it is text it has to be converted to a number before counting on: "12" leads to
  // 13.
  TThostFtdcOrderRefType MaxOrderRef;
  // This and the following four are clock times of single exchanges at the login. They serve to
  // work out the offset to the local clock and do not advance afterwards.
  TThostFtdcTimeType SHFETime;
  TThostFtdcTimeType DCETime;
  TThostFtdcTimeType CZCETime;
  TThostFtdcTimeType FFEXTime;
  TThostFtdcTimeType INETime;
};

// The same record goes out with the logout request and comes back in its answer.
struct CThostFtdcUserLogoutField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcUserIDType UserID;
};

// Used for both the request and the answer.
struct CThostFtdcSettlementInfoConfirmField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcDateType ConfirmDate;
  TThostFtdcTimeType ConfirmTime;
  TThostFtdcSettlementIDType SettlementID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcCurrencyIDType CurrencyID;
};

struct CThostFtdcUserPasswordUpdateField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcUserIDType UserID;
  TThostFtdcPasswordType OldPassword;
  TThostFtdcPasswordType NewPassword;
};

// Changes the password of the money account, so it is keyed by account and currency, where the
// record before it is keyed by user. The two have separate requests and separate call-backs.
struct CThostFtdcTradingAccountPasswordUpdateField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcPasswordType OldPassword;
  TThostFtdcPasswordType NewPassword;
  TThostFtdcCurrencyIDType CurrencyID;
};

// ---- Orders and trades ------------------------------------------------------

struct CThostFtdcInputOrderField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  // Chosen by the caller, and the link between this request and the order states that come back.
  // Reusing a reference within a session would make two orders indistinguishable by front, session
  // and reference.
  TThostFtdcOrderRefType OrderRef;
  TThostFtdcUserIDType UserID;
  TThostFtdcOrderPriceTypeType OrderPriceType;
  TThostFtdcDirectionType Direction;
  TThostFtdcCombOffsetFlagType CombOffsetFlag;
  TThostFtdcCombHedgeFlagType CombHedgeFlag;
  // The texts and codes before it take 149 bytes, so the compiler puts 3 bytes of padding here and
  // the price starts at offset 152. Fill the record with zeros before setting fields, so that
  // unused ones are unset rather than random.
  TThostFtdcPriceType LimitPrice;
  TThostFtdcVolumeType VolumeTotalOriginal;
  TThostFtdcTimeConditionType TimeCondition;
  TThostFtdcDateType GTDDate;
  TThostFtdcVolumeConditionType VolumeCondition;
  // Has a meaning together with the minimum-volume condition (MV).
  TThostFtdcVolumeType MinVolume;
  TThostFtdcContingentConditionType ContingentCondition;
  TThostFtdcPriceType StopPrice;
  TThostFtdcForceCloseReasonType ForceCloseReason;
  TThostFtdcBoolType IsAutoSuspend;
  TThostFtdcRequestIDType RequestID;
  TThostFtdcBoolType UserForceClose;
  TThostFtdcBoolType IsSwapOrder;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcInvestUnitIDType InvestUnitID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcCurrencyIDType CurrencyID;
};

// The fields up to RequestID match the input record in type and order, but the two part after it.
// Copy between them by field name, not as a block of bytes.
struct CThostFtdcOrderField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcOrderRefType OrderRef;
  TThostFtdcUserIDType UserID;
  TThostFtdcOrderPriceTypeType OrderPriceType;
  TThostFtdcDirectionType Direction;
  TThostFtdcCombOffsetFlagType CombOffsetFlag;
  TThostFtdcCombHedgeFlagType CombHedgeFlag;
  TThostFtdcPriceType LimitPrice;
  TThostFtdcVolumeType VolumeTotalOriginal;
  TThostFtdcTimeConditionType TimeCondition;
  TThostFtdcDateType GTDDate;
  TThostFtdcVolumeConditionType VolumeCondition;
  TThostFtdcVolumeType MinVolume;
  TThostFtdcContingentConditionType ContingentCondition;
  TThostFtdcPriceType StopPrice;
  TThostFtdcForceCloseReasonType ForceCloseReason;
  TThostFtdcBoolType IsAutoSuspend;
  TThostFtdcRequestIDType RequestID;
  TThostFtdcOrderLocalIDType OrderLocalID;
  TThostFtdcExchangeIDType ExchangeID;
  // Read this together with OrderStatus: the first tells about the latest request, the second
  // about the order in the market.
  TThostFtdcOrderSubmitStatusType OrderSubmitStatus;
  TThostFtdcDateType TradingDay;
  TThostFtdcSettlementIDType SettlementID;
  // The number given by the exchange, so it is empty until the exchange has taken the order. Until
  // then the order is found by FrontID, SessionID and OrderRef.
  TThostFtdcOrderSysIDType OrderSysID;
  TThostFtdcOrderStatusType OrderStatus;
  // A running total, not the size of the latest trade. An order for 10 lots with fills of 3 and
  // then 1 shows 3 and then 4 here, with 6 left in VolumeTotal. Adding up the values of successive
  // order states would count lots twice.
  TThostFtdcVolumeType VolumeTraded;
  TThostFtdcVolumeType VolumeTotal;           // volume still working
  TThostFtdcDateType InsertDate;
  TThostFtdcTimeType InsertTime;
  TThostFtdcTimeType UpdateTime;
  TThostFtdcTimeType CancelTime;
  TThostFtdcSequenceNoType SequenceNo;
  // The private topic also brings orders of other sessions of the investor, so a matching OrderRef
  // alone does not prove that an order is one's own. Compare FrontID and SessionID as well.
  TThostFtdcFrontIDType FrontID;
  TThostFtdcSessionIDType SessionID;
  TThostFtdcProductInfoType UserProductInfo;
  TThostFtdcErrorMsgType StatusMsg;
  TThostFtdcBoolType UserForceClose;
  TThostFtdcUserIDType ActiveUserID;
  TThostFtdcSequenceNoType BrokerOrderSeq;
  TThostFtdcBoolType IsSwapOrder;
  TThostFtdcInvestUnitIDType InvestUnitID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcCurrencyIDType CurrencyID;
};

// The record has no front or session number. Link a trade to its order by ExchangeID and
// OrderSysID, since the same OrderRef can occur in several sessions.
struct CThostFtdcTradeField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcOrderRefType OrderRef;
  TThostFtdcUserIDType UserID;
  TThostFtdcExchangeIDType ExchangeID;
  // The same trade can arrive twice, once as a notice on the private topic and once in the answer
  // to a trade query, both in this record. Use the exchange, this number and the direction to
  // count it once.
  TThostFtdcTradeIDType TradeID;
  TThostFtdcDirectionType Direction;
  TThostFtdcOrderSysIDType OrderSysID;
  // A single code here, where the order has a text with one code per leg. Compare it with an
  // element of CombOffsetFlag, not with the array.
  TThostFtdcOffsetFlagType OffsetFlag;
  TThostFtdcHedgeFlagType HedgeFlag;
  TThostFtdcPriceType Price;
  TThostFtdcVolumeType Volume;
  TThostFtdcDateType TradeDate;
  TThostFtdcTimeType TradeTime;
  TThostFtdcTradeTypeType TradeType;
  TThostFtdcOrderLocalIDType OrderLocalID;
  // The day the trade is settled under, which can differ from the calendar day. A night-session
  // trade at 21:05 on a Monday belongs to Tuesday's trading day.
  TThostFtdcDateType TradingDay;
  TThostFtdcSettlementIDType SettlementID;
  TThostFtdcSequenceNoType BrokerOrderSeq;
  TThostFtdcSequenceNoType SequenceNo;
  TThostFtdcInvestUnitIDType InvestUnitID;
};

// Names the order to cancel in one of two ways: by FrontID, SessionID and OrderRef, which works
// before the exchange has given a number, or by ExchangeID and OrderSysID. OrderActionRef is the
// number of the cancel itself, not of the order.
struct CThostFtdcInputOrderActionField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcOrderActionRefType OrderActionRef;
  TThostFtdcOrderRefType OrderRef;
  TThostFtdcRequestIDType RequestID;
  TThostFtdcFrontIDType FrontID;
  TThostFtdcSessionIDType SessionID;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcOrderSysIDType OrderSysID;
  // Has to be set explicitly: the delete code is the character '0', which is not what a
  // zero-filled record holds.
  TThostFtdcActionFlagType ActionFlag;
  TThostFtdcPriceType LimitPrice;
  TThostFtdcVolumeType VolumeChange;
  TThostFtdcUserIDType UserID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcInvestUnitIDType InvestUnitID;
};

// The form in which a failed cancel comes through OnErrRtnOrderAction, whereas OnRspOrderAction
// gives back the input record. Both are alike up to VolumeChange; from there this one adds the
// action's time, status and message.
struct CThostFtdcOrderActionField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcOrderActionRefType OrderActionRef;
  TThostFtdcOrderRefType OrderRef;
  TThostFtdcRequestIDType RequestID;
  TThostFtdcFrontIDType FrontID;
  TThostFtdcSessionIDType SessionID;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcOrderSysIDType OrderSysID;
  TThostFtdcActionFlagType ActionFlag;
  TThostFtdcPriceType LimitPrice;
  TThostFtdcVolumeType VolumeChange;
  TThostFtdcDateType ActionDate;
  TThostFtdcTimeType ActionTime;
  TThostFtdcOrderActionStatusType OrderActionStatus;
  TThostFtdcUserIDType UserID;
  TThostFtdcErrorMsgType StatusMsg;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcInvestUnitIDType InvestUnitID;
};

// ---- Queries ------------------------------------------------------------------

struct CThostFtdcQryTradingAccountField {
  // The query asks by investor and currency, while the answer carries an AccountID. Matching the
  // two by request id avoids relying on both ids being the same text.
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcCurrencyIDType CurrencyID;
};

struct CThostFtdcTradingAccountField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcMoneyType PreMortgage;
  TThostFtdcMoneyType PreCredit;
  TThostFtdcMoneyType PreDeposit;
  TThostFtdcMoneyType PreBalance;
  TThostFtdcMoneyType PreMargin;
  TThostFtdcMoneyType Deposit;
  TThostFtdcMoneyType Withdraw;
  // The frozen amounts are held for orders that still work, CurrMargin for positions already open.
  // When an order fills, its share moves from one to the other, so an amount read between two
  // queries can shift without any profit or loss.
  TThostFtdcMoneyType FrozenMargin;
  TThostFtdcMoneyType FrozenCash;
  TThostFtdcMoneyType FrozenCommission;
  TThostFtdcMoneyType CurrMargin;
  TThostFtdcMoneyType CashIn;
  TThostFtdcMoneyType Commission;
  TThostFtdcMoneyType CloseProfit;
  TThostFtdcMoneyType PositionProfit;
  TThostFtdcMoneyType Balance;
  TThostFtdcMoneyType Available;
  TThostFtdcMoneyType WithdrawQuota;
  TThostFtdcMoneyType Reserve;
  TThostFtdcDateType TradingDay;
  TThostFtdcSettlementIDType SettlementID;
  TThostFtdcMoneyType Credit;
  TThostFtdcMoneyType Mortgage;
  TThostFtdcMoneyType ExchangeMargin;
  TThostFtdcMoneyType DeliveryMargin;
  TThostFtdcMoneyType ExchangeDeliveryMargin;
  TThostFtdcCurrencyIDType CurrencyID;
  TThostFtdcMoneyType FundMortgageIn;
  TThostFtdcMoneyType FundMortgageOut;
  TThostFtdcMoneyType FundMortgageAvailable;
  TThostFtdcMoneyType MortgageableFund;
};

// By CTP's convention an empty InstrumentID asks for the positions in all contracts. The answer is
// then a series of records, or one call-back with a null record when nothing is held.
struct CThostFtdcQryInvestorPositionField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
};

// One position line: per contract, position direction, hedge flag and (on
// exchanges that keep them apart) position date. `YdPosition` is the line's
// position at the start of the trading day; `Position` the lots held now;
// `TodayPosition` the lots opened today. Lots frozen by working close orders
// count under the order's side: `ShortFrozen` on a long line (sell orders),
// `LongFrozen` on a short line.
struct CThostFtdcInvestorPositionField {
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  // One contract can give several lines, so a table keyed by contract alone would overwrite some.
  // Use contract, direction, hedge flag and position date together as the key.
  TThostFtdcPosiDirectionType PosiDirection;
  TThostFtdcHedgeFlagType HedgeFlag;
  TThostFtdcPositionDateType PositionDate;
  // A line that starts the day with 5 lots, closes 2 of them and opens 3 shows YdPosition 5,
  // Position 6 and TodayPosition 3. The old lots still held are 6 - 3 = 3, not the 5 that stand
  // here.
  TThostFtdcVolumeType YdPosition;
  TThostFtdcVolumeType Position;
  TThostFtdcVolumeType LongFrozen;
  // On a long line, Position minus this is what a new sell order can still close: 6 lots with 2
  // frozen leave 4. A short line uses LongFrozen in the same way.
  TThostFtdcVolumeType ShortFrozen;
  TThostFtdcMoneyType LongFrozenAmount;
  TThostFtdcMoneyType ShortFrozenAmount;
  TThostFtdcVolumeType OpenVolume;
  TThostFtdcVolumeType CloseVolume;
  TThostFtdcMoneyType OpenAmount;
  TThostFtdcMoneyType CloseAmount;
  // Money for the whole line, with the contract's multiplier included. An average price is
  // PositionCost / (Position * VolumeMultiple): 210000 / (6 * 10) = 3500. Test Position for 0
  // first, since a closed line can still be reported.
  TThostFtdcMoneyType PositionCost;
  TThostFtdcMoneyType PreMargin;
  TThostFtdcMoneyType UseMargin;
  TThostFtdcMoneyType FrozenMargin;
  TThostFtdcMoneyType FrozenCash;
  TThostFtdcMoneyType FrozenCommission;
  TThostFtdcMoneyType CashIn;
  TThostFtdcMoneyType Commission;
  TThostFtdcMoneyType CloseProfit;
  TThostFtdcMoneyType PositionProfit;
  TThostFtdcPriceType PreSettlementPrice;
  TThostFtdcPriceType SettlementPrice;
  TThostFtdcDateType TradingDay;
  TThostFtdcSettlementIDType SettlementID;
  // Counts lots from their opening price, where PositionCost takes lots from earlier days at the
  // last settlement price. The two differ as soon as a lot is held overnight.
  TThostFtdcMoneyType OpenCost;
  TThostFtdcMoneyType ExchangeMargin;
  TThostFtdcVolumeType CombPosition;
  TThostFtdcVolumeType CombLongFrozen;
  TThostFtdcVolumeType CombShortFrozen;
  // By date, older lots are measured from the last settlement price; by trade, from the price they
  // were opened at. A long lot opened at 100, settled at 104 and closed at 107 gives 3 by date and
  // 7 by trade, before the multiplier. Add up one kind, not both.
  TThostFtdcMoneyType CloseProfitByDate;
  TThostFtdcMoneyType CloseProfitByTrade;
  TThostFtdcVolumeType TodayPosition;
  TThostFtdcRatioType MarginRateByMoney;
  TThostFtdcRatioType MarginRateByVolume;
  TThostFtdcExchangeIDType ExchangeID;
};

struct CThostFtdcQryInvestorPositionDetailField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
};

// One open trade still held (or closed today).
struct CThostFtdcInvestorPositionDetailField {
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcHedgeFlagType HedgeFlag;
  // Holds the side of the opening trade (buy or sell), not the long or short code of the position
  // line.
  TThostFtdcDirectionType Direction;
  TThostFtdcDateType OpenDate;
  TThostFtdcTradeIDType TradeID;
  // The lots of this trade still open; CloseVolume counts those closed. A trade closed completely
  // stays in the answer with 0 here, so code that lists open lots has to skip it.
  TThostFtdcVolumeType Volume;
  TThostFtdcPriceType OpenPrice;
  TThostFtdcDateType TradingDay;
  TThostFtdcSettlementIDType SettlementID;
  TThostFtdcTradeTypeType TradeType;
  TThostFtdcInstrumentIDType CombInstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcMoneyType CloseProfitByDate;
  TThostFtdcMoneyType CloseProfitByTrade;
  TThostFtdcMoneyType PositionProfitByDate;
  TThostFtdcMoneyType PositionProfitByTrade;
  TThostFtdcMoneyType Margin;
  TThostFtdcMoneyType ExchMargin;
  TThostFtdcRatioType MarginRateByMoney;
  TThostFtdcRatioType MarginRateByVolume;
  TThostFtdcPriceType LastSettlementPrice;
  TThostFtdcPriceType SettlementPrice;
  TThostFtdcVolumeType CloseVolume;
  TThostFtdcMoneyType CloseAmount;
};

struct CThostFtdcQryOrderField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcOrderSysIDType OrderSysID;
  // Bounds of the insert time as "HH:MM:SS" text without a date. The trade query has the same pair
  // of bounds for the trade time.
  TThostFtdcTimeType InsertTimeStart;
  TThostFtdcTimeType InsertTimeEnd;
};

struct CThostFtdcQryTradeField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcTradeIDType TradeID;
  TThostFtdcTimeType TradeTimeStart;
  TThostFtdcTimeType TradeTimeEnd;
};

struct CThostFtdcQryInstrumentCommissionRateField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
};

struct CThostFtdcInstrumentCommissionRateField {
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  // A fee has two parts that add up: a fraction of the turnover and an amount per lot. For 2 lots
  // at 3500 with multiplier 10, a ratio of 0.0001 and 1 per lot, it is 2 * (3500 * 10 * 0.0001 +
  // 1) = 9.
  TThostFtdcRatioType OpenRatioByMoney;
  TThostFtdcRatioType OpenRatioByVolume;
  TThostFtdcRatioType CloseRatioByMoney;
  TThostFtdcRatioType CloseRatioByVolume;
  // Closing lots opened today has its own pair of rates, so a fee estimate for a close needs to
  // know which lots it takes.
  TThostFtdcRatioType CloseTodayRatioByMoney;
  TThostFtdcRatioType CloseTodayRatioByVolume;
  TThostFtdcExchangeIDType ExchangeID;
};

struct CThostFtdcQryExchangeMarginRateField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcHedgeFlagType HedgeFlag;
  TThostFtdcExchangeIDType ExchangeID;
};

// Margin rates set by the exchange, without an investor. The investor's own rates come in the
// instrument margin record, whose fields stand in a different order, so the two cannot be copied
// over each other.
struct CThostFtdcExchangeMarginRateField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcHedgeFlagType HedgeFlag;
  TThostFtdcRatioType LongMarginRatioByMoney;
  TThostFtdcRatioType LongMarginRatioByVolume;
  TThostFtdcRatioType ShortMarginRatioByMoney;
  TThostFtdcRatioType ShortMarginRatioByVolume;
  TThostFtdcExchangeIDType ExchangeID;
};

struct CThostFtdcQryInstrumentMarginRateField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcHedgeFlagType HedgeFlag;
  TThostFtdcExchangeIDType ExchangeID;
};

struct CThostFtdcInstrumentMarginRateField {
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcHedgeFlagType HedgeFlag;
  // As with fees, the part by money and the part by volume add up. One long lot at 3500 with
  // multiplier 10, a ratio of 0.1 and 0 per lot needs 3500 * 10 * 0.1 = 3500. Long and short have
  // separate rates.
  TThostFtdcRatioType LongMarginRatioByMoney;
  TThostFtdcRatioType LongMarginRatioByVolume;
  TThostFtdcRatioType ShortMarginRatioByMoney;
  TThostFtdcRatioType ShortMarginRatioByVolume;
  // Tells whether the rates are relative to the exchange's margin. Check it before using them as
  // complete rates.
  TThostFtdcBoolType IsRelative;
  TThostFtdcExchangeIDType ExchangeID;
};

struct CThostFtdcQryInstrumentField {
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcProductIDType ProductID;
};

struct CThostFtdcInstrumentField {
  TThostFtdcInstrumentIDType InstrumentID;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcInstrumentNameType InstrumentName;
  TThostFtdcInstrumentIDType ExchangeInstID;
  TThostFtdcProductIDType ProductID;
  TThostFtdcProductClassType ProductClass;
  TThostFtdcYearType DeliveryYear;
  TThostFtdcMonthType DeliveryMonth;
  // The limits apply to one order, so a larger volume has to be split: 1,200 lots with a maximum
  // of 500 become 500, 500 and 200. The last part also has to reach the minimum. Market and limit
  // orders have their own limits.
  TThostFtdcVolumeType MaxMarketOrderVolume;
  TThostFtdcVolumeType MinMarketOrderVolume;
  TThostFtdcVolumeType MaxLimitOrderVolume;
  TThostFtdcVolumeType MinLimitOrderVolume;
  // Units of the goods in one lot. It turns a price difference into money: 2 lots moving by 3 with
  // a multiplier of 10 make 60.
  TThostFtdcVolumeMultipleType VolumeMultiple;
  // The smallest price step. Bring a computed limit price onto it before sending: with a step of
  // 5, 3502 becomes 3500. Check that it is above 0 before dividing by it.
  TThostFtdcPriceType PriceTick;
  TThostFtdcDateType CreateDate;
  TThostFtdcDateType OpenDate;
  TThostFtdcDateType ExpireDate;
  TThostFtdcDateType StartDelivDate;
  TThostFtdcDateType EndDelivDate;
  TThostFtdcBoolType IsTrading;
  TThostFtdcRatioType LongMarginRatio;
  TThostFtdcRatioType ShortMarginRatio;
  TThostFtdcInstrumentIDType UnderlyingInstrID;
  TThostFtdcPriceType StrikePrice;
  // Declared with the direction type but tells the kind of option, so the buy and sell codes do
  // not apply to it.
  TThostFtdcDirectionType OptionsType;
};

struct CThostFtdcQryInvestorField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
};

// Holds personal data such as name, card number, address and telephone, so do not write the record
// as a whole to a log.
struct CThostFtdcInvestorField {
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorGroupID;
  TThostFtdcPartyNameType InvestorName;
  TThostFtdcIdCardTypeType IdentifiedCardType;
  TThostFtdcIdentifiedCardNoType IdentifiedCardNo;
  TThostFtdcBoolType IsActive;
  TThostFtdcTelephoneType Telephone;
  TThostFtdcAddressType Address;
  TThostFtdcDateType OpenDate;
  TThostFtdcTelephoneType Mobile;
};

struct CThostFtdcQrySettlementInfoField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcDateType TradingDay;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcCurrencyIDType CurrencyID;
};

// One piece of the settlement statement; the whole text is the pieces'
// Content joined in order.
struct CThostFtdcSettlementInfoField {
  TThostFtdcDateType TradingDay;
  TThostFtdcSettlementIDType SettlementID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcSequenceNoType SequenceNo;
  // Join the bytes of the pieces first and convert from GBK afterwards; the result then does not
  // depend on where the text was divided. Copy each piece up to its NUL, not all 501 bytes.
  TThostFtdcContentType Content;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcCurrencyIDType CurrencyID;
};

struct CThostFtdcQryNoticeField {
  TThostFtdcBrokerIDType BrokerID;
};

struct CThostFtdcNoticeField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcContentType Content;
  TThostFtdcSequenceLabelType SequenceLabel;
};

struct CThostFtdcQryInvestorProductGroupMarginField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcProductGroupIDType ProductGroupID;
  TThostFtdcHedgeFlagType HedgeFlag;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcInvestUnitIDType InvestUnitID;
};

// Margin and profit summed over a product group instead of a single contract, with long and short
// amounts also given apart.
struct CThostFtdcInvestorProductGroupMarginField {
  TThostFtdcProductGroupIDType ProductGroupID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcDateType TradingDay;
  TThostFtdcSettlementIDType SettlementID;
  TThostFtdcMoneyType FrozenMargin;
  TThostFtdcMoneyType LongFrozenMargin;
  TThostFtdcMoneyType ShortFrozenMargin;
  TThostFtdcMoneyType UseMargin;
  TThostFtdcMoneyType LongUseMargin;
  TThostFtdcMoneyType ShortUseMargin;
  TThostFtdcMoneyType ExchMargin;
  TThostFtdcMoneyType CloseProfit;
  TThostFtdcMoneyType Commission;
  TThostFtdcMoneyType PositionProfit;
  TThostFtdcHedgeFlagType HedgeFlag;
  TThostFtdcExchangeIDType ExchangeID;
  TThostFtdcInvestUnitIDType InvestUnitID;
};

// ---- Bank and futures transfers ---------------------------------------------

struct CThostFtdcQryAccountregisterField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcBankIDType BankID;
  TThostFtdcBankBrchIDType BankBranchID;
  TThostFtdcCurrencyIDType CurrencyID;
};

// A bank account registered for the futures account.
struct CThostFtdcAccountregisterField {
  // Ties a bank account to a futures account. BankID, BankBranchID and BankAccount from here are
  // what a transfer or balance request has to name.
  TThostFtdcDateType TradeDay;
  TThostFtdcBankIDType BankID;
  TThostFtdcBankBrchIDType BankBranchID;
  TThostFtdcBankAccountType BankAccount;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcFutureBranchIDType BrokerBranchID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcIdCardTypeType IdCardType;
  TThostFtdcIdentifiedCardNoType IdentifiedCardNo;
  TThostFtdcIndividualNameType CustomerName;
  TThostFtdcCurrencyIDType CurrencyID;
  TThostFtdcOpenOrDestroyType OpenOrDestroy;
  TThostFtdcDateType RegDate;
  TThostFtdcDateType OutDate;
  TThostFtdcTIDType TID;
  TThostFtdcCustTypeType CustType;
  TThostFtdcBankAccTypeType BankAccType;
};

struct CThostFtdcQryContractBankField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcBankIDType BankID;
  // The contract-bank records spell this BankBrchID, while the transfer and account records spell
  // it BankBranchID. The type is the same, but code that works by field name has to know both.
  TThostFtdcBankBrchIDType BankBrchID;
};

// A bank the broker has a contract with.
struct CThostFtdcContractBankField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcBankIDType BankID;
  TThostFtdcBankBrchIDType BankBrchID;
  TThostFtdcBankNameType BankName;
};

// Bank balance query (TradeCode "204002").
struct CThostFtdcReqQueryAccountField {
  TThostFtdcTradeCodeType TradeCode;
  TThostFtdcBankIDType BankID;
  TThostFtdcBankBrchIDType BankBranchID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcFutureBranchIDType BrokerBranchID;
  TThostFtdcDateType TradeDate;
  TThostFtdcTimeType TradeTime;
  TThostFtdcBankSerialType BankSerial;
  TThostFtdcDateType TradingDay;
  TThostFtdcSerialType PlateSerial;
  TThostFtdcSessionIDType SessionID;
  TThostFtdcIndividualNameType CustomerName;
  TThostFtdcIdCardTypeType IdCardType;
  TThostFtdcIdentifiedCardNoType IdentifiedCardNo;
  TThostFtdcCustTypeType CustType;
  TThostFtdcBankAccountType BankAccount;
  // The bank's password, while Password below is that of the futures account. Both stand here as
  // readable text, so keep the record out of logs and clear it after use.
  TThostFtdcPasswordType BankPassWord;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcPasswordType Password;
  TThostFtdcSerialType FutureSerial;
  TThostFtdcUserIDType UserID;
  TThostFtdcCurrencyIDType CurrencyID;
  TThostFtdcDigestType Digest;
  TThostFtdcBankAccTypeType BankAccType;
  TThostFtdcPwdFlagType BankPwdFlag;
  TThostFtdcPwdFlagType SecuPwdFlag;
  TThostFtdcRequestIDType RequestID;
  TThostFtdcTIDType TID;
};

// Answer to a bank balance query: the query plus the bank's amounts.
struct CThostFtdcNotifyQueryAccountField {
  // Leaves out the passwords and the card details of the query, so its layout differs from the
  // request's after CustomerName. Copy by field, not by block.
  TThostFtdcTradeCodeType TradeCode;
  TThostFtdcBankIDType BankID;
  TThostFtdcBankBrchIDType BankBranchID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcFutureBranchIDType BrokerBranchID;
  TThostFtdcDateType TradeDate;
  TThostFtdcTimeType TradeTime;
  TThostFtdcBankSerialType BankSerial;
  TThostFtdcDateType TradingDay;
  TThostFtdcSerialType PlateSerial;
  TThostFtdcSessionIDType SessionID;
  TThostFtdcIndividualNameType CustomerName;
  TThostFtdcBankAccountType BankAccount;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcSerialType FutureSerial;
  TThostFtdcUserIDType UserID;
  TThostFtdcCurrencyIDType CurrencyID;
  TThostFtdcRequestIDType RequestID;
  TThostFtdcTIDType TID;
  TThostFtdcMoneyType BankUseAmount;
  TThostFtdcMoneyType BankFetchAmount;
  // The notice call-back has no separate result record, so the outcome stands in here. Check for 0
  // before using the amounts above.
  TThostFtdcErrorIDType ErrorID;
  TThostFtdcErrorMsgType ErrorMsg;
};

// Transfer between bank and futures account (TradeCode "202001" bank to
// futures, "202002" futures to bank).
struct CThostFtdcReqTransferField {
  // Both transfer directions use this one record, so the code has to agree with the request it is
  // sent through: "202001" with ReqFromBankToFutureByFuture, "202002" with
  // ReqFromFutureToBankByFuture.
  TThostFtdcTradeCodeType TradeCode;
  TThostFtdcBankIDType BankID;
  TThostFtdcBankBrchIDType BankBranchID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcFutureBranchIDType BrokerBranchID;
  TThostFtdcDateType TradeDate;
  TThostFtdcTimeType TradeTime;
  TThostFtdcBankSerialType BankSerial;
  TThostFtdcDateType TradingDay;
  TThostFtdcSerialType PlateSerial;
  TThostFtdcSessionIDType SessionID;
  TThostFtdcIndividualNameType CustomerName;
  TThostFtdcIdCardTypeType IdCardType;
  TThostFtdcIdentifiedCardNoType IdentifiedCardNo;
  TThostFtdcCustTypeType CustType;
  TThostFtdcBankAccountType BankAccount;
  TThostFtdcPasswordType BankPassWord;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcPasswordType Password;
  TThostFtdcSerialType FutureSerial;
  TThostFtdcUserIDType UserID;
  TThostFtdcCurrencyIDType CurrencyID;
  // The amount carries no direction of its own; that comes from TradeCode.
  TThostFtdcMoneyType TradeAmount;
  TThostFtdcMoneyType FutureFetchAmount;
  TThostFtdcFeePayFlagType FeePayFlag;
  TThostFtdcMoneyType CustFee;
  TThostFtdcMoneyType BrokerFee;
  TThostFtdcCommentType Message;
  TThostFtdcDigestType Digest;
  TThostFtdcBankAccTypeType BankAccType;
  TThostFtdcPwdFlagType BankPwdFlag;
  TThostFtdcPwdFlagType SecuPwdFlag;
  TThostFtdcRequestIDType RequestID;
  TThostFtdcTIDType TID;
  TThostFtdcTransferStatusType TransferStatus;
};

// Notice of a finished transfer: the request plus the outcome.
struct CThostFtdcRspTransferField {
  TThostFtdcTradeCodeType TradeCode;
  TThostFtdcBankIDType BankID;
  TThostFtdcBankBrchIDType BankBranchID;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcFutureBranchIDType BrokerBranchID;
  TThostFtdcDateType TradeDate;
  TThostFtdcTimeType TradeTime;
  TThostFtdcBankSerialType BankSerial;
  TThostFtdcDateType TradingDay;
  TThostFtdcSerialType PlateSerial;
  TThostFtdcSessionIDType SessionID;
  TThostFtdcIndividualNameType CustomerName;
  TThostFtdcBankAccountType BankAccount;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcSerialType FutureSerial;
  TThostFtdcUserIDType UserID;
  TThostFtdcCurrencyIDType CurrencyID;
  TThostFtdcMoneyType TradeAmount;
  TThostFtdcMoneyType FutureFetchAmount;
  TThostFtdcMoneyType CustFee;
  TThostFtdcMoneyType BrokerFee;
  TThostFtdcRequestIDType RequestID;
  TThostFtdcTIDType TID;
  TThostFtdcTransferStatusType TransferStatus;
  // A transfer notice also arrives without a separate result record. A caller that updates a
  // balance on receiving it has to test this field first, since the amounts are present either
  // way.
  TThostFtdcErrorIDType ErrorID;
  TThostFtdcErrorMsgType ErrorMsg;
};

struct CThostFtdcQryTransferSerialField {
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcBankIDType BankID;
  TThostFtdcCurrencyIDType CurrencyID;
};

// One bank transfer of the day.
struct CThostFtdcTransferSerialField {
  // Number of the transfer on the futures platform. BankSerial is the bank's number and
  // FutureSerial the futures company's, so compare like with like when matching a record to a
  // notice.
  TThostFtdcSerialType PlateSerial;
  TThostFtdcDateType TradeDate;
  TThostFtdcDateType TradingDay;
  TThostFtdcTimeType TradeTime;
  TThostFtdcTradeCodeType TradeCode;
  TThostFtdcSessionIDType SessionID;
  TThostFtdcBankIDType BankID;
  TThostFtdcBankBrchIDType BankBranchID;
  TThostFtdcBankAccTypeType BankAccType;
  TThostFtdcBankAccountType BankAccount;
  TThostFtdcBankSerialType BankSerial;
  TThostFtdcBrokerIDType BrokerID;
  TThostFtdcFutureBranchIDType BrokerBranchID;
  TThostFtdcAccountIDType AccountID;
  TThostFtdcInvestorIDType InvestorID;
  TThostFtdcSerialType FutureSerial;
  TThostFtdcCurrencyIDType CurrencyID;
  TThostFtdcMoneyType TradeAmount;
  TThostFtdcMoneyType CustFee;
  TThostFtdcMoneyType BrokerFee;
  TThostFtdcAvailabilityFlagType AvailabilityFlag;
  // The outcome of this one transfer. The result passed beside the record in the call-back is
  // about the query, so a successful query can list a failed transfer.
  TThostFtdcErrorIDType ErrorID;
  TThostFtdcErrorMsgType ErrorMsg;
};
