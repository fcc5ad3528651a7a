// The quote exports of libbrokerlink.so as a host program uses them (dlopen,
// the exports by their names) against simfront's market-data front.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <chrono>
#include <string>
#include <vector>

#include "brokerlink/brokerlink.h"
#include "foundation/text.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace {

namespace bl = BrokerlinkApi;
using Str = std::string;
using std::chrono::seconds;

// True at most every `gap` (a step a waiting loop repeats, not at every poll).
struct Pace {
  std::chrono::steady_clock::time_point next{};
  bool Due(std::chrono::milliseconds gap = std::chrono::milliseconds(100)) {
    const auto now = std::chrono::steady_clock::now();
    if (now < next) return false;
    next = now + gap;
    return true;
  }
};

struct QuoteApi {
  void* lib = nullptr;
  bool (*InitTradeApi)(Str) = nullptr;
  void (*ReleaseTradeApi)() = nullptr;
  bool (*LoginData)(Str, bl::TickDataCallBack, int) = nullptr;
  void* (*LoginDataMultiuser)(Str, bl::TickDataCallBack, int) = nullptr;
  bool (*Sub)(Str) = nullptr;
  bool (*SubH)(void*, Str) = nullptr;
  bool (*UnSub)(Str) = nullptr;
  bool (*UnSubH)(void*, Str) = nullptr;
  bl::TickData (*GetInstrumentLastTv)(const Str&) = nullptr;
  void (*ReleasData)() = nullptr;

  template <class F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    ASSERT_NE(f, nullptr) << name;
  }
  void Load() {
    lib = dlopen(BROKERLINK_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    Bind(InitTradeApi, "_ZN13BrokerlinkApi12InitTradeApiENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    Bind(ReleaseTradeApi, "_ZN13BrokerlinkApi15ReleaseTradeApiEv");
    Bind(LoginData,
         "_ZN13BrokerlinkApi9LoginDataENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPFvPNS_8TickDataEPS5_Ei");
    Bind(LoginDataMultiuser,
         "_ZN13BrokerlinkApi18LoginDataMultiuserENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPFvPNS_"
         "8TickDataEPS5_Ei");
    Bind(Sub, "_ZN13BrokerlinkApi3SubENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    Bind(SubH, "_ZN13BrokerlinkApi3SubEPvNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    Bind(UnSub, "_ZN13BrokerlinkApi5UnSubENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    Bind(UnSubH, "_ZN13BrokerlinkApi5UnSubEPvNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    Bind(GetInstrumentLastTv,
         "_ZN13BrokerlinkApi19GetInstrumentLastTvERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    Bind(ReleasData, "_ZN13BrokerlinkApi10ReleasDataEv");
  }
};

// What the host's plain callbacks received (one per client).
struct Seen {
  std::mutex lock;
  std::vector<Str> codes;
  std::vector<Str> texts;
  size_t Codes() {
    std::lock_guard guard(lock);
    return codes.size();
  }
  size_t Texts(const Str& text) {
    std::lock_guard guard(lock);
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
  }
  void Take(bl::TickData* tick, Str* text) {
    std::lock_guard guard(lock);
    if (tick) codes.emplace_back(tick->instrumentId);
    if (text) texts.push_back(*text);
  }
};
Seen& SeenSingle() {
  static Seen seen;
  return seen;
}
Seen& SeenMulti() {
  static Seen seen;
  return seen;
}
void OnSingle(bl::TickData* tick, Str* text) { SeenSingle().Take(tick, text); }
void OnMulti(bl::TickData* tick, Str* text) { SeenMulti().Take(tick, text); }

class BrokerlinkQuoteExports : public ::testing::Test {
 protected:
  void SetUp() override {
    api.Load();
    folder = "brokerlink_quote_exports_" + std::to_string(::getpid()) + "/";
    ASSERT_TRUE(api.InitTradeApi(folder));
  }
  void TearDown() override {
    if (api.ReleaseTradeApi) api.ReleaseTradeApi();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(BROKERLINK_TESTS_DIR) / folder, ec);
  }
  QuoteApi api;
  Str folder;
};

TEST_F(BrokerlinkQuoteExports, TheSingleAndMultiUserClientsAtTheFront) {
  suitetest::SimFront front;
  // Nothing to subscribe on before a client exists; an unknown handle is refused.
  EXPECT_FALSE(api.Sub("rb2505"));
  EXPECT_FALSE(api.UnSub("rb2505"));
  int stray = 0;
  EXPECT_FALSE(api.SubH(&stray, "rb2505"));
  // A code that never ticked reads all zero.
  const bl::TickData none = api.GetInstrumentLastTv("rb2505");
  const bl::TickData zero{};
  EXPECT_EQ(std::memcmp(&none, &zero, sizeof zero), 0);

  ASSERT_TRUE(api.LoginData(front.mdFront(), &OnSingle, 3));
  // The second single-user login is refused; the first client stays.
  EXPECT_FALSE(api.LoginData(front.mdFront(), &OnSingle, 3));
  void* handle = api.LoginDataMultiuser(front.mdFront(), &OnMulti, 3);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return api.Sub("rb2505"); }, seconds(30)));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return api.SubH(handle, "sc2506"); }, seconds(30)));
  Pace pace;
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    if (pace.Due()) {
      front.Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");
      front.Control(R"({"cmd":"quote","code":"sc2506","last":520,"bid":519.9,"ask":520.1})");
    }
    return SeenSingle().Codes() > 0 && SeenMulti().Codes() > 0;
  }, seconds(30)));
  {
    std::lock_guard a(SeenSingle().lock), b(SeenMulti().lock);
    for (const auto& c : SeenSingle().codes) EXPECT_EQ(c, "rb2505");
    for (const auto& c : SeenMulti().codes) EXPECT_EQ(c, "sc2506");
  }
  // A broken connection reaches the host's callback, in GBK.
  front.Control(R"({"cmd":"mdDisconnect"})");
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    return SeenSingle().Texts(Str_Utf8ToGbk("网络已断开")) > 0 && SeenMulti().Texts(Str_Utf8ToGbk("网络已断开")) > 0;
  }, seconds(30)));
  EXPECT_TRUE(api.UnSub("rb2505"));
  EXPECT_FALSE(api.UnSub("rb2505"));
  api.ReleasData();
  // Released: the handle is no client any more, and a new single-user one can be made.
  EXPECT_FALSE(api.SubH(handle, "sc2506"));
  EXPECT_FALSE(api.Sub("rb2505"));
  EXPECT_TRUE(api.LoginData(front.mdFront(), &OnSingle, 3));
  api.ReleasData();
}

}  // namespace
