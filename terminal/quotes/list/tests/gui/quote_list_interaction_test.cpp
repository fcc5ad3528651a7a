// The quote list tried as a user would: clicks, double-clicks, Ctrl-selection
// and 删除合约, drags out of the list, 选择合约, the menu words, scrolling to
// a variety, the scheme switch; screenshots in build/screenshots/quote_list/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "../quote_list_fixture.h"
#include "marketdata/contracts.h"
#include "list/quotation_list_ctrl.h"
#include "list/quote_list_words.h"
#include "list/quote_scheme.h"
#include "list/user_sel.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

using Codes = std::vector<std::string>;

namespace {

// Collects the regions a widget paints.
class PaintRegionSpy : public QObject {
 public:
  // Keeps a reference to the caller's region, which has to outlive the spy. The widget has to as
  // well, because the destructor takes the filter off it.
  PaintRegionSpy(QWidget* widget, QRegion& painted) : m_widget(widget), m_painted(painted) {
    widget->installEventFilter(this);
  }
  ~PaintRegionSpy() override { m_widget->removeEventFilter(this); }
  // Returning false passes the event on, so the widget still paints as usual while its regions add
  // up.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_widget && event->type() == QEvent::Paint) m_painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }

 private:
  QWidget* m_widget;
  QRegion& m_painted;
};


// Renders the widget itself rather than the screen, so windows lying over it do not show. The path
// is printed if saving fails.
void Screenshot(const std::string& name, QWidget& widget) {
  std::filesystem::create_directories(QUOTE_LIST_SCREENSHOT_DIR);
  const std::string path = std::string(QUOTE_LIST_SCREENSHOT_DIR) + "/" + name + ".png";
  EXPECT_TRUE(widget.grab().save(QString::fromStdString(path), "PNG")) << path;
}

// The page window the list sits in: records every word it receives.
struct PageWindow {
  QWidget widget;
  std::vector<WindowMessage> received;
  PageWindow() {
    widget.resize(1000, 360);
    // The handler keeps a pointer to this object, so a PageWindow must stay where it was built.
    // Sent and posted words go into the same vector, in order of arrival.
    WindowBus::Instance().Attach(&widget, [this](const WindowMessage& m) {
      received.push_back(m);
      return std::intptr_t(1);
    });
  }
  Codes Words() const {
    Codes words;
    for (const WindowMessage& m : received) words.push_back(m.word);
    return words;
  }
  // Lets queued words arrive (they are posted to this window's thread).
  void Settle() { QTest::qWait(20); }
};

// Each test gets a real list inside a page window, a fixture source and a temporary install
// directory. The page is declared before the list because members are destroyed in reverse: were
// the page to go first, Qt would delete its child list and the unique_ptr would delete it again.
struct QuoteListInteraction : ::testing::Test {
  suitetest::TempInstallDir dir;
  quotetest::FixtureSource source = quotetest::Source();
  PageWindow page;
  std::unique_ptr<CQRXQuotationListCtrl> list;
  Codes subscribed;

  void SetUp() override {
    // The user id decides where the watch list file goes; the tests look for it under user/u9.
    CFuturesInstrumentInfo::SetUserId("u9", "", "", 0, "");
    // The watch list and the colours belong to the whole process, so they are set before each test
    // rather than taken over from the last one.
    UserSel_Set({});
    QuoteSchemeColors::Set(quotetest::Colours());
    list = std::make_unique<CQRXQuotationListCtrl>(&page.widget, source);
    list->SetSubscriber([this](const Codes& c) { subscribed = c; });
    list->setGeometry(10, 20, 900, 300);
    page.widget.show();
  }
  void TearDown() override {
    list.reset();
    UserSel_Set({});
  }
  // Adds rows directly, without ShowGroup, so the list does not count as the watch list and its
  // commands must leave userSel.json alone.
  void Fill(const Codes& codes) {
    for (const std::string& c : codes) list->AddContract(c);
    list->RefreshAllRows();
  }
  // The point is in viewport coordinates, as the mouse calls need. Column 3 is the contract code.
  QPoint RowPoint(int row, int column = 3) const {
    return list->visualRect(list->model()->index(row, column)).center();
  }
};

}  // namespace

TEST_F(QuoteListInteraction, AClickSendsButtonDownThenPostsModifyCodeForItsContract) {
  Fill({"rb2501", "rb2505", "cu2502"});
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  page.Settle();
  EXPECT_EQ(page.Words(), (Codes{"BUTTON_DOWN", "Modify_Code"}));
  // The payload of "Modify_Code" is the list that sent it, so a page with several lists can tell
  // them apart.
  EXPECT_EQ(*page.received[1].Payload<QObject*>(), list.get());
  EXPECT_EQ(CPublicDefine::GetInstance().GetSelectedContract(), "rb2505");
  // A press below the rows sends only "BUTTON_DOWN".
  page.received.clear();
  // Three rows end well above y = 250, so this press hits no row.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 250));
  page.Settle();
  EXPECT_EQ(page.Words(), Codes{"BUTTON_DOWN"});
}

TEST_F(QuoteListInteraction, ADoubleClickOpensTheRowsChartAndElsewhereToggles) {
  Fill({"rb2501", "rb2505", "cu2502"});
  const QPoint at = RowPoint(2);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  page.Settle();
  // The double-click's own words, in the order they arrive (the kit's
  // press in between brings its "BUTTON_DOWN" and "Modify_Code").
  Codes words;
  std::string entered;
  for (const WindowMessage& m : page.received) {
    if (m.word == "SWND_POINT" || m.word == "ENTERGRAPH" || m.word == "DBCLK") words.push_back(m.word);
    if (m.word == "ENTERGRAPH") entered = *m.Payload<std::string>();
  }
  EXPECT_EQ(words, (Codes{"SWND_POINT", "ENTERGRAPH"}));
  EXPECT_EQ(entered, "cu2502");
  // The stored point is relative to the page window, so the click is mapped from the viewport
  // through the list, which itself sits at (10, 20).
  const QPoint inPage = list->viewport()->mapTo(&page.widget, at);
  EXPECT_EQ(QuoteList_ClickPoint(), (QuoteListClickPoint{inPage.x(), inPage.y()}));
  EXPECT_EQ(CPublicDefine::GetInstance().GetSelectedContract(), "cu2502");

  // Tries the header at y = 8 and the empty space under the rows at y = 250; in both places one
  // "DBCLK" is expected and no chart.
  for (QWidget* where : {list->horizontalHeader()->viewport(), list->viewport()}) {
    page.received.clear();
    QTest::mouseDClick(where, Qt::LeftButton, Qt::NoModifier, QPoint(300, where == list->viewport() ? 250 : 8));
    page.Settle();
    words = page.Words();
    EXPECT_EQ(std::count(words.begin(), words.end(), "DBCLK"), 1);
    EXPECT_EQ(std::count(words.begin(), words.end(), "ENTERGRAPH"), 0);
    EXPECT_EQ(*page.received.back().Payload<std::string>(), "SWND");
  }
}

TEST_F(QuoteListInteraction, CtrlSelectingRowsTwoAndFiveRemovesTwoToFiveAndLeavesTheWatchListFile) {
  Fill({"rb2501", "rb2505", "cu2502", "IF2503", "IF2506", "si2505", "zz2501"});
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(4));
  // Rows count from 0 here, so the second and fifth rows are 1 and 4. The range takes in rows 2
  // and 3 as well, though they were not clicked.
  EXPECT_EQ(list->SelectedRange(), std::make_pair(1, 4));
  list->OnCommand(ID_QL_REMOVE);
  // Four codes are gone, rb2505 to IF2506, and the three others keep their order.
  EXPECT_EQ(list->Model().Codes(), (Codes{"rb2501", "si2505", "zz2501"}));
  EXPECT_EQ(list->model()->rowCount(), 3);
  EXPECT_FALSE(dir.exists("user/u9/userSel.json"));
}

TEST_F(QuoteListInteraction, ARowDraggedOutOfTheListChangesAChartAndInsideNothing) {
  Fill({"rb2501", "rb2505", "cu2502"});
  const int right = list->viewport()->width() - 2;
  // Starts just inside the right edge, so that a move of 5 pixels is enough to leave the viewport.
  const QPoint down(right, RowPoint(1).y());
  // Out by 5 pixels or less: still a drag to a chart.
  QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, down);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, down + QPoint(5, 0));
  page.Settle();
  EXPECT_EQ(page.Words(), (Codes{"BUTTON_DOWN", "Modify_Code", "MODIFYGRAPH"}));
  EXPECT_EQ(list->GetDraggedCode(), "rb2505");
  const auto* drop = page.received.back().Payload<DraggedContractRecord>();
  // A payload of another type would give a null pointer; the assertion stops the test before it is
  // read.
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->code, "rb2505");
  EXPECT_EQ(drop->source, list.get());
  // The drop point is relative to the list widget, not to its viewport, which begins below the
  // header.
  EXPECT_EQ(QPoint(drop->x, drop->y), list->viewport()->mapTo(list.get(), down + QPoint(5, 0)));
  page.received.clear();
  QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(2));
  // Released over another row of the same list: this is no drag to a chart, and the rows must not
  // ask for one.
  QTest::mouseMove(list->viewport(), RowPoint(0));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  page.Settle();
  const Codes inside = page.Words();
  EXPECT_EQ(std::count(inside.begin(), inside.end(), "MODIFYGRAPH"), 0);
  // A press below the rows released outside posts nothing either.
  page.received.clear();
  QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(right, 250));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(right + 40, 250));
  page.Settle();
  EXPECT_EQ(page.Words(), Codes{"BUTTON_DOWN"});
}

TEST_F(QuoteListInteraction, ChoosingOneCodeTwiceGivesOneRow) {
  Fill({"IF2503"});
  std::vector<ContractNameCode> preset;
  list->SetContractChooser([&](QWidget*, const std::vector<ContractNameCode>& pre, std::vector<ContractNameCode>& out) {
    preset = pre;
    // The picker hands back rb2505 twice. The second one is refused by AddContract, so two rows
    // remain, in the order of first choice.
    out = {{"螺纹2505", "rb2505"}, {"沪铜2502", "cu2502"}, {"螺纹2505", "rb2505"}};
    return true;
  });
  list->OnCommand(ID_QL_CHOOSE);
  // The picker is opened with the present rows as name and code pairs, so the user starts from
  // what the list shows.
  EXPECT_EQ(preset, (std::vector<ContractNameCode>{{"沪深300指数2503", "IF2503"}}));
  // IF2503 was not chosen again and is gone: the choice replaces the rows and does not add to
  // them.
  EXPECT_EQ(list->Model().Codes(), (Codes{"rb2505", "cu2502"}));
  EXPECT_EQ(subscribed, (Codes{"rb2505", "cu2502"}));
  EXPECT_EQ(list->model()->rowCount(), 2);
  EXPECT_FALSE(dir.exists("user/u9/userSel.json"));  // not the watch list
  // A picker closed without OK changes nothing.
  list->SetContractChooser([](QWidget*, const auto&, auto&) { return false; });
  // Emptied first, so that a subscription made after the cancelled picker would show up below.
  subscribed.clear();
  list->OnCommand(ID_QL_CHOOSE);
  EXPECT_EQ(list->Model().Codes(), (Codes{"rb2505", "cu2502"}));
  EXPECT_EQ(subscribed, Codes{});
}

TEST_F(QuoteListInteraction, EachMenuCommandPostsItsWord) {
  const struct {
    int id;
    const char* word;
    int message;
  } cases[] = {
      {30101, "New", 1125},     {30102, "Template", 1134}, {30103, "MagagePage", 1125}, {30104, "SavePage", 1125},
      {30201, "Top", 1125},     {30202, "Bottom", 1125},   {30203, "Left", 1125},       {30204, "Right", 1125},
      {30301, "AddList", 1125}, {30302, "AddGraph", 1125}, {30401, "CloseSplitter", 1125}, {30801, "Save", 1125},
      {31001, "Black", 1125},   {31101, "White", 1125},
  };
  for (const auto& k : cases) {
    page.received.clear();
    list->OnCommand(k.id);
    page.Settle();
    // Asserts the count first because the next lines read element 0; it also catches a command
    // that posts twice.
    ASSERT_EQ(page.received.size(), 1u) << k.id;
    EXPECT_EQ(page.received[0].word, k.word) << k.id;
    EXPECT_EQ(page.received[0].message, k.message) << k.id;
    EXPECT_EQ(*page.received[0].Payload<std::string>(), "SWND") << k.id;
  }
  page.received.clear();
  // An id without an entry in the word table must post nothing.
  list->OnCommand(30999);
  page.Settle();
  EXPECT_TRUE(page.received.empty());
}

TEST_F(QuoteListInteraction, ScrollToVarietyReachesTheMiddleOfAHundredRows) {
  // The contracts are added to the source before Fill, because a row takes its name at the moment
  // it is added.
  for (int i = 0; i < 100; ++i) source.Add("v" + std::to_string(i), "品种" + std::to_string(i) + "主连", "", 0);
  Codes codes;
  for (int i = 0; i < 100; ++i) codes.push_back("v" + std::to_string(i));
  Fill(codes);
  QApplication::processEvents();
  QScrollBar* bar = list->verticalScrollBar();
  // The checks below need a long scroll range; with a short one the middle and the top could
  // hardly be told apart.
  ASSERT_GT(bar->maximum(), 50);
  list->ScrollToVariety("品种49");  // row 50 of 100
  // The share of the range is (row - 1) / (rows + 1), cut to three decimals. For row 50 of 100
  // that is 49 / 101 = 0.48514..., so 0.485, and a bar with a maximum of 90 would stand at 43.
  const double f = std::trunc(float(50 - 1) / float(101) * 1000) / 1000;
  EXPECT_EQ(bar->value(), int(bar->maximum() * f));
  EXPECT_NEAR(bar->value(), bar->maximum() / 2.0, bar->maximum() * 0.05);
  list->ScrollToVariety("品种0");
  EXPECT_EQ(bar->value(), 0);
  // Scrolls away from the top first; otherwise the 0 expected after the unknown name would prove
  // nothing.
  list->ScrollToVariety("品种49");
  list->ScrollToVariety("没有");
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(QuoteListInteraction, AListRestoredFromAPageFileLeavesTheWatchListAlone) {
  dir.write("user/u9/userSel.json", R"({"userSel": [{"EnCode": "rb2505"}, {"EnCode": "cu2502"}], "version_number": 1})");
  ASSERT_TRUE(UserSel_Load());
  CQRXQuotationListCtrl watch(&page.widget, source);
  // Showing this group is what marks a list as the watch list. The other list gets the same rows
  // from JSON and must stay unmarked.
  watch.ShowGroup("自选", MarketGroups(source.markets));
  Json::Value pane(Json::objectValue);
  watch.SaveToJson(pane);
  const std::string before = dir.read("user/u9/userSel.json");
  list->LoadFromJson(pane);
  EXPECT_EQ(list->Model().Codes(), (Codes{"rb2505", "cu2502"}));
  // Removing every row is the strongest case: if the restored list were taken for the watch list,
  // both the file and the codes in memory would end up empty.
  list->selectAll();
  list->OnCommand(ID_QL_REMOVE);
  EXPECT_EQ(list->Model().RowCount(), 0u);
  EXPECT_EQ(dir.read("user/u9/userSel.json"), before);
  EXPECT_EQ(UserSel_Codes(), (Codes{"rb2505", "cu2502"}));
  // On the watch list itself 删除合约 writes the file.
  watch.selectRow(0);
  watch.OnCommand(ID_QL_REMOVE);
  EXPECT_EQ(UserSel_Codes(), Codes{"cu2502"});
  EXPECT_NE(dir.read("user/u9/userSel.json"), before);
}

TEST_F(QuoteListInteraction, TheNextRefreshOfAVisibleListTakesANewScheme) {
  Fill({"rb2501", "rb2505"});
  QApplication::processEvents();
  QuotationColors next = quotetest::Colours();
  next.m_header = 0x00A0B0;
  next.m_gridRect = 0x123456;
  QuoteSchemeColors::Set(next);
  // No call to ApplySchemeColors here: the refresh itself has to notice the changed flag, take the
  // colours over and clear the flag.
  list->RefreshVisibleRows();
  EXPECT_FALSE(QuoteSchemeColors::Changed());
  QApplication::processEvents();
  const QImage header = list->horizontalHeader()->grab().toImage();
  // Colours hold red in the lowest byte, so 0x123456 comes out as red 0x56, green 0x34, blue 0x12.
  // The bottom line of the header is drawn in the grid colour.
  EXPECT_EQ(header.pixelColor(400, header.height() - 1), QColor(0x56, 0x34, 0x12));
  // The header texts are drawn in the new colour (blended into the background at their edges).
  int headerPixels = 0;
  for (int x = 0; x < header.width(); ++x) {
    // Leaves out the bottom line, which belongs to the grid. The colour sought is m_header,
    // 0x00A0B0, with its bytes turned round.
    for (int y = 0; y < header.height() - 1; ++y) headerPixels += header.pixelColor(x, y) == QColor(0xB0, 0xA0, 0x00);
  }
  EXPECT_GT(headerPixels, 20);
}

TEST_F(QuoteListInteraction, SelectedRowsKeepTheirCellColours) {
  Fill({"rb2501", "rb2505"});
  // 3888 over a reference of 3500 is a rise, so the last price in column 4 is drawn in the up
  // colour.
  QuoteRecord q = quotetest::Quote("rb2505", 3888, 3500);
  list->UpdateQuote(q);
  list->RefreshVisibleRows();
  list->selectRow(1);
  QApplication::processEvents();
  const QImage image = list->viewport()->grab().toImage();
  const QRect cell = list->visualRect(list->model()->index(1, 4));
  const QuotationColors c = quotetest::Colours();
  const QColor up(c.m_up & 0xFF, (c.m_up >> 8) & 0xFF, (c.m_up >> 16) & 0xFF);
  const QColor sel(c.m_selRow & 0xFF, (c.m_selRow >> 8) & 0xFF, (c.m_selRow >> 16) & 0xFF);
  // The text's pixels are the up colour (red) blended into the selection's
  // grey: red ones, where a selection text colour would give none.
  int upPixels = 0;
  for (int x = cell.left(); x <= cell.right(); ++x) {
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      const QColor p = image.pixelColor(x, y);
      // Accepts clearly red pixels instead of one exact colour, because smoothed glyph edges mix
      // with the background.
      upPixels += p.red() > 150 && p.green() < 90 && p.blue() < 90;
    }
  }
  EXPECT_GT(upPixels, 10);
  // The red test above only makes sense while the fixture's up colour is pure red, so that is
  // checked too.
  EXPECT_EQ(up, QColor(255, 0, 0));
  // Two pixels inside the corner there is no text, so the bare selection background shows.
  EXPECT_EQ(image.pixelColor(cell.left() + 2, cell.top() + 2), sel);
}

TEST_F(QuoteListInteraction, TheRefreshRepaintsOnlyTheCellsAQuoteChangedOnScreen) {
  Codes codes;
  for (int i = 0; i < 100; ++i) codes.push_back("v" + std::to_string(i));
  Fill(codes);
  QApplication::processEvents();
  // One quote for a row on screen and one for a row far below, to separate what is stored from
  // what is painted.
  list->UpdateQuote(quotetest::Quote("v0", 3501, 3500));
  list->UpdateQuote(quotetest::Quote("v90", 3502, 3500));
  // What a drive's "wait-quotes" on the list counts: the quotes taken, once a refresh shows them.
  EXPECT_EQ(list->QuotesShown(), 0);
  std::vector<std::pair<QModelIndex, QModelIndex>> notices;
  // Connected after Fill and the first paint, so only notices from the refreshes below are
  // collected.
  QObject::connect(list->model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to) { notices.emplace_back(from, to); });
  QRegion painted;
  PaintRegionSpy spy(list->viewport(), painted);
  list->RefreshVisibleRows();
  const int last = list->rowAt(list->viewport()->height() - 1);
  // Makes sure that row 0 is visible and row 90 is not. rowAt gives -1 when no row lies at the
  // point, which fails here as well.
  ASSERT_GT(last, 3);
  ASSERT_LT(last, 90);
  // From no quote to last 3501 over 3500: the marker, 最新, 涨跌 and 涨跌%;
  // bid, ask, high, low and open stay "--", 日增仓 too without a previous
  // open interest. Row 90 is off screen: formatted later.
  std::vector<std::pair<int, int>> cells;
  QRegion expected;
  for (const auto& [from, to] : notices) {
    // Each notice has to cover a single cell; one wide range would repaint cells that did not
    // change.
    EXPECT_EQ(from, to);
    cells.emplace_back(from.row(), from.column());
    expected += list->visualRect(from);
  }
  EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {0, 4}, {0, 10}, {0, 11}}));
  EXPECT_EQ(list->model()->index(0, 4).data().toString(), "3501");
  EXPECT_EQ(list->model()->index(90, 4).data().toString(), "--");
  // The off-screen quote counts too: a refresh reports the quotes the model has taken, not the
  // rows it has drawn.
  EXPECT_EQ(list->QuotesShown(), 2);
  QApplication::processEvents();
  EXPECT_FALSE(painted.isEmpty());
  // What is left after taking away the changed cells must be empty, so a repaint of the whole
  // viewport would fail.
  EXPECT_EQ(painted.subtracted(expected), QRegion()) << "only the changed cells are repainted";
  // Nothing new: the next refresh repaints nothing.
  notices.clear();
  // The spy refers to this variable, so assigning an empty region starts its record afresh.
  painted = QRegion();
  list->RefreshVisibleRows();
  QApplication::processEvents();
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(painted.isEmpty());
}

namespace {

// A 上期所 page of a trader's afternoon: rises, falls, one row selected.
void ShowShfe(QuoteListInteraction& t, const QuotationColors& colours, const std::string& name, bool scrolled) {
  QuoteSchemeColors::Set(colours);
  t.list->ApplySchemeColors();
  // The rows have to exist before the quotes arrive, since a quote for a code without a row is
  // dropped.
  t.list->ShowGroup("上期所", MarketGroups(t.source.markets));
  // Has both directions: rbZL at 3498 under 3512 gives -14 and -0.40%, rb2501 at 3451 over 3440
  // gives 11 and 0.32%. The daily change of interest is negative for the first, -3457, and
  // positive for the second, 4321.
  const struct {
    const char* code;
    double last, ref, preClose, volume, interest;
    int preInterest;
  } quotes[] = {
      {"rbZL", 3498, 3512, 3510, 1203456, 1876543, 1880000}, {"rb2501", 3451, 3440, 3442, 23456, 154321, 150000},
      {"rb2505", 3498, 3512, 3510, 1203456, 1876543, 1880000}, {"cuZL", 75210, 75000, 74980, 98765, 201234, 199000},
      {"cu2502", 75210, 75000, 74980, 98765, 201234, 199000},
  };
  for (const auto& k : quotes) {
    QuoteRecord q = quotetest::Quote(k.code, k.last, k.ref);
    std::snprintf(q.exchangeCode, sizeof q.exchangeCode, "SHFE");
    q.tradeTime = 1735713000;  // 14:30:00
    q.preClose = k.preClose;
    q.volume = k.volume;
    q.interest = k.interest;
    q.preInterest = k.preInterest;
    q.bidPrice[0] = k.last - 1;
    q.askPrice[0] = k.last + 1;
    q.bidVolume[0] = 123;
    q.askVolume[0] = 88;
    q.open = k.ref + 4;
    q.high = std::max(k.last, k.ref) + 10;
    q.low = std::min(k.last, k.ref) - 10;
    t.list->UpdateQuote(q);
  }
  t.list->RefreshVisibleRows();
  t.list->selectRow(2);
  // Goes to the far right so that the picture shows the last columns.
  if (scrolled) t.list->horizontalScrollBar()->setValue(t.list->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  Screenshot(name, *t.list);
}

}  // namespace

TEST_F(QuoteListInteraction, ScreenshotsOfTheShfeGroupInBothSchemes) {
  // Added before the group is shown, because the row copies its name when it is created.
  source.Add("cuZL", "沪铜主连", "沪铜", 0);
  QuotationColors black;
  black.m_bk = 0x000000;
  black.m_gridRect = 0x2020A0;
  black.m_up = 0x3C3CFF;      // red
  black.m_dowm = 0x40C040;    // green
  black.m_text1 = 0xE0E0E0;
  black.m_text2 = 0x00D7FF;   // gold
  black.m_selRow = 0x503020;
  black.m_header = 0xC0C0C0;
  ShowShfe(*this, black, "shfe_black", true);  // scrolled: the marker and 序号 stay
  QuotationColors white;
  white.m_bk = 0xFFFFFF;
  white.m_gridRect = 0xC0C0C0;
  white.m_up = 0x0000E0;
  white.m_dowm = 0x008000;
  white.m_text1 = 0x202020;
  white.m_text2 = 0x806000;
  white.m_selRow = 0xF0D8C8;
  white.m_header = 0x404040;
  // The second scheme starts on a new list, without rows or scroll position from the first. It
  // needs its own show(), since a child made after its parent became visible stays hidden.
  list = std::make_unique<CQRXQuotationListCtrl>(&page.widget, source);
  list->setGeometry(10, 20, 900, 300);
  list->show();
  ShowShfe(*this, white, "shfe_white", false);
  EXPECT_EQ(list->Model().Codes(), (Codes{"rbZL", "rb2501", "rb2505", "cuZL", "cu2502"}));
}
