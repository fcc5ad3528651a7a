// The viewing-password dialogs driven as a user does: typing into the hidden
// fields and pressing "确定". Screenshot build/screenshots/editor/password.png.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "editor/shell/password_dlgs.h"
#include "testing/gui_test.h"
#include "type_text.h"
#include "ui/prompt.h"

namespace {

// The count is of whole pieces, not bytes: Repeat("密", 16) gives 16 characters, and a count of
// zero gives an empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class PasswordDialogs : public ::testing::Test {
 protected:
  // The field is cleared first because TypeText only sends keys and removes nothing. Typing 30
  // characters after "new" would otherwise leave 33 and be refused.
  void Type(QLineEdit* edit, const std::string& text) {
    edit->clear();
    TypeText(edit, text);
  }
  // The button's object name depends on the dialog's class: whatever is not a PasswordDlg is
  // searched for the change dialog's button. A missing button ends only this helper, and the test
  // goes on with the failure recorded.
  void PressOk(QDialog& dialog) {
    auto* ok = dialog.findChild<QPushButton*>(dynamic_cast<PasswordDlg*>(&dialog) ? "passwordOkButton"
                                                                                   : "changePasswordOkButton");
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
  }
  // Reading also empties the record, so a call returns just the boxes shown since the last one, as
  // "caption|text".
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : answers->messageBoxes) texts.push_back(box.caption + "|" + box.text);
    answers->messageBoxes.clear();
    return texts;
  }
  // Must stay above the scope, which is built from it: members are initialised in the order they
  // are declared.
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
};

TEST_F(PasswordDialogs, ThePasswordDialogTakesThreeToThirtyCharacters) {
  // Both sides of the two limits: 2 and 31 characters are refused, 3 and 30 accepted.
  const struct {
    std::string typed;
    bool accepted;
  } cases[] = {{"ab", false}, {Repeat("x", 31), false}, {"", false}, {"abc", true}, {Repeat("y", 30), true},
               {"密码好", true}};
  for (const auto& c : cases) {
    PasswordDlg dialog;
    dialog.SetCaptionSuffix("均线");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "密码----均线");
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    Type(dialog.PasswordEdit(), c.typed);
    PressOk(dialog);
    if (c.accepted) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
      EXPECT_FALSE(dialog.isVisible());
      EXPECT_EQ(dialog.GetPassword(), c.typed);
      EXPECT_TRUE(Messages().empty()) << c.typed;
    } else {
      EXPECT_TRUE(dialog.isVisible()) << c.typed;
      EXPECT_EQ(Messages(), std::vector<std::string>{"温馨提示|密码长度必须为3-30位！"}) << c.typed;
    }
  }
  // Without a suffix the caption stays "密码".
  PasswordDlg plain;
  // An empty suffix drops the "----" separator as well.
  plain.SetCaptionSuffix("");
  EXPECT_EQ(plain.windowTitle().toStdString(), "密码");
}

TEST_F(PasswordDialogs, APasswordLongerThanTheContainersThirtyBytesIsRefused) {
  PasswordDlg dialog;
  dialog.show();
  // 16 characters pass the 3 to 30 rule, so it is the 32 bytes that are refused, with a message of
  // its own.
  Type(dialog.PasswordEdit(), Repeat("密", 16));  // 16 characters, 32 bytes of GBK
  PressOk(dialog);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Messages(), std::vector<std::string>{"温馨提示|密码最长长度为30位"});
}

TEST_F(PasswordDialogs, TheChangeDialogClearsWithAnEmptyNewPasswordAndRefusesALongOne) {
  {
    ChangePasswordDlg dialog;
    dialog.SetCaption("修改密码----均线");
    dialog.resize(344, 205);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "修改密码----均线");
    EXPECT_EQ(dialog.OldEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.NewEdit()->echoMode(), QLineEdit::Password);
    Type(dialog.OldEdit(), "old1");
    Type(dialog.NewEdit(), Repeat("n", 31));
    PressOk(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Messages(), std::vector<std::string>{"温馨提示|密码最长长度为30位"});
    // A refusal empties the new password only; the old one stays, so it is not typed again below.
    EXPECT_EQ(dialog.GetNewPassword(), "") << "the refused new password is emptied";
    EXPECT_EQ(dialog.GetOldPassword(), "old1");
    Type(dialog.NewEdit(), "new");
    suitetest::SaveScreenshotIn("editor", "password", dialog);
    Type(dialog.NewEdit(), Repeat("n", 30));
    PressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetNewPassword(), Repeat("n", 30));
  }
  ChangePasswordDlg clearing;
  clearing.show();
  // The new field is left untouched. Empty means clearing the password here, so the dialog accepts
  // it without a message.
  Type(clearing.OldEdit(), "old1");
  PressOk(clearing);
  EXPECT_EQ(clearing.result(), QDialog::Accepted);
  EXPECT_FALSE(clearing.isVisible());
  EXPECT_EQ(clearing.GetNewPassword(), "");
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
