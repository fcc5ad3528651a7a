// Lexer: a hand-written state machine over single bytes.
//
// Start state picks the token class from the first byte: a byte of 0x80 and
// above starts a name that runs up to a delimiter (IsChineseNameEnd), a digit a
// number, a letter or any other unlisted ASCII byte a name, a double quote a
// string; blanks are skipped; "//" and "/*" start comments; the operator table
// gives the one- and two-byte symbols. Names become keyword tokens through the
// keyword table. A look-ahead call (peek 1) returns the next code and puts
// the reading back where it stood, also across line ends.
#include "lexer.h"

#include <utility>
#include <vector>

#include "text.h"
#include "tokens.h"

namespace scriptcc {

namespace {

// The table is built on the first call and shared afterwards. Several spellings can carry one
// code, as 开始, 编写开始 and Begin all give 9. No entry may use the code T_ERROR, because
// LexerKeywordCode returns it for a word it does not find.
const std::vector<std::pair<std::string, int>>& KeywordTable() {
  static const std::vector<std::pair<std::string, int>> table = {
      {"Return", 3}, {"参数声明", 5}, {"Params", 5}, {"策略逻辑变量声明", 6}, {"Vars", 6},
      {"If", 7}, {"Else", 8}, {"开始", 9}, {"编写开始", 9}, {"Begin", 9}, {"结束", 10},
      {"编写结束", 10}, {"End", 10}, {"For", 11}, {"To", 12}, {"DownTo", 13}, {"While", 14},
      {"Break", 15}, {"Continue", 16}, {"True", 17}, {"False", 18}, {"布尔类型", 22}, {"Bool", 22},
      {"布尔引用类型", 23}, {"BoolRef", 23}, {"布尔序列类型", 24}, {"BoolSeries", 24},
      {"数值类型", 25}, {"Numeric", 25}, {"数值引用类型", 26}, {"NumericRef", 26},
      {"数值序列类型", 27}, {"NumericSeries", 27}, {"字符串类型", 28}, {"String", 28},
      {"字符串引用类型", 29}, {"StringRef", 29}, {"字符串序列类型", 30}, {"StringSeries", 30},
      {"指标类型", 31}, {"Indicator", 31}, {"GlobalNumeric", 32}, {"int", 33}, {"BoolArray", 34},
      {"BoolArrayRef", 35}, {"NumericArray", 36}, {"NumericArrayRef", 37}, {"StringArray", 38},
      {"StringArrayRef", 39}, {"And", 47}, {"Or", 49}, {"Not", 51}, {"Function", 69},
      {"GlobalString", 70}, {"GlobalBool", 71}, {"GlobalNumericArray", 72}};
  return table;
}

// Takes the int from GetNextChar, where bytes of 0x80 and above are negative. The plain range
// tests simply fail for them, whereas the standard isdigit must not be given such values.
bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

int LexerKeywordCode(const std::string& word, bool ignoreCase) {
  for (const auto& [w, code] : KeywordTable())
    if (NameEquals(word, w, ignoreCase)) return code;
  return T_ERROR;
}

bool IsLexerKeyword(const std::string& word, bool ignoreCase) {
  return LexerKeywordCode(word, ignoreCase) != T_ERROR;
}

void Lexer::Reset(const std::string& text) {
  text_ = text;
  Rewind();
}

// line_ starts at 0 because GetNextChar raises it on loading a line, so the first line read is
// number 1. A lineLen_ of 0 makes the first read load a line at once.
void Lexer::Rewind() {
  filePos_ = lineStart_ = lineLen_ = readPos_ = 0;
  line_ = prevLine_ = 0;
  eof_ = false;
  token_.clear();
}

// Bytes come back sign-extended: 0xE4 is returned as -28, which lets GetToken tell the lead byte
// of a non-ASCII name from ASCII and from the end, which is -1.
int Lexer::GetNextChar() {
  if (readPos_ < lineLen_) return static_cast<signed char>(text_[lineStart_ + readPos_++]);
  if (eof_) return -1;
  if (filePos_ >= text_.size()) {
    // The end of the text stays on the last line read.
    eof_ = true;
    return -1;
  }
  prevLine_ = line_;
  ++line_;
  // The newline stays with the line it ends, so "ab\ncd" is cut into pieces of 3 and 2 bytes.
  // GetToken needs that byte to close line comments and to catch unclosed strings.
  const size_t nl = text_.find('\n', filePos_);
  const size_t len = (nl == std::string::npos ? text_.size() : nl + 1) - filePos_;
  lineStart_ = filePos_;
  lineLen_ = len;
  filePos_ += len;
  readPos_ = 1;
  return static_cast<signed char>(text_[lineStart_]);
}

void Lexer::Restore(const Position& p) {
  filePos_ = p.filePos;
  lineStart_ = p.lineStart;
  lineLen_ = p.lineLen;
  readPos_ = p.readPos;
  line_ = p.line;
  prevLine_ = p.prevLine;
  eof_ = p.eof;
}

// At the end no byte was consumed, so nothing is stepped back and the next read gives -1 again.
// Otherwise a successful read leaves readPos_ at 1 or more, even on a fresh line, so one byte can
// be given back after it.
void Lexer::UngetNextChar() {
  if (!eof_ && readPos_ > 0) --readPos_;
}

bool Lexer::SaveByte(int c) {
  if (token_.size() >= kTokenMax) return false;
  token_ += static_cast<char>(c);
  return true;
}

// Each turn of the loop reads one byte, lets the state decide, and saves the byte at the bottom
// unless save was cleared. A state that reads one byte too far gives it back, so the next token
// starts there. With peek 1 the token text and position are restored at the end; another value
// consumes the token.
int Lexer::GetToken(int peek) {
  enum State { kStart, kNumber, kIdent, kString, kLineComment, kBlockComment, kDone };
  std::string kept;
  Position start{};
  if (peek == 1) kept = token_, start = Save();
  token_.clear();
  State state = kStart;
  int code = T_EOF;
  // A look-ahead reports nothing: the token is read for real afterwards.
  const bool report = peek != 1;
  auto next = [&] { return GetNextChar(); };
  auto unget = [&] { UngetNextChar(); };
  // Saves only the first byte of a pair and hands the second back for the common save at the
  // bottom. For "==" the first '=' is stored here and the second there; for "=a" the 'a' is given
  // back and '=' alone is stored.
  auto two = [&](int c, int second, int both, int alone) {
    int n = next();
    if (n == second) {
      SaveByte(c);
      return std::pair<int, int>(both, n);
    }
    unget();
    return std::pair<int, int>(alone, c);
  };

  while (state != kDone) {
    int c = next();
    bool save = true;
    switch (state) {
      case kStart:
        if (c == -1) {
          state = kDone, code = T_EOF, save = false;
        } else if (c < -1) {
          code = T_IDENT;
          // Runs one byte behind the reading: c is saved once n is known to belong to the name,
          // and the last byte is left to the common save. SaveByte's refusal can be ignored, since
          // the length check below sees the full token.
          for (;;) {
            int n = next();
            if (IsChineseNameEnd(static_cast<unsigned char>(n))) {
              unget();
              break;
            }
            SaveByte(c);
            c = n;
          }
          state = kDone;
        } else if (IsAsciiDigit(c)) {
          state = kNumber;
        } else if (IsAsciiLetter(c)) {
          state = kIdent;
        } else if (c == '"') {
          state = kString;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
          save = false;
        } else if (c == '/') {
          save = false;
          int n = next();
          if (n == '/') {
            state = kLineComment;
            while ((n = next()) == '/') {
            }
            // Gives back the byte after the slashes, which may be the newline. If it were
            // swallowed, the next line would be taken as part of the comment.
            unget();
          } else if (n == '*') {
            state = kBlockComment;
          } else {
            unget();
            save = true;
            state = kDone, code = T_SLASH;
          }
        } else {
          std::pair<int, int> r{0, c};
          switch (c) {
            case '+': r.first = T_PLUS; break;
            case '-': r.first = T_MINUS; break;
            case '*': r.first = T_STAR; break;
            case '%': r.first = T_PERCENT; break;
            case '=': r = two(c, '=', T_EQ, T_ASSIGN); break;
            case '&': r = two(c, '&', T_ANDAND, T_ERROR); break;
            case '|': r = two(c, '|', T_OR, T_ERROR); break;
            case '!': r = two(c, '=', T_NE, T_BANG); break;
            case '>': r = two(c, '=', T_GE, T_GT); break;
            case '<': {
              int n = next();
              if (n == '=' || n == '>') {
                SaveByte(c);
                r = {n == '=' ? T_LE : T_NE, n};
              } else {
                unget();
                r = {T_LT, c};
              }
              break;
            }
            case '(': r.first = T_LPAREN; break;
            case ')': r.first = T_RPAREN; break;
            case '{': r.first = T_LBRACE; break;
            case '}': r.first = T_RBRACE; break;
            case '[': r.first = T_LBRACKET; break;
            case ']': r.first = T_RBRACKET; break;
            case ';': r.first = T_SEMI; break;
            case ',': r.first = T_COMMA; break;
            case '.': r.first = T_DOT; break;
            case ':': r.first = T_COLON; break;
            default: break;
          }
          // Zero means the byte is not in the operator table. A lone '&' or '|' has the nonzero
          // code T_ERROR, so it ends the token instead of beginning a name.
          if (r.first != 0) {
            state = kDone, code = r.first;
            c = r.second;
          } else {
            state = kIdent;  // any other byte begins a name
          }
        }
        break;
      case kLineComment:
        save = false;
        if (c == -1) state = kDone, code = T_EOF;
        else if (c == '\n') state = kStart;
        break;
      case kBlockComment:
        save = false;
        if (c == -1) {
          state = kDone, code = T_EOF;
        } else if (c == '*') {
          int n = next();
          if (n == '/') state = kStart;
          else unget();
        }
        break;
      case kNumber:
        if (IsAsciiDigit(c)) break;
        if (c == '.') {
          int n = next();
          // The dot is kept in the token either way: "1.;" reports error 10 with ";" as its
          // subject and still yields the number "1.".
          if (!IsAsciiDigit(n)) {
            std::string subject = n == -1 ? std::string() : std::string(1, static_cast<char>(n));
            if (report) diag_.ReportError(10, line_, subject);
          }
          unget();
          break;
        }
        unget();
        save = false, state = kDone, code = T_NUMBER;
        break;
      case kIdent:
        if (IsAsciiDigit(c) || IsAsciiLetter(c) || c == '_' || c < -1 || c == 0) break;
        if (c != -1) unget();
        save = false, state = kDone, code = T_IDENT;
        break;
      // Both quotes stay in the token. A backslash has no special meaning here, and a string must
      // close on its own line.
      case kString:
        if (c == '"') {
          state = kDone, code = T_STRING;
        } else if (c == '\n' || c == '\r') {
          state = kDone, code = T_ERROR;
        } else if (c == -1) {
          save = false, state = kDone, code = T_ERROR;
        }
        break;
      case kDone:
        break;
    }
    // A full token fails when another byte would be added or when it has just ended. A name begun
    // by a letter therefore holds at most 1023 bytes, because its end is noticed one read later.
    // Text left after the cut is read as further tokens.
    if (token_.size() >= kTokenMax && (save || state == kDone)) {
      if (report) diag_.mode = kReportTooLong;
      state = kDone, code = T_ERROR;
    } else if (save) {
      SaveByte(c);
    }
  }
  // Only names are looked up, so a quoted "If" stays a string.
  if (code == T_IDENT) {
    int kw = LexerKeywordCode(token_, ignoreCase);
    if (kw != T_ERROR) code = kw;
  }
  if (peek == 1) {
    token_ = kept;
    Restore(start);
  }
  return code;
}

}  // namespace scriptcc
