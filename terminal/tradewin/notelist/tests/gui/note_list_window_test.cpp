// The note-list window as a new user meets it, offscreen, over fakes of the
// trading core: three working orders, two condition orders, two positions
// and five fills. The user switches all six tabs, drags a column of
// "委托单" wider, closes the window and opens it again: the width is kept.
// With quotes coming, "持仓明细"'s profits follow the prices (revalued.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>

#include <map>
#include <memory>

#include "foundation/jsonconfig.h"
#include "notelist/wnd_note_list.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "trading/trade_env.h"

namespace {

// The status of the second working order (the test changes it).
std::string g_secondStatus = "未成交";

EntrustRowInfo Order(int n) {
  EntrustRowInfo e;
  e.strCode = n == 2 ? "m2509" : "rb2505";
  e.strCodeName = n == 2 ? "豆粕2509" : "螺纹钢2505";
  e.strDirect = n == 2 ? "卖" : "买";
  e.strOpenClose = n == 2 ? "开空" : "开多";
  e.strPrice = n == 2 ? "3012.00" : std::to_string(3400 + n) + ".00";
  e.strVolume = std::to_string(n);
  e.strValidity = "即日";
  e.strStatus = n == 2 ? g_secondStatus : "未成交";
  e.strOrderSysID = "      " + std::to_string(1000 + n);
  e.strDate = "2025-03-03 09:0" + std::to_string(n) + ":00";
  e.orderRef = n;
  return e;
}

NoteListSources Fakes() {
  NoteListSources s;
  s.entrusts = [](std::vector<EntrustRowInfo>& out) {
    out = {Order(1), Order(2), Order(3)};
    return 3;
  };
  s.conditions = [](std::vector<ConditionRowInfo>& out) {
    out.clear();
    for (int n : {1, 2}) {
      ConditionRowInfo c;
      c.strCode = "rb2505";
      c.strCodeName = "螺纹钢2505";
      c.strDirect = n == 1 ? "买" : "卖";
      c.strOpenClose = n == 1 ? "开多" : "平多";
      c.strPrice = n == 1 ? "3520.00" : "3380.00";
      c.strVolume = "1";
      c.strMemo = n == 1 ? "价格突破3520.00" : "止损3380.00";
      c.strValidity = "有效";
      c.strCreateTime = "2025-03-03 09:3" + std::to_string(n) + ":00";
      c.orderRef = 50 + n;
      out.push_back(c);
    }
    return 2;
  };
  s.models = [](std::vector<AutoTradeParam>& out) { out.clear(); };
  s.positions = [](PositionTable& out) {
    out = {Trade_FuturesPositionTitles(),
           {"1", "rb2505", "螺纹钢2505", "开多", "3", "1", "2", "3", "3401.00", "-120.00", "-0.55", "3401.00", "-120.00",
            "2380.70"},
           {"2", "m2509", "豆粕2509", "开空", "2", "0", "2", "2", "3012.00", "80.00", "1.10", "3012.00", "80.00",
            "542.16"},
           {"3", "统计", "", "", "5", "1", "4", "5", "", "-40.00", "", "", "-40.00", ""}};
    return 4;
  };
  s.optionPositions = [](PositionTable& out) {
    out = {Trade_OptionPositionTitles()};
    return 1;
  };
  s.trades = [](NoteRowTable& out) {
    out = {{"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"}};
    for (int n = 1; n <= 5; ++n)
      out.push_back({std::to_string(n), n % 2 ? "rb2505" : "m2509", n % 2 ? "螺纹钢2505" : "豆粕2509",
                     n % 2 ? "买" : "卖", n % 2 ? "3401.00" : "3012.00", "1", "3.40",
                     "2025-03-03 09:1" + std::to_string(n) + ":00", "手动下单"});
    return 6;
  };
  return s;
}

void ClickTab(CMFCTabCtrlEx& tabs, const char* label) {
  QTabBar* bar = tabs.tabBar();
  for (int i = 0; i < bar->count(); ++i)
    if (bar->tabText(i) == QString::fromUtf8(label)) {
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
      return;
    }
  ADD_FAILURE() << "no tab " << label;
}

// Drags the right edge of a header section by `dx` pixels with the mouse.
void DragSectionEdge(QHeaderView& header, int column, int dx) {
  const int edge = header.sectionViewportPosition(column) + header.sectionSize(column) - 1;
  const QPoint from(edge, header.height() / 2);
  QWidget* target = header.viewport();
  QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
  for (int step = 1; step <= 4; ++step) {
    const QPoint at = from + QPoint(dx * step / 4, 0);
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
  }
  QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
}

class NoteListWindow : public ::testing::Test {
 protected:
  std::unique_ptr<CWndNoteList> Open() {
    auto window = std::make_unique<CWndNoteList>(nullptr, Fakes(),
                                                 NoteColumnSettings(install / "w.json", install / "h.json"),
                                                 NoteCommandServices::Live());
    window->resize(1400, 240);
    window->show();
    window->ResizeChildren();
    EXPECT_TRUE(suitetest::WaitForGui([&] { return window->isVisible(); }));
    return window;
  }
  suitetest::TempInstallDir install;
};

}  // namespace

TEST_F(NoteListWindow, SwitchesSixTabsAndKeepsADraggedWidth) {
  bRefreshTradeList = bRefreshPositionDetail = bReloadNoteList = false;
  int draggedWidth = 0;
  {
    auto window = Open();
    EXPECT_EQ(window->ActiveLeftLabel(), "策略运行");
    EXPECT_EQ(window->ActiveRightLabel(), "持仓明细");
    EXPECT_EQ(window->LeftList().rowCount(), 0);  // no strategies: the header alone
    EXPECT_EQ(window->LeftList().columnCount(), 18);

    ClickTab(window->LeftTabs(), "条件单");
    EXPECT_EQ(window->LeftList().rowCount(), 2);
    EXPECT_EQ(window->LeftList().item(0, 7)->text(), QString::fromUtf8("止损3380.00"));  // newest first
    ClickTab(window->LeftTabs(), "委托单");
    ASSERT_EQ(window->LeftList().rowCount(), 3);
    EXPECT_EQ(window->LeftList().columnCount(), 11);
    EXPECT_EQ(window->LeftList().item(0, 9)->text(), QString::fromUtf8("      1003"));

    // The right half: positions with the totals row, options empty, the
    // first look at the fills empty until the next refresh.
    ASSERT_EQ(window->RightList().model()->rowCount(), 3);
    EXPECT_EQ(window->RightList().model()->index(2, 1).data().toString(), QString::fromUtf8("统计"));
    EXPECT_EQ(window->RightList().model()->index(0, 9).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(window->RightList().model()->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    ClickTab(window->RightTabs(), "期权持仓");
    EXPECT_EQ(window->RightList().model()->rowCount(), 0);
    EXPECT_EQ(window->RightList().model()->columnCount(), 13);
    ClickTab(window->RightTabs(), "成交记录");
    EXPECT_EQ(window->RightList().model()->rowCount(), 0);
    window->OnTimer(1501);
    ASSERT_EQ(window->RightList().model()->rowCount(), 5);
    EXPECT_EQ(window->RightList().model()->columnCount(), 9);
    ClickTab(window->RightTabs(), "持仓明细");
    EXPECT_EQ(window->RightList().model()->rowCount(), 3);
    ClickTab(window->RightTabs(), "成交记录");
    EXPECT_EQ(window->RightList().model()->rowCount(), 5);  // the second look fills at once
    ClickTab(window->LeftTabs(), "策略运行");
    ClickTab(window->LeftTabs(), "委托单");

    // Drag "名称" of "委托单" 60 pixels wider.
    QHeaderView& header = *window->LeftList().horizontalHeader();
    const int before = header.sectionSize(2);
    DragSectionEdge(header, 2, 60);
    draggedWidth = header.sectionSize(2);
    EXPECT_GE(draggedWidth, before + 40);
    // Written within timer 1512's 200 ms, before any close.
    ASSERT_TRUE(suitetest::WaitForGui([&] {
      Json::Value w;
      return Json_ReadFile(install / "w.json", w) &&
             w["委托单"].asString().find(std::to_string(draggedWidth)) != std::string::npos;
    }));
    suitetest::SaveScreenshotIn("note_list", "note_list", *window);
  }
  auto window = Open();
  ClickTab(window->LeftTabs(), "委托单");
  EXPECT_EQ(window->LeftList().horizontalHeader()->sectionSize(2), draggedWidth);
}

// The fill list without its history server: "成交记录" shows the fills with
// a status line under them that says why the earlier days are missing; the
// line goes with the tab and when the server answers.
TEST_F(NoteListWindow, TheTradesTabShowsTheFillListsStatusLine) {
  bRefreshTradeList = bRefreshPositionDetail = bReloadNoteList = false;
  std::string status = "历史成交服务器未连接";
  NoteListSources sources = Fakes();
  sources.tradesStatus = [&status] { return status; };
  CWndNoteList window(nullptr, sources, NoteColumnSettings(install / "w.json", install / "h.json"),
                      NoteCommandServices::Live());
  window.resize(1400, 240);
  window.show();
  window.ResizeChildren();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window.isVisible(); }));
  EXPECT_TRUE(window.RightStatus().isHidden());  // "持仓明细" has none

  ClickTab(window.RightTabs(), "成交记录");
  window.OnTimer(1501);
  ASSERT_EQ(window.RightList().model()->rowCount(), 5);
  ASSERT_FALSE(window.RightStatus().isHidden());
  EXPECT_EQ(window.RightStatus().text(), QString::fromUtf8("历史成交服务器未连接"));
  // The line sits under the list, inside the tab's page, and its text fits.
  const QRect list = window.RightList().geometry();
  const QRect line = window.RightStatus().geometry();
  EXPECT_LE(list.bottom(), line.top());
  EXPECT_EQ(line.left(), list.left());
  EXPECT_GE(line.width(), window.RightStatus().fontMetrics().horizontalAdvance(window.RightStatus().text()));
  EXPECT_GE(line.height(), window.RightStatus().fontMetrics().height());
  suitetest::SaveScreenshotIn("note_list", "trades_status", window);

  ClickTab(window.RightTabs(), "持仓明细");
  EXPECT_TRUE(window.RightStatus().isHidden());
  ClickTab(window.RightTabs(), "成交记录");
  EXPECT_FALSE(window.RightStatus().isHidden());
  // The server answers: the next tick takes the line away and the list has the page again.
  status.clear();
  window.OnTimer(1501);
  EXPECT_TRUE(window.RightStatus().isHidden());
  EXPECT_GT(window.RightList().geometry().height(), list.height());
}

TEST_F(NoteListWindow, RefreshRewritesChangedCellsOnly) {
  bRefreshTradeList = bRefreshPositionDetail = bReloadNoteList = false;
  g_secondStatus = "未成交";
  auto window = Open();
  ClickTab(window->LeftTabs(), "委托单");
  CNoteListEx& list = window->LeftList();
  ASSERT_EQ(list.rowCount(), 3);
  QTableWidgetItem* status = list.item(1, 8);
  QTableWidgetItem* other = list.item(0, 8);
  ASSERT_NE(status, nullptr);
  int changedCells = 0;
  QObject::connect(list.model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to) {
                     changedCells += (to.row() - from.row() + 1) * (to.column() - from.column() + 1);
                   });
  g_secondStatus = "部分成交";
  // Nothing flagged: nothing refilled.
  window->OnTimer(1501);
  EXPECT_EQ(list.item(1, 8)->text(), QString::fromUtf8("未成交"));
  bRefreshTradeList = true;
  window->OnTimer(1501);
  EXPECT_FALSE(bRefreshTradeList);
  // Same row count: the one changed cell rewritten in place.
  EXPECT_EQ(list.item(1, 8), status);
  EXPECT_EQ(list.item(0, 8), other);
  EXPECT_EQ(list.item(1, 8)->text(), QString::fromUtf8("部分成交"));
  EXPECT_EQ(changedCells, 1);
  // The reload of history cleaning lays the list out anew: its rows go and come back.
  bool rebuilt = false;
  QObject::connect(list.model(), &QAbstractItemModel::rowsRemoved, [&] { rebuilt = true; });
  bReloadNoteList = true;
  window->OnTimer(1501);
  EXPECT_FALSE(bReloadNoteList);
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(list.rowCount(), 3);
  g_secondStatus = "未成交";
}

// The right list's model: a refresh announces the rows that changed and the
// rows added or removed at the end, and resets only for another header.
TEST_F(NoteListWindow, RightModelAnnouncesChangedRowsOnly) {
  NoteRightModel model;
  int resets = 0, inserted = 0, removed = 0;
  std::vector<std::pair<int, int>> changed;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
    inserted += last - first + 1;
  });
  QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
    removed += last - first + 1;
  });
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
    changed.emplace_back(from.row(), to.row());
  });
  NoteRowTable rows{{"序号", "合约", "价格"}};
  for (int r = 1; r <= 100; ++r) rows.push_back({std::to_string(r), "rb2505", std::to_string(3400 + r)});
  model.SetRows(rows);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(model.rowCount(), 100);
  EXPECT_EQ(model.columnCount(), 3);

  rows[40][2] = "9999";
  rows.push_back({"101", "m2509", "3000"});
  model.SetRows(rows);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{39, 39}}));
  EXPECT_EQ(model.LastChangedRows(), 1);
  EXPECT_EQ(model.index(39, 2).data().toString(), QString("9999"));
  EXPECT_EQ(model.index(100, 1).data().toString(), QString("m2509"));

  changed.clear();
  rows.resize(51);
  model.SetRows(rows);
  EXPECT_EQ(removed, 51);
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(model.rowCount(), 50);

  rows[0][2] = "成交价";
  model.SetRows(rows);
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("成交价"));
}

// The trader holds 2 lots of rb2505 long at 3481 and 2 of m2509 short at
// 3012; the quotes move and 持仓明细 follows them on the running timers, and
// a position answer after a close of one lot starts from the new lots.
TEST_F(NoteListWindow, PositionProfitsFollowTheQuotes) {
  bRefreshTradeList = bRefreshPositionDetail = bReloadNoteList = false;
  std::map<std::string, double> prices;
  int longLots = 2;
  NoteListSources s = Fakes();
  s.positions = [&](PositionTable& out) {
    out = {Trade_FuturesPositionTitles(),
           {"1", "rb2505", "螺纹钢2505", "开多", std::to_string(longLots), "0", std::to_string(longLots),
            std::to_string(longLots), "3481.00", "0.00", "0.00", "3481.00", "0.00", "6788.00"},
           {"2", "m2509", "豆粕2509", "开空", "2", "0", "2", "2", "3012.00", "0.00", "0.00", "3012.00", "0.00",
            "542.16"},
           {"3", "统计", "", "", std::to_string(longLots + 2), "0", std::to_string(longLots + 2),
            std::to_string(longLots + 2), "", "0.00", "", "", "0.00", ""}};
    return static_cast<int>(out.size());
  };
  s.lastPrice = [&](const std::string& code, double& last) {
    const auto it = prices.find(code);
    if (it == prices.end()) return false;
    last = it->second;
    return true;
  };
  s.multiplier = [](const std::string& code) { return code == "rb2505" || code == "m2509" ? 10.0 : 0.0; };
  auto window = std::make_unique<CWndNoteList>(nullptr, s, NoteColumnSettings(install / "w.json", install / "h.json"),
                                               NoteCommandServices::Live());
  window->resize(1400, 240);
  window->show();
  window->ResizeChildren();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window->isVisible(); }));
  ClickTab(window->RightTabs(), "成交记录");
  ClickTab(window->RightTabs(), "持仓明细");
  window->StartTimers();
  QAbstractItemModel& model = *window->RightList().model();
  const auto cell = [&](int row, int column) { return model.index(row, column).data().toString().toStdString(); };
  const auto money = [](double v) { return QString::number(v, 'f', 2).toStdString(); };
  ASSERT_EQ(model.rowCount(), 3);
  prices["rb2505"] = 3500;
  prices["m2509"] = 3000;
  ASSERT_TRUE(suitetest::WaitForGui([&] { return cell(0, 12) == money(2 * 10 * (3500.0 - 3481)); }, 5000)) << cell(0, 12);
  prices["rb2505"] = 3520;
  ASSERT_TRUE(suitetest::WaitForGui([&] { return cell(0, 12) == "780.00"; }, 5000)) << cell(0, 12);
  EXPECT_EQ(cell(0, 9), money(2 * 10 * (3520.0 - 3481)));
  EXPECT_EQ(cell(1, 12), money(-2 * 10 * (3000.0 - 3012)));  // the short gains 240.00
  EXPECT_EQ(cell(2, 12), money(780 + 240));
  EXPECT_EQ(model.index(0, 12).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
  // The trader scrolls the list to its profit columns.
  window->RightList().scrollTo(model.index(0, 13), QAbstractItemView::PositionAtCenter);
  QApplication::processEvents();
  suitetest::SaveScreenshotIn("note_list", "revalued", *window);
  // One lot closed: the answer's rows come with the next refresh and the quotes go on from them.
  longLots = 1;
  bRefreshPositionDetail = true;
  ASSERT_TRUE(suitetest::WaitForGui([&] { return cell(0, 4) == "1"; }, 5000));
  EXPECT_EQ(cell(0, 12), money(1 * 10 * (3520.0 - 3481)));
  prices["m2509"] = 3020;
  ASSERT_TRUE(suitetest::WaitForGui([&] { return cell(1, 12) == money(-2 * 10 * (3020.0 - 3012)); }, 5000));
  EXPECT_EQ(model.index(1, 12).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(cell(2, 12), money(390 - 160));
  window->StopTimers();
}

// As the main window places it: created in its parent, shown, then moved and
// sized; the halves follow every resize until the user drags the edge.
TEST_F(NoteListWindow, HalvesFollowTheParentsLayout) {
  QWidget parent;
  parent.resize(1600, 900);
  auto* window = new CWndNoteList(&parent, Fakes(), NoteColumnSettings(install / "w.json", install / "h.json"),
                                  NoteCommandServices::Live());
  parent.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window->isVisible(); }));
  for (const QRect& place : {QRect(0, 640, 1600, 200), QRect(0, 600, 1920, 260)}) {
    window->setGeometry(place);
    QApplication::processEvents();
    const int half = place.width() / 2;
    EXPECT_EQ(window->LeftTabs().geometry(), QRect(0, 0, half, place.height()));
    EXPECT_EQ(window->RightTabs().geometry(), QRect(half + 5, 0, place.width() - half - 5, place.height()));
    EXPECT_GT(window->LeftList().height(), place.height() / 2);
    EXPECT_GT(window->RightList().height(), place.height() / 2);
  }
}
