// The list grids (header line, click notifications) and the spin cell with
// its editor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "controls/grid_bases.h"
#include "canvas/qt_canvas.h"
#include "ui/window_bus.h"
#include "testing/gui_test.h"

using gdi::RGB;

namespace {

// A window holding one grid; keeps what the grid tells it.
struct Host {
  Host() {
    widget.resize(420, 260);
    // The message is stored before onMessage runs, so a test's hook already finds it in got. The
    // hook is optional and is tested for being set.
    WindowBus::Instance().Attach(&widget, [this](const WindowMessage& m) {
      got.push_back(m);
      if (onMessage) onMessage(m);
      return std::intptr_t{0};
    });
  }
  // A grid of `rows` x 4 columns 70 px wide under a header, shown.
  template <class Grid>
  Grid* Make(int rows = 6) {
    // The parent widget owns the grid, and the grid takes over its items. Column and row counts
    // come first, because labels and items need existing cells.
    auto* grid = new Grid(&widget);
    grid->setGeometry(0, 0, 420, 260);
    grid->setColumnCount(4);
    grid->setRowCount(rows);
    grid->setHorizontalHeaderLabels({"合约", "方向", "价格", "手数"});
    for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, 70);
    for (int r = 0; r < rows; ++r) {
      grid->setRowHeight(r, 24);
      for (int c = 0; c < 4; ++c) grid->setItem(r, c, new QTableWidgetItem(QString("r%1c%2").arg(r).arg(c)));
    }
    widget.show();
    // EXPECT, because ASSERT cannot be used in a function that returns a value. Waiting for
    // exposure lets the header get its real geometry before tests measure it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    return grid;
  }
  QWidget widget;
  std::vector<WindowMessage> got;
  std::function<void(const WindowMessage&)> onMessage;
};

void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at) {
  const QPointF local(at);
  QMouseEvent event(type, local, target->mapToGlobal(local), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A point in the grid's client area, sent to the cells' viewport.
void MouseOnCells(CGridCtrl& grid, QEvent::Type type, Qt::MouseButton button, QPoint client) {
  // Client points count from the grid's top left corner, header included, while the viewport
  // starts below the header. Sending the client point unconverted would hit a cell further down.
  Mouse(grid.viewport(), type, button, grid.ClientToViewport(client));
}

gdi::POINT Pt(QPoint p) { return gdi::POINT{p.x(), p.y()}; }

gdi::COLORREF PixelAt(const QImage& img, int x, int y) { return gdi::FromQColor(img.pixelColor(x, y)); }

}  // namespace

TEST(GridBases, HeaderLineRunsAlongTheFixedRowOverTheColumns) {
  struct Case {
    // A factory per case, since the grid type is a template argument and cannot be stored in a
    // table; both types are then handled through their common base.
    std::function<CNotifyGridCtrl*(Host&)> make;
    gdi::COLORREF color;
  } cases[] = {
      {[](Host& h) -> CNotifyGridCtrl* { return h.Make<CNoteListEx>(); }, RGB(210, 0, 0)},
      {[](Host& h) -> CNotifyGridCtrl* { return h.Make<CReGridCtrl>(); }, RGB(190, 20, 10)},
  };
  for (const Case& c : cases) {
    Host host;
    CNotifyGridCtrl* grid = c.make(host);
    // The line is the lowest pixel row of the fixed row. The check that follows makes sure that
    // the header has a real height, so that y - 1 is inside it too.
    const int y = grid->GetFixedRowHeight() - 1;
    ASSERT_GT(y, 10);
    QImage img = grid->grab().toImage();
    EXPECT_NE(PixelAt(img, 5, y), c.color);  // off by default

    grid->SetHeaderLine(true);
    img = grid->grab().toImage();
    // Four columns of 70 pixels cover x 0 to 279, so 279 is the last pixel with the line and 280
    // the first without. The rows above and below show that it is one pixel thick.
    for (int x : {0, 1, 100, 279}) EXPECT_EQ(PixelAt(img, x, y), c.color) << "x " << x;
    EXPECT_NE(PixelAt(img, 280, y), c.color);  // right of the last column
    EXPECT_NE(PixelAt(img, 100, y - 1), c.color);
    EXPECT_NE(PixelAt(img, 100, y + 1), c.color);

    grid->SetFixedRowCount(0);  // no fixed row: no line
    img = grid->grab().toImage();
    // Scans the top 30 rows rather than the old y alone, so a line drawn at some other height
    // would be noticed as well.
    for (int x : {0, 100}) {
      for (int row = 0; row < 30; ++row) EXPECT_NE(PixelAt(img, x, row), c.color) << x << "," << row;
    }
  }
}

TEST(GridBases, NoteListTellsEveryClickBeforeTheGridHandlesIt) {
  Host host;
  auto* grid = host.Make<CNoteListEx>();
  grid->setCurrentCell(0, 0);
  std::vector<int> currentRowWhenTold;
  // Notes the focus row at the moment of each message. Row 0 is set beforehand, so the later move
  // to row 2 can be told apart from the state before it.
  host.onMessage = [&](const WindowMessage&) { currentRowWhenTold.push_back(grid->currentRow()); };

  const QPoint cell = grid->CellRect(2, 1).center();
  MouseOnCells(*grid, QEvent::MouseButtonPress, Qt::LeftButton, cell);
  MouseOnCells(*grid, QEvent::MouseButtonRelease, Qt::LeftButton, cell);
  MouseOnCells(*grid, QEvent::MouseButtonDblClick, Qt::LeftButton, cell);
  MouseOnCells(*grid, QEvent::MouseButtonRelease, Qt::LeftButton, cell);
  std::vector<int> codes;
  for (const WindowMessage& m : host.got) {
    EXPECT_EQ(m.message, WND_NOTIFY);
    ASSERT_NE(m.Payload<gdi::POINT>(), nullptr);
    EXPECT_EQ(*m.Payload<gdi::POINT>(), Pt(cell));
    codes.push_back(static_cast<int>(m.code));
  }
  // Press is 10, release 11 and double-click 8; the double-click stands in for the second press,
  // so 10 comes once and 11 twice.
  EXPECT_EQ(codes, (std::vector<int>{10, 11, 8, 11}));
  EXPECT_EQ(currentRowWhenTold.front(), 0);  // told before the grid moved
  EXPECT_EQ(grid->currentRow(), 2);

  // A right press is told, and leaves the focus cell where it was.
  host.got.clear();
  const QPoint other = grid->CellRect(4, 3).center();
  MouseOnCells(*grid, QEvent::MouseButtonPress, Qt::RightButton, other);
  ASSERT_EQ(host.got.size(), 1u);
  EXPECT_EQ(host.got[0].code, 9);
  EXPECT_EQ(*host.got[0].Payload<gdi::POINT>(), Pt(other));
  EXPECT_EQ(grid->currentRow(), 2);
  EXPECT_EQ(grid->currentColumn(), 1);
  // Still down, because no release was sent.
  EXPECT_TRUE(grid->RightButtonDown());

  // A press on the fixed row is told in client coordinates too.
  host.got.clear();
  // The same numbers serve as header and client coordinates, because the header's viewport starts
  // at the client area's origin.
  const QPoint onHeader(100, grid->GetFixedRowHeight() / 2);
  Mouse(grid->horizontalHeader()->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, onHeader);
  ASSERT_EQ(host.got.size(), 1u);
  EXPECT_EQ(*host.got[0].Payload<gdi::POINT>(), Pt(onHeader));
}

TEST(GridBases, ReGridPostsACopyOfEachPoint) {
  Host host;
  auto* grid = host.Make<CReGridCtrl>();
  const QPoint first = grid->CellRect(1, 0).center();
  const QPoint second = grid->CellRect(3, 2).center();
  MouseOnCells(*grid, QEvent::MouseButtonPress, Qt::LeftButton, first);
  // The event loop has not run since the press, so a message sent directly would already be here.
  EXPECT_TRUE(host.got.empty());  // posted, not sent
  MouseOnCells(*grid, QEvent::MouseButtonRelease, Qt::LeftButton, first);
  MouseOnCells(*grid, QEvent::MouseButtonPress, Qt::RightButton, second);
  // This holds just the latest point. Three messages are waiting by now; had they shared it, all
  // of them would arrive with the second click's place.
  EXPECT_EQ(grid->LastMousePoint(), Pt(second));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return host.got.size() == 3; }));
  // Each message keeps the point of its own click.
  EXPECT_EQ(host.got[0].code, 10);
  EXPECT_EQ(*host.got[0].Payload<gdi::POINT>(), Pt(first));
  EXPECT_EQ(host.got[1].code, 11);
  EXPECT_EQ(*host.got[1].Payload<gdi::POINT>(), Pt(first));
  EXPECT_EQ(host.got[2].code, 9);
  EXPECT_EQ(*host.got[2].Payload<gdi::POINT>(), Pt(second));
}

namespace {

// A grid whose column 1 holds spin cells: row r has texts[r].
struct SpinGrid {
  // Row count follows the number of texts. Each text is set on the plain item before its cell
  // becomes a spin cell, and the other columns keep their filler text.
  explicit SpinGrid(const std::vector<const char*>& texts, bool editable = true) {
    grid = host.Make<CNoteListEx>(static_cast<int>(texts.size()));
    for (int r = 0; r < static_cast<int>(texts.size()); ++r) {
      grid->item(r, 1)->setText(texts[r]);
      grid->SetCellType<CGridCellSpin>(r, 1);
    }
    grid->SetEditable(editable);
    grid->grab();  // the cells are drawn once, as on screen
  }
  // Client point in row r's arrow strip: dx from its right edge, dy from its
  // top (kMiddle: the cell's middle row of pixels, kBelowMiddle: the next).
  static constexpr int kMiddle = -1;
  static constexpr int kBelowMiddle = -2;
  // Negative dy values are markers, turned into offsets from the real cell height. left + width is
  // one past the cell's last column, so dx 1 is its rightmost pixel and larger values go left.
  QPoint Arrow(int r, int dx, int dy) const {
    const QRect cell = grid->CellRect(r, 1);
    if (dy == kMiddle) dy = cell.height() / 2;
    if (dy == kBelowMiddle) dy = cell.height() / 2 + 1;
    return QPoint(cell.left() + cell.width() - dx, cell.top() + dy);
  }
  // Searches from the newest message back and skips the plain click notices that the same grid
  // sends. The pointer goes into host.got, so it is good only until the next message arrives; null
  // means that nothing stepped.
  const WindowMessage* LastStep() const {
    for (auto m = host.got.rbegin(); m != host.got.rend(); ++m) {
      if (m->message == WND_GRID_NOTIFY) return &*m;
    }
    return nullptr;
  }
  void Click(QPoint at) {
    MouseOnCells(*grid, QEvent::MouseButtonPress, Qt::LeftButton, at);
    MouseOnCells(*grid, QEvent::MouseButtonRelease, Qt::LeftButton, at);
  }
  std::string Text(int r) const { return grid->item(r, 1)->text().toStdString(); }
  int Steps() const {
    int n = 0;
    for (const WindowMessage& m : host.got) {
      if (m.message == WND_GRID_NOTIFY && m.code == GVN_SPIN_STEPPED) ++n;
    }
    return n;
  }
  Host host;
  CNoteListEx* grid = nullptr;
};

}  // namespace

TEST(GridBases, SpinArrowsStepByOneAndNeverBelowZero) {
  SpinGrid s({"2.4", "0", "0.5", "7", " 12 ", "abc", "5"});
  // A single read-only cell in an editable grid; the case for row 3 expects neither a new text nor
  // a message.
  s.grid->SetCellReadOnly(3, 1, true);
  // Cases run in order on the same cells, so row 4 goes from 12 to 13 and back to 12. Down from
  // 0.5 gives -0.5, held at 0. A step that leaves 0 at 0 still counts and is told to the parent.
  struct Case {
    int row;
    int dx, dy;  // from the cell's right edge and top
    const char* after;
    bool stepped;
  } cases[] = {
      {0, 5, 4, "3", true},      // up: 3.4 shown without decimals
      {1, 5, 20, "0", true},     // down from 0
      {2, 5, 20, "0", true},     // down from 0.5
      {3, 5, 4, "7", false},     // read-only
      {4, 1, SpinGrid::kMiddle, "13", true},        // the middle row of pixels is still up
      {4, 14, SpinGrid::kBelowMiddle, "12", true},  // below it: down; the strip's first column
      {4, 15, 4, "12", false},   // left of the strip
      {5, 5, 4, "1", true},      // not a number: read as 0
  };
  // A running total, as the messages are never cleared: a case without a step must leave it
  // unchanged, and the table ends at 6.
  int steps = 0;
  for (const Case& c : cases) {
    s.Click(s.Arrow(c.row, c.dx, c.dy));
    EXPECT_EQ(s.Text(c.row), c.after) << "row " << c.row << " at " << c.dx << "," << c.dy;
    if (c.stepped) ++steps;
    EXPECT_EQ(s.Steps(), steps) << "row " << c.row;
  }
  // The parent hears which cell stepped.
  ASSERT_NE(s.LastStep(), nullptr);
  const NM_GRIDVIEW* cell = s.LastStep()->Payload<NM_GRIDVIEW>();
  ASSERT_NE(cell, nullptr);
  // Row 5 is the last case that stepped, so the newest step message must name it.
  EXPECT_EQ(cell->iRow, 5);
  EXPECT_EQ(cell->iColumn, 1);

  // A double-click on an arrow steps twice (press and double-click) and
  // opens no editor.
  const QPoint up = s.Arrow(6, 5, 4);
  s.Click(up);
  MouseOnCells(*s.grid, QEvent::MouseButtonDblClick, Qt::LeftButton, up);
  MouseOnCells(*s.grid, QEvent::MouseButtonRelease, Qt::LeftButton, up);
  // From 5 the press makes 6 and the double-click 7; the two releases add nothing.
  EXPECT_EQ(s.Text(6), "7");
  EXPECT_FALSE(s.grid->IsEditing());
}

TEST(GridBases, SpinCellsOfAGridNotEditableStayPut) {
  // With editing off for the whole grid the arrows are dead: no text change and no step message,
  // though the cell is a spin cell.
  SpinGrid s({"3"}, false);
  s.Click(s.Arrow(0, 5, 4));
  EXPECT_EQ(s.Text(0), "3");
  EXPECT_EQ(s.Steps(), 0);
}

namespace {

CSpinInPlaceEdit* OpenEditor(SpinGrid& s, int row) {
  // An ended editor goes with the next turn of the event loop.
  EXPECT_TRUE(suitetest::WaitForGui([&] { return s.grid->findChild<CSpinInPlaceEdit*>() == nullptr; }));
  // Called only after the previous editor has gone, since findChild could otherwise return that
  // one. The result is null when no spin editor opened, which callers check.
  s.grid->setCurrentCell(row, 1);
  s.grid->editItem(s.grid->item(row, 1));
  return s.grid->findChild<CSpinInPlaceEdit*>();
}

void Key(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

void Type(QWidget* w, const std::string& chars) {
  // Qt's key codes for digits, point and minus equal their ASCII values, so these pass through.
  // Lower-case letters need mapping to the upper-case codes: 'b' becomes Key_A + 1, which is
  // Key_B. The text argument keeps the character as typed.
  for (char c : chars) Key(w, c >= 'a' && c <= 'z' ? c - 'a' + Qt::Key_A : c, QString(QChar(c)));
}

}  // namespace

TEST(GridBases, SpinEditorKeepsToNumberText) {
  SpinGrid s({"5", "8", "9"});
  CSpinInPlaceEdit* editor = OpenEditor(s, 0);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->InitialText(), "5");
  // The editor stops short of the arrow strip, leaving the arrows uncovered while the cell is
  // being edited.
  EXPECT_EQ(editor->geometry().width(), s.grid->CellRect(0, 1).width() - CGridCellSpin::kArrowStrip);

  // Typed against shown: leading zeros go, a point needs a digit before it, letters are dropped,
  // and at most eight digits stand on either side of the point. Unfinished numbers such as "-" and
  // "3." are let stand, or nobody could type past them.
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"007", "7"},     {"12.50", "12.50"}, {"3.", "3."},           {"1a", "1"},
      {"-", "-"},       {"-5", "-5"},       {".5", "5"},            {"123456789", "12345678"},
      {"1.123456789", "1.12345678"},
  };
  for (const Case& c : cases) {
    // One editor serves all cases, so each has to start from empty text.
    editor->clear();
    Type(editor, c.typed);
    EXPECT_EQ(editor->text().toStdString(), c.shown) << c.typed;
  }

  // A digit that would make nine before the point is refused where it was typed.
  editor->setText("12345678");
  editor->setCursorPosition(2);
  Type(editor, "9");
  EXPECT_EQ(editor->text(), "12345678");
  // The cursor must stay at 2 as well: putting the old text back with setText() would move it to
  // the end.
  EXPECT_EQ(editor->cursorPosition(), 2);

  // Esc puts the starting text back and ends the edit.
  Key(editor, Qt::Key_Escape);
  // The editor held 12345678 when Esc came; the cell shows the 5 it started with.
  EXPECT_EQ(s.Text(0), "5");
  EXPECT_FALSE(s.grid->IsEditing());

  // Enter and Tab keep the text and end the edit, without moving on.
  struct End {
    int row;
    int key;
  } ends[] = {{1, Qt::Key_Return}, {2, Qt::Key_Tab}};
  for (const End& e : ends) {
    editor = OpenEditor(s, e.row);
    ASSERT_NE(editor, nullptr);
    editor->clear();
    Type(editor, "42");
    Key(editor, e.key);
    // The editor can still be read here, after the edit has ended, because its deletion waits for
    // the event loop, which has not run since the key.
    EXPECT_EQ(editor->LastKey(), e.key);
    EXPECT_EQ(s.Text(e.row), "42") << e.row;
    EXPECT_FALSE(s.grid->IsEditing());
  }
}

TEST(GridBases, Screenshot) {
  QWidget window;
  window.resize(600, 520);
  window.setStyleSheet("QWidget { background: #f4f5f7; }");
  // Gives the grids a parent that answers on the bus; the messages themselves are of no interest
  // for a picture.
  WindowBus::Instance().Attach(&window, [](const WindowMessage&) { return std::intptr_t{0}; });
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  const QFont font = gdi::ToQFont(gdi::Font::Point(90, "宋体"));
  auto style = [&](CGridCtrl* g) {
    g->setFont(font);
    g->horizontalHeader()->setFont(font);
    g->setAlternatingRowColors(true);
    g->setStyleSheet(
        "QTableWidget { background: white; alternate-background-color: #f3f6fa; gridline-color: #dfe3e8;"
        " selection-background-color: #cfe3ff; selection-color: black; }"
        "QTableWidget::item:selected { background: #cfe3ff; color: black; }"
        "QHeaderView::section { background: #e9ecf1; color: #303640; border: none;"
        " border-right: 1px solid #d3d8df; padding: 3px; }");
    // Set before fill() creates the rows, so that they come out 22 high. The height sum in add()
    // repeats this number, and the two must change together.
    g->verticalHeader()->setDefaultSectionSize(22);
    QPalette palette = g->palette();
    // The same blue as #cfe3ff in the style sheet, set for the inactive state so that the
    // selection looks alike whether or not the window has the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(207, 227, 255));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    g->setPalette(palette);
  };
  auto fill = [](CGridCtrl* g, const QStringList& headers, const std::vector<QStringList>& rows,
                 const std::vector<int>& widths) {
    g->setColumnCount(static_cast<int>(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->setRowCount(static_cast<int>(rows.size()));
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) g->setColumnWidth(c, widths[c]);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      // Runs over the texts of the row, not over the columns, so a shorter row would just leave
      // its last cells empty.
      for (int c = 0; c < rows[r].size(); ++c) {
        auto* item = new QTableWidgetItem(rows[r][c]);
        item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (rows[r][c] == "买") item->setForeground(QColor(220, 30, 30));
        if (rows[r][c] == "卖") item->setForeground(QColor(0, 150, 60));
        g->setItem(r, c, item);
      }
    }
  };
  auto caption = [&](const char* text) {
    auto* label = new QLabel(text, &window);
    label->setFont(font);
    layout->addWidget(label);
  };

  // A captioned grid of the window, as high as its header and rows.
  auto add = [&](const char* text, CNotifyGridCtrl* g, const QStringList& headers,
                 const std::vector<QStringList>& rows, const std::vector<int>& widths) {
    caption(text);
    style(g);
    fill(g, headers, rows, widths);
    g->SetHeaderLine(true);
    // Has to follow fill(), as it needs the row count. Five trades give the header's height plus 5
    // * 22 + 1 = 111, enough to show every row without scrolling.
    g->setFixedHeight(g->horizontalHeader()->sizeHint().height() + g->rowCount() * 22 + 1);
    layout->addWidget(g);
  };

  auto* trades = new CNoteListEx(&window);
  add("成交记录（CNoteListEx）", trades, {"合约", "方向", "开平", "成交价", "手数", "成交时间"},
      {{"rb2410", "买", "开仓", "3612", "5", "09:31:05"},
       {"rb2410", "卖", "平今", "3631", "5", "10:02:47"},
       {"IF2409", "卖", "开仓", "3421.4", "1", "10:15:22"},
       {"au2412", "买", "开仓", "566.32", "2", "13:45:10"},
       {"IF2409", "买", "平仓", "3408.2", "1", "14:20:03"}},
      {90, 60, 60, 90, 60, 100});
  trades->setSelectionBehavior(QAbstractItemView::SelectRows);
  trades->selectRow(1);
  add("分类统计（CReGridCtrl）", new CReGridCtrl(&window), {"品种", "交易次数", "胜率", "平仓盈亏", "手续费"},
      {{"螺纹钢", "12", "58.3%", "18,450", "312.6"},
       {"沪深300", "6", "50.0%", "-7,920", "288.4"},
       {"黄金", "4", "75.0%", "9,360", "80.0"}},
      {90, 80, 70, 100, 80});
  auto* params = new CNoteListEx(&window);
  add("指标参数（数值列可用箭头调整）", params, {"参数", "数值", "最小", "最大", "说明"},
      {{"N", "20", "2", "200", "均线周期"},
       {"M", "5", "1", "50", "平滑周期"},
       {"STOP", "30", "0", "500", "止损跳数"},
       {"LOTS", "1", "1", "100", "每次手数"}},
      {90, 90, 60, 60, 140});
  // Done after add(), when the rows and their texts exist; only the value column gets arrows.
  for (int r = 0; r < params->rowCount(); ++r) params->SetCellType<CGridCellSpin>(r, 1);
  // Takes up the spare height, so the captions and fixed-height grids stay together at the top.
  layout->addStretch(1);

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  params->setCurrentCell(2, 1);
  params->editItem(params->item(2, 1));
  CSpinInPlaceEdit* editor = params->findChild<CSpinInPlaceEdit*>();
  ASSERT_NE(editor, nullptr);
  // Changes the editor's text alone. The edit is not ended, so the picture shows an open editor
  // with 35 over a cell that was filled with 30.
  editor->setText("35");
  suitetest::SaveScreenshot("grid_list", window);
}
