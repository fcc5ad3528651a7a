/*
 * Carries code text to the active code view inside a window message: one function packs the text,
 * the other unpacks it and hands it to the given callback. The result is 0 for inserted text and
 * -1 for all else.
 */
#include "editor/shell/code_text_message.h"

WindowMessage Shell_InsertCodeTextMessage(std::string text) {
  return WindowMessage(WND_INSERT_CODE_TEXT, 0, {}, std::move(text));
}

std::intptr_t Shell_OnInsertCodeText(const WindowMessage& message,
                                     const std::function<bool(const std::string&)>& insertIntoActiveView) {
  // The message number is tested first, so another message's payload is not looked at.
  const std::string* text = message.message == WND_INSERT_CODE_TEXT ? message.Payload<std::string>() : nullptr;
  if (!text || !insertIntoActiveView) return -1;
  return insertIntoActiveView(*text) ? 0 : -1;
}
