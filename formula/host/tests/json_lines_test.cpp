// The host's JSON lines against jsoncpp's compact writer, the form they were
// written in before: numbers of every magnitude, whole and special doubles,
// every byte in texts.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formula/json_lines.h"

namespace {

using formula_host::JsonLine;

std::string Jsoncpp(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  b["emitUTF8"] = true;
  b["precision"] = 12;
  const std::unique_ptr<Json::StreamWriter> writer(b.newStreamWriter());
  std::ostringstream out;
  writer->write(v, &out);
  return out.str() + "\n";
}

Json::Value Number(double v) { return std::isfinite(v) ? Json::Value(v) : Json::Value(Json::nullValue); }

std::vector<double> Doubles() {
  std::vector<double> out = {0.0,
                             -0.0,
                             1.0,
                             -2.5,
                             0.1,
                             2.0 / 3,
                             3500.28,
                             1e-5,
                             1e-7,
                             1e11,
                             123456789012.0,
                             999999999999.5,
                             1234567890123.0,
                             1e15,
                             1e16,
                             1e300,
                             5e-324,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             std::nan(""),
                             INFINITY,
                             -INFINITY};
  std::mt19937_64 rng(31);
  for (int i = 0; i < 3000; ++i) {
    // Any bit pattern, prices on decimal grids, and whole numbers of every size.
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    out.push_back(v);
    out.push_back(static_cast<double>(static_cast<int64_t>(rng() % 100000000)) / std::pow(10.0, rng() % 9));
    out.push_back(std::ldexp(1.0, static_cast<int>(rng() % 120) - 60) * static_cast<double>(rng() % 1000));
    // Any size from 1e-6 to 1e13, and the means of prices a script computes.
    out.push_back(std::pow(10.0, -6.0 + 19.0 * static_cast<double>(rng() % 1000000) / 1e6));
    out.push_back(static_cast<double>(rng() % 5000000) * 0.2 / (1 + static_cast<double>(rng() % 30)));
  }
  // Next to the limits of twelve digits and of the fixed notation, and halves.
  for (const double v : {99999999999.95, 99999999999.949, 999999999.9999995, 9.9999999999996e-1, 9.99999999999949e-1,
                         0.00099999999999996, 1.00000000000005, 1.000000000000051, 0.000123456789012345, 1e-4,
                         0.99999999999e-4, 1.0000000000000002e-4, 2.5e-4, 1234.5678901235, 0.5, 1e10, 99999999999.0,
                         -0.0001, -3499.52, 12.3456789012345, 1234567890.125, 1234567.890625, -1234567890.375,
                         0.000244140625, 3.0517578125e-05})
    out.push_back(v);
  return out;
}

TEST(JsonLines, NumbersAsJsoncppWritesThem) {
  std::string mine;
  std::string theirs;
  for (const double v : Doubles()) {
    JsonLine(mine).Number("v", v);
    Json::Value j;
    j["v"] = Number(v);
    theirs += Jsoncpp(j);
  }
  for (const int64_t v : {int64_t{0}, int64_t{-1}, int64_t{INT_MAX}, int64_t{INT_MIN}, int64_t{1234567}}) {
    JsonLine(mine).Int("i", v);
    Json::Value j;
    j["i"] = static_cast<Json::Int64>(v);
    theirs += Jsoncpp(j);
  }
  EXPECT_EQ(mine, theirs);
}

TEST(JsonLines, TextsWithEveryByteAsJsoncppWritesThem) {
  std::vector<std::string> texts = {"", "plot", "3|MA买入|3510.60|65535|0|0", "a\"b\\c/d", std::string("nul\0in", 6),
                                    "\xff\xfe not UTF-8 \x80"};
  for (int c = 0; c < 256; ++c) texts.push_back(std::string(1, static_cast<char>(c)) + "x");
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    std::string t(rng() % 40, '\0');
    for (char& c : t) c = static_cast<char>(rng() % 256);
    texts.push_back(t);
  }
  std::string mine;
  std::string theirs;
  for (const std::string& t : texts) {
    // Keys in byte order, as the host writes them.
    JsonLine(mine).Int("code", 3).Texts("fields", std::vector<std::string>{t, "", t}).Text("text", t);
    Json::Value j;
    j["code"] = 3;
    j["fields"].append(t);
    j["fields"].append("");
    j["fields"].append(t);
    j["text"] = t;
    theirs += Jsoncpp(j);
  }
  // Texts that need no escapes, and values already in JSON form.
  std::string quoted;
  JsonLine::AppendQuoted(quoted, "Fa\"st");
  JsonLine(mine).Plain("event", "plot").Json("name", quoted).Plain("time", "2024-03-04 09:00:00");
  Json::Value j;
  j["event"] = "plot";
  j["name"] = "Fa\"st";
  j["time"] = "2024-03-04 09:00:00";
  theirs += Jsoncpp(j);
  EXPECT_EQ(mine, theirs);
}

// A line longer than the room taken at its start, and an empty object.
TEST(JsonLines, LongLinesAndEmptyObjects) {
  const std::string longText(5000, '\x01');
  std::string mine = "kept\n";
  { JsonLine line(mine); }
  JsonLine(mine).Text("t", longText).Number("v", 1.5);
  Json::Value j;
  j["t"] = longText;
  j["v"] = 1.5;
  EXPECT_EQ(mine, "kept\n" + Jsoncpp(Json::Value(Json::objectValue)) + Jsoncpp(j));
}

}  // namespace
