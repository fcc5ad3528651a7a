#include "platform/json_text_writer.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// jsoncpp's own compact text of a document: the reference.
std::string JsoncppText(const Json::Value& v) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  return Json::writeString(w, v);
}

Json::Value Streak(int lots, int trades, const char* average, const char* next) {
  Json::Value e(Json::objectValue);
  e["连续盈利手数"] = lots;
  e["出现次数"] = trades;
  e["平均盈利"] = average;
  e["下一笔平均亏损"] = next;
  return e;
}

}  // namespace

TEST(JsonTextWriter, WritesTheBytesJsoncppWritesForAwkwardDocuments) {
  std::vector<Json::Value> cases;
  cases.emplace_back(Json::objectValue);
  cases.emplace_back(Json::arrayValue);
  {
    Json::Value v(Json::objectValue);
    v["空列表"] = Json::Value(Json::arrayValue);
    v["空对象"] = Json::Value(Json::objectValue);
    v["null"] = Json::Value();
    v["列表"].append(Json::Value(Json::arrayValue));
    v["列表"].append(Json::Value(Json::objectValue));
    v["列表"].append(Json::Value());
    cases.push_back(v);
  }
  {
    Json::Value v(Json::arrayValue);
    for (double d : {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3.0, 1e300, -1e300, 1e21, 1e15, 123456789012345678.0, 5e-324,
                     2.2250738585072014e-308, 1e-7, 3763.0, -930.5, std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
      v.append(d);
    cases.push_back(v);
  }
  {
    Json::Value v(Json::arrayValue);
    v.append(Json::Int64(0));
    v.append(Json::Int64(-1));
    v.append(std::numeric_limits<Json::Int64>::min());
    v.append(std::numeric_limits<Json::Int64>::max());
    v.append(std::numeric_limits<Json::UInt64>::max());
    v.append(true);
    v.append(false);
    cases.push_back(v);
  }
  {
    Json::Value v(Json::objectValue);
    v["引号\"与\\反斜杠"] = "他说\"买\"\\卖/";
    v["控制"] = std::string("\b\f\n\r\t\x01\x1f\x7f", 8) + std::string(1, '\0');
    v["中文"] = "螺纹钢 rb2505 最大资产回撤值";
    v["é"] = "\xff\xfe not UTF-8";
    v[""] = "";
    v["a"] = 1;
    v["A"] = 2;
    v["ab"] = 3;
    cases.push_back(v);
  }
  {
    Json::Value one(Json::objectValue);
    one["盈利"].append(Streak(1, 1, "12.00", "-3.00"));
    one["亏损"] = Json::Value(Json::arrayValue);
    cases.push_back(one);
    Json::Value many(Json::objectValue);
    for (int i = 0; i < 300; ++i) {
      many["盈利"].append(Streak(i % 7 + 1, i % 3 + 1, i % 2 ? "-0.50" : "1234567.89", "0.00"));
      many["亏损"].append(Streak(i + 1, 1, "-0.01", "100.00"));
    }
    cases.push_back(many);
  }
  for (const Json::Value& v : cases) {
    std::string text = "prefix ";
    plat::JsonTextWriter w(text);
    plat::WriteJsonValue(v, w);
    EXPECT_EQ(text, "prefix " + JsoncppText(v));
  }
}

TEST(JsonTextWriter, AQuotedKeyWritesWhatItsNameWouldWrite) {
  // Two objects of the same members (a quote, a backslash, a control
  // character, wide characters in their names), the names quoted once.
  Json::Value v(Json::arrayValue);
  const char* const names[] = {"A\"b", "c\\d", "e\tf", "中文"};  // in jsoncpp's order
  std::string quoted[4];
  for (int k = 0; k < 4; ++k) plat::AppendJsoncppQuoted(quoted[k], names[k]);
  std::string text;
  plat::JsonTextWriter w(text);
  w.BeginArray();
  for (int i = 0; i < 2; ++i) {
    Json::Value e(Json::objectValue);
    w.BeginObject();
    for (int k = 0; k < 4; ++k) {
      e[names[k]] = i * 10 + k;
      w.QuotedKey(quoted[k]);
      w.Int(i * 10 + k);
    }
    w.EndObject();
    v.append(e);
  }
  w.EndArray();
  EXPECT_EQ(text, JsoncppText(v));
}

TEST(JsonTextWriter, KeyOrderIsTheOrderJsoncppKeepsMembersIn) {
  const std::string_view keys[] = {"连续盈利手数", "出现次数", "平均盈利", "下一笔平均亏损", "b", "a", "ab", ""};
  Json::Value v(Json::objectValue);
  for (std::string_view k : keys) v[std::string(k)] = 0;
  const std::vector<std::string> jsoncpp = v.getMemberNames();
  const std::vector<std::size_t> order = plat::JsonKeyOrder(keys);
  ASSERT_EQ(order.size(), jsoncpp.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(keys[order[i]], jsoncpp[i]);
}
