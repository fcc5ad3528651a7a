// The generator's main window without a widget: the layout of its five
// panels (plain arithmetic on the client rectangle), the title with the
// strategy's name in brackets, and the command table of the panels' message
// WND_GENERATOR_COMMAND as a dispatcher over the window's handlers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GeneratorRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const GeneratorRect&) const = default;
};

// The client rectangle and the five panels', in the window's order.
struct GeneratorLayout {
  GeneratorRect client, list, parameter, picking, lists, information;
};

// Gaps of 5 pixels; with q(a, n) = a / n + a mod n: the list panel (trees)
// L, T, q(R, 5), q(2B, 3) at most 300 wide, the parameter panel under it; the
// picking panel right of the list, up to q(4R, 5) and q(B, 2) - 125; the
// lists panel under it at most 500 high; the information panel on the right,
// at most 300 wide.
GeneratorLayout Generator_Layout(const GeneratorRect& client);

// The title once `name` is the strategy shown: "<title> [<name>]" the first
// time, the bracketed old name replaced after; `current` (the name in the
// title) follows. An empty name takes the brackets' content away.
std::string Generator_TitleWithStrategy(const std::string& title, std::string& current, const std::string& name);

// The panels' commands (wParam of WND_GENERATOR_COMMAND).
enum GeneratorCommandCode : int {
  kGenNewStrategy = 1000,
  kGenPreview = 1001,
  kGenBacktest = 1002,
  kGenSave = 1003,
  kGenSaveCompile = 1004,
  kGenEvaluationRecords = 1005,
  kGenAddOpenLong = 1007,
  kGenAddCloseLong = 1008,
  kGenAddOpenShort = 1009,
  kGenAddCloseShort = 1010,
  kGenLeftOperand = 1014,
  kGenRightOperand = 1015,
  kGenOperator = 1016,
  kGenCombinationBox = 1021,
  kGenQuickOpenLong = 1025,
  kGenQuickCloseLong = 1026,
  kGenQuickOpenShort = 1027,
  kGenQuickCloseShort = 1028,
  kGenClearList = 2025,
  kGenRemoveEntry = 2026,
  kGenDeleteStrategy = 2027,
  kGenOpenStrategy = 2028,
  kGenPassword = 2029,
  kGenChooseIndicator = 2030,
  kGenEditList = 2031,
  kGenIgnored1 = 2032,
  kGenIgnored2 = 2033,
};

// An operand condition as the picking panel's boxes held it when the add
// button was clicked: left operand, operator, right operand and whether the
// right box was enabled (the operators 向上 and 向下 disable it).
struct GeneratorPickedCondition {
  std::string left, op, right;
  bool rightEnabled = true;
};

// One command on the window bus: its code (wParam) and a copy of every text
// it needs, taken when the user acted, so a panel changed meanwhile cannot
// change what the command does.
struct GeneratorCommand {
  std::intptr_t code = 0;
  std::string text;                   // the list panels' and trees' text
  GeneratorPickedCondition picked;    // 1007-1010
  std::vector<std::string> quick[2];  // 1025-1028: the ticked captions of quick group 1 and 2
};

// What the window does for each command; a result of -1 means refused or
// cancelled (the sending panel keeps its own state).
class GeneratorCommandHandler {
 public:
  virtual ~GeneratorCommandHandler() = default;
  virtual int OnNewStrategy() = 0;
  virtual int OnPreview() = 0;
  virtual void OnBacktest() = 0;
  virtual void OnSave() = 0;
  virtual void OnSaveCompile() = 0;
  virtual void OnEvaluationRecords() = 0;
  // kind 0..3: 开多条件, 平多条件, 开空条件, 平空条件.
  virtual void OnAddCondition(int kind, const GeneratorPickedCondition& picked) = 0;
  // quick: the ticked captions of the two groups when the button was clicked.
  virtual void OnAddQuickConditions(int kind, const std::vector<std::string> (&quick)[2]) = 0;
  virtual void OnClearList(const std::string& listName) = 0;
  virtual void OnRemoveEntry(const std::string& itemAndList) = 0;
  virtual int OnDeleteStrategy(const std::string& entry) = 0;
  virtual void OnOpenStrategy(const std::string& entry) = 0;
  virtual void OnPassword() = 0;
  virtual int OnChooseIndicator(const std::string& categoryAndName) = 0;
  virtual void OnEditList(const std::string& listName) = 0;
};

// Runs one command: codes 1000-1028 and 2028-2033 by the low 16 bits of
// `wParam` (the picking panel forwards its buttons' notices with their code in
// the high word), 2025-2027 by the whole value; 1014, 2032, 2033 and unknown
// codes do nothing. The handler's answer, else 0.
int Generator_DispatchCommand(GeneratorCommandHandler& handler, const GeneratorCommand& command);
// A command with a text only.
int Generator_DispatchCommand(GeneratorCommandHandler& handler, std::intptr_t wParam, const std::string& text);
