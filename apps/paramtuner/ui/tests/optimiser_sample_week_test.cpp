// The optimiser window over suitesrv's sample week (free ports, 2025-03-03 to
// 03-07), with the program's own services: MaCross on rb2505 one-minute bars,
// Fast 3:7:2 x Slow 10:30:10 typed into the parameter grid, "K线优化" pressed.
// The grid ends equal, text for text, to `optimise`'s results.csv for the same
// inputs; the row 5,20 clicked shows the texts `backtest` prints for those
// parameters (but the four judged on the equity path: the optimiser's on its
// closes, the back-test's on every bar); saving a row writes the strategy's
// property file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <filesystem>

#include "../../../../framework/strategyhost/tests/sample_week_host.h"
#include "compose.h"
#include "controls/grid_ctrl.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "optimization_result_dlg.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "reports/report_stats.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace {

// The fields of one CSV line ("..." quoting a field with a comma).
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

class OptimiserSampleWeek : public SampleWeekHostTest {
 protected:
  void SetUp() override {
    SampleWeekHostTest::SetUp();
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    window.reset();
    SampleWeekHostTest::TearDown();
  }
  std::string Cell(int row, int column) const {
    QTableView* grid = window->ResultsWindow()->ResultGrid();
    return grid->model()->index(row, column).data().toString().toStdString();
  }

  suitetest::TempDir work;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CParamtunerDlg> window;
};

TEST_F(OptimiserSampleWeek, TheGridIsOptimisesResultsAndARowIsSaved) {
  CParamtunerDlg::Services s = Paramtuner_WindowServices();
  const std::string propertyFile = "formula/MaCross.json";
  s.propertyFile = [&](const std::string&) { return propertyFile; };
  window = std::make_unique<CParamtunerDlg>("demo", "MaCross", std::move(s));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(answers->messageBoxes.empty()) << answers->messageBoxes[0].text;
  ASSERT_EQ(window->ParamGrid()->rowCount(), 3);
  static_cast<QLineEdit*>(window->Control(IDC_OPT_CONTRACT))->setText("rb2505");
  static_cast<QComboBox*>(window->Control(IDC_OPT_CYCLE_UNIT))->setCurrentIndex(1);
  static_cast<QSpinBox*>(window->Control(IDC_OPT_CYCLE_COUNT))->setValue(1);
  static_cast<QDateEdit*>(window->Control(IDC_OPT_DATE_START))->setDate(QDate(2025, 3, 3));
  static_cast<QDateEdit*>(window->Control(IDC_OPT_DATE_END))->setDate(QDate(2025, 3, 7));
  const char* ranges[2][3] = {{"3", "7", "2"}, {"10", "30", "10"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) window->ParamGrid()->item(r, 2 + c)->setText(ranges[r][c]);
  QTest::mouseClick(static_cast<QPushButton*>(window->Control(IDC_OPT_KLINE_RUN)), Qt::LeftButton);
  QTableView* grid = window->ResultsWindow()->ResultGrid();
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 9; }, 120000)) << grid->model()->rowCount();
  EXPECT_TRUE(answers->messageBoxes.empty());

  const std::string out = work.path() + "/opt";
  const auto run = plat::RunProgramCaptured(
      suitetest::BuiltProgram("optimise"),
      {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress, "--strategy", BuiltModule(),
       "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307", "--capital",
       static_cast<QLineEdit*>(window->Control(IDC_OPT_CAPITAL))->text().toStdString(), "--range", "Fast=3:7:2",
       "--range", "Slow=10:30:10", "--out", out});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(plat::ReadWholeFile(out + "/results.csv").value_or(""));
  ASSERT_EQ(lines.size(), 10u);
  for (int r = 0; r < 9; ++r) {
    const std::vector<std::string> fields = CsvFields(lines[static_cast<std::size_t>(r) + 1]);
    ASSERT_GE(fields.size(), 12u);
    for (int c = 0; c < 12; ++c) EXPECT_EQ(Cell(r, c), fields[static_cast<std::size_t>(c)]) << r << "," << c;
  }
  // The row 5,20 clicked: the 35 texts `backtest` prints for those parameters.
  int row520 = -1;
  for (int r = 0; r < 9; ++r)
    if (Cell(r, 1) == "5,20,1") row520 = r;
  ASSERT_GE(row520, 0);
  const QRect at = grid->visualRect(grid->model()->index(row520, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
  const auto backtest = plat::RunProgramCaptured(
      suitetest::BuiltProgram("backtest"),
      {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress, "--strategy", BuiltModule(),
       "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307", "--capital",
       static_cast<QLineEdit*>(window->Control(IDC_OPT_CAPITAL))->text().toStdString()});
  ASSERT_EQ(backtest.status, 0) << backtest.err;
  // Its table: a label, then the value, parted by two blanks or more.
  int reportRow = 0;
  for (const std::string& line : Lines(backtest.out)) {
    if (reportRow >= 35) break;
    const std::string label = ReportRowLabel(reportRow);
    if (line.rfind(label, 0) != 0) continue;
    std::string value = line.substr(label.size());
    value.erase(0, value.find_first_not_of(' '));
    // The optimiser's figures judge the equity on its closes; the back-test marks
    // it on every bar: the drawdown money and ratio and the period's extremes differ.
    const bool equityPath = reportRow == 27 || reportRow == 30 || reportRow == 33 || reportRow == 34;
    if (!equityPath) {
      EXPECT_EQ(window->ReportGrid()->item(reportRow, 1)->text().toStdString(), value) << label;
    }
    ++reportRow;
  }
  EXPECT_EQ(reportRow, 35) << backtest.out;
  EXPECT_GT(window->ResultsWindow()->TradeGrid()->model()->rowCount(), 0);
  suitetest::SaveScreenshotIn("paramtuner", "optimiser_sample_week", *window);
  // The first row saved into the strategy's property file.
  ASSERT_TRUE(window->SaveOptimizedParams(1));
  const std::string saved = plat::ReadWholeFile(install / propertyFile).value_or("");
  std::string expected = Cell(0, 1);
  expected = Str_ReplaceAll(expected, ",", "/");
  EXPECT_NE(saved.find("\"strParam\":\"" + expected + "\""), std::string::npos) << saved;
}

}  // namespace
