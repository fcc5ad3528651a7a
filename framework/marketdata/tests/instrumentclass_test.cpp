/*
 * Writes instrument tables into the install folder and checks what g_pInstrumentClass answers from
 * them: contract lookups with their fallbacks, broker records written out and read back, margins,
 * commissions and trading segments. A loaded contract table is kept and not read again, while the
 * other tables are read anew by their readers. The object is shared, so the fixture clears it
 * before and after a test. The last test loads the contract service first, because a main-contract
 * alias gets its real contract's record through it.
 */
#include "marketdata/instrumentconfig.h"

#include <cfloat>

#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

class InstrumentClassTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    // Without this, a contract table loaded by an earlier test would stay in force and the file
    // this test writes would be ignored.
    g_pInstrumentClass->Clear();
  }
  void TearDown() override {
    g_pInstrumentClass->Clear();
    MdTest::TearDown();
  }
  static InstrumentConfigInfo Lookup(const std::string& code, bool* found = nullptr) {
    InstrumentConfigInfo out;
    // A marker that must be gone after the call: the comparisons with an empty record below would
    // fail if a miss left the caller's record untouched.
    out.strCode = "stale";
    const bool ok = g_pInstrumentClass->GetInstrumentInfo(code, out);
    if (found) *found = ok;
    return out;
  }
};

TEST(InstrumentClassPrefix, CodePrefixes) {
  // The prefix ends before the first digit, so an option code gives its product: m2505-C-3000
  // becomes m. A trailing ZL is dropped in upper case, but rbzl comes back whole. A code with
  // neither is its own prefix.
  const std::pair<std::string, std::string> cases[] = {
      {"rb2405", "rb"}, {"SR405", "SR"}, {"rbZL", "rb"}, {"IF", "IF"}, {"", ""}, {"rbzl", "rbzl"}, {"m2505-C-3000", "m"},
  };
  for (const auto& [code, prefix] : cases) EXPECT_EQ(InstrumentClass::GetCodePrefix(code), prefix) << code;
}

TEST_F(InstrumentClassTest, ContractTableLookups) {
  // The text mixes the line forms the reader has to accept: an empty line, one ending in CR LF,
  // and a last line without a line break. The order matters too, since the last plain contract of
  // a product is the one used as its fallback.
  install.write("config/InstrumentConfigSim.json",
                "rb2405,SHFE,螺纹钢2405,rb,10,1.00,20230510,20230516,20240515,20240516,20240520,0.07,0.08,1\n"
                "\n"
                "rb2410,SHFE,螺纹钢2410,rb,10,1,20231010,20231016,20241015,20241016,20241020,0.09,0.10,0\r\n"
                "m2505,DCE,豆粕2505,m,10,1,20240510,20240515,20250514,20250515,20250519,0.1,0.1,0\n"
                "m2505-C-3000,DCE,豆粕期权,m,10,0.5,20240510,20240515,20250514,20250515,20250519,0,0,0\n"
                "si2505,GFEX,工业硅2505,si,5,5,20240510,20240515,20250514,20250515,20250519,0.12,0.12,0");
  g_pInstrumentClass->ReadInstrumentConfigSim();

  bool found = false;
  InstrumentConfigInfo rb2405 = Lookup("rb2405", &found);
  EXPECT_TRUE(found);
  // The exchange name is not in the line; it is looked up from SHFE while reading. The final 1 is
  // the line's fourteenth field.
  const InstrumentConfigInfo expected{"rb2405", "SHFE", "上期所", "螺纹钢2405", "rb", 10, 1.0, "20230510", "20230516",
                                      "20240515", "20240516", "20240520", 0.07, 0.08, 1};
  EXPECT_EQ(rb2405, expected);
  // An alias or an unlisted month: the product's last listed line, no exchange name.
  for (const char* code : {"rbZL", "rb2601"}) {
    // False means "not listed", not "nothing filled in": the record still carries the product's
    // data. The short ratio 0.10 belongs to rb2410, while rb2405 has 0.08, so the values show
    // which line was used.
    const InstrumentConfigInfo r = Lookup(code, &found);
    EXPECT_FALSE(found) << code;
    EXPECT_EQ(r.strCode, "rb2410") << code;
    EXPECT_EQ(r.dShortMarginRatio, 0.10) << code;
    EXPECT_EQ(r.strExchangeName, "") << code;
  }
  // The option line comes later but does not stand for its product.
  EXPECT_EQ(Lookup("m2509", &found).strCode, "m2505");
  EXPECT_EQ(Lookup("m2505-C-3000", &found).dPriceTick, 0.5);
  EXPECT_TRUE(found);
  // An exchange outside the name table: found, no name.
  const InstrumentConfigInfo si = Lookup("si2505", &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(si.strExchangeName, "");
  EXPECT_EQ(si.nVolumeMultiple, 5);
  // Unknown product and the empty code: an empty record, the empty code logged.
  EXPECT_EQ(Lookup("zz2505", &found), InstrumentConfigInfo());
  EXPECT_FALSE(found);
  EXPECT_EQ(Lookup("", &found), InstrumentConfigInfo());
  // The count is 1 although zz2505 missed as well, so an unknown product leaves no such line in
  // the log.
  EXPECT_EQ(Count(Log(), "<InstrumentClass::GetInstrumentInfo>:严重错误,strCode为空"), 1);

  // The table loads once per process: a changed file is read at the next start.
  install.write("config/InstrumentConfigSim.json",
                "rb2405,SHFE,x,rb,99,1,a,b,c,d,e,0.5,0.5,0\nau2406,SHFE,x,au,1000,0.02,a,b,c,d,e,0.1,0.1,0");
  g_pInstrumentClass->ReadInstrumentConfigSim();
  // The new file says 99, but the first load's 10 still holds, and au2406, which is in the new
  // file alone, is not found.
  EXPECT_EQ(Lookup("rb2405").nVolumeMultiple, 10);
  EXPECT_EQ(Lookup("au2406", &found), InstrumentConfigInfo());
  // A missing or empty file leaves the tables as they were.
  g_pInstrumentClass->Clear();
  install.write("config/InstrumentConfigSim.json", "");
  g_pInstrumentClass->ReadInstrumentConfigSim();
  // The Clear above matters: with the old table still loaded, this check could not tell an ignored
  // file from an empty one.
  EXPECT_FALSE(g_pInstrumentClass->HasInstruments());
}

TEST_F(InstrumentClassTest, BrokerRecordsWrittenAndReadBack) {
  // The parameters are the values the checks turn on: product and name decide the display name,
  // the tick decides the decimals written, and the long ratio can be the unset value. The rest is
  // fixed.
  auto broker = [](const char* code, const char* product, const char* name, double tick, double longRatio) {
    BrokerInstrumentInfo f;
    f.InstrumentID = code;
    f.ExchangeID = "SHFE";
    f.InstrumentName = name;
    f.ProductID = product;
    f.VolumeMultiple = 1;
    f.PriceTick = tick;
    f.CreateDate = "20230401";
    f.OpenDate = "20230417";
    f.ExpireDate = "20240415";
    f.StartDelivDate = "20240416";
    f.EndDelivDate = "20240422";
    f.LongMarginRatio = longRatio;
    f.ShortMarginRatio = 0.12;
    return f;
  };
  const InstrumentConfigInfo ni = InstrumentClass::ToInstrumentConfigInfo(broker("ni2405", "ni", "ni2405", 10, 0.12));
  // The broker sent the bare code as the name, so the product part is replaced by its Chinese name
  // and the month kept: ni2405 becomes 镍2405. A name that differs from the code is taken as it is,
  // and a product without a Chinese name, such as xx, keeps its code.
  EXPECT_EQ(ni.strCodeName, "镍2405");
  EXPECT_EQ(InstrumentClass::ToInstrumentConfigInfo(broker("ni2406", "ni", "沪镍2406", 10, 0.12)).strCodeName,
            "沪镍2406");
  EXPECT_EQ(InstrumentClass::ToInstrumentConfigInfo(broker("xx2406", "xx", "xx2406", 1, 0.1)).strCodeName, "xx2406");
  // An empty product or an empty name gives a wholly empty record, not a partly filled one.
  EXPECT_EQ(InstrumentClass::ToInstrumentConfigInfo(broker("ni2407", "", "ni2407", 10, 0.12)), InstrumentConfigInfo());
  EXPECT_EQ(InstrumentClass::ToInstrumentConfigInfo(broker("ni2407", "ni", "", 10, 0.12)), InstrumentConfigInfo());

  // An unset ratio (the largest double) is written as 0; a bond future's tick
  // of 0.005 keeps its third decimal; a comma in a name cannot shift fields.
  const InstrumentConfigInfo unset = InstrumentClass::ToInstrumentConfigInfo(broker("au2406", "au", "au2406", 0.02, DBL_MAX));
  const InstrumentConfigInfo bond = InstrumentClass::ToInstrumentConfigInfo(broker("T2406", "T", "十债,2406", 0.005, 0.02));
  ASSERT_TRUE(g_pInstrumentClass->WriteInstrumentConfigSim({ni, unset, bond}));
  const std::string text = install.read("config/InstrumentConfigSim.json");
  // Thirteen fields a line, and no line break after the last. Ticks are written with two decimals,
  // 10 as 10.00, unless a third is needed as for 0.005. The comma in 十债,2406 becomes a full-width
  // one, so the product T is still read from the fourth field.
  EXPECT_EQ(text,
            "ni2405,SHFE,镍2405,ni,1,10.00,20230401,20230417,20240415,20240416,20240422,0.12,0.12\n"
            "au2406,SHFE,黄金2406,au,1,0.02,20230401,20230417,20240415,20240416,20240422,0.00,0.12\n"
            "T2406,SHFE,十债，2406,T,1,0.005,20230401,20230417,20240415,20240416,20240422,0.02,0.12");

  g_pInstrumentClass->ReadInstrumentConfigSim();
  InstrumentConfigInfo expectedNi = ni;
  // The file has no column for the exchange name, so reading adds it, and the expected record must
  // be changed before the two can match.
  expectedNi.strExchangeName = "上期所";
  EXPECT_EQ(Lookup("ni2405"), expectedNi);
  InstrumentConfigInfo expectedAu = unset;
  expectedAu.strExchangeName = "上期所";
  // The file holds 0.00 for the unset ratio, so 0 is what a reader gets back.
  expectedAu.dLongMarginRatio = 0;
  EXPECT_EQ(Lookup("au2406"), expectedAu);
  EXPECT_EQ(Lookup("T2406").dPriceTick, 0.005);
  EXPECT_EQ(Lookup("T2406").strCodeName, "十债，2406");

  // An empty list replaces nothing.
  EXPECT_FALSE(g_pInstrumentClass->WriteInstrumentConfigSim({}));
  EXPECT_EQ(install.read("config/InstrumentConfigSim.json"), text);
}

TEST_F(InstrumentClassTest, TheLargestLimitOrderVolumeFollowsTheFlagWhenTheBrokerGivesIt) {
  BrokerInstrumentInfo f;
  f.InstrumentID = "rb2505";
  f.ExchangeID = "SHFE";
  f.InstrumentName = "rb2505";
  f.ProductID = "rb";
  f.VolumeMultiple = 10;
  f.PriceTick = 1;
  f.MaxLimitOrderVolume = 500;
  const InstrumentConfigInfo rb = InstrumentClass::ToInstrumentConfigInfo(f);
  EXPECT_EQ(rb.nMaxLimitOrderVolume, 500);
  f.InstrumentID = f.InstrumentName = "rb2510";
  f.MaxLimitOrderVolume = 0;  // not given: the line keeps its thirteen fields
  const InstrumentConfigInfo rb2510 = InstrumentClass::ToInstrumentConfigInfo(f);
  ASSERT_TRUE(g_pInstrumentClass->WriteInstrumentConfigSim({rb, rb2510}));
  // The volume is the fifteenth field, so a line that carries it must also write the fourteenth,
  // here 0; otherwise 500 would be read in the wrong place. The five dates were not set and stay
  // as empty fields, which keeps the ratios in their columns.
  EXPECT_EQ(install.read("config/InstrumentConfigSim.json"),
            "rb2505,SHFE,螺纹钢2505,rb,10,1.00,,,,,,0.00,0.00,0,500\n"
            "rb2510,SHFE,螺纹钢2510,rb,10,1.00,,,,,,0.00,0.00");
  g_pInstrumentClass->ReadInstrumentConfigSim();
  EXPECT_EQ(Lookup("rb2505").nMaxLimitOrderVolume, 500);
  // A line of thirteen fields reads back as 0, the same value that means "not given" when writing.
  EXPECT_EQ(Lookup("rb2510").nMaxLimitOrderVolume, 0);
}

TEST_F(InstrumentClassTest, MarginCommissionAndCodeTimeTables) {
  // Despite its extension this is comma-separated text: the code, then the long ratio by money and
  // by volume, then the short ratio by money and by volume.
  install.write("config/marginConfig.json", "rb2405,0.1,0,0.11,0\n\nshort,0.1\ncu2405,0.08,1,0.09,2\n");
  // Three elements, two entries: the object without strCode is stored under the empty code, and
  // the bare 5 is dropped.
  install.write("config/CommissionConfig.json",
                R"({"Commission":[{"strCode":"rb2405","OpenRatioByMoney":0.0001,"CloseTodayRatioByVolume":3},
                                  {"OpenRatioByVolume":2}, 5]})");
  install.write("config/codeTime.txt", "rb,210000-230000,090000-101500\r\n\r\nAP,090000-101500");
  // Init fills all three tables checked here; the reload further down calls their readers one by
  // one.
  g_pInstrumentClass->Init();

  const auto margins = g_pInstrumentClass->GetMarginMap();
  ASSERT_EQ(margins.size(), 2u) << "the empty and the short line are skipped";
  InstrumentRateInfo cu;
  cu.strCode = "cu2405";
  cu.LongMarginRatioByMoney = 0.08;
  cu.LongMarginRatioByVolume = 1;
  cu.ShortMarginRatioByMoney = 0.09;
  cu.ShortMarginRatioByVolume = 2;
  EXPECT_EQ(margins.at("cu2405"), cu);

  auto commissions = g_pInstrumentClass->GetCommissionMap();
  ASSERT_EQ(commissions.size(), 2u);
  InstrumentRateInfo rb;
  rb.strCode = "rb2405";
  rb.OpenRatioByMoney = 0.0001;
  rb.CloseTodayRatioByVolume = 3;
  EXPECT_EQ(commissions.at("rb2405"), rb);
  EXPECT_EQ(commissions.at("").OpenRatioByVolume, 2) << "a missing code reads as empty";

  const auto times = g_pInstrumentClass->GetCodeTimeMap();
  ASSERT_EQ(times.size(), 2u);
  // The product itself stays at index 0, so the segments start at index 1.
  EXPECT_EQ(times.at("rb"), (std::vector<std::string>{"rb", "210000-230000", "090000-101500"}));

  // Margins and code times are replaced on every load; commissions are added
  // to, and a file that does not parse changes nothing.
  install.write("config/marginConfig.json", "au2406,0.2,0,0.2,0");
  install.write("config/CommissionConfig.json", R"({"Commission":[{"strCode":"au2406"}]})");
  install.write("config/codeTime.txt", "");
  g_pInstrumentClass->ReadMarginConfig();
  g_pInstrumentClass->ReadCommissionConfig();
  g_pInstrumentClass->ReadCodeTime();
  EXPECT_EQ(g_pInstrumentClass->GetMarginMap().size(), 1u);
  commissions = g_pInstrumentClass->GetCommissionMap();
  // The two entries from before plus au2406. A code that has left the file therefore keeps its old
  // commission until the object is cleared.
  EXPECT_EQ(commissions.size(), 3u);
  EXPECT_EQ(commissions.count("rb2405"), 1u);
  // An empty file empties this map, unlike the contract table, which an empty file leaves alone.
  EXPECT_TRUE(g_pInstrumentClass->GetCodeTimeMap().empty());
  install.write("config/CommissionConfig.json", "{broken");
  g_pInstrumentClass->ReadCommissionConfig();
  EXPECT_EQ(g_pInstrumentClass->GetCommissionMap().size(), 3u);
  EXPECT_EQ(Count(Log(), "(error)读取" + install.path() + "/config/CommissionConfig.json文件失败"), 1);
}

TEST_F(InstrumentClassTest, TradeTimeIsInsideAProductsSegmentsBoundsIncluded) {
  // The cu segment ends at a smaller time than it starts, which means it runs over midnight: 00:30
  // is inside, 20:59:59 is not.
  install.write("config/codeTime.txt", "rb,210000-230000,090000-101500,133000-150000\r\ncu,210000-010000\r\n");
  g_pInstrumentClass->ReadCodeTime();
  // The cases sit on both sides of the bounds: 10:15:00 is still inside and 10:15:01 is outside.
  // An alias uses its product's segments, and a product without any is outside at all times.
  const struct {
    const char* code;
    int hh, mm, ss;
    bool inside;
  } cases[] = {
      {"rb2505", 9, 0, 0, true},    {"rb2505", 10, 15, 0, true},  {"rb2505", 10, 15, 1, false},
      {"rb2505", 8, 59, 59, false}, {"rb2505", 14, 0, 0, true},   {"rb2505", 22, 30, 0, true},
      {"rb2505", 23, 0, 1, false},  {"rbZL", 9, 30, 0, true},     {"cu2505", 0, 30, 0, true},  // past midnight
      {"cu2505", 1, 0, 0, true},    {"cu2505", 1, 0, 1, false},   {"cu2505", 20, 59, 59, false},
      {"ag2506", 9, 30, 0, false},  // no segments
  };
  for (const auto& c : cases)
    EXPECT_EQ(g_pInstrumentClass->IsInTradeTime(c.code, Time_MakeLocal(2025, 3, 4, c.hh, c.mm, c.ss)), c.inside)
        << c.code << " " << c.hh << ":" << c.mm << ":" << c.ss;
}

// The sample files of the sample-data generator, with the contract service loaded.
TEST_F(InstrumentClassTest, SampleConfigurationWithMainContracts) {
  RunMdgen({"--install", install.path()});
  // A fatal failure inside a helper ends just that helper, so the test has to stop itself when the
  // sample data was not written.
  if (HasFatalFailure()) return;
  SetToday(2025, 3, 3);
  // Needed before the lookups: in ContractTableLookups, without this load, rbZL gets the last
  // listed rb line instead of its main contract.
  CFI::Goods_Data_Init();
  g_pInstrumentClass->Init();

  // rb's lines are rb2505, rb2510, rb2601: the product's record would be
  // rb2601's, the main-contract alias gets its real contract's.
  ASSERT_EQ(CFI::ToOriginalCode("rbZL"), "rb2505");
  bool found = true;
  const InstrumentConfigInfo main = Lookup("rbZL", &found);
  // As with other codes that have no line, the result is false although the record is filled. It
  // starts as true, so the false comes from the call.
  EXPECT_FALSE(found);
  EXPECT_EQ(main.strCode, "rb2505");
  EXPECT_EQ(main.strCodeName, "螺纹钢2505");
  EXPECT_EQ(main.nVolumeMultiple, 10);
  EXPECT_EQ(main.dLongMarginRatio, 0.12);
  EXPECT_EQ(Lookup("rb2509").strCode, "rb2601") << "a month not listed: the product's record";
  EXPECT_EQ(Lookup("T2506").dPriceTick, 0.005);
  EXPECT_EQ(Lookup("IF2503", &found).dPriceTick, 0.2);
  EXPECT_TRUE(found);
  EXPECT_EQ(g_pInstrumentClass->GetMarginMap().at("rb2505").ShortMarginRatioByMoney, 0.13);
  EXPECT_FALSE(g_pInstrumentClass->GetCommissionMap().empty());
  // The product code plus four segments.
  EXPECT_EQ(g_pInstrumentClass->GetCodeTimeMap().at("rb").size(), 5u);
}

}  // namespace
