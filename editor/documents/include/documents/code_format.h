// The editor's one code formatter: re-indents formula-language source and
// puts single blanks around its operators. The code view's 格式化代码 and the
// code-template windows call it.
#pragma once

#include <string>

// Formats `input` (UTF-8 formula source) and appends the result to `output`;
// returns 0. Lines split at line feeds (a carriage return stays an ordinary
// character, a NUL ends the input). Blank lines are dropped; "Params", "Vars"
// and "Begin" at a line's start open indentation level 1 and "End" closes
// it; braces indent by four blanks a level; runs of blanks or tabs shrink to
// one; ")", "," and ";" get a blank after them; "==", "&&", "||", "!=",
// "->", ">>", "<<", "<>" and a compound assignment ("+=", "<=", ...), as well
// as "=", "+", "^", "<" and ">" alone, get blanks on both sides. Text after
// "//", inside "/* */", string and character literals and "#" lines is
// copied unchanged ("#" lines get a blank before "<" and a double quote).
// Only ASCII bytes are rules: the bytes of a multi-byte UTF-8 character are
// copied and never count as a brace. Unbalanced braces write no negative
// indentation.
int FormatScriptCode(const std::string& input, std::string& output);
