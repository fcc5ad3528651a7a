// MirrordeskServerData: the business server's account data read as the
// registry and the main window need them: bindings, trades, orders,
// strategies and money curves, over a fetch the test answers.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "local_time.h"
#include "mirrordesk/logic/server_data.h"

namespace {

struct Answers {
  std::map<std::string, std::string> byPath;
  std::vector<std::string> asked;
  CMirrordeskServerData Make(const std::string& user = "U1", std::int64_t now = 1767000000) {
    return CMirrordeskServerData(
        [this](const std::string& p) {
          asked.push_back(p);
          auto it = byPath.find(p);
          return it == byPath.end() ? std::string() : it->second;
        },
        user, [now] { return now; });
  }
};

std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "|" : "") + fields[i];
  return out;
}

std::int64_t Local(int y, int mo, int d, int h, int mi, int s) { return LocalSeconds(y, mo, d, h, mi, s); }

TEST(MirrordeskServerData, BindingsByTheirAnswers) {
  struct Case {
    std::string id, answer;
    bool result;
    std::string ctp, server;
  } cases[] = {
      {"B100", "中信期货|99001|1", true, "B100", "中信期货"},  // a B-id binds to itself
      {"A200", "国泰君安|88002", false, "88002", "国泰君安"},  // two fields: bound, but false
      {"A201", "国泰君安|88003|0", false, "88003", "国泰君安"},
      {"A202", "国泰君安|88004|1|x", false, "88004", "国泰君安"},
      {"A203", "", false, "kept", "kept"},  // an empty answer keeps the outputs
  };
  for (const Case& c : cases) {
    Answers a;
    a.byPath["login/firmLogin.ashx?appKey=" + c.id] = c.answer;
    std::string ctp = "kept", server = "kept";
    EXPECT_EQ(a.Make().Qry_GetBindAccount(c.id, ctp, server), c.result) << c.id;
    EXPECT_EQ(ctp, c.ctp) << c.id;
    EXPECT_EQ(server, c.server) << c.id;
  }
  // The program user: an M-id is itself on the simulated group, unasked.
  Answers m;
  std::string ctp, server;
  EXPECT_TRUE(m.Make("M77").Qry_GetUserBindAccount(ctp, server));
  EXPECT_EQ(ctp, "M77");
  EXPECT_EQ(server, "Quarrix模拟");
  EXPECT_TRUE(m.asked.empty());
  Answers u;
  u.byPath["login/firmLogin.ashx?appKey=U1"] = "海通期货|66001|1";
  EXPECT_TRUE(u.Make().Qry_GetUserBindAccount(ctp, server));
  EXPECT_EQ(ctp, "66001");
}

TEST(MirrordeskServerData, QueryValuesAreEncodedAndSeparatorsRefused) {
  Answers a;
  std::string ctp, server;
  for (const char* bad : {"A1|2", "A1&x=1", "A1#f"}) {
    EXPECT_FALSE(a.Make().Qry_GetBindAccount(bad, ctp, server)) << bad;
    std::vector<std::string> list;
    a.Make().Qry_GetOrderData(list, 50, 0, bad);
  }
  EXPECT_TRUE(a.asked.empty());
  a.Make().Qry_GetBindAccount("A 1", ctp, server);
  ASSERT_EQ(a.asked.size(), 1u);
  EXPECT_EQ(a.asked[0], "login/firmLogin.ashx?appKey=A+1");
  std::vector<std::string> list;
  a.Make().Qry_GetOrderData(list, 50, 0, "");
  a.Make().Qry_GetOrderData(list, 0, 4, "U2");
  EXPECT_EQ(a.asked[1], "trade/getorder.ashx?appKey=U1|2|50");
  EXPECT_EQ(a.asked[2], "trade/GetOrderMa.ashx?appkey=U2|4");
}

TEST(MirrordeskServerData, TradesOfSixteenFieldsOnly) {
  Answers a;
  std::vector<std::string> f16 = {"0", "1", "rb2405", "4", "3500", "2", "10:00:01", "R9", "8", "T7",
                                  "10", "cond", "09:59:59", "10:00:00", "螺纹钢", "1.5"};
  std::vector<std::string> f15(f16.begin(), f16.end() - 1);
  std::vector<std::string> f17 = f16;
  f17.push_back("x");
  a.byPath["trade/getorder.ashx?appKey=U1|2|50"] =
      R"({"data":[")" + Join(f15) + R"(",")" + Join(f16) + R"(",")" + Join(f17) + R"("]})";
  std::vector<ServerTradeRow> rows;
  a.Make().Qry_ParseTrades(rows, "");
  ASSERT_EQ(rows.size(), 1u);
  const ServerTradeRow& r = rows[0];
  EXPECT_EQ(r.strCode, "rb2405");
  EXPECT_EQ(r.strDirect, "卖");
  EXPECT_EQ(r.strOffset, "平昨多");
  EXPECT_EQ(r.strPrice, "3500");
  EXPECT_EQ(r.strVol, "2");
  EXPECT_EQ(r.strTradeTime, "10:00:01");
  EXPECT_EQ(r.strReportNo, "R9");
  EXPECT_EQ(r.strTradeNo, "T7");
  EXPECT_EQ(r.strCondition, "cond");
  EXPECT_EQ(r.strOrderTime, "09:59:59");
  EXPECT_EQ(r.strReportTime, "10:00:00");
  EXPECT_EQ(r.strName, "螺纹钢");
  EXPECT_EQ(r.strCommission, "1.5");
  EXPECT_EQ(r.strStatus, "已成交");
}

TEST(MirrordeskServerData, OrdersByCodeWithoutQuotes) {
  Answers a;
  const std::int64_t at = Local(2026, 12, 30, 9, 5, 7);
  std::string data;
  for (int code : {1, 2, 3, 4, 5, 6}) {
    std::vector<std::string> f(24, "0");
    f[5] = "'ag2406'";
    f[6] = "白银";
    f[7] = std::to_string(code);
    f[8] = "3";
    f[9] = "7000";
    f[14] = "无";
    f[23] = std::to_string(at);
    data += (data.empty() ? "\"" : ",\"") + Join(f) + "\"";
  }
  data += R"(,"1|2|3")";  // too short: skipped
  a.byPath["trade/GetOrderMa.ashx?appkey=U1|3"] = "{\"data\":[" + data + "]}";
  std::vector<ServerOrderRow> rows;
  a.Make().Qry_ParseOrders(rows, "");
  ASSERT_EQ(rows.size(), 6u);
  const std::pair<std::string, std::string> texts[] = {{"卖", "开空"}, {"买", "平昨空"}, {"买", "开多"},
                                                       {"卖", "平昨多"}, {"警告", "警告"}, {"", ""}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rows[i].strDirect, texts[i].first) << i;
    EXPECT_EQ(rows[i].strOffset, texts[i].second) << i;
  }
  EXPECT_EQ(rows[0].strCode, "ag2406");
  EXPECT_EQ(rows[0].strPrice, "7000");
  EXPECT_EQ(rows[0].strVol, "3");
  EXPECT_EQ(rows[0].strValidity, "即日");
  EXPECT_EQ(rows[0].strStatus, "工作中");
  EXPECT_EQ(rows[0].strReportTime, "2026-12-30 09:05:07");
}

TEST(MirrordeskServerData, ModelsShowPeriodModeAndTimes) {
  Answers a;
  const std::int64_t start = Local(2026, 12, 29, 21, 0, 0);
  struct Case {
    int unit, mode;
    std::int64_t start;
    std::string period, modeText, startText;
  } cases[] = {
      {1, 1, start, "5 秒", "全自动", "2026-12-29 21:00:00"},
      {60, 2, 0, "5 分钟", "半自动", "无"},
      {3600, 3, 0, "5 小时", "无效", "无"},
      {86400, 0, 0, "5 日", "无效", "无"},
      {7, 1, 0, "5 ", "全自动", "无"},
  };
  std::string data;
  for (const Case& c : cases) {
    std::vector<std::string> f(43, "0");
    f[5] = "rb2405";
    f[6] = "螺纹钢";
    f[7] = "趋势一号";
    f[8] = "5";
    f[10] = std::to_string(c.unit);
    f[11] = std::to_string(c.mode);
    f[13] = "2";
    f[14] = "3.7";
    f[19] = std::to_string(c.start);
    f[24] = std::to_string(Local(2026, 12, 30, 9, 0, 0));
    f[25] = c.start ? std::to_string(Local(2026, 12, 30, 15, 0, 0)) : "0";
    f[36] = c.start ? std::to_string(Local(2026, 12, 30, 14, 55, 0)) : "0";
    data += (data.empty() ? "\"" : ",\"") + Join(f) + "\"";
  }
  a.byPath["trade/GetOrderMa.ashx?appkey=U1|1"] = "{\"data\":[" + data + "]}";
  std::vector<ServerModelRow> rows;
  a.Make().Qry_ParseModels(rows, "");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].Field(14), 3);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> cells = rows[i].Cells();
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells[2], "无");
    EXPECT_EQ(cells[3], "趋势一号");
    EXPECT_EQ(cells[4], "2");
    EXPECT_EQ(cells[5], cases[i].period) << i;
    EXPECT_EQ(cells[6], cases[i].modeText) << i;
    EXPECT_EQ(cells[7], "无");
    EXPECT_EQ(cells[8], cases[i].startText) << i;
  }
  EXPECT_EQ(rows[0].Cells()[9], "09:00:00-15:00:00");
  EXPECT_EQ(rows[0].Cells()[10], ">= 14:55:00");
  EXPECT_EQ(rows[1].Cells()[9], "无");
  EXPECT_EQ(rows[1].Cells()[10], "无");
}

TEST(MirrordeskServerData, CurvesFromTheLastRecordOneAmountPerDate) {
  Answers a;
  const std::int64_t day1 = Local(2026, 12, 28, 15, 0, 0), day2a = Local(2026, 12, 29, 10, 0, 0),
                     day2b = Local(2026, 12, 29, 15, 0, 0);
  // The server lists the newest first.
  a.byPath["trade/GetOrderMa.ashx?appkey=U1|4"] = "{\"data\":[\"0|0|0|" + std::to_string(day2b) + "|300\",\"0|0|0|" +
                                                  std::to_string(day2a) + "|200\",\"0|0|0|" +
                                                  std::to_string(day1) + "|100\"]}";
  CMirrordeskServerData data = a.Make();
  std::vector<ServerCurvePoint> points;
  data.Qry_ParseUserCurve(points, "U1");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].time, day1);
  EXPECT_EQ(points[2].amount, 300);
  EXPECT_FALSE(data.TakeCurveRefresh());
  data.Qry_ParseCurve();
  EXPECT_TRUE(data.TakeCurveRefresh());
  EXPECT_FALSE(data.TakeCurveRefresh());
  const auto byDate = data.CurveByDate();
  ASSERT_EQ(byDate.size(), 2u);
  EXPECT_EQ(byDate.at("2026-12-29"), 300);  // the later point of the date
  EXPECT_EQ(data.CurrentAmount(), 300);

  Answers empty;
  empty.byPath["trade/GetOrderMa.ashx?appkey=U1|4"] = R"({"data":[]})";
  CMirrordeskServerData none = empty.Make("U1", 1767001234);
  none.Qry_ParseCurve();
  ASSERT_EQ(none.Curve().size(), 1u);
  EXPECT_EQ(none.Curve()[0].time, 1767001234);
  EXPECT_EQ(none.Curve()[0].amount, 0);
  EXPECT_TRUE(none.TakeCurveRefresh());
}

TEST(MirrordeskServerData, BrokenAnswersGiveEmptyLists) {
  for (const char* answer : {"", "not json", "[1,2]", R"({"data":5})", R"({"list":[]})"}) {
    Answers a;
    a.byPath["trade/getorder.ashx?appKey=U1|2|50"] = answer;
    std::vector<std::string> list;
    a.Make().Qry_GetOrderData(list, 50, 0, "");
    EXPECT_TRUE(list.empty()) << answer;
  }
}

}  // namespace
