// The contract service's long lists read with simdjson (json_fast.h).
#include "json_fast.h"

#include <simdjson.h>

#include <limits>

namespace md_detail {

namespace {

// Below the general reader's nesting limit: a text read here nests no deeper
// than that reader takes.
constexpr std::size_t kDepth = 48;

// The document of `text`; false when simdjson does not take it (the general
// reader decides then).
bool ParseRoot(simdjson::dom::parser& parser, std::string_view text, simdjson::dom::object& root) {
  if (parser.allocate(text.size(), kDepth) != simdjson::SUCCESS) return false;
  simdjson::dom::element element;
  if (parser.parse(text.data(), text.size(), true).get(element) != simdjson::SUCCESS) return false;
  return element.get_object().get(root) == simdjson::SUCCESS;
}

// The last member `key` of `object` (the general reader keeps the last of a
// duplicate); false when there is none.
bool LastMember(const simdjson::dom::object& object, std::string_view key, simdjson::dom::element& out) {
  bool found = false;
  for (const simdjson::dom::key_value_pair field : object)
    if (field.key == key) {
      out = field.value;
      found = true;
    }
  return found;
}

}  // namespace

std::optional<std::map<std::int32_t, std::string>> FastHolidays(std::string_view text) {
  simdjson::dom::parser parser;
  simdjson::dom::object root;
  if (!ParseRoot(parser, text, root)) return std::nullopt;
  std::map<std::int32_t, std::string> days;
  simdjson::dom::element data;
  if (!LastMember(root, "data", data)) return days;
  simdjson::dom::array items;
  if (data.get_array().get(items) != simdjson::SUCCESS) return days;
  for (const simdjson::dom::element item : items) {
    simdjson::dom::object entry;
    if (item.get_object().get(entry) != simdjson::SUCCESS) continue;
    std::int32_t time = 0;
    std::string word;
    simdjson::dom::element value;
    if (LastMember(entry, "utime", value)) {
      if (value.is_int64()) {
        const std::int64_t seconds = value.get_int64().value_unsafe();
        if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
          return std::nullopt;
        time = static_cast<std::int32_t>(seconds);
      } else if (value.is_number() || value.is_bool()) {
        return std::nullopt;  // a fraction, a huge number or a truth value: as the general reader takes it
      }
    }
    if (LastMember(entry, "wday", value) && value.is_string()) word = std::string(value.get_string().value_unsafe());
    days[time] = std::move(word);
  }
  return days;
}

std::optional<IndexLists> FastIndexLists(std::string_view text) {
  simdjson::dom::parser parser;
  simdjson::dom::object root;
  if (!ParseRoot(parser, text, root)) return std::nullopt;
  IndexLists lists;
  const auto texts = [&root](std::string_view key, std::vector<std::string>& out) {
    simdjson::dom::element member;
    simdjson::dom::array list;
    if (!LastMember(root, key, member) || member.get_array().get(list) != simdjson::SUCCESS) return false;
    for (const simdjson::dom::element e : list) {
      if (!e.is_string()) return false;
      out.emplace_back(e.get_string().value_unsafe());
    }
    return true;
  };
  if (!texts("dataTime", lists.dates) || !texts("dataCode", lists.codes)) return std::nullopt;
  return lists;
}

}  // namespace md_detail
