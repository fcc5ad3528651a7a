// Byte-level text helpers of the compiler: name comparison, the word-delimiter
// test shared by the lexer and the whole-word replacement, full-width folding
// and case-free search.
//
// Scripts are UTF-8 inside the compiler. Multi-byte characters are handled as
// runs of bytes of 0x80 and above, which every rule here treats as word
// characters, so a character is never split.
#pragma once

#include <string>

namespace scriptcc {

// True for the bytes that end a name: tab, line feed, carriage return, the ASCII
// punctuation from space to '/', ':' to '@', '[' to '^', '{' to '~', and 0xFF.
bool IsChineseNameEnd(unsigned char byte);

// Equality of two names: byte for byte, or with ASCII letters folded when
// ignoreCase is set (bytes of 0x80 and above compare as they are).
bool NameEquals(const std::string& a, const std::string& b, bool ignoreCase);

// ASCII lower-case copy (other bytes unchanged).
std::string AsciiLower(const std::string& text);

// Full-width forms of the ASCII characters (U+FF01..U+FF5E, the ideographic
// space and full stop, the full-width yen and macron) folded to ASCII.
std::string NormaliseFullWidth(const std::string& script);

// Position of the first case-free (ASCII) occurrence of word at or after pos; -1 when none.
int FindNoCase(const std::string& text, const std::string& word, size_t pos = 0);

// Replaces every whole-word, case-free occurrence of word by replacement.
// Inserted text is never searched again. True when something was replaced.
bool ReplaceWord(std::string& text, const std::string& word, const std::string& replacement);

// Replaces every occurrence of `from` by `to` (plain, case-sensitive).
std::string ReplaceAllText(std::string text, const std::string& from, const std::string& to);

// Replaces, in C++ code text, every occurrence of `from` that starts a name
// (no letter, digit, '_' or byte of 0x80 and above before it) and stands
// outside string and character literals. True when something was replaced.
bool ReplaceInCode(std::string& code, const std::string& from, const std::string& to);

// Tabs turned into blanks.
std::string TabsToBlanks(std::string text);

// Text usable inside a C++ string literal: '"' and '\' escaped, control bytes as \n, \r, \t or octal.
std::string EscapeCppString(const std::string& text);

}  // namespace scriptcc
