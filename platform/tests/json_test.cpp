// The suite's JSON parser: limits and errors, never an exception.
#include <gtest/gtest.h>

#include <string>

#include "platform/json.h"

namespace {

std::string Nested(int depth, char open = '[', char close = ']') {
  return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
}

TEST(Json, NestingPastTheLimitIsAnErrorNotAnException) {
  Json::Value v(7);
  std::string error;
  // The library's own limit is 1000: 1,001 levels threw before.
  for (const int depth : {65, 1001, 100000}) {
    EXPECT_FALSE(plat::ParseJson(Nested(depth), v, &error)) << depth;
    EXPECT_EQ(error, "nested deeper than 64 levels");
    EXPECT_EQ(v, Json::Value(7));  // left as it was
  }
  std::string objects;
  for (int i = 0; i < 2000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(plat::ParseJson(objects + "1" + std::string(2000, '}'), v, &error));
  EXPECT_EQ(error, "nested deeper than 64 levels");
  // Up to the limit the document reads; the limit is a setting of the call.
  EXPECT_TRUE(plat::ParseJson(Nested(64), v, &error)) << error;
  plat::JsonReadOptions deep;
  deep.depthLimit = 200;
  EXPECT_TRUE(plat::ParseJson(Nested(200), v, &error, deep)) << error;
  EXPECT_FALSE(plat::ParseJson(Nested(201), v, &error, deep));
}

TEST(Json, SyntaxErrorsAndOptions) {
  Json::Value v;
  std::string error;
  EXPECT_TRUE(plat::ParseJson("// note\n{\"a\": [1, 2]} ", v, &error)) << error;
  EXPECT_EQ(v["a"][1].asInt(), 2);
  const char* broken[] = {"", "{", "{\"a\":}", "[1,,2]", "\"unterminated", "{\"a\":1e999}"};
  for (const char* text : broken) {
    EXPECT_FALSE(plat::ParseJson(text, v, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
  plat::JsonReadOptions strict;
  strict.strict = true;
  for (const char* text : {"// c\n{}", "{} x", "{\"a\":1,\"a\":2}"}) EXPECT_FALSE(plat::ParseJson(text, v, &error, strict)) << text;
  EXPECT_TRUE(plat::ParseJson("{\"a\":1}", v, &error, strict));
  EXPECT_FALSE(plat::ParseJsonObject("[1]", v, &error));
  EXPECT_EQ(error, "not a JSON object");
  EXPECT_TRUE(plat::ParseJsonObject("{\"b\":\"中文\"}", v, &error));
  EXPECT_EQ(v["b"].asString(), "中文");
}

}  // namespace

TEST(Json, AQuotedTextEscapesWhatJsonNeedsAndKeepsTheRest) {
  const struct {
    std::string text, quoted;
  } cases[] = {
      {"", "\"\""},
      {"螺纹钢 rb2505", "\"螺纹钢 rb2505\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x01\x1f", 2) + std::string(1, '\0'), "\"\\u0001\\u001F\\u0000\""},
      {"\x7f", "\"\x7f\""},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    plat::AppendJsonQuoted(out, c.text);
    EXPECT_EQ(out, "x" + c.quoted);
    // Read back it is the text again.
    Json::Value v;
    ASSERT_TRUE(plat::ParseJson(c.quoted, v)) << c.quoted;
    EXPECT_EQ(v.asString(), c.text);
  }
}
