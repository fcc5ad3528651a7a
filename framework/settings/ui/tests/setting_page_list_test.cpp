// The settings centre's page table: each page made once, one page shown.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/ui/setting_page_list.h"

namespace {

// A page that records what the list does with it.
struct Tally {
  int made = 0;
  int destroyed = 0;
};
// Counts its making and its end in a Tally held by reference, so the numbers can be read after the
// page is gone. The Tally must outlive the page; each test therefore declares it before the list,
// as locals are destroyed in reverse order.
class FakePage : public SettingPage {
 public:
  explicit FakePage(Tally& tally) : m_tally(tally) { ++m_tally.made; }
  ~FakePage() override { ++m_tally.destroyed; }
  void SetVisible(bool visible) override { m_visible = visible; }
  bool IsVisible() const override { return m_visible; }

 private:
  Tally& m_tally;
  // Starts visible, so a page found hidden was hidden by the list.
  bool m_visible = true;
};

// Nothing is made here. The count rises only when the list calls the factory, which lets the tests
// tell registering from selecting.
SettingPageList::Factory MakeFake(Tally& tally) {
  return [&tally] { return std::make_unique<FakePage>(tally); };
}

}  // namespace

TEST(SettingPageList, TheTableHoldsTheTwelvePageClassesInOrder) {
  EXPECT_EQ(SettingPageList::BuiltInNames(),
            (std::vector<std::string>{"CDlgSettingQuotations", "CDlgSettingCapitalPWDModify", "CLikeSetDlg",
                                      "CCapitalManageDlg", "CTransferDlg", "CDlgNetWorkStat", "CQRXModifyPwDlg",
                                      "CDlgSendErrInfo", "CDlgSendEmail", "CDlgClearHisData", "CDlgAboutSystem",
                                      "CDlgrevertool2"}));
}

TEST(SettingPageList, TheSamePageSelectedTwiceIsMadeOnce) {
  Tally tally;
  SettingPageList list;
  ASSERT_TRUE(list.Register("CLikeSetDlg", MakeFake(tally)));
  // Select returns true only when it has just made the page; the second call finds the page there
  // and returns false.
  EXPECT_TRUE(list.Select("CLikeSetDlg"));
  SettingPage* first = list.Find("CLikeSetDlg");
  EXPECT_FALSE(list.Select("CLikeSetDlg"));
  EXPECT_EQ(tally.made, 1);
  EXPECT_EQ(list.Find("CLikeSetDlg"), first);
}

TEST(SettingPageList, NamesOutsideTheTableOrWithoutAPageMakeNothing) {
  Tally tally;
  SettingPageList list;
  // Register refuses a name that isn't in the built-in table, so its factory can never run.
  EXPECT_FALSE(list.Register("CNoSuchPage", MakeFake(tally)));
  for (const char* name : {"CNoSuchPage", "", "CTransferDlg" /* no factory yet */}) {
    EXPECT_FALSE(list.Select(name)) << name;
    EXPECT_EQ(list.Find(name), nullptr) << name;
  }
  // A factory that cannot make its page.
  list.Register("CDlgNetWorkStat", [] { return std::unique_ptr<SettingPage>(); });
  // A factory returning null counts as a failure, and no empty entry is left for Find to return.
  EXPECT_FALSE(list.Select("CDlgNetWorkStat"));
  EXPECT_EQ(list.Find("CDlgNetWorkStat"), nullptr);
  EXPECT_EQ(tally.made, 0);
}

TEST(SettingPageList, ShowOnlyShowsThatPageAndHidesTheOthers) {
  Tally tally;
  SettingPageList list;
  const std::vector<std::string> names = {"CDlgAboutSystem", "CLikeSetDlg", "CDlgSendEmail"};
  for (const std::string& name : names) {
    list.Register(name, MakeFake(tally));
    list.Select(name);
  }
  list.ShowOnly("CLikeSetDlg");
  // All three pages were made visible, so the two hidden ones show that ShowOnly hides as well as
  // shows.
  for (const std::string& name : names) EXPECT_EQ(list.Find(name)->IsVisible(), name == "CLikeSetDlg") << name;

  // A name whose page was never made hides every made page.
  list.ShowOnly("CTransferDlg");
  for (const std::string& name : names) EXPECT_FALSE(list.Find(name)->IsVisible()) << name;
}

TEST(SettingPageList, ClearDestroysEveryPageAndForgetsTheNames) {
  Tally tally;
  {
    SettingPageList list;
    list.Register("CDlgAboutSystem", MakeFake(tally));
    list.Register("CLikeSetDlg", MakeFake(tally));
    list.Select("CDlgAboutSystem");
    list.Select("CLikeSetDlg");
    // Clear drops the factories together with the pages. CLikeSetDlg was registered before, yet
    // selecting it afterwards makes nothing until it is registered again.
    list.Clear();
    EXPECT_EQ(tally.destroyed, 2);
    EXPECT_FALSE(list.Select("CLikeSetDlg"));
    EXPECT_EQ(list.Find("CLikeSetDlg"), nullptr);
    EXPECT_EQ(tally.made, 2);
  }
  // The list's destructor has run by now; a count above 2 would mean that it destroyed the cleared
  // pages again.
  EXPECT_EQ(tally.destroyed, 2);  // nothing destroyed twice
  // The list's end destroys what it still holds.
  {
    SettingPageList list;
    list.Register("CDlgSendEmail", MakeFake(tally));
    list.Select("CDlgSendEmail");
  }
  // Two pages from Clear and one from the end of the second list.
  EXPECT_EQ(tally.destroyed, 3);
}
