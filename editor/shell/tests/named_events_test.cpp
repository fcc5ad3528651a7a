// The editor's named events over the program's one registry.
#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "editor/shell/editor_events.h"
#include "foundation/ui_events.h"

namespace {

// The registry is shared by the whole program, so it is cleared on both sides of a test. The
// handlers capture the fixture, and one left behind would point to a destroyed object.
class NamedEvents : public ::testing::Test {
 protected:
  void SetUp() override { UiEvent_Clear(); }
  void TearDown() override { UiEvent_Clear(); }
  std::vector<std::string> calls;
};

TEST_F(NamedEvents, AnEventWithoutSubscriberDoesNothing) {
  EXPECT_NO_THROW(UiEvent_Emit(kEventUpdateScriptInfo));
  // The list is passed by reference and handlers may change it; with no subscriber it must come
  // back as it was.
  std::vector<std::string> texts{"a"};
  EXPECT_NO_THROW(UiEvent_Emit(texts, kEventShowScriptInfo));
  EXPECT_EQ(texts, (std::vector<std::string>{"a"}));
}

TEST_F(NamedEvents, SubscriptionsRunInTheirOrderOnceEachPerRaise) {
  UiEvent_Subscribe(kEventUpdateScriptInfo, [this] { calls.push_back("first"); });
  UiEvent_Subscribe(kEventUpdateScriptInfo, [this] { calls.push_back("second"); });
  UiEvent_Subscribe(kEventShowScriptInfo, [this] { calls.push_back("other event"); });
  UiEvent_Emit(kEventUpdateScriptInfo);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  UiEvent_Emit(kEventUpdateScriptInfo);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first", "second"}));
}

TEST_F(NamedEvents, NoArgumentAndListOfTextsHandlersOfOneNameNeverMeet) {
  UiEvent_Subscribe(kEventUpdateUserFunc, [this] { calls.push_back("plain"); });
  // Spelling out the std::function type registers this as a list handler under the same name as
  // the plain one above.
  UiEvent_Subscribe(kEventUpdateUserFunc, std::function<void(std::vector<std::string>&)>(
                                              [this](std::vector<std::string>& texts) {
                                                calls.push_back("list " + std::to_string(texts.size()));
                                                texts.push_back("added");
                                              }));
  // The count covers both kinds of handler, though a raise reaches only the kind that matches its
  // arguments.
  EXPECT_EQ(UiEventRegistry::Instance().Count(kEventUpdateUserFunc), 2u);
  UiEvent_Emit(kEventUpdateUserFunc);
  EXPECT_EQ(calls, (std::vector<std::string>{"plain"}));
  std::vector<std::string> texts{"MA", "EMA"};
  UiEvent_Emit(texts, kEventUpdateUserFunc);
  // The size is noted before the handler appends, so it records 2 while the caller's list comes
  // back with three texts.
  EXPECT_EQ(calls, (std::vector<std::string>{"plain", "list 2"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"MA", "EMA", "added"}));
}

TEST_F(NamedEvents, AHandlerWhoseWindowWasDestroyedIsNotReached) {
  auto gone = std::make_unique<QObject>();
  QObject stays;
  EditorEvent_Subscribe(gone.get(), kEventShowFuncHelper, [this] { calls.push_back("gone"); });
  // A second handler of the other kind for the same owner, to show that destroying the owner drops
  // both.
  EditorEvent_Subscribe(gone.get(), kEventShowFuncHelper,
                        std::function<void(std::vector<std::string>&)>(
                            [this](std::vector<std::string>&) { calls.push_back("gone list"); }));
  EditorEvent_Subscribe(&stays, kEventShowFuncHelper, [this] { calls.push_back("stays"); });
  UiEvent_Emit(kEventShowFuncHelper);
  // "gone list" is absent because this raise carries no list, not because its owner is gone.
  EXPECT_EQ(calls, (std::vector<std::string>{"gone", "stays"}));
  gone.reset();
  calls.clear();
  UiEvent_Emit(kEventShowFuncHelper);
  std::vector<std::string> texts;
  // Raised with a list too, since the plain raise alone could not show that the list handler is
  // silent.
  UiEvent_Emit(texts, kEventShowFuncHelper);
  EXPECT_EQ(calls, (std::vector<std::string>{"stays"}));
  // Three handlers were subscribed; one left means the other two were removed from the registry,
  // not merely skipped.
  EXPECT_EQ(UiEventRegistry::Instance().Count(kEventShowFuncHelper), 1u);
}

}  // namespace
