// The two long lists of the contract service's start, read with simdjson: a
// text it does not take as plain JSON of the expected shape (comments, text
// after the value, duplicate lists, an unusual number) is left to the
// general reader (platform/json.h), which then reads it as ever.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace md_detail {

// The holiday table's days ({"data": [{"utime": seconds, "wday": text}, ...]})
// by their time: a member that is no whole number (text, null, missing) is
// the time 0, and no text the day's word ""; a later entry of a time replaces
// an earlier one; items that are no object are skipped. Nothing when the
// general reader must read the text.
std::optional<std::map<std::int32_t, std::string>> FastHolidays(std::string_view text);

// The trade-date index answer's two lists ({"dataTime": [...], "dataCode":
// [...]}), as given. Nothing when the general reader must read the text
// (either list missing or no list of texts among them).
struct IndexLists {
  std::vector<std::string> dates, codes;
};
std::optional<IndexLists> FastIndexLists(std::string_view text);

}  // namespace md_detail
