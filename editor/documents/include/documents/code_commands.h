// The code view's editing commands over a CodeBuffer: line comments, block
// comments and their removal, formatting, inserted code blocks, completion
// templates and the paste of a copied or cut line. Each is one undo action
// (the comment removal one a pair). Window thread of the buffer's view.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "documents/code_buffer.h"
#include "documents/typing_assist.h"

// 行注释/删除行注释: each line of the selection (a last line the selection
// ends at column 0 of excepted, blank lines skipped) loses its "// " or "//"
// after its indentation, or gets "// " there; the selection follows its text.
void CodeView_ToggleLineComment(CodeBuffer& buffer);
// 块注释: "/* " before the selection and " */" after it (no selection: the
// caret's line from its indentation to its end); the text between stays selected.
void CodeView_BlockComment(CodeBuffer& buffer);
// 删除块注释: removes the comment pairs around the selection's start, then
// around its end, then the first inside it, until none is left (nested
// pairs inner first); the number of pairs removed.
int CodeView_RemoveBlockComment(CodeBuffer& buffer);
// 格式化代码: with a selection its text formatted and its lines indented by
// the nearest non-blank line above; without one the whole text formatted
// and the caret at the end of its line number.
void CodeView_FormatCode(CodeBuffer& buffer);
// A code block another window hands the view: on a blank line it replaces
// the line's blanks and each of its lines gets the previous line's
// indentation added; elsewhere it goes in at the caret as it is. The caret
// ends after it.
void CodeView_InsertCodeBlock(CodeBuffer& buffer, const std::string& text);
// The chosen completion word on the caret's line replaced by its template of
// `model`, each "<r>" a line break followed by the word's column in blanks.
// A word not on the line closes the list; a word without a template leaves
// everything. True when expanded.
bool CodeView_ExpandTemplate(CodeBuffer& buffer, const std::string& word, const std::map<std::string, std::string>& model);
// Paste: after a line copy or cut (`shared`) the line goes above a caret
// line that holds text, with that line's indentation (4 on line 0), or onto
// a blank line with the indentation of the line above; the caret at its
// end. Otherwise a plain paste. `paste` pastes the clipboard at the caret.
void CodeView_Paste(CodeBuffer& buffer, const CodeViewShared& shared, const std::function<void()>& paste);
// The line's text is blanks, tabs and line ends only.
bool CodeView_IsBlankLine(const CodeBuffer& buffer, int line);
