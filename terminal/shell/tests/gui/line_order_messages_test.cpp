// The main window's line-order words (2026 from the draw-line order panel,
// 1136 from the charts) reaching a recording trading core and page window
// through MainWindowWords, as the terminal wires them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "shell/line_order_words.h"
#include "shell/main_window_words.h"
#include "trading/web_limits.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

using Names = std::vector<std::string>;

// What the trading core and the page window were asked, one line a call.
struct Recorder {
  // Holds what the fakes wrote as text, in call order. Registered, queued and modified orders go
  // to their own vectors and leave no entry here, so an exact comparison of this list says nothing
  // about them.
  Names calls;
  std::vector<TradeVar> registered, queued, modified;
  bool limited = false;
  bool modifyKnows = true;
  // Handed out and then raised by one, so the first order registered in a test has reference 500
  // and the next 501.
  int nextRef = 500;
  // The sides the page window resolves to: the kind a generic line becomes.
  int resolveTo = 0;
  // Copies of the lines passed to enterDrawOrderMode; they leave no entry in the call list.
  std::vector<DrawOrderLine> templates;
};

// Builds the services as lambdas that hold the recorder by reference, so the recorder must outlive
// every copy of the returned object. The fixture keeps to this by declaring its recorder before
// the handler and the dispatcher.
LineOrderServices Recording(Recorder& r) {
  LineOrderServices s;
  s.registerCondition = [&r](TradeVar& tv) {
    // The reference is written into the caller's record before the copy is taken, so the caller
    // can pass it on to the line it queues.
    tv.orderRef = r.nextRef++;
    r.registered.push_back(tv);
    return 14;
  };
  s.pause = [&r](int ref) {
    r.calls.push_back("pause " + std::to_string(ref));
    return true;
  };
  s.modify = [&r](const TradeVar& tv) {
    r.modified.push_back(tv);
    // The attempt is stored before the answer is given, so a change refused with false still
    // counts in the modified list.
    return r.modifyKnows;
  };
  s.deleteOne = [&r](int ref) { r.calls.push_back("delete " + std::to_string(ref)); };
  s.deleteAll = [&r](const std::string& code) { r.calls.push_back("delete all " + code); };
  s.queueLine = [&r](const TradeVar& tv) { r.queued.push_back(tv); };
  s.raiseRefreshFlags = [&r] { r.calls.push_back("refresh"); };
  // Gives the same contract for any code. The 0.2 is the step the expected prices are rounded to.
  s.contract = [](const std::string&) { return LineOrderContract{"螺纹钢2505", 0.2, 3498}; };
  s.mayTrade = [&r](const std::string& code) {
    // Recorded before the answer, so a refused check shows in the list as well as a passed one.
    r.calls.push_back("may trade " + code);
    return !r.limited;
  };
  s.now = [] { return 1700000000.0; };
  s.enterDrawOrderMode = [&r](const DrawOrderLine& t) { r.templates.push_back(t); };
  s.deleteFocusedLineOrders = [&r] { r.calls.push_back("focused delete all"); };
  s.resolveKind = [&r](DrawOrderLine& line) {
    r.calls.push_back("resolve " + std::to_string(line.kind));
    // With resolveTo at 0 the line keeps its generic kind, 10 or 13, which the handler treats as
    // having no position to close or reverse.
    if (r.resolveTo) line.kind = r.resolveTo;
  };
  s.armDeleteLineOrder = [&r] { r.calls.push_back("arm delete"); };
  // Goes through the real prompt call, so the question ends up at the recording answerer the
  // fixture installs, with its text, caption and type.
  s.ask = [](const std::string& text, const std::string& caption, unsigned type) {
    return Prompt_MessageBox(nullptr, text, caption, type);
  };
  return s;
}

class LineOrderMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    auto handler = std::make_shared<MainLineOrderWords>(Recording(rec));
    lineOrders = handler;
    MainWindowPeers peers;
    // The lambda holds its own shared pointer, so the handler lives as long as the dispatcher,
    // whatever happens to the fixture's copy.
    peers.lineOrders = [handler](const WindowMessage& m) { return handler->Handle(m); };
    words = std::make_unique<MainWindowWords>(std::move(peers));
  }
  // Sends a word the way the charts do, with the line as payload, and returns the handler's
  // result. The same word sent through Panel takes another route and can do something else.
  std::intptr_t Chart(const char* word, const DrawOrderLine& line) {
    return words->Handle(WindowMessage(WND_MAIN_WORDS, 0, word, line));
  }
  // With no payload given, the message carries an empty std::any; the null-record test relies on
  // this default.
  std::intptr_t Panel(const char* word, std::any payload = {}) {
    return words->Handle(WindowMessage(WND_DRAW_ORDER, 0, word, std::move(payload)));
  }
  // The default price lies between two steps of 0.2, so a test that forgets the rounding fails.
  // The id is far from the 500 range, which tells the line's own id from a newly given reference.
  static DrawOrderLine Line(int kind, double price = 3501.37) {
    DrawOrderLine line;
    line.kind = kind;
    line.price = price;
    line.volume = 2;
    line.id = 1700000123;
    line.code = "rb2505";
    line.chaseTicks = 2;
    return line;
  }
  Names Texts() const {
    Names out;
    for (const MessageBoxRequest& m : answers->messageBoxes) out.push_back(m.text);
    return out;
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  // Built from the answerer above it, so the two must stay in this order. While it lives, prompts
  // are answered from messageBoxAnswer and no real box waits for a click.
  ScopedPromptAnswerer scope{answers};
  Recorder rec;
  std::shared_ptr<MainLineOrderWords> lineOrders;
  std::unique_ptr<MainWindowWords> words;
};

// One word gives two records: the condition order that is registered, with list type 2, and the
// line that is queued, with list type 3.
TEST_F(LineOrderMessages, BuyLineRegistersAConditionOrderAndQueuesItsLine) {
  EXPECT_EQ(Chart("LINE_ORDER", Line(2)), 0);
  ASSERT_EQ(rec.registered.size(), 1u);
  const TradeVar& tv = rec.registered[0];
  EXPECT_EQ(tv.strCode, "rb2505");
  EXPECT_EQ(tv.tradeDirection, 3);
  // 3501.37 / 0.2 is 17506.85, which rounds to 17507 steps, so the price is 3501.4.
  EXPECT_NEAR(tv.dVar1, 3501.4, 1e-9);
  EXPECT_EQ(tv.tradeListType, 2);
  EXPECT_EQ(tv.strMemo, "画线下单 限价=3501.40 追价=2跳 开多");
  ASSERT_EQ(rec.queued.size(), 1u);
  const TradeVar& q = rec.queued[0];
  EXPECT_EQ(q.tradeListType, 3);
  EXPECT_EQ(q.trade_price_type, 2);
  // The queued line carries the reference given at registration, so registering has to come before
  // queuing.
  EXPECT_EQ(q.orderRef, 500);
  EXPECT_NEAR(q.dVar1, 3501.4, 1e-9);
  EXPECT_EQ(q.drawOrderType, 2);
  EXPECT_EQ(rec.calls, (Names{"may trade rb2505"}));
  // The line took the reference and the rounded price.
  EXPECT_NE(Log().find("type=2,vol=2,price=3501.40 tradeVar.orderRef=500  tdo->ID=500 操作=LINE_ORDER"),
            std::string::npos)
      << Log();
}

// Each row sends the same line twice, first answered with Cancel and then with OK. The call list
// is not cleared inside the loop, so the check after it covers all eight sends.
TEST_F(LineOrderMessages, StopLinesAskFirstAndCancelRegistersNothing) {
  const struct {
    int kind;
    const char* question;
  } rows[] = {{4, "确定建立多单止盈止损条件单吗?"}, {5, "确定建立多单止盈止损条件单吗?"},
              {6, "确定建立空单止盈止损条件单吗?"}, {7, "确定建立空单止盈止损条件单吗?"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    // The OK send of the previous row leaves its question behind; without this the count of one
    // would fail from the second row on.
    answers->messageBoxes.clear();
    rec.registered.clear();
    answers->messageBoxAnswer = IDCANCEL;
    Chart("LINE_ORDER", Line(r.kind));
    ASSERT_EQ(answers->messageBoxes.size(), 1u);
    EXPECT_EQ(answers->messageBoxes[0].text, r.question);
    EXPECT_EQ(answers->messageBoxes[0].caption, "温馨提示");
    // The low four bits of a message box type hold the button set. The mask leaves out icon and
    // other flags, so only the buttons are compared.
    EXPECT_EQ(answers->messageBoxes[0].type & 0xF, static_cast<unsigned>(MB_OKCANCEL));
    EXPECT_TRUE(rec.registered.empty());
    answers->messageBoxAnswer = IDOK;
    Chart("LINE_ORDER", Line(r.kind));
    ASSERT_EQ(rec.registered.size(), 1u);
    EXPECT_EQ(rec.registered[0].tradeDirection, r.kind <= 5 ? 4 : 2);
  }
  // Stop lines, close lines and the warning line need no trading check.
  EXPECT_TRUE(rec.calls.empty()) << rec.calls[0];
  // Only "LINE_ORDER" asks: a resumed stop line goes without a question.
  answers->messageBoxes.clear();
  Chart("LINE_ORDER_PLAY", Line(4));
  EXPECT_TRUE(answers->messageBoxes.empty());
}

// The recorder's resolveTo is still 0 here, so both lines keep their generic kind. The call list
// shows that the side is looked up first and that no trading check follows once there is none.
TEST_F(LineOrderMessages, CloseAndReverseLinesWithoutPositionsSayIt) {
  Chart("LINE_ORDER", Line(10));
  Chart("LINE_ORDER", Line(13));
  EXPECT_EQ(Texts(), (Names{"没有持仓单,无法画平仓线,请确认!", "没有持仓单,无法画反手线,请确认!"}));
  EXPECT_TRUE(rec.registered.empty());
  EXPECT_EQ(rec.calls, (Names{"resolve 10", "resolve 13"}));
  // A close line resolved to the other family is no close line either.
  rec.resolveTo = 14;
  Chart("LINE_ORDER", Line(10));
  EXPECT_EQ(Texts().back(), "没有持仓单,无法画平仓线,请确认!");
  EXPECT_TRUE(rec.registered.empty());
}

TEST_F(LineOrderMessages, ResolvedSidesRegisterTheirKind) {
  const struct {
    int generic, resolved, direction;
    bool checked;
  } rows[] = {{10, 11, 4, false}, {10, 12, 2, false}, {13, 14, 4, true}, {13, 15, 2, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.resolved);
    rec.registered.clear();
    rec.calls.clear();
    rec.resolveTo = r.resolved;
    Chart("LINE_ORDER", Line(r.generic));
    ASSERT_EQ(rec.registered.size(), 1u);
    EXPECT_EQ(rec.registered[0].drawOrderType, r.resolved);
    EXPECT_EQ(rec.registered[0].tradeDirection, r.direction);
    // The reversal kinds 14 and 15 register with condition type 1, the close kinds 11 and 12 with
    // 0.
    EXPECT_EQ(rec.registered[0].conditionType, r.checked ? 1 : 0);
    Names expected{"resolve " + std::to_string(r.generic)};
    if (r.checked) expected.push_back("may trade rb2505");
    EXPECT_EQ(rec.calls, expected);
  }
}

TEST_F(LineOrderMessages, LimitedContractRefusesOpeningAndReversalLinesAfterTheSide) {
  rec.limited = true;
  rec.resolveTo = 15;
  for (int kind : {2, 3, 13}) Chart("LINE_ORDER", Line(kind));
  EXPECT_EQ(Texts(), (Names(3, "此合约不允许交易，请联系管理员！")));
  EXPECT_TRUE(rec.registered.empty());
  EXPECT_EQ(rec.calls, (Names{"may trade rb2505", "may trade rb2505", "resolve 13", "may trade rb2505"}));
  // Kinds 4-7, 11, 12 and 8 go without the check.
  answers->messageBoxAnswer = IDOK;
  rec.calls.clear();
  // The limit is still on, yet all seven lines register. Kinds 11 and 12 arrive already resolved,
  // and the empty call list shows they are not looked up again.
  for (int kind : {4, 5, 6, 7, 11, 12, 8}) Chart("LINE_ORDER", Line(kind));
  EXPECT_EQ(rec.registered.size(), 7u);
  EXPECT_TRUE(rec.calls.empty());
}

// These words act on an existing order, so the line's own id, 1700000123, serves as the order
// reference and none is taken from the 500 range.
TEST_F(LineOrderMessages, PauseResumeAndDelete) {
  Chart("LINE_ORDER_PASE", Line(2));
  EXPECT_EQ(rec.calls, (Names{"pause 1700000123"}));
  rec.calls.clear();
  DrawOrderLine moved = Line(2, 3490.13);
  moved.volume = 4;
  moved.chaseTicks = 1;
  // Resuming with changes sends the new values through modify. The price is rounded as for a new
  // line: 3490.13 / 0.2 is 17450.65, so 17451 steps, or 3490.2.
  Chart("LINE_ORDER_MODIFY_PLAY", moved);
  ASSERT_EQ(rec.modified.size(), 1u);
  EXPECT_EQ(rec.modified[0].orderRef, 1700000123);
  EXPECT_NEAR(rec.modified[0].dVar1, 3490.2, 1e-9);
  EXPECT_EQ(rec.modified[0].vol, 4);
  EXPECT_EQ(rec.modified[0].addPrice, 1);
  EXPECT_EQ(rec.calls, (Names{"refresh"}));
  // An id the trading core no longer knows changes nothing, and still refreshes.
  rec.modifyKnows = false;
  rec.calls.clear();
  Chart("LINE_ORDER_PLAY", Line(3));
  // Two, because the failed attempt is recorded too. The handler does not fall back to registering
  // a new order when modify answers false.
  EXPECT_EQ(rec.modified.size(), 2u);
  EXPECT_EQ(rec.calls, (Names{"refresh"}));
  EXPECT_TRUE(rec.registered.empty());
  EXPECT_TRUE(rec.queued.empty());
  rec.calls.clear();
  // Deleting one line goes by its id, deleting all goes by the contract code, so the rest of the
  // payload does not matter here.
  Chart("LINE_ORDER_DELETE", Line(2));
  Chart("LINE_ORDER_DELETEALL", Line(2));
  EXPECT_EQ(rec.calls, (Names{"delete 1700000123", "delete all rb2505"}));
}

// The panel shares two words with the charts, but here they carry no line and go to the page
// window's services, not to deleteOne or deleteAll.
TEST_F(LineOrderMessages, PanelWordsReachThePageWindowAndTheSwitch) {
  DrawOrderLine templ;
  templ.kind = 10;
  templ.volume = 7;
  EXPECT_EQ(Panel("DRAWORDER", templ), 0);
  ASSERT_EQ(rec.templates.size(), 1u);
  EXPECT_EQ(rec.templates[0].kind, 10);
  EXPECT_EQ(rec.templates[0].volume, 7);
  // "LINE_ORDER_DELETE" only arms the next press: nothing is deleted.
  Panel("LINE_ORDER_DELETE");
  EXPECT_EQ(rec.calls, (Names{"arm delete"}));
  Panel("LINE_ORDER_DELETEALL");
  // The list was not cleared after the first word, so both entries appear, in the order sent.
  EXPECT_EQ(rec.calls, (Names{"arm delete", "focused delete all"}));
  EXPECT_TRUE(rec.registered.empty());
  const std::string log = Log();
  // The newline closes the search text; without it LINE_ORDER_DELETE would also match the log line
  // of LINE_ORDER_DELETEALL.
  for (const char* word : {"DRAWORDER", "LINE_ORDER_DELETE", "LINE_ORDER_DELETEALL"})
    EXPECT_NE(log.find(std::string("UI_drawordermsg: wstr ") + word + "\n"), std::string::npos) << word;
}

// A message without a payload must return 0 and reach no service. One of the two log texts also
// names the word that came without its record.
TEST_F(LineOrderMessages, NullRecordIsLoggedAndIgnored) {
  for (const char* word : {"LINE_ORDER", "LINE_ORDER_PASE", "LINE_ORDER_DELETE"})
    EXPECT_EQ(words->Handle(WindowMessage(WND_MAIN_WORDS, 0, word)), 0);
  Panel("DRAWORDER");
  EXPECT_TRUE(rec.registered.empty());
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_TRUE(rec.templates.empty());
  const std::string log = Log();
  EXPECT_NE(log.find("错误：画线下单指针异常为NULL"), std::string::npos);
  EXPECT_NE(log.find("错误：1画线下单指针异常,不可访问 wstrA=LINE_ORDER_PASE"), std::string::npos);
}

}  // namespace

// The terminal's own check over the business server's contract limits: the
// limits' answer "may trade" is taken as it is, not turned round.
TEST(LineOrderLimits, TheTradingCoresCheckAllowsWhatTheServersLimitsAllow) {
  // The fake server's reply. The transport reads it by reference, so assigning a new text changes
  // what the next fetch returns, and an empty one makes the fetch fail.
  std::string answer;
  WebLimitsTransport transport;
  transport.fetch = [&answer](const std::string&, std::string& reply, int) {
    reply = answer;
    return !answer.empty();
  };
  Trade_SetWebLimitsTransport(transport);
  Trade_ResetWebLimits();
  const LineOrderServices core = LineOrderServices::TradingCore();
  // With bInclude 1 the list names the contracts that may be traded: rb2505 is on it, IF2503 is
  // not. With 0 the same field names the ones that may not.
  answer = R"({"bInclude":1,"strInstrumentData":"rb2505|ag2506"})";  // only these two
  EXPECT_TRUE(core.mayTrade("rb2505"));
  EXPECT_FALSE(core.mayTrade("IF2503"));
  // No reset comes before this change, so the expectations hold only if the limits are fetched
  // anew after the first reply.
  answer = R"({"bInclude":0,"strInstrumentData":"rb2505"})";  // all but this one
  EXPECT_FALSE(MayTradeContract("rb2505"));
  EXPECT_TRUE(MayTradeContract("IF2503"));
  answer = R"({"bInclude":1,"strInstrumentData":""})";  // no limits
  EXPECT_TRUE(MayTradeContract("IF2503"));
  // Drops what the earlier replies left, so the last check meets a failed fetch with no limits to
  // fall back on.
  Trade_ResetWebLimits();
  answer.clear();  // no server answer: allowed
  EXPECT_TRUE(MayTradeContract("rb2505"));
  // The transport is shared by the whole process and its lambda refers to a local string, so it
  // must be replaced before this function returns.
  Trade_SetWebLimitsTransport({});
}
