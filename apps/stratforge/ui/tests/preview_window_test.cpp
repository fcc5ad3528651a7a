// The generator's preview off screen: the strategy of share/gen/macd.json
// built by the real stratforge program (the compiler, the build runner),
// previewed on rb2505 against suitesrv serving mdgen's sample week
// (2025-03-03 to 03-07, "today" 03-07): K-lines, a MACD pane and the
// strategy's signals, the profit curve, the picker, the parameter and date
// checks, the period buttons, the settings file and the larger money curve.
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <regex>

#include "../../../../framework/strategyhost/tests/integration/host_server_fixture.h"
#include "chart/chart_control.h"
#include "controls/curve_ctrl.h"
#include "localsuite/terminal_setup.h"
#include "panels/account_windows.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "platform/timezone.h"
#include "foundation/text.h"
#include "preview_kline_dlg.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

// The strategy built once for the suite: its module name and file.
struct BuiltStrategy {
  std::unique_ptr<suitetest::TempDir> root;
  std::string funcname, module, error;
  void Build() {
    root = std::make_unique<suitetest::TempDir>();
    const fs::path install = fs::path(root->path()) / "suite";
    if (!localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install, &error)) return;
    fs::create_directories(install / "user/demo");
    fs::copy_file(install / "resource/Template/AutoFormula.db", install / "user/demo/AutoFormula.db");
    const plat::ProgramRun run = plat::RunProgramCaptured(
        (install / "stratforge").string(),
        {"demo|||||", "--dir", install.string(), "--build", suitetest::BuiltSuiteDir() + "/share/gen/macd.json"});
    std::smatch m;
    if (run.status != 0 || !std::regex_search(run.out, m, std::regex("策略编译成功! (\\S+) (\\S+\\.so)"))) {
      error = run.out + run.err;
      return;
    }
    funcname = m[1];
    module = m[2];
  }
};

constexpr const char* kMacd = "MACD 平滑异同移动平均线";

class PreviewWindow : public HostServerTest {
 protected:
  PreviewWindow() : HostServerTest(Time_MakeLocal(2025, 3, 7, 16, 0, 0)) {}
  static void SetUpTestSuite() { built.Build(); }
  static void TearDownTestSuite() { built.root.reset(); }
  void SetUp() override {
    ASSERT_TRUE(built.error.empty()) << built.error;
    HostServerTest::SetUp();
    if (HasFatalFailure()) return;
    macdPath = suitetest::BuiltSuiteDir() + "/system/formula/standard/MACD.so";
    // The chart's signal arrows, as an installation has them.
    fs::create_directories(install / "resource");
    fs::copy(suitetest::BuiltSuiteDir() + "/resource/graphBmp", install / "resource/graphBmp",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Pm_RegisterRunModule("MACD", macdPath);
    Pm_RegisterRunModule(built.funcname, built.module);
    Stratforge_SetPreviewServices(Services());
  }
  void TearDown() override {
    main.reset();
    Stratforge_SetPreviewServices({});
    Pm_RegisterRunModule("MACD", "");
    Pm_RegisterRunModule(built.funcname, "");
    HostServerTest::TearDown();
  }
  PreviewKlineServices Services() {
    PreviewKlineServices s;
    s.catalogue = [this] {
      std::vector<IndicatorEntry> list(6);
      IndicatorFileInfo macd;
      macd.name = "MACD";
      macd.displayName = kMacd;
      macd.modulePath = macdPath;
      macd.isMain = false;
      list[2].list.push_back(macd);
      IndicatorFileInfo strategy;
      strategy.name = built.funcname;
      strategy.displayName = "均线测试";
      strategy.modulePath = built.module;
      list[5].list.push_back(strategy);
      return list;
    };
    s.pickContract = [this](QWidget*, std::string& code, std::string& name) {
      ++picks;
      if (pickAnswer.empty()) return false;
      code = pickAnswer;
      name = pickAnswer == "rb2505" ? "螺纹钢2505" : pickAnswer;
      return true;
    };
    s.timeSettings = [](QWidget*, std::array<std::string, 12>& record) {
      record[0] = "2025-03-03";
      return true;
    };
    s.scriptDefCode = [] { return std::string("螺纹钢2505/rb2505"); };
    s.propertyFile = [](const std::string& strategy) { return "system/user/demo/" + strategy + ".json"; };
    s.configModified = [this](const std::string& strategy) { modified.push_back(strategy); };
    s.scriptLog = [this](const std::string& text) { logged += text; };
    s.now = [] { return static_cast<std::int64_t>(Time_MakeLocal(2025, 3, 7, 16, 0, 0)); };
    return s;
  }
  CDlgPreViewKline* Open() {
    main = std::make_unique<QWidget>();
    main->resize(400, 300);
    main->show();
    const std::map<std::string, std::string> map = {{std::string(kMacd) + "(12,26,9)", std::string(kMacd) + "|12,26,9"}};
    CDlgPreViewKline* dlg = Stratforge_ShowPreview(main.get(), built.funcname, map, false);
    dlg->resize(1400, 900);
    EXPECT_TRUE(Settled(dlg));
    return dlg;
  }
  static bool Settled(CDlgPreViewKline* dlg) {
    return suitetest::WaitForGui([dlg] { return dlg->LoadsDone() > 0 && dlg->StepsInFlight() == 0; }, 120000);
  }
  template <class W>
  static W* C(CDlgPreViewKline* dlg, int id) {
    return static_cast<W*>(dlg->Control(id));
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : answers->messageBoxes) out.push_back(m.text);
    return out;
  }
  // The strategy instance's own trade list, read from the host here.
  std::vector<TradeType> HostTrades(CDlgPreViewKline* dlg) {
    std::vector<TradeType> trades;
    const auto& list = dlg->Chart()->m_graph.m_instr.arryIndicator;
    if (!list.empty()) Pm_GetPolicyDataText(dlg->OwnerKey(), list.back()->indicatorID, trades);
    return trades;
  }

  static inline BuiltStrategy built;
  std::string macdPath;
  std::string pickAnswer;
  int picks = 0;
  std::vector<std::string> modified;
  std::string logged;
  std::unique_ptr<QWidget> main;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
};

}  // namespace

TEST_F(PreviewWindow, TheBuiltStrategyTradesOnTheSampleWeek) {
  CDlgPreViewKline* dlg = Open();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->windowTitle().toStdString(), "预览");
  EXPECT_EQ(dlg->parentWidget(), main.get());
  EXPECT_TRUE(dlg->HasStrategy());
  EXPECT_EQ(dlg->Code(), "rb2505");
  EXPECT_EQ(C<QLineEdit>(dlg, CDlgPreViewKline::IDC_CODE)->text().toStdString(), "rb2505");

  // K-lines on the main chart, MACD in the first sub-window, the strategy last.
  const auto& list = dlg->Chart()->m_graph.m_instr.arryIndicator;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[0]->chName, "K线");
  EXPECT_STREQ(list[1]->chName, kMacd);
  EXPECT_EQ(list[1]->numShowRect, 1u);
  EXPECT_EQ(list[1]->arryTarget[2].lstyle, LINE_TYPE_THIN_COLUMN);
  EXPECT_EQ(list[2]->numShowRect, 0u);
  EXPECT_STREQ(list[2]->chName, "均线测试") << "the chart's title names the strategy as its user did";
  EXPECT_EQ(list[0]->valCycle, 60u) << "bound to one-minute bars (the host keeps seconds)";
  const std::vector<TickValue>* bars = list[0]->arryTarget[0].KBarTypeVecPtr;
  ASSERT_NE(bars, nullptr);
  EXPECT_GT(bars->size(), 300u);
  EXPECT_GE(bars->front().tradeTime, Time_MakeLocal(2025, 3, 3, 0, 0, 0));

  // The parameters in their rows, the log of each.
  ASSERT_EQ(dlg->StrategyParams().size(), 3u);
  const char* names[3] = {"MACD1_SHORT", "MACD1_LONG", "MACD1_M"};
  const char* values[3] = {"12", "26", "9"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(C<QLineEdit>(dlg, CDlgPreViewKline::IDC_NAME_FIRST + i)->text().toStdString(), names[i]);
    EXPECT_EQ(C<QLineEdit>(dlg, CDlgPreViewKline::IDC_VALUE_FIRST + i)->text().toStdString(), values[i]);
    EXPECT_TRUE(C<QLineEdit>(dlg, CDlgPreViewKline::IDC_VALUE_FIRST + i)->isEnabled());
    EXPECT_NE(logged.find(std::string(", ") + names[i] + " = " + values[i] + ".000000\n"), std::string::npos) << logged;
  }
  EXPECT_FALSE(C<QLineEdit>(dlg, CDlgPreViewKline::IDC_VALUE_FIRST + 3)->isEnabled());
  EXPECT_EQ(logged.rfind("指标参数, ", 0), 0u);

  // The signals: the window's list is the instance's, long only, and the
  // curve sums each round trip by hand at 10 a point for rb.
  const std::vector<TradeType> trades = HostTrades(dlg);
  ASSERT_GE(trades.size(), 2u) << "MACD crosses in a week of minute bars";
  ASSERT_EQ(dlg->TradeList().size(), trades.size());
  std::vector<double> expected;
  double open = 0, total = 0;
  int lots = 0;
  for (const TradeType& t : trades) {
    ASSERT_TRUE(t.direction == LONG_BUY || t.direction == LONG_SELL);
    if (t.direction == LONG_BUY) {
      open = t.price;
      lots = t.vol;
    } else {
      total += (t.price - open) * std::min(lots, t.vol) * 10;
      expected.push_back(total);
    }
  }
  ASSERT_EQ(dlg->ProfitPoints().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(dlg->ProfitPoints()[i].value, expected[i], 1e-6) << i;
  ASSERT_FALSE(dlg->Curve()->Model().Curves().empty());
  EXPECT_EQ(dlg->Curve()->Model().Curves()[0].m_points.size(), expected.size());
  EXPECT_TRUE(dlg->StatusText().empty()) << dlg->StatusText();
  // The curve beside the parameters, the chart right of them.
  EXPECT_EQ(dlg->Curve()->geometry().topLeft(), QPoint(0, 690));
  EXPECT_EQ(dlg->Chart()->geometry(), QRect(230, 50, dlg->width() - 240, dlg->height() - 60));
  QApplication::processEvents();
  suitetest::SaveScreenshotIn("stratforge", "preview", *dlg);
  EXPECT_TRUE(suitetest::BottomRowsPlain(*dlg->Chart(), 2)) << "the time axis's labels cut at the chart's foot";

  // The mouse over a point: its value and time in the tip, at most once in a
  // clock second (the window's clock stands still here).
  dlg->Curve()->repaint();
  const auto& shown = dlg->Curve()->Model().Curves()[0].m_points;
  ASSERT_GE(shown.size(), 2u);
  QToolTip::hideText();
  QTest::mouseMove(dlg->Curve(), QPoint(shown[0].x, shown[0].y + 1));
  QTest::mouseMove(dlg->Curve(), QPoint(shown[0].x, shown[0].y));
  QApplication::processEvents();
  const std::string tip = Str_Format("数值 : %.0f", expected[0]) + "\n时间 : " +
                          Time_TimeToString(dlg->ProfitPoints()[0].time, 0);
  EXPECT_EQ(QToolTip::text().toStdString(), tip);
  QTest::mouseMove(dlg->Curve(), QPoint(shown[1].x, shown[1].y));
  QApplication::processEvents();
  EXPECT_EQ(QToolTip::text().toStdString(), tip) << "the same second: the tip stays";

  // 时间设置: the dialog's record is kept by the window.
  QTest::mouseClick(C<QPushButton>(dlg, CDlgPreViewKline::IDC_TIME_SET), Qt::LeftButton);
  EXPECT_EQ(dlg->TimeRecord()[0], "2025-03-03");

  // Two double clicks: one money-curve window, its points the curve's.
  QTest::mouseDClick(dlg->Curve(), Qt::LeftButton, {}, dlg->Curve()->rect().center());
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg->MoneyCurve() && dlg->MoneyCurve()->isVisible(); }));
  CMoneyCurveOnlyDlg* money = dlg->MoneyCurve();
  EXPECT_EQ(money->windowTitle().toStdString(), "实时盈亏曲线");
  ASSERT_EQ(money->Points().size(), expected.size());
  if (!expected.empty()) {
    EXPECT_NEAR(money->Points().back().money, expected.back(), 1e-6);
  }
  money->hide();
  QTest::mouseDClick(dlg->Curve(), Qt::LeftButton, {}, dlg->Curve()->rect().center());
  ASSERT_TRUE(suitetest::WaitForGui([&] { return money->isVisible(); }));
  EXPECT_EQ(dlg->MoneyCurve(), money);
  EXPECT_EQ(dlg->findChildren<CMoneyCurveOnlyDlg*>().size(), 1u);

  // Enter hides; asking again shows the same window without loading again.
  QTest::keyClick(dlg, Qt::Key_Return);
  EXPECT_FALSE(dlg->isVisible());
  const int loads = dlg->LoadsDone();
  EXPECT_EQ(Stratforge_ShowPreview(main.get(), built.funcname, {}, false), dlg);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->StepsInFlight(), 0);
  EXPECT_EQ(dlg->LoadsDone(), loads);

  // An 800 x 600 screen: the box and the curve share the window's height, the
  // curve with its points inside the window under the box; the rows scroll.
  dlg->resize(800, 600);
  QApplication::processEvents();
  auto* box = dlg->findChild<QGroupBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->geometry(), QRect(5, 85, 220, 320));
  EXPECT_EQ(dlg->Curve()->geometry(), QRect(0, 410, 230, 180));
  EXPECT_TRUE(dlg->rect().contains(dlg->Curve()->geometry()));
  auto* scroll = box->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  QLineEdit* lastValue = C<QLineEdit>(dlg, CDlgPreViewKline::IDC_VALUE_FIRST + kPreviewParamRows - 1);
  scroll->ensureWidgetVisible(lastValue);
  QApplication::processEvents();
  const QRect seen(lastValue->mapTo(scroll->viewport(), QPoint(0, 0)), lastValue->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << "the last row scrolled into the box";
  QWidget* spin = C<QWidget>(dlg, CDlgPreViewKline::IDC_SPIN_FIRST);
  EXPECT_LE(spin->mapTo(scroll->viewport(), QPoint(spin->width(), 0)).x(), scroll->viewport()->width())
      << "the spin buttons clear of the scroll bar";
  scroll->ensureWidgetVisible(C<QLineEdit>(dlg, CDlgPreViewKline::IDC_VALUE_FIRST));
  dlg->Curve()->repaint();
  QApplication::processEvents();
  suitetest::SaveScreenshotIn("stratforge", "preview_800x600", *dlg);
  EXPECT_TRUE(suitetest::BottomRowsPlain(*dlg->Chart(), 2)) << "the time axis's labels cut at the chart's foot";
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(PreviewWindow, RefusedInputsChangeNothingAndEditsRecompute) {
  CDlgPreViewKline* dlg = Open();
  ASSERT_TRUE(dlg->HasStrategy());

  // The picker cancelled, then the test contract picked: no reload either way.
  dlg->OnSelectContract();
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(dlg->StepsInFlight(), 0);
  pickAnswer = "rb2505";
  QTest::mouseClick(C<QPushButton>(dlg, CDlgPreViewKline::IDC_PICK), Qt::LeftButton);
  EXPECT_EQ(picks, 2);
  EXPECT_EQ(dlg->TestCode(), "rb2505");
  EXPECT_EQ(dlg->StepsInFlight(), 0) << "the same contract does not reload";

  // 5000: the range text, the value kept, nothing recomputed.
  auto* value = C<QLineEdit>(dlg, CDlgPreViewKline::IDC_VALUE_FIRST);
  value->setText("5000");
  ASSERT_EQ(Messages(), std::vector<std::string>{"请输入0到1000间的整数值！"});
  EXPECT_EQ(answers->messageBoxes.back().caption, "温馨提示");
  EXPECT_EQ(value->text().toStdString(), "5000");
  EXPECT_EQ(dlg->StrategyParams()[0].par, 12);
  EXPECT_EQ(dlg->StepsInFlight(), 0);
  value->setText("12");
  ASSERT_TRUE(Settled(dlg));

  // Tomorrow: the date text, the picker back on the end date.
  auto* end = C<QDateEdit>(dlg, CDlgPreViewKline::IDC_END);
  end->setDate(QDate(2025, 3, 8));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages().back(), "日期不能大于今天！");
  EXPECT_EQ(end->date(), QDate(2025, 3, 7));
  EXPECT_EQ(dlg->StepsInFlight(), 0);

  // MACD1_LONG to 20: the strategy and the MACD it is linked to, both recomputed.
  C<QLineEdit>(dlg, CDlgPreViewKline::IDC_VALUE_FIRST + 1)->setText("20");
  ASSERT_TRUE(Settled(dlg));
  const auto& list = dlg->Chart()->m_graph.m_instr.arryIndicator;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]->arryPar[1].par, 20);
  EXPECT_EQ(list[2]->arryPar[1].par, 20);
  EXPECT_EQ(Pm_GetFormulaVars(dlg->OwnerKey(), list[2]->indicatorID), (std::vector<double>{12, 20, 9}));
  EXPECT_EQ(dlg->TradeList().size(), HostTrades(dlg).size());

  // A window as narrow as an 800-px screen: the top row wraps, every control
  // of it inside the window and clear of the panes below, which move down.
  dlg->resize(800, 600);
  QApplication::processEvents();
  const QRect inside = dlg->rect().adjusted(10, 0, -10, 0);
  QPushButton* threeHours = dlg->findChild<QPushButton*>("13104");
  for (QWidget* w : std::initializer_list<QWidget*>{C<QWidget>(dlg, CDlgPreViewKline::IDC_TIME_SET),
                                                    C<QWidget>(dlg, CDlgPreViewKline::IDC_END), threeHours,
                                                    C<QWidget>(dlg, CDlgPreViewKline::IDC_SAVE),
                                                    C<QWidget>(dlg, CDlgPreViewKline::IDC_DELETE)}) {
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_LT(w->geometry().bottom(), dlg->Chart()->geometry().top()) << w->objectName().toStdString();
    if (auto* b = qobject_cast<QPushButton*>(w))
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width()) << b->text().toStdString();
  }
  EXPECT_EQ(threeHours->geometry(), QRect(330, 47, 30, 30));
  EXPECT_EQ(dlg->Chart()->geometry(), QRect(230, 90, 800 - 240, 600 - 100));
  suitetest::SaveScreenshotIn("stratforge", "preview_narrow", *dlg);

  // The last period button: three hours.
  QTest::mouseClick(threeHours, Qt::LeftButton);
  ASSERT_TRUE(Settled(dlg));
  EXPECT_EQ(dlg->CycleCount(), 3);
  EXPECT_EQ(dlg->CycleUnit(), 3600);
  EXPECT_EQ(list[0]->valCycle, 10800u);
  EXPECT_EQ(list[2]->valCycle, 10800u);
  EXPECT_EQ(dlg->Chart()->m_graph.m_nCycleValue, 3);

  // 保存配置: the strategy's property file holds the settings.
  QTest::mouseClick(C<QPushButton>(dlg, CDlgPreViewKline::IDC_SAVE), Qt::LeftButton);
  EXPECT_EQ(Messages().back(), "保存配置成功");
  const std::string file = "system/user/demo/" + built.funcname + ".json";
  const std::string saved = install.read(file);
  EXPECT_NE(saved.find("\"strParam\":\"12/20/9\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"emCycleType\":\"3600\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"strCode\":\"rb2505\""), std::string::npos) << saved;
  EXPECT_EQ(modified, std::vector<std::string>{built.funcname});
  // 删除配置: gone, and said so.
  QTest::mouseClick(C<QPushButton>(dlg, CDlgPreViewKline::IDC_DELETE), Qt::LeftButton);
  EXPECT_EQ(Messages().back(), "已删除");
  EXPECT_FALSE(install.exists(file));
}

TEST_F(PreviewWindow, AContractWithoutHistoryShowsAnEmptyChartAndOneStatusLine) {
  CDlgPreViewKline* dlg = Open();
  pickAnswer = "zz9999";
  dlg->OnSelectContract();
  ASSERT_TRUE(Settled(dlg));
  EXPECT_EQ(dlg->Code(), "zz9999");
  EXPECT_TRUE(dlg->TradeList().empty());
  EXPECT_TRUE(dlg->ProfitPoints().empty());
  EXPECT_EQ(dlg->StatusText(), "zz9999 没有历史数据");
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  // Back on rb2505 the signals come again.
  pickAnswer = "rb2505";
  dlg->OnSelectContract();
  ASSERT_TRUE(Settled(dlg));
  EXPECT_FALSE(dlg->TradeList().empty());
  EXPECT_TRUE(dlg->StatusText().empty()) << dlg->StatusText();

  // The program's own picker where the installation lacks the dialog
  // library: its text once, nothing picked, the test contract as it was.
  const PreviewKlineServices program = Stratforge_PreviewServices("demo");
  std::string code, name;
  EXPECT_FALSE(program.pickContract(dlg, code, name));
  EXPECT_EQ(Messages(), std::vector<std::string>{"dialogkit.so 加载失败"});
  EXPECT_TRUE(code.empty());
  EXPECT_EQ(dlg->Code(), "rb2505");
}

