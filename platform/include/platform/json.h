// The one way the suite parses JSON text (settings, contract and trading-time
// files, server replies, the broker protocol).
//
// jsoncpp throws when a document nests deeper than its stack limit, and a
// 2 KB file of brackets would end the program; here every failure, whatever
// the library does, is a false result with a message. Documents nest no
// deeper than `depthLimit` levels: our files need a handful.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace plat {

inline constexpr int kJsonDepthLimit = 64;

struct JsonReadOptions {
  bool allowComments = true;     // "//" and "/* */" comments (hand-edited settings files)
  bool collectComments = false;  // keep comments on the values (files written back)
  bool strict = false;           // no comments, no text after the value, no duplicate keys
  int depthLimit = kJsonDepthLimit;
};

// Parses a JSON text. True with the document in `out`; false, `out` left as
// it was, for a syntax error, nesting deeper than the limit or any other
// error of the library (out of memory included), with a message in `error`
// when given. Never throws.
bool ParseJson(std::string_view text, Json::Value& out, std::string* error = nullptr,
               const JsonReadOptions& options = {});

// As ParseJson, and the document must be an object ("not a JSON object" otherwise).
bool ParseJsonObject(std::string_view text, Json::Value& out, std::string* error = nullptr,
                     const JsonReadOptions& options = {});

// Appends `text` as a JSON string literal: quotes, backslashes and control
// characters escaped ("\b", "\f", "\n", "\r", "\t", else "\u00XX"), every
// other byte (UTF-8 included) kept as it is. For writers that stream JSON
// text without building a document.
void AppendJsonQuoted(std::string& out, std::string_view text);
// The same with the hex digits of a \u escape in upper or lower case (jsoncpp
// writes them in lower case).
void AppendQuotedJsonText(std::string& out, std::string_view text, bool upperHex);

}  // namespace plat
