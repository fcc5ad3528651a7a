// The settings centre's decisions without a window: the items, the guarded
// items, which page shows, the caption, what OK saves, the two links.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/ui/settings_tree.h"

namespace {

// A page with no window, which counts its saves and carries a number that a test can set. It
// starts visible, so Shown lists it until something hides it.
class FakePage : public SettingPage {
 public:
  void SetVisible(bool visible) override { m_visible = visible; }
  bool IsVisible() const override { return m_visible; }
  void Save() override { ++saves; }
  int saves = 0;
  int edits = 0;  // stands for the state a user gives a page

 private:
  bool m_visible = true;
};

// A centre over fake pages, recording its messages and opened addresses.
struct Harness {
  // The list is declared before the centre that works on it, so the centre is destroyed first. The
  // factories and hooks capture this object's address, so a Harness must stay where it was built
  // and not be copied or moved.
  SettingPageList pages;
  bool realLogin = false;
  std::vector<std::pair<std::string, std::string>> messages;
  std::vector<std::string> opened;
  std::string businessHost = "10.1.2.3";
  std::map<std::string, int> made;
  std::unique_ptr<SettingsCentre> centre;

  // The pages of `names` can be made; the others are not registered.
  void Make(const std::vector<std::string>& names, const std::string& statement = "https://statement.example/") {
    for (const std::string& name : names) {
      // The name is captured by value because the loop's reference is gone when the factory runs.
      // Counting by name shows whether a page was built a second time.
      pages.Register(name, [this, name] {
        ++made[name];
        return std::make_unique<FakePage>();
      });
    }
    SettingsCentre::Hooks hooks;
    // Read at each call, so a test may change realLogin after Make and the next click sees it.
    hooks.isRealLogin = [this] { return realLogin; };
    hooks.message = [this](const std::string& text, const std::string& caption) {
      messages.emplace_back(text, caption);
    };
    hooks.openUrl = [this](const std::string& address) {
      opened.push_back(address);
      return 42;
    };
    hooks.businessHost = [this] { return businessHost; };
    // Unlike the host, which is asked for through a hook, this address is handed over once.
    // Another address needs another call of Make, which replaces the centre.
    hooks.statementAddress = statement;
    centre = std::make_unique<SettingsCentre>(std::move(hooks), pages);
  }
  // The cast holds because Make registers only FakePage factories. The result is null until the
  // page has been made, so a test must click the item before using it.
  FakePage* Page(const std::string& name) { return static_cast<FakePage*>(pages.Find(name)); }
  // The names of the made pages that show.
  std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    // Names come out in the order of the built-in table, not in the order of the clicks.
    for (const std::string& name : SettingPageList::BuiltInNames()) {
      if (pages.Find(name) && pages.Find(name)->IsVisible()) shown.push_back(name);
    }
    return shown;
  }
};

// The ten pages that tree items lead to. CDlgSettingQuotations and CCapitalManageDlg are in the
// page table too, but no item maps to them.
const std::vector<std::string> kAllPages = {"CDlgAboutSystem", "CTransferDlg",   "CDlgSettingCapitalPWDModify",
                                            "CLikeSetDlg",     "CQRXModifyPwDlg", "CDlgNetWorkStat",
                                            "CDlgSendErrInfo", "CDlgSendEmail",  "CDlgrevertool2",
                                            "CDlgClearHisData"};

}  // namespace

TEST(SettingsTree, TheItemsStandInTreeOrderAndHelpOnlyWithTheRegisterButton) {
  // Each inner list is one top-level item followed by its children; 银期管理 is the only one that has
  // any.
  const std::vector<std::vector<std::string>> withHelp = {
      {"关于"},     {"银期管理", "期银转账", "密码修改"}, {"中国保证金监控中心账单查询"},
      {"声音设置"}, {"密码"},     {"网络状态"},          {"发送报告"},
      {"邮件监控"}, {"回滚版本"}, {"历史数据清理"},      {"帮助"}};
  EXPECT_EQ(SettingsTree::ItemLists(true), withHelp);
  const auto without = SettingsTree::ItemLists(false);
  EXPECT_EQ(without.size(), 10u);
  // Help is the last item, so dropping it must leave the other ten unchanged and in the same
  // order.
  EXPECT_EQ(std::vector(withHelp.begin(), withHelp.end() - 1), without);

  // The group 银期管理 has no entry, since clicking it does nothing. The values bzj and help are no
  // page names; they mark the two items that open an address. The map takes no flag, so help is in
  // it even when the tree leaves it out.
  const std::map<std::string, std::string> pairs = {
      {"关于", "CDlgAboutSystem"},      {"期银转账", "CTransferDlg"},
      {"密码修改", "CDlgSettingCapitalPWDModify"}, {"中国保证金监控中心账单查询", "bzj"},
      {"声音设置", "CLikeSetDlg"},      {"密码", "CQRXModifyPwDlg"},
      {"网络状态", "CDlgNetWorkStat"},  {"发送报告", "CDlgSendErrInfo"},
      {"邮件监控", "CDlgSendEmail"},    {"回滚版本", "CDlgrevertool2"},
      {"历史数据清理", "CDlgClearHisData"}, {"帮助", "help"}};
  EXPECT_EQ(SettingsTree::ItemMap(), pairs);
}

TEST(SettingsCentre, StartShowsAboutWithItsCaptionAndOkWithoutASelectionDoesNothing) {
  Harness h;
  h.Make(kAllPages);
  EXPECT_EQ(h.centre->Caption(), "设置");
  h.centre->Start();
  EXPECT_EQ(h.centre->Caption(), "关于");
  EXPECT_EQ(h.Shown(), std::vector<std::string>{"CDlgAboutSystem"});
  // The result tells whether there was a selection to act on; it doesn't say that something was
  // saved, as 关于 also gives true.
  EXPECT_FALSE(h.centre->Ok(std::nullopt));
  EXPECT_TRUE(h.centre->Ok(std::string("关于")));
}

TEST(SettingsCentre, ClicksShowTheItemsPageOrDoNothing) {
  struct Case {
    const char* item;
    bool realLogin;
    std::vector<std::string> shown;  // after the click (关于 showed before)
    const char* caption;
    // True where the click must bring up the login message and leave both page and caption as they
    // were.
    bool refused;
  };
  // The two transfer items appear with and without a broker login, so the login alone decides
  // between refusal and page. An unknown item, like the group, changes nothing and shows no
  // message.
  const Case cases[] = {
      {"银期管理", false, {"CDlgAboutSystem"}, "关于", false},  // a group: nothing
      {"期银转账", false, {"CDlgAboutSystem"}, "关于", true},
      {"密码修改", false, {"CDlgAboutSystem"}, "关于", true},
      {"期银转账", true, {"CTransferDlg"}, "期银转账", false},
      {"密码修改", true, {"CDlgSettingCapitalPWDModify"}, "密码修改", false},
      {"密码", false, {"CQRXModifyPwDlg"}, "密码", false},  // the login password needs no broker login
      {"声音设置", false, {"CLikeSetDlg"}, "声音设置", false},
      {"历史数据清理", false, {"CDlgClearHisData"}, "历史数据清理", false},
      {"没有的项", false, {"CDlgAboutSystem"}, "关于", false},
  };
  for (const Case& c : cases) {
    // A new harness for each case, so no page or message is left over from the case before.
    Harness h;
    h.Make(kAllPages);
    h.realLogin = c.realLogin;
    h.centre->Start();
    h.centre->Click(c.item);
    EXPECT_EQ(h.Shown(), c.shown) << c.item;
    EXPECT_EQ(h.centre->Caption(), c.caption) << c.item;
    if (c.refused) {
      EXPECT_EQ(h.messages, (std::vector<std::pair<std::string, std::string>>{{"请先登录实盘！", "温馨提示"}}))
          << c.item;
    } else {
      EXPECT_TRUE(h.messages.empty()) << c.item;
    }
    EXPECT_TRUE(h.opened.empty()) << c.item;
  }
}

TEST(SettingsCentre, APageClickedAgainIsTheSamePageWithItsState) {
  Harness h;
  h.Make(kAllPages);
  h.centre->Start();
  h.centre->Click("声音设置");
  // Sets a state that only this object has; a page built anew on the third click would read 0.
  h.Page("CLikeSetDlg")->edits = 3;
  h.centre->Click("网络状态");
  h.centre->Click("声音设置");
  EXPECT_EQ(h.made["CLikeSetDlg"], 1);
  EXPECT_EQ(h.Page("CLikeSetDlg")->edits, 3);
  EXPECT_EQ(h.Shown(), std::vector<std::string>{"CLikeSetDlg"});
}

TEST(SettingsCentre, OkSavesTheSoundPageOnlyWithSoundSelectedAndThePageMade) {
  Harness h;
  h.Make(kAllPages);
  h.centre->Start();
  // Selected with the keyboard only: no click made the page, nothing saves.
  EXPECT_TRUE(h.centre->Ok(std::string("声音设置")));
  // OK must not make the page just to save it, because a page never opened holds no edits.
  EXPECT_EQ(h.pages.Find("CLikeSetDlg"), nullptr);

  h.centre->Click("声音设置");
  h.centre->Click("网络状态");  // edited, then another item
  // The sound page exists by now, but another item is selected, so its edits are not saved. Both
  // conditions have to hold.
  EXPECT_TRUE(h.centre->Ok(std::string("网络状态")));
  EXPECT_EQ(h.Page("CLikeSetDlg")->saves, 0);
  EXPECT_TRUE(h.centre->Ok(std::string("声音设置")));
  EXPECT_EQ(h.Page("CLikeSetDlg")->saves, 1);
  EXPECT_EQ(h.Page("CDlgNetWorkStat")->saves, 0);  // no other page is asked

  // Closing empties the page list, so every page is made anew after it and unsaved edits are lost.
  h.centre->Close();
  for (const std::string& name : kAllPages) EXPECT_EQ(h.pages.Find(name), nullptr) << name;
}

TEST(SettingsCentre, AnItemWhosePageCannotBeMadeShowsNoPageAndTakesTheCaption) {
  Harness h;
  h.Make({"CDlgAboutSystem", "CLikeSetDlg"});  // the maintenance pages are not registered
  h.centre->Start();
  h.centre->Click("声音设置");
  // The centre doesn't fall back to the page shown before: that one is hidden and the caption
  // still moves on to the clicked item.
  h.centre->Click("邮件监控");
  EXPECT_TRUE(h.Shown().empty());
  EXPECT_EQ(h.centre->Caption(), "邮件监控");
  // The sound page is only hidden, so a later click can show it again with its state.
  EXPECT_NE(h.pages.Find("CLikeSetDlg"), nullptr);
}

TEST(SettingsCentre, TheLinksOpenTheirAddressesThroughTheOpener) {
  Harness h;
  h.Make(kAllPages);
  h.centre->Start();
  h.centre->Click("帮助");
  h.centre->Click("中国保证金监控中心账单查询");
  EXPECT_EQ(h.opened, (std::vector<std::string>{"http://10.1.2.3/help/Index.aspx", "https://statement.example/"}));
  EXPECT_EQ(h.centre->Caption(), "关于");  // links change no page
  EXPECT_EQ(h.Shown(), std::vector<std::string>{"CDlgAboutSystem"});
}

TEST(SettingsCentre, AnAddressThatIsNoWebAddressIsNeverOpened) {
  Harness h;
  // A command line, a file address, a bare program name and an empty text: none is an http or
  // https address, so the opener must not be called.
  for (const char* statement : {"/bin/sh -c reboot", "file:///etc/passwd", "calc.exe", ""}) {
    h.opened.clear();
    // Calling Make again on the same harness registers the pages anew and replaces the centre,
    // which then holds the new statement address.
    h.Make(kAllPages, statement);
    h.centre->Click("中国保证金监控中心账单查询");
    EXPECT_TRUE(h.opened.empty()) << statement;
  }
}
