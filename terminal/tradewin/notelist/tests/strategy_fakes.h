// Recording stand-ins for the note list's command tests: a strategy host
// whose model list is a vector, a strategy-window factory that answers as
// set and writes what was opened into a shared journal, a trading core that
// records orders, and prompts that record what the user was told.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "notelist/bar_commands.h"
#include "notelist/running_strategies.h"
#include "notelist/strategy_windows.h"

namespace notetest {

using Journal = std::shared_ptr<std::vector<std::string>>;

// The defaults, 5 x 60 seconds, give the period "5 分钟" seen in most keys of the tests. IF2409
// alone gets a name that differs from its code, so a test can tell which of the two was written.
inline AutoTradeParam Model(const std::string& policy, const std::string& code, int cycle = 5, int unit = 60) {
  AutoTradeParam p;
  p.strPolicyModel = policy;
  p.strCode = code;
  p.strCodeName = code == "IF2409" ? "沪深2409" : code;
  p.nCycle = cycle;
  p.emCycleType = unit;
  return p;
}

// Index-based host over a plain vector. Erasing shifts the later models down by one, and the code
// under test has to follow that with its own indexes. Calls are journaled before the index is
// checked, so a call with a bad index still shows in the journal.
class RecordingHost : public StrategyHostPort {
 public:
  explicit RecordingHost(Journal journal) : m_journal(std::move(journal)) {}
  // Gives a copy, so the caller's list doesn't follow later deletions.
  void GetAllData(std::vector<AutoTradeParam>& out) override { out = models; }
  void DelModal(int index) override {
    m_journal->push_back("del " + std::to_string(index));
    if (Valid(index)) models.erase(models.begin() + index);
  }
  // A re-created model goes to the end of the list, as the strategy host does.
  int ReCreatModal(int index, const std::string& policyVar) override {
    m_journal->push_back("recreate " + std::to_string(index) + " " + policyVar);
    // A negative recreateResult is the refusal a test asks for; the list then stays as it was,
    // though the call is in the journal.
    if (recreateResult < 0 || !Valid(index)) return recreateResult;
    // Copied before the erase, which would leave a reference into the vector dangling.
    AutoTradeParam model = models[index];
    model.strPolicyVar = policyVar;
    models.erase(models.begin() + index);
    models.push_back(model);
    // The new index is the last place, whatever recreateResult holds: re-creating index 0 of three
    // models returns 2, and the other two move down to 0 and 1.
    return static_cast<int>(models.size()) - 1;
  }
  void ChangeModal(int index, int mode, bool refresh) override {
    m_journal->push_back("change " + std::to_string(index) + " " + std::to_string(mode) + (refresh ? " 1" : " 0"));
  }
  void ResetModalVar(int index) override { m_journal->push_back("reset " + std::to_string(index)); }
  // An index outside the list gets a fixed text instead of a failure.
  std::string ModalPolicyName(int index) override { return Valid(index) ? models[index].strPolicyModel : "策略自动开仓"; }
  std::vector<std::pair<std::string, double>> FormulaParams(const std::string&) override { return formulaParams; }

  std::vector<AutoTradeParam> models;
  std::vector<std::pair<std::string, double>> formulaParams;
  int recreateResult = 0;

 private:
  // Guards each access by index into the vector; negative values and the size itself are refused.
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(models.size()); }
  Journal m_journal;
};

// A panel whose life is visible in the journal. It shares ownership of the journal, so it can
// still write when destroyed after the factory that made it.
class RecordingPanel : public StrategyRunPanel {
 public:
  RecordingPanel(Journal journal, std::string name) : m_journal(std::move(journal)), m_name(std::move(name)) {}
  // Closing is recorded by the destructor, so "close" appears at the moment the owner releases the
  // panel.
  ~RecordingPanel() override { m_journal->push_back("close " + m_name); }
  void ShowAgain() override { m_journal->push_back("again " + m_name); }

 private:
  Journal m_journal;
  std::string m_name;
};

class RecordingWindows : public StrategyWindowFactory {
 public:
  explicit RecordingWindows(Journal journal) : m_journal(std::move(journal)) {}
  std::optional<AutoTradeResult> RunAutoTrade() override {
    m_journal->push_back("autotrade");
    // With no function set this answers nullopt, as a user who cancels the set-up would.
    return onAutoTrade ? onAutoTrade() : std::nullopt;
  }
  void ChangePositionData(int modelIndex, const StrategyPositionData& p) override {
    m_journal->push_back("positions " + std::to_string(modelIndex));
    // Keeps the latest call's figures only; the journal holds the model index they were sent for.
    positions = p;
  }
  std::optional<std::vector<std::string>> ModifyPolicyParam(
      const std::vector<std::pair<std::string, std::string>>& params, const std::string& policyName) override {
    m_journal->push_back("params " + policyName);
    offeredParams = params;
    // Left unset, this is nullopt and means the editor was cancelled. The values are returned as
    // set, without a check against the number of parameters offered.
    return editedValues;
  }
  void PolicyPublicSet() override { m_journal->push_back("resend settings"); }
  std::unique_ptr<StrategyRunPanel> CreateRunPanel(int modelIndex, const AutoTradeParam&, const std::string& name,
                                                   const std::string& caption) override {
    // The index, name and caption go into one entry, so a test comparing it checks all three at
    // once.
    m_journal->push_back("open " + std::to_string(modelIndex) + " " + name + " [" + caption + "]");
    return std::make_unique<RecordingPanel>(m_journal, name);
  }

  std::function<std::optional<AutoTradeResult>()> onAutoTrade;
  std::optional<std::vector<std::string>> editedValues;
  std::vector<std::pair<std::string, std::string>> offeredParams;
  StrategyPositionData positions;

 private:
  Journal m_journal;
};

// The user's answers and what was shown.
struct RecordingPrompt {
  std::vector<NoteNotice> shown;
  bool answer = true;
  NotePrompt Prompt() {
    // The callback holds this object's address, so the prompt must outlive whoever keeps the
    // callback and must not move. The answer is read at each call, so a test can change it after
    // handing the callback out.
    return [this](const NoteNotice& n) {
      shown.push_back(n);
      return answer;
    };
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const NoteNotice& n : shown) texts.push_back(n.text);
    return texts;
  }
};

// Trading port that sends nothing: it stores what it was asked to do and answers from the flags
// the test sets.
class RecordingTrade : public NoteTradePort {
 public:
  int Order(TradeVar& tv) override {
    // Stored before the refusal is written, so the recorded order doesn't carry the memo, while
    // the caller's own does.
    orders.push_back(tv);
    if (refuseOrders) {
      tv.strMemo = refusal;
      return 2;
    }
    return 14;
  }
  TickValue LastQuote(const TradeVar& tv) override {
    TickValue q{};
    // The prices start at zero and stay there for a code without an entry. The loop runs to the
    // end, so of two entries for one code the later one counts.
    for (const auto& [code, bid, ask] : quotes)
      if (code == tv.strCode) q.buyPrice = bid, q.sellPrice = ask;
    return q;
  }
  int CancelOrder(const std::string& orderSysId) override {
    cancels.push_back(orderSysId);
    // A refused cancel is still in the list, so tests can tell a refusal from a call that was
    // never made.
    return refuseCancels ? 2 : 14;
  }
  int DelOneCondition(int id) override {
    deletedConditions.push_back(id);
    return -1;
  }
  bool SetConditionValid(int id, bool valid) override {
    validity.emplace_back(id, valid);
    return true;
  }
  void DelAllConditions() override { ++allConditionsDeleted; }
  bool IsRealLogin() override { return realLogin; }
  bool TradingForbidden() override { return forbidden; }
  void QueryPositions() override { ++positionQueries; }
  void RefreshTrades() override { ++tradeRefreshes; }

  std::vector<std::tuple<std::string, double, double>> quotes;  // code, bid, ask
  std::vector<TradeVar> orders;
  std::vector<std::string> cancels;
  std::vector<int> deletedConditions;
  std::vector<std::pair<int, bool>> validity;
  bool refuseOrders = false, refuseCancels = false, realLogin = true, forbidden = false;
  std::string refusal = "资金不足";
  int allConditionsDeleted = 0, positionQueries = 0, tradeRefreshes = 0;
};

// The lists as the commands see them, laid out by the test.
class FakeView : public NoteListView {
 public:
  std::string LeftLabel() const override { return left; }
  std::string RightLabel() const override { return right; }
  const NoteRowTable& LeftRows() const override { return leftRows; }
  const NoteRowTable& RightRows() const override { return rightRows; }
  std::vector<int> LeftSelection() const override { return leftSelected; }
  std::vector<int> RightSelection() const override { return rightSelected; }
  const std::map<std::string, std::vector<std::string>>& OrderRows() const override { return orderRows; }
  const std::vector<int>& ConditionIds() const override { return conditionIds; }
  // Takes a position in conditionIds, not an id, and it must be below the size: with ids {7, 9},
  // position 1 removes 9.
  void RemoveConditionId(std::size_t position) override { conditionIds.erase(conditionIds.begin() + position); }
  // Records the label and leaves leftRows alone; a test that needs new rows sets them itself.
  void RefillLeft(const std::string& label) override { refills.push_back(label); }
  void ShowLeftTab(int index) override {
    // Index 0 is the policy tab; any other index leaves the label unchanged.
    if (index == 0) left = kNoteTabPolicy;
  }
  // The row stays in leftRows, so row numbers keep their meaning across several deletions in one
  // command.
  void DeleteLeftRow(int row) override { deletedRows.push_back(row); }
  void ClearRightSelection() override { rightSelected.clear(); }

  std::string left = kNoteTabPolicy, right = kNoteTabPosition;
  NoteRowTable leftRows, rightRows;
  std::vector<int> leftSelected, rightSelected;
  std::map<std::string, std::vector<std::string>> orderRows;
  std::vector<int> conditionIds;
  std::vector<std::string> refills;
  std::vector<int> deletedRows;
};

}  // namespace notetest
