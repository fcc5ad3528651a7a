/*
 * Fills CThostFtdcDepthMarketDataField records from JSON by two routes that both take field
 * offsets and kinds from Describe. DecodeDepth runs DecodeRecord on a parsed Json::Value and then
 * patches null prices; DepthLineReader::Read parses the raw line with simdjson and writes each
 * member straight to its offset. Read finds a member's table entry with FindField, over the
 * name-sorted list that SortedFields builds once. The type rules in Read mirror those in
 * DecodeRecord, so a change to one needs its twin in the other.
 */
#include "depth_line.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "field_codec.h"

namespace ctpapi {
namespace {

// The record's fields sorted by name, with their place in the table.
const std::vector<std::pair<std::string_view, std::size_t>>& SortedFields() {
  // Built on first use and never freed, so the list stays usable even while the program exits; its
  // name views rest on the string literals in the record table.
  static const auto* sorted = [] {
    auto* list = new std::vector<std::pair<std::string_view, std::size_t>>;
    const RecordDesc& desc = Describe<CThostFtdcDepthMarketDataField>();
    for (std::size_t i = 0; i < desc.count; ++i) list->emplace_back(desc.fields[i].name, i);
    std::sort(list->begin(), list->end());
    return list;
  }();
  return *sorted;
}

// The place of field `key` in the sorted list, -1 for none. The front writes
// its members sorted by name, so the one after `hint` is tried first.
long FindField(std::string_view key, long hint) {
  const auto& sorted = SortedFields();
  const auto next = static_cast<std::size_t>(hint + 1);
  // The starting hint of -1 makes index 0 the first try. When the line leaves a field out, the
  // guess misses, the binary search finds the real place, and guessing resumes from there.
  if (next < sorted.size() && sorted[next].first == key) return static_cast<long>(next);
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), key,
                                   [](const auto& field, std::string_view k) { return field.first < k; });
  return at != sorted.end() && at->first == key ? static_cast<long>(at - sorted.begin()) : -1;
}

// An int as the general reading takes one: a whole number in int's range
// (also written with a fraction of zero).
bool WholeInt(simdjson::dom::element v, int& out) {
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  if (v.get_int64().get(i) == simdjson::SUCCESS) {
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (v.get_uint64().get(u) == simdjson::SUCCESS) return false;  // above int64: out of range
  if (v.get_double().get(d) == simdjson::SUCCESS) {
    // Written as a negated range test so that a NaN would fail too: 5.0 gives 5, while 5.5 and 3e9
    // are refused.
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || std::trunc(d) != d)
      return false;
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

}  // namespace

void DecodeDepth(const Json::Value& object, CThostFtdcDepthMarketDataField& record) {
  const RecordDesc& desc = Describe<CThostFtdcDepthMarketDataField>();
  DecodeRecord(desc, object, &record);
  // DecodeRecord skips a null as non-numeric and leaves 0; this pass turns just those doubles into
  // NaN, while an absent double stays 0.
  for (std::size_t i = 0; i < desc.count; ++i) {
    const FieldDesc& f = desc.fields[i];
    if (f.kind != FieldKind::kDouble || !object.isMember(f.name) || !object[f.name].isNull()) continue;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(reinterpret_cast<char*>(&record) + f.offset, &nan, sizeof nan);
  }
}

DepthLineReader::DepthLineReader() : m_parser(std::make_unique<simdjson::dom::parser>()) {}

DepthLineReader::~DepthLineReader() = default;

bool DepthLineReader::Read(std::string_view line, CThostFtdcDepthMarketDataField& record) {
  simdjson::dom::object top;
  // The true flag lets simdjson copy the line into a padded buffer of its own when needed, so
  // callers need not supply padding. Views and elements taken from the result last only until the
  // next parse.
  if (m_parser->parse(line.data(), line.size(), true).get(top) != simdjson::SUCCESS) return false;
  std::string_view cb;
  simdjson::dom::object fields;
  std::size_t members = 0;
  for (auto [key, value] : top) {
    ++members;
    if (key == "cb") {
      if (value.get_string().get(cb) != simdjson::SUCCESS) return false;
    } else if (key == "f") {
      if (value.get_object().get(fields) != simdjson::SUCCESS) return false;
    } else {
      return false;
    }
  }
  if (members != 2 || cb != "OnRtnDepthMarketData") return false;
  const RecordDesc& desc = Describe<CThostFtdcDepthMarketDataField>();
  const auto& sorted = SortedFields();
  std::vector<bool> seen(desc.count, false);
  char* base = reinterpret_cast<char*>(&record);
  // Cleared before the walk, so absent or wrongly typed members read as zero; a false returned
  // later leaves the record partly filled.
  std::memset(base, 0, sizeof record);
  long place = -1;
  for (auto [key, value] : fields) {
    place = FindField(key, place);
    if (place < 0 || seen[sorted[static_cast<std::size_t>(place)].second]) return false;  // the general reading decides
    const std::size_t field = sorted[static_cast<std::size_t>(place)].second;
    seen[field] = true;
    const FieldDesc& f = desc.fields[field];
    char* to = base + f.offset;
    std::string_view text;
    switch (f.kind) {
      case FieldKind::kText:
        if (value.get_string().get(text) == simdjson::SUCCESS) PutFieldText(to, f.size, text);
        break;
      case FieldKind::kChar:
        if (value.get_string().get(text) == simdjson::SUCCESS) *to = text.empty() ? '\0' : text[0];
        break;
      case FieldKind::kInt: {
        int n = 0;
        if (WholeInt(value, n)) std::memcpy(to, &n, sizeof n);
        break;
      }
      case FieldKind::kDouble: {
        double d = 0;
        if (value.is_null()) {
          d = std::numeric_limits<double>::quiet_NaN();
          std::memcpy(to, &d, sizeof d);
        } else if (value.get_double().get(d) == simdjson::SUCCESS) {
          std::memcpy(to, &d, sizeof d);
        }
        break;
      }
    }
  }
  return true;
}

}  // namespace ctpapi
