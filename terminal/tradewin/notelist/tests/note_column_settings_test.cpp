// The note list's column settings files: what is read, what a layout takes
// from them and what is written back.
#include "note_list_fixture.h"


TEST_F(NoteList, SavedWidthsAndHiddenColumns) {
  install.write("w.json", R"({"委托单":"-1/0/80","条件单":"","持仓明细":"-1/-1/-1/-1/-1/90/1/2/3","bIsReset1":true})");
  install.write("h.json", R"({"委托单":"1/0/0/1","持仓明细":"0/1"})");
  NoteColumnSettings s = Settings();
  s.Load();
  EXPECT_TRUE(s.WidthsReset());
  // "-1/0/80": column 0 measured, column 1 zero, column 2 eighty; the
  // hidden flag 1 of column 0 does nothing, that of column 3 hides it.
  EXPECT_EQ(s.Apply("委托单", {50, 60, 70, 40, 44}), (std::vector<int>{50, 0, 80, 0, 44}));
  EXPECT_EQ(s.Widths("委托单"), (std::vector<int>{-1, 0, 80, -1, -1}));  // extended with -1
  // "" saves nothing: every width is measured.
  EXPECT_EQ(s.Apply("条件单", {31, 32}), (std::vector<int>{31, 32}));
  // A longer saved list is kept whole.
  EXPECT_EQ(s.Apply("持仓明细", {30, 30, 30}), (std::vector<int>{30, 0, 30}));
  EXPECT_EQ(s.Widths("持仓明细").size(), 9u);
  // "期权持仓" has no member: laid out, then forgotten.
  s.Apply("期权持仓", {30, 30});
  s.ColumnResized("期权持仓", 1, 99);
  ASSERT_TRUE(s.Save());
  const Json::Value w = Read("w.json");
  EXPECT_EQ(w["委托单"].asString(), "-1/0/80/-1/-1");
  EXPECT_EQ(w["条件单"].asString(), "-1/-1");
  EXPECT_EQ(w["持仓明细"].asString(), "-1/-1/-1/-1/-1/90/1/2/3");
  EXPECT_EQ(w["策略运行"].asString(), "");
  EXPECT_TRUE(w["bIsReset1"].asBool());
  EXPECT_FALSE(w.isMember("期权持仓"));
  const Json::Value h = Read("h.json");
  EXPECT_EQ(h["委托单"].asString(), "1/0/0/1");  // hidden flags are not extended
  EXPECT_FALSE(h.isMember("bIsReset1"));
  EXPECT_FALSE(h.isMember("期权持仓"));
  NoteColumnSettings again = Settings();
  again.Load();
  EXPECT_TRUE(again.Widths("期权持仓").empty());
}

TEST_F(NoteList, SettingsWithoutTheResetFlagAreIgnoredOnce) {
  for (const char* flag : {"", R"(,"bIsReset1":false)", R"(,"bIsReset1":"true")"}) {
    install.write("w.json", std::string(R"({"委托单":"-1/200")") + flag + "}");
    install.write("h.json", R"({"委托单":"0/1"})");
    NoteColumnSettings s = Settings();
    s.Load();
    EXPECT_EQ(s.Apply("委托单", {40, 50}), (std::vector<int>{40, 50})) << flag;
    s.ColumnResized("委托单", 1, 120);  // this run's width, written at once
    const Json::Value w = Read("w.json");
    EXPECT_EQ(w["委托单"].asString(), "-1/120") << flag;
    EXPECT_TRUE(w["bIsReset1"].asBool()) << flag;
    EXPECT_EQ(Read("h.json")["委托单"].asString(), "") << flag;
    NoteColumnSettings next = Settings();
    next.Load();
    EXPECT_EQ(next.Apply("委托单", {40, 50}), (std::vector<int>{40, 120})) << flag;
  }
}

TEST_F(NoteList, ResizeAndHideWriteAtOnce) {
  NoteColumnSettings s = Settings();
  s.Load();  // no files: nothing saved
  EXPECT_FALSE(install.exists("w.json"));
  s.Apply("委托单", {30, 30, 30});
  s.ColumnResized("委托单", 2, 140);
  EXPECT_EQ(Read("w.json")["委托单"].asString(), "-1/-1/140");
  // Past the end of the saved list: -1 is appended.
  s.ColumnResized("委托单", 7, 300);
  EXPECT_EQ(Read("w.json")["委托单"].asString(), "-1/-1/140/-1");
  s.ToggleHidden("委托单", 2);
  EXPECT_EQ(Read("h.json")["委托单"].asString(), "0/0/1");
  EXPECT_EQ(s.Apply("委托单", {30, 30, 30}), (std::vector<int>{30, 30, 0}));
  s.ToggleHidden("委托单", 2);
  EXPECT_EQ(Read("h.json")["委托单"].asString(), "0/0/0");
  s.ToggleHidden("委托单", 0);
  EXPECT_EQ(s.Apply("委托单", {30, 30, 30}), (std::vector<int>{30, 30, 140}));  // column 0 never hidden
}

TEST_F(NoteList, BadSettingsAreLoggedAndKeepTheirPlaces) {
  install.write("w.json", R"({"委托单":"-1/abc/80","条件单":12,"bIsReset1":true})");
  NoteColumnSettings s = Settings();
  s.Load();
  EXPECT_EQ(s.Apply("委托单", {30, 31, 32}), (std::vector<int>{30, 31, 80}));
  EXPECT_EQ(s.Apply("条件单", {30}), (std::vector<int>{30}));
  install.write("w.json", "{not json");
  NoteColumnSettings broken = Settings();
  broken.Load();
  EXPECT_TRUE(broken.Widths("委托单").empty());
}
