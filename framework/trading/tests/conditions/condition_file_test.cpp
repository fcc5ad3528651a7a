// The condition file's bounds: which lines read as condition orders, how many
// orders and bytes are read at most, what is kept aside and what the log holds.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>

#include "foundation/messagelog.h"
#include "marketdata/contracts.h"
#include "trading/condition.h"
#include "trading_fixture.h"

namespace {

constexpr const char* kUser = "c1001";
constexpr const char* kFile = "user/c1001/conditionData.config";
constexpr const char* kBad = "user/c1001/conditionData.config.bad";
// In every line of the files below; the log may never hold it.
constexpr const char* kMarker = "备注MARK7Q";

// A good kind-0 line of rb2505 (open long 1 lot at 3520), its fields replaceable.
std::vector<std::string> GoodFields() {
  return {"rb2505", "螺纹钢", "3", "1", "3500.000", " \t\t\t0", "0", "2", "0", kMarker, " \t\t\t3520.000", "0.000",
          "0.000", "0.000", "", "\t\t\t", "1", "1717380000.00", "0"};
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "|" : "") + fields[i];
  return line;
}

std::string GoodLine() { return Join(GoodFields()); }

std::string WithField(size_t index, const std::string& value) {
  std::vector<std::string> f = GoodFields();
  f[index] = value;
  return Join(f);
}

class ConditionFileBounds : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    CFuturesInstrumentInfo::SetUserId(kUser, "", "1.0", 0, "");
    Store().DelAllCondition(false);
    MessagePublicClass_Instance().AddText("-");
    tradeEnv = ENV_REAL;
  }
  void TearDown() override {
    Store().DelAllCondition(false);
    QuoteRecord q;
    while (Store().ConditionQuoteQueue().Pop(q)) {
    }
    OrderTest::TearDown();
  }
  static TradeConditionClass& Store() { return Trade_GetConditions(); }
  static std::vector<TradeVar> All() {
    std::vector<TradeVar> all;
    Store().GetAllConditions(all);
    return all;
  }
  // Reads the file; the user's last message after it ("-" when it told nothing).
  static std::string Read() {
    MessagePublicClass_Instance().AddText("-");
    Store().ReadConditionFromFile();
    return MessagePublicClass_Instance().LastMessage();
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // The log holds no text of the file's lines.
  void ExpectNoLineTextLogged() const {
    const std::string log = Log();
    EXPECT_EQ(log.find("MARK7Q"), std::string::npos) << "a line's text went into the log";
    EXPECT_EQ(log.find("|3500.000|"), std::string::npos) << "a line's text went into the log";
  }
};

// Each kind of junk line alone beside a good one: the junk is skipped and
// counted under its reason, the good one loads, the file is kept as it was.
TEST_F(ConditionFileBounds, EachJunkLineIsSkippedCountedAndTheFileKeptAside) {
  struct Case {
    const char* what;
    std::string line;
    const char* counts;  // the log's counts of the skipped line
  };
  const Case cases[] = {
      {"empty code", WithField(0, ""), "(格式0 合约1 种类0 方向0 手数0 价格0)"},
      {"unknown contract", WithField(0, "zz9999"), "(格式0 合约1 种类0 方向0 手数0 价格0)"},
      {"contract of no list", WithField(0, "rb9999"), "(格式0 合约1 种类0 方向0 手数0 价格0)"},
      {"0 lots", WithField(3, "0"), "(格式0 合约0 种类0 方向0 手数1 价格0)"},
      {"-5 lots", WithField(3, "-5"), "(格式0 合约0 种类0 方向0 手数1 价格0)"},
      {"lots past int32", WithField(3, "2147483648"), "(格式0 合约0 种类0 方向0 手数1 价格0)"},
      {"NaN price", WithField(4, "nan"), "(格式0 合约0 种类0 方向0 手数0 价格1)"},
      {"1e400 price", WithField(4, "1e400"), "(格式0 合约0 种类0 方向0 手数0 价格1)"},
      {"infinite level", WithField(10, "inf"), "(格式0 合约0 种类0 方向0 手数0 价格1)"},
      {"NaN stop", WithField(11, "-nan"), "(格式0 合约0 种类0 方向0 手数0 价格1)"},
      {"direction 99999999999", WithField(2, "99999999999"), "(格式0 合约0 种类0 方向1 手数0 价格0)"},
      {"direction 0", WithField(2, "0"), "(格式0 合约0 种类0 方向1 手数0 价格0)"},
      {"direction 6", WithField(2, "6"), "(格式0 合约0 种类0 方向1 手数0 价格0)"},
      {"kind 999", WithField(8, "999"), "(格式0 合约0 种类1 方向0 手数0 价格0)"},
      {"kind 14 (a plain order)", WithField(8, "14"), "(格式0 合约0 种类1 方向0 手数0 价格0)"},
      {"kind -1", WithField(8, "-1"), "(格式0 合约0 种类1 方向0 手数0 价格0)"},
      {"lots no number", WithField(3, "1x"), "(格式1 合约0 种类0 方向0 手数0 价格0)"},
      {"18 fields", "rb2505|螺纹钢|3|1|3500|0|0|2|0|备注MARK7Q|3520|0|0|0|||1|1717380000", "(格式1 合约0 种类0 方向0 手数0 价格0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store().DelAllCondition(false);
    install.write("system/error/formula.txt", "");
    std::filesystem::remove(install / kBad);
    const std::string text = GoodLine() + "\n" + c.line + "\n";
    install.write(kFile, text);
    const std::int32_t next = Manager().GetNextOrderRef();
    const std::string told = Read();
    const auto all = All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].strCode, "rb2505");
    EXPECT_EQ(Manager().GetNextOrderRef(), next + 1) << "a skipped line takes no reference";
    ASSERT_TRUE(install.exists(kBad));
    EXPECT_EQ(install.read(kBad), text);
    EXPECT_EQ(install.read(kFile), text) << "reading does not rewrite the file";
    EXPECT_TRUE(Has(told, "条件单文件有1行无法读取")) << told;
    EXPECT_NE(Log().find(std::string("条件单文件读入1条, 1行无法读取") + c.counts), std::string::npos) << Log();
    ExpectNoLineTextLogged();
  }
}

// The limits of a kind's direction: closes and opens of every kind, the
// warning, and any direction code for a breakout (it chooses its own).
TEST_F(ConditionFileBounds, DirectionsOfEachKind) {
  struct Case {
    int kind, direction;
    bool reads;
  };
  const Case cases[] = {{0, 1, true},  {0, 4, true},  {0, 5, true},  {0, 0, false}, {0, 6, false}, {7, 2, true},
                        {4, 2, true},  {12, 4, true}, {6, 7, false}, {2, 0, true},  {3, 6, true},  {2, 7, false},
                        {3, -1, false}, {8, 3, true}, {1, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " direction " << c.direction);
    Store().DelAllCondition(false);
    std::vector<std::string> f = GoodFields();
    f[8] = std::to_string(c.kind);
    f[2] = std::to_string(c.direction);
    install.write(kFile, Join(f) + "\n");
    const std::string told = Read();
    EXPECT_EQ(All().size(), c.reads ? 1u : 0u);
    EXPECT_EQ(Has(told, "1行无法读取"), !c.reads) << told;
  }
}

// 10,001 good lines: the first 10,000 load, the file is kept aside, one log
// line says so.
TEST_F(ConditionFileBounds, AtMostTenThousandOrdersLoad) {
  std::string text;
  for (int i = 0; i < 10001; ++i) text += WithField(10, std::to_string(3000 + i)) + "\n";
  install.write(kFile, text);
  install.write("system/error/formula.txt", "");
  const std::int32_t next = Manager().GetNextOrderRef();
  const std::string told = Read();
  const auto all = All();
  ASSERT_EQ(all.size(), 10000u);
  EXPECT_DOUBLE_EQ(all.front().dVar1, 3000);
  EXPECT_DOUBLE_EQ(all.back().dVar1, 3000 + 9999) << "the first 10,000 lines, in file order";
  EXPECT_EQ(Manager().GetNextOrderRef(), next + 10000);
  EXPECT_EQ(install.read(kBad), text);
  EXPECT_TRUE(Has(told, "只读入前10000条")) << told;
  const std::string log = Log();
  EXPECT_EQ(Count(log, "条件单文件读入"), 1) << "one line";
  EXPECT_NE(log.find("条件单文件读入10000条, 0行无法读取"), std::string::npos) << log;
  EXPECT_NE(log.find("超过上限(10000条或16MiB)"), std::string::npos) << log;
  ExpectNoLineTextLogged();

  // Exactly 10,000 lines are within the bound: nothing is kept aside.
  Store().DelAllCondition(false);
  std::filesystem::remove(install / kBad);
  text.resize(text.size() - (WithField(10, "13000").size() + 1));
  install.write(kFile, text);
  EXPECT_EQ(Read(), "-") << "nothing to tell";
  EXPECT_EQ(All().size(), 10000u);
  EXPECT_FALSE(install.exists(kBad));
}

// A file above 16 MiB: only the whole lines of its first 16 MiB are read.
TEST_F(ConditionFileBounds, AtMostSixteenMebibytesAreRead) {
  // Lines of 2,000 bytes and "\n": 8,384 whole lines in 16 MiB, 9,000 in the file.
  std::vector<std::string> f = GoodFields();
  f[9] = kMarker;
  f[9] += std::string(2000 - Join(f).size(), 'x');
  const std::string line = Join(f);
  ASSERT_EQ(line.size(), 2000u);
  std::string text;
  for (int i = 0; i < 9000; ++i) text += line + "\n";
  ASSERT_GT(text.size(), std::size_t{16} << 20);
  install.write(kFile, text);
  install.write("system/error/formula.txt", "");
  const std::string told = Read();
  EXPECT_EQ(All().size(), static_cast<size_t>((16 << 20) / 2001));
  EXPECT_EQ(install.read(kBad), text) << "the whole file is kept";
  EXPECT_NE(Log().find("条件单文件读入8384条, 0行无法读取"), std::string::npos) << "the cut line is not read";
  EXPECT_NE(Log().find("超过上限(10000条或16MiB)"), std::string::npos);
  EXPECT_TRUE(Has(told, "只读入前8384条")) << told;
  ExpectNoLineTextLogged();
}

// A condition file that is a FIFO (or a device) is never opened: the read
// returns at once, loads nothing and says why.
TEST_F(ConditionFileBounds, AFifoIsNeverOpened) {
  std::filesystem::create_directories(install / "user/c1001");
  ASSERT_EQ(::mkfifo((install / kFile).c_str(), 0600), 0);
  std::string told;
  auto read = std::async(std::launch::async, [&told] { told = Read(); });
  if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    const int writer = ::open((install / kFile).c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    read.wait();
    FAIL() << "the read waited on the FIFO";
  }
  EXPECT_TRUE(All().empty());
  EXPECT_TRUE(Has(told, "条件单文件无法读取")) << told;
  EXPECT_NE(Log().find("not a regular file (a FIFO)"), std::string::npos);
  EXPECT_FALSE(install.exists(kBad));
}

}  // namespace
