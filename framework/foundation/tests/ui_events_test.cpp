// The UI event registry: lookup by name and signature, order, by-reference
// arguments, removal with the owner and changes made during a raise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ui_events.h"

namespace {

// Besides this, some tests register the addresses of their local variables as owners or capture
// them by reference, so no entry may survive the test that made it.
class UiEvents : public ::testing::Test {
 protected:
  void SetUp() override { UiEvent_Clear(); }
  void TearDown() override { UiEvent_Clear(); }
  std::vector<std::string> calls;
};

TEST_F(UiEvents, AnIntEventReachesOnlyIntHandlersOfItsName) {
  UiEvent_Register(std::function<void(int&)>([this](int& v) { calls.push_back("int " + std::to_string(v)); }),
                   "transparent_change");
  UiEvent_Register(std::function<void()>([this] { calls.push_back("void"); }), "transparent_change");
  UiEvent_Register(std::function<void(bool&)>([this](bool&) { calls.push_back("bool"); }), "transparent_change");
  UiEvent_Register(std::function<void(int&)>([this](int&) { calls.push_back("other name"); }), "change_tab");
  int value = 30;
  // Four handlers are registered, and a handler has to match both the name and the signature. The
  // void and bool& ones share the name but not the type, and the fourth has the type but another
  // name, which leaves "int 30" alone.
  UiEvent_Emit(value, "transparent_change");
  EXPECT_EQ(calls, (std::vector<std::string>{"int 30"}));
  calls.clear();
  UiEvent_Emit("transparent_change");
  EXPECT_EQ(calls, (std::vector<std::string>{"void"}));
}

TEST_F(UiEvents, HandlersRunInRegistrationOrderAndChangeTheCallersValue) {
  UiEvent_Register(std::function<void(int&)>([this](int& v) { calls.push_back("a" + std::to_string(v)); v = 7; }),
                   "change_tab");
  UiEvent_Register(std::function<void(int&)>([this](int& v) { calls.push_back("b" + std::to_string(v)); v *= 3; }),
                   "change_tab");
  int value = 1;
  // Both handlers get a reference to the same int. The first sees 1 and sets 7, the second sees 7
  // and multiplies it by 3, so the caller ends with 21. In the reverse order the result would be
  // 7.
  UiEvent_Emit(value, "change_tab");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b7"}));
  EXPECT_EQ(value, 21);

  std::string text = "x";
  UiEvent_Register(std::function<void(std::string&)>([](std::string& t) { t += "y"; }), "grid_line_dbclick");
  UiEvent_Emit(text, "grid_line_dbclick");
  EXPECT_EQ(text, "xy");

  // A list of texts: the handlers fill the caller's list; a text handler of the name is not reached.
  UiEvent_Register(std::function<void(std::vector<std::string>&)>(
                       [](std::vector<std::string>& list) { list.push_back("Close"); }),
                   "get_system_func");
  UiEvent_Register(std::function<void(std::string&)>([this](std::string&) { calls.push_back("text"); }),
                   "get_system_func");
  std::vector<std::string> names = {"first"};
  UiEvent_Emit(names, "get_system_func");
  EXPECT_EQ(names, (std::vector<std::string>{"first", "Close"}));
  // The vector was not cleared after the int raise, so it still holds that raise's two entries. An
  // added "text" here would mean that the string& handler had been called for a list.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b7"}));
}

TEST_F(UiEvents, AfterEmptyingARaiseDoesNothing) {
  UiEvent_Register(std::function<void()>([this] { calls.push_back("close"); }), "close");
  UiEvent_Clear();
  UiEvent_Emit("close");
  EXPECT_TRUE(calls.empty());
  // Count is checked as well as the silence, because a raise that calls nothing could also leave
  // entries behind.
  EXPECT_EQ(UiEventRegistry::Instance().Count(), 0u);
}

TEST_F(UiEvents, TheHandlersOfADestroyedWindowAreNotReachedAndOthersStay) {
  // The two ints stand in for windows. Their distinct addresses serve as the owner keys, and their
  // values play no part.
  int windowA = 0, windowB = 0;
  UiEvent_Register(std::function<void()>([this] { calls.push_back("A"); }), "close", &windowA);
  UiEvent_Register(std::function<void()>([this] { calls.push_back("B"); }), "close", &windowB);
  UiEvent_Register(std::function<void(bool&)>([this](bool&) { calls.push_back("A topmost"); }), "topmost",
                   &windowA);
  // Removal goes by owner alone and covers names and signatures alike: it takes the void() entry
  // under "close" and the bool& entry under "topmost". B's entry has the same name and type as A's
  // first one but another owner, so it stays.
  UiEvent_Unregister(&windowA);  // window A destroyed
  UiEvent_Emit("close");
  bool on = true;
  UiEvent_Emit(on, "topmost");
  EXPECT_EQ(calls, (std::vector<std::string>{"B"}));
}

TEST_F(UiEvents, AHandlerThatChangesTheRegistryDuringARaiseEndsItSafely) {
  int window = 0;
  // The first handler empties the registry: the second, removed with it, is not called.
  UiEvent_Register(std::function<void()>([this] { calls.push_back("first"); UiEvent_Clear(); }), "close");
  UiEvent_Register(std::function<void()>([this] { calls.push_back("second"); }), "close", &window);
  // The first handler empties the registry while it is itself being called from it. The raise must
  // therefore not rely on its entries staying in place, and must notice that the second one is
  // gone before calling it.
  UiEvent_Emit("close");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();

  // A handler that removes its own window and registers a new handler: the
  // removed one's later entry is skipped, the new one waits for the next raise.
  UiEvent_Register(std::function<void()>([this, &window] {
                     calls.push_back("one");
                     UiEvent_Unregister(&window);
                     UiEvent_Register(std::function<void()>([this] { calls.push_back("new"); }), "min");
                   }),
                   "min");
  UiEvent_Register(std::function<void()>([this] { calls.push_back("window's"); }), "min", &window);
  // During this raise the first handler removes the window's entry, which has not had its turn
  // yet, and appends "new". Neither is called, so the raise yields "one" only.
  UiEvent_Emit("min");
  EXPECT_EQ(calls, (std::vector<std::string>{"one"}));
  calls.clear();
  // The first handler runs again: its removal finds nothing left for the window, and it registers
  // a second "new" entry. That one waits in turn, so "new" appears once here although the registry
  // now holds it twice.
  UiEvent_Emit("min");
  EXPECT_EQ(calls, (std::vector<std::string>{"one", "new"}));
}

// Raises nest like ordinary calls and are not queued. The inner "setting" handler finishes inside
// the first outer handler, so its entry stands before "after", and the outer raise then goes on
// with its remaining handler.
TEST_F(UiEvents, AHandlerRaisingAnotherEventRunsItToTheEndFirst) {
  UiEvent_Register(std::function<void()>([this] { calls.push_back("setting_transparent"); UiEvent_Emit("setting"); }),
                   "setting_transparent");
  UiEvent_Register(std::function<void()>([this] { calls.push_back("after"); }), "setting_transparent");
  UiEvent_Register(std::function<void()>([this] { calls.push_back("setting"); }), "setting");
  UiEvent_Emit("setting_transparent");
  EXPECT_EQ(calls, (std::vector<std::string>{"setting_transparent", "setting", "after"}));
}

}  // namespace
