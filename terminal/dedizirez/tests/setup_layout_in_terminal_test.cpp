// The automatic-trading set-up's windows as a trader sees them at 1366 x 768
// and 1920 x 1080: the set-up with its parameter panel beside it, both inside
// the terminal's window, and the contract picker opened from 选择合约 off the
// panel; no label covered, no field's text cut (screenshots
// build/screenshots/strategy_setup/windows_1366x768.png, windows_1920x1080.png).
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>
#include <QPainter>

#include <sstream>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace {

struct Window {
  QRect rect;  // on the screen
  Json::Value widgets;
};

Window ReadWindow(const std::string& path) {
  Json::Value top;
  std::istringstream in(plat::ReadWholeFile(path).value_or(""));
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &top, &errors)) << path << ": " << errors;
  const Json::Value& w = top["window"];
  return Window{QRect(w["x"].asInt(), w["y"].asInt(), w["width"].asInt(), w["height"].asInt()), top["widgets"]};
}

// Every label, field and button shows its whole text.
void ExpectTextsWhole(const Window& window, const std::string& what) {
  for (const Json::Value& w : window.widgets) {
    const std::string cls = w["class"].asString();
    if (cls != "QLabel" && cls != "QLineEdit" && cls != "QPushButton" && cls != "QRadioButton") continue;
    if (w["text"].asString().empty()) continue;
    EXPECT_LE(w["textWidth"].asInt(), w["width"].asInt())
        << what << ": " << w["name"].asString() << " \"" << w["text"].asString() << "\" is cut off";
  }
}

}  // namespace

TEST(SetupDialogsGui, TheSetUpItsPanelAndThePickerFitTheTerminalApartAtBothScreens) {
  for (const std::string size : {"1366x768", "1920x1080"}) {
    terminaltest::TerminalInstall road;
    suitetest::ScopedEnv env("DEDIZIREZ_SCREEN", size.c_str());
    const std::string dir = road.root.path() + "/";
    std::string steps = road.LoginSteps() +
                        "wait-log 实盘退出处理 60000\n"
                        // On the laptop 智能加载 is folded into the bar's "»".
                        + std::string(size == "1366x768" ? "press noteMoreLeft\nmenu 智能加载\n" : "press noteButton9\n") +
                        "wait-window CAutoTradeDlg\n"
                        "press button8224\n"
                        "wait-window CSelectIndexDlg\n"
                        "double-item indexTree MA买入\n"
                        "wait-text edit8203 MA买入\n"
                        "wait-window CModifyPolicyParam\n"
                        "press button8202\n"
                        "wait-window CSelectContractDlg\n";
    for (const char* name : {"CDedizirezDlg", "CAutoTradeDlg", "CModifyPolicyParam", "CSelectContractDlg"})
      steps += std::string("layout ") + dir + name + ".json " + name + "\nscreenshot " + dir + name + ".png " + name + "\n";
    steps += "press cancel\nclose CAutoTradeDlg\nclose CDedizirezDlg\n";
    const plat::ProgramRun run = road.Run("setuplayout", steps);
    const std::string log = road.Log();
    ASSERT_EQ(run.status, 0) << size << run.err << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    const Window main = ReadWindow(dir + "CDedizirezDlg.json"), setup = ReadWindow(dir + "CAutoTradeDlg.json"),
                 panel = ReadWindow(dir + "CModifyPolicyParam.json"), picker = ReadWindow(dir + "CSelectContractDlg.json");
    // The picture a trader sees: the terminal with the three windows over it.
    QImage shot(main.rect.size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    {
      QPainter p(&shot);
      for (const auto& [name, w] : {std::pair{"CDedizirezDlg", main}, std::pair{"CAutoTradeDlg", setup},
                                    std::pair{"CModifyPolicyParam", panel}, std::pair{"CSelectContractDlg", picker}})
        p.drawImage(w.rect.topLeft() - main.rect.topLeft(), QImage(QString::fromStdString(dir + name + ".png")));
    }
    suitetest::SaveScreenshotIn("strategy_setup", "windows_" + size, shot);
    for (const auto& [name, w] : {std::pair{"set-up", setup}, std::pair{"panel", panel}, std::pair{"picker", picker}})
      EXPECT_TRUE(main.rect.contains(w.rect)) << size << ": the " << name << " leaves the terminal's window";
    // The panel beside the set-up, the picker over neither the panel nor its labels.
    EXPECT_LE(panel.rect.left(), setup.rect.right() + 12) << size;
    EXPECT_GE(panel.rect.left(), setup.rect.right() - 12) << size;
    EXPECT_FALSE(picker.rect.intersects(panel.rect)) << size;
    ExpectTextsWhole(setup, size + " set-up");
    ExpectTextsWhole(panel, size + " panel");
    ExpectTextsWhole(picker, size + " picker");
  }
}
