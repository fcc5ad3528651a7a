// formularun over every system indicator and the shipped sample bars prints
// one plot point per bar under each output name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <sstream>

#include "driver.h"
#include "formula/shipped_modules.h"
#include "formula/bars.h"
#include "frames.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace {
// formularun's standard output, or "" with `status` -1 when it did not start.
std::string RunFormulaRun(const std::vector<std::string>& args, int& status) {
  suitetest::TempDir tmp;
  const std::string out = tmp.path() + "/out";
  const int ofd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  plat::ProcessOptions po;
  po.stdoutFd = ofd;
  const auto started = plat::StartProcess(FORMULARUN_PATH, args, po);
  close(ofd);
  status = -1;
  if (!started.ok()) return {};
  status = plat::WaitProcess(started.pid).value_or(-1);
  return plat::ReadWholeFile(out).value_or("");
}
}  // namespace

TEST(ShippedFormularun, PrintsEveryIndicatorsLinesOverTheSampleBars) {
  const std::string dir = shippedtest::SuiteDir();
  const size_t bars = shippedtest::SampleBars().size();
  for (const shippedtest::Frame& fr : shippedtest::Frames()) {
    SCOPED_TRACE(fr.cls);
    const std::string module = dir + "/" + formula::ShippedModulePath(fr.cls);
    const std::string barsFile = dir + "/system/formula/sample/night_session.csv";
    int rc = -1;
    const std::string out = RunFormulaRun({module, barsFile}, rc);
    ASSERT_EQ(rc, 0) << out;
    std::map<std::string, size_t> points;
    size_t icons = 0;
    std::istringstream lines(out);
    std::string line;
    Json::CharReaderBuilder rb;
    while (std::getline(lines, line)) {
      Json::Value v;
      std::string err;
      std::istringstream in(line);
      ASSERT_TRUE(Json::parseFromStream(rb, in, &v, &err)) << line;
      if (v["event"] == "plot") ++points[v["name"].asString()];
      if (v["event"] == "icon") ++icons;
    }
    EXPECT_EQ(points.size(), fr.outputs.size());
    for (const std::string& name : fr.outputs) {
      EXPECT_EQ(points[name], std::string(fr.cls) == "Close_C" ? bars - 1 : bars) << name;
    }
    if (std::string(fr.cls) == "NineTurn") {
      EXPECT_EQ(icons, bars);
    }
  }
}

TEST(ShippedFormularun, MovingAverageBuyMarksTheCrossBarOnEveryPass) {
  const std::string module = shippedtest::SuiteDir() + "/" + formula::ShippedModulePath("template_ma_buy_20221229154928");
  int rc = -1;
  const std::string out = RunFormulaRun(
      {module, MA_CROSS_BARS, "--param", "SHORT1=2", "--param", "LONG1=4", "--ticks-per-bar", "2", "--policy", "0"}, rc);
  ASSERT_EQ(rc, 0) << out;
  std::vector<std::string> records;
  std::istringstream lines(out);
  Json::CharReaderBuilder rb;
  for (std::string line; std::getline(lines, line);) {
    Json::Value v;
    std::string err;
    std::istringstream in(line);
    ASSERT_TRUE(Json::parseFromStream(rb, in, &v, &err)) << line;
    if (v["event"] == "callback") records.push_back(v["text"].asString() + " @" + v["time"].asString());
  }
  // The new-bar pass sees the bar half-way (high 101.5), the update pass the
  // whole bar; both send the one marker of their run, numbered 0.
  EXPECT_EQ(records, (std::vector<std::string>{"3|MA买入|101.50|65535|0|0 @2024-03-04 09:09:00",
                                                "3|MA买入|104.00|65535|0|0 @2024-03-04 09:09:00"}));
}

// The strategy host's history feed gives a module the same lines as
// formularun over the same bars; the latest tick it sees has no bid or ask.
TEST(ShippedFormularun, HistoryFeedGivesTheLinesFormularunPrints) {
  const std::string dir = shippedtest::SuiteDir();
  int rc = -1;
  const std::string out = RunFormulaRun(
      {dir + "/" + formula::ShippedModulePath("MAGroup"), dir + "/system/formula/sample/night_session.csv"}, rc);
  ASSERT_EQ(rc, 0) << out;
  std::map<std::string, std::vector<double>> printed;
  std::istringstream lines(out);
  Json::CharReaderBuilder rb;
  for (std::string line; std::getline(lines, line);) {
    Json::Value v;
    std::string err;
    std::istringstream in(line);
    ASSERT_TRUE(Json::parseFromStream(rb, in, &v, &err)) << line;
    if (v["event"] != "plot") continue;
    // formularun prints a value that is not a number as null.
    printed[v["name"].asString()].push_back(v["value"].isNull() ? std::nan("") : v["value"].asDouble());
  }
  ASSERT_FALSE(printed.empty());

  std::vector<TickValue> bars = shippedtest::SampleBars();
  for (TickValue& b : bars) {
    b.buyPrice = b.close - 1;
    b.sellPrice = b.close + 1;
  }
  shippedtest::Driver d("MAGroup");
  ASSERT_TRUE(d.Loaded()) << d.Error();
  d.RunHistory(bars);
  for (const auto& [name, values] : printed) {
    SCOPED_TRACE(name);
    const std::vector<double> fed = d.Values(name);
    ASSERT_EQ(fed.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      if (std::isnan(values[i]))
        EXPECT_TRUE(std::isnan(fed[i])) << "point " << i;
      else
        EXPECT_NEAR(fed[i], values[i], 1e-6) << "point " << i;
    }
  }
  const FormulaDataFunClass& data = *d.Data();
  ASSERT_EQ(data.KBarData.size(), bars.size());
  EXPECT_TRUE(data.m_IsInsertOneBar);
  EXPECT_EQ(data.m_tv.close, bars.back().close);
  EXPECT_EQ(data.m_tv.buyPrice, 0);
  EXPECT_EQ(data.m_tv.sellPrice, 0);
  EXPECT_EQ(data.KBarData.back().buyPrice, bars.back().close - 1);  // the stored bar keeps its quote
}
