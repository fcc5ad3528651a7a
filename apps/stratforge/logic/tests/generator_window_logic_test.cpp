// The generator window's plain rules: the five panels' rectangles worked by
// hand, the title's bracketed strategy name, and the command table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stratforge/logic/generator_window_logic.h"

namespace {

TEST(GeneratorLayout, TheFivePanelsOfTwoClientSizes) {
  // 1264/5 = 252 r 4, 2*761/3 = 507 r 1, 4*1264/5 = 1011 r 1, 761/2 = 380 r 1: no cap.
  const GeneratorLayout a = Generator_Layout({0, 0, 1264, 761});
  EXPECT_EQ(a.list, (GeneratorRect{0, 0, 256, 508}));
  EXPECT_EQ(a.parameter, (GeneratorRect{0, 513, 256, 761}));
  EXPECT_EQ(a.picking, (GeneratorRect{261, 0, 1012, 256}));
  EXPECT_EQ(a.lists, (GeneratorRect{261, 261, 1012, 761}));
  EXPECT_EQ(a.information, (GeneratorRect{1017, 0, 1264, 761}));
  // Every cap: the list 300 wide, the lists 500 high, the information 300 wide.
  const GeneratorLayout b = Generator_Layout({0, 0, 1920, 1040});
  EXPECT_EQ(b.list, (GeneratorRect{0, 0, 300, 694}));
  EXPECT_EQ(b.parameter, (GeneratorRect{0, 699, 300, 1040}));
  EXPECT_EQ(b.picking, (GeneratorRect{305, 0, 1615, 535}));
  EXPECT_EQ(b.lists, (GeneratorRect{305, 540, 1615, 1040}));
  EXPECT_EQ(b.information, (GeneratorRect{1620, 0, 1920, 1040}));
}

TEST(GeneratorLayout, TheTitleKeepsOneBracketedStrategyName) {
  std::string current;
  std::string title = "Quarrix智能策略平台-u7";
  title = Generator_TitleWithStrategy(title, current, "甲");
  EXPECT_EQ(title, "Quarrix智能策略平台-u7 [甲]");
  title = Generator_TitleWithStrategy(title, current, "乙");
  EXPECT_EQ(title, "Quarrix智能策略平台-u7 [乙]");
  EXPECT_EQ(current, "乙");
  // A title that lost the brackets gets them again.
  title = Generator_TitleWithStrategy("Quarrix智能策略平台-u7", current, "丙");
  EXPECT_EQ(title, "Quarrix智能策略平台-u7 [丙]");
  // An empty name takes the name away and keeps the one remembered.
  title = Generator_TitleWithStrategy(title, current, "");
  EXPECT_EQ(title, "Quarrix智能策略平台-u7 ");
  EXPECT_EQ(current, "丙");
}

struct Recording : GeneratorCommandHandler {
  std::vector<std::string> calls;
  int answer = 0;
  int OnNewStrategy() override { return Note("new"), answer; }
  int OnPreview() override { return Note("preview"), answer; }
  void OnBacktest() override { Note("backtest"); }
  void OnSave() override { Note("save"); }
  void OnSaveCompile() override { Note("saveCompile"); }
  void OnEvaluationRecords() override { Note("records"); }
  void OnAddCondition(int kind, const GeneratorPickedCondition& p) override {
    Note("add " + std::to_string(kind));
    picked = p;
  }
  void OnAddQuickConditions(int kind, const std::vector<std::string> (&q)[2]) override {
    Note("quick " + std::to_string(kind));
    quick[0] = q[0];
    quick[1] = q[1];
  }
  void OnClearList(const std::string& t) override { Note("clear " + t); }
  void OnRemoveEntry(const std::string& t) override { Note("remove " + t); }
  int OnDeleteStrategy(const std::string& t) override { return Note("delete " + t), answer; }
  void OnOpenStrategy(const std::string& t) override { Note("open " + t); }
  void OnPassword() override { Note("password"); }
  int OnChooseIndicator(const std::string& t) override { return Note("indicator " + t), answer; }
  void OnEditList(const std::string& t) override { Note("edit " + t); }
  void Note(std::string s) { calls.push_back(std::move(s)); }
  GeneratorPickedCondition picked;
  std::vector<std::string> quick[2];
};

TEST(GeneratorLayout, TheCommandTable) {
  struct Case {
    std::intptr_t code;
    const char* call;  // "" nothing
  };
  const std::intptr_t high = std::intptr_t{0x0003} << 16;  // a notice code in the high word
  const Case cases[] = {
      {1000, "new"}, {1001, "preview"}, {1002, "backtest"}, {1003, "save"}, {1004, "saveCompile"},
      {1005, "records"}, {1007, "add 0"}, {1008, "add 1"}, {1009, "add 2"}, {high | 1007, "add 0"},
      {1010, "add 3"}, {1025, "quick 0"}, {1028, "quick 3"}, {1014, ""}, {1006, ""}, {1011, ""}, {1029, ""},
      {2025, "clear 开多条件"}, {2026, "remove 开多条件"}, {2027, "delete 开多条件"},
      // 2025-2027 count whole: with a high word they are no command.
      {high | 2025, ""}, {high | 2027, ""}, {2028, "open 开多条件"}, {high | 2028, "open 开多条件"},
      {2029, "password"}, {2030, "indicator 开多条件"}, {2031, "edit 开多条件"}, {2032, ""}, {2033, ""},
      {2024, ""}, {999, ""}, {0, ""}, {-1, ""}};
  for (const Case& c : cases) {
    Recording r;
    EXPECT_EQ(Generator_DispatchCommand(r, c.code, "开多条件"), 0) << c.code;
    EXPECT_EQ(r.calls.empty() ? std::string() : r.calls.front(), c.call) << c.code;
    EXPECT_LE(r.calls.size(), 1u) << c.code;
  }
  // The refusals of the four that can refuse reach the sender.
  for (const std::intptr_t code : {1000, 1001, 2027, 2030}) {
    Recording r;
    r.answer = -1;
    EXPECT_EQ(Generator_DispatchCommand(r, code, "x"), -1) << code;
  }
}

// The add commands carry the texts of the moment of the click to the handler.
TEST(GeneratorLayout, AddCommandsCarryTheirTexts) {
  Recording r;
  GeneratorCommand add;
  add.code = kGenAddCloseShort;
  add.picked = {"K", "向上", "", false};
  EXPECT_EQ(Generator_DispatchCommand(r, add), 0);
  EXPECT_EQ(r.calls, std::vector<std::string>{"add 3"});
  EXPECT_EQ(r.picked.left, "K");
  EXPECT_EQ(r.picked.op, "向上");
  EXPECT_FALSE(r.picked.rightEnabled);
  GeneratorCommand quick;
  quick.code = kGenQuickOpenShort;
  quick.quick[0] = {"a"};
  quick.quick[1] = {"b", "c"};
  EXPECT_EQ(Generator_DispatchCommand(r, quick), 0);
  EXPECT_EQ(r.calls.back(), "quick 2");
  EXPECT_EQ(r.quick[1], (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(r.quick[0], std::vector<std::string>{"a"});
}

}  // namespace
