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

void AppendJsonQuoted(std::string& out, std::string_view text) {
  out += '"';
  const auto plain = [](char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; };
  if (std::all_of(text.begin(), text.end(), plain)) {
    out.append(text);
    out += '"';
    return;
  }
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace plat
