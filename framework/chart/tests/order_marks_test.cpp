/*
 * Checks the store that keeps, per contract, a long and a short position line and a list of order
 * lines, together with the text made for a line. The tests change the store through its own calls
 * without holding the lock, then take the lock and hand it to Find or FindOrAdd to read the
 * entries. The fixture sends the log to a temporary directory, so that the exact messages of a
 * change can be compared as well. Two rules run through the tests: an entry, once created, keeps
 * its address even when it is emptied, and failed calls create none.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chart/order_marks.h"
#include "foundation/log.h"
#include "testing/suite_test.h"

namespace {

// Builds a line with the id defaulting to 0, which suits position lines; tests that delete by id
// pass their own.
DrawOrderLine Line(int kind, std::string code, int volume, double price, int id = 0) {
  DrawOrderLine l;
  l.kind = kind;
  l.code = std::move(code);
  l.volume = volume;
  l.price = price;
  l.id = id;
  return l;
}

// The store's log lines without their "<thread id> <time> " head.
class OrderMarksTest : public ::testing::Test {
 protected:
  // The log path is shared by the whole process, so the old one is saved here and put back in
  // TearDown, before the temporary directory goes away with the fixture.
  void SetUp() override {
    m_savedLog = File_GetLogFilePath();
    File_SetLogFilePath("system/error/formula.txt");
  }
  void TearDown() override { File_SetLogFilePath(m_savedLog); }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    // No file means that nothing was logged, which is how a test shows that a change stayed
    // silent.
    if (!m_dir.exists("system/error/formula.txt")) return lines;
    std::istringstream in(m_dir.read("system/error/formula.txt"));
    const std::regex head(R"(^\d+ \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} (.*)$)");
    for (std::string l; std::getline(in, l);) {
      std::smatch m;
      // The whole line has to match, and the first group is the message after the head. A line
      // with another head comes back marked, so the comparison fails and shows it instead of
      // dropping it.
      lines.push_back(std::regex_match(l, m, head) ? m[1].str() : "unexpected head: " + l);
    }
    return lines;
  }

  suitetest::TempInstallDir m_dir;
  std::string m_savedLog;
  DRAWORDREALTIME m_store;
};

}  // namespace

TEST(DrawOrderLine, NewLineAndTextsByKind) {
  const DrawOrderLine fresh;
  EXPECT_EQ(fresh.kind, 0);
  EXPECT_EQ(fresh.price, 0.0);
  EXPECT_EQ(fresh.volume, 0);
  EXPECT_EQ(fresh.id, 0);
  EXPECT_EQ(fresh.chaseTicks, 2);
  EXPECT_FALSE(fresh.active);
  EXPECT_TRUE(fresh.code.empty());

  struct Case {
    int kind;
    const char* text;
  };
  const Case cases[] = {
      {0, ""},           {1, ""},           {2, "买3手 4012.5"},     {3, "卖3手 4012.5"},
      {4, "止盈3手 4012.5"}, {5, "止损3手 4012.5"}, {6, "止盈3手 4012.5"}, {7, "止损3手 4012.5"},
      {8, "警 3手 4012.5"},  {9, ""},           {10, ""},            {11, "平多3手 4012.5"},
      {12, "平空3手 4012.5"}, {13, ""},          {14, "平多做空3手 4012.5"}, {15, "平空做多3手 4012.5"},
      {16, ""},
  };
  // Kinds 0, 1, 9, 10, 13 and 16 have no text at all, not even volume and price. Kinds 4 and 6
  // read alike, as do 5 and 7.
  for (const auto& c : cases) {
    EXPECT_EQ(DrawOrderLineText(Line(c.kind, "rb2410", 3, 4012.5)), c.text) << c.kind;
  }
  // One decimal at least; a price of a finer tick keeps its decimals (a
  // tick of 0.02 for gold, 0.005 for bonds), never rounded to tenths.
  const std::pair<double, const char*> prices[] = {
      {3980, "买1手 3980.0"},     {3980.5, "买1手 3980.5"},   {560.02, "买1手 560.02"},
      {98.005, "买1手 98.005"},   {0.1 + 0.2, "买1手 0.3"},   {3980.04, "买1手 3980.04"},
      {1.23456, "买1手 1.2346"},  {3746.99999, "买1手 3747.0"}, {3747.00004, "买1手 3747.0"},
      {3747.33333, "买1手 3747.3333"}, {-2.5, "买1手 -2.5"},
  };
  // Prices are rounded to four decimals, then trailing zeros go until one decimal is left: 1.23456
  // becomes 1.2346, and 3746.99999 becomes 3747.0000 and then 3747.0. The rounding also hides
  // binary noise, as in 0.1 + 0.2.
  for (const auto& [price, text] : prices) EXPECT_EQ(DrawOrderLineText(Line(2, "au2506", 1, price)), text) << price;
}

// A contract has one line per position side, so a second long line overwrites the first, while
// other kinds pile up in the list. Seven calls leave three log messages: the three position lines
// and the order of 0 lots are silent.
TEST_F(OrderMarksTest, PositionKindsReplaceOtherKindsAppendAndLog) {
  EXPECT_TRUE(m_store.addCondition(Line(kLineLongPosition, "rb2410", 3, 4012.0)));
  EXPECT_TRUE(LogLines().empty()) << "position lines are not logged by addCondition";
  EXPECT_TRUE(m_store.addCondition(Line(kLineLongPosition, "rb2410", 5, 4020.0)));
  EXPECT_TRUE(m_store.addCondition(Line(kLineShortPosition, "rb2410", 2, 4030.0)));
  EXPECT_TRUE(m_store.addCondition(Line(kLineBuy, "rb2410", 1, 3980.5, 7)));
  EXPECT_TRUE(m_store.addCondition(Line(kLineBuy, "rb2410", 0, 3990.0, 8)));  // no volume: not logged
  EXPECT_TRUE(m_store.addCondition(Line(kLineSell, "ag2412", 2, 7100.0, 9)));  // new contract
  EXPECT_TRUE(m_store.addCondition(Line(13, "ag2412", 1, 7150.0, 10)));       // kind without a text

  {
    auto held = m_store.Lock();
    const OrderMarkEntry* rb = m_store.Find("rb2410", held);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->strCode, "rb2410");
    // The 5 lots at 4020 replaced the 3 lots at 4012; volumes are not added up.
    EXPECT_EQ(rb->longLine, Line(kLineLongPosition, "rb2410", 5, 4020.0));
    EXPECT_EQ(rb->shortLine, Line(kLineShortPosition, "rb2410", 2, 4030.0));
    ASSERT_EQ(rb->arryDraworderdata.size(), 2u);
    EXPECT_EQ(rb->arryDraworderdata[0], Line(kLineBuy, "rb2410", 1, 3980.5, 7));
    EXPECT_EQ(rb->arryDraworderdata[1].id, 8);
  }
  // Messages are compared character by character, including the runs of dashes, which differ
  // between kinds. Kind 13 has an empty text, so its message ends with the space after the
  // contract.
  const std::vector<std::string> expected = {
      "<DRAWORDREALTIME::addCondition>:----------条件单------------ tdo.type=2 合约=rb2410 买1手 3980.5",
      "<DRAWORDREALTIME::addCondition>:---------条件单------------- tdo.type=3 合约=ag2412 卖2手 7100.0",
      "<DRAWORDREALTIME::addCondition>:----------条件单------------ tdo.type=13 合约=ag2412 ",
  };
  EXPECT_EQ(LogLines(), expected);
}

// Ids may repeat, within a contract and across contracts. A delete removes one line, the first
// with that id in the named contract, and returns false if the contract or the id is not found.
TEST_F(OrderMarksTest, DeleteTakesTheFirstLineOfTheIdWithinItsContract) {
  m_store.addCondition(Line(kLineBuy, "rb2410", 1, 3900.0, 5));
  m_store.addCondition(Line(kLineSell, "rb2410", 1, 4100.0, 6));
  m_store.addCondition(Line(kLineWarning, "rb2410", 1, 4200.0, 5));
  m_store.addCondition(Line(kLineBuy, "ag2412", 1, 7000.0, 6));

  EXPECT_TRUE(m_store.delCondition("rb2410", 5));
  EXPECT_FALSE(m_store.delCondition("rb2410", 99));
  EXPECT_FALSE(m_store.delCondition("cu2501", 5)) << "a contract without an entry";
  EXPECT_FALSE(m_store.clearCondition("cu2501"));
  {
    // The lock lives in this block only, so it is released before clearCondition changes the
    // store.
    auto held = m_store.Lock();
    const auto& rb = m_store.Find("rb2410", held)->arryDraworderdata;
    ASSERT_EQ(rb.size(), 2u);
    EXPECT_EQ(rb[0].price, 4100.0) << "the later lines move up";
    EXPECT_EQ(rb[1].price, 4200.0) << "only the first line of id 5 went";
    EXPECT_EQ(m_store.Find("ag2412", held)->arryDraworderdata.size(), 1u) << "ids count per contract";
    EXPECT_EQ(m_store.Find("cu2501", held), nullptr) << "failed calls create no entry";
  }
  EXPECT_TRUE(m_store.clearCondition("rb2410"));
  auto held = m_store.Lock();
  // Clearing a contract empties its list but leaves the entry, so Find still returns a pointer
  // here.
  EXPECT_TRUE(m_store.Find("rb2410", held)->arryDraworderdata.empty());
  EXPECT_EQ(m_store.Find("ag2412", held)->arryDraworderdata.size(), 1u);
}

// Charts hold plain pointers to entries, so clearAll must empty the entries in place; erasing them
// would leave those pointers dangling.
TEST_F(OrderMarksTest, ClearAllKeepsEveryEntryEmptyAndFlat) {
  m_store.eventTurnover("rb2410", 3, 2, 4012.0, 4050.0);
  m_store.addCondition(Line(kLineBuy, "rb2410", 1, 3980.5, 1));
  m_store.addCondition(Line(kLineSell, "ag2412", 1, 7100.0, 2));
  OrderMarkEntry* rbBefore = nullptr;
  {
    auto held = m_store.Lock();
    // Only the address is kept past the lock, to be compared after clearAll.
    rbBefore = m_store.Find("rb2410", held);
  }
  EXPECT_TRUE(m_store.clearAll());
  auto held = m_store.Lock();
  for (const char* code : {"rb2410", "ag2412"}) {
    const OrderMarkEntry* e = m_store.Find(code, held);
    ASSERT_NE(e, nullptr) << code;
    EXPECT_TRUE(e->arryDraworderdata.empty()) << code;
    for (const DrawOrderLine* p : {&e->longLine, &e->shortLine}) {
      EXPECT_EQ(p->volume, 0) << code;
      EXPECT_EQ(p->price, 0.0) << code;
    }
  }
  EXPECT_EQ(m_store.Find("rb2410", held), rbBefore) << "charts keep their entry pointers";
}

// The arguments are long and short volume, then long and short price: 1, 4, 3851.0, 3849.6 means 1
// lot long at 3851.0 and 4 short at 3849.6. Each call replaces both sides.
TEST_F(OrderMarksTest, TurnoverCreatesTheEntryOfAContractNoChartShows) {
  EXPECT_TRUE(m_store.eventTurnover("IF2412", 2, 0, 3850.4, 0.0));
  EXPECT_TRUE(m_store.eventTurnover("IF2412", 1, 4, 3851.0, 3849.6));
  {
    auto held = m_store.Lock();
    // The flag holds the opposite of the expected answer before each FindOrAdd, so a call that
    // failed to set it would be noticed.
    bool created = true;
    OrderMarkEntry& e = m_store.FindOrAdd("IF2412", held, &created);
    EXPECT_FALSE(created) << "a chart opened later finds the positions at once";
    EXPECT_EQ(e.longLine, Line(kLineLongPosition, "IF2412", 1, 3851.0));
    EXPECT_EQ(e.shortLine, Line(kLineShortPosition, "IF2412", 4, 3849.6));
    EXPECT_TRUE(e.arryDraworderdata.empty());

    OrderMarkEntry& fresh = m_store.FindOrAdd("cu2501", held, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(fresh.strCode, "cu2501");
    EXPECT_EQ(fresh.longLine.volume, 0);
  }
  // A side with 0 lots is not logged, so the first call writes one message and the second two. The
  // long message of the call that creates the entry differs by one space from that of a later
  // call.
  const std::vector<std::string> expected = {
      "<DRAWORDREALTIME::eventTurnover>:----------持仓------------ 合约=IF2412 多单2手 3850.4",
      "<DRAWORDREALTIME::eventTurnover>:----------持仓 ------------ 合约=IF2412 多单1手 3851.0",
      "<DRAWORDREALTIME::eventTurnover>:-----------持仓----------- 合约=IF2412 空单4手 3849.6",
  };
  EXPECT_EQ(LogLines(), expected);
}

TEST_F(OrderMarksTest, WorkerChangesWhileTheWindowThreadReadsUnderTheLock) {
  // The draw-line worker adds and removes lines of several contracts while
  // the window thread looks entries up and walks their lines, as a paint does.
  const std::vector<std::string> codes = {"rb2410", "ag2412", "IF2412"};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 3000; ++i) {
      const std::string& code = codes[i % codes.size()];
      // Volume 0 keeps these calls out of the log, so the loop exercises the store and not file
      // writing.
      m_store.addCondition(Line(kLineBuy, code, 0, 3000.0 + i, i));
      m_store.eventTurnover(code, 0, 0, 0.0, 0.0);
      // Every third step works on rb2410, and i - 3 is the id of its previous line. That list
      // stays at two lines at most, while the other two grow until the next clearAll.
      if (i % 3 == 0) m_store.delCondition(code, i - 3);
      if (i % 500 == 0) m_store.clearAll();
    }
    done = true;
  });
  std::vector<const OrderMarkEntry*> first(codes.size(), nullptr);
  long long reads = 0;
  // If the worker finishes before a line has been read, the loop goes on until one is. It cannot
  // hang: the last clearAll runs at step 2500, so the lines added afterwards remain to be read.
  while (!done || reads == 0) {
    for (std::size_t c = 0; c < codes.size(); ++c) {
      // The lock is taken anew for each contract, which lets the worker in between, and is held
      // while the list is walked, since an append or delete could move its lines.
      auto held = m_store.Lock();
      const OrderMarkEntry& e = m_store.FindOrAdd(codes[c], held);
      // Either thread may create the entry; the address first seen here must hold for every later
      // lookup.
      if (!first[c]) first[c] = &e;
      EXPECT_EQ(&e, first[c]) << "entry addresses stay";
      for (const DrawOrderLine& l : e.arryDraworderdata) {
        EXPECT_EQ(l.code, codes[c]);
        ++reads;
      }
    }
  }
  worker.join();
  auto held = m_store.Lock();
  // Find instead of FindOrAdd, so a lost entry would show as null and not be created again.
  for (std::size_t c = 0; c < codes.size(); ++c) EXPECT_EQ(m_store.Find(codes[c], held), first[c]);
}
