/*
 * Loads a small contract file and checks what is derived from it for a single contract: price
 * steps, names, exchange, trading dates, night trading and main contract. Answers come from static
 * tables behind CFuturesInstrumentInfo, and some are cached, so a test that changes the tables has
 * to reset or load them again before it asks. Load writes both source files first and then runs
 * the initialisation steps in order.
 */
#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

class DetailsTest : public MdTest {
 protected:
  void Load(const std::string& minchange, const std::string& unitworth) {
    // The two arguments are spliced into quoted JSON values, so they must be plain number texts
    // such as 0.2.
    install.write("update/Instrument.json", R"json({
      "SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505", "rb2510"],
               "minchange": ")json" + minchange + R"json(", "unitworth": ")json" + unitworth + R"json(",
               "starttime": "21:00", "endtime": "15:00", "margin": "0.13", "qrxmargin": "0.15",
               "priceunit": "元/吨", "tradeunit": "10吨/手", "updownlimit": "0.1",
               "timeremarks": "210000-230000|090000-101500|103000-113000|133000-150000"}}},
      "CZCE": {"name": "郑州商品", "instrument": {
        "AP": {"othername": "苹果", "ZL": "AP505", "valid_instrument": ["AP505"], "minchange": "1",
               "unitworth": "10", "starttime": "09:00", "endtime": "15:00"}}}
    })json");
    // The two times are midnight in UTC+8, and the dates 20240516 and 20250515 expected below hold
    // in that zone.
    install.write("update/OneYearGoods.json",
                  R"({"alldata":[{"hy":"rb2505","starttime":1715788800,"endtime":1747238400}]})");
    // The resolved goods come first, then the maps, then the one-year dates; only after that are
    // the goods marked as ready.
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
    CFI::OneYearGoodsInit();
    CFI::SetGoodsReady(true);
  }
};

TEST_F(DetailsTest, TickArithmeticFromTheMinimumChange) {
  struct Case { const char* minchange; const char* unitworth; int reserve; double scale; int minMove; double money; };
  // The number of decimals gives the scale, and the minimum change divided by the scale gives the
  // smallest move: 0.05 has 2 decimals, a scale of 0.01 and a move of 5. The money value is the
  // unit worth divided by the minimum change, here 10 / 0.05 = 200.
  for (const Case& c : {Case{"0.2", "10", 1, 0.1, 2, 50}, Case{"1", "10", 0, 1.0, 1, 10},
                        Case{"0.05", "10", 2, 0.01, 5, 200}, Case{"0.5", "10", 1, 0.1, 5, 20},
                        Case{"0.005", "10000", 3, 0.001, 5, 2000000}}) {
    // Every case asks for the same code, and records are cached by code, so without the reset an
    // earlier case could answer for a later one.
    CFI::Reset();
    Load(c.minchange, c.unitworth);
    InstrumentDetailInfo info;
    EXPECT_TRUE(CFI::GetCodeInfo("rb2505", info));
    EXPECT_EQ(info.strMinChange, c.minchange);
    EXPECT_EQ(info.nReserveNum, c.reserve) << c.minchange;
    EXPECT_DOUBLE_EQ(info.dPriceScale, c.scale) << c.minchange;
    EXPECT_EQ(info.nMinMove, c.minMove) << c.minchange;
    EXPECT_DOUBLE_EQ(info.dOnePriceMoney, c.money) << c.minchange;
  }
}

TEST_F(DetailsTest, RecordOfAListedContract) {
  Load("1", "10");
  InstrumentDetailInfo info;
  ASSERT_TRUE(CFI::GetCodeInfo("rb2505", info));
  EXPECT_EQ(info.strInstrumentName, "rb2505");
  EXPECT_EQ(info.strInstrumentNameCh, "螺纹钢2505");
  EXPECT_EQ(info.strInstrumentCh, "螺纹钢");
  EXPECT_EQ(info.strProductCode, "rb");
  EXPECT_EQ(info.strExchangeCode, "SHFE");
  EXPECT_EQ(info.strExchangeName, "上海商品");
  EXPECT_EQ(info.strDayStartTime, "21:00:00");
  EXPECT_EQ(info.strDayEndTime, "15:00:00");
  EXPECT_DOUBLE_EQ(info.dMargin, 0.13);
  EXPECT_DOUBLE_EQ(info.dCtpMargin, 0.15);
  EXPECT_DOUBLE_EQ(info.dTradeUnit, 10);
  EXPECT_EQ(info.strTradeStartTime, "20240516");
  EXPECT_EQ(info.strTradeEndTime, "20250515");
  EXPECT_FALSE(info.isPass);
  ASSERT_TRUE(CFI::GetCodeInfo("rbZL", info));
  EXPECT_EQ(info.strInstrumentNameCh, "螺纹钢主连");
  EXPECT_EQ(info.strTradeStartTime, "20240516") << "the alias carries its real contract's dates";
}

TEST_F(DetailsTest, ANameAndExchangeAskedAgainFollowTheTablesWhenTheyChange) {
  // A thread keeps its latest answer; a load or a reset of the tables between
  // two questions gives the new tables' answer.
  const auto loadAs = [&](const char* exchange, const char* name) {
    install.write("update/Instrument.json", std::string(R"({")") + exchange + R"(": {"name": "交易所", "instrument": {
        "rb": {"othername": ")" + name + R"(", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "1",
               "unitworth": "10", "starttime": "09:00", "endtime": "15:00"}}}})");
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
  };
  loadAs("SHFE", "螺纹钢");
  // The first round fills the thread's kept answer and the second one reads it, so the reload
  // below meets an answer that is already in use.
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_EQ(CFI::GetCodeNameCh("rb2505"), "螺纹钢2505");
    EXPECT_EQ(CFI::GetExchangeCode("rb2505"), "SHFE");
  }
  loadAs("INE", "螺纹钢");  // loaded again over the tables: the contract's exchange changes
  EXPECT_EQ(CFI::GetExchangeCode("rb2505"), "INE");
  // After a reset the kept answers must be gone too: both questions give an empty text, not the
  // values of the last load.
  CFI::Reset();
  EXPECT_EQ(CFI::GetExchangeCode("rb2505"), "");
  EXPECT_EQ(CFI::GetCodeNameCh("rb2505"), "");
  loadAs("DCE", "钢");
  EXPECT_EQ(CFI::GetCodeNameCh("rb2505"), "钢2505");
  EXPECT_EQ(CFI::GetExchangeCode("rb2505"), "DCE");
}

TEST_F(DetailsTest, UnlistedContractIsDescribedByTheMainContract) {
  Load("1", "10");
  // The name alone, before the record is cached and after.
  EXPECT_EQ(CFI::GetCodeNameCh("rb2602"), "螺纹钢2602");
  EXPECT_EQ(CFI::GetCodeNameCh("rb2602"), "螺纹钢2602");
  EXPECT_EQ(CFI::GetCodeNameCh("rbZL"), "螺纹钢主连");
  EXPECT_EQ(CFI::GetCodeNameCh("xx2505"), "") << "an unlisted product has no name";
  InstrumentDetailInfo info;
  // The first question returns false but still fills the record from the main contract and marks
  // it with isPass. The second finds that record in the cache and returns true, so the mark, not
  // the return value, tells that the contract is unlisted.
  EXPECT_FALSE(CFI::GetCodeInfo("rb2601", info));
  EXPECT_TRUE(info.isPass);
  EXPECT_EQ(info.strInstrumentName, "rb2601");
  EXPECT_EQ(info.strInstrumentNameCh, "螺纹钢2601");
  EXPECT_EQ(info.strExchangeCode, "SHFE");
  InstrumentDetailInfo again;
  EXPECT_TRUE(CFI::GetCodeInfo("rb2601", again)) << "cached";
  EXPECT_TRUE(again.isPass);

  InstrumentDetailInfo fresh;
  // For an unknown product the call returns true with a default record, so a caller has to look at
  // the empty name to notice.
  EXPECT_TRUE(CFI::GetCodeInfo("xx2505", fresh));
  EXPECT_EQ(fresh.strInstrumentName, "");
  EXPECT_DOUBLE_EQ(fresh.dMargin, 0.4);
  EXPECT_DOUBLE_EQ(fresh.dCommission, 0.0003);
  EXPECT_EQ(CFI::GetExchangeCode("rb2601"), "SHFE");
  EXPECT_EQ(CFI::GetExchangeCode("xx2505"), "");
  EXPECT_TRUE(CFI::IsShfeOrIne("rb2505"));
  EXPECT_FALSE(CFI::IsShfeOrIne("AP505"));
  EXPECT_FALSE(CFI::IsShfeOrIne("xx2505"));
  EXPECT_DOUBLE_EQ(Cal_PowInt(-2, 10), 0.01);
  // The exponent comes first and the base second: 2 to the power of 3 is 8, where the other order
  // would give 9.
  EXPECT_DOUBLE_EQ(Cal_PowInt(3, 2), 8);
}

TEST_F(DetailsTest, NightTradingNowAndMainContracts) {
  Load("1", "10");
  struct Case { int hour; const char* code; bool night; };
  // At 22:00 the answer depends on the product: rb starts at 21:00 and counts, while AP starts at
  // 09:00 and does not. At 03:00 even a code without any product counts as night trading.
  for (const Case& c : {Case{22, "rb2505", true}, Case{10, "rb2505", false}, Case{3, "AP505", true},
                        Case{3, "xx2505", true}, Case{22, "AP505", false}, Case{22, "xx2505", false}}) {
    const std::time_t t = Time_MakeLocal(2025, 3, 4, c.hour, 0, 0);
    // The time is captured by value because the clock function outlives this pass of the loop.
    Md_SetClock([t] { return t; });
    EXPECT_EQ(CFI::IsNightTradingNow(c.code), c.night) << c.hour << " " << c.code;
  }
  EXPECT_TRUE(CFI::IsMainContract("rb2505"));
  // Asked a second time on purpose: the repeated question must give the same answer. The contract
  // below is listed too, but it is not the one named by "ZL".
  EXPECT_TRUE(CFI::IsMainContract("rb2505"));
  EXPECT_FALSE(CFI::IsMainContract("rb2510"));
}

}  // namespace
