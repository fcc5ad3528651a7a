// The lexer: cuts a prepared script into tokens, byte by byte, with the line
// number of every token. The script is read from memory a whole line at a
// time, however long the line (a line is one line, and no byte of it is lost
// to a look-ahead).
#pragma once

#include <string>

#include "errors.h"

namespace scriptcc {

// Keyword code of a word (English words in any letter case when ignoreCase is
// set); 2 when the word is no keyword.
int LexerKeywordCode(const std::string& word, bool ignoreCase);
bool IsLexerKeyword(const std::string& word, bool ignoreCase);

class Lexer {
 public:
  static constexpr size_t kTokenMax = 1024;

  explicit Lexer(Diagnostics& diag) : diag_(diag) {}

  // Start reading `text` from its first byte at line 0.
  void Reset(const std::string& text);
  // Rewind the current text.
  void Rewind();

  int GetToken(int peek = 0);
  const std::string& TokenString() const { return token_; }
  int CurrentLine() const { return line_; }
  int PreviousLine() const { return prevLine_; }
  void SetCurrentLine(int line) { line_ = line; }
  bool ignoreCase = true;

  int GetNextChar();
  void UngetNextChar();

 private:
  bool SaveByte(int c);

  // Where the reading stands: a look-ahead puts it back exactly.
  struct Position {
    size_t filePos, lineStart, lineLen, readPos;
    int line, prevLine;
    bool eof;
  };
  Position Save() const { return {filePos_, lineStart_, lineLen_, readPos_, line_, prevLine_, eof_}; }
  void Restore(const Position& p);

  Diagnostics& diag_;
  std::string text_;
  size_t filePos_ = 0;   // next unread byte of text_
  size_t lineStart_ = 0; // start of the current line piece
  size_t lineLen_ = 0;
  size_t readPos_ = 0;
  int line_ = 0;
  int prevLine_ = 0;
  bool eof_ = false;
  std::string token_;
};

}  // namespace scriptcc
