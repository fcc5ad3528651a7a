// The editor panes' clipboard: a text put on the system clipboard.
#pragma once

#include <string>

// Replaces the clipboard's content with `text` (UTF-8); false when there is
// no clipboard (no application, or one without a display).
bool Clipboard_SetText(const std::string& text);
