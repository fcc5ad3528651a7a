// Prompts answered by a test, and refused offscreen when nobody answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTranslator>

#include <memory>

#include "ui/prompt.h"

// Installs an answerer with preset replies for one scope, puts each kind of prompt to it, and
// checks both what the prompts return and what the answerer recorded. The installed answerer is
// process-wide state: the first test ends by confirming none is left, and the second depends on
// that to see an unanswered prompt end the process. The last test needs no answerer, since it
// reads button texts from a message box it never shows.
TEST(Prompt, AnswererAnswersAndKeepsTheQuestions) {
  auto answers = std::make_shared<RecordingAnswerer>();
  answers->messageBoxAnswer = IDYES;
  answers->fileAnswer = "/tmp/a.qrx";
  {
    ScopedPromptAnswerer scope(answers);
    EXPECT_EQ(Prompt_MessageBox(nullptr, "确定删除？", "温馨提示", MB_YESNO | MB_ICONQUESTION), IDYES);
    // No colour answer was set, so the result is empty, yet the question is still recorded and
    // checked after the scope.
    EXPECT_EQ(Prompt_ChooseColor(nullptr, gdi::RGB(1, 2, 3)), std::nullopt) << "choosers cancel unless answered";
    FileRequest request;
    request.title = "打开策略";
    request.filter = "策略文件 (*.qrx)";
    EXPECT_EQ(Prompt_ChooseFile(nullptr, request), "/tmp/a.qrx");
    FontChoice initial{gdi::Font::Point(100, "宋体"), gdi::RGB(9, 9, 9)};
    answers->fontAnswer = FontChoice{gdi::Font::Point(120, "微软雅黑"), gdi::RGB(255, 0, 0)};
    EXPECT_EQ(Prompt_ChooseFont(nullptr, initial)->font.face, "微软雅黑");
    ASSERT_EQ(answers->fontRequests.size(), 1u);
    EXPECT_EQ(answers->fontRequests[0].font, initial.font);
  }
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "确定删除？");
  EXPECT_EQ(answers->messageBoxes[0].caption, "温馨提示");
  EXPECT_EQ(answers->messageBoxes[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(answers->colorRequests, std::vector<gdi::COLORREF>{gdi::RGB(1, 2, 3)});
  EXPECT_EQ(answers->fileRequests.at(0).title, "打开策略");
  // The scope ended: nobody answers any more.
  EXPECT_EQ(Prompt_SetAnswerer(nullptr), nullptr);
}

TEST(Prompt, UnansweredPromptFailsInsteadOfBlocking) {
  // The threadsafe style runs the death test in a freshly started process instead of continuing
  // from a bare fork, which matters when Qt may have threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(Prompt_MessageBox(nullptr, "没有人回答", "温馨提示"), "unanswered prompt.*没有人回答");
}

// With Qt's Chinese texts installed, a message box's standard buttons read
// as the terminal's own words.
TEST(Prompt, StandardButtonsReadChineseOnceQtsTextsAreInstalled) {
  // Keep this pointer alive while the box is in use: a destroyed QTranslator removes itself from
  // the application and its texts go with it.
  const std::unique_ptr<QTranslator> texts = Prompt_InstallQtChineseTexts();
  ASSERT_NE(texts, nullptr) << "qt6-translations-l10n is not installed";
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text().toStdString(), "确定");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "取消");
  // The text may carry a mnemonic: "是(&Y)" becomes "是(Y)" once the ampersand is removed, and the
  // first three bytes are the single UTF-8 character "是".
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&').toStdString().substr(0, 3), "是");
}
