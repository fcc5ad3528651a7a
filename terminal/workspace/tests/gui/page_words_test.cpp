// The page window's command words over recording panes: the three word
// forms, the page-command table, the variety and twelve-cycle pages, a list
// row entered as a chart, the colour schemes, the page store's words and the
// text mark of "TOOL_DOWN_TEXT".
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "platform/ini.h"
#include "shell/main_window_steps.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/page_window.h"
#include "workspace/page_words.h"

namespace {

using Names = std::vector<std::string>;

// A pane with no behaviour of its own: it hands back the kind, id and JSON it was made with, so a
// test sees what the page window did with them. The label is a child of the page's widget and Qt
// may delete it before the pane goes, so it is held by QPointer.
class WordPane : public PaneWindow {
 public:
  WordPane(int kind, const PaneWindowPlace& place, Json::Value object)
      : m_kind(kind), m_id(place.id), m_object(std::move(object)),
        m_widget(new QLabel(qobject_cast<QWidget*>(place.parent))) {}
  // When the parent widget has already destroyed the label, data() is null and the delete does
  // nothing.
  ~WordPane() override { delete m_widget.data(); }
  int Kind() const override { return m_kind; }
  int ControlId() const override { return m_id; }
  Json::Value PaneObject() override { return m_object; }
  QWidget* Widget() override { return m_widget.data(); }

 private:
  int m_kind;
  int m_id;
  Json::Value m_object;
  QPointer<QLabel> m_widget;
};

// Every chart it makes is recorded with its request.
class WordFactory : public PaneFactory {
 public:
  std::unique_ptr<PaneWindow> MakeGraphFromPage(const Json::Value& object, const PaneWindowPlace& place) override {
    return std::make_unique<WordPane>(PANE_GRAPH, place, object);
  }
  // The pane's JSON holds just chief.contractCode, so a test checks the cycle and group fields
  // through `requests`.
  std::unique_ptr<PaneWindow> MakeGraph(const GraphPaneRequest& request, const PaneWindowPlace& place) override {
    requests.push_back(request);
    Json::Value object;
    object["chief"]["contractCode"] = request.code;
    return std::make_unique<WordPane>(PANE_GRAPH, place, object);
  }
  std::unique_ptr<PaneWindow> MakeGraphFromPlayback(int, const Json::Value& object, const std::string&,
                                                    const PaneWindowPlace& place) override {
    return std::make_unique<WordPane>(PANE_GRAPH, place, object);
  }
  // The argument is const, so the "list" mark goes on a copy. Nothing is added to `requests`,
  // which is why a test can open a list first and still expect a single chart request.
  std::unique_ptr<PaneWindow> MakeList(const Json::Value& object, const PaneWindowPlace& place) override {
    Json::Value made = object;
    made["list"] = true;
    return std::make_unique<WordPane>(PANE_LIST, place, made);
  }
  std::vector<GraphPaneRequest> requests;
};

// Each test starts on a fresh page of a 1000 by 600 window, with prompts, contract lookup, dialogs
// and charts answered by the recorders below. Declaration order matters: `scope` is built from
// `answers`, so it has to follow it.
class PageWords : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user id is set before the window exists; "u1" is also the user folder that the save test
    // blocks.
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    window = std::make_unique<CQRXWnd>(nullptr, factory);
    window->resize(1000, 600);
    PageWordServices services;
    // The services capture the fixture and read `variety` and `confirmText` when they are called,
    // so a test can change either between two words.
    services.varietyContracts = [this](const std::string& code) {
      asked.push_back(code);
      return variety;
    };
    services.loadListScheme = [this](const std::string& file) { listSchemes.push_back(file); };
    services.pickTemplate = [this] { calls.push_back("template picker"); };
    services.managePages = [this] { calls.push_back("page manager"); };
    services.inputText = [this](bool& confirmed) {
      confirmed = confirmText;
      // The full label is returned even when the dialog is not confirmed, which lets the last test
      // see what the window keeps of a cancelled one.
      return ChartTextLabel{"涨停", gdi::Font{}, 0x0000FF, true};
    };
    window->SetWordServices(std::move(services));
    window->NewPage(-1);
    ASSERT_NE(Page(), nullptr);
  }
  void TearDown() override {
    // Destroyed here so that the window goes while the contract data still stands; left to the
    // member destructors, it would go after Reset.
    window.reset();
    CFuturesInstrumentInfo::Reset();
  }
  PageLayoutRecord* Page() { return window->WorkSpace().CurrentPage(); }
  // A pane record whose window is null is not counted, even if its nKind matches, so a count
  // proves that the factory's pane was put in place.
  int Kinds(int kind) {
    int n = 0;
    for (const PaneRect& pane : Page()->panes) n += pane.pWnd && pane.nKind == kind;
    return n;
  }
  // A page command from a quote list, after the click point it precedes.
  void Command(const std::string& word, gdi::POINT at = {100, 100}) {
    // Sent, not posted: the word has been handled on return, so callers check its effect without
    // running the event loop.
    PageWord_SendAt(window.get(), WND_QUOTE_LIST_WORDS, at, PageWord_Command(WND_QUOTE_LIST_WORDS, word));
  }
  std::vector<std::string> Prompts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& r : answers->messageBoxes) texts.push_back(r.text);
    return texts;
  }

  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
  std::shared_ptr<WordFactory> factory = std::make_shared<WordFactory>();
  std::unique_ptr<CQRXWnd> window;
  Names variety, asked, listSchemes, calls;
  bool confirmText = true;
};

// The message number, the word and the payload decide the form together. "Left" is a command with
// the marker and nothing without it, "TOOL_DOWN_TEXT" is an event from a chart and nothing from a
// list, and "TRADER_MSG" stays a keyword even when its payload reads "SWND".
TEST_F(PageWords, TheFormsAreToldApartByWhereTheKeywordStands) {
  const struct {
    WindowMessage m;
    std::optional<PageWordForm> form;
  } cases[] = {
      {PageWord_Command(WND_QUOTE_LIST_WORDS, "Left"), PageWordForm::Command},
      {WindowMessage(WND_QUOTE_LIST_WORDS, 0, "Left"), std::nullopt},  // no "SWND": no command
      {PageWord_Keyword(WND_CHART_WORDS, "TRADER_MSG", std::string("SWND")), PageWordForm::Keyword},
      {PageWord_Keyword(WND_QUOTE_LIST_WORDS, "SWND_POINT", gdi::POINT{1, 2}), PageWordForm::Keyword},
      {PageWord_Event(WND_CHART_WORDS, "TOOL_DOWN_TEXT", {}), PageWordForm::Event},
      {PageWord_Event(WND_QUOTE_LIST_WORDS, "TOOL_DOWN_TEXT", {}), std::nullopt},  // a chart's own word
      {PageWord_Keyword(WND_QUOTE_LIST_WORDS, "rb2505", std::string("ENTERGRAPH")), std::nullopt},
      {PageWord_Command(WND_PAGE_TO_MAIN, "Left"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PageWord_FormOf(c.m), c.form) << c.m.word;
  // A contract that spells a page command is data: "TRADER_MSG" goes on, no split.
  QWidget owner;
  std::vector<std::string> onward;
  WindowBus::Instance().Attach(&owner, [&](const WindowMessage& m) {
    if (m.message == WND_PAGE_TO_MAIN) onward.push_back(m.word + " " + *m.Payload<std::string>());
    return std::intptr_t{0};
  });
  window->SetOwnerWindow(&owner);
  // The contract is deliberately called "Left". Were the payload taken for a command, the page
  // would have two panes afterwards instead of one.
  WindowBus::Instance().Send(window.get(), PageWord_Keyword(WND_CHART_WORDS, "TRADER_MSG", std::string("Left")));
  EXPECT_EQ(onward, (Names{"TRADER_MSG Left"}));
  EXPECT_EQ(Page()->panes.size(), 1u);
  // `owner` dies with this test body, while the window lives on until TearDown, so the pointer has
  // to be cleared first.
  window->SetOwnerWindow(nullptr);
}

TEST_F(PageWords, SwndPointIsSetBeforeThePostedCommandItPrecedes) {
  // Posted from a list: the point arrives first, the split is at it.
  ASSERT_TRUE(PageWord_PostAt(window.get(), WND_QUOTE_LIST_WORDS, {900, 300},
                              PageWord_Command(WND_QUOTE_LIST_WORDS, "Left")));
  // Posting returns before delivery, so the split shows up only after the event loop has run.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return Page()->panes.size() == 2; }));
  EXPECT_EQ(window->ClickPoint(), (gdi::POINT{900, 300}));
}

TEST_F(PageWords, EachPageCommandDoesItsOwnThing) {
  std::size_t pagesBefore = 0;
  const struct {
    const char* word;
    std::function<bool()> done;
  } cases[] = {
      {"Left", [&] { return Page()->panes.size() == 2; }},
      {"Right", [&] { return Page()->panes.size() == 2; }},
      {"Top", [&] { return Page()->panes.size() == 2; }},
      {"Bottom", [&] { return Page()->panes.size() == 2; }},
      {"AddList", [&] { return Kinds(PANE_LIST) == 1; }},
      {"AddGraph", [&] { return Kinds(PANE_GRAPH) == 1; }},
      {"Save", [&] { return Prompts() == Names{"保存成功！"}; }},
      {"SavePage", [&] { return Prompts() == Names{"保存成功！"}; }},
      {"New", [&] { return window->WorkSpace().AllPages().size() == pagesBefore + 1 && Page()->panes.size() == 1; }},
      {"Template", [&] { return calls == Names{"template picker"}; }},
      {"MagagePage", [&] { return calls == Names{"page manager"}; }},
  };
  for (const auto& c : cases) {
    // Every row gets a page of its own, so one row's split or list cannot satisfy the next row's
    // check.
    window->NewPage(-1);
    // The store writes a page only if it is in the shown list; without this entry the "Save" and
    // "SavePage" rows would get no prompt.
    window->WorkSpace().m_arryWorkSpaceShow.push_back(Page()->name);
    answers->messageBoxes.clear();
    calls.clear();
    // Counted after the row's own NewPage, so "New" has to account for exactly one further page.
    pagesBefore = window->WorkSpace().AllPages().size();
    Command(c.word);
    EXPECT_TRUE(c.done()) << c.word;
  }
  // "CloseSplitter" closes the pane a split made; "DBCLK" shows one pane alone.
  window->NewPage(0);  // two side by side
  // (100, 100) lies in the left pane, so the right one, index 1, is left with an empty rectangle.
  Command("DBCLK", {100, 100});
  window->ComputePaneRects();
  EXPECT_TRUE(window->Geometry().PaneRects()[1].IsEmpty());
  // The second "DBCLK" brings both panes back, so "CloseSplitter" starts from the plain two-pane
  // page and leaves one.
  Command("DBCLK", {100, 100});
  Command("CloseSplitter", {100, 100});
  EXPECT_EQ(Page()->panes.size(), 1u);
  // "CloseWorkSpace" hides the current page (the page tabs take it off).
  const std::string hidden = Page()->name;
  window->WorkSpace().m_arryWorkSpaceShow = {"新建页面", hidden};
  // Never used by name: the bar only has to be alive when the word is sent, so it is built before
  // the command.
  CPageTabBar tabs(*window, nullptr);
  Command("CloseWorkSpace");
  EXPECT_EQ(window->WorkSpace().GetPageList(), (Names{"新建页面"}));
}

TEST_F(PageWords, SaveTellsSuccessOnlyWhenTheStoreWroteThePage) {
  // The page is not shown: the store writes nothing, so nothing is told.
  window->WorkSpace().m_arryWorkSpaceShow.clear();
  Command("Save");
  EXPECT_TRUE(Prompts().empty());
  // A page file that cannot be written: the store's failure text.
  window->WorkSpace().m_arryWorkSpaceShow = {Page()->name};
  const std::string folder = File_GetInstallDir() + "/user/u1/workSpace";
  // A regular file takes the folder's place, so creating a page file below it fails whatever
  // rights the test runs with. The parent folders are made first because the file could not be
  // opened without them.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
  std::ofstream(folder) << "a file where the folder goes";
  // A failed ofstream raises nothing by itself; this check keeps a broken setup from looking like
  // a failure of the store.
  ASSERT_TRUE(std::filesystem::is_regular_file(folder));
  Command("SavePage");
  EXPECT_EQ(Prompts(), (Names{"页面保存失败！"}));
}

TEST_F(PageWords, MutilContractMakesAPageOfTheVarietysContracts) {
  // Number of contracts against the layout type expected for it: 5 contracts take type 5, but 12
  // take type 11 and 8 take type 7.
  const struct {
    std::size_t contracts;
    int type;
  } cases[] = {{5, 5}, {12, 11}, {3, 3}, {8, 7}};
  for (const auto& c : cases) {
    variety.clear();
    // Codes count up from rb2510, so twelve contracts end at rb2521.
    for (std::size_t k = 0; k < c.contracts; ++k) variety.push_back("rb25" + std::to_string(10 + k));
    factory->requests.clear();
    Command("MutilContract");
    PageLayoutRecord expected;
    WorkSpace_FillLayout(expected, c.type, 0, 0, window->width(), window->height());
    ASSERT_EQ(Page()->panes.size(), expected.panes.size()) << c.contracts;
    // The shorter side decides: spare panes get no chart, and contracts beyond the last pane are
    // dropped.
    const std::size_t charts = std::min(c.contracts, expected.panes.size());
    ASSERT_EQ(factory->requests.size(), charts) << c.contracts;
    for (std::size_t k = 0; k < charts; ++k) {
      EXPECT_EQ(factory->requests[k].code, variety[k]);
      // The product is compared, so one minute may be given as 1 x 60 or as 60 x 1.
      EXPECT_EQ(factory->requests[k].cycleValue * factory->requests[k].cycleUnit, 60);
      EXPECT_FALSE(factory->requests[k].groupFlag);
    }
  }
  // No contract of the variety: no page.
  variety.clear();
  const std::string before = Page()->name;
  Command("MutilContract");
  EXPECT_EQ(Page()->name, before);
}

TEST_F(PageWords, MutilCycleOnAnEmptyPaneMakesTwelveChartsOfAnEmptyCode) {
  Command("MutilCycle");
  ASSERT_EQ(factory->requests.size(), 12u);
  // Seconds per chart, in pane order. The last three are 1, 5 and 30 times 86400.
  const int seconds[] = {60, 180, 300, 600, 900, 1800, 3600, 7200, 10800, 86400, 432000, 2592000};
  for (std::size_t k = 0; k < 12; ++k) {
    EXPECT_EQ(factory->requests[k].code, "");
    EXPECT_EQ(factory->requests[k].cycleValue * factory->requests[k].cycleUnit, seconds[k]) << k;
  }
  EXPECT_EQ(Kinds(PANE_GRAPH), 12);
}

TEST_F(PageWords, AListRowEnteredBecomesAGroupChartAndBackBringsTheList) {
  Command("AddList");
  ASSERT_EQ(Kinds(PANE_LIST), 1);
  // The list pane covers (200, 200), and the contract travels as the payload of "ENTERGRAPH". The
  // chart that replaces the list belongs to a group named after the page, unlike the
  // "MutilContract" charts, whose group flag is false.
  PageWord_SendAt(window.get(), WND_QUOTE_LIST_WORDS, {200, 200},
                  PageWord_Keyword(WND_QUOTE_LIST_WORDS, "ENTERGRAPH", std::string("cu2502")));
  ASSERT_EQ(factory->requests.size(), 1u);
  const GraphPaneRequest& r = factory->requests[0];
  EXPECT_EQ(r.code, "cu2502");
  EXPECT_TRUE(r.groupFlag);
  EXPECT_EQ(r.groupName, Page()->name);
  EXPECT_EQ(r.cycleValue, 1);
  EXPECT_EQ(r.cycleUnit, 60);
  EXPECT_EQ(Kinds(PANE_GRAPH), 1);
  window->RestoreFocusedPane();
  EXPECT_EQ(Kinds(PANE_LIST), 1);
}

TEST_F(PageWords, WhiteIsWrittenLoadedAndKeptForTheNextStart) {
  const std::string config = File_GetInstallDir() + "config/";
  Command("White");
  // The stored number is one less than the file's: type 1 goes with colorScheme2.ini and type 0
  // with colorScheme1.ini. The empty default makes a missing entry fail the comparison.
  EXPECT_EQ(plat::ReadIniValue(config + "schemeType.ini", "SchemeType", "type", ""), "1");
  EXPECT_EQ(listSchemes, (Names{config + "colorScheme2.ini"}));
  EXPECT_EQ(Shell_ColorSchemePath(), config + "colorScheme2.ini") << "what the next start loads";
  Command("Black");
  EXPECT_EQ(plat::ReadIniValue(config + "schemeType.ini", "SchemeType", "type", ""), "0");
  EXPECT_EQ(listSchemes.back(), config + "colorScheme1.ini");
}

TEST_F(PageWords, DelNoShowClosesOnlyTheCurrentPage) {
  window->NewPage(0);
  // A copy, because the page record may be gone once its own name has been sent.
  const std::string current = Page()->name;
  const auto storeWord = [&](const std::string& name) {
    return WindowBus::Instance().Send(window.get(), WindowMessage(WND_PAGE_STORE_WORDS, 0, "DEL_NOSHOW", name));
  };
  EXPECT_EQ(storeWord("新建页面"), 0);  // another page
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->name, current);
  EXPECT_EQ(Page()->panes.size(), 2u);
  storeWord(current);
  EXPECT_EQ(Page(), nullptr) << "no current page until the next switch";
}

TEST_F(PageWords, ToolDownTextGivesTheDialogsTextOrNoneWhenCancelled) {
  const auto ask = [&] {
    // The reply is an integer that carries the address of a ChartTextLabel, hence the cast back to
    // a pointer.
    const std::intptr_t reply = WindowBus::Instance().Send(window.get(), PageWord_Event(WND_CHART_WORDS, "TOOL_DOWN_TEXT", {}));
    return reinterpret_cast<const ChartTextLabel*>(reply);
  };
  const ChartTextLabel* label = ask();
  // The address is that of the shared setting, not of a fresh label, so the second ask rewrites
  // what the first one returned.
  ASSERT_EQ(label, &CQRXWnd::TextMarkSetting());
  EXPECT_EQ(label->text, "涨停");
  EXPECT_TRUE(label->border);
  EXPECT_EQ(label->colour, 0x0000FFu);
  confirmText = false;
  label = ask();
  ASSERT_NE(label, nullptr);
  // A cancelled dialog still gives a non-null pointer; the empty text is what tells the caller
  // that there is nothing to place.
  EXPECT_EQ(label->text, "");
  EXPECT_TRUE(label->border) << "the rest of the dialog's look is taken whichever button closed it";
}

}  // namespace
