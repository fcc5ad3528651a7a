/*
 * Converts between flat C records and JSON objects by walking a table for each record type instead
 * of having code for each struct. A CTPAPI_DESCRIBE block yields a Describe specialization whose
 * table holds the name, offset, size and kind of the listed members; EncodeRecord and DecodeRecord
 * loop over that table and switch on the kind. Text is GBK in the record and UTF-8 in JSON, and
 * FieldTextToUtf8 and PutFieldText convert between them. The record arrives as an untyped pointer,
 * so the caller must pair it with its own description.
 */
#include "field_codec.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "platform/codepage.h"

namespace ctpapi {
namespace {

// Builds one table entry, choosing the kind from the member's declared type at compile time. A
// char[9] member becomes kText with size 9, the terminator's place included, while a lone char
// becomes kChar with size 1. The codec copies sizeof(int) or sizeof(double) bytes going by the
// kind alone, so a type mapped to the wrong kind would spill into neighbouring members.
template <typename M>
constexpr FieldDesc MakeField(const char* name, std::size_t offset) {
  if constexpr (std::is_array_v<M>) {
    static_assert(std::is_same_v<std::remove_extent_t<M>, char>, "text fields are char arrays");
    return {name, offset, sizeof(M), alignof(M), FieldKind::kText};
  } else if constexpr (std::is_same_v<M, char>) {
    return {name, offset, sizeof(M), alignof(M), FieldKind::kChar};
  } else if constexpr (std::is_same_v<M, int>) {
    return {name, offset, sizeof(M), alignof(M), FieldKind::kInt};
  } else {
    // The condition depends on M, so it is checked only when this branch is instantiated: a short
    // or float member stops the build instead of being copied with the wrong width.
    static_assert(std::is_same_v<M, double>, "fields are texts, characters, ints or doubles");
    return {name, offset, sizeof(M), alignof(M), FieldKind::kDouble};
  }
}

// True means the text has the same bytes in GBK and UTF-8, which lets both text functions skip the
// conversion; empty text counts as ASCII. The cast matters where plain char is signed: the byte
// 0xB0 would be negative there and never reach 0x80.
bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// The C++ member name itself becomes the JSON key, so renaming a member changes what is written
// and what is recognised. T comes from the using line inside CTPAPI_DESCRIBE, so F works only as
// an argument there. decltype keeps the array bound, which gives a text field its size.
#define F(member) MakeField<decltype(T::member)>(#member, offsetof(T, member))
// The tables are function statics, set up on the first call and shared by later ones, so a caller
// may keep the returned reference. The count is taken from the array by std::size, so a new entry
// needs no second change.
#define CTPAPI_DESCRIBE(Type, ...)                                               \
  template <>                                                                    \
  const RecordDesc& Describe<Type>() {                                           \
    using T = Type;                                                              \
    static const FieldDesc fields[] = {__VA_ARGS__};                             \
    static const RecordDesc desc{#Type, sizeof(T), alignof(T), fields, std::size(fields)}; \
    return desc;                                                                 \
  }

// Only a listed member takes part: one left out is not encoded, and after decoding it is zero
// because DecodeRecord clears the whole struct. The entries need not follow the struct's
// declaration order, since offsets come from offsetof and JSON members are looked up by name.
CTPAPI_DESCRIBE(CThostFtdcRspInfoField,
    F(ErrorID), F(ErrorMsg))

CTPAPI_DESCRIBE(CThostFtdcReqAuthenticateField,
    F(BrokerID), F(UserID), F(UserProductInfo), F(AuthCode), F(AppID))

CTPAPI_DESCRIBE(CThostFtdcRspAuthenticateField,
    F(BrokerID), F(UserID), F(UserProductInfo), F(AppID), F(AppType))

CTPAPI_DESCRIBE(CThostFtdcReqUserLoginField,
    F(TradingDay), F(BrokerID), F(UserID), F(Password), F(UserProductInfo), F(MacAddress),
    F(ClientIPAddress), F(LoginRemark))

CTPAPI_DESCRIBE(CThostFtdcRspUserLoginField,
    F(TradingDay), F(LoginTime), F(BrokerID), F(UserID), F(SystemName), F(FrontID), F(SessionID),
    F(MaxOrderRef), F(SHFETime), F(DCETime), F(CZCETime), F(FFEXTime), F(INETime))

CTPAPI_DESCRIBE(CThostFtdcUserLogoutField,
    F(BrokerID), F(UserID))

CTPAPI_DESCRIBE(CThostFtdcSettlementInfoConfirmField,
    F(BrokerID), F(InvestorID), F(ConfirmDate), F(ConfirmTime), F(SettlementID), F(AccountID),
    F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcUserPasswordUpdateField,
    F(BrokerID), F(UserID), F(OldPassword), F(NewPassword))

CTPAPI_DESCRIBE(CThostFtdcTradingAccountPasswordUpdateField,
    F(BrokerID), F(AccountID), F(OldPassword), F(NewPassword), F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcInputOrderField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(OrderRef), F(UserID), F(OrderPriceType),
    F(Direction), F(CombOffsetFlag), F(CombHedgeFlag), F(LimitPrice), F(VolumeTotalOriginal),
    F(TimeCondition), F(GTDDate), F(VolumeCondition), F(MinVolume), F(ContingentCondition),
    F(StopPrice), F(ForceCloseReason), F(IsAutoSuspend), F(RequestID), F(UserForceClose),
    F(IsSwapOrder), F(ExchangeID), F(InvestUnitID), F(AccountID), F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcOrderField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(OrderRef), F(UserID), F(OrderPriceType),
    F(Direction), F(CombOffsetFlag), F(CombHedgeFlag), F(LimitPrice), F(VolumeTotalOriginal),
    F(TimeCondition), F(GTDDate), F(VolumeCondition), F(MinVolume), F(ContingentCondition),
    F(StopPrice), F(ForceCloseReason), F(IsAutoSuspend), F(RequestID), F(OrderLocalID),
    F(ExchangeID), F(OrderSubmitStatus), F(TradingDay), F(SettlementID), F(OrderSysID),
    F(OrderStatus), F(VolumeTraded), F(VolumeTotal), F(InsertDate), F(InsertTime), F(UpdateTime),
    F(CancelTime), F(SequenceNo), F(FrontID), F(SessionID), F(UserProductInfo), F(StatusMsg),
    F(UserForceClose), F(ActiveUserID), F(BrokerOrderSeq), F(IsSwapOrder), F(InvestUnitID),
    F(AccountID), F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcTradeField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(OrderRef), F(UserID), F(ExchangeID),
    F(TradeID), F(Direction), F(OrderSysID), F(OffsetFlag), F(HedgeFlag), F(Price), F(Volume),
    F(TradeDate), F(TradeTime), F(TradeType), F(OrderLocalID), F(TradingDay), F(SettlementID),
    F(BrokerOrderSeq), F(SequenceNo), F(InvestUnitID))

CTPAPI_DESCRIBE(CThostFtdcInputOrderActionField,
    F(BrokerID), F(InvestorID), F(OrderActionRef), F(OrderRef), F(RequestID), F(FrontID),
    F(SessionID), F(ExchangeID), F(OrderSysID), F(ActionFlag), F(LimitPrice), F(VolumeChange),
    F(UserID), F(InstrumentID), F(InvestUnitID))

CTPAPI_DESCRIBE(CThostFtdcOrderActionField,
    F(BrokerID), F(InvestorID), F(OrderActionRef), F(OrderRef), F(RequestID), F(FrontID),
    F(SessionID), F(ExchangeID), F(OrderSysID), F(ActionFlag), F(LimitPrice), F(VolumeChange),
    F(ActionDate), F(ActionTime), F(OrderActionStatus), F(UserID), F(StatusMsg), F(InstrumentID),
    F(InvestUnitID))

CTPAPI_DESCRIBE(CThostFtdcQryTradingAccountField,
    F(BrokerID), F(InvestorID), F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcTradingAccountField,
    F(BrokerID), F(AccountID), F(PreMortgage), F(PreCredit), F(PreDeposit), F(PreBalance),
    F(PreMargin), F(Deposit), F(Withdraw), F(FrozenMargin), F(FrozenCash), F(FrozenCommission),
    F(CurrMargin), F(CashIn), F(Commission), F(CloseProfit), F(PositionProfit), F(Balance),
    F(Available), F(WithdrawQuota), F(Reserve), F(TradingDay), F(SettlementID), F(Credit),
    F(Mortgage), F(ExchangeMargin), F(DeliveryMargin), F(ExchangeDeliveryMargin), F(CurrencyID),
    F(FundMortgageIn), F(FundMortgageOut), F(FundMortgageAvailable), F(MortgageableFund))

CTPAPI_DESCRIBE(CThostFtdcQryInvestorPositionField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcInvestorPositionField,
    F(InstrumentID), F(BrokerID), F(InvestorID), F(PosiDirection), F(HedgeFlag), F(PositionDate),
    F(YdPosition), F(Position), F(LongFrozen), F(ShortFrozen), F(LongFrozenAmount),
    F(ShortFrozenAmount), F(OpenVolume), F(CloseVolume), F(OpenAmount), F(CloseAmount),
    F(PositionCost), F(PreMargin), F(UseMargin), F(FrozenMargin), F(FrozenCash),
    F(FrozenCommission), F(CashIn), F(Commission), F(CloseProfit), F(PositionProfit),
    F(PreSettlementPrice), F(SettlementPrice), F(TradingDay), F(SettlementID), F(OpenCost),
    F(ExchangeMargin), F(CombPosition), F(CombLongFrozen), F(CombShortFrozen),
    F(CloseProfitByDate), F(CloseProfitByTrade), F(TodayPosition), F(MarginRateByMoney),
    F(MarginRateByVolume), F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcQryInvestorPositionDetailField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcInvestorPositionDetailField,
    F(InstrumentID), F(BrokerID), F(InvestorID), F(HedgeFlag), F(Direction), F(OpenDate),
    F(TradeID), F(Volume), F(OpenPrice), F(TradingDay), F(SettlementID), F(TradeType),
    F(CombInstrumentID), F(ExchangeID), F(CloseProfitByDate), F(CloseProfitByTrade),
    F(PositionProfitByDate), F(PositionProfitByTrade), F(Margin), F(ExchMargin),
    F(MarginRateByMoney), F(MarginRateByVolume), F(LastSettlementPrice), F(SettlementPrice),
    F(CloseVolume), F(CloseAmount))

CTPAPI_DESCRIBE(CThostFtdcQryOrderField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(ExchangeID), F(OrderSysID), F(InsertTimeStart),
    F(InsertTimeEnd))

CTPAPI_DESCRIBE(CThostFtdcQryTradeField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(ExchangeID), F(TradeID), F(TradeTimeStart),
    F(TradeTimeEnd))

CTPAPI_DESCRIBE(CThostFtdcQryInstrumentCommissionRateField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcInstrumentCommissionRateField,
    F(InstrumentID), F(BrokerID), F(InvestorID), F(OpenRatioByMoney), F(OpenRatioByVolume),
    F(CloseRatioByMoney), F(CloseRatioByVolume), F(CloseTodayRatioByMoney),
    F(CloseTodayRatioByVolume), F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcQryExchangeMarginRateField,
    F(BrokerID), F(InstrumentID), F(HedgeFlag), F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcExchangeMarginRateField,
    F(BrokerID), F(InstrumentID), F(HedgeFlag), F(LongMarginRatioByMoney),
    F(LongMarginRatioByVolume), F(ShortMarginRatioByMoney), F(ShortMarginRatioByVolume),
    F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcQryInstrumentMarginRateField,
    F(BrokerID), F(InvestorID), F(InstrumentID), F(HedgeFlag), F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcInstrumentMarginRateField,
    F(InstrumentID), F(BrokerID), F(InvestorID), F(HedgeFlag), F(LongMarginRatioByMoney),
    F(LongMarginRatioByVolume), F(ShortMarginRatioByMoney), F(ShortMarginRatioByVolume),
    F(IsRelative), F(ExchangeID))

CTPAPI_DESCRIBE(CThostFtdcQryInstrumentField,
    F(InstrumentID), F(ExchangeID), F(ProductID))

CTPAPI_DESCRIBE(CThostFtdcInstrumentField,
    F(InstrumentID), F(ExchangeID), F(InstrumentName), F(ExchangeInstID), F(ProductID),
    F(ProductClass), F(DeliveryYear), F(DeliveryMonth), F(MaxMarketOrderVolume),
    F(MinMarketOrderVolume), F(MaxLimitOrderVolume), F(MinLimitOrderVolume), F(VolumeMultiple),
    F(PriceTick), F(CreateDate), F(OpenDate), F(ExpireDate), F(StartDelivDate), F(EndDelivDate),
    F(IsTrading), F(LongMarginRatio), F(ShortMarginRatio), F(UnderlyingInstrID), F(StrikePrice),
    F(OptionsType))

CTPAPI_DESCRIBE(CThostFtdcQryInvestorField,
    F(BrokerID), F(InvestorID))

CTPAPI_DESCRIBE(CThostFtdcInvestorField,
    F(InvestorID), F(BrokerID), F(InvestorGroupID), F(InvestorName), F(IdentifiedCardType),
    F(IdentifiedCardNo), F(IsActive), F(Telephone), F(Address), F(OpenDate), F(Mobile))

CTPAPI_DESCRIBE(CThostFtdcQrySettlementInfoField,
    F(BrokerID), F(InvestorID), F(TradingDay), F(AccountID), F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcSettlementInfoField,
    F(TradingDay), F(SettlementID), F(BrokerID), F(InvestorID), F(SequenceNo), F(Content),
    F(AccountID), F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcQryNoticeField,
    F(BrokerID))

CTPAPI_DESCRIBE(CThostFtdcNoticeField,
    F(BrokerID), F(Content), F(SequenceLabel))

CTPAPI_DESCRIBE(CThostFtdcQryInvestorProductGroupMarginField,
    F(BrokerID), F(InvestorID), F(ProductGroupID), F(HedgeFlag), F(ExchangeID), F(InvestUnitID))

CTPAPI_DESCRIBE(CThostFtdcInvestorProductGroupMarginField,
    F(ProductGroupID), F(BrokerID), F(InvestorID), F(TradingDay), F(SettlementID),
    F(FrozenMargin), F(LongFrozenMargin), F(ShortFrozenMargin), F(UseMargin), F(LongUseMargin),
    F(ShortUseMargin), F(ExchMargin), F(CloseProfit), F(Commission), F(PositionProfit),
    F(HedgeFlag), F(ExchangeID), F(InvestUnitID))

CTPAPI_DESCRIBE(CThostFtdcQryAccountregisterField,
    F(BrokerID), F(AccountID), F(BankID), F(BankBranchID), F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcAccountregisterField,
    F(TradeDay), F(BankID), F(BankBranchID), F(BankAccount), F(BrokerID), F(BrokerBranchID),
    F(AccountID), F(IdCardType), F(IdentifiedCardNo), F(CustomerName), F(CurrencyID),
    F(OpenOrDestroy), F(RegDate), F(OutDate), F(TID), F(CustType), F(BankAccType))

CTPAPI_DESCRIBE(CThostFtdcQryContractBankField,
    F(BrokerID), F(BankID), F(BankBrchID))

CTPAPI_DESCRIBE(CThostFtdcContractBankField,
    F(BrokerID), F(BankID), F(BankBrchID), F(BankName))

CTPAPI_DESCRIBE(CThostFtdcReqQueryAccountField,
    F(TradeCode), F(BankID), F(BankBranchID), F(BrokerID), F(BrokerBranchID), F(TradeDate),
    F(TradeTime), F(BankSerial), F(TradingDay), F(PlateSerial), F(SessionID), F(CustomerName),
    F(IdCardType), F(IdentifiedCardNo), F(CustType), F(BankAccount), F(BankPassWord),
    F(AccountID), F(Password), F(FutureSerial), F(UserID), F(CurrencyID), F(Digest),
    F(BankAccType), F(BankPwdFlag), F(SecuPwdFlag), F(RequestID), F(TID))

CTPAPI_DESCRIBE(CThostFtdcNotifyQueryAccountField,
    F(TradeCode), F(BankID), F(BankBranchID), F(BrokerID), F(BrokerBranchID), F(TradeDate),
    F(TradeTime), F(BankSerial), F(TradingDay), F(PlateSerial), F(SessionID), F(CustomerName),
    F(BankAccount), F(AccountID), F(FutureSerial), F(UserID), F(CurrencyID), F(RequestID), F(TID),
    F(BankUseAmount), F(BankFetchAmount), F(ErrorID), F(ErrorMsg))

CTPAPI_DESCRIBE(CThostFtdcReqTransferField,
    F(TradeCode), F(BankID), F(BankBranchID), F(BrokerID), F(BrokerBranchID), F(TradeDate),
    F(TradeTime), F(BankSerial), F(TradingDay), F(PlateSerial), F(SessionID), F(CustomerName),
    F(IdCardType), F(IdentifiedCardNo), F(CustType), F(BankAccount), F(BankPassWord),
    F(AccountID), F(Password), F(FutureSerial), F(UserID), F(CurrencyID), F(TradeAmount),
    F(FutureFetchAmount), F(FeePayFlag), F(CustFee), F(BrokerFee), F(Message), F(Digest),
    F(BankAccType), F(BankPwdFlag), F(SecuPwdFlag), F(RequestID), F(TID), F(TransferStatus))

CTPAPI_DESCRIBE(CThostFtdcRspTransferField,
    F(TradeCode), F(BankID), F(BankBranchID), F(BrokerID), F(BrokerBranchID), F(TradeDate),
    F(TradeTime), F(BankSerial), F(TradingDay), F(PlateSerial), F(SessionID), F(CustomerName),
    F(BankAccount), F(AccountID), F(FutureSerial), F(UserID), F(CurrencyID), F(TradeAmount),
    F(FutureFetchAmount), F(CustFee), F(BrokerFee), F(RequestID), F(TID), F(TransferStatus),
    F(ErrorID), F(ErrorMsg))

CTPAPI_DESCRIBE(CThostFtdcQryTransferSerialField,
    F(BrokerID), F(AccountID), F(BankID), F(CurrencyID))

CTPAPI_DESCRIBE(CThostFtdcTransferSerialField,
    F(PlateSerial), F(TradeDate), F(TradingDay), F(TradeTime), F(TradeCode), F(SessionID),
    F(BankID), F(BankBranchID), F(BankAccType), F(BankAccount), F(BankSerial), F(BrokerID),
    F(BrokerBranchID), F(AccountID), F(InvestorID), F(FutureSerial), F(CurrencyID),
    F(TradeAmount), F(CustFee), F(BrokerFee), F(AvailabilityFlag), F(ErrorID), F(ErrorMsg))

CTPAPI_DESCRIBE(CThostFtdcSpecificInstrumentField,
    F(InstrumentID))

CTPAPI_DESCRIBE(CThostFtdcDepthMarketDataField,
    F(TradingDay), F(InstrumentID), F(ExchangeID), F(ExchangeInstID), F(LastPrice),
    F(PreSettlementPrice), F(PreClosePrice), F(PreOpenInterest), F(OpenPrice), F(HighestPrice),
    F(LowestPrice), F(Volume), F(Turnover), F(OpenInterest), F(ClosePrice), F(SettlementPrice),
    F(UpperLimitPrice), F(LowerLimitPrice), F(PreDelta), F(CurrDelta), F(UpdateTime), F(UpdateMillisec),
    F(BidPrice1), F(BidVolume1), F(AskPrice1), F(AskVolume1), F(BidPrice2), F(BidVolume2), F(AskPrice2),
    F(AskVolume2), F(BidPrice3), F(BidVolume3), F(AskPrice3), F(AskVolume3), F(BidPrice4), F(BidVolume4),
    F(AskPrice4), F(AskVolume4), F(BidPrice5), F(BidVolume5), F(AskPrice5), F(AskVolume5),
    F(AveragePrice), F(ActionDay))

#undef CTPAPI_DESCRIBE
#undef F

std::string FieldTextToUtf8(const char* field, std::size_t size) {
  // strnlen stops at the first NUL or at size, so a field filled to its last byte without a
  // terminator is still read within its bounds. A 9-byte field holding 20240102 and a NUL gives a
  // view of 8 bytes.
  const std::string_view text(field, ::strnlen(field, size));
  if (IsAscii(text)) return std::string(text);
  return plat::ConvertCodePage(text, plat::kCodePageGbk, plat::kCodePageUtf8);
}

// Stores UTF-8 text in a fixed-size GBK field, cut to fit and followed by at least one NUL unless
// size is 0. The text must not point into `field`, which is cleared before the text is read. Text
// that is too long is shortened without any sign to the caller.
void PutFieldText(char* field, std::size_t size, std::string_view utf8) {
  std::memset(field, 0, size);
  // Without this return, size - 1 below would wrap to a huge value and the copy would run past the
  // field.
  if (size == 0) return;
  // Conversion comes before the cut because the limit counts GBK bytes: a common Chinese character
  // takes three bytes in UTF-8 but two in GBK, so cutting first would drop text that fits.
  const std::string gbk = IsAscii(utf8)
                              ? std::string(utf8)
                              : plat::ConvertCodePage(utf8, plat::kCodePageUtf8, plat::kCodePageGbk);
  // A byte of 0x81..0xFE opens a two-byte character: never split one.
  std::size_t n = 0;
  // With size 6 and three two-byte characters, n goes 0, 2, 4; then 4 + 2 exceeds 5, so four bytes
  // are copied and the last two stay zero as terminators.
  while (n < gbk.size()) {
    const unsigned char c = static_cast<unsigned char>(gbk[n]);
    // The second byte is stepped over without a test of its own, since in GBK it may fall in the
    // lead range or look like ASCII. A lead byte at the very end has no partner and counts as one,
    // which keeps n within gbk.
    const std::size_t width = (c >= 0x81 && c <= 0xFE && n + 1 < gbk.size()) ? 2 : 1;
    if (n + width > size - 1) break;
    n += width;
  }
  std::memcpy(field, gbk.data(), n);
}

// Writes every described member, zero and empty ones included, so a reader can't tell an unset
// field from a zero. Json::Value keeps object members ordered by name whatever the table's order,
// and that is the order FindField bets on when it reads depth lines.
Json::Value EncodeRecord(const RecordDesc& desc, const void* record) {
  const char* base = static_cast<const char*>(record);
  Json::Value object(Json::objectValue);
  for (std::size_t i = 0; i < desc.count; ++i) {
    const FieldDesc& f = desc.fields[i];
    const char* at = base + f.offset;
    switch (f.kind) {
      case FieldKind::kText:
        object[f.name] = FieldTextToUtf8(at, f.size);
        break;
      case FieldKind::kChar:
        // A NUL character is written as an empty string, which DecodeRecord turns back into NUL,
        // so the value survives the round trip.
        object[f.name] = *at ? std::string(1, *at) : std::string();
        break;
      case FieldKind::kInt: {
        int v;
        // memcpy reads the value from raw record bytes without any demand on alignment or
        // aliasing.
        std::memcpy(&v, at, sizeof v);
        object[f.name] = v;
        break;
      }
      case FieldKind::kDouble: {
        double v;
        std::memcpy(&v, at, sizeof v);
        object[f.name] = v;
        break;
      }
    }
  }
  return object;
}

// Rebuilds the struct from scratch, taking what matches by both name and type. The loop runs over
// the table, so object members it doesn't list are ignored. Nothing is reported: a missing or
// wrongly typed member simply stays zero.
void DecodeRecord(const RecordDesc& desc, const Json::Value& object, void* record) {
  char* base = static_cast<char*>(record);
  // Clearing comes before the type check so that a non-object, such as null or an array, gives an
  // all-zero record and not the old contents. Being a raw memset, it suits only plain structs
  // whose members own nothing.
  std::memset(base, 0, desc.size);
  if (!object.isObject()) return;
  for (std::size_t i = 0; i < desc.count; ++i) {
    const FieldDesc& f = desc.fields[i];
    // The result is a null pointer only for a missing name. A member present with the value null
    // gives a valid pointer and is turned away by the type tests below.
    const Json::Value* v = object.find(f.name, f.name + std::strlen(f.name));
    if (!v) continue;
    char* at = base + f.offset;
    switch (f.kind) {
      case FieldKind::kText:
        // JsonCpp's asString would turn the number 5 into the text "5"; the isString test keeps
        // such values out, as the simdjson route does.
        if (v->isString()) PutFieldText(at, f.size, v->asString());
        break;
      case FieldKind::kChar:
        // Only the first byte is kept, so "12" gives '1'.
        if (v->isString()) {
          const std::string s = v->asString();
          *at = s.empty() ? '\0' : s[0];
        }
        break;
      case FieldKind::kInt:
        // JsonCpp's isInt also accepts a real with a whole value in int's range: 5.0 stores 5,
        // while 5.5 and 3000000000 leave 0. WholeInt in the depth reader keeps to the same rule.
        if (v->isInt()) {
          const int n = v->asInt();
          std::memcpy(at, &n, sizeof n);
        }
        break;
      case FieldKind::kDouble:
        // Integers count as numeric too, so a price sent as 3500 is stored as 3500.0, while the
        // text "3500" or a null leaves 0. DecodeDepth relies on that for null and puts NaN there
        // afterwards.
        if (v->isNumeric()) {
          const double d = v->asDouble();
          std::memcpy(at, &d, sizeof d);
        }
        break;
    }
  }
}

}  // namespace ctpapi
