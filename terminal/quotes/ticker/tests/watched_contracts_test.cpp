// The watched contracts without the window: marks and colours, prices with
// their decimals, the height in rows, the picker's changes, the double click
// and the saved place.
#include <gtest/gtest.h>

#include <json/json.h>

#include <map>
#include <string>
#include <vector>

#include "contract_fixture.h"
#include "marketdata/contracts.h"
#include "platform/json.h"
#include "testing/suite_test.h"
#include "ticker/quote_text.h"
#include "ticker/watched_contracts.h"

namespace {

using Strings = std::vector<std::string>;

class WatchedContracts : public ::testing::Test {
 protected:
  WatchedContracts() { CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, ""); }
  ~WatchedContracts() override { CFuturesInstrumentInfo::SetUserId("", "", "", 0, ""); }

  WatchedContractsModel::Services Services() {
    WatchedContractsModel::Services s;
    s.nameOf = [this](const std::string& code) {
      for (const auto& [name, c] : names)
        if (c == code) return name;
      return std::string();
    };
    s.codeOf = [this](const std::string& name) {
      const auto it = names.find(name);
      return it == names.end() ? std::string() : it->second;
    };
    s.lastQuote = [this](const std::string& code) -> std::optional<std::pair<double, double>> {
      const auto it = quotes.find(code);
      if (it == quotes.end()) return std::nullopt;
      return it->second;
    };
    s.knownCode = [this](const std::string& code) { return code != "xx2501"; };
    s.priceText = [this](const std::string& code, double price) { return Str_FormatDecimals(decimals[code], price); };
    s.tradeEnv = [this] { return env; };
    s.subscriber = [this](const std::string& code, bool on) { calls.push_back((on ? "+" : "-") + code); };
    return s;
  }
  void Store(const std::string& codes, const std::string& storedNames) {
    dir.write("user/u1/SaveTopCode.json",
              "{\"ContractCode\":\"" + codes + "\",\"ContractCodeZn\":\"" + storedNames + "\"}");
  }

  suitetest::TempInstallDir dir;
  std::map<std::string, std::string> names{{"螺纹2505", "rb2505"}, {"沪深2503", "IF2503"},
                                           {"沪铜2502", "cu2502"}, {"豆粕2509", "m2509"}};
  std::map<std::string, std::pair<double, double>> quotes{{"rb2505", {3512, 3500}}, {"IF2503", {3512.6, 3520}},
                                                          {"cu2502", {70000, 70000}}, {"m2509", {2900, 2890}}};
  std::map<std::string, int> decimals{{"rb2505", 0}, {"IF2503", 1}, {"cu2502", 0}, {"m2509", 0}};
  int env = 1;
  Strings calls;
};

TEST_F(WatchedContracts, MarksColoursAndPricesOfTheRows) {
  Store("rb2505|IF2503|xx2501|cu2502", "螺纹2505|沪深2503|旧|沪铜2502");
  WatchedContractsModel model(Services());
  model.Load();
  struct Row {
    const char* name;
    const char* price;
    const char* change;
    gdi::COLORREF colour;
  } rows[] = {
      {"螺纹2505", "3512", "↑12.00", gdi::RGB(255, 0, 0)},
      {"沪深2503", "3512.6", "↓7.40", gdi::RGB(0, 255, 0)},  // one decimal, not cut to 3512
      {"沪铜2502", "70000", "0.00", gdi::RGB(235, 237, 236)},
  };
  EXPECT_EQ(model.Cell(0, 0).text, "合约");
  EXPECT_EQ(model.Cell(0, 1).text, "价格");
  EXPECT_EQ(model.Cell(0, 2).text, "涨跌");
  EXPECT_EQ(model.Cell(0, 2).background, gdi::RGB(76, 88, 112));
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(model.Cell(r + 1, 0).text, rows[r].name);
    EXPECT_EQ(model.Cell(r + 1, 1).text, rows[r].price) << rows[r].name;
    EXPECT_EQ(model.Cell(r + 1, 2).text, rows[r].change) << rows[r].name;
    EXPECT_EQ(model.Cell(r + 1, 2).text_colour, rows[r].colour) << rows[r].name;
    EXPECT_EQ(model.Cell(r + 1, 2).background, gdi::RGB(46, 46, 46));
  }
  EXPECT_EQ(model.Cell(4, 0).text, "");  // past the rows
  // A quote moves a row; a code without a name is passed over.
  EXPECT_TRUE(model.OnQuote("IF2503", 3525.2, 3520));
  EXPECT_EQ(model.Cell(2, 2).text, "↑5.20");
  EXPECT_FALSE(model.OnQuote("zz0000", 1, 1));
  EXPECT_EQ(model.Rows().size(), 3u);
}

// Contracts that have not quoted, or whose quote lacks the day's open, show
// "--" for what is not known, in the normal colour.
TEST_F(WatchedContracts, RowsWithoutAQuoteShowNoValue) {
  names["豆粕2505"] = "m2505";  // no quote at all
  quotes["cu2502"] = {0, 0};    // a quote before the first trade
  quotes["IF2503"] = {3512.6, 0};  // no open yet
  Store("m2505|cu2502|IF2503|rb2505", "豆粕2505|沪铜2502|沪深2503|螺纹2505");
  WatchedContractsModel model(Services());
  model.Load();
  const struct {
    const char* price;
    const char* change;
  } rows[] = {{"--", "--"}, {"--", "--"}, {"3512.6", "--"}, {"3512", "↑12.00"}};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(model.Cell(r + 1, 1).text, rows[r].price) << r;
    EXPECT_EQ(model.Cell(r + 1, 2).text, rows[r].change) << r;
    if (r < 3) {
      EXPECT_EQ(model.Cell(r + 1, 2).text_colour, gdi::RGB(235, 237, 236)) << r;
    }
  }
  // The first quotes fill them in; a quote that falls back to no open empties the change again.
  EXPECT_TRUE(model.OnQuote("m2505", 2901, 2890));
  EXPECT_TRUE(model.OnQuote("rb2505", 3512, 0));
  EXPECT_EQ(model.Cell(1, 1).text, "2901");
  EXPECT_EQ(model.Cell(1, 2).text, "↑11.00");
  EXPECT_EQ(model.Cell(4, 2).text, "--");
}

// The live services ask the contract service (rb's prices carry one
// decimal, xx2501 has no record: none); a model given no services asks no
// one: prices print without decimals.
TEST_F(WatchedContracts, TheLiveServicesAskTheContractServiceAndNoneAskNoOne) {
  tickertest::LoadRebar(dir);
  CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
  names = {{"螺纹2410", "rb2410"}, {"某2501", "xx2501"}};
  quotes = {{"rb2410", {3512.2, 3500}}, {"xx2501", {101, 100}}};
  Store("rb2410|xx2501", "螺纹2410|某2501");
  const struct {
    const char* form;
    bool live;
    std::vector<std::string> prices;  // the rows' price cells in order
  } forms[] = {{"live", true, {"3512.2", "101"}}, {"none", false, {"3512", "101"}}};
  for (const auto& f : forms) {
    WatchedContractsModel::Services s = f.live ? WatchedContractsModel::Services::Live() : WatchedContractsModel::Services{};
    const WatchedContractsModel::Services fixed = Services();
    s.nameOf = fixed.nameOf;
    s.codeOf = fixed.codeOf;
    s.lastQuote = fixed.lastQuote;
    WatchedContractsModel model(s);
    model.Load();
    std::vector<std::string> prices;
    for (std::size_t r = 1; r <= model.Rows().size(); ++r) prices.push_back(model.Cell(static_cast<int>(r), 1).text);
    EXPECT_EQ(prices, f.prices) << f.form;
  }
  EXPECT_TRUE(WatchedContractsModel::Services::Live().subscriber);
  CFuturesInstrumentInfo::Reset();
}

TEST(WatchedContractsHeight, VisibleRowsTable) {
  // grid rows are the contracts + the header
  const std::pair<int, int> table[] = {{0, 0}, {1, 11}, {6, 11}, {10, 11}, {11, 11}, {15, 15},
                                       {21, 21}, {22, 21}, {31, 21}};
  for (const auto& [grid, shown] : table) EXPECT_EQ(WatchedContractsModel::VisibleRows(grid), shown) << grid;
}

TEST_F(WatchedContracts, ThePickerAddsAndRemovesRowsWithTheirSubscriptions) {
  Store("rb2505|IF2503", "螺纹2505|沪深2503");
  WatchedContractsModel model(Services());
  model.Load();
  ASSERT_TRUE(model.ApplyPicker({{"螺纹2505", "rb2505"}, {"豆粕2509", "m2509"}}));
  EXPECT_EQ(calls, (Strings{"+m2509", "-IF2503"}));
  EXPECT_EQ(model.Codes(), (Strings{"rb2505", "m2509"}));
  EXPECT_EQ(model.Cell(2, 1).text, "2900");
  EXPECT_EQ(model.Cell(2, 2).text, "↑10.00");
  // Removing only: the rows not chosen go.
  calls.clear();
  ASSERT_TRUE(model.ApplyPicker({{"豆粕2509", "m2509"}}));
  EXPECT_EQ(calls, (Strings{"-rb2505"}));
  EXPECT_EQ(model.Codes(), (Strings{"m2509"}));
  // An empty choice empties the window and the lists.
  ASSERT_TRUE(model.ApplyPicker({}));
  EXPECT_TRUE(model.Rows().empty());
  WatchedContractsModel again(Services());
  again.Load();
  EXPECT_TRUE(again.Rows().empty());
}

TEST_F(WatchedContracts, ADoubleClickShowsItsContractExceptInPlayback) {
  Store("rb2505|IF2503", "螺纹2505|沪深2503");
  WatchedContractsModel model(Services());
  model.Load();
  EXPECT_EQ(model.DoubleClick(2), (ContractNameCode{"沪深2503", "IF2503"}));
  EXPECT_EQ(model.DoubleClick(0), std::nullopt);  // the header
  EXPECT_EQ(model.DoubleClick(3), std::nullopt);  // no row
  env = 0;                                         // history playback
  EXPECT_EQ(model.DoubleClick(1), std::nullopt);
}

TEST_F(WatchedContracts, ThePlaceIsSavedAndReadBack) {
  EXPECT_EQ(WatchedContracts_LoadPlace(), std::nullopt);
  ASSERT_TRUE(WatchedContracts_SavePlace(gdi::RECT{1300, 74, 1535, 360}));
  Json::Value root;
  ASSERT_TRUE(plat::ParseJsonObject(dir.read("config/CareContractCfg.json"), root));
  EXPECT_EQ(root.getMemberNames(), (Strings{"pos_bottom", "pos_left", "pos_right", "pos_top"}));
  EXPECT_EQ(root["pos_left"].asInt(), 1300);
  EXPECT_EQ(root["pos_bottom"].asInt(), 360);
  const auto place = WatchedContracts_LoadPlace();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->left, 1300);
  EXPECT_EQ(place->top, 74);
  EXPECT_EQ(place->right, 1535);
  EXPECT_EQ(place->bottom, 360);
  dir.write("config/CareContractCfg.json", "{\"pos_left\":5,\"pos_right\":5,\"pos_top\":0,\"pos_bottom\":9}");
  EXPECT_EQ(WatchedContracts_LoadPlace(), std::nullopt);  // an empty rectangle
}

}  // namespace
