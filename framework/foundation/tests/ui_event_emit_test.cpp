// UiEventEmit: firing events without arguments, the lookup by key and the
// typed access to a stored handler.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/ui_events.h"

namespace {

// UiEventRegistry has one shared instance, which outlives the fixture. The handlers capture this
// and write to calls, so TearDown empties the registry before the fixture object and its vector
// are destroyed.
class UiEventEmit : public ::testing::Test {
 protected:
  void SetUp() override { UiEvent_Clear(); }
  void TearDown() override { UiEvent_Clear(); }
  std::vector<std::string> calls;
};

// Registration does not merge duplicates. The same lambda passed twice makes two entries, each
// called at its own place, which is why three handlers are found under the key at the end.
TEST_F(UiEventEmit, AHandlerRegisteredTwiceIsCalledTwiceInOrder) {
  auto first = [this] { calls.push_back("first"); };
  UiEvent_Subscribe("fresh_acc_info_grid", first);
  UiEvent_Subscribe("fresh_acc_info_grid", [this] { calls.push_back("second"); });
  UiEvent_Subscribe("fresh_acc_info_grid", first);
  UiEvent_Emit("fresh_acc_info_grid");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));
  // The key is the name followed by the handler type's run-time name.
  const auto handlers =
      UiEvent_FindHandlers(std::string("fresh_acc_info_grid") + typeid(std::function<void()>).name());
  EXPECT_EQ(handlers.size(), 3u);
}

// The handler's type is part of the key, so an emit without arguments looks up void() handlers and
// passes over the bool& one, although both carry the name "setting".
TEST_F(UiEventEmit, SettingDoesNotCallTheBoolHandlersOfItsName) {
  UiEvent_Register(std::function<void(bool&)>([this](bool&) { calls.push_back("bool"); }), "setting");
  UiEvent_Emit("setting");
  EXPECT_TRUE(calls.empty());
  UiEvent_Subscribe("setting", [this] { calls.push_back("void"); });
  UiEvent_Emit("setting");
  EXPECT_EQ(calls, std::vector<std::string>{"void"});
}

TEST_F(UiEventEmit, AnEventNobodySubscribedDoesNothing) {
  UiEvent_Subscribe("close", [this] { calls.push_back("close"); });
  EXPECT_NO_THROW(UiEvent_Emit("min"));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(UiEvent_FindHandlers(UiEvent_Key<std::function<void()>>("min")).empty());
}

TEST_F(UiEventEmit, ACastToAnotherTypePrintsBothNamesAndThrows) {
  UiEvent_Subscribe("grid_mode", [this] { calls.push_back("grid"); });
  const auto handlers = UiEvent_FindHandlers(UiEvent_Key<std::function<void()>>("grid_mode"));
  // This has to be an ASSERT, since handlers[0] below would read past the end of an empty vector.
  ASSERT_EQ(handlers.size(), 1u);
  // The right type gives the stored handler.
  handlers[0].cast<std::function<void()>>()();
  EXPECT_EQ(calls, std::vector<std::string>{"grid"});

  testing::internal::CaptureStdout();
  bool thrown = false;
  try {
    handlers[0].cast<std::function<void(int&)>>();
  } catch (const std::bad_cast& e) {
    thrown = true;
    EXPECT_STREQ(e.what(), "bad cast");
  }
  // The capture is closed after the catch block, so it ends whether or not the cast throws
  // bad_cast.
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(thrown);
  // The requested type is printed first and the stored type second, closed by one line feed.
  const std::string expected = std::string("can not cast ") + typeid(std::function<void(int&)>).name() + " to " +
                               typeid(std::function<void()>).name() + "\n";
  EXPECT_EQ(out, expected);
}

}  // namespace
