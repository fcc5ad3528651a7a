// The quote-list tree of the contract information service
// (`CFuturesInstrumentInfo::GetHqListData`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula/public.h"
#include "marketdata/contracts.h"

// The quote-list tree: exchanges, their products, each product's contracts.
struct HqListItem {
  std::string exchangeCode;
  std::string productCode;
  std::string displayName;
  std::string code;
  std::string text1;
  std::string text2;
};

struct HqMainContractRow {
  std::int32_t flag = 0;
  HqListItem item;
  std::string aliasDisplayName;
  std::string aliasCode;
};

struct HqProductGroup {
  std::string exchangeCode;
  std::string productName;
  std::string productCode;
  std::vector<HqListItem> rows;
  std::vector<HqListItem> rows2;
  std::vector<HqMainContractRow> mainRows;
  InstrumentDetailInfo main;
};

struct HqExchangeGroup {
  std::string exchangeName;
  std::string exchangeCode;
  std::vector<HqProductGroup> products;
};

