// The optimiser window's runs as a user makes them, off screen, over runners
// the test holds: ranges typed, "K线优化", the ranked rows, a row clicked,
// the sorts, a row saved through its menu, refused starts, and "停止优化".
// Screenshots optimiser_running.png and optimiser_results.png in build/screenshots/paramtuner/.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QLineEdit>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "controls/curve_ctrl.h"
#include "controls/grid_ctrl.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "optimization_result_dlg.h"
#include "paramtuner_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

using namespace Paramtuner;

// Values (Fast, Slow) give one long round trip 100 -> 100 + Fast + Slow. A
// run whose Fast is in `held` waits until the runs are told to stop.
class HeldPool final : public RunnerPool {
 public:
  // Filled by makePool before the dialog gets the pool and not changed afterwards; Run only reads
  // it.
  std::set<int> held;
  // Clearing the stop flag lets the pool be used again after a stop; otherwise held runs would
  // pass straight through.
  void Release() override {
    std::lock_guard guard(m_lock);
    m_values.clear();
    m_stop = false;
  }
  // One slot per runner in both vectors; the runner's index selects its values and its cut mark.
  bool Create(const AutoTradeParam&, std::string&) override {
    std::lock_guard guard(m_lock);
    m_values.emplace_back();
    m_cut.push_back(false);
    return true;
  }
  int Count() const override { return static_cast<int>(m_values.size()); }
  // Returns the values as comma-separated text, {5, 20} as "5,20", the same text Outcome later
  // gives as paramText.
  std::string SetVar(int index, const std::vector<std::int32_t>& values) override {
    std::lock_guard guard(m_lock);
    m_values[static_cast<std::size_t>(index)] = values;
    return Text(values);
  }
  // A run that is not held passes the wait at once. A held one sleeps until RequestStopAll, and
  // the wait gives up m_lock meanwhile, so other runners and the stop request can still take it.
  // The run returns true either way; being cut short shows only in Outcome.
  bool Run(int index, const std::string&, const std::string&, int, bool) override {
    std::unique_lock lock(m_lock);
    const auto& v = m_values[static_cast<std::size_t>(index)];
    // Counted before the wait, so a test can see that a held run has begun while it is still
    // blocked.
    ++started;
    m_wake.notify_all();
    const bool hold = held.count(v[0]) != 0;
    m_wake.wait(lock, [&] { return !hold || m_stop; });
    m_cut[static_cast<std::size_t>(index)] = hold;
    return true;
  }
  // A cut run still reports its trades, so it can appear as a row, but with complete false and a
  // reason.
  RunnerOutcome Outcome(int index) override {
    std::lock_guard guard(m_lock);
    const auto& v = m_values[static_cast<std::size_t>(index)];
    RunnerOutcome o;
    o.paramText = Text(v);
    o.complete = !m_cut[static_cast<std::size_t>(index)];
    o.why = o.complete ? "" : "stopped";
    o.trades = Trades(v[0], v[1]);
    return o;
  }
  void RequestStopAll() override {
    {
      // The flag is set under the lock so that a runner between testing it and falling asleep
      // cannot miss the wake-up. The block ends before notify_all, so woken runners do not run
      // into a lock still held here.
      std::lock_guard guard(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
  }
  // Static, so a test can work out the expected figures without a pool: (5, 20) buys at 100 and
  // sells at 125 one minute later.
  static std::vector<TradeType> Trades(int fast, int slow) {
    TradeType open, close;
    open.strCode = close.strCode = "A";
    open.direction = LONG_BUY;
    close.direction = LONG_SELL;
    open.price = 100;
    close.price = 100 + fast + slow;
    open.vol = close.vol = 1;
    open.tradeTime = 1741000000;
    close.tradeTime = 1741000060;
    return {open, close};
  }
  // Atomic because the tests poll it from the window thread without taking m_lock.
  std::atomic<int> started{0};

 private:
  static std::string Text(const std::vector<std::int32_t>& v) {
    std::string text;
    for (std::size_t k = 0; k < v.size(); ++k) text += (k ? "," : "") + std::to_string(v[k]);
    return text;
  }
  // Guards the values, the cut marks and the stop flag, which the runners and the window thread
  // share.
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<std::vector<std::int32_t>> m_values;
  std::vector<bool> m_cut;
  bool m_stop = false;
};

// The code "A" must match the one in HeldPool::Trades and the one typed into the window.
std::shared_ptr<ContractFactsTable> Facts() {
  auto facts = std::make_shared<ContractFactsTable>();
  facts->Add("A", ContractTerms{10, 0, 1, 1}, {});
  return facts;
}

// Holds one optimiser window and what its services answer. Set loadResult before Open and held
// before the pool is made; picked and clock are read at each call and may change later. The
// services capture this, so the object must stay where it is, and dlg is declared last so that it
// is destroyed before the members its services use.
struct RunWindow {
  int loadResult = 0;
  std::set<int> held;
  // Owned by the dialog, not by this struct: null until makePool runs, and not to be used once dlg
  // is gone.
  HeldPool* pool = nullptr;
  std::shared_ptr<ContractFactsTable> facts = Facts();
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  // Message boxes go to answers while this lives, so a test reads their text instead of being
  // blocked by them.
  ScopedPromptAnswerer scoped{answers};
  suitetest::TempInstallDir install;
  int saves = 0;
  std::int64_t clock = 1741388400;
  std::optional<std::string> picked;
  std::unique_ptr<CParamtunerDlg> dlg;

  void Open() {
    CParamtunerDlg::Services s;
    s.loadStrategy = [this](const std::string&) { return loadResult; };
    s.params = [] { return std::vector<std::pair<std::string, std::string>>{{"Fast", "5"}, {"Slow", "20"}}; };
    s.now = [this] { return clock; };
    // The held set is copied here, so later changes to RunWindow::held do not reach a pool already
    // made.
    s.makePool = [this] {
      auto p = std::make_unique<HeldPool>();
      p->held = held;
      pool = p.get();
      return p;
    };
    s.facts = facts;
    s.processors = 2;
    // Counts the save and, through the comma operator, reports success.
    s.saveSettings = [this](const OptimiserSettings&) { return ++saves, true; };
    s.propertyFile = [](const std::string& strategy) { return "formula/" + strategy + ".json"; };
    s.pickContract = [this](QWidget*) { return picked; };
    dlg = std::make_unique<CParamtunerDlg>("u1", "MaCross", std::move(s));
    static_cast<QLineEdit*>(dlg->Control(IDC_OPT_CONTRACT))->setText("A");
    dlg->show();
    QApplication::processEvents();
    // Set again after the window is shown and its events handled, so whatever showing does to the
    // field, the run uses "A".
    static_cast<QLineEdit*>(dlg->Control(IDC_OPT_CONTRACT))->setText("A");
    // A small capital: every row's score differs at two decimals.
    static_cast<QLineEdit*>(dlg->Control(IDC_OPT_CAPITAL))->setText("1000");
  }
  // Rows 0 and 1 are Fast and Slow, in the order params gives them; columns 2 to 4 take start, end
  // and step.
  void Ranges(const char* fast[3], const char* slow[3]) {
    for (int c = 0; c < 3; ++c) {
      dlg->ParamGrid()->item(0, 2 + c)->setText(QString::fromUtf8(fast[c]));
      dlg->ParamGrid()->item(1, 2 + c)->setText(QString::fromUtf8(slow[c]));
    }
  }
  void Click(int id) { QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(id)), Qt::LeftButton); }
  QTableView* Grid() const { return dlg->ResultsWindow()->ResultGrid(); }
  std::string Cell(int row, int column) const {
    return Grid()->model()->index(row, column).data().toString().toStdString();
  }
  std::vector<std::string> ParamColumn() const {
    std::vector<std::string> out;
    for (int r = 0; r < Grid()->model()->rowCount(); ++r) out.push_back(Cell(r, 1));
    return out;
  }
  // modelRow counts from 0 without the header. The click goes to the viewport because visualRect
  // gives viewport coordinates and a table view takes its mouse events there.
  void ClickRow(int modelRow, Qt::MouseButton button = Qt::LeftButton) {
    const QRect at = Grid()->visualRect(Grid()->model()->index(modelRow, 1));
    QTest::mouseClick(Grid()->viewport(), button, {}, at.center());
  }
  // True only in the idle state: both run buttons and the capital usable, and the stop button not.
  bool InputsEnabled() const {
    return dlg->Control(IDC_OPT_KLINE_RUN)->isEnabled() && dlg->Control(IDC_OPT_TICK_RUN)->isEnabled() &&
           dlg->Control(IDC_OPT_CAPITAL)->isEnabled() && !dlg->Control(IDC_OPT_STOP)->isEnabled();
  }
};

// 3 to 7 by 2 gives 3, 5, 7 and 10 to 30 by 10 gives 10, 20, 30, so a run has 9 combinations.
const char* kFast[3] = {"3", "7", "2"};
const char* kSlow[3] = {"10", "30", "10"};

TEST(OptimiserWindowRun, RangesToRankedRowsDetailsSortsAndASavedSet) {
  RunWindow w;
  w.Open();
  w.Ranges(kFast, kSlow);
  w.Click(IDC_OPT_KLINE_RUN);
  // The click is delivered directly, so the start has already switched the buttons when it
  // returns.
  EXPECT_FALSE(w.dlg->Control(IDC_OPT_KLINE_RUN)->isEnabled());
  EXPECT_TRUE(w.dlg->Control(IDC_OPT_STOP)->isEnabled());
  EXPECT_EQ(w.saves, 1);
  // The rows arrive through the window's timers, so the event loop has to run; qWaitFor keeps it
  // going while it polls.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Grid()->model()->rowCount() == 9; }, 10000));
  // Winning trips only: ranked by Fast + Slow, numbered 1 to 9.
  EXPECT_EQ(w.ParamColumn(), (std::vector<std::string>{"7,30", "5,30", "3,30", "7,20", "5,20", "3,20", "7,10", "5,10",
                                                       "3,10"}));
  for (int r = 0; r < 9; ++r) EXPECT_EQ(w.Cell(r, 0), std::to_string(r + 1));
  EXPECT_EQ(w.Grid()->model()->headerData(2, Qt::Horizontal).toString().toStdString(), " 综合评分");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.InputsEnabled(); }, 5000));

  // Row 5 (5,20): its 35 report texts as the figures give them, its trades, its curve.
  w.ClickRow(4);
  // The expected report is computed from the inputs the window itself shows, so it does not depend
  // on the default dates. Model row 4 is "5,20": its sum of 25 comes after 37, 35, 33 and 27.
  RunContext context;
  context.capital = static_cast<QLineEdit*>(w.dlg->Control(IDC_OPT_CAPITAL))->text().toInt();
  context.start = static_cast<QDateEdit*>(w.dlg->Control(IDC_OPT_DATE_START))->date().startOfDay().toSecsSinceEpoch();
  context.end = static_cast<QDateEdit*>(w.dlg->Control(IDC_OPT_DATE_END))->date().startOfDay().toSecsSinceEpoch();
  context.strategyName = "MaCross";
  context.contractCode = "A";
  context.periodText = "1 分钟";
  const RunStatisticsResult expected = CalRunStatistics(HeldPool::Trades(5, 20), "5,20", context, *w.facts, 0);
  for (int row = 0; row < 35; ++row)
    EXPECT_EQ(w.dlg->ReportGrid()->item(row, 1)->text().toStdString(), expected.report[static_cast<std::size_t>(row)])
        << row;
  QAbstractItemModel* trades = w.dlg->ResultsWindow()->TradeGrid()->model();
  ASSERT_EQ(trades->rowCount(), 2);
  EXPECT_EQ(trades->index(0, 2).data().toString().toStdString(), "买");
  EXPECT_EQ(trades->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(trades->index(1, 2).data().toString().toStdString(), "卖");
  EXPECT_EQ(trades->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
  // The closing trade's price is 100 + 5 + 20 = 125, and the 25 below is its gain over the opening
  // price.
  EXPECT_EQ(trades->index(1, 4).data().toString().toStdString(), "125");
  EXPECT_EQ(trades->index(1, 7).data().toString().toStdString(), "25");
  suitetest::SaveScreenshotIn("paramtuner", "optimiser_results", *w.dlg);

  // The mouse over the curve's point (one close, one point): its value and
  // time; a move in the same second shows nothing new, one a second later does.
  w.dlg->Curve()->repaint();
  // The point's x and y serve as mouse positions in the curve below; the repaint above runs at
  // once, before they are read.
  const auto& points = w.dlg->Curve()->Model().Curves().at(0).m_points;
  ASSERT_EQ(points.size(), 1u);
  const CurvePoint& p = points[0];
  const std::string tip =
      Str_Format("数值 : %.0f", p.value) + "\n时间 : " + Time_TimeToString(static_cast<std::int64_t>(p.time), 0);
  // Each move a pixel from the last (a move to where the mouse is sends nothing).
  int dx = 0;
  // Returns the tip that one mouse move brings up. The old tip is hidden first, and since hideText
  // takes effect after a short delay, the wait keeps it from being taken for a new one. dx goes 1,
  // 0, 1 over the three calls.
  const auto hover = [&] {
    QToolTip::hideText();
    QTest::qWait(400);
    dx = dx == 0 ? 1 : 0;
    QTest::mouseMove(w.dlg->Curve(), QPoint(p.x + dx, p.y));
    QApplication::processEvents();
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string("(none)");
  };
  EXPECT_EQ(hover(), tip);
  EXPECT_EQ(hover(), "(none)") << "the same second";
  // The window reads the time through the now service, so this step alone moves it to the next
  // second.
  ++w.clock;
  EXPECT_EQ(hover(), tip);

  // A right click on row 2 (5,30) and "保存优化参数".
  QTimer::singleShot(100, [] {
    // Armed before the click, because a menu running its own event loop would hold the click until
    // it closes. The entry is found by its object name, and a menu still open is closed so that
    // the test cannot hang.
    if (QWidget* popup = QApplication::activePopupWidget())
      for (QAction* a : popup->actions())
        if (a->objectName() == "30121") a->trigger();
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  w.ClickRow(1, Qt::RightButton);
  // The context-menu event of that right click opens no second menu (the window's own).
  bool popup = false;
  QTimer::singleShot(100, [&popup] {
    if (QWidget* open = QApplication::activePopupWidget()) {
      popup = true;
      open->close();
    }
  });
  {
    const QPoint at = w.Grid()->visualRect(w.Grid()->model()->index(1, 1)).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w.Grid()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.Grid()->viewport(), &menu);
  }
  // Longer than the timer's 100 ms, so the check for a second menu has run before popup is read
  // and before the variable goes out of scope.
  QTest::qWait(200);
  EXPECT_FALSE(popup);
  std::ifstream in(w.install / "formula/MaCross.json");
  std::stringstream text;
  text << in.rdbuf();
  // The saved text joins the values with a slash, "5/30", where the grid shows "5,30".
  EXPECT_NE(text.str().find("\"strParam\":\"5/30\""), std::string::npos) << text.str();
  EXPECT_TRUE(w.answers->messageBoxes.empty());

  // "按回撤" and "按评分": renumbered, what was shown emptied.
  QTest::mouseClick(w.dlg->ResultsWindow()->SortButton(kSortDrawdown), Qt::LeftButton);
  EXPECT_EQ(w.Cell(0, 0), "1");
  EXPECT_EQ(trades->rowCount(), 0);
  EXPECT_EQ(w.dlg->ReportGrid()->item(0, 1)->text().toStdString(), "");
  QTest::mouseClick(w.dlg->ResultsWindow()->SortButton(kSortScore), Qt::LeftButton);
  EXPECT_EQ(w.ParamColumn().front(), "7,30");
  // The header or outside the rows: nothing.
  w.ClickRow(0);
  // Here row 0 is the header, unlike the model row 0 that ClickRow takes. Neither call may clear
  // or replace the two trades shown by the click before.
  w.dlg->ShowResultDetails(0);
  w.dlg->ShowResultDetails(-1);
  EXPECT_EQ(trades->rowCount(), 2);
}

// Three starts are refused with one message each and no run begun; a fourth, with one bad row
// beside a good one, goes ahead.
TEST(OptimiserWindowRun, RefusedStartsGiveTheInputsBack) {
  struct Case {
    const char* fast[3];
    const char* slow[3];
    const char* message;
  } cases[] = {
      {{"10", "5", "1"}, {"", "", ""}, "起始值不能大于结束值"},
      {{"1", "5", "abc"}, {"", "", ""}, "没有设置优化的参数,请设置"},
      {{"1", "1000", "1"}, {"1", "1000", "1"},
       "优化的组合为1000000组数据,超过200000组数据了,请重新设置合理的参数优化,太多数据会导致软件异常!"},
  };
  for (const Case& c : cases) {
    // A new window per case, so the message count starts from zero.
    RunWindow w;
    w.Open();
    // Through the const reference the members are arrays of const pointers, which Ranges does not
    // accept, so they are copied.
    const char* fast[3] = {c.fast[0], c.fast[1], c.fast[2]};
    const char* slow[3] = {c.slow[0], c.slow[1], c.slow[2]};
    w.Ranges(fast, slow);
    w.Click(IDC_OPT_KLINE_RUN);
    ASSERT_EQ(w.answers->messageBoxes.size(), 1u) << c.message;
    EXPECT_EQ(w.answers->messageBoxes[0].text, c.message);
    EXPECT_TRUE(w.InputsEnabled()) << c.message;
    // The pool exists even after a refused start, so its counter can be read; zero shows that no
    // runner was started.
    EXPECT_EQ(w.pool->started.load(), 0);
  }
  // The step of letters: the row not optimised, its tip says why.
  RunWindow w;
  w.Open();
  const char* fast[3] = {"1", "5", "abc"};
  w.Ranges(fast, kSlow);
  w.Click(IDC_OPT_KLINE_RUN);
  EXPECT_FALSE(w.dlg->ParamGrid()->item(0, 4)->toolTip().isEmpty());
  EXPECT_TRUE(w.dlg->ParamGrid()->item(1, 4)->toolTip().isEmpty());
  // Fast is not varied and stays at its own value 5, so only the three Slow values make rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Grid()->model()->rowCount() == 3; }, 10000));
  EXPECT_EQ(w.ParamColumn(), (std::vector<std::string>{"5,30", "5,20", "5,10"}));
}

TEST(OptimiserWindowRun, TheContractPickerSetsTheContract) {
  RunWindow w;
  w.Open();
  w.Click(IDC_OPT_PICK_CONTRACT);  // cancelled: unchanged
  EXPECT_EQ(static_cast<QLineEdit*>(w.dlg->Control(IDC_OPT_CONTRACT))->text().toStdString(), "A");
  w.picked = "ag2506";
  w.Click(IDC_OPT_PICK_CONTRACT);
  EXPECT_EQ(static_cast<QLineEdit*>(w.dlg->Control(IDC_OPT_CONTRACT))->text().toStdString(), "ag2506");
}

TEST(OptimiserWindowRun, AStrategyThatDoesNotLoadRefusesEveryStart) {
  RunWindow w;
  w.loadResult = -2;
  w.Open();
  // Opening the window already shows the load error once; the two refused starts below bring the
  // count to 3.
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "策略指标的版本不一致,请重新编译指标!");
  w.Click(IDC_OPT_KLINE_RUN);
  w.Click(IDC_OPT_TICK_RUN);
  ASSERT_EQ(w.answers->messageBoxes.size(), 3u);
  EXPECT_EQ(w.answers->messageBoxes[2].text, "策略指标的版本不一致,请重新编译指标!");
  EXPECT_TRUE(w.InputsEnabled());
}

TEST(OptimiserWindowRun, StopCancelledGoesOnStoppedRanksCompleteRowsFirst) {
  RunWindow w;
  // Three of the nine combinations have Fast 7 and block until the stop.
  w.held = {7};
  w.Open();
  w.Ranges(kFast, kSlow);
  w.Click(IDC_OPT_KLINE_RUN);
  // Eight starts out of nine mean that at least two of the blocked combinations are waiting, so
  // the run cannot finish by itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.pool->started.load() >= 8; }, 10000));
  // Just over the progress timer's 2000 ms.
  QTest::qWait(2100);  // the progress shown once
  suitetest::SaveScreenshotIn("paramtuner", "optimiser_running", *w.dlg);
  w.answers->messageBoxAnswer = IDCANCEL;
  w.Click(IDC_OPT_STOP);
  ASSERT_EQ(w.answers->messageBoxes.back().text, "优化还没有结束,确定要停止吗?");
  EXPECT_EQ(w.answers->messageBoxes.back().caption, "温馨提示");
  EXPECT_EQ(w.answers->messageBoxes.back().type, static_cast<unsigned>(MB_OKCANCEL));
  EXPECT_TRUE(w.dlg->Engine()->IsRunning());
  EXPECT_TRUE(w.dlg->Control(IDC_OPT_STOP)->isEnabled());
  w.answers->messageBoxAnswer = IDOK;
  w.Click(IDC_OPT_STOP);
  // Checked without waiting: the inputs come back within the click, while the rows follow through
  // the event loop.
  EXPECT_TRUE(w.InputsEnabled());
  // Six complete rows and at least one cut short. How many of the held runs had begun at the stop
  // is not fixed, so the exact count is left open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Grid()->model()->rowCount() >= 7; }, 10000));
  // The six complete rows, then the cut-short ones, marked.
  const auto params = w.ParamColumn();
  // By sum alone "7,30" would lead with 37; being incomplete puts it behind even "3,10" with 13.
  EXPECT_EQ(std::vector<std::string>(params.begin(), params.begin() + 6),
            (std::vector<std::string>{"5,30", "3,30", "5,20", "3,20", "5,10", "3,10"}));
  for (int r = 0; r < 6; ++r) EXPECT_EQ(w.Cell(r, 0), std::to_string(r + 1));
  // The numbering runs on from the complete rows, so the first cut row is 7 with the mark after
  // it.
  for (int r = 6; r < w.Grid()->model()->rowCount(); ++r) {
    EXPECT_EQ(w.Cell(r, 1).substr(0, 2), "7,");
    EXPECT_EQ(w.Cell(r, 0), std::to_string(r + 1) + " (中断)");
  }
}

}  // namespace
