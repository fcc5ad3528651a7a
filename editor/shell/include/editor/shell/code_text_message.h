// Message 1144 to the main frame: a text another window (the finder, the
// snippet list) wants inserted into the active code view. The text travels
// in the message as a copy, so the sender may change or drop its own at once
// and a second message never overwrites the first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/window_message.h"

inline constexpr int WND_INSERT_CODE_TEXT = 1144;

WindowMessage Shell_InsertCodeTextMessage(std::string text);

// The frame's handling of message 1144: hands the message's text to
// `insertIntoActiveView`, which answers whether a view took it. 0 when one
// did, -1 when the message holds no text or no view is active.
std::intptr_t Shell_OnInsertCodeText(const WindowMessage& message,
                                     const std::function<bool(const std::string&)>& insertIntoActiveView);
