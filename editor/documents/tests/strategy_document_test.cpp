/*
 * Drives strategy documents through creation from a template, opening with a password, saving,
 * closing and the launch of two tools, without real windows or dialogs. The fixture's view holds
 * the text, prompts hands out prepared answers and keeps the messages, and host records what was
 * opened, activated or started. Several documents in one test share these objects and the store,
 * so an answer, a counter or an open name set for one step also acts on the next and is reset
 * where that matters. The template tests at both ends of the code need no fixture.
 */
#include "documents/strategy_document.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <regex>

#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "foundation/indicators.h"
#include "foundation/log.h"
#include "platform/fileio.h"
#include "formula/scriptcc.h"
#include "foundation/install.h"
#include "document_fixture.h"
#include "editor_install.h"
#include "recording_prompts.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

using namespace editortest;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class StrategyDocumentTest : public DocumentFixture {};

// The "|" signs mark where an insertion must end. The blank or tab after a label belongs to the
// label, and the name goes in once even where both name labels occur. A text without labels comes
// back unchanged.
TEST(StrategyTemplate, NameAndTimeGoRightAfterTheirLabels) {
  const std::string time = "2024-01-05 09:03:07";
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"名称: |用户版本\t|", "名称: 双均线|用户版本\t2024-01-05 09:03:07|"},
      {"Name: |Datetime|", "Name: 双均线|Datetime2024-01-05 09:03:07|"},
      {"名称: Name: ", "名称: 双均线Name: "},
      {"no labels", "no labels"},
  };
  for (const Case& c : cases) EXPECT_EQ(StrategyDocument::FillTemplate(c.text, "双均线", time), c.want) << c.text;
}

TEST_F(StrategyDocumentTest, NewStrategyFromTheTemplateIsRegisteredAndSaved) {
  // The log path outlives this test, so it is kept and put back. Meanwhile it points below the
  // temporary installation, where the log is read further down.
  const std::string before = File_GetLogFilePath();
  File_SetLogFilePath("system/error/script.txt");
  NewStrategy("双均线");
  File_SetLogFilePath(before);
  // The time is taken from the clock at creation, so only its form can be checked.
  EXPECT_TRUE(std::regex_search(view.text, std::regex("名称: 双均线\n// 用户版本\t[0-9]{4}-[0-9]{2}-[0-9]{2} "
                                                      "[0-9]{2}:[0-9]{2}:[0-9]{2}\nVars")))
      << view.text;
  // The undo history is emptied once, so that an undo cannot take the template's text away.
  EXPECT_EQ(view.undoEmptied, 1);
  EXPECT_EQ(doc.Title(), "双均线");
  EXPECT_EQ(host.opened, std::vector<std::string>{"双均线"});
  std::string text, password;
  // No save was asked for: creating the document has already written the container, and with the
  // same text as the view.
  ASSERT_TRUE(StrategyContainer::Read(store.Script_GetScriptFilePath("双均线"), text, password));
  EXPECT_EQ(text, view.text);
  // The length in the log line is that of the path in bytes, not that of the text.
  EXPECT_NE(File_ReadWholeFile(dir / "system/error/script.txt")
                .value_or("")
                .find("加密文件:" + store.Script_GetScriptFilePath("双均线") + " 长度:" +
                      std::to_string(store.Script_GetScriptFilePath("双均线").size())),
            std::string::npos);
  // The name is the key of the lookup; the other fields are filled from the registered entry.
  ScriptInfo info;
  info.name = "双均线";
  ASSERT_TRUE(store.Script_LoadScriptInfo(info));
  EXPECT_EQ(info.chartText, "显示在副图");

  // A name any catalogue holds: no document, with a given text too.
  StrategyDocument other{store, view, prompts, host};
  // The counter starts again from zero, so the check at the end shows that a refused name never
  // reaches the view.
  view.sets = 0;
  for (const char* taken : {"双均线", "MA"}) {
    prompts.newName = taken;
    EXPECT_FALSE(other.OnNewDocument());
    EXPECT_FALSE(other.CreateNewScript2(std::string("text")));
  }
  // Two names with two ways of creation each give four messages.
  EXPECT_EQ(prompts.messages, std::vector<std::string>(4, "策略指标已经存在!"));
  EXPECT_EQ(view.sets, 0);
}

TEST_F(StrategyDocumentTest, WithoutATemplateNothingIsRegisteredOrSaved) {
  // With the template gone, creation has to fail before the name is registered. An entry left
  // behind would block the same name on the next attempt.
  fs::remove(dir / "system/formula/template/formula.tpl");
  prompts.newName = "无模板";
  EXPECT_FALSE(doc.OnNewDocument());
  ScriptFuncInfo row;
  EXPECT_FALSE(store.Script_FindFuncInfo("无模板", row));
  EXPECT_EQ(view.sets, 0);
  ASSERT_EQ(prompts.messages.size(), 1u);
}

TEST_F(StrategyDocumentTest, OpeningAsksThePasswordAndRefusesWhatCannotBeRead) {
  NewStrategy("加密的");
  view.text = "Vars\nBegin\nEnd\n";
  prompts.passwords = {"secret"};
  // Setting the first password takes it from passwords and also writes the container: no save
  // follows here, yet the later opening finds this text and asks for the password.
  doc.OnSetPassword();
  EXPECT_TRUE(doc.HasPassword());

  // The host reports this strategy as open, so the document must stop there and have the existing
  // window activated.
  host.openName = "加密的";
  StrategyDocument again{store, view, prompts, host};
  EXPECT_FALSE(again.OnOpenDocument("加密的")) << "open already: its window comes to the top";
  EXPECT_EQ(host.activated.back(), "加密的");
  // Cleared so that the next attempts get as far as the container.
  host.openName.clear();

  // An empty view makes it visible that a wrong password lets no text through.
  view.text.clear();
  prompts.passwords = {"wrong"};
  EXPECT_FALSE(again.OnOpenDocument("加密的"));
  EXPECT_EQ(prompts.messages.back(), "密码错误。");
  EXPECT_EQ(view.text, "");
  prompts.passwords = {"secret"};
  // The same document object can be used again after a refused opening.
  ASSERT_TRUE(again.OnOpenDocument("加密的"));
  EXPECT_EQ(view.text, "Vars\nBegin\nEnd\n");
  EXPECT_FALSE(again.IsModified());

  // A wrong old password changes nothing; an empty new one clears it.
  prompts.oldPassword = "nope";
  prompts.newPassword = "";
  again.OnSetPassword();
  // This text has no full stop, unlike the message for a wrong password on opening; the two are
  // separate messages.
  EXPECT_EQ(prompts.messages.back(), "密码错误");
  EXPECT_TRUE(again.HasPassword());
  prompts.oldPassword = "secret";
  // Changing a password goes through the old and new password prompts instead of passwords. The
  // third document then opens without a question, which shows that the removal reached the
  // container.
  again.OnSetPassword();
  EXPECT_FALSE(again.HasPassword());
  StrategyDocument third{store, view, prompts, host};
  const int asked = prompts.passwordAsked;
  ASSERT_TRUE(third.OnOpenDocument("加密的"));
  EXPECT_EQ(prompts.passwordAsked, asked);

  // An unreadable container opens nothing.
  const std::string path = store.Script_GetScriptFilePath("加密的");
  // dir.write takes a path relative to the directory, so the directory and the separator after it
  // are cut off.
  dir.write(path.substr(dir.path().size() + 1), "not a container");
  view.sets = 0;
  StrategyDocument fourth{store, view, prompts, host};
  EXPECT_FALSE(fourth.OnOpenDocument("加密的"));
  EXPECT_EQ(prompts.messages.back(), "策略文件无法读取: " + path);
  EXPECT_EQ(view.sets, 0);
}

TEST_F(StrategyDocumentTest, AFailedSaveKeepsTheDocumentChangedAndTheCloseAsks) {
  NewStrategy("保存");
  doc.SetModified(true);
  prompts.answer = DocumentPrompts::Answer::Cancel;
  // Cancel keeps the document open, while No lets the close go on without saving.
  EXPECT_FALSE(doc.OnCloseDocument());
  EXPECT_EQ(prompts.questions, std::vector<std::string>{"是否保存更改?"});
  prompts.answer = DocumentPrompts::Answer::No;
  EXPECT_TRUE(doc.OnCloseDocument());

  // The container cannot be written.
  view.text = "changed";
  plat::InjectWriteFailureAfter(1);
  // A failed save returns an empty string and leaves the modified mark set; without the mark the
  // next close would drop the change without asking.
  EXPECT_EQ(doc.SaveScriptFile(), "");
  plat::InjectWriteFailureAfter(-1);
  EXPECT_EQ(prompts.messages.back(), "保存失败");
  EXPECT_TRUE(doc.IsModified());
  // The answer Yes makes the close save first, which works now that the failure is switched off.
  prompts.answer = DocumentPrompts::Answer::Yes;
  EXPECT_TRUE(doc.OnCloseDocument()) << "saved now";
  EXPECT_FALSE(doc.IsModified());
  // A system formula is never saved.
  StrategyDocument system{store, view, prompts, host};
  ASSERT_FALSE(system.OnOpenDocument("MA"));  // it has no container here
  EXPECT_EQ(system.SaveScriptFile(), "");
}

TEST_F(StrategyDocumentTest, GeneratorAndOptimiserLaunches) {
  NewStrategy("优化我");
  doc.OnStrategyGenerator();
  doc.OnOptimizePolicy();
  // The generator gets one argument joined with "|", while the optimiser gets the strategy's name
  // as its last argument.
  EXPECT_EQ(host.started, (std::vector<std::string>{"stratforge u1|127.0.0.1|9010|127.0.0.1|9010",
                                                    "paramtuner u1 优化我"}));
  EXPECT_TRUE(prompts.messages.empty());
  // A result of 2 from the host counts as a failed launch and leads to exactly one message. The
  // launches before it were silent.
  host.openResult = 2;
  doc.OnOptimizePolicy();
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"打开策略优化失败 !"});
}

}  // namespace

namespace {

TEST(StrategyTemplate, ShippedTemplatesCarryBothLabelsAndCompile) {
  // The library directory stays set for whatever compiles next in this process, which is why the
  // test resets it at its end.
  scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
  for (const char* file : {"formula.tpl", "strategy.tpl"}) {
    const auto text = File_ReadWholeFile(std::string(EDITOR_TEMPLATE_DIR) + "/" + file);
    ASSERT_TRUE(text) << file;
    // The limit counts bytes, so a Chinese character in a template uses up more than one.
    EXPECT_LE(text->size(), 4999u);
    const std::string filled = StrategyDocument::FillTemplate(*text, "双均线", "2024-01-05 09:03:07");
    // The line break in the search text matters: the template must end the line right after the
    // label, or leftover text would follow the inserted name.
    EXPECT_NE(filled.find("名称: 双均线\n"), std::string::npos) << file;
    EXPECT_NE(filled.find("用户版本\t2024-01-05 09:03:07\n"), std::string::npos) << file;
    _QXsyntax_InParam in;
    in.strScript = filled;
    // The class and formula names are plain ASCII; the Chinese name goes in through its own field.
    in.strClassName = in.strFormulaName = "Tpl";
    in.strFormulaChName = "双均线";
    in.strEngineVer = "V1.1";
    _QXsyntax_OutParam out;
    // Zero means the template compiled; otherwise the first error's text is added to the failure.
    EXPECT_EQ(QXSyntaxCompile(in, out), 0) << file << (out.vecError.empty() ? "" : out.vecError[0].strMsg);
  }
  scriptcc::SetLibraryDir("");
}

}  // namespace
