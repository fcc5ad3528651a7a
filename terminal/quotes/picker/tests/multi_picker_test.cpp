// The multi-contract picker's rules: the maximum, moving in and out, ordering, search, confirming.
#include <gtest/gtest.h>

#include "picker/multi_pick_model.h"
#include "picker_fixture.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

struct Multi {
  Multi() : answers(std::make_shared<RecordingAnswerer>()), scope(answers), model((data.Rebuild(pickertest::Catalogue()), data), "u1") {}
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : answers->messageBoxes) out.push_back(m.text);
    return out;
  }
  suitetest::TempInstallDir dir;
  std::shared_ptr<RecordingAnswerer> answers;
  ScopedPromptAnswerer scope;
  ContractPickerData data;
  MultiPickModel model;
};

}  // namespace

TEST(MultiPicker, TheMaximumIsOneThousandAndStopsTheMove) {
  Multi m;
  EXPECT_EQ(m.model.Maximum(), 1000);
  std::vector<ContractNameCode> pairs;
  for (int i = 0; i < 999; ++i) pairs.push_back({"名" + std::to_string(i), "c" + std::to_string(i)});
  m.model.SetChosenPairs(pairs);
  m.model.Start();
  m.model.SelectNode(0, 0);  // 螺纹: rbZL rb0000 rb2501 rb2505 rb2510 rb2512
  m.model.SetHighlighted({1, 2, 3});
  m.model.MoveIn();
  EXPECT_EQ(m.model.Chosen().size(), 1000u);
  EXPECT_EQ(m.model.Chosen().back(), "螺纹指数");
  EXPECT_EQ(m.Messages(), (std::vector<std::string>{"合约数不能超过1000！"}));
}

TEST(MultiPicker, MovingInAChosenNameAddsAndShowsNothing) {
  Multi m;
  m.model.SetChosenPairs({{"螺纹2505", "rb2505"}, {"", "x"}});
  m.model.Start();
  EXPECT_EQ(m.model.Chosen(), (std::vector<std::string>{"螺纹2505"}));  // empty names skipped
  m.model.SelectNode(0, 0);
  m.model.SetHighlighted({3});
  m.model.MoveIn();
  EXPECT_EQ(m.model.Chosen(), (std::vector<std::string>{"螺纹2505"}));
  EXPECT_TRUE(m.Messages().empty());
  m.model.SelectAllAndMoveIn();
  EXPECT_EQ(m.model.Chosen(), (std::vector<std::string>{"螺纹2505", "螺纹主连", "螺纹指数", "螺纹2501", "螺纹2510",
                                                        "螺纹2512"}));
}

TEST(MultiPicker, UpOnTheFirstAndDownOnTheLastDoNothing) {
  Multi m;
  m.model.SetChosenPairs({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  m.model.Start();
  struct Case {
    int current;
    bool up;
    std::vector<std::string> chosen;
    int after;
  } cases[] = {
      {0, true, {"a", "b", "c"}, 0},
      {2, false, {"a", "b", "c"}, 2},
      {1, true, {"b", "a", "c"}, 0},
      {1, false, {"a", "c", "b"}, 2},
      {-1, true, {"a", "b", "c"}, -1},
  };
  for (const Case& c : cases) {
    Multi fresh;
    fresh.model.SetChosenPairs({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    fresh.model.Start();
    fresh.model.SetCurrentChosen(c.current);
    c.up ? fresh.model.MoveUp() : fresh.model.MoveDown();
    EXPECT_EQ(fresh.model.Chosen(), c.chosen) << c.current << c.up;
    EXPECT_EQ(fresh.model.CurrentChosen(), c.after) << c.current << c.up;
  }
  m.model.SetCurrentChosen(1);
  m.model.RemoveCurrent();
  EXPECT_EQ(m.model.Chosen(), (std::vector<std::string>{"a", "c"}));
  m.model.ClearChosen();
  EXPECT_TRUE(m.model.Chosen().empty());
}

TEST(MultiPicker, ConfirmDropsNamesWithoutCodeAndAlwaysCallsBack) {
  Multi m;
  int calls = 0;
  std::vector<ContractNameCode> got = {{"old", "old"}};
  m.model.SetCallback([&](const std::vector<ContractNameCode>& pairs) {
    ++calls;
    got = pairs;
  });
  m.model.Start();
  EXPECT_TRUE(m.model.Confirm().empty());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(got.empty());

  Multi n;
  n.model.SetChosenPairs({{"不存在", "zz01"}, {"豆粕2509", "m2509"}, {"螺纹主连", "rbZL"}});
  n.model.Start();
  const std::vector<ContractNameCode> expected = {{"豆粕2509", "m2509"}, {"螺纹主连", "rbZL"}};
  EXPECT_EQ(n.model.Confirm(), expected);
  EXPECT_EQ(n.model.ChosenPairs(), expected);
}

TEST(MultiPicker, KindButtonsAndTreeNodesListCandidates) {
  Multi m;
  m.model.Start();
  m.model.SelectNode(1, -1);  // DCE: continuous and valid of each variety
  EXPECT_EQ(pickertest::Codes(m.model.Candidates()),
            (std::vector<std::string>{"mZL", "m0000", "m2505", "m2509", "iZL", "i0000", "i2509"}));
  m.model.ListKind(2);
  EXPECT_EQ(pickertest::Codes(m.model.Candidates()), (std::vector<std::string>{"m2505", "i2509"}));
  m.model.SelectNode(0, 1);
  m.model.ListKind(32);
  EXPECT_EQ(pickertest::Codes(m.model.Candidates()), (std::vector<std::string>{"cu2501"}));
  // A child index the node does not have lists the node itself, never reads past its children.
  m.model.SelectNode(1, 99);
  EXPECT_EQ(pickertest::Codes(m.model.Candidates()),
            (std::vector<std::string>{"mZL", "m0000", "m2505", "m2509", "iZL", "i0000", "i2509"}));
  for (int root = 0; root < 8; ++root) m.model.SelectNode(root, 99);  // the recent branch among them
}

TEST(MultiPicker, TypedCodesAnyCaseReachTheVarietyAndHighlight) {
  for (const char* typed : {"rb", "RB", "Rb"}) {
    Multi m;
    m.model.Start();
    m.model.Search(typed);
    EXPECT_EQ(m.model.Selection(), std::make_pair(0, 0)) << typed;
    EXPECT_EQ(m.model.Highlighted(), (std::set<int>{0})) << typed;  // 螺纹主连 rbZL
  }
  Multi m;
  m.model.Start();
  m.model.Search("i2509");  // no alias: the current list is searched
  EXPECT_TRUE(m.model.Highlighted().empty());
  m.model.SelectNode(1, 1);
  m.model.Search("I2509");
  EXPECT_EQ(m.model.Highlighted(), (std::set<int>{2}));
  m.model.Search("");
  EXPECT_EQ(m.model.Selection(), std::make_pair(0, 0));
}

TEST(MultiPicker, ACodeTypedKeyByKeyMovesInThatContractAlone) {
  Multi m;
  m.model.Start();
  const std::string code = "rb2505";
  for (std::size_t n = 1; n <= code.size(); ++n) m.model.Search(code.substr(0, n));
  // The one candidate whose code is rb2505, found in the list shown.
  std::set<int> expected;
  const std::vector<std::string> codes = pickertest::Codes(m.model.Candidates());
  for (std::size_t row = 0; row < codes.size(); ++row)
    if (codes[row] == code) expected.insert(static_cast<int>(row));
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(m.model.Highlighted(), expected);
  m.model.MoveIn();
  EXPECT_EQ(m.model.Chosen(), (std::vector<std::string>{"螺纹2505"}));
  // A search that finds nothing leaves nothing of the one before highlighted.
  m.model.Search("rb2505x");
  EXPECT_TRUE(m.model.Highlighted().empty());
}
