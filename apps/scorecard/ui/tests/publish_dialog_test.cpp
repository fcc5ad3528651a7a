// The publishing dialog as a user meets it, off screen, in a throw-away
// installation, over a catalogue, an upload and a confirmation the test
// holds: the agreement gates 发布到官网, an unbuilt strategy, a strategy name
// that would leave system/temp, a "|" in a field, a server that is down and
// one that confirms. Screenshot publish_dialog.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "compose.h"
#include "editor/shell/strategy_name_rule.h"
#include "policy_pub_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

// Holds one publishing dialog together with the doubles it talks to, so that a test types into
// fields, clicks publish and reads the recorded boxes, uploads and questions. The service
// callbacks capture this object and read built, serverUp and answer at each call, so a test
// changes the outcome between two clicks without rebuilding the dialog; the object must therefore
// stay where it was constructed. The dialog is declared last and so destroyed first, while the
// state its callbacks use still exists. The first test walks one dialog from refusal to success,
// each step relying on the state left before it; the second uses the real services instead.
struct Publisher {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  bool built = true;
  bool serverUp = true;
  std::string answer = "ok";
  std::vector<std::string> uploads, questions;
  std::unique_ptr<CDlgPolicyPubEditor> dlg;

  Publisher() {
    install.write("formula/MaCross.so", "module");
    install.write("formula/MaCross.json", R"({"strCode":"MaCross"})" "\n");
    CDlgPolicyPubEditor::Services s;
    s.userId = "u1";
    s.installDir = install.path() + "/";
    s.phone = "400-000-0000";
    s.nameProblem = [](const std::string& name) { return StrategyNameRule(nullptr).Check(name); };
    s.findStrategy = [this](const std::string& name) -> std::optional<PublishStrategy> {
      if (name != "MaCross" && name != "双均线") return std::nullopt;
      return PublishStrategy{built, "formula/MaCross.so", "MaCross", "MaCross/3/"};
    };
    // The call is recorded before the result is returned, so a failed upload counts too. Query and
    // file name are joined by a space, which the later search for " MaCross.cz" relies on.
    s.upload = [this](const std::string& query, const std::string& path) {
      uploads.push_back(query + " " + std::filesystem::path(path).filename().string());
      return serverUp;
    };
    s.ask = [this](const std::string& query) {
      questions.push_back(query);
      return answer;
    };
    dlg = std::make_unique<CDlgPolicyPubEditor>(nullptr, std::move(s));
    dlg->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  }
  // qobject_cast gives null for a widget of another class, so just the matching branch acts; a
  // control that is neither a line edit nor a combo box is left unchanged without a failure.
  void Type(int id, const char* text) {
    QWidget* w = dlg->Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(QString::fromUtf8(text));
    if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(QString::fromUtf8(text));
  }
  // Rewrites each field the test uses, so a bad value typed for one case does not leak into the
  // next.
  void Fill(const char* name) {
    Type(1013, name);
    Type(1006, "rb");
    Type(1005, "日内");
    Type(1007, "趋势");
    Type(1008, "出租");
    Type(1015, "100");
    Type(1017, "200");
    Type(1014, "均线交叉");
  }
  void Publish() { QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(1018)), Qt::LeftButton); }
  // Gives the newest box, or an empty string before the first one. Boxes are not cleared between
  // steps, so a click that shows none leaves the previous text here.
  std::string LastBox() const { return answers->messageBoxes.empty() ? "" : answers->messageBoxes.back().text; }
};

TEST(Publishing, TheDialogGatesChecksAndConfirms) {
  Publisher p;
  EXPECT_EQ(p.dlg->windowTitle().toStdString(), "编辑策略商品信息");
  auto* holding = static_cast<QComboBox*>(p.dlg->Control(1005));
  ASSERT_EQ(holding->count(), 2);
  EXPECT_EQ(holding->itemText(1).toStdString(), "隔夜");
  EXPECT_EQ(static_cast<QComboBox*>(p.dlg->Control(1007))->count(), 6);
  EXPECT_EQ(static_cast<QComboBox*>(p.dlg->Control(1008))->itemText(0).toStdString(), "出租");
  // The lists are filled but nothing is preselected: -1 is Qt's index for no current item.
  EXPECT_EQ(holding->currentIndex(), -1);
  EXPECT_NE(static_cast<QPlainTextEdit*>(p.dlg->Control(1016))->toPlainText().toStdString().find("400-000-0000举报。"),
            std::string::npos);

  // 发布到官网 only while the agreement is ticked.
  auto* agree = static_cast<QCheckBox*>(p.dlg->Control(1011));
  EXPECT_FALSE(p.dlg->Control(1018)->isEnabled());
  agree->click();
  EXPECT_TRUE(p.dlg->Control(1018)->isEnabled());
  agree->click();
  EXPECT_FALSE(p.dlg->Control(1018)->isEnabled());
  // Called directly because a disabled button ignores mouse clicks; this reaches the handler's own
  // check of the agreement.
  p.dlg->OnPublishToSite();
  EXPECT_EQ(p.LastBox(), "您尚未同意策略协议!");
  // The third click leaves the box ticked, which the clicks on the publish button below need.
  agree->click();

  // Refused before anything is written.
  p.Fill("../x");
  p.Publish();
  EXPECT_NE(p.LastBox().find("名称"), std::string::npos) << p.LastBox();
  p.Fill("MaCross");
  p.Type(1014, "a|b");
  p.Publish();
  EXPECT_EQ(p.LastBox(), "策略详细描述不能包含字符“|”");
  // Restores the description that held "a|b", so the price is the one bad field left.
  p.Fill("MaCross");
  p.Type(1015, "abc");
  p.Publish();
  EXPECT_EQ(p.LastBox(), "优惠价须为数字");
  EXPECT_FALSE(p.install.exists("system/temp"));
  p.built = false;
  // With the price valid again, the unbuilt strategy is what stops this attempt.
  p.Fill("MaCross");
  p.Publish();
  EXPECT_EQ(p.LastBox(), "请先编译后再导出！");
  EXPECT_TRUE(p.uploads.empty());

  // The server down: the failure, the dialog stays for another try.
  p.built = true;
  p.serverUp = false;
  p.Publish();
  EXPECT_EQ(p.LastBox(), "策略发布失败。");
  // A failed upload ends the attempt before any confirmation is asked for.
  EXPECT_TRUE(p.questions.empty());
  EXPECT_TRUE(p.dlg->isVisible());
  // "OK" is no confirmation.
  p.serverUp = true;
  p.answer = "OK";
  p.Publish();
  EXPECT_EQ(p.LastBox(), "策略发布失败。");
  // One entry from the attempt with the server down and one from the "OK" answer; the refused
  // attempts added none.
  ASSERT_EQ(p.uploads.size(), 2u);
  // rfind with position 0 matches at the start alone. The data begins with the typed name and the
  // value of field 1006, here MaCross and rb, while u1 comes from the services' userId.
  EXPECT_EQ(p.uploads[1].rfind("/CL/CLUpdateFile.ashx?appKey=md5|u1|pwd|0|user&data=MaCross|rb|", 0), 0u);
  EXPECT_NE(p.uploads[1].find(" MaCross.cz"), std::string::npos);
  EXPECT_EQ(p.questions.back(), "/UpFile/UpdateReturn.ashx?appKey=u1|user");
  EXPECT_EQ(p.install.read("formula/MaCross.json"), R"({"strCode":"MaCross"})" "\n");
  p.dlg->resize(p.dlg->size());
  suitetest::SaveScreenshotIn("scorecard", "publish_dialog", *p.dlg);
  p.answer = "ok";
  // The fields still hold the values of the last Fill, since the failed attempts kept the dialog
  // open; the changed answer alone turns the result into success.
  p.Publish();
  EXPECT_EQ(p.LastBox(), "策略发布成功。");
  EXPECT_FALSE(p.dlg->isVisible());
  EXPECT_TRUE(p.install.exists("system/temp/MaCross.cz"));
}

// The pickers are the dialog library's, opened by its path in the program
// folder: a missing library and one without the strategy picker are told.
TEST(Publishing, ThePickersGoThroughTheDialogLibrary) {
  suitetest::TempInstallDir install;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  const CDlgPolicyPubEditor::Services s = Scorecard_PublishServices("u1");
  EXPECT_FALSE(s.pickStrategy(nullptr));
  // The services object was made before this copy, yet the second call gets past loading, so the
  // library is looked up when a picker is called.
  std::filesystem::copy_file(DIALOGKIT_STUB, install / "dialogkit.so");
  EXPECT_FALSE(s.pickStrategy(nullptr));
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[0].text, "dialogkit.so 加载失败");
  EXPECT_EQ(answers->messageBoxes[1].text, "获取 dialogkit.so 导出函数失败");
}

}  // namespace
