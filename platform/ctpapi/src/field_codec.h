// Records of the trading interface to and from their wire form.
//
// Every record type has a table of its fields (name, place, width, kind);
// a record travels as a JSON object with one member per field, named as the
// field. Texts are GBK in the records and UTF-8 on the wire; single-character
// codes travel as one-character texts ("" for none).
#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "ctpapi/md_fields.h"
#include "ctpapi/trader_fields.h"

namespace ctpapi {

enum class FieldKind { kText, kChar, kInt, kDouble };

struct FieldDesc {
  const char* name;
  std::size_t offset;
  std::size_t size;
  std::size_t align;
  FieldKind kind;
};

struct RecordDesc {
  const char* name;
  std::size_t size;
  std::size_t align;
  const FieldDesc* fields;
  std::size_t count;
};

// Every record type of the interface.
#define CTPAPI_RECORDS(X)                          \
  X(CThostFtdcRspInfoField)                        \
  X(CThostFtdcReqAuthenticateField)                \
  X(CThostFtdcRspAuthenticateField)                \
  X(CThostFtdcReqUserLoginField)                   \
  X(CThostFtdcRspUserLoginField)                   \
  X(CThostFtdcUserLogoutField)                     \
  X(CThostFtdcSettlementInfoConfirmField)          \
  X(CThostFtdcUserPasswordUpdateField)             \
  X(CThostFtdcTradingAccountPasswordUpdateField)   \
  X(CThostFtdcInputOrderField)                     \
  X(CThostFtdcOrderField)                          \
  X(CThostFtdcTradeField)                          \
  X(CThostFtdcInputOrderActionField)               \
  X(CThostFtdcOrderActionField)                    \
  X(CThostFtdcQryTradingAccountField)              \
  X(CThostFtdcTradingAccountField)                 \
  X(CThostFtdcQryInvestorPositionField)            \
  X(CThostFtdcInvestorPositionField)               \
  X(CThostFtdcQryInvestorPositionDetailField)      \
  X(CThostFtdcInvestorPositionDetailField)         \
  X(CThostFtdcQryOrderField)                       \
  X(CThostFtdcQryTradeField)                       \
  X(CThostFtdcQryInstrumentCommissionRateField)    \
  X(CThostFtdcInstrumentCommissionRateField)       \
  X(CThostFtdcQryExchangeMarginRateField)          \
  X(CThostFtdcExchangeMarginRateField)             \
  X(CThostFtdcQryInstrumentMarginRateField)        \
  X(CThostFtdcInstrumentMarginRateField)           \
  X(CThostFtdcQryInstrumentField)                  \
  X(CThostFtdcInstrumentField)                     \
  X(CThostFtdcQryInvestorField)                    \
  X(CThostFtdcInvestorField)                       \
  X(CThostFtdcQrySettlementInfoField)              \
  X(CThostFtdcSettlementInfoField)                 \
  X(CThostFtdcQryNoticeField)                      \
  X(CThostFtdcNoticeField)                         \
  X(CThostFtdcQryInvestorProductGroupMarginField)  \
  X(CThostFtdcInvestorProductGroupMarginField)     \
  X(CThostFtdcQryAccountregisterField)             \
  X(CThostFtdcAccountregisterField)                \
  X(CThostFtdcQryContractBankField)                \
  X(CThostFtdcContractBankField)                   \
  X(CThostFtdcReqQueryAccountField)                \
  X(CThostFtdcNotifyQueryAccountField)             \
  X(CThostFtdcReqTransferField)                    \
  X(CThostFtdcRspTransferField)                    \
  X(CThostFtdcQryTransferSerialField)              \
  X(CThostFtdcTransferSerialField)                \
  X(CThostFtdcSpecificInstrumentField)            \
  X(CThostFtdcDepthMarketDataField)

template <typename T>
const RecordDesc& Describe();

#define CTPAPI_DECLARE_DESCRIBE(T) \
  template <>                      \
  const RecordDesc& Describe<T>();
CTPAPI_RECORDS(CTPAPI_DECLARE_DESCRIBE)
#undef CTPAPI_DECLARE_DESCRIBE

// The JSON object of a record: every field, texts turned from GBK into UTF-8.
Json::Value EncodeRecord(const RecordDesc& desc, const void* record);
// Fill a record from a JSON object: every byte first zero, then each known
// member of a fitting type; unknown members and members of the wrong type
// are passed over. Texts are turned into GBK and cut to their field.
void DecodeRecord(const RecordDesc& desc, const Json::Value& object, void* record);

template <typename T>
Json::Value Encode(const T& record) {
  return EncodeRecord(Describe<T>(), &record);
}
template <typename T>
void Decode(const Json::Value& object, T& record) {
  DecodeRecord(Describe<T>(), object, &record);
}

// GBK text of a field (up to its NUL) as UTF-8.
std::string FieldTextToUtf8(const char* field, std::size_t size);
// Put UTF-8 text into a GBK field of `size` bytes, cut at a character
// boundary so that the NUL fits.
void PutFieldText(char* field, std::size_t size, std::string_view utf8);

}  // namespace ctpapi
