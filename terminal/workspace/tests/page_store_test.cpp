// The page store over a throw-away installation: start-up with and without a
// page list, the page files it writes and refuses to write, renames, hides,
// deletes and moves with the words the page window gets, bad page files and
// the replay program's variant.
#include <gtest/gtest.h>

#include <QObject>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/workspace_manager.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;

namespace {

// Passed to SetUserId and to File_IsConfigModified, and repeated inside kPages; the three have to
// agree.
const std::string kUser = "u1001";
// Holds one "<page name>.json" for each saved page and the page list, workSpaceList.jn. The replay
// variant writes to workSpace2 beside it.
const std::string kPages = "user/u1001/workSpace/";
using Names = std::vector<std::string>;

// Records what the store asks of it; every pane is a placeholder whose object
// says how it was made.
class RecordingFactory : public PaneFactory {
 public:
  // Called for a chart pane read from a page file. The placeholder keeps the object it was given,
  // so saving the page writes the same object back.
  std::unique_ptr<PaneWindow> MakeGraphFromPage(const Json::Value& object, const PaneWindowPlace& place) override {
    fromPage.push_back(object);
    ids.push_back(place.id);
    return std::make_unique<PanePlaceholder>(PANE_GRAPH, place.id, object);
  }
  // Called for a chart that no page file describes, such as the default pane. The contract code
  // goes into the object, which marks the pane as made from a request.
  std::unique_ptr<PaneWindow> MakeGraph(const GraphPaneRequest& request, const PaneWindowPlace& place) override {
    graphs.push_back(request);
    ids.push_back(place.id);
    Json::Value object;
    object["made"] = request.code;
    return std::make_unique<PanePlaceholder>(PANE_GRAPH, place.id, object);
  }
  // Records the id alone; no test here looks at the object of such a pane.
  std::unique_ptr<PaneWindow> MakeGraphFromPlayback(int, const Json::Value& object, const std::string&,
                                                    const PaneWindowPlace& place) override {
    ids.push_back(place.id);
    return std::make_unique<PanePlaceholder>(PANE_GRAPH, place.id, object);
  }
  // Serves list panes from a page file and the default list page alike. For the latter the object
  // is null, which is how it is then saved.
  std::unique_ptr<PaneWindow> MakeList(const Json::Value& object, const PaneWindowPlace& place) override {
    lists.push_back(object);
    ids.push_back(place.id);
    return std::make_unique<PanePlaceholder>(PANE_LIST, place.id, object);
  }

  std::vector<Json::Value> fromPage;
  std::vector<GraphPaneRequest> graphs;
  std::vector<Json::Value> lists;
  // Ids from all four Make methods in the order of the calls, so gaps or reuse across kinds would
  // show.
  std::vector<int> ids;
};

// One word received by the page window. Comparing whole vectors of these checks the order, and
// that nothing else was sent.
struct Word {
  std::string word;
  std::string name;  // "-" for none
  bool operator==(const Word&) const = default;
};

// A test writes page files and a list, calls MakeStore() and ReadWorkSpaceList(), acts on the
// store, then looks at four places: the store's lists and current page, the files in `dir`, the
// `words` sent to the page window and the boxes in `answers`. Panes come from RecordingFactory, so
// no real chart or list is built.
class PageStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user id decides the folder of the page files, so it is set before a test makes its
    // store.
    CFuturesInstrumentInfo::SetUserId(kUser, "", "", 0, "");
    Prompt_SetAnswerer(answers);
    // The log path is shared by the whole process, so it is kept here and put back in TearDown.
    // DefaultLog() reads the path set on the next line.
    savedLog = File_GetLogFilePath();
    File_SetLogFilePath("system/error/formula.txt");
  }
  void TearDown() override {
    File_SetLogFilePath(savedLog);
    // The answerer is global too; left in place, it would go on serving later tests.
    Prompt_SetAnswerer(nullptr);
    // The handler points to this fixture and to a store that was local to the test body, so it
    // must not be called any more.
    WindowBus::Instance().Detach(&pageWindow);
  }

  // A store with the page window stand-in, which answers 1 and does what the
  // main window does with the list words.
  std::unique_ptr<_CWorkSpaceManager> MakeStore(WorkSpaceFolders folders = WorkSpaceFolders::Terminal()) {
    // Every store gets a factory of its own, so its records cover just the latest store. `words`
    // and `answers` are not reset here; a test that makes several stores clears them itself where
    // it counts.
    factory = std::make_shared<RecordingFactory>();
    auto store = std::make_unique<_CWorkSpaceManager>(factory, folders);
    store->SetOwnerWnd(&pageWindow);
    // A plain pointer, as the test owns the store. The handler may therefore be used just as long
    // as the returned pointer lives.
    _CWorkSpaceManager* s = store.get();
    WindowBus::Instance().Attach(&pageWindow, [this, s](const WindowMessage& m) -> std::intptr_t {
      const std::string* name = m.Payload<std::string>();
      words.push_back({m.word, name ? *name : "-"});
      EXPECT_EQ(m.message, 1155);
      // The store leaves the list of shown pages to the page window. Without these two lines a
      // page shown or hidden through the store would not change GetPageList().
      if (m.word == "ADD_SHOW") s->m_arryWorkSpaceShow.push_back(*name);
      if (m.word == "DEL_SHOW") std::erase(s->m_arryWorkSpaceShow, *name);
      // Closes the page when the deleted one is current. Otherwise the store would go on holding a
      // page whose file is gone.
      if (m.word == "DEL_NOSHOW" && s->CurrentPage() && s->CurrentPage()->name == *name) s->CloseCurrentWorkSpace();
      return 1;
    });
    return store;
  }

  // A page file of two side-by-side panes: a chart object and a list object.
  static std::string PageText(const std::string& name, int badIndex = 0) {
    // badIndex becomes the bottom border of the second pane. There are two lines, so -1, 0 and 1
    // are valid and 0 gives a good page; 2, 7 or -2 spoil it while the first pane stays correct.
    return R"({"version_number":1,"space_name":")" + name +
           R"(","arryLinePoint":[{"linePoint":[500,0,500,600]},{"linePoint":[0,300,500,300]}],)"
           R"("arryRectLine":[{"rectLine":[-1,-1,0,-1,1,{"graphType":0,"chief":{"contractCode":"ag2506"}}]},)"
           R"({"rectLine":[0,-1,-1,)" + std::to_string(badIndex) + R"(,2,{"arryContract":[{"EnCode":"rb2505"}]}]}]})";
  }
  void WriteList(const std::string& text) { dir.write(kPages + "workSpaceList.jn", text); }
  // A file that cannot be read fails the test with its path but does not stop it; the caller then
  // works with the value as it was left.
  Json::Value ReadJson(const std::string& relative) {
    Json::Value v;
    EXPECT_TRUE(Json_ReadFile(dir / relative, v)) << relative;
    return v;
  }
  static std::vector<std::string> NamesOf(const Json::Value& array) {
    std::vector<std::string> out;
    for (const auto& v : array) out.push_back(v.asString());
    return out;
  }
  // Gives an empty text when nothing was logged, so a search in it fails as an expectation instead
  // of as a read of a file that is not there.
  std::string DefaultLog() { return dir.exists("system/error/formula.txt") ? dir.read("system/error/formula.txt") : ""; }

  // First member and so the last destroyed: the folder outlives everything that may still touch
  // files in it.
  suitetest::TempInstallDir dir;
  QObject pageWindow;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  std::shared_ptr<RecordingFactory> factory;
  std::vector<Word> words;
  std::string savedLog;
};

}  // namespace

TEST_F(PageStore, InitialState) {
  _CWorkSpaceManager store;
  EXPECT_TRUE(store.m_arryWorkSpace.empty());
  EXPECT_TRUE(store.GetPageList().empty());
  EXPECT_EQ(store.CurrentPage(), nullptr);
  EXPECT_EQ(store.m_pOwnerWnd, nullptr);
  EXPECT_EQ(store.m_nPageCount, 0);
  // The first pane gets this very id; asking for the next id does not use it up.
  EXPECT_EQ(store.NextPaneId(), 11101);
}

TEST_F(PageStore, NoListFileMakesTheDefaultPages) {
  auto store = MakeStore();
  // False says that no list was read, not that the store is unusable: the two default pages are in
  // place afterwards.
  EXPECT_FALSE(store->ReadWorkSpaceList());
  EXPECT_EQ(store->GetPageList(), (Names{"新建K线图页面", "新建列表页面"}));
  EXPECT_EQ(store->m_arryWorkSpace, (Names{"新建K线图页面", "新建列表页面"}));
  ASSERT_NE(store->CurrentPage(), nullptr);
  EXPECT_EQ(store->CurrentPage()->name, "新建K线图页面");
  // Stops here if there is no pane, since the next line takes a reference to the first one.
  ASSERT_EQ(store->CurrentPage()->panes.size(), 1u);
  const PaneRect& pane = store->CurrentPage()->panes[0];
  EXPECT_EQ(pane.nKind, PANE_GRAPH);
  EXPECT_TRUE(pane.bFocus);
  ASSERT_EQ(factory->graphs.size(), 1u);
  const GraphPaneRequest& made = factory->graphs[0];
  EXPECT_EQ(made.code, "rbZL");
  // Two fields in one number: a cycle value of 1 and a unit of 60 give 1 * 1000 + 60.
  EXPECT_EQ(made.cycleValue * 1000 + made.cycleUnit, 1060);
  EXPECT_EQ(made.dataMode, 2);
  EXPECT_FALSE(made.groupFlag);
  // One id for two pages: panes are made when a page is opened, so the list page has none yet.
  EXPECT_EQ(factory->ids, (std::vector<int>{11101}));
  EXPECT_EQ(store->NextPaneId(), 11102);
  EXPECT_NE(DefaultLog().find("<_CWorkSpaceManager::addNewWorkSpace>:新建页面-新建K线图页面\n"), std::string::npos);
  // The second default page is a name in the lists until it has been opened and left.
  EXPECT_FALSE(dir.exists(kPages + "新建列表页面.json"));

  // Close, then start again: the list page never got a file and is gone.
  EXPECT_EQ(store->SaveWorkSpace(false), 1);
  // Saved separately from the page. The list names both pages, and the next start drops the one
  // without a file.
  EXPECT_EQ(store->SaveWorkSpaceList(), 1);
  EXPECT_TRUE(dir.exists(kPages + "新建K线图页面.json"));
  auto again = MakeStore();
  EXPECT_TRUE(again->ReadWorkSpaceList());
  EXPECT_EQ(again->GetPageList(), (Names{"新建K线图页面"}));
  EXPECT_EQ(again->m_arryWorkSpace, (Names{"新建K线图页面"}));
  EXPECT_EQ(again->CurrentPage()->name, "新建K线图页面");
}

TEST_F(PageStore, ListPageOpenedAndLeftGetsItsFile) {
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  // Leaving a page with the second argument true saves it first; that is how the list page gets
  // its file at the second switch below.
  store->SwitchWorkSpace("新建列表页面", true, true);
  ASSERT_EQ(store->CurrentPage()->panes.size(), 1u);
  EXPECT_EQ(store->CurrentPage()->panes[0].nKind, PANE_LIST);
  EXPECT_EQ(factory->lists.size(), 1u);
  store->SwitchWorkSpace("新建K线图页面", true, true);
  const Json::Value page = ReadJson(kPages + "新建列表页面.json");
  // The sole pane touches no line, so all borders are -1. Its kind is 2, and the null is the
  // object of a list pane without contents.
  EXPECT_EQ(Json_ToCompactString(page["arryRectLine"]), "[{\"rectLine\":[-1,-1,-1,-1,2,null]}]\n");
}

TEST_F(PageStore, ListFileReadAtStart) {
  dir.write(kPages + "A.json", PageText("A"));
  dir.write(kPages + "B.json", PageText("B"));
  // Each row gives a list file, the two lists expected from it and the page that opens. The order
  // inside each array is kept: "show_workSpace" decides the tabs, whatever the order of all pages.
  const struct {
    std::string list;
    Names all, shown;
    std::string current;
  } cases[] = {
      // The playback page is never taken from either array; as the showing page it means the first tab.
      {R"({"all_workSpace":["A","历史回放","B"],"show_workSpace":["B","历史回放","A"],"showingSpace":"历史回放"})",
       {"A", "B"}, {"B", "A"}, "B"},
      {R"({"all_workSpace":["A","B"],"show_workSpace":["A","B"],"showingSpace":"B"})", {"A", "B"}, {"A", "B"}, "B"},
      // A showing page without a tab opens the first tab.
      {R"({"all_workSpace":["A","B"],"show_workSpace":["A"],"showingSpace":"B"})", {"A", "B"}, {"A"}, "A"},
      // Names that cannot be file names are skipped.
      {R"({"all_workSpace":["../A","A","B"],"show_workSpace":["a/b","B"],"showingSpace":""})", {"A", "B"}, {"B"}, "B"},
  };
  for (const auto& c : cases) {
    WriteList(c.list);
    auto store = MakeStore();
    // Entries that are skipped do not make the read fail.
    EXPECT_TRUE(store->ReadWorkSpaceList()) << c.list;
    EXPECT_EQ(store->m_arryWorkSpace, c.all) << c.list;
    EXPECT_EQ(store->GetPageList(), c.shown) << c.list;
    EXPECT_EQ(store->CurrentPage()->name, c.current) << c.list;
  }
}

TEST_F(PageStore, OrphanFilesGoOnlyAfterTheListParsed) {
  // With a list that parses, X.json belongs to no page and is deleted. With one cut short nothing
  // can be called an orphan, so every file stays and the default pages are used. The .bad file
  // survives both.
  const struct {
    std::string list;
    bool orphanKept;
    Names shown;
  } cases[] = {
      {R"({"all_workSpace":["A","C"],"show_workSpace":["A","C"],"showingSpace":"C"})", false, {"A"}},
      {R"({"all_workSpace":["A","C"], "show_workSpace":)", true, {"新建K线图页面", "新建列表页面"}},
  };
  for (const auto& c : cases) {
    // Written anew for each row, because the first row deletes X.json.
    dir.write(kPages + "A.json", PageText("A"));
    dir.write(kPages + "X.json", PageText("X"));
    dir.write(kPages + "Y.json.bad", "kept");
    WriteList(c.list);
    auto store = MakeStore();
    store->ReadWorkSpaceList();
    EXPECT_EQ(dir.exists(kPages + "X.json"), c.orphanKept) << c.list;
    EXPECT_TRUE(dir.exists(kPages + "A.json"));
    EXPECT_TRUE(dir.exists(kPages + "Y.json.bad"));
    EXPECT_EQ(store->GetPageList(), c.shown) << c.list;  // C has no file: dropped
  }
  EXPECT_NE(DefaultLog().find(":2删除页面-X\n"), std::string::npos);
}

TEST_F(PageStore, PagesThatGetNoFile) {
  auto store = MakeStore();
  store->ReadWorkSpaceList();  // defaults
  // Sorted, since directory_iterator gives the names in no fixed order.
  const auto pageFiles = [&] {
    Names out;
    for (const auto& e : fs::directory_iterator(dir / kPages)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  store->SaveWorkSpace(false);
  // The starting point for the whole test: each step below returns 0 from its save, and the folder
  // has to look the same at the end.
  const Names before = pageFiles();
  ASSERT_EQ(before, (Names{"新建K线图页面.json"}));

  // The playback page: in both lists, never written, never in the list file.
  EXPECT_EQ(store->addNewWorkSpace("历史回放", -1, 0, 0, 0, 0), 1);
  // Zero means there was nothing to write, which is neither success (1) nor failure (-1).
  EXPECT_EQ(store->SaveWorkSpace(true), 0);
  // A quotation page, left with the save-first flag.
  store->SwitchWorkSpace("中金所", true, false);
  EXPECT_EQ(words.back(), (Word{"ADD_QUOTATION", "中金所"}));
  EXPECT_EQ(store->SaveWorkSpace(true), 0);
  store->SwitchWorkSpace("新建K线图页面", true, true);
  // A page no longer shown.
  EXPECT_EQ(store->HideWorkSpace("新建列表页面"), 1);
  // The page can still be opened after it lost its tab, as hiding leaves it in the list of all
  // pages.
  store->SwitchWorkSpace("新建列表页面", false, true);
  EXPECT_EQ(store->SaveWorkSpace(true), 0);
  EXPECT_EQ(pageFiles(), before);

  store->SaveWorkSpaceList();
  const Json::Value list = ReadJson(kPages + "workSpaceList.jn");
  // Hidden pages stay in this array, otherwise the next start would take their files for orphans.
  EXPECT_EQ(NamesOf(list["all_workSpace"]), (Names{"新建K线图页面", "新建列表页面"}));
  EXPECT_EQ(NamesOf(list["show_workSpace"]), (Names{"新建K线图页面"}));
  EXPECT_EQ(list["showingSpace"].asString(), "新建K线图页面");  // the current page has no tab
}

TEST_F(PageStore, PageShownAtExitGetsItsFileAtClose) {
  dir.write(kPages + "A.json", PageText("A"));
  WriteList(R"({"all_workSpace":["A","B"],"show_workSpace":["A","B"],"showingSpace":"A"})");
  dir.write(kPages + "B.json", PageText("B"));
  fs::remove(dir / (kPages + "A.json"));  // A lost its file: dropped at start
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  // Type 3 is the 2 x 2 template, hence the four panes found in the file below.
  store->addNewWorkSpace("C", 3, 0, 0, 800, 600);  // shown, never changed
  // Adding a page does not write it. The save at the close does, even though the page was not
  // touched.
  EXPECT_FALSE(dir.exists(kPages + "C.json"));
  EXPECT_EQ(store->SaveWorkSpace(false), 1);
  EXPECT_EQ(store->SaveWorkSpaceList(), 1);
  EXPECT_EQ(ReadJson(kPages + "C.json")["arryRectLine"].size(), 4u);
  const Json::Value list = ReadJson(kPages + "workSpaceList.jn");
  EXPECT_EQ(NamesOf(list["all_workSpace"]), (Names{"B", "C"}));
  EXPECT_EQ(list["showingSpace"].asString(), "C");
  // The argument makes the difference: a save with false leaves the user's settings unmarked, one
  // with true marks them as modified.
  EXPECT_FALSE(File_IsConfigModified(kUser));
  store->SaveWorkSpace(true);
  EXPECT_TRUE(File_IsConfigModified(kUser));
}

// The market group shown at the close is kept in the page list, never as a
// page; a page shown at the close keeps none.
TEST_F(PageStore, TheMarketGroupShownAtTheCloseIsKeptInThePageList) {
  {
    // Each block is one run of the program: the first store is gone before the next reads what it
    // left on disk.
    auto store = MakeStore();
    store->ReadWorkSpaceList();  // defaults
    store->SwitchWorkSpace("上期所", true, false);
    ASSERT_EQ(store->SaveWorkSpaceList(), 1);
    const Json::Value list = ReadJson(kPages + "workSpaceList.jn");
    EXPECT_EQ(list["showingGroup"].asString(), "上期所");
    EXPECT_EQ(NamesOf(list["all_workSpace"]), (Names{"新建K线图页面", "新建列表页面"}));
    // The group is remembered by name in the list file and must not turn into a page with a file.
    EXPECT_FALSE(dir.exists(kPages + "上期所.json"));
  }
  {
    auto store = MakeStore();
    store->ReadWorkSpaceList();
    // Read back from the list file at the start, so the main window can ask for it later.
    EXPECT_EQ(store->ShowingGroup(), "上期所");
    // A page chosen after the group: the next close keeps no group.
    store->SwitchWorkSpace("上期所", true, false);
    store->SwitchWorkSpace("新建K线图页面", false, true);
    ASSERT_EQ(store->SaveWorkSpaceList(), 1);
    // The key is missing, not empty, once a page was chosen after the group.
    EXPECT_FALSE(ReadJson(kPages + "workSpaceList.jn").isMember("showingGroup"));
  }
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  EXPECT_EQ(store->ShowingGroup(), "");
}

TEST_F(PageStore, KindZeroPanesWriteFiveNumbersInFileOrder) {
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  // Type 2 in 900 x 600: the vertical stands at 900 / 3 = 300, and the right side is split at 600
  // / 2 = 300, from x = 300 to 900.
  store->addNewWorkSpace("P", 2, 0, 0, 900, 600);
  EXPECT_TRUE(dir.exists(kPages + "新建K线图页面.json"));  // the page left was saved
  store->SaveWorkSpace(false);
  // rectLine is left, top, right, bottom, kind; the record keeps left, right, top, bottom.
  EXPECT_EQ(Json_ToCompactString(ReadJson(kPages + "P.json")),
            R"({"arryLinePoint":[{"linePoint":[300,0,300,600]},{"linePoint":[300,300,900,300]}],)"
            R"("arryRectLine":[{"rectLine":[-1,-1,0,-1,0]},{"rectLine":[0,-1,-1,1,0]},{"rectLine":[0,1,-1,-1,0]}],)"
            R"("space_name":"P","version_number":1})"
            "\n");
}

TEST_F(PageStore, PaneObjectsComeBackAsWritten) {
  dir.write(kPages + "A.json", PageText("A"));
  WriteList(R"({"all_workSpace":["A"],"show_workSpace":["A"],"showingSpace":"A"})");
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  // A reference into the store, good for as long as this page stays open.
  const PageLayoutRecord& page = *store->CurrentPage();
  ASSERT_EQ(page.panes.size(), 2u);
  EXPECT_EQ((std::vector<int>{page.panes[1].nLeft, page.panes[1].nRight, page.panes[1].nTop, page.panes[1].nBottom}),
            (std::vector<int>{0, -1, -1, 0}));
  // The file holds no focus, so the first pane gets it when the page opens.
  EXPECT_TRUE(page.panes[0].bFocus);
  EXPECT_FALSE(page.panes[1].bFocus);
  EXPECT_EQ(factory->ids, (std::vector<int>{11101, 11102}));
  EXPECT_EQ(store->SaveWorkSpace(false), 1);
  Json::Value expected;
  // Compared as parsed values, because the store's spacing and key order differ from the text
  // above.
  Json_ParseString(PageText("A"), expected);
  EXPECT_EQ(ReadJson(kPages + "A.json"), expected);
}

TEST_F(PageStore, ChineseNameInFileNameAndJson) {
  // Chinese characters, a space and a circled digit: the name has to survive as a file name, as a
  // JSON value and as an entry of the page list.
  const std::string name = "螺纹 日内①";
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  store->addNewWorkSpace(name, 0, 0, 0, 1000, 600);
  store->SaveWorkSpace(false);
  store->SaveWorkSpaceList();
  ASSERT_TRUE(dir.exists(kPages + name + ".json"));
  EXPECT_NE(dir.read(kPages + name + ".json").find("\"space_name\" : \"" + name + "\""), std::string::npos);
  auto again = MakeStore();
  EXPECT_TRUE(again->ReadWorkSpaceList());
  EXPECT_EQ(again->CurrentPage()->name, name);
  // Two panes show that the saved file was opened; the default page would have one.
  EXPECT_EQ(again->CurrentPage()->panes.size(), 2u);
}

TEST_F(PageStore, OlderGbkListIsRead) {
  // "螺纹" in GBK.
  dir.write(kPages + "螺纹.json", PageText("x"));
  // The bytes are not valid UTF-8, so the reader has to recognise GBK and convert it. Otherwise
  // the name would not match the file name above, and the page would be dropped as one without a
  // file.
  WriteList("{\"all_workSpace\":[\"\xC2\xDD\xCE\xC6\"],\"show_workSpace\":[\"\xC2\xDD\xCE\xC6\"],\"showingSpace\":\"\"}");
  auto store = MakeStore();
  EXPECT_TRUE(store->ReadWorkSpaceList());
  EXPECT_EQ(store->GetPageList(), (Names{"螺纹"}));
}

TEST_F(PageStore, UnusablePageFileOpensAsTheDefaultPaneAndIsKeptAside) {
  // PageText has two lines, so 2 is the first index past the end and -2 the first below the
  // allowed -1. The remaining rows break the types, the length or the JSON itself.
  const struct {
    std::string what, text;
  } cases[] = {
      {"line 7 of 2", PageText("A", 7)},
      {"line 2 of 2", PageText("A", 2)},
      {"line -2", PageText("A", -2)},
      {"index not a number", R"({"arryRectLine":[{"rectLine":["a",-1,-1,-1,0]}]})"},
      {"short rectLine", R"({"arryRectLine":[{"rectLine":[-1,-1,-1]}]})"},
      {"not JSON", R"({"arryRectLine":[)"},
  };
  for (const auto& c : cases) {
    // Needed in each round, as the row before had its A.json moved to A.json.bad.
    dir.write(kPages + "A.json", c.text);
    WriteList(R"({"all_workSpace":["A"],"show_workSpace":["A"],"showingSpace":"A"})");
    auto store = MakeStore();
    store->ReadWorkSpaceList();
    const PageLayoutRecord& page = *store->CurrentPage();
    ASSERT_EQ(page.panes.size(), 1u) << c.what;
    EXPECT_EQ(page.panes[0].nKind, PANE_GRAPH) << c.what;
    EXPECT_TRUE(page.lines.empty()) << c.what;
    // In the first rows the first pane is valid and yet no window was made for it: the whole page
    // has to be checked before the first pane is built.
    EXPECT_TRUE(factory->fromPage.empty() && factory->lists.empty()) << c.what;  // no window of the bad page
    ASSERT_EQ(factory->graphs.size(), 1u) << c.what;
    EXPECT_EQ(factory->graphs[0].code, "rbZL");
    EXPECT_FALSE(dir.exists(kPages + "A.json")) << c.what;
    // The user's text is kept byte for byte under the new name, so nothing is lost when the
    // default page is saved as A.json.
    EXPECT_EQ(dir.read(kPages + "A.json.bad"), c.text) << c.what;
  }
}

namespace {

// A page file of `panes` panes on the whole window, each of `kind` with `object`, and `lines` vertical lines.
std::string PageOf(std::size_t panes, int kind = PANE_GRAPH, const std::string& object = R"({"graphType":0})",
                   std::size_t lines = 0) {
  std::string text = R"({"version_number":1,"space_name":"A","arryLinePoint":[)";
  // All lines are the same vertical at x = 10. The panes here refer to none of them, so just their
  // number matters.
  for (std::size_t i = 0; i < lines; ++i) text += std::string(i ? "," : "") + R"({"linePoint":[10,0,10,600]})";
  text += R"(],"arryRectLine":[)";
  for (std::size_t i = 0; i < panes; ++i) {
    // Follows the file format: an empty pane stops after the five numbers, every other kind adds
    // its object as sixth element.
    text += std::string(i ? "," : "") + R"({"rectLine":[-1,-1,-1,-1,)" + std::to_string(kind) +
            (kind == PANE_EMPTY ? "" : "," + object) + "]}";
  }
  return text + "]}";
}

// `count` copies of `element` joined by commas.
std::string Repeat(const std::string& element, std::size_t count) {
  // A count of 0 gives an empty text, which makes an empty JSON array at the places that use it.
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + element;
  return out;
}

// A chart pane object whose "idctrArry" holds `indicators` copies of `indicator`.
std::string ChartOf(std::size_t indicators, const std::string& indicator = R"({"chName":"MA"})") {
  // The count decides the length of the indicator array, while `indicator` lets a case put its own
  // oversized list inside a single entry.
  return R"({"graphType":0,"chief":{"contractCode":"rb2505","idctrArry":[)" + Repeat(indicator, indicators) + "]}}";
}

}  // namespace

TEST_F(PageStore, PagesAtTheirBoundsOpenAndOneBeyondIsUnreadableTold) {
  // Gives n ratios with n - 1 bars between them: ratesOf(3) is "0.50|0.05|0.05". The first is
  // written in any case, so n starts at 1.
  auto ratesOf = [](std::size_t n) {
    std::string text = "0.50";
    for (std::size_t i = 1; i < n; ++i) text += "|0.05";
    return text;
  };
  // Most limits come as a pair, the last size that opens and the first that does not: 64 and 65
  // panes, 128 and 129 lines, 5,000 and 5,001 rows. The later rows are well-formed but leave no
  // pane with any room; if one pane has room, the page opens with all its panes.
  const struct {
    std::string what, text;
    std::size_t panes;  // 0: unreadable
  } cases[] = {
      {"64 panes", PageOf(64), 64},
      {"65 panes", PageOf(65), 0},
      {"3,000 chart panes", PageOf(3000), 0},
      {"128 lines", PageOf(1, PANE_EMPTY, "", 128), 1},
      {"129 lines", PageOf(1, PANE_EMPTY, "", 129), 0},
      {"64 indicators", PageOf(1, PANE_GRAPH, ChartOf(64)), 1},
      {"65 indicators", PageOf(1, PANE_GRAPH, ChartOf(65)), 0},
      {"65 minute indicators",
       PageOf(1, PANE_GRAPH, R"({"graphType":1,"chief":{"idctrArryMinute":[)" + Repeat("{}", 65) + "]}}"), 0},
      {"65 tick indicators", PageOf(1, PANE_GRAPH, R"({"chief":{"idctrArryTick":[)" + Repeat("{}", 65) + "]}}"), 0},
      {"50 parameters", PageOf(1, PANE_GRAPH, ChartOf(1, R"({"arryPar":[)" + Repeat(R"({"par":1})", 50) + "]}")), 1},
      {"51 parameters", PageOf(1, PANE_GRAPH, ChartOf(1, R"({"arryPar":[)" + Repeat(R"({"par":1})", 51) + "]}")), 0},
      {"20 lines of an indicator", PageOf(1, PANE_GRAPH, ChartOf(1, R"({"arryTarget":[)" + Repeat("{}", 20) + "]}")), 1},
      {"21 lines of an indicator", PageOf(1, PANE_GRAPH, ChartOf(1, R"({"arryTarget":[)" + Repeat("{}", 21) + "]}")), 0},
      {"16 ratios", PageOf(1, PANE_GRAPH, ChartOf(1, R"({"vRectRateArry":")" + ratesOf(16) + R"("})")), 1},
      {"17 ratios", PageOf(1, PANE_GRAPH, ChartOf(1, R"({"vRectRateArry":")" + ratesOf(17) + R"("})")), 0},
      {"5,000 list rows", PageOf(1, PANE_LIST, R"({"arryContract":[)" + Repeat(R"({"EnCode":"rb2505"})", 5000) + "]}"), 1},
      {"5,001 list rows", PageOf(1, PANE_LIST, R"({"arryContract":[)" + Repeat(R"({"EnCode":"rb2505"})", 5001) + "]}"), 0},
      {"a pane of kind 7", PageOf(1, 7, "null"), 0},
      // Nothing to draw.
      {"an empty object", "{}", 0},
      {"no pane", R"({"arryLinePoint":[],"arryRectLine":[]})", 0},
      {"panes between one line twice",
       R"({"arryLinePoint":[{"linePoint":[500,0,500,600]},{"linePoint":[500,0,500,600]}],)"
       R"("arryRectLine":[{"rectLine":[0,-1,1,-1,1,{}]}]})",
       0},
      {"a pane left of a line at 0",
       R"({"arryLinePoint":[{"linePoint":[0,0,0,600]}],"arryRectLine":[{"rectLine":[-1,-1,0,-1,0]}]})", 0},
      {"a pane above a line at 0",
       R"({"arryLinePoint":[{"linePoint":[0,0,1000,0]}],"arryRectLine":[{"rectLine":[-1,-1,-1,0,0]}]})", 0},
      {"one pane with room beside one without",
       R"({"arryLinePoint":[{"linePoint":[0,0,0,600]}],)"
       R"("arryRectLine":[{"rectLine":[-1,-1,0,-1,0]},{"rectLine":[0,-1,-1,-1,0]}]})",
       2},
  };
  for (const auto& c : cases) {
    // Names the row in every failure below, so the expectations need no text of their own.
    SCOPED_TRACE(c.what);
    dir.write(kPages + "A.json", c.text);
    // Clears away what a refused row left, so that finding a .bad file speaks of this row.
    if (dir.exists(kPages + "A.json.bad")) fs::remove(dir / (kPages + "A.json.bad"));
    WriteList(R"({"all_workSpace":["A"],"show_workSpace":["A"],"showingSpace":"A"})");
    // Each row counts its own boxes. The new store tells the user again, so the rule of telling
    // once holds for one store, not for the process.
    answers->messageBoxes.clear();
    auto store = MakeStore();
    store->ReadWorkSpaceList();
    const PageLayoutRecord& page = *store->CurrentPage();
    if (c.panes > 0) {
      EXPECT_EQ(page.panes.size(), c.panes);
      // A page that opens must not ask for the default chart, and its file stays untouched under
      // its own name.
      EXPECT_TRUE(factory->graphs.empty());
      EXPECT_EQ(dir.read(kPages + "A.json"), c.text);
      EXPECT_FALSE(dir.exists(kPages + "A.json.bad"));
      EXPECT_TRUE(answers->messageBoxes.empty());
      continue;
    }
    ASSERT_EQ(page.panes.size(), 1u);
    EXPECT_TRUE(page.lines.empty());
    // Also holds for the page of 3,000 charts: the count is refused before any of them is built.
    EXPECT_TRUE(factory->fromPage.empty() && factory->lists.empty());  // no window of the unreadable page
    ASSERT_EQ(factory->graphs.size(), 1u);
    EXPECT_EQ(factory->graphs[0].code, "rbZL");
    EXPECT_FALSE(dir.exists(kPages + "A.json"));
    EXPECT_EQ(dir.read(kPages + "A.json.bad"), c.text);
    ASSERT_EQ(answers->messageBoxes.size(), 1u);
    EXPECT_EQ(answers->messageBoxes[0].text, "页面文件无法读取，已使用默认页面");
  }
}

TEST_F(PageStore, TheUserIsToldOnceARunHoweverManyPagesAreUnreadable) {
  dir.write(kPages + "A.json", "{}");
  dir.write(kPages + "B.json", R"({"arryRectLine":[)");  // cut short
  WriteList(R"({"all_workSpace":["A","B"],"show_workSpace":["A","B"],"showingSpace":"A"})");
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  // The second bad page gets the default pane and a .bad file like the first, just without another
  // box.
  store->SwitchWorkSpace("B", false, true);
  EXPECT_TRUE(dir.exists(kPages + "A.json.bad"));
  EXPECT_TRUE(dir.exists(kPages + "B.json.bad"));
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "页面文件无法读取，已使用默认页面");
  EXPECT_EQ(answers->messageBoxes[0].caption, "温馨提示");
}

TEST_F(PageStore, RenameTheCurrentPage) {
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  store->addNewWorkSpace("A", 0, 0, 0, 1000, 600);
  // Puts the page on disk first, so that the rename has a file to move.
  store->SaveWorkSpace(false);
  const std::string before = dir.read(kPages + "A.json");
  words.clear();
  EXPECT_EQ(store->RenameWorkSpace("A", "甲"), 1);
  // One word for the whole rename: the tab is relabelled, not removed and added again.
  EXPECT_EQ(words, (std::vector<Word>{{"MODIFYNAME_SHOW", "甲"}}));
  EXPECT_FALSE(dir.exists(kPages + "A.json"));
  // The file is moved as it is, so the name inside it is still "A" until the next save.
  EXPECT_EQ(dir.read(kPages + "甲.json"), before);
  EXPECT_EQ(store->CurrentPage()->name, "甲");
  EXPECT_EQ(store->GetPageList(), (Names{"新建K线图页面", "新建列表页面", "甲"}));
  EXPECT_EQ(store->m_arryWorkSpace, (Names{"新建K线图页面", "新建列表页面", "甲"}));
  store->SaveWorkSpace(false);
  EXPECT_EQ(ReadJson(kPages + "甲.json")["space_name"].asString(), "甲");
  // Saving after the rename must not bring the old file back.
  EXPECT_FALSE(dir.exists(kPages + "A.json"));
}

TEST_F(PageStore, RefusedNames) {
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  store->SaveWorkSpace(false);
  const std::string kline = dir.read(kPages + "新建K线图页面.json");
  words.clear();
  const Names all = store->m_arryWorkSpace;
  // Refused are path separators, characters reserved in Windows file names, control characters
  // including 0x7f, ".." at any place, and the empty name. A single dot, a space inside, a hyphen
  // and an underscore are fine.
  for (const std::string& bad : Names{"a/b", "a\\b", "..", "x..y", "a\tb", std::string("a\x7f"), "a\"b", "a*b", "a:b",
                                "a<b", "a>b", "a?b", "a|b", std::string()}) {
    EXPECT_FALSE(WorkSpace_NameRefusal(bad).empty()) << bad;
    // Adding and renaming have to refuse by themselves, since not every caller asks
    // WorkSpace_NameRefusal first.
    EXPECT_EQ(store->addNewWorkSpace(bad, 0, 0, 0, 100, 100), 0) << bad;
    EXPECT_EQ(store->RenameWorkSpace("新建K线图页面", bad), 0) << bad;
  }
  for (const std::string& good : Names{"a.b", "页面 1", "a-b_c"}) EXPECT_EQ(WorkSpace_NameRefusal(good), "") << good;
  // Onto another page's name: its file would be replaced.
  store->addNewWorkSpace("B", 0, 0, 0, 100, 100);
  store->SaveWorkSpace(false);
  const std::string b = dir.read(kPages + "B.json");
  words.clear();
  // Tried in both directions, with the current page as source and as target. Either would destroy
  // the contents of one file.
  EXPECT_EQ(store->RenameWorkSpace("B", "新建K线图页面"), 0);
  EXPECT_EQ(store->RenameWorkSpace("新建K线图页面", "B"), 0);
  EXPECT_EQ(store->RenameWorkSpace("none", "C"), 0);
  // A refused rename is silent: a word sent here would relabel a tab whose page kept its name.
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(dir.read(kPages + "新建K线图页面.json"), kline);
  EXPECT_EQ(dir.read(kPages + "B.json"), b);
  EXPECT_EQ(store->m_arryWorkSpace, (Names{"新建K线图页面", "新建列表页面", "B"}));
  // The refused attempts must not change which page is open either.
  EXPECT_EQ(store->CurrentPage()->name, "B");
}

TEST_F(PageStore, TheOnlyShownPageIsNeitherHiddenNorDeleted) {
  dir.write(kPages + "A.json", PageText("A"));
  dir.write(kPages + "B.json", PageText("B"));
  WriteList(R"({"all_workSpace":["A","B"],"show_workSpace":["A"],"showingSpace":"A"})");
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  words.clear();
  EXPECT_EQ(store->HideWorkSpace("A"), 0);
  EXPECT_FALSE(store->DeleteWorkSpace("A"));
  // One box for hiding and one for deleting, in that order and with different texts. Stops here if
  // either is missing, as both are read next.
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[0].text, "无法移除唯一显示工作区！");
  EXPECT_EQ(answers->messageBoxes[1].text, "无法删除唯一显示工作区！");
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(store->GetPageList(), (Names{"A"}));
  EXPECT_EQ(store->m_arryWorkSpace, (Names{"A", "B"}));
  EXPECT_TRUE(dir.exists(kPages + "A.json"));

  // A hidden page goes with its file; only the page window hears of it.
  EXPECT_TRUE(store->DeleteWorkSpace("B"));
  EXPECT_EQ(words, (std::vector<Word>{{"DEL_NOSHOW", "B"}}));
  EXPECT_FALSE(dir.exists(kPages + "B.json"));
  EXPECT_EQ(store->m_arryWorkSpace, (Names{"A"}));
  EXPECT_NE(DefaultLog().find("<_CWorkSpaceManager::deleteSpaceFile>:删除页面-B\n"), std::string::npos);
}

TEST_F(PageStore, DeleteAShownCurrentPage) {
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  store->addNewWorkSpace("A", 0, 0, 0, 100, 100);
  store->SaveWorkSpace(false);
  words.clear();
  EXPECT_TRUE(store->DeleteWorkSpace("A"));
  // The order counts: first the tab goes, then the second word lets the page window close the page
  // itself.
  EXPECT_EQ(words, (std::vector<Word>{{"DEL_SHOW", "A"}, {"DEL_NOSHOW", "A"}}));
  EXPECT_EQ(store->CurrentPage(), nullptr);  // the page window closed it
  EXPECT_FALSE(dir.exists(kPages + "A.json"));
  EXPECT_EQ(store->GetPageList(), (Names{"新建K线图页面", "新建列表页面"}));
  // The page is in no list any more, so a second deletion fails instead of sending the words
  // again.
  EXPECT_FALSE(store->DeleteWorkSpace("A"));
}

TEST_F(PageStore, ShowAHiddenPage) {
  dir.write(kPages + "A.json", PageText("A"));
  dir.write(kPages + "B.json", PageText("B"));
  WriteList(R"({"all_workSpace":["A","B"],"show_workSpace":["A"],"showingSpace":"A"})");
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  words.clear();
  EXPECT_EQ(store->ShowWorkSpace("B"), 1);
  EXPECT_EQ(store->ShowWorkSpace("Z"), 0);
  EXPECT_EQ(store->HideWorkSpace("Z"), 0);
  // One word for three calls: unknown names return 0 before the page window is told anything.
  EXPECT_EQ(words, (std::vector<Word>{{"ADD_SHOW", "B"}}));
  EXPECT_EQ(store->GetPageList(), (Names{"A", "B"}));
}

TEST_F(PageStore, MoveAShownPage) {
  const Names five{"p1", "p2", "p3", "p4", "p5"};
  // A positive offset moves towards the front: p3 by 1 goes before p2. At either end the page
  // stays put, but the call still returns 1 and sends its word; an unknown name returns 0 and
  // sends none.
  const struct {
    std::string name;
    int offset;
    Names after;
    int result;
  } cases[] = {
      {"p3", 1, {"p1", "p3", "p2", "p4", "p5"}, 1},  {"p3", -1, {"p1", "p2", "p4", "p3", "p5"}, 1},
      {"p1", 1, five, 1},                            {"p5", -1, five, 1},
      {"p9", 1, five, 0},
  };
  for (const auto& c : cases) {
    auto store = MakeStore();
    // Set directly, since a move works on the lists and needs no page files.
    store->m_arryWorkSpace = five;
    store->m_arryWorkSpaceShow = five;
    words.clear();
    EXPECT_EQ(store->PageList_MovePage(c.name, c.offset), c.result) << c.name << c.offset;
    EXPECT_EQ(store->GetPageList(), c.after) << c.name << c.offset;
    EXPECT_EQ(words.size(), c.result ? 1u : 0u);
    if (c.result) {
      // The word carries no name, so the page window has to read the new order from the store.
      EXPECT_EQ(words[0], (Word{"MOVE_SHOW", "-"}));
    }
  }
}

TEST_F(PageStore, WriteFailuresReachTheCaller) {
  auto store = MakeStore();
  store->ReadWorkSpaceList();
  ASSERT_EQ(store->SaveWorkSpace(false), 1);
  ASSERT_EQ(store->SaveWorkSpaceList(), 1);
  // The state before the change. Comparing with it at the end proves that the successful writes
  // put something new on disk.
  const std::string page = dir.read(kPages + "新建K线图页面.json");
  const std::string list = dir.read(kPages + "workSpaceList.jn");
  store->addNewWorkSpace("B", 0, 0, 0, 100, 100);
  // Back to the chart page; the second argument is false, so B is left without being saved.
  store->SwitchWorkSpace("新建K线图页面", false, true);
  store->CurrentPage()->panes.emplace_back();  // a change that is not saved
  int result = 0;
  // The result is kept outside the lambda, because success alone would not tell -1 (failed) from 0
  // (nothing to write). After the run it holds the value of the last attempt, used below.
  suitetest::RunWriteFaults({[&] { return (result = store->SaveWorkSpace(true)) == 1; },
                             {dir / (kPages + "新建K线图页面.json")},
                             [&](long long at) {
                               EXPECT_EQ(result, -1) << at;
                               EXPECT_EQ(WorkSpace_SaveResultText(result), "页面保存失败！");
                               // A save that failed must not mark the settings as modified, or
                               // something that is not on disk would count as changed.
                               EXPECT_FALSE(File_IsConfigModified(kUser)) << at;
                             }});
  EXPECT_NE(DefaultLog().find(":页面保存失败-新建K线图页面\n"), std::string::npos);
  // "保存成功！" only after a page was written; a quotation page says nothing.
  EXPECT_EQ(WorkSpace_SaveResultText(result), "保存成功！");
  EXPECT_NE(dir.read(kPages + "新建K线图页面.json"), page);
  suitetest::RunWriteFaults({[&] { return store->SaveWorkSpaceList() == 1; }, {dir / (kPages + "workSpaceList.jn")}});
  EXPECT_NE(dir.read(kPages + "workSpaceList.jn"), list);
  store->SwitchWorkSpace("中金所", false, false);
  // A quotation page gives 0, for which the text is empty, so the user sees neither success nor
  // failure.
  EXPECT_EQ(WorkSpace_SaveResultText(store->SaveWorkSpace(true)), "");
}

TEST_F(PageStore, PaneIdsAreNeverReused) {
  auto store = MakeStore();
  store->ReadWorkSpaceList();                          // 11101
  store->SwitchWorkSpace("新建列表页面", true, true);  // 11102
  // Frees the windows but not their ids: the next pane gets 11103, not 11102 again. A control id
  // thus stands for one pane during the life of the store.
  store->ClosePanes();
  store->SwitchWorkSpace("新建K线图页面", false, true);  // its file: 11103
  EXPECT_EQ(factory->ids, (std::vector<int>{11101, 11102, 11103}));
  EXPECT_EQ(store->CurrentPage()->panes[0].pWnd->ControlId(), 11103);
}

TEST_F(PageStore, ReplayVariantWritesOnlyIntoWorkSpace2) {
  dir.write(kPages + "A.json", PageText("A"));
  dir.write(kPages + "X.json", PageText("X"));  // an orphan the terminal would delete
  // Names C, which has no file, so a clean-up by the replay variant would show in the list as well
  // as in the folder.
  const std::string listText = R"({"all_workSpace":["A","C"],"show_workSpace":["A","C"],"showingSpace":"A"})";
  WriteList(listText);
  const std::string replayPages = "user/u1001/workSpace2/";
  {
    auto store = MakeStore(WorkSpaceFolders::Replay());
    // False although names were found: the replay folder has no list yet, so the names come from
    // the terminal's list, and the replay program's own page is opened.
    EXPECT_FALSE(store->ReadWorkSpaceList());
    EXPECT_EQ(store->CurrentPage()->name, "新建页面");
    EXPECT_EQ(store->GetPageList(), (Names{"A", "C"}));  // no clean-up: C has no file and stays
    EXPECT_EQ(factory->graphs.size(), 1u);               // the default pane, no default pages
    store->SwitchWorkSpace("A", true, true);             // A is read from workSpace2: none there
    // PageText("A") lies in the terminal's folder. An entry here would mean that the replay
    // variant had opened the terminal's page.
    EXPECT_TRUE(factory->fromPage.empty());
    EXPECT_EQ(store->SaveWorkSpace(true), 1);
    EXPECT_EQ(store->SaveWorkSpaceList(), 1);
  }
  EXPECT_TRUE(dir.exists(replayPages + "A.json"));
  EXPECT_TRUE(dir.exists(replayPages + "workSpaceList.jn"));
  // The exact text is compared, because even rewriting the same contents would change the spacing.
  EXPECT_EQ(dir.read(kPages + "A.json"), PageText("A"));
  EXPECT_EQ(dir.read(kPages + "workSpaceList.jn"), listText);
  EXPECT_TRUE(dir.exists(kPages + "X.json"));
  Names terminal;
  for (const auto& e : fs::directory_iterator(dir / kPages)) terminal.push_back(e.path().filename().string());
  // Sorted because the iterator's order is unspecified. The full listing also catches files the
  // checks above do not name.
  std::sort(terminal.begin(), terminal.end());
  EXPECT_EQ(terminal, (Names{"A.json", "X.json", "workSpaceList.jn"}));

  // The replay program's own page, once saved, opens from workSpace2.
  dir.write(replayPages + "新建页面.json", PageText("新建页面"));
  auto store = MakeStore(WorkSpaceFolders::Replay());
  // The replay folder now has both a list and this page, so the read succeeds, and the two panes
  // come from the file instead of the single default pane.
  EXPECT_TRUE(store->ReadWorkSpaceList());
  EXPECT_EQ(store->CurrentPage()->panes.size(), 2u);
}
