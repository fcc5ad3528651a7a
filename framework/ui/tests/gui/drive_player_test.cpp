// The drive player works a small form as a person would: typing, the
// password, a press that opens a modal window, waits, a picture, a close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/drive_player.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

// Writes the drive over any earlier one at the same path. The mode is set explicitly on each call,
// because the mode of a new file depends on the umask and an existing file keeps the one it had;
// Load accepts or refuses the file by it.
std::string WriteDrive(const suitetest::TempDir& dir, const std::string& text, mode_t mode = 0600) {
  const std::string path = dir.path() + "/steps.drive";
  // The temporary stream closes at the end of the statement, so the whole text is on disk before
  // Load reads it.
  std::ofstream(path, std::ios::trunc) << text;
  ::chmod(path.c_str(), mode);
  return path;
}

// The press on the first button does not return until the second dialog closes, so the steps after
// it have to run inside that dialog's own event loop. A player that waited for the press to return
// would never get to the next step.
TEST(DrivePlayer, WorksTheWidgetsAndModalWindowsOfTheProgram) {
  suitetest::TempDir dir;
  const std::string log = dir.path() + "/program.log";
  QDialog form;
  form.setObjectName("form");
  form.setWindowTitle("表单");
  auto* name = new QLineEdit(&form);
  name->setObjectName("name");
  name->setGeometry(10, 10, 200, 24);
  auto* secret = new QLineEdit(&form);
  secret->setObjectName("secret");
  secret->setEchoMode(QLineEdit::Password);
  secret->setGeometry(10, 40, 200, 24);
  auto* ok = new QPushButton("确定", &form);
  ok->setObjectName("ok");
  ok->setGeometry(10, 70, 80, 26);
  bool secondClosed = false;
  // The dialog lives on the stack and exec blocks until its button accepts it, so secondClosed
  // turns true only if the drive found and pressed that button.
  QObject::connect(ok, &QPushButton::clicked, &form, [&] {
    QDialog second(&form);
    second.setWindowTitle("第二步");
    auto* done = new QPushButton("完成", &second);
    done->setObjectName("done");
    QObject::connect(done, &QPushButton::clicked, &second, [&] {
      // Written and closed before the dialog is accepted; "wait-log" later finds this line in the
      // file given to SetLogFile.
      std::ofstream(log, std::ios::app) << "the second step finished-42\n";
      second.accept();
    });
    second.exec();
    secondClosed = true;
  });
  form.resize(240, 110);
  form.show();

  const std::string shot = dir.path() + "/form.png";
  DrivePlayer player;
  std::string error;
  // Ten lines but eight steps: the comment and the password line set things up and are not run or
  // reported themselves.
  ASSERT_TRUE(player.Load(WriteDrive(dir, "# a comment\n"
                                          "password s3cr&t=9\n"
                                          "type name 张三 li\n"
                                          "type-password secret\n"
                                          "press ok\n"
                                          "wait-window 第二步 3000\n"
                                          "press done\n"
                                          "wait-log finished-42 3000\n"
                                          "screenshot " + shot + " form\n"
                                          "close form\n"),
                          error))
      << error;
  player.SetLogFile(log);
  std::vector<std::string> steps;
  std::string failure;
  player.SetOnStep([&](const std::string& line) { steps.push_back(line); });
  player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
  player.Start();
  // A failure ends the wait too, so a broken drive is reported by its own message and not as a
  // bare timeout. The other tests that run a drive to its end wait the same way where they watch
  // for failures.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return player.Finished() || !failure.empty(); }));
  EXPECT_EQ(failure, "");
  // The text to type is the rest of the line, with its blank and its characters beyond ASCII.
  EXPECT_EQ(name->text().toStdString(), "张三 li");
  EXPECT_EQ(secret->text().toStdString(), "s3cr&t=9");
  EXPECT_TRUE(secondClosed);
  EXPECT_FALSE(form.isVisible()) << "closed as the window manager does";
  std::ifstream png(shot, std::ios::binary);
  // The first eight bytes of a PNG file are its fixed signature, so this shows that a real picture
  // was written, not just a file.
  std::string head(8, '\0');
  png.read(head.data(), 8);
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0], "drive: 3 type name 张三 li");
  EXPECT_EQ(steps[1], "drive: 4 type-password secret ***");
  // The typed password is reported as ***, and no other step line may carry any part of it. Step
  // lines can end up in a log that others read.
  for (const std::string& line : steps) EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
}

TEST(DrivePlayer, AWaitForALogLineIsNeverAnsweredByTheDrivesOwnLines) {
  suitetest::TempDir dir;
  const std::string log = dir.path() + "/formula.txt";
  std::ofstream(log) << "123 2026-12-27 10:00:00 <Other>:nothing yet\n";
  // Runs one drive with a new player and returns the failure text, which is empty when the drive
  // finished.
  const auto run = [&](const std::string& drive) {
    DrivePlayer player;
    std::string error;
    EXPECT_TRUE(player.Parse(drive, error)) << error;
    player.SetLogFile(log);
    // As the programs do: the step lines go to the same log.
    player.SetOnStep([&](const std::string& line) { std::ofstream(log, std::ios::app) << "1 t <Drive>:" << line << "\n"; });
    std::string failure;
    player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
    player.Start();
    EXPECT_TRUE(suitetest::WaitForGui([&] { return player.Finished() || !failure.empty(); }));
    return failure;
  };
  // The step's own line, "drive: 1 wait-log" followed by the text, is appended to this very log
  // and holds the text waited for. It must not count as the answer, so the step runs into its 200
  // ms limit.
  EXPECT_NE(run("wait-log 首个行情 200\n").find("did not finish"), std::string::npos);
  // The same text in a line from another source does count, even though it was in the log before
  // the drive began.
  std::ofstream(log, std::ios::app) << "1 t <CQRXCustomGraph::revTick>:rbZL 60秒 首个行情 3500\n";
  EXPECT_EQ(run("wait-log 首个行情 2000\n"), "");
}

// A slider goes to the number typed as if dragged there (its value and the
// signal a window hears); a text that is no number never moves it.
TEST(DrivePlayer, TypesASlidersNumberAndNeverAWord) {
  DrivePlayer player;
  std::string error;
  // Both lines parse: whether the text suits the widget is known only when the step runs and has
  // found a slider.
  ASSERT_TRUE(player.Parse("type speed 73\ntype speed fast\n", error)) << error;
  QDialog form;
  auto* speed = new QSlider(Qt::Horizontal, &form);
  speed->setObjectName("speed");
  speed->setRange(0, 100);
  std::vector<int> heard;
  QObject::connect(speed, &QSlider::valueChanged, [&](int v) { heard.push_back(v); });
  form.show();
  std::string failure;
  player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
  player.Start();
  // The last step is meant to fail, so the test waits for the failure and not for the end of the
  // drive.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !failure.empty(); }, 5000));
  EXPECT_EQ(speed->value(), 73);
  // One signal with the final value: the slider did not pass through others on the way, and the
  // refused word sent none.
  EXPECT_EQ(heard, std::vector<int>{73});
  EXPECT_EQ(failure, "drive: line 2 'type speed' a slider takes a number, not \"fast\"");
}

// A date or a time edit goes to what is typed in its display format, one
// change as a pick makes (no day between on the way); another text is refused.
TEST(DrivePlayer, TypesADateAndATimeAsPickedAndNeverAnotherForm) {
  DrivePlayer player;
  std::string error;
  // The first two texts are in the display format of their edits. The third is a valid day written
  // another way, so it is the form that gets it refused.
  ASSERT_TRUE(player.Parse("type end 2025-03-07\ntype from 09:30:00\ntype end 07.03.2025\n", error)) << error;
  QDialog form;
  // Starts on a day that differs from the target in year, month and day. Typed section by section
  // the edit would pass through days such as 2025-12-31 and signal each; the check below allows a
  // single change.
  auto* end = new QDateEdit(QDate(2026, 12, 31), &form);
  end->setObjectName("end");
  end->setDisplayFormat("yyyy-MM-dd");
  auto* from = new QTimeEdit(QTime(0, 0, 0), &form);
  from->setObjectName("from");
  from->setDisplayFormat("HH:mm:ss");
  from->move(0, 40);
  std::vector<QDate> days;
  QObject::connect(end, &QDateEdit::dateChanged, [&](const QDate& d) { days.push_back(d); });
  form.show();
  std::string failure;
  player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !failure.empty(); }, 5000));
  EXPECT_EQ(days, std::vector<QDate>{QDate(2025, 3, 7)});
  EXPECT_EQ(from->time(), QTime(9, 30, 0));
  // The refused text leaves the edit on the day set before, and the message names the format that
  // was expected.
  EXPECT_EQ(end->date(), QDate(2025, 3, 7));
  EXPECT_EQ(failure, "drive: line 3 'type end' \"07.03.2025\" is no date written yyyy-MM-dd");
}

TEST(DrivePlayer, AStepThatTimesOutNamesItself) {
  suitetest::TempDir dir;
  DrivePlayer player;
  std::string error;
  ASSERT_TRUE(player.Parse("wait-window 表单\nwait-window nowhere 150\n", error)) << error;
  QDialog form;
  form.setWindowTitle("表单");
  form.show();
  std::string failure;
  int failedLine = 0;
  // The handler gets the step itself as well as the message, so a caller can tell which line
  // failed without taking the text apart.
  player.SetOnFailure([&](const DriveStep& step, const std::string& message) {
    failure = message;
    failedLine = step.line;
  });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !failure.empty(); }, 5000));
  EXPECT_EQ(failedLine, 2);
  // The message gives the step without its limit and then the limit that ran out, here 150 ms.
  EXPECT_EQ(failure, "drive: line 2 'wait-window nowhere' did not finish within 150 ms");
}

TEST(DrivePlayer, RefusesAFileOthersMayReadAndSaysWhichLineIsWrong) {
  suitetest::TempDir dir;
  DrivePlayer player;
  std::string error;
  // A drive may hold passwords, so Load looks at the mode of the file first; the same text is
  // accepted below with 0600.
  EXPECT_FALSE(player.Load(WriteDrive(dir, "key Return\n", 0644), error));
  EXPECT_NE(error.find("mode 0600"), std::string::npos) << error;
  // Mode 0620 lets the group write though not read, and that is refused as well.
  EXPECT_FALSE(player.Load(WriteDrive(dir, "key Return\n", 0620), error));
  EXPECT_TRUE(player.Load(WriteDrive(dir, "key Return\n", 0600), error)) << error;
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"key Return\njump now\n", "drive file line 2: unknown step 'jump'"},
      {"type name\n", "drive file line 1: type needs a widget and a text"},
      {"\n\nwait-window w soon\n", "drive file line 3: wait-window needs a window [MS]"},
      {"password\n", "drive file line 1: password needs its text"},
      {"key Insert\n", "drive file line 1: key needs Return, Enter, Escape, Tab, Space, Up, Down, Left, Right, Home, End, "
                         "PageUp, PageDown, Backspace, Delete, F1 to F12 or one character"},
      {"wait-quotes StockGraph\n", "drive file line 1: wait-quotes needs a chart and a count [MS]"},
      {"wait-quotes StockGraph 0\n", "drive file line 1: wait-quotes needs a chart and a count [MS]"},
      {"wait-quotes StockGraph five\n", "drive file line 1: wait-quotes needs a chart and a count [MS]"},
      {"wait-fill\n", "drive file line 1: wait-fill needs a strategy [MS]"},
      {"wait-fill MaCross soon\n", "drive file line 1: wait-fill needs a strategy [MS]"},
  };
  for (const auto& c : cases) {
    // The same error string is used for each case, so Parse must replace what an earlier call left
    // in it.
    EXPECT_FALSE(player.Parse(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  EXPECT_TRUE(player.Parse("key Up\nkey Down\nkey Left\nkey Right\nkey Home\nkey End\nkey PageUp\nkey PageDown\n"
                           "key Backspace\nkey Delete\nkey F2\nkey F12\n", error)) << error;  // the arrows and the moving keys
  // For a step with free text the last word is a limit only if it is a number. "5000" is split off
  // from the first text; "two words" has no number at its end, so all of it is the text and the
  // default limit applies.
  ASSERT_TRUE(player.Parse("wait-log 登陆返回信息'True' 5000\nwait-log two words\n", error));
  ASSERT_EQ(player.Steps().size(), 2u);
  EXPECT_EQ(player.Steps()[0].name, "登陆返回信息'True'");
  EXPECT_EQ(player.Steps()[0].limitMs, 5000);
  EXPECT_EQ(player.Steps()[1].name, "two words");
  EXPECT_EQ(player.Steps()[1].limitMs, 30000);  // the default
}

TEST(DrivePlayer, WaitsForQuotesOnAChartAndAModelsFillAsTheProgramCountsThem) {
  std::map<std::string, std::int64_t> counts;  // "kind name" -> what the program counted
  std::vector<std::string> asked;
  std::vector<std::string> lines;
  // Runs one drive and returns its failure text. Without the counter flag the player gets no
  // source of counts at all, which is not the same as a source that answers zero.
  const auto run = [&](const std::string& drive, bool counter) {
    DrivePlayer player;
    std::string error;
    EXPECT_TRUE(player.Parse(drive, error)) << error;
    lines.clear();
    player.SetOnStep([&](const std::string& line) { lines.push_back(line); });
    if (counter)
      player.SetCounter([&](const std::string& kind, const std::string& name) {
        asked.push_back(kind + " " + name);
        // A name not in the map is added with zero, so a strategy the test did not set counts as
        // having no fill.
        return counts[kind + " " + name];
      });
    std::string failure;
    player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
    player.Start();
    EXPECT_TRUE(suitetest::WaitForGui([&] { return player.Finished() || !failure.empty(); }));
    return failure;
  };
  // Four quotes of five: not yet; a fill of another strategy does not count.
  counts["quotes StockGraph"] = 4;
  counts["fills Other"] = 1;
  EXPECT_EQ(run("wait-quotes StockGraph 5 150\n", true),
            "drive: line 1 'wait-quotes StockGraph' did not finish within 150 ms");
  // The counter is asked with the kind of count and the name as the drive wrote it.
  EXPECT_EQ(asked.front(), "quotes StockGraph");
  // A model without a fill within the limit: the drive goes on and says so.
  EXPECT_EQ(run("wait-fill MaCross 150\nwait-quotes StockGraph 4 1000\n", true), "");
  EXPECT_EQ(lines, (std::vector<std::string>{"drive: 1 wait-fill MaCross",
                                             "drive: 1 wait-fill MaCross: no fill within 150 ms",
                                             "drive: 2 wait-quotes StockGraph"}));
  // Without a counter the steps wait until their limit.
  counts["quotes StockGraph"] = 5;
  // The count of five would be enough, so the timeout comes from the missing counter alone.
  EXPECT_NE(run("wait-quotes StockGraph 5 150\n", false).find("did not finish"), std::string::npos);
  counts["fills MaCross"] = 1;
  EXPECT_EQ(run("wait-quotes StockGraph 5 2000\nwait-fill MaCross 2000\n", true), "");
  EXPECT_EQ(asked.back(), "fills MaCross");
  // With a fill counted, the step's own line is the last one: no note about a missing fill
  // follows.
  EXPECT_EQ(lines.back(), "drive: 2 wait-fill MaCross");
}

TEST(DrivePlayer, AWaitForAFileGoesOnOnlyOnceTheFileIsThere) {
  suitetest::TempDir dir;
  const std::string go = dir.path() + "/go ahead";  // a path with a blank
  // Step lines are added to the caller's list, which is not emptied here; the caller clears it
  // between runs.
  const auto run = [&](const std::string& drive, std::vector<std::string>& lines) {
    DrivePlayer player;
    std::string error;
    EXPECT_TRUE(player.Parse(drive, error)) << error;
    player.SetOnStep([&](const std::string& line) { lines.push_back(line); });
    std::string failure;
    player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
    player.Start();
    EXPECT_TRUE(suitetest::WaitForGui([&] { return player.Finished() || !failure.empty(); }));
    return failure;
  };
  std::vector<std::string> lines;
  // The path contains a blank, so it takes all words up to the trailing number, which is the
  // limit.
  EXPECT_EQ(run("wait-file " + go + " 150\n", lines), "drive: line 1 'wait-file " + go + "' did not finish within 150 ms");
  // The file comes while the drive waits: the step after it starts only then.
  lines.clear();
  bool seenBefore = false;
  // Fires while the drive runs and creates the file. At that moment just the first step may have
  // been reported; a second line would mean that the drive went on without the file.
  QTimer::singleShot(300, [&] {
    seenBefore = lines.size() == 1;
    std::ofstream(go) << "";
  });
  // The second step has no limit and finds the file already there, so it ends without waiting for
  // a change.
  EXPECT_EQ(run("wait-file " + go + " 5000\nwait-file " + go + "\n", lines), "");
  EXPECT_TRUE(seenBefore);
  EXPECT_EQ(lines, (std::vector<std::string>{"drive: 1 wait-file " + go, "drive: 2 wait-file " + go}));
  std::string error;
  DrivePlayer player;
  EXPECT_FALSE(player.Parse("wait-file\n", error));
  EXPECT_EQ(error, "drive file line 1: wait-file needs a path [MS]");
  ASSERT_TRUE(player.Parse("wait-file /tmp/a b 2500\n", error)) << error;
  EXPECT_EQ(player.Steps()[0].name, "/tmp/a b");
  EXPECT_EQ(player.Steps()[0].limitMs, 2500);
}
}  // namespace

TEST(DrivePlayer, PicksATabByItsLabelDragsAColumnEdgeAndClicksAHeader) {
  QWidget form;
  form.setObjectName("form");
  auto* tabs = new QTabWidget(&form);
  tabs->setObjectName("tabs");
  tabs->addTab(new QWidget, "持仓明细");
  tabs->addTab(new QWidget, "成交记录");
  tabs->setGeometry(0, 0, 300, 60);
  auto* table = new QTableWidget(3, 4, &form);
  table->setObjectName("table");
  table->setGeometry(0, 60, 400, 150);
  // A known starting width for the arithmetic of the drags: 60 + 40 = 100, then 100 - 30 = 70.
  // Each "wait-width" checks one of these results before the next step moves the edge again.
  table->setColumnWidth(1, 60);
  form.resize(400, 210);
  form.show();
  DrivePlayer player;
  std::string error;
  // "drag-column" takes a distance, negative to make the column narrower, while "wait-width" takes
  // the width to be reached.
  ASSERT_TRUE(player.Parse("tab tabs 成交记录\n"
                           "drag-column table 1 40\n"
                           "wait-width table 1 100 3000\n"
                           "drag-column table 1 -30\n"
                           "wait-width table 1 70 3000\n"
                           "header table 2\n"
                           "wait-rows table 5 3000\n",
                           error))
      << error;
  int headerClicked = -1;
  // Connected before the start, so a header click cannot be missed. The value -1 stands for no
  // click so far.
  QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, [&](int c) { headerClicked = c; });
  std::string failure;
  player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
  player.Start();
  // The table grows to 5 rows once the drag is done: "wait-rows" waits for it.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return table->columnWidth(1) == 70 || !failure.empty(); }));
  // The table still has three rows, so the last step, which waits for five, has to be pending.
  EXPECT_FALSE(player.Finished());
  table->setRowCount(5);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return player.Finished() || !failure.empty(); }));
  EXPECT_EQ(failure, "");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(table->columnWidth(1), 70);
  // Dragging the right edge of column 1 must not change its neighbour: column 0 keeps the default
  // width.
  EXPECT_EQ(table->columnWidth(0), table->horizontalHeader()->defaultSectionSize());
  // Waited for apart from the end of the drive, since the click may reach the header after the
  // last step is done.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return headerClicked >= 0; }));
  EXPECT_EQ(headerClicked, 2);

  // Refused when parsed, before any widget is looked for: missing or extra words, words for
  // numbers, negative columns, widths or row counts, and a drag by 0, which would move nothing.
  for (const char* bad : {"tab tabs\n", "header table\n", "header table x\n", "drag-column table x 40\n", "drag-column table 1 0\n",
                          "drag-column table -1 5\n", "drag-column table 1 5 9\n", "wait-width table 1\n",
                          "wait-width table 1 -4\n", "wait-rows table\n", "wait-rows table -1\n",
                          "wait-rows table x\n"}) {
    DrivePlayer refused;
    EXPECT_FALSE(refused.Parse(bad, error)) << bad;
  }
}

// A table whose rows open a menu with a sub-menu on a right-click and record a double click.
class MenuTable : public QTableWidget {
 public:
  MenuTable() : QTableWidget(4, 2) {}
  std::vector<std::string> chosen;
  int rightRow = -1, doubleRow = -1;

 protected:
  // exec blocks until the menu closes, so the "menu" step that follows a right-click has to run in
  // the menu's own event loop.
  void contextMenuEvent(QContextMenuEvent* event) override {
    rightRow = rowAt(event->pos().y());
    QMenu menu(this);
    menu.addAction("加入自选");
    QMenu* sub = menu.addMenu("预警处理");
    sub->addAction("价格预警");
    // The text carries a mnemonic mark and a shortcut after a tab. The drive names the entry by
    // its words alone.
    sub->addAction("&市场雷达\tCtrl+R");
    // A menu dismissed without a choice gives null and records nothing. The raw text is kept, so
    // the test sees which action was chosen, marks included.
    if (QAction* a = menu.exec(event->globalPos())) chosen.push_back(a->text().toStdString());
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    doubleRow = rowAt(event->pos().y());
    // The base class still gets the event, so a double click keeps its usual effect on the table.
    QTableWidget::mouseDoubleClickEvent(event);
  }
};

TEST(DrivePlayer, RightClicksARowChoosesThroughSubMenusAndDoubleClicksARow) {
  QWidget form;
  auto* table = new MenuTable;
  // The form owns the table from here and deletes it, so it must not be created on the stack.
  table->setParent(&form);
  table->setObjectName("quotes");
  table->setGeometry(0, 0, 300, 200);
  auto* hands = new QSpinBox(&form);
  hands->setObjectName("hands");
  hands->setRange(1, 1000);
  hands->setValue(1);
  hands->setGeometry(0, 210, 100, 24);
  auto* tree = new QTreeWidget(&form);
  tree->setObjectName("items");
  tree->setGeometry(0, 240, 300, 80);
  auto* root = new QTreeWidgetItem(tree, QStringList{"银期管理"});
  new QTreeWidgetItem(root, QStringList{"期银转账"});
  // A child item can be clicked only where it is drawn, so its parent has to be open.
  tree->expandAll();
  std::string clicked;
  QObject::connect(tree, &QTreeWidget::itemClicked, [&](QTreeWidgetItem* item, int) { clicked = item->text(0).toStdString(); });
  auto* accounts = new QTreeWidget(&form);
  accounts->setObjectName("accounts");
  accounts->setGeometry(0, 360, 300, 100);
  auto* account = new QTreeWidgetItem(accounts, QStringList{"银期管理"});
  new QTreeWidgetItem(account, QStringList{"期银转账"});
  new QTreeWidgetItem(accounts, QStringList{"资金查询"});
  // Opened out, the tree shows three items in a column. Row 2 counts over these shown items and
  // not over the top-level ones, of which there are just two.
  accounts->expandAll();
  std::vector<std::string> doubled;
  QObject::connect(accounts, &QTreeWidget::itemDoubleClicked,
                   [&](QTreeWidgetItem* item, int) { doubled.push_back(item->text(0).toStdString()); });
  auto* box = new QComboBox(&form);
  box->setObjectName("sounds");
  box->addItems({"下单", "止盈", "止损"});
  box->setGeometry(0, 330, 100, 24);
  int activated = -1;
  // Qt sends activated for a choice made by the user, not for an index set by the program. The
  // signal therefore shows that the entry was picked the way a person picks it.
  QObject::connect(box, &QComboBox::activated, [&](int i) { activated = i; });
  // Entries led by blanks are chosen by their words.
  auto* kinds = new QComboBox(&form);
  kinds->setObjectName("kinds");
  kinds->addItems({"  单向限价反手", "  突破顺势开仓"});
  kinds->setGeometry(110, 330, 120, 24);
  form.resize(300, 470);
  form.show();
  DrivePlayer player;
  std::string error;
  // Each right-click opens a menu that the next line has to serve before the drive can go on.
  // Levels of a sub-menu are joined by ">".
  ASSERT_TRUE(player.Parse("type hands 25\n"
                           "item items 期银转账\n"
                           "choose sounds 止盈\n"
                           "choose kinds 突破顺势开仓\n"
                           "right-click quotes 2\n"
                           "menu 预警处理>市场雷达\n"
                           "right-click quotes 1\n"
                           "menu 加入自选\n"
                           "double-click quotes 3\n"
                           "double-click accounts 2\n"  // the shown items: 银期管理, 期银转账, 资金查询
                           "double-item accounts 期银转账\n",
                           error))
      << error;
  std::string failure;
  player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return player.Finished() || !failure.empty(); }));
  EXPECT_EQ(failure, "");
  EXPECT_EQ(hands->value(), 25);  // typed over the 1, not after it
  EXPECT_EQ(clicked, "期银转账");     // a child item, clicked where it shows
  EXPECT_EQ(box->currentText().toStdString(), "止盈");
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(kinds->currentIndex(), 1);
  // The choices are recorded in the order of the drive: first the entry in the sub-menu, then the
  // one at the top level. Row 1 is therefore the last right-clicked row below, not row 2.
  EXPECT_EQ(table->chosen, (std::vector<std::string>{"&市场雷达\tCtrl+R", "加入自选"}));
  EXPECT_EQ(table->rightRow, 1);
  EXPECT_EQ(table->doubleRow, 3);
  // The last double click may be delivered after the drive has finished, so both are waited for
  // before they are compared.
  EXPECT_TRUE(suitetest::WaitForGui([&] { return doubled.size() == 2; }));
  EXPECT_EQ(doubled, (std::vector<std::string>{"资金查询", "期银转账"}));

  // A row that is missing, negative or no number is refused, as is a step without the item or
  // entry to choose.
  for (const char* bad : {"right-click\n", "right-click quotes x\n", "right-click quotes -1\n", "menu\n",
                          "double-click\n", "item items\n", "double-item items\n", "choose sounds\n"}) {
    DrivePlayer refused;
    EXPECT_FALSE(refused.Parse(bad, error)) << bad;
  }
}

TEST(DrivePlayer, ChoosesAnItemOfAMenuOfTheMenuBar) {
  QMainWindow window;
  std::vector<std::string> chosen;
  // The text pointer is captured by value, since the parameter is gone once add returns; the
  // literals it points to live as long as the program.
  const auto add = [&](QMenu* menu, const char* text) {
    QObject::connect(menu->addAction(text), &QAction::triggered, [&chosen, text] { chosen.push_back(text); });
  };
  // The label has a mnemonic mark before the letter. The drive writes the label without the mark,
  // as it appears on the screen.
  QMenu* file = window.menuBar()->addMenu("文件(&F)");
  add(file, "新建");
  QMenu* strategy = window.menuBar()->addMenu("策略(&P)");
  add(strategy, "语法检查");
  add(strategy, "同步代码片段");
  add(strategy->addMenu("导出"), "全部");
  window.resize(400, 300);
  window.show();
  window.activateWindow();
  DrivePlayer player;
  std::string error;
  // The path starts at the menu bar and goes down as many levels as needed, here two or three. No
  // step opens the menu beforehand, unlike the context menus, which need a right-click.
  ASSERT_TRUE(player.Parse("menu 策略(P)>同步代码片段\nmenu 策略(P)>导出>全部\nmenu 文件(F)>新建\n", error)) << error;
  std::string failure;
  player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return player.Finished() || !failure.empty(); }));
  EXPECT_EQ(failure, "");
  // The actions may be triggered after the last step is reported as done, so their number is
  // waited for as well.
  EXPECT_TRUE(suitetest::WaitForGui([&] { return chosen.size() == 3; }));
  EXPECT_EQ(chosen, (std::vector<std::string>{"同步代码片段", "全部", "新建"}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menus closed";
}

TEST(DrivePlayer, AnswersTheProgramsQuestionsAheadOfTimeAndLogsThem) {
  QWidget form;
  auto* ask = new QPushButton("退出", &form);
  ask->setObjectName("ask");
  ask->setGeometry(0, 0, 80, 26);
  std::vector<std::pair<std::string, int>> answers;
  // The question depends on how many answers there are so far: the first press asks one, the
  // second the other. Each answer is stored with its question once the prompt returns.
  QObject::connect(ask, &QPushButton::clicked, [&] {
    const std::string question = answers.empty() ? "是否要退出登陆？" : "确认退出程序吗？";
    answers.emplace_back(question, Prompt_MessageBox(&form, question, "提示", MB_OKCANCEL));
  });
  form.show();
  // The first question is matched by its text, the second by any text.
  DrivePlayer player;
  std::string error;
  // The "answer" lines stand before the presses because a prompt blocks the program: the answer
  // must be queued by the time the question comes up. The first gives part of the question's text,
  // the second no text, so it fits any question.
  ASSERT_TRUE(player.Parse("answer cancel 退出登陆\npress ask\nanswer yes\npress ask\n", error)) << error;
  std::vector<std::string> lines;
  player.SetOnStep([&](const std::string& line) { lines.push_back(line); });
  std::string failure;
  player.SetOnFailure([&](const DriveStep&, const std::string& message) { failure = message; });
  player.Start();
  // The drive can be finished while the last prompt is still being answered, so the second answer
  // is waited for too.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return (player.Finished() && answers.size() == 2) || !failure.empty(); }));
  EXPECT_EQ(failure, "");
  // A queued answer is returned as given: the second is IDYES although the box offers just OK and
  // Cancel.
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"是否要退出登陆？", IDCANCEL}, {"确认退出程序吗？", IDYES}}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "prompt answered cancel: 提示: 是否要退出登陆？"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "prompt answered yes: 提示: 确认退出程序吗？"), lines.end());
  // An answer serves one question and is then gone, so a further question would not be answered by
  // accident.
  EXPECT_EQ(Prompt_QueuedAnswers(), 0u);

  // A question the queued answer is not meant for goes its usual way; the answer waits.
  auto recording = std::make_shared<RecordingAnswerer>();
  recording->messageBoxAnswer = IDNO;
  {
    ScopedPromptAnswerer scoped(recording);
    // The first question lacks this text and goes to the recording answerer, which says IDNO, and
    // the queue still holds one answer. The next question contains it, takes IDOK from the queue
    // and never reaches the answerer, so one box is recorded in all.
    Prompt_QueueAnswer(IDOK, "账户成功退出");
    EXPECT_EQ(Prompt_MessageBox(nullptr, "确认退出程序吗？", "提示", MB_YESNO), IDNO);
    EXPECT_EQ(Prompt_QueuedAnswers(), 1u);
    EXPECT_EQ(Prompt_MessageBox(nullptr, "账户成功退出!", "提示"), IDOK);
    EXPECT_EQ(recording->messageBoxes.size(), 1u);
  }
  EXPECT_EQ(Prompt_QueuedAnswers(), 0u);

  // A file chooser answered ahead of time.
  DrivePlayer files;
  ASSERT_TRUE(files.Parse("answer-file /tmp/导出\n", error)) << error;
  std::vector<std::string> fileLines;
  files.SetOnStep([&](const std::string& line) { fileLines.push_back(line); });
  files.Start();
  // The drive is done once the path is queued; no chooser has to be open. The request made below
  // then takes the path without showing a window.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return files.Finished(); }));
  FileRequest folder;
  folder.folderOnly = true;
  folder.title = "选择导出目录";
  EXPECT_EQ(Prompt_ChooseFile(nullptr, folder), std::optional<std::string>("/tmp/导出"));
  // The line is reported when the chooser is answered, after the drive itself has finished, so the
  // player and the list must still be alive at that point.
  EXPECT_NE(std::find(fileLines.begin(), fileLines.end(), "file chooser answered: 选择导出目录: /tmp/导出"), fileLines.end());
  {
    ScopedPromptAnswerer scoped(recording);  // nothing queued any more: the answerer's turn
    EXPECT_EQ(Prompt_ChooseFile(nullptr, folder), std::nullopt);
  }

  // The names of the answers are matched in lower case, so "OK" is refused like an unknown word.
  for (const char* bad : {"answer\n", "answer maybe\n", "answer OK\n", "answer-file\n"}) {
    DrivePlayer refused;
    EXPECT_FALSE(refused.Parse(bad, error)) << bad;
  }
}

TEST(DrivePlayer, PressesACheckBoxStretchedAcrossItsColumnOnItsMark) {
  QWidget form;
  auto* rise = new QCheckBox("涨幅", &form);
  rise->setObjectName("rise");
  // The box is 400 wide, so its middle is at x 200, far right of the mark and the text. Qt takes a
  // click on a check box or radio button only there, so a press aimed at the middle of the widget
  // would change nothing.
  rise->setGeometry(0, 0, 400, 22);  // the text ends far left of the middle
  auto* market = new QRadioButton("自选合约", &form);
  market->setObjectName("market");
  market->setGeometry(0, 30, 400, 22);
  form.resize(400, 60);
  form.show();
  DrivePlayer player;
  std::string error;
  ASSERT_TRUE(player.Parse("press rise\npress market\n", error)) << error;
  player.Start();
  // Ending the drive is not enough: a press that misses raises no failure, so the state of both
  // buttons is what counts.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return player.Finished() && rise->isChecked() && market->isChecked(); }));
}

TEST(DrivePlayer, WaitsForAWidgetToShowATextOrATableItsRowsAndClicksARow) {
  QWidget form;
  auto* price = new QLineEdit(&form);
  price->setObjectName("price");
  price->setGeometry(0, 0, 100, 24);
  auto* table = new QTableWidget(2, 3, &form);
  table->setObjectName("rows");
  table->setGeometry(0, 30, 300, 100);
  // The only cell with an item; the other five have none, so a search through the table has to
  // cope with empty places.
  table->setItem(1, 2, new QTableWidgetItem("2026-12-27 09:30:00"));
  table->setHorizontalHeaderLabels({"序号", "合约", "价格 ↓"});
  auto* names = new QListWidget(&form);
  names->setObjectName("names");
  names->addItems({"螺纹钢2505", "沪铜2505", "铁矿石2505"});
  names->setGeometry(0, 135, 300, 80);
  form.resize(300, 220);
  form.show();
  // The text comes 100 ms after the events start to run, so the first "wait-text" really has to
  // wait for it.
  QTimer::singleShot(100, price, [price] { price->setText("3450"); });
  // The edit is switched off once it holds 34601 ("wait-disabled" waits for
  // that) and on again 300 ms later ("wait-enabled").
  QObject::connect(price, &QLineEdit::textChanged, price, [price](const QString& text) {
    if (text == "34601") QTimer::singleShot(50, price, [price] {
        price->setEnabled(false);
        QTimer::singleShot(300, price, [price] { price->setEnabled(true); });
      });
  });
  DrivePlayer player;
  std::string error;
  // A typed text adds to an edit's; cleared first, it replaces it.
  int clickedRow = -1;
  QObject::connect(table, &QTableWidget::cellClicked, [&](int row, int) { clickedRow = row; });
  // The edit goes from "3450" to empty, to "3460", and then to "34601", as the second typing adds
  // its 1 at the end. That last text starts the timers which switch the edit off and on again. The
  // final line looks for a text the table does not have, which ends the drive with a known
  // failure.
  ASSERT_TRUE(player.Parse("wait-text price 3450 5000\nclear price\ntype price 3460\nwait-text price 3460\n"
                           "type price 1\nwait-text price 34601\nwait-disabled price\nwait-enabled price 5000\nclick rows 1\n"
                           "click names 2\nwait-rows rows 2\n"
                           "wait-text rows 价格 ↓\n"
                           "wait-text rows 2026-12-27 09:30:00\nwait-text rows 无此行 200\n",
                           error))
      << error;
  EXPECT_EQ(player.Steps()[12].text, "2026-12-27 09:30:00");  // a text of several words
  std::string failure;
  player.SetOnFailure([&](const DriveStep& step, const std::string& message) {
    failure = std::to_string(step.line) + " " + message;
  });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "14 drive: line 14 'wait-text rows' did not finish within 200 ms");
  EXPECT_TRUE(price->isEnabled());
  // A click on a list item makes it current, and rows are counted from 0: row 2 is the third
  // entry.
  EXPECT_EQ(names->currentRow(), 2);  // a list's row, clicked where it shows  // the others were seen
  EXPECT_EQ(clickedRow, 1);
  for (const char* bad : {"wait-text\n", "wait-text price\n", "clear\n", "wait-rows rows\n", "wait-rows rows -1\n",
                          "click rows x\n", "wait-disabled\n", "wait-enabled\n", "wait-enabled price x\n"}) {
    DrivePlayer refused;
    EXPECT_FALSE(refused.Parse(bad, error)) << bad;
  }
}

// A cell typed into as a person does: double-clicked, its text replaced, Return;
// a cell that cannot be edited is waited for.
TEST(DrivePlayer, TypesIntoATablesCellAndWaitsForAnEditableOne) {
  QWidget form;
  auto* table = new QTableWidget(2, 3, &form);
  table->setObjectName("ranges");
  table->setGeometry(0, 0, 300, 100);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) table->setItem(r, c, new QTableWidgetItem("0"));
  // Leaves out the editable flag, so a double click opens no editor in this cell while the others
  // accept text.
  table->item(0, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // read-only
  form.resize(300, 110);
  form.show();
  DrivePlayer player;
  std::string error;
  ASSERT_TRUE(player.Parse("cell ranges 1 2 30\ncell ranges 0 1 7:2\ncell ranges 0 0 9 300\n", error)) << error;
  // A cell step keeps its row in count and its column in pixels, fields other steps use for a
  // count and a distance. Row 1 and column 2 of the first line land there.
  EXPECT_EQ(player.Steps()[0].count, 1);
  EXPECT_EQ(player.Steps()[0].pixels, 2);
  std::string failure;
  player.SetOnFailure([&](const DriveStep& step, const std::string& message) {
    failure = std::to_string(step.line) + " " + message;
  });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !failure.empty(); }));
  EXPECT_EQ(table->item(1, 2)->text().toStdString(), "30") << "the 0 replaced, not added to";
  EXPECT_EQ(table->item(0, 1)->text().toStdString(), "7:2");
  // The cell was waited for and then given up: its limit of 300 ms ran out and the text stayed as
  // it was.
  EXPECT_EQ(table->item(0, 0)->text().toStdString(), "0");
  EXPECT_EQ(failure, "3 drive: line 3 'cell ranges' did not finish within 300 ms");
  // The row, the column and the text are all needed, and the first two must be numbers that are
  // not negative.
  for (const char* bad : {"cell\n", "cell ranges\n", "cell ranges 1\n", "cell ranges 1 2\n", "cell ranges -1 2 5\n",
                          "cell ranges 1 x 5\n"}) {
    DrivePlayer refused;
    EXPECT_FALSE(refused.Parse(bad, error)) << bad;
  }
}

TEST(DrivePlayer, WaitsUntilATableNoLongerShowsAText) {
  QWidget form;
  auto* table = new QTableWidget(2, 3, &form);
  table->setObjectName("strip");
  table->setItem(0, 0, new QTableWidgetItem("可用资金：1000000.00"));
  // The text to disappear. Its replacement begins with the same words, so the step has to look for
  // the whole text and not for the label in front.
  table->setItem(0, 1, new QTableWidgetItem("基本保证金：0.00"));
  form.resize(300, 80);
  form.show();
  // The figure is replaced 200 ms on: the step waits for it, a later step
  // for a text still shown times out.
  QTimer::singleShot(200, table, [table] { table->item(0, 1)->setText("基本保证金：6950.00"); });
  DrivePlayer player;
  std::string error;
  ASSERT_TRUE(player.Parse("wait-gone strip 基本保证金：0.00 5000\nwait-gone strip 可用资金：1000000.00 300\n", error))
      << error;
  // The number at the end is split off as the limit, while the figure in the text, "0.00", stays
  // part of it.
  EXPECT_EQ(player.Steps()[0].text, "基本保证金：0.00");
  std::string failure;
  player.SetOnFailure([&](const DriveStep& step, const std::string& message) {
    failure = std::to_string(step.line) + " " + message;
  });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "2 drive: line 2 'wait-gone strip' did not finish within 300 ms");
  EXPECT_EQ(table->item(0, 1)->text(), "基本保证金：6950.00");
  for (const char* bad : {"wait-gone\n", "wait-gone strip\n"}) {
    DrivePlayer refused;
    EXPECT_FALSE(refused.Parse(bad, error)) << bad;
  }
}

TEST(DrivePlayer, ClicksWhereTheProgramsLocatorSays) {
  // Records where presses and context menu requests arrive, in its own coordinates, so they can be
  // compared directly with the points the locator gave.
  struct Target : QWidget {
    std::vector<QPoint> presses, menus;
    void mousePressEvent(QMouseEvent* e) override { presses.push_back(e->position().toPoint()); }
    void contextMenuEvent(QContextMenuEvent* e) override { menus.push_back(e->pos()); }
  };
  Target chart;
  chart.setObjectName("chart");
  chart.resize(300, 200);
  chart.show();
  DrivePlayer player;
  std::string error;
  // The place is passed to the locator as written; the player gives it no meaning of its own.
  ASSERT_TRUE(player.Parse("click-at chart last+3\nright-click-at chart title:last\nclick-at chart nowhere 150\n", error))
      << error;
  EXPECT_EQ(player.Steps()[2].limitMs, 150);
  // Returns a point inside the widget, or nothing for a place it does not know. Nothing means not
  // yet: the step tries until its limit, as the place may still come up.
  player.SetLocator([](QWidget*, const std::string& where) -> std::optional<QPoint> {
    if (where == "last+3") return QPoint(150, 40);
    if (where == "title:last") return QPoint(60, 10);
    return std::nullopt;
  });
  std::string failure;
  player.SetOnFailure([&](const DriveStep& step, const std::string&) { failure = step.text; });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "nowhere");  // a place the locator does not know waits, then fails
  // The right click arrives as a press as well and only then as a menu request, so there are two
  // presses but one menu.
  EXPECT_EQ(chart.presses, (std::vector<QPoint>{QPoint(150, 40), QPoint(60, 10)}));
  EXPECT_EQ(chart.menus, (std::vector<QPoint>{QPoint(60, 10)}));  // the right click's menu where it was
  for (const char* bad : {"click-at\n", "click-at chart\n", "right-click-at chart\n"}) {
    DrivePlayer refused;
    EXPECT_FALSE(refused.Parse(bad, error)) << bad;
  }
}

TEST(DrivePlayer, EachPasswordLineServesTheTypedPasswordsAfterIt) {
  QWidget form;
  auto* first = new QLineEdit(&form);
  first->setObjectName("first");
  first->setGeometry(0, 0, 100, 24);
  auto* second = new QLineEdit(&form);
  second->setObjectName("second");
  second->setGeometry(0, 30, 100, 24);
  form.show();
  DrivePlayer player;
  std::string error;
  // A password line holds until the next one. Each field must therefore get the password written
  // last before its own step, not the last one in the file.
  ASSERT_TRUE(player.Parse("password suite-pw\ntype-password first\npassword broker-pw\ntype-password second\n", error))
      << error;
  std::vector<std::string> lines;
  player.SetOnStep([&](const std::string& line) { lines.push_back(line); });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return player.Finished(); }));
  EXPECT_EQ(first->text(), "suite-pw");
  EXPECT_EQ(second->text(), "broker-pw");
  // Both passwords end in the same characters, so a single search covers the two of them in every
  // reported line.
  for (const std::string& line : lines) EXPECT_EQ(line.find("-pw"), std::string::npos) << line;
  // A new player is used so that no password from the drive above can stand in for the missing
  // one. The lack is found when the text is parsed, before anything is typed.
  DrivePlayer refused;
  EXPECT_FALSE(refused.Parse("type-password first\n", error));
  EXPECT_EQ(error, "drive file line 1: type-password needs a password line before it");
}

// "layout" writes where the shown widgets lie in window coordinates: a button
// its panel clips, a tab bar's tabs, the cells of a table without a header,
// every row of a table (its shown columns), what the program's describer
// adds; a hidden widget is left out.
TEST(DrivePlayer, LayoutWritesWhereTheShownWidgetsLie) {
  suitetest::TempDir dir;
  QWidget form;
  form.setObjectName("form");
  form.resize(300, 200);
  auto* panel = new QWidget(&form);
  panel->setGeometry(10, 10, 100, 40);
  auto* wide = new QPushButton("买入", panel);
  wide->setObjectName("wide");
  // In the form's coordinates the button starts at 10 + 60 = 70 and 10 + 5 = 15 and is 80 wide, so
  // it would end at 150. The panel ends at 110, which leaves 40 of the width in sight.
  wide->setGeometry(60, 5, 80, 30);
  auto* hidden = new QPushButton("隐藏", &form);
  hidden->setObjectName("hidden");
  hidden->hide();
  auto* tabs = new QTabBar(&form);
  tabs->setObjectName("tabs");
  tabs->addTab("持仓");
  tabs->addTab("委托");
  tabs->setGeometry(0, 60, 300, 24);
  auto* table = new QTableWidget(2, 3, &form);
  table->setObjectName("table");
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  // Without a frame the cells start at the table's own corner, so column 1 begins at x 70, the
  // width of column 0, and y 100.
  table->setFrameShape(QFrame::NoFrame);
  table->setShowGrid(false);  // a cell is then its whole column (a grid line takes one pixel off)
  // The table is just 30 high. The cells listed below are the two of the first row, while "rows"
  // also gives the second row.
  table->setGeometry(0, 100, 300, 30);
  table->setColumnWidth(0, 70);
  table->setColumnWidth(1, 90);
  table->setItem(0, 0, new QTableWidgetItem("可用资金"));
  table->setItem(0, 1, new QTableWidgetItem("手续费"));
  table->setItem(0, 2, new QTableWidgetItem("隐藏列"));
  table->setItem(1, 0, new QTableWidgetItem("1000.00"));
  table->setItem(1, 1, new QTableWidgetItem("2.50"));
  table->setColumnHidden(2, true);
  form.show();

  const std::string file = dir.path() + "/form.json";
  DrivePlayer player;
  std::string error;
  ASSERT_TRUE(player.Parse("layout " + file + " form\n", error)) << error;
  // The program's describer adds its own keys to the widgets it knows.
  player.SetDescriber([](const QWidget& w) {
    // An empty object adds nothing to a widget, so just the tab bar gets the additional key.
    return w.objectName() == "tabs" ? QJsonObject{{"bars", 3}} : QJsonObject{};
  });
  player.Start();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return player.Finished(); }));
  std::ifstream in(file);
  // The extra parentheses around the first argument keep the compiler from reading the line as the
  // declaration of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const QJsonObject top = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
  EXPECT_EQ(top["window"].toObject()["width"].toInt(), 300);
  // Widgets are looked up by object name below; any without a name would share the empty key, so
  // the checks use named ones.
  std::map<std::string, QJsonObject> byName;
  for (const QJsonValue& w : top["widgets"].toArray())
    byName[w.toObject()["name"].toString().toStdString()] = w.toObject();
  // Looked up with count and not with [], which would add the missing name to the map.
  EXPECT_EQ(byName.count("hidden"), 0u);
  const QJsonObject button = byName["wide"];
  EXPECT_EQ(button["text"].toString(), "买入");
  // The full rectangle is reported even where the panel hides part of it; what can be seen is
  // given separately as "shown".
  EXPECT_EQ((QRect(button["x"].toInt(), button["y"].toInt(), button["width"].toInt(), button["height"].toInt())),
            QRect(70, 15, 80, 30));
  EXPECT_EQ(button["shown"].toArray(), (QJsonArray{70, 15, 40, 30}));  // the panel ends at x 110
  // The width the text needs in the button's own font, so a reader of the file can tell whether it
  // fits the width of the button.
  EXPECT_EQ(button["textWidth"].toInt(), wide->fontMetrics().horizontalAdvance("买入"));
  EXPECT_EQ(byName["tabs"]["bars"].toInt(), 3);
  EXPECT_FALSE(byName["wide"].contains("bars"));
  const QJsonArray tabParts = byName["tabs"]["parts"].toArray();
  ASSERT_EQ(tabParts.size(), 2);
  EXPECT_EQ(tabParts[1].toObject()["text"].toString(), "委托");
  EXPECT_EQ(tabParts[1].toObject()["x"].toInt(), tabs->tabRect(1).x());
  // tabRect is relative to the tab bar, which lies at (0, 60) in the form. The y value therefore
  // needs the 60 added, while x stays the same.
  EXPECT_EQ(tabParts[1].toObject()["y"].toInt(), 60 + tabs->tabRect(1).y());
  const QJsonArray cells = byName["table"]["parts"].toArray();
  ASSERT_EQ(cells.size(), 2);
  EXPECT_EQ(cells[1].toObject()["text"].toString(), "手续费");
  EXPECT_EQ(cells[1].toObject()["x"].toInt(), 70);
  EXPECT_EQ(cells[1].toObject()["width"].toInt(), 90);
  EXPECT_EQ(cells[1].toObject()["y"].toInt(), 100);
  // The rows hold the texts of the shown columns, so the third value of the first row is missing
  // here.
  EXPECT_EQ(byName["table"]["rows"].toArray(),
            (QJsonArray{QJsonArray{"可用资金", "手续费"}, QJsonArray{"1000.00", "2.50"}}));
  DrivePlayer refused;
  EXPECT_FALSE(refused.Parse("layout\n", error));
}
