/*
 * Reads JSON text through jsoncpp and appends strings in quoted, escaped form. Both parse
 * functions build their result in a local value and swap it into the caller's only on success, so
 * a failed parse leaves `out` as it was. Exceptions from the library become false plus a message.
 */
#include "platform/json.h"

#include <json/reader.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>

namespace plat {

bool ParseJson(std::string_view text, Json::Value& out, std::string* error, const JsonReadOptions& options) {
  std::string errors;
  try {
    Json::CharReaderBuilder builder;
    // Comes first because strictMode writes settings of its own, stackLimit among them; after the
    // lines below it would replace the caller's depth limit.
    if (options.strict) Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["allowComments"] = options.allowComments && !options.strict;
    builder["collectComments"] = options.collectComments;
    builder["stackLimit"] = options.depthLimit;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    if (reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
      out.swap(value);
      return true;
    }
  } catch (const Json::Exception& e) {
    // The library's own words for nesting past the limit read like an internal fault.
    const std::string what = e.what();
    errors = what.find("stackLimit") != std::string::npos
                 ? "nested deeper than " + std::to_string(options.depthLimit) + " levels"
                 : what;
  } catch (const std::bad_alloc&) {
    errors = "out of memory";
  } catch (const std::exception& e) {
    errors = e.what();
  }
  // A message left empty by the trimming becomes "not JSON", so a false result has some text.
  if (error) {
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
    *error = errors.empty() ? "not JSON" : errors;
  }
  return false;
}

bool ParseJsonObject(std::string_view text, Json::Value& out, std::string* error, const JsonReadOptions& options) {
  Json::Value value;
  if (!ParseJson(text, value, error, options)) return false;
  if (!value.isObject()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  out.swap(value);
  return true;
}

// Copies runs of plain bytes whole and stops only where an escape is needed. Bytes from 0x7f up
// pass unchanged and unchecked, so UTF-8 stays as it is.
void AppendQuotedJsonText(std::string& out, std::string_view text, bool upperHex) {
  out += '"';
  // Without the cast, a signed char such as 0xC3 would be negative and be escaped as a control
  // byte.
  const auto plain = [](char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; };
  std::size_t at = 0;
  while (at < text.size()) {
    const auto special = std::find_if_not(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), plain);
    const std::size_t end = static_cast<std::size_t>(special - text.begin());
    out.append(text.substr(at, end - at));
    if (end == text.size()) break;
    const char c = text[end];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        const char* hex = upperHex ? "0123456789ABCDEF" : "0123456789abcdef";
        const auto u = static_cast<unsigned char>(c);
        out += "\\u00";
        out += hex[u >> 4];
        out += hex[u & 0xf];
      }
    }
    at = end + 1;
  }
  out += '"';
}

void AppendJsonQuoted(std::string& out, std::string_view text) { AppendQuotedJsonText(out, text, true); }

}  // namespace plat
