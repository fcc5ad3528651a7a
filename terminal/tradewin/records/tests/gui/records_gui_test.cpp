// The detailed trade records window and its contract filter offscreen,
// against suitesrv's user-data server holding the user's fills: the first
// query, header sorting, the filter dialog, the range corrections and the
// CSV export, with the prompts answered.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <filesystem>

#include "controls/grid_bases.h"
#include "foundation/http.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "records/records_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/trade_record.h"
#include "ui/prompt.h"

namespace {

constexpr std::int64_t kNow = 1741000000;  // 2025-03-03 19:06:40 in Shanghai

// Gives each test its own installation folder, server and recorded prompts, so no message box
// waits for a user. Opening a window already runs one query, so tests compare the counter with an
// earlier reading.
struct RecordsGui : ::testing::Test {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  int queries = 0;
  // Each reading of the clock is 5000 beyond the last, so the record code does not see time stand
  // still between two queries.
  std::int64_t steady = 1000000;

  void SetUp() override {
    // The dialogs' pictures (the close button) from the built installation.
    std::error_code ec;
    // The error code overload does not throw, so a failed copy of the pictures does not stop the
    // tests.
    std::filesystem::copy(suitetest::BuiltSuiteDir() + "/res", install / "res", std::filesystem::copy_options::recursive, ec);
    // Written before the first upload and query, which need the server's addresses.
    install.write("config/sysset.json", server.userDataSettings());
    // The same account as in the body that Upload sends, so the queries find these fills.
    CFuturesInstrumentInfo::SetUserId("q1001", "", "1.0", 0, "");
    Trade_GetTradeRecord().SetSteadyClock([this] { return steady += 5000; });
    // Three fills with commissions 1.5, 2 and 1.5, so the summary must give 5.00. Two contracts
    // share the product rb, and one remark contains a comma to make the CSV quote it.
    Upload("rb2505", "螺纹钢", "开多", "3500", "1.5", "2025-03-03 09:01:00", "x(量化版)");
    Upload("ag2506", "白银", "平空", "7800", "2", "2025-03-03 09:02:00", "手工,补单");
    Upload("rb2510", "螺纹钢", "开空", "3650", "1.5", "2025-03-03 10:15:00", "x(量化版)");
  }
  void TearDown() override {
    // The clock function points to this fixture, so it is taken out before the fixture is
    // destroyed.
    Trade_GetTradeRecord().SetSteadyClock({});
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
  }
  // The texts are joined into the JSON without escaping, so an argument must not contain quotes or
  // backslashes. The volume is fixed at 1.
  void Upload(const char* code, const char* name, const char* direct, const char* price, const char* commission,
              const char* time, const char* op) {
    std::string answer;
    CHttpClient().Post(server.url("userdata") + "/post_add_user_datak",
                       std::string(R"({"strQrxAccount":"q1001","strCode":")") + code + R"(","strCodeCh":")" + name +
                           R"(","strDirect":")" + direct + R"(","price":")" + price +
                           R"(","realTradedVol":"1","dCommision":")" + commission + R"(","strTime":")" + time +
                           R"(","strOp":")" + op + R"("})",
                       answer);
    // A failure leaves only this function, so SetUp goes on with the next upload, but GoogleTest
    // then skips the test body.
    ASSERT_EQ(answer, "1");
  }
  // Keeps the real query and counts its calls. The original function is copied first, because the
  // new one calls it after taking its place.
  TradeRecordsServices Services() {
    TradeRecordsServices s = TradeRecords_DefaultServices();
    auto query = s.query;
    s.query = [this, query](int c, bool a, const std::string& f, const std::string& r, RecordRows& out) {
      ++queries;
      return query(c, a, f, r, out);
    };
    // A fixed time makes the default day, the range limits and the day in the export's file name
    // the same on each run.
    s.now = [] { return kNow; };
    return s;
  }
  // Reads the window's table and not the grid, and starts at 1 to leave out the titles.
  static std::vector<std::string> Column(const CDetaiTradeRecordDlg& dlg, std::size_t column) {
    std::vector<std::string> texts;
    for (std::size_t r = 1; r < dlg.Rows().size(); ++r) texts.push_back(dlg.Rows()[r][column]);
    return texts;
  }
  // Sends a real mouse click to the middle of the section, so the whole path from the grid's
  // notification to the new query is tested. The section has to lie within the visible part of the
  // header.
  static void ClickHeader(CDetaiTradeRecordDlg& dlg, int column) {
    QHeaderView* header = dlg.List()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }
};

TEST_F(RecordsGui, QuerySortFilterAndExport) {
  CDetaiTradeRecordDlg dlg(Services());
  dlg.show();
  // The first query runs at once, for today.
  ASSERT_EQ(dlg.Rows().size(), 4u);
  EXPECT_EQ(dlg.Summary()->text().toStdString(), "共有3条记录,手续费共5.00元");
  // One less than the table, whose first row became the header.
  EXPECT_EQ(dlg.List()->rowCount(), 3);
  // 开多 red, 开空 and 平空 green, the number column on the fixed colour.
  for (int r = 0; r < 3; ++r) {
    const std::string direct = dlg.List()->item(r, 3)->text().toStdString();
    EXPECT_EQ(dlg.List()->item(r, 3)->foreground().color(), direct == "开多" ? QColor(240, 0, 0) : QColor(0, 150, 0))
        << direct;
    EXPECT_EQ(dlg.List()->item(r, 0)->background().color(), QColor(236, 233, 217));
  }

  // 价格 twice: descending, then ascending; 序号 restarts at 1.
  ClickHeader(dlg, 4);
  // The arrow is part of the title that the query returns; the window adds none itself.
  EXPECT_EQ(dlg.Rows()[0][4], "价格 ↓");
  EXPECT_EQ(Column(dlg, 4), (std::vector<std::string>{"7800", "3650", "3500"}));
  ClickHeader(dlg, 4);
  EXPECT_EQ(dlg.Rows()[0][4], "价格 ↑");
  EXPECT_EQ(Column(dlg, 4), (std::vector<std::string>{"3500", "3650", "7800"}));
  // The numbers are given after sorting, so they count up whatever the order.
  EXPECT_EQ(Column(dlg, 0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(dlg.List()->horizontalHeaderItem(4)->text().toStdString(), "价格 ↑");
  // A data cell does nothing.
  const int asked = queries;
  QTest::mouseClick(dlg.List()->viewport(), Qt::LeftButton, {}, dlg.List()->visualItemRect(dlg.List()->item(1, 2)).center());
  EXPECT_EQ(queries, asked);
  // The click above selected a row; without this the screenshot would show it highlighted.
  dlg.List()->clearSelection();
  for (const char* button : {"button9405", "button9407", "button9409"})
    EXPECT_TRUE(dlg.findChild<QWidget*>(button)->isVisible()) << button;
  suitetest::SaveScreenshotIn("trade_records", "records_window", dlg);

  // The filter: 取消全选, two rows ticked by hand, 确定; the query shows the
  // contracts of those products (the trading core matches codes and products).
  dlg.runFilterDialog = [](CCodeFilterDlg& filter) {
    // Shown without exec(), so the clicks below run one after another in this function, and the
    // dialog is closed when it returns.
    filter.show();
    QTest::mouseClick(filter.findChild<QWidget*>("button9421"), Qt::LeftButton);
    // Has to undo the ticks that button9421 has just set in all rows.
    QTest::mouseClick(filter.findChild<QWidget*>("button9422"), Qt::LeftButton);
    // Changes only the grid item; the model learns of it when the dialog closes.
    filter.Grid()->item(0, 0)->setCheckState(Qt::Checked);  // ag2506 (the codes in text order)
    filter.Grid()->item(2, 0)->setCheckState(Qt::Checked);  // rb2510
    suitetest::SaveScreenshotIn("trade_records", "code_filter_window", filter);
    QTest::mouseClick(filter.findChild<QWidget*>("button9423"), Qt::LeftButton);
  };
  QTest::mouseClick(dlg.findChild<QWidget*>("button9405"), Qt::LeftButton);
  EXPECT_EQ(dlg.FilterEdit()->text().toStdString(), "ag2506,rb2510");
  EXPECT_EQ(queries, asked);  // the query waits for 查询
  QTest::mouseClick(dlg.findChild<QWidget*>("button9407"), Qt::LeftButton);
  // Still three: rb2505 was not ticked, but it shares its product with rb2510, so the sum stays
  // 1.5 + 2 + 1.5.
  EXPECT_EQ(dlg.Summary()->text().toStdString(), "共有3条记录,手续费共5.00元");
  dlg.runFilterDialog = [](CCodeFilterDlg& filter) {
    filter.show();
    QTest::mouseClick(filter.findChild<QWidget*>("button9422"), Qt::LeftButton);
    filter.Grid()->item(0, 0)->setCheckState(Qt::Checked);  // ag2506 alone
    QTest::mouseClick(filter.findChild<QWidget*>("button9423"), Qt::LeftButton);
  };
  QTest::mouseClick(dlg.findChild<QWidget*>("button9405"), Qt::LeftButton);
  QTest::mouseClick(dlg.findChild<QWidget*>("button9407"), Qt::LeftButton);
  // No other fill has the product ag, so one row remains with its commission of 2.00.
  EXPECT_EQ(Column(dlg, 1), (std::vector<std::string>{"ag2506"}));
  EXPECT_EQ(dlg.Summary()->text().toStdString(), "共有1条记录,手续费共2.00元");

  // The export: the folder from the prompt, written on the worker, the outcome shown.
  suitetest::TempDir folder;
  // The answer the recorded prompt gives when the export asks for a folder.
  answerer->fileAnswer = folder.path();
  QTest::mouseClick(dlg.findChild<QWidget*>("button9409"), Qt::LeftButton);
  // The click returns while the worker may still be writing, and the message arrives as a queued
  // call, so the event loop has to run until it is there.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !answerer->messageBoxes.empty(); }));
  EXPECT_EQ(answerer->messageBoxes.back().text, "数据导出成功！");
  ASSERT_FALSE(answerer->fileRequests.empty());
  EXPECT_TRUE(answerer->fileRequests.back().folderOnly);
  const std::string csv = Str_GbkToUtf8(plat::ReadWholeFile(folder.path() + "/_20250303_成交记录.csv").value_or(""));
  // The sort from the header clicks is still in force, hence the arrow in the title. The number
  // column is missing, and the remark with the comma is quoted.
  EXPECT_EQ(csv, "合约,品种,方向,价格 ↑,手数,手续费,交易时间,备注,\r\n"
                 "ag2506,白银,平空,7800,1,2,2025-03-03 09:02:00,\"手工,补单\",\r\n");
  // A folder that takes no file: the failure is told.
  answerer->fileAnswer = folder.path() + "/missing";
  QTest::mouseClick(dlg.findChild<QWidget*>("button9409"), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return answerer->messageBoxes.size() == 2; }));
  // rfind with position 0 tests only the beginning, since the rest of the message holds the path
  // and the system's error text.
  EXPECT_EQ(answerer->messageBoxes.back().text.rfind("数据导出失败", 0), 0u) << answerer->messageBoxes.back().text;
  // Cancelled: nothing written, nothing said.
  answerer->fileAnswer.reset();
  QTest::mouseClick(dlg.findChild<QWidget*>("button9409"), Qt::LeftButton);
  // Gives a message queued by mistake time to arrive before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(answerer->messageBoxes.size(), 2u);
}

TEST_F(RecordsGui, TheRangeIsCorrectedWithTheMessageThenQueries) {
  CDetaiTradeRecordDlg dlg(Services());
  dlg.show();
  const int first = queries;
  // One day beyond the limit of 181 days.
  dlg.StartPicker()->setDateTime(QDateTime::fromSecsSinceEpoch(kNow - 182 * 86400));
  QTest::mouseClick(dlg.findChild<QWidget*>("button9407"), Qt::LeftButton);
  // A refused range is not queried; the click only corrects the picker and shows the message.
  EXPECT_EQ(queries, first);
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);
  EXPECT_EQ(answerer->messageBoxes[0].text, kRecordsRangeMessage);
  // The bound is 181 days back and the correction adds one day, which gives 180.
  EXPECT_EQ(dlg.StartPicker()->dateTime().toSecsSinceEpoch(), kNow - 180 * 86400);
  QTest::mouseClick(dlg.findChild<QWidget*>("button9407"), Qt::LeftButton);
  // The corrected range passes without further changes, so the same button now queries.
  EXPECT_EQ(queries, first + 1);
  // The start is still the corrected one, so only the end is wrong this time.
  dlg.EndPicker()->setDateTime(QDateTime::fromSecsSinceEpoch(kNow + 86400));
  QTest::mouseClick(dlg.findChild<QWidget*>("button9407"), Qt::LeftButton);
  EXPECT_EQ(dlg.EndPicker()->dateTime().toSecsSinceEpoch(), kNow);
  EXPECT_EQ(answerer->messageBoxes.size(), 2u);
  // Enter does nothing; Esc closes.
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_TRUE(dlg.isVisible());
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
}

// Shows that the ticks are kept however the dialog is closed, with no need for the 确定 button.
TEST_F(RecordsGui, TheFilterClosedByEscGivesItsTicks) {
  CDetaiTradeRecordDlg dlg(Services());
  dlg.show();
  dlg.runFilterDialog = [](CCodeFilterDlg& filter) {
    filter.show();
    QTest::mouseClick(filter.findChild<QWidget*>("button9421"), Qt::LeftButton);
    QTest::keyClick(&filter, Qt::Key_Escape);
  };
  QTest::mouseClick(dlg.findChild<QWidget*>("button9405"), Qt::LeftButton);
  // The result follows the order of the code table and not the order of the uploads.
  EXPECT_EQ(dlg.FilterEdit()->text().toStdString(), "ag2506,rb2505,rb2510");
  // The close box likewise; a hand tick stays when no button refilled.
  dlg.runFilterDialog = [](CCodeFilterDlg& filter) {
    filter.show();
    // The dialog opens with all three rows ticked from the edit's text, so clearing the first
    // leaves the two rb contracts.
    filter.Grid()->item(0, 0)->setCheckState(Qt::Unchecked);
    filter.CloseButton()->click();
  };
  QTest::mouseClick(dlg.findChild<QWidget*>("button9405"), Qt::LeftButton);
  EXPECT_EQ(dlg.FilterEdit()->text().toStdString(), "rb2505,rb2510");
}

}  // namespace
