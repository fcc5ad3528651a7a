// libFuzzer target of the JSON parser every loader reads through (contracts,
// trading times, holidays, settings, server replies): any bytes give a
// document or a false result, never an exception, a crash or a stack
// overflow; a failed parse keeps the caller's value, and a document never
// nests deeper than the limit.
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/json.h"

namespace {

int Depth(const Json::Value& v) {
  int deepest = 0;
  if (v.isArray() || v.isObject())
    for (const auto& child : v) deepest = std::max(deepest, Depth(child));
  return (v.isArray() || v.isObject()) ? deepest + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  plat::JsonReadOptions options;
  options.allowComments = data[0] & 1;
  options.strict = data[0] & 2;
  options.collectComments = data[0] & 4;
  options.depthLimit = 1 + data[0] % 16;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  Json::Value kept(42);
  Json::Value doc = kept;
  std::string error;
  if (!plat::ParseJson(text, doc, &error, options)) {
    if (doc != kept || error.empty()) std::abort();  // the previous value stays
    return 0;
  }
  if (Depth(doc) > options.depthLimit) std::abort();
  Json::Value object;
  if (plat::ParseJsonObject(text, object, nullptr, options) != doc.isObject()) std::abort();
  return 0;
}
