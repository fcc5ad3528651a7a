// The page management dialog's decisions over the page store in a throw-away
// installation (a stand-in page window does what the main window does with the
// list words), and the template picker's buttons.
#include <gtest/gtest.h>

#include <QObject>

#include <string>
#include <vector>

#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/page_manager.h"
#include "workspace/workspace_manager.h"

namespace {

using Names = std::vector<std::string>;
// Relative to the temporary installation. The user id in it has to match the one SetUp passes to
// SetUserId, or the tests and the store would look in different folders.
const std::string kPages = "user/u1001/workSpace/";

// Each test fills the store with Pages(), opens a PageManagerModel on it and acts as the dialog's
// user. The model calls the store, the store sends words to pageWindow, and the handler from SetUp
// applies them to the bookmark list. `words` keeps what was sent, `answers` the message boxes, and
// `dir` the files.
class PageManagerModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::SetUserId("u1001", "", "", 0, "");
    store.SetOwnerWnd(&pageWindow);
    WindowBus::Instance().Attach(&pageWindow, [this](const WindowMessage& m) -> std::intptr_t {
      // Null for a word that carries no page name, such as MOVE_SHOW, which is then recorded
      // without a colon.
      const std::string* name = m.Payload<std::string>();
      words.push_back(m.word + (name ? ":" + *name : ""));
      // The handler does the adding and the store does not: if both did, the bookmark test would
      // find C twice.
      if (m.word == "ADD_SHOW") store.m_arryWorkSpaceShow.push_back(*name);
      if (m.word == "DEL_SHOW") std::erase(store.m_arryWorkSpaceShow, *name);
      return 1;
    });
  }
  // The handler captures this fixture, so it is detached before the members it uses are destroyed.
  void TearDown() override { WindowBus::Instance().Detach(&pageWindow); }

  // Pages with files; `shown` are the bookmarks.
  void Pages(const Names& all, const Names& shown) {
    // The name is all these pages need, as no test here opens one. The lists are set directly, not
    // read from a list file, so a second call simply replaces them while earlier files stay on
    // disk.
    for (const auto& name : all) dir.write(kPages + name + ".json", "{\"space_name\":\"" + name + "\"}");
    store.m_arryWorkSpace = all;
    store.m_arryWorkSpaceShow = shown;
  }
  // Texts of the message boxes in the order they came. They add up over a whole test. Refusals
  // that the model returns as strings do not show up here.
  Names Messages() const {
    Names out;
    for (const auto& m : answers->messageBoxes) out.push_back(m.text);
    return out;
  }

  // Declared first and so destroyed last: the folder is still there while the store and the window
  // go.
  suitetest::TempInstallDir dir;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  // Sends prompts to the recorder for the life of the test, so no real box waits for a click. It
  // takes `answers`, which therefore has to be declared before it.
  ScopedPromptAnswerer answering{answers};
  QObject pageWindow;
  _CWorkSpaceManager store;
  Names words;
};

}  // namespace

TEST(PageManagerNames, TypingAndApplyRefusals) {
  const std::string ten = "一二三四五六七八九十";  // two GBK bytes each
  // The two checks differ. Typing refuses by length, counted in GBK bytes: nine characters and
  // "ab" make 20 and pass, with "abc" they make 21. Applying refuses the empty name, the playback
  // page's name and "..", all of which may be typed, but does not check the length again.
  const struct {
    std::string text, typing, apply;
  } cases[] = {
      {ten, "", ""},
      {ten + "一", "页面名称最大10个汉字或者20个字符！", ""},
      {std::string(20, 'a'), "", ""},
      {std::string(21, 'a'), "页面名称最大10个汉字或者20个字符！", ""},
      {"一二三四五六七八九ab", "", ""},  // 18 + 2 bytes
      {"一二三四五六七八九abc", "页面名称最大10个汉字或者20个字符！", ""},
      {"", "", "页面名称不能为空"},
      {"历史回放", "", "页面名称不能改为历史回放"},
      {"a-b_c.页", "", ""},
      {"a..b", "", "页面名称不能包含.."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageName_TypingRefusal(c.text), c.typing) << c.text;
    EXPECT_EQ(PageName_ApplyRefusal(c.text), c.apply) << c.text;
  }
  // Both checks refuse these symbols, with texts that differ in the closing exclamation mark.
  for (char symbol : std::string("\"*/:<>?\\|")) {
    const std::string text = std::string("页") + symbol;
    EXPECT_EQ(PageName_TypingRefusal(text), "页面名称不能包含符号！") << text;
    EXPECT_EQ(PageName_ApplyRefusal(text), "页面名称不能包含符号") << text;
  }
}

TEST(PageManagerNames, NextSelection) {
  // `size` counts the entries before the removal. Index 1 of 3 stays 1, where the next entry has
  // moved up; index 2 of 3 falls back to 1. Removing the sole entry gives 0 although nothing is
  // left.
  const struct {
    int index, size, next;
  } cases[] = {{0, 1, 0}, {0, 3, 0}, {1, 3, 1}, {2, 3, 1}, {4, 5, 3}};
  for (const auto& c : cases) EXPECT_EQ(PageList_NextSelection(c.index, c.size), c.next) << c.index << "/" << c.size;
}

TEST(PageManagerNames, TemplateButtonsAndTooltips) {
  const Names tips{"2屏",  "3屏",  "3屏",  "4屏",  "5屏",  "6屏",  "7屏",  "8屏",  "9屏",  "10屏",
                   "12屏", "12屏", "14屏", "15屏", "16屏", "18屏", "20屏", "21屏", "24屏", "24屏"};
  for (int i = 0; i < kTemplateCount; ++i) {
    // Buttons stand in two columns with rows 50 apart: button 7 is odd, so left is 97, and top is
    // 10 + 50 * 3 = 160.
    const TemplateButtonRect r = TemplatePicker_ButtonRect(i);
    EXPECT_EQ(r.left, i % 2 ? 97 : 20) << i;
    EXPECT_EQ(r.top, 10 + 50 * (i / 2)) << i;
    // Checks two values in one number: 57 wide and 40 high give 57 * 1000 + 40.
    EXPECT_EQ(r.width * 1000 + r.height, 57040) << i;
    EXPECT_EQ(TemplatePicker_Tooltip(i), tips[i]) << i;
  }
  EXPECT_EQ(TemplatePicker_ButtonRect(19).top, 460);
  // An index past either end gives an empty tooltip instead of reading outside the table.
  EXPECT_EQ(TemplatePicker_Tooltip(20), "");
  EXPECT_EQ(TemplatePicker_Tooltip(-1), "");
}

TEST_F(PageManagerModelTest, OpeningAndSelection) {
  Pages({"A", "B", "C"}, {"C", "A"});
  PageManagerModel model(store);
  EXPECT_EQ(model.AllList(), (Names{"A", "B", "C"}));
  EXPECT_EQ(model.ShownList(), (Names{"C", "A"}));
  // The name shown on opening is that of the first bookmark, not of the first page of all.
  EXPECT_EQ(model.NameText(), "C");
  EXPECT_FALSE(model.NameEditEnabled());
  model.SelectAll(1);
  EXPECT_EQ(model.NameText(), "B");
  model.SelectShown(1);
  // The two lists share one selection: choosing in either clears the other to -1.
  EXPECT_EQ(model.AllSelection(), -1);
  EXPECT_EQ(model.NameText(), "A");
  model.SelectAll(0);
  EXPECT_EQ(model.ShownSelection(), -1);
}

TEST_F(PageManagerModelTest, TypingKeepsTheLastAcceptedText) {
  Pages({"A"}, {"A"});
  PageManagerModel model(store);
  EXPECT_EQ(model.TypeName("一二三四五六七八九十"), "");
  EXPECT_EQ(model.TypeName("一二三四五六七八九十一"), "页面名称最大10个汉字或者20个字符！");
  // A refused text does not replace the accepted one. The eleventh character would have made 22
  // bytes.
  EXPECT_EQ(model.NameText(), "一二三四五六七八九十");
  EXPECT_EQ(model.TypeName("一|"), "页面名称不能包含符号！");
  EXPECT_EQ(model.NameText(), "一二三四五六七八九十");
}

TEST_F(PageManagerModelTest, Bookmarks) {
  Pages({"A", "B", "C"}, {"A"});
  PageManagerModel model(store);
  EXPECT_EQ(model.Bookmark(), "");  // nothing selected
  model.SelectAll(0);
  EXPECT_EQ(model.Bookmark(), "页面已存在");
  model.SelectAll(2);
  EXPECT_EQ(model.Bookmark(), "");
  EXPECT_EQ(model.ShownList(), (Names{"A", "C"}));
  EXPECT_EQ(store.GetPageList(), (Names{"A", "C"}));
  // One word for three attempts: without a selection and for a page already bookmarked the store
  // is not asked.
  EXPECT_EQ(words, (Names{"ADD_SHOW:C"}));

  // "<<选出" of the only bookmark: the store refuses, the list stays.
  Pages({"A", "B"}, {"A"});
  // A new model is opened because Pages() has just replaced the store's lists.
  PageManagerModel only(store);
  only.SelectShown(0);
  only.Unbookmark();
  EXPECT_EQ(only.ShownList(), (Names{"A"}));
  EXPECT_EQ(Messages(), (Names{"无法移除唯一显示工作区！"}));
  // The last of two goes: the one before it is selected.
  Pages({"A", "B"}, {"A", "B"});
  PageManagerModel two(store);
  two.SelectShown(1);
  two.Unbookmark();
  EXPECT_EQ(two.ShownList(), (Names{"A"}));
  EXPECT_EQ(store.GetPageList(), (Names{"A"}));
  // The removed bookmark was index 1 of 2, so the selection falls back to 0.
  EXPECT_EQ(two.ShownSelection(), 0);
}

TEST_F(PageManagerModelTest, TwentyBookmarksAtMost) {
  Names all, shown;
  for (int i = 0; i < 21; ++i) all.push_back("p" + std::to_string(i));
  // Twenty of the 21 pages are bookmarked, which leaves page 20 as the one that would exceed the
  // limit.
  shown.assign(all.begin(), all.begin() + 20);
  Pages(all, shown);
  PageManagerModel model(store);
  model.SelectAll(20);
  EXPECT_EQ(model.Bookmark(), "最多选入20个页面，请先删除或选出一些页面再操作");
  EXPECT_EQ(model.ShownList().size(), 20u);
  // The limit is checked before anything is sent, so the page window hears nothing.
  EXPECT_TRUE(words.empty());
}

TEST_F(PageManagerModelTest, MovesFollowTheTabs) {
  const Names three{"A", "B", "C"};
  // At either end the move does nothing and sends no word. Otherwise the selection follows the
  // moved page, so that pressing again moves the same one.
  const struct {
    int selection;
    bool up;
    Names after;
    int selectedAfter;
    bool word;
  } cases[] = {
      {0, true, three, 0, false},
      {2, false, three, 2, false},
      {1, true, {"B", "A", "C"}, 0, true},
      {1, false, {"A", "C", "B"}, 2, true},
  };
  for (const auto& c : cases) {
    Pages(three, three);
    // Words of the row before would otherwise be counted in this one.
    words.clear();
    PageManagerModel model(store);
    model.SelectShown(c.selection);
    c.up ? model.MoveUp() : model.MoveDown();
    EXPECT_EQ(model.ShownList(), c.after) << c.selection << c.up;
    EXPECT_EQ(store.GetPageList(), c.after) << c.selection << c.up;
    // A move changes the order of the bookmarks; the list of all pages keeps its own.
    EXPECT_EQ(model.AllList(), three);
    EXPECT_EQ(model.ShownSelection(), c.selectedAfter);
    EXPECT_EQ(words, c.word ? Names{"MOVE_SHOW"} : Names{});
  }
}

TEST_F(PageManagerModelTest, DeleteSelectsTheOneBeforeTheLast) {
  Pages({"A", "B", "C"}, {"A", "C"});
  PageManagerModel model(store);
  EXPECT_EQ(model.Delete(), "请先选择要删除的页面");
  model.SelectAll(2);
  EXPECT_EQ(model.Delete(), "");
  EXPECT_EQ(model.AllList(), (Names{"A", "B"}));
  // C was a bookmark as well, so it has to leave both lists.
  EXPECT_EQ(model.ShownList(), (Names{"A"}));
  EXPECT_EQ(model.AllSelection(), 1);
  EXPECT_EQ(store.m_arryWorkSpace, (Names{"A", "B"}));
  EXPECT_FALSE(dir.exists(kPages + "C.json"));
  EXPECT_TRUE(Messages().empty());  // no question
  // The only bookmark is not deleted.
  model.SelectShown(0);
  // An empty result means the model had no objection, not that the page is gone: here the store
  // refuses by message box and the file stays.
  EXPECT_EQ(model.Delete(), "");
  EXPECT_EQ(model.ShownList(), (Names{"A"}));
  EXPECT_TRUE(dir.exists(kPages + "A.json"));
  EXPECT_EQ(Messages(), (Names{"无法删除唯一显示工作区！"}));
}

TEST_F(PageManagerModelTest, Rename) {
  Pages({"A", "B", "C"}, {"C", "A"});
  PageManagerModel model(store);
  EXPECT_EQ(model.EnterRename(), "请先选择要改名的页面");
  EXPECT_FALSE(model.RenameMode());
  model.SelectAll(0);
  EXPECT_EQ(model.EnterRename(), "");
  ASSERT_TRUE(model.NameEditEnabled());
  // Each refusal leaves rename mode on, so the user can correct the name and apply again.
  const struct {
    std::string name, refusal;
  } refused[] = {
      {"历史回放", "页面名称不能改为历史回放"},
      {"", "页面名称不能为空"},
      {"B", "页面名称已存在！"},
  };
  for (const auto& c : refused) {
    model.TypeName(c.name);
    EXPECT_EQ(model.ApplyRename(), c.refusal) << c.name;
    EXPECT_TRUE(model.RenameMode()) << c.name;
  }
  // Taking the name of page B must not overwrite B's file.
  EXPECT_EQ(dir.read(kPages + "B.json"), "{\"space_name\":\"B\"}");
  EXPECT_TRUE(dir.exists(kPages + "A.json"));
  model.TypeName("新页");
  EXPECT_EQ(model.ApplyRename(), "");
  EXPECT_FALSE(model.RenameMode());
  // The new name takes the old one's place in both lists instead of moving to the end.
  EXPECT_EQ(model.AllList(), (Names{"新页", "B", "C"}));
  EXPECT_EQ(model.ShownList(), (Names{"C", "新页"}));
  EXPECT_EQ(store.GetPageList(), (Names{"C", "新页"}));
  EXPECT_TRUE(dir.exists(kPages + "新页.json"));
  EXPECT_EQ(words.back(), "MODIFYNAME_SHOW:新页");
  // From the bookmarks.
  model.SelectShown(0);
  model.EnterRename();
  model.TypeName("丙");
  EXPECT_EQ(model.ApplyRename(), "");
  // The page was chosen as first bookmark but is third among all pages, so the rename has to find
  // it by name in each list.
  EXPECT_EQ(model.AllList(), (Names{"新页", "B", "丙"}));
  EXPECT_EQ(model.ShownList(), (Names{"丙", "新页"}));
}

TEST_F(PageManagerModelTest, ClosingAlwaysWritesTheList) {
  Pages({"A"}, {"A"});
  // Makes sure that the list file read below was written by Close(), although nothing was changed
  // in the dialog.
  ASSERT_FALSE(dir.exists(kPages + "workSpaceList.jn"));
  PageManagerModel model(store);
  model.Close();
  EXPECT_NE(dir.read(kPages + "workSpaceList.jn").find("\"show_workSpace\""), std::string::npos);
}
