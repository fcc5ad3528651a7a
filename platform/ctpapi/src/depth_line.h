// The market-data front's depth records read straight from their line: a
// line {"cb":"OnRtnDepthMarketData","f":{...}} whose members are all fields
// of the record, each once, is decoded without the general JSON tree (a
// front sends tens of thousands a second); any other line is left to the
// general reading (ctpwire::ParseMessage, DecodeDepth), so every line reads
// the same either way.
#pragma once

#include <json/value.h>

#include <memory>
#include <string_view>

#include "ctpapi/md_fields.h"

namespace simdjson::dom {
class parser;
}

namespace ctpapi {

// A depth record from its JSON object, the general way: every known member of
// a fitting type; a price that travels as null (a NaN at the front) is a NaN.
void DecodeDepth(const Json::Value& object, CThostFtdcDepthMarketDataField& record);

// One per reading thread (it keeps its parser's buffers).
class DepthLineReader {
 public:
  DepthLineReader();
  ~DepthLineReader();
  DepthLineReader(const DepthLineReader&) = delete;
  DepthLineReader& operator=(const DepthLineReader&) = delete;
  // True with `record` filled when `line` is a depth record of that form;
  // false for any other line (then `record` means nothing).
  bool Read(std::string_view line, CThostFtdcDepthMarketDataField& record);

 private:
  std::unique_ptr<simdjson::dom::parser> m_parser;
};

}  // namespace ctpapi
