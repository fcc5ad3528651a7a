// The snippet dialog driven with the mouse and keys: the length limit in
// bytes, the order of the refusals, add and modify, format, cancel, a store
// that fails. Screenshot build/screenshots/editor/snippet_dialog.png.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "documents/keyword_lists.h"
#include "library/code_segments_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

struct SnippetDialog : ::testing::Test {
  suitetest::TempDir dir;
  std::string path = dir.path() + "/CodeSegments.db";
  CodeSegmentsManager store{path};
  std::shared_ptr<RecordingAnswerer> prompts = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{prompts};
  CDlgCodeSegments dialog{store};
  int saved = 0;

  void SetUp() override {
    dialog.SetWindowText("保存代码");
    dialog.SetOnSaved([this] { ++saved; });
  }

  // Shows the dialog for a snippet, as the main frame does before each run.
  void Show(const CodeSegment& segment, bool modify) {
    dialog.SetCodeSegment(segment, modify);
    dialog.setResult(0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  // Key presses carrying the text, one character each (Chinese included).
  void Type(QWidget* w, const QString& text) {
    w->setFocus();
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &release);
    }
  }
  void Click(const char* button) {
    auto* b = dialog.findChild<QPushButton*>(button);
    ASSERT_TRUE(b) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& m : prompts->messageBoxes) texts.push_back(m.text);
    return texts;
  }
};

TEST_F(SnippetDialog, TheCodeIsLimitedByItsBytes) {
  struct Case {
    const char* name;
    std::string code;
    bool saved;
  };
  std::string chinese;
  for (int i = 0; i < 700; ++i) chinese += "码";  // 700 characters, 2100 bytes
  const Case cases[] = {
      {"1999 bytes", std::string(1998, 'a') + ";", true},
      {"2000 bytes", std::string(1999, 'a') + ";", false},
      {"700 Chinese characters", chinese, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts->messageBoxes.clear();
    const std::string title = "t" + std::to_string(n++);
    Show({}, false);
    Type(dialog.TitleEdit(), QString::fromStdString(title));
    dialog.Preview()->setText(QString::fromStdString(c.code));
    Click("save");
    CodeSegment stored{title, ""};
    EXPECT_EQ(store.FindSegment(stored), c.saved);
    if (c.saved) {
      EXPECT_TRUE(Messages().empty());
      EXPECT_EQ(stored.code, c.code);
      EXPECT_EQ(dialog.result(), 1);
    } else {
      EXPECT_EQ(Messages(), (std::vector<std::string>{"代码长度不能超过2000个字符。\n当前代码字符长度为" +
                                                      std::to_string(c.code.size()) + "，请重新编辑！"}));
      EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
      EXPECT_EQ(dialog.Preview()->text().toStdString(), c.code) << "the input stays";
    }
  }
}

TEST_F(SnippetDialog, TheRefusalsComeInTheirOrder) {
  struct Case {
    const char* name;
    QString title;
    QString code;
    std::string message;
  };
  ASSERT_EQ(store.AddSegment({"已有", "x;"}), 1);
  const Case cases[] = {
      {"nothing", "", "", "请输入代码段的标题！"},
      {"no code", "标题", "", "代码段为空！"},
      {"a title that exists", "已有", "y;", "此标题已经存在！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts->messageBoxes.clear();
    Show({}, false);
    Type(dialog.TitleEdit(), c.title);
    dialog.Preview()->setText(c.code);
    Click("save");
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(saved, 0);
  }
  CodeSegment kept{"已有", ""};
  ASSERT_TRUE(store.FindSegment(kept));
  EXPECT_EQ(kept.code, "x;");
}

TEST_F(SnippetDialog, ASaveStoresTheSnippetAsTypedRaisesTheEventAndCloses) {
  Show({}, false);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "保存代码");
  Type(dialog.TitleEdit(), "均线 \"交叉\"");
  dialog.Preview()->setText("Vars\nNumeric M;\nBegin\nM = MA(C, 5);\nCommentary(\"金叉\");\nEnd");
  Type(dialog.DescriptionEdit(), "描述 'a';");
  Click("save");
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_FALSE(dialog.isVisible());
  CodeSegment stored{"均线 \"交叉\"", ""};
  ASSERT_TRUE(store.FindSegment(stored));
  EXPECT_NE(stored.code.find("Commentary(\"金叉\")"), std::string::npos) << "double quotes kept: " << stored.code;
  EXPECT_EQ(stored.description, "描述 'a';");
  EXPECT_EQ(dialog.GetCodeSegment().title, "均线 \"交叉\"");
}

TEST_F(SnippetDialog, ModifyModeKeepsTheTitleAndAlwaysCloses) {
  ASSERT_EQ(store.AddSegment({"改", "old;", "d"}), 1);
  Show({"改", "old;", "d"}, true);
  EXPECT_TRUE(dialog.TitleEdit()->isReadOnly());
  Type(dialog.TitleEdit(), "other");
  EXPECT_EQ(dialog.TitleEdit()->text().toStdString(), "改");
  dialog.Preview()->setText("new;");
  Click("save");
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_TRUE(prompts->messageBoxes.empty());
  CodeSegment stored{"改", ""};
  ASSERT_TRUE(store.FindSegment(stored));
  EXPECT_EQ(stored.code, "new;");
  EXPECT_EQ(store.ReloadSegments().size(), 1u);
}

TEST_F(SnippetDialog, FormatChangesOnlyThePreviewAndNeverSaves) {
  Show({}, false);
  Click("format");
  EXPECT_EQ(dialog.Preview()->text().toStdString(), "");
  Type(dialog.TitleEdit(), "f");
  dialog.Preview()->setText("Begin\nx=1;\nEnd");
  Click("format");
  EXPECT_NE(dialog.Preview()->text().toStdString().find("\n    x = 1;\nEnd"), std::string::npos)
      << dialog.Preview()->text().toStdString();
  EXPECT_TRUE(store.ReloadSegments().empty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(saved, 0);
}

TEST_F(SnippetDialog, CancelReturnsTwoAndLeavesTheStore) {
  ASSERT_EQ(store.AddSegment({"c", "1;"}), 1);
  Show({"c", "1;"}, true);
  dialog.Preview()->setText("2;");
  Click("cancel");
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(store.ReloadSegments()[0].code, "1;");
  EXPECT_EQ(dialog.GetCodeSegment(), (CodeSegment{"c", "1;"}));
  EXPECT_EQ(saved, 0);
}

TEST_F(SnippetDialog, AStoreThatFailsKeepsTheDialogOpenWithItsError) {
  Show({}, false);
  Type(dialog.TitleEdit(), "lost?");
  dialog.Preview()->setText("x;");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "DROP TABLE CodeSegments", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  Click("save");
  ASSERT_EQ(prompts->messageBoxes.size(), 1u);
  EXPECT_EQ(prompts->messageBoxes[0].text.rfind("保存代码片段失败\n", 0), 0u) << prompts->messageBoxes[0].text;
  EXPECT_GT(prompts->messageBoxes[0].text.size(), std::string("保存代码片段失败\n").size());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.TitleEdit()->text().toStdString(), "lost?");
  EXPECT_EQ(saved, 0);
}

TEST_F(SnippetDialog, ThePreviewIsSetUpAsTheCodeView) {
  QsciScintilla* p = dialog.Preview();
  EXPECT_TRUE(p->isUtf8());
  EXPECT_EQ(p->tabWidth(), 4);
  EXPECT_EQ(p->marginWidth(0), 30);
  ASSERT_TRUE(p->lexer());
  EXPECT_EQ(p->lexer()->color(5), QColor(0, 0, 255));    // keyword
  EXPECT_TRUE(p->lexer()->font(5).italic());
  EXPECT_EQ(p->lexer()->color(1), QColor(0, 150, 0));    // comment
  EXPECT_EQ(p->lexer()->color(16), QColor(125, 0, 0));   // second keyword set
  EXPECT_EQ(p->lexer()->color(6), QColor(0, 139, 139));  // string
  EXPECT_EQ(p->lexer()->color(10), QColor(192, 0, 192)); // operator
  // With the code view's word lists published, as after the editor's start.
  auto lists = std::make_shared<KeywordLists>();
  lists->m_sciKeywords = {"Vars Begin End If Numeric Params", "Average CrossOver Buy Commentary Close Open"};
  KeywordLists_Publish(lists);
  CDlgCodeSegments coloured(store);
  coloured.SetWindowText("保存代码");
  coloured.SetCodeSegment({"MA 交叉", "// 五日均线与十日均线\nVars\n  Numeric fast(0);\nBegin\n  fast = Average(Close, 5);\n"
                   "  If (CrossOver(fast, Average(Close, 10))) Buy(1, Open);\n  Commentary(\"金叉\");\nEnd",
        "快线上穿慢线时买入"},
       false);
  coloured.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&coloured));
  suitetest::SaveScreenshotIn("editor", "snippet_dialog", coloured);
  KeywordLists_Publish(nullptr);
}

}  // namespace
