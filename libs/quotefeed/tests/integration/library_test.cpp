// quotefeed.so as its hosts use it: loaded with dlopen, the six exports bound
// by name, two contracts subscribed, a tick file replayed by the quote
// publisher, a broker restart, an unsubscription, broken messages.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "quotefeed/mosquitto_broker.h"
#include "platform/fileio.h"
#include "quote_sink.h"
#include "quotefeed/hq_api.h"
#include "marketdata/tick_csv.h"

using namespace std::chrono_literals;

namespace {

// Holds the dlopen handle together with the functions found through it; the pointers are valid
// only until the destructor closes the handle.
struct Library {
  void* handle = nullptr;
  Hq_Init_t Init = nullptr;
  Hq_Delete_t Delete = nullptr;
  Hq_SetDataFun_t SetDataFun = nullptr;
  Hq_SetMsgFun_t SetMsgFun = nullptr;
  Hq_Sub_Code_t Sub = nullptr;
  Hq_UnSub_Code_t UnSub = nullptr;

  explicit Library(const char* path) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded later.
    handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    // After a failed load the pointers stay null, so complete() is false.
    if (!handle) return;
    Init = reinterpret_cast<Hq_Init_t>(::dlsym(handle, "Hq_Init"));
    Delete = reinterpret_cast<Hq_Delete_t>(::dlsym(handle, "Hq_Delete"));
    SetDataFun = reinterpret_cast<Hq_SetDataFun_t>(::dlsym(handle, "Hq_SetDataFun"));
    SetMsgFun = reinterpret_cast<Hq_SetMsgFun_t>(::dlsym(handle, "Hq_SetMsgFun"));
    Sub = reinterpret_cast<Hq_Sub_Code_t>(::dlsym(handle, "Hq_Sub_Code"));
    UnSub = reinterpret_cast<Hq_UnSub_Code_t>(::dlsym(handle, "Hq_UnSub_Code"));
  }
  ~Library() {
    if (handle) ::dlclose(handle);
  }
  bool complete() const { return Init && Delete && SetDataFun && SetMsgFun && Sub && UnSub; }
};

// Ticks of two subscribed contracts and one that nobody subscribed.
std::string TickFile() {
  std::string csv = "code,exchange,time,last,volume,interest,bid,bidVolume,ask,askVolume,"
                    "preClose,dayOpen,preSettlement,lowerLimit,upperLimit,preInterest,open,high,low\n";
  for (int i = 0; i < 30; ++i) {
    const std::string t = std::to_string(1734400000 + i) + ".5";
    const std::string n = std::to_string(i);
    // 10 + i keeps two digits (10 to 39), so last runs from 3510.5 to 3539.5. Volume and interest
    // are joined as text: i = 3 gives 30 and 2003, i = 12 gives 120 and 20012.
    csv += "rb2505,SHFE," + t + ",35" + std::to_string(10 + i) + ".5," + n + "0,200" + n +
           ",3520,5,3522,7,3500,3510,3505,3300,3700,1990,3508,3530,3490\n";
    // The last price does not rise steadily: i = 9 gives 3900.9, i = 10 gives 3900.10. Time and
    // volume still tell the rows apart.
    csv += "IF2506,CFFEX," + t + ",3900." + n + "," + n + ",30000,3900,1,3900.4,2,3899,3890,"
           "3895,3500,4300,29000,3890,3910,3880\n";
    csv += "au2506,SHFE," + t + ",610." + n + ",1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n";
  }
  return csv;
}

// Keeps file order, so the result also serves as the expected order of delivery.
std::vector<QuoteRecord> Of(const std::vector<QuoteRecord>& ticks, const std::string& code) {
  std::vector<QuoteRecord> out;
  for (const auto& t : ticks)
    if (quotefeed::InstrumentCode(t) == code) out.push_back(t);
  return out;
}

// Compares whole records byte by byte, so bytes after the end of a code count too; the texts only
// explain a mismatch. The size check comes first because the loop indexes both lists, and its
// failure leaves this helper, not the calling test.
void ExpectSame(const std::vector<QuoteRecord>& got, const std::vector<QuoteRecord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(0, std::memcmp(&got[i], &want[i], sizeof(QuoteRecord)))
        << "quote " << i << ": " << quotefeed::FormatQuoteText(got[i]) << " against "
        << quotefeed::FormatQuoteText(want[i]);
}

TEST(QuoteLibrary, HostReceivesEveryPublishedQuoteThroughRestartAndUnsubscription) {
  sink::Reset();
  suitetest::TempDir host;
  ::setenv("QUOTEFEED_PROGRAM_DIR", host.path().c_str(), 1);
  std::filesystem::create_directories(host.path() + "/config");
  {
    // The inner block closes the file, so its text is written out before Init. It names no broker,
    // which leaves the choice to Init's arguments.
    std::ofstream cfg(host.path() + "/config/config.ini");
    cfg << "[HQ Module]\nQRX=1\n";
  }
  mqtttest::MosquittoBroker broker;

  Library lib(QUOTEFEED_LIBRARY);
  ASSERT_NE(lib.handle, nullptr) << ::dlerror();
  ASSERT_TRUE(lib.complete());
  // The mangled name of quotefeed::HqAdapter::Delete(), one internal method taken as a sample.
  EXPECT_EQ(::dlsym(lib.handle, "_ZN9quotefeed9HqAdapter6DeleteEv"), nullptr)
      << "only the Hq_* functions are exported";

  ASSERT_TRUE(lib.Init(nullptr, nullptr, broker.host().c_str(), broker.port()));
  // Init got null callbacks; both are set before the first subscription, so no subscribed quote
  // can come in without a receiver.
  lib.SetDataFun(sink::OnQuote);
  lib.SetMsgFun(sink::OnStatus);
  ASSERT_TRUE(lib.Sub("rb2505"));
  ASSERT_TRUE(lib.Sub("IF2506"));

  quotepub::QuotePublisher pub;
  ASSERT_TRUE(pub.Connect(broker.host(), broker.port()));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2505"));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "IF2506"));

  const auto ticks = quotepub::ParseTickCsv(TickFile());
  // All 90 ticks count as sent, au2506's 30 included, though nobody subscribed to those.
  EXPECT_EQ(pub.Replay(ticks, {.speed = 0}), ticks.size());
  // Waiting for "at least 30" lets a surplus quote end the wait and then fail the exact size check
  // in ExpectSame.
  ASSERT_TRUE(suitetest::WaitUntil([] { return sink::QuotesOf("IF2506").size() >= 30; }));
  ASSERT_TRUE(suitetest::WaitUntil([] { return sink::QuotesOf("rb2505").size() >= 30; }));
  ExpectSame(sink::QuotesOf("rb2505"), Of(ticks, "rb2505"));
  ExpectSame(sink::QuotesOf("IF2506"), Of(ticks, "IF2506"));
  EXPECT_TRUE(sink::QuotesOf("au2506", true).empty());
  const auto first = sink::QuotesOf("rb2505").front();
  EXPECT_EQ(quotefeed::Value(first.tradeTime), 1734400000.5);
  // Row i = 0: "35" + "10" + ".5".
  EXPECT_EQ(quotefeed::Value(first.close), 3510.5);
  EXPECT_EQ(quotefeed::Value(first.preInterest), 1990);
  EXPECT_EQ(quotefeed::Value(first.high), 3530);

  // The broker goes away and comes back: the library reconnects and
  // subscribes both contracts again.
  pub.Disconnect();
  broker.Restart();
  ASSERT_TRUE(pub.Connect(broker.host(), broker.port()));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2505", 20s));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "IF2506", 20s));
  // Clears the first replay's quotes, which would otherwise satisfy the waits below at once.
  sink::Reset();
  EXPECT_EQ(pub.Replay(ticks, {.speed = 0}), ticks.size());
  ASSERT_TRUE(suitetest::WaitUntil([] {
    return sink::QuotesOf("IF2506").size() >= 30 && sink::QuotesOf("rb2505").size() >= 30;
  }));
  ExpectSame(sink::QuotesOf("rb2505"), Of(ticks, "rb2505"));
  ExpectSame(sink::QuotesOf("IF2506"), Of(ticks, "IF2506"));

  // Unsubscribed, rb2505 stops while IF2506 goes on; broken messages are
  // dropped on the way, a field that is no number reads 0, and a text takes
  // its code from itself, not from its topic.
  ASSERT_TRUE(lib.UnSub("rb2505"));
  ASSERT_TRUE(sink::AwaitUnsubscription(pub, "rb2505", "IF2506"));
  sink::Reset();
  // Four fields only: the first of the two messages dropped.
  pub.PublishText("IF2506", "IF2506|CFFEX|1|2");
  pub.PublishText("IF2506", "IF2506|CFFEX|x|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19");
  // The second one dropped: its fields are complete, but the code has 40 characters.
  pub.PublishText("IF2506", std::string(40, 'I') + "|CFFEX|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19");
  pub.PublishText("IF2506", quotefeed::FormatQuoteText(ticks[0]));  // rb2505's text
  EXPECT_EQ(pub.Replay(ticks, {.speed = 0}), ticks.size());
  // 31 is the "x" message plus the 30 replayed ticks.
  ASSERT_TRUE(suitetest::WaitUntil([] { return sink::QuotesOf("IF2506").size() >= 31; }));
  // Gives a surplus quote time to show up before the exact count.
  std::this_thread::sleep_for(100ms);
  auto ifQuotes = sink::QuotesOf("IF2506");
  ASSERT_EQ(ifQuotes.size(), 31u);
  EXPECT_EQ(quotefeed::Value(ifQuotes.front().tradeTime), 0) << "\"x\" reads 0";
  EXPECT_EQ(quotefeed::Value(ifQuotes.front().close), 2);
  ifQuotes.erase(ifQuotes.begin());
  ExpectSame(ifQuotes, Of(ticks, "IF2506"));
  // Only the text sent on IF2506's topic arrives; the 30 rb2505 ticks of the replay must not.
  ExpectSame(sink::QuotesOf("rb2505"), {ticks[0]});
  const std::string log = plat::ReadWholeFile(host.path() + "/system/error/formula.txt").value_or("");
  EXPECT_NE(log.find("2 dropped"), std::string::npos) << log;

  lib.Delete();
  // Counted once Delete has returned. IF2506 was still subscribed until then, so a library that
  // kept delivering would raise the count during this replay.
  const size_t after = sink::Quotes().size();
  pub.Replay(ticks, {.speed = 0});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(sink::Quotes().size(), after);
  ::unsetenv("QUOTEFEED_PROGRAM_DIR");
}

}  // namespace
