// The single-contract picker's rules: kind boxes, search, confirming in the
// three builds, related contracts.
#include <gtest/gtest.h>

#include <set>

#include "picker/contract_picker_model.h"
#include "picker_fixture.h"
#include "testing/suite_test.h"
#include "trading/trade_env.h"
#include "ui/prompt.h"

using pickertest::Codes;

namespace {

// Drives ContractPickerModel without a window and checks what it lists, selects, asks and returns.
// A Picker builds a started model on the fixture's catalogue with a temporary installation folder,
// recorded message boxes and hooks that note their calls. A test usually selects a tree node,
// highlights a row by its code through Pick and calls Confirm, then compares the outcome, the
// contract and the notes. Most checks use a new Picker, so boxes, files and messages do not carry
// over.
struct Picker {
  explicit Picker(int mode = 1, bool alias = false, bool close = true, PickerBuild build = PickerBuild::Terminal)
      : answers(std::make_shared<RecordingAnswerer>()), scope(answers),
        model(mode, alias, close, build, pickertest::Catalogue(), Hooks()) {
    model.Start();
  }
  // The hooks hold this, so a model using them must not outlive the Picker. They read refused and
  // env when called, which lets a test change either after construction.
  ContractPickerHooks Hooks() {
    ContractPickerHooks h;
    h.userId = [] { return std::string("u1"); };
    h.isCodeAllowed = [this](const std::string& user, const std::string& code) {
      // Noted before the answer, so refused and allowed codes both appear, in the order asked.
      asked.push_back(user + ":" + code);
      return refused.count(code) == 0;
    };
    h.tradeEnv = [this] { return env; };
    // The one alias that is mapped: rbZL stands for rb2505, and other codes come back unchanged.
    h.toOriginalCode = [](const std::string& code) { return code == "rbZL" ? std::string("rb2505") : code; };
    h.queryRates = [this](const std::string& code) { queried.push_back(code); };
    return h;
  }
  // Highlights the row of that code.
  void Pick(const std::string& code) {
    const auto codes = Codes(model.List());
    const auto it = std::find(codes.begin(), codes.end(), code);
    // A failed ASSERT leaves Pick but not the test that called it; the highlight then stays as it
    // was.
    ASSERT_NE(it, codes.end()) << code;
    model.SetHighlight(static_cast<int>(it - codes.begin()));
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : answers->messageBoxes) out.push_back(m.text);
    return out;
  }

  // Members are made in this order and destroyed in reverse. The folder, the answerer and the
  // values the hooks read are therefore ready before the model and outlast it.
  suitetest::TempInstallDir dir;
  std::shared_ptr<RecordingAnswerer> answers;
  ScopedPromptAnswerer scope;
  std::set<std::string> refused;
  int env = ENV_REAL;
  std::vector<std::string> asked, queried;
  ContractPickerModel model;
};

// Positions in the fixture's tree: the first root and the first variety under it.
constexpr int kShfe = 0;
constexpr int kRebar = 0;  // 螺纹 under 上期所

}  // namespace

TEST(ContractPicker, KindBoxSequencesGiveTheListedCodes) {
  using K = PickerKind;
  // What the variety lists with the all box on. The order is not by month: rb2505 stands before
  // rb2501.
  const std::vector<std::string> all = {"rbZL", "rb2505", "rb2501", "rb0000", "rb2510"};
  struct Case {
    const char* what;
    int child;  // -1: the exchange root
    std::vector<K> clicks;
    std::vector<std::string> codes;
  } cases[] = {
      {"variety, all kinds: continuous first, each once", kRebar, {}, all},
      {"exchange root: varieties one after the other", -1, {},
       {"rbZL", "rb2505", "rb2501", "rb0000", "rb2510", "cuZL", "cu2502", "cu2501", "cu0000"}},
      {"main empties the list", kRebar, {K::Main}, {"rb2505"}},
      {"non-main while all is on", kRebar, {K::NonMain}, {"rb2501", "rb0000", "rb2510"}},
      {"main then non-main", kRebar, {K::Main, K::NonMain}, {"rb2505", "rb2501", "rb0000", "rb2510"}},
      {"non-main off keeps the main contracts", kRebar, {K::Main, K::NonMain, K::NonMain}, {"rb2505"}},
      {"main off removes it", kRebar, {K::Main, K::Main}, {}},
      {"all while on changes nothing", kRebar, {K::All}, all},
      {"all while off refills", kRebar, {K::Main, K::All}, all},
      {"continuous on top", kRebar, {K::Main, K::Continuous}, {"rbZL", "rb2505"}},
      {"delivery month", kRebar, {K::DeliveryMonth}, {"rb2501"}},
      {"non-main off keeps the delivery months", kRebar, {K::DeliveryMonth, K::NonMain, K::NonMain}, {"rb2501"}},
      {"index: one row", kRebar, {K::Index}, {"rb0000"}},
      {"index off", kRebar, {K::Index, K::Index}, {}},
      {"index on the root: one row per variety at the top", -1, {K::Main, K::Index},
       {"cu0000", "rb0000", "rb2505", "cu2502"}},
  };
  // The last case shows how index rows stack. Main leaves rb2505 and cu2502; then rb0000 goes on
  // top, and cu0000 on top of that, which gives cu0000, rb0000, rb2505, cu2502.
  for (const Case& c : cases) {
    Picker p;
    p.model.SelectNode(kShfe, c.child);
    for (K k : c.clicks) p.model.ClickKind(k);
    const auto codes = Codes(p.model.List());
    EXPECT_EQ(codes, c.codes) << c.what;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "rb2512"), 0) << c.what;  // invalid: never listed
  }
}

// Clicking a single kind switches the all box off, and clicking all brings it back and clears
// main. The index box is switched on in between to show that it is left out of that reset.
TEST(ContractPicker, BoxStatesFollowTheClicks) {
  Picker p;
  p.model.SelectNode(kShfe, kRebar);
  p.model.ClickKind(PickerKind::All);  // on already: stays on
  EXPECT_TRUE(p.model.IsChecked(PickerKind::All));
  p.model.ClickKind(PickerKind::Main);
  EXPECT_FALSE(p.model.IsChecked(PickerKind::All));
  p.model.ClickKind(PickerKind::Index);
  p.model.ClickKind(PickerKind::All);  // resets the boxes but 指数
  EXPECT_TRUE(p.model.IsChecked(PickerKind::All));
  EXPECT_FALSE(p.model.IsChecked(PickerKind::Main));
  EXPECT_TRUE(p.model.IsChecked(PickerKind::Index));
}

TEST(ContractPicker, CodeAnyCaseAndChineseNameReachOneNode) {
  // "纹" is only part of the name 螺纹, so a name is found by any piece of it and not just by its
  // beginning.
  for (const char* typed : {"rb", "RB", "Rb", "螺纹", "纹"}) {
    Picker p;
    // The search has to move the selection from (1, 0) to (0, 0); starting on the expected node
    // would prove nothing.
    p.model.SelectNode(1, 0);  // somewhere else first
    p.model.Search(typed);
    EXPECT_EQ(p.model.Selection(), std::make_pair(kShfe, kRebar)) << typed;
    EXPECT_EQ(Codes(p.model.List()), (std::vector<std::string>{"rbZL", "rb2505", "rb2501", "rb0000", "rb2510"}))
        << typed;
    // A search that finds a variety highlights its top row, here rbZL.
    EXPECT_EQ(p.model.Highlight(), 0) << typed;
    EXPECT_TRUE(p.model.IsChecked(PickerKind::All)) << typed;
  }
  Picker p;
  p.model.SelectNode(1, 1);
  p.model.Search("zz");  // no such contract: tree and list stay
  EXPECT_EQ(p.model.Selection(), std::make_pair(1, 1));
  EXPECT_EQ(Codes(p.model.List()), (std::vector<std::string>{"iZL", "i2509", "i0000"}));
}

// A code typed elsewhere is one of the codes the picker lists, in any case:
// a contract it does not list (rb2512 has no entry) or a name is none.
TEST(ContractPicker, ATypedCodeIsAListedContractOfItsVariety) {
  // Each hit returns the catalogue's spelling and name, so "rbzl" gives rbZL. An empty text finds
  // nothing.
  const struct {
    const char* typed;
    std::optional<ContractNameCode> found;
  } cases[] = {
      {"RB2505", ContractNameCode{"螺纹2505", "rb2505"}}, {"rb2505", ContractNameCode{"螺纹2505", "rb2505"}},
      {"rbzl", ContractNameCode{"螺纹主连", "rbZL"}},      {"i2509", ContractNameCode{"铁矿2509", "i2509"}},
      {"rb2512", std::nullopt},                          {"螺纹", std::nullopt},
      {"zz2505", std::nullopt},                          {"", std::nullopt},
  };
  for (const auto& c : cases) {
    Picker p(0);
    EXPECT_EQ(p.model.FindTyped(c.typed), c.found) << c.typed;
  }
}

// The key 'R' becomes the search text "r", and a picker that was given no key has none. The
// caption depends on the mode, but the dialog library build shows the general one even in mode 2.
TEST(ContractPicker, InitialLetterAndCaptions) {
  Picker quotes(1), trading(2), general(0), library(2, false, true, PickerBuild::DialogLibrary);
  quotes.model.SetInitialKey('R');
  EXPECT_EQ(quotes.model.InitialSearchText(), "r");
  EXPECT_EQ(general.model.InitialSearchText(), "");
  EXPECT_EQ(quotes.model.Caption(), "行情合约选择");
  EXPECT_EQ(trading.model.Caption(), "交易合约选择");
  EXPECT_EQ(general.model.Caption(), "合约选择");
  EXPECT_EQ(library.model.Caption(), "合约选择");
  // Mode 2 hides these two boxes and still shows the main one, so the hidden kinds depend on the
  // mode.
  for (PickerKind k : {PickerKind::DeliveryMonth, PickerKind::Continuous}) {
    EXPECT_FALSE(trading.model.IsKindShown(k));
    EXPECT_TRUE(quotes.model.IsKindShown(k));
  }
  EXPECT_TRUE(trading.model.IsKindShown(PickerKind::Main));
}

// Without a highlighted row this build returns rbZL with an empty name and closes. The second
// picker is made with closing switched off, so the same call reports to the parent, and the rates
// of the chosen code are queried.
TEST(ContractPicker, NoSelectionGivesTheDefaultCode) {
  Picker p;
  EXPECT_EQ(p.model.Confirm(), PickerOutcome::Close);
  EXPECT_EQ(p.model.GetSelectedContract(), (ContractNameCode{"", "rbZL"}));
  EXPECT_EQ(p.dir.read("user/u1/SelectedContract.json").find("rbZL"), std::string::npos);  // nothing recorded

  Picker notify(1, false, false);
  notify.model.SelectNode(1, 0);
  notify.Pick("m2509");
  EXPECT_EQ(notify.model.Confirm(), PickerOutcome::NotifyParent);
  EXPECT_EQ(notify.model.GetSelectedContract(), (ContractNameCode{"豆粕2509", "m2509"}));
  EXPECT_EQ(notify.model.GetSelectedText(), "豆粕2509    m2509");
  EXPECT_EQ(notify.queried, (std::vector<std::string>{"m2509"}));
}

// Mode 2 asks the hook about the code before accepting it. A refusal shows a message and keeps the
// picker open, and the same picker can then confirm another contract.
TEST(ContractPicker, TradingModeRefusesWhatTheUserMayNotTrade) {
  Picker p(2);
  p.refused = {"rb2505", "rbZL"};
  p.model.SelectNode(kShfe, kRebar);
  p.Pick("rb2505");
  EXPECT_EQ(p.model.Confirm(), PickerOutcome::Stay);
  // With no highlight the default rbZL is used, which is refused as well.
  p.model.SetHighlight(-1);
  EXPECT_EQ(p.model.Confirm(), PickerOutcome::Stay);  // the default code is checked too
  EXPECT_EQ(p.asked, (std::vector<std::string>{"u1:rb2505", "u1:rbZL"}));
  // The vector holds the same text twice, once for each refusal.
  EXPECT_EQ(p.Messages(), (std::vector<std::string>(2, "此合约不允许交易，请联系管理员！")));
  EXPECT_TRUE(p.answers->messageBoxes[0].type & MB_ICONEXCLAMATION);
  // Rates are queried for an accepted contract, so two refusals leave this empty.
  EXPECT_TRUE(p.queried.empty());
  // The refused entry was recorded before the check.
  EXPECT_NE(p.dir.read("user/u1/SelectedContract.json").find("螺纹2505    rb2505"), std::string::npos);

  p.Pick("rb2510");
  EXPECT_EQ(p.model.Confirm(), PickerOutcome::Close);
  EXPECT_EQ(p.model.GetSelectedContract().code, "rb2510");

  Picker quotes(1);  // other modes ask nothing
  quotes.refused = {"rbZL"};
  EXPECT_EQ(quotes.model.Confirm(), PickerOutcome::Close);
  EXPECT_TRUE(quotes.asked.empty());
}

// Two things decide whether rbZL becomes rb2505: the alias flag and the trade environment. Only
// ENV_HIS_SIM keeps the alias with the flag set. When the code is mapped, the name changes with
// it, to 螺纹2505.
TEST(ContractPicker, AliasesAreMappedOutsideHistoryPlaybackOnly) {
  struct Case {
    int env;
    bool alias;
    ContractNameCode result;
  } cases[] = {
      {ENV_REAL, true, {"螺纹2505", "rb2505"}},
      {ENV_REAL_SIM, true, {"螺纹2505", "rb2505"}},
      {ENV_NONE, true, {"螺纹2505", "rb2505"}},
      {ENV_HIS_SIM, true, {"螺纹主连", "rbZL"}},
      {ENV_REAL, false, {"螺纹主连", "rbZL"}},
  };
  for (const Case& c : cases) {
    Picker p(2, c.alias);
    // Set after the model has started; the hook reads env at the time of the call, so Confirm sees
    // this value.
    p.env = c.env;
    p.model.SelectNode(kShfe, kRebar);
    p.Pick("rbZL");
    EXPECT_EQ(p.model.Confirm(), PickerOutcome::Close);
    EXPECT_EQ(p.model.GetSelectedContract(), c.result) << c.env << c.alias;
  }
}

// This build has no default contract: confirming without a highlight shows a message, stays open
// and leaves the code empty.
TEST(ContractPicker, DialogLibraryBuildAsksForASelection) {
  Picker p(2, false, true, PickerBuild::DialogLibrary);
  p.refused = {"rb2505"};
  EXPECT_EQ(p.model.Confirm(), PickerOutcome::Stay);
  ASSERT_EQ(p.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(p.answers->messageBoxes[0].text, "请选择合约");
  EXPECT_EQ(p.answers->messageBoxes[0].caption, "温馨提示");
  EXPECT_EQ(p.model.GetSelectedContract().code, "");
  p.model.SelectNode(kShfe, kRebar);
  p.Pick("rb2505");
  EXPECT_EQ(p.model.Confirm(), PickerOutcome::Close);  // no trade check in this build
  EXPECT_TRUE(p.asked.empty());
}

// Modes 0 and 2 refuse the index rb0000, while mode 1 accepts it. Each accepted case ends in
// NotifyParent although the picker is made with closing switched on. An empty message in the table
// means that no box may appear.
TEST(ContractPicker, ReplayBuildRefusesIndexesAndAlwaysNotifies) {
  struct Case {
    int mode;
    const char* code;
    PickerOutcome outcome;
    const char* message;
  } cases[] = {
      {0, "rb0000", PickerOutcome::Stay, "指数不能交易！"},
      {2, "rb0000", PickerOutcome::Stay, "指数不能交易！"},
      {1, "rb0000", PickerOutcome::NotifyParent, ""},
      {0, "rb2505", PickerOutcome::NotifyParent, ""},
  };
  for (const Case& c : cases) {
    Picker p(c.mode, false, true, PickerBuild::Replay);
    p.model.SelectNode(kShfe, kRebar);
    p.Pick(c.code);
    EXPECT_EQ(p.model.Confirm(), c.outcome) << c.mode << c.code;
    EXPECT_EQ(p.Messages(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.message})
        << c.mode << c.code;
  }

  Picker p(0, false, true, PickerBuild::Replay);
  p.model.SelectNode(1, 1);
  // Selecting a variety is not enough: a row has to be highlighted, or the call shows a message
  // and returns false.
  EXPECT_FALSE(p.model.AddToSelected());
  EXPECT_EQ(p.Messages(), (std::vector<std::string>{"请先选择合约！"}));
  EXPECT_EQ(p.answers->messageBoxes[0].caption, "温馨提示");
  p.Pick("i2509");
  EXPECT_TRUE(p.model.AddToSelected());
  // The branch of recent contracts is the last root, and the variety appears there without a new
  // Start.
  EXPECT_EQ(p.model.Tree().back().children, (std::vector<std::string>{"铁矿"}));
  p.model.SelectNode(static_cast<int>(p.model.Tree().size()) - 1, 0);
  EXPECT_EQ(Codes(p.model.List()), (std::vector<std::string>{"i2509"}));
}

// An alias leads to the contracts of its variety but is not among them. The result is in order of
// code, so rb0000 comes first. It also holds rb2512, which the list of the picker leaves out. An
// unknown code gives an empty result.
TEST(ContractPicker, RelatedContractsAreTheValidOnesOfTheVariety) {
  Picker p;
  const std::vector<std::string> rebar = {"rb0000", "rb2501", "rb2505", "rb2510", "rb2512"};
  EXPECT_EQ(p.model.RelatedContracts("rbZL"), rebar);  // found in 连续合约
  EXPECT_EQ(p.model.RelatedContracts("rb2510"), rebar);
  EXPECT_EQ(p.model.RelatedContracts("i2509"), (std::vector<std::string>{"i0000", "i2509"}));
  EXPECT_TRUE(p.model.RelatedContracts("zz2501").empty());
}

// Confirms m2509 and then rb2505, and reads both back through a second model. That model borrows
// the hooks of first, and with them the user u1; first is declared earlier and so outlives it.
TEST(ContractPicker, RecentBranchListsWhatWasConfirmed) {
  Picker first;
  first.model.SelectNode(1, 0);
  first.Pick("m2509");
  first.model.Confirm();
  first.model.SelectNode(kShfe, kRebar);
  first.Pick("rb2505");
  first.model.Confirm();
  // A new picker of the same user starts on the branch, newest variety first.
  ContractPickerModel again(1, false, true, PickerBuild::Terminal, pickertest::Catalogue(), first.Hooks());
  // Start reads the file written by the two confirmations.
  again.Start();
  const int branch = static_cast<int>(again.Tree().size()) - 1;
  EXPECT_EQ(again.Tree()[branch].text, "已选合约");
  EXPECT_EQ(again.Tree()[branch].children, (std::vector<std::string>{"螺纹", "豆粕"}));
  // The child is -1: the branch itself is selected, so the list holds the entries of both
  // varieties in the order of the branch.
  EXPECT_EQ(again.Selection(), std::make_pair(branch, -1));
  EXPECT_EQ(Codes(again.List()), (std::vector<std::string>{"rb2505", "m2509"}));
}
