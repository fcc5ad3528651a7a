// The editor's named events (the program's one UiEventRegistry, see
// foundation/ui_events.h): windows that hold no pointer to each other call
// each other by name, synchronously, on the window thread.
//
//   "show_script_info"    the code view's menu      -> the main frame shows the strategy information
//   "update_script_info"  a strategy tab activated  -> the main frame refreshes it
//   "show_func_helper"    the function finder       -> the main frame shows the function help
//   "update_user_func"    the snippet window        -> the function finder refreshes its user code
//
// A window subscribes with EditorEvent_Subscribe: its handlers go when the
// window is destroyed, so a raise never reaches a window that is gone.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kEventShowScriptInfo = "show_script_info";
inline constexpr const char* kEventUpdateScriptInfo = "update_script_info";
inline constexpr const char* kEventShowFuncHelper = "show_func_helper";
inline constexpr const char* kEventUpdateUserFunc = "update_user_func";

// Subscribes the handler for `window`, after the event's earlier handlers;
// the window's handlers are removed when it is destroyed.
void EditorEvent_Subscribe(QObject* window, const std::string& name, std::function<void()> handler);
void EditorEvent_Subscribe(QObject* window, const std::string& name,
                           std::function<void(std::vector<std::string>&)> handler);
