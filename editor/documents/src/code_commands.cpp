// The code view's editing commands (see code_commands.h).
#include "documents/code_commands.h"

#include <algorithm>

#include "documents/code_format.h"
#include "foundation/text.h"

namespace {

// FormatScriptCode ends its lines with a bare "\n", so a buffer that uses another line ending gets
// each one replaced before the text goes back in.
std::string Formatted(const std::string& text, const std::string& eol) {
  std::string out;
  FormatScriptCode(text, out);
  return eol == "\n" ? out : Str_ReplaceAll(out, "\n", eol);
}

// A negative start is raised to 0, because the cast to size_t would turn it into a huge offset and
// the search would find nothing. A missing mark gives -1.
int Find(const std::string& text, const char* mark, int from) {
  if (from < 0) from = 0;
  const std::size_t at = text.find(mark, static_cast<std::size_t>(from));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The last mark that ends at or before `before`.
int FindBack(const std::string& text, const char* mark, int before) {
  // rfind takes the last allowed start, not end, of a match, and both marks are two characters
  // long: with before = 5 the last start is 3, covering 3 and 4. Below 2 no mark fits, and the
  // subtraction would wrap.
  if (before < 2) return -1;
  const std::size_t at = text.rfind(mark, static_cast<std::size_t>(before - 2));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The comment pair around pos: its "/*" and "*/", or false.
bool PairAround(const std::string& text, int pos, int& open, int& close) {
  const int openBefore = FindBack(text, "/*", pos), closeBefore = FindBack(text, "*/", pos);
  const int openAfter = Find(text, "/*", pos), closeAfter = Find(text, "*/", pos);
  if (openBefore < 0 || closeAfter < 0) return false;
  if (closeBefore > openBefore) return false;
  if (openAfter >= 0 && openAfter < closeAfter) return false;
  open = openBefore;
  close = closeAfter;
  return true;
}

}  // namespace

bool CodeView_IsBlankLine(const CodeBuffer& buffer, int line) {
  const std::string text = buffer.TextRange(buffer.PositionFromLine(line), buffer.LineEndPosition(line));
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Each line is judged by itself, so a selection of mixed lines has every non-blank line switched.
// s and e are corrected after each edit, because they are absolute positions and each insertion or
// deletion moves the text behind it.
void CodeView_ToggleLineComment(CodeBuffer& buffer) {
  CodeUndoGroup undo(buffer);
  int s = buffer.SelectionStart(), e = buffer.SelectionEnd();
  // Remembers at which end of the selection the caret stands, so that the final SetSel can keep
  // the direction.
  const bool caretBefore = buffer.CurrentPos() < e;
  const int first = buffer.LineFromPosition(s);
  int last = buffer.LineFromPosition(e);
  // A selection that stops at the very start of a line covers none of its text, so that line is
  // left alone.
  if (last > first && e == buffer.PositionFromLine(last)) --last;
  for (int line = first; line <= last; ++line) {
    const int p = buffer.LineIndentPosition(line);
    const int end = buffer.LineEndPosition(line);
    // Nothing follows the indentation, so a blank line gets no marks.
    if (p == end) continue;
    const std::string text = buffer.TextRange(p, end);
    if (text.compare(0, 2, "//") == 0) {
      // One blank after the marks goes with them, which reverses the "// " inserted below: "// x"
      // loses 3 characters, "//x" loses 2.
      const int d = text.size() > 2 && text[2] == ' ' ? 3 : 2;
      buffer.DeleteRange(p, d);
      // With p = 4 and d = 3, a start at 10 moves to 7, while a start at 5, inside the deleted
      // marks, falls back to 4.
      if (line == first) s = s > p + d ? s - d : std::min(s, p);
      // On lines before the last, the whole deletion lies ahead of e. On the last line e may stand
      // inside the deleted marks and then must not drop below p.
      if (line != last || e > p + d) {
        e -= d;
      } else if (e > p) {
        e = p;
        // Ending exactly at the line start would make the next toggle leave this line out, by the
        // rule applied to last above.
        if (p == buffer.PositionFromLine(line) && line != first) e = p + 1;
      }
    } else {
      buffer.InsertText(p, "// ");
      // A start inside the indentation lies before the insertion and stays where it is.
      if (line == first && s >= p) s += 3;
      if (line != last || e >= p) e += 3;
    }
  }
  if (caretBefore)
    buffer.SetSel(e, s);
  else
    buffer.SetSel(s, e);
}

void CodeView_BlockComment(CodeBuffer& buffer) {
  CodeUndoGroup undo(buffer);
  int s = buffer.SelectionStart(), e = buffer.SelectionEnd();
  const bool caretBefore = buffer.CurrentPos() < e;
  // Without a selection the whole caret line is wrapped, leaving its indentation outside the
  // comment.
  if (s == e) {
    const int line = buffer.LineFromPosition(s);
    s = buffer.LineIndentPosition(line);
    e = buffer.LineEndPosition(line);
  }
  buffer.InsertText(s, "/* ");
  buffer.InsertText(e + 3, " */");
  if (caretBefore)
    buffer.SetSel(e + 3, s + 3);
  else
    buffer.SetSel(s + 3, e + 3);
}

// Each round takes off one pair, then reads the selection and text afresh, since the old positions
// no longer hold. It stops when no pair surrounds either end of the selection and none is found
// inside it, and returns the number removed.
int CodeView_RemoveBlockComment(CodeBuffer& buffer) {
  int removed = 0;
  while (true) {
    int s = buffer.SelectionStart(), e = buffer.SelectionEnd();
    const bool caretBefore = buffer.CurrentPos() < e;
    const std::string text = buffer.Text();
    int open = -1, close = -1;
    if (!PairAround(text, s, open, close) && !PairAround(text, e, open, close)) {
      const int openAfter = Find(text, "/*", s), closeBeforeEnd = FindBack(text, "*/", e);
      if (openAfter < 0 || openAfter >= e || closeBeforeEnd <= s) break;
      open = openAfter;
      close = Find(text, "*/", s);
      // A "*/" that belongs to an earlier comment: the pair is the one inside.
      if (close < open) close = Find(text, "*/", open + 2);
      if (close < 0) break;
    }
    // Opened only once a pair has been found, so a call that removes nothing opens no group.
    CodeUndoGroup undo(buffer);
    // The end mark first (its position does not move the start mark's).
    const bool blankBeforeEnd = close > open + 2 && text[static_cast<std::size_t>(close - 1)] == ' ';
    const int endStart = blankBeforeEnd ? close - 1 : close;
    const int endLength = blankBeforeEnd ? 3 : 2;
    buffer.DeleteRange(endStart, endLength);
    const bool blankAfterStart = open + 2 < endStart && text[static_cast<std::size_t>(open + 2)] == ' ';
    const int startLength = blankAfterStart ? 3 : 2;
    buffer.DeleteRange(open, startLength);
    if (s >= open + startLength)
      s -= startLength;
    else if (s > open)
      s = open;
    if (e >= endStart + endLength)
      e -= endLength + startLength;
    else if (e > endStart)
      e = endStart - startLength;
    else if (e >= open + startLength)
      e -= startLength;
    else if (e > open)
      e = open;
    if (caretBefore)
      buffer.SetSel(e, s);
    else
      buffer.SetSel(s, e);
    ++removed;
  }
  return removed;
}

void CodeView_FormatCode(CodeBuffer& buffer) {
  const int s = buffer.SelectionStart(), e = buffer.SelectionEnd();
  CodeUndoGroup undo(buffer);
  if (s == e) {
    const int caretLine = buffer.LineFromPosition(s);
    buffer.SetText(Formatted(buffer.Text(), buffer.Eol()));
    // Formatting can shorten the text, so the remembered line number is held to the last line that
    // exists.
    buffer.GotoPos(buffer.LineEndPosition(std::min(caretLine, buffer.LineCount() - 1)));
    return;
  }
  const int first = buffer.LineFromPosition(s), last = buffer.LineFromPosition(e);
  const std::string selected = buffer.TextRange(s, e);
  std::string formatted = Formatted(selected, buffer.Eol());
  // The formatter ends every line; a selection that did not end its last
  // line gets no line break added.
  if (!selected.empty() && selected.back() != '\n') {
    const std::string& eol = buffer.Eol();
    // The whole line ending is compared and cut, so "\r\n" never leaves half of itself behind.
    if (formatted.size() >= eol.size() && formatted.compare(formatted.size() - eol.size(), eol.size(), eol) == 0)
      formatted.resize(formatted.size() - eol.size());
  }
  buffer.ReplaceSel(formatted);
  int above = first - 1;
  while (above > 0 && CodeView_IsBlankLine(buffer, above)) --above;
  // The formatter knows nothing of the surrounding code, so the block is shifted right by the
  // indentation of the nearest non-blank line above it.
  const int indentation = buffer.LineIndentation(std::max(above, 0));
  if (indentation == 0) return;
  for (int line = first; line <= last && line < buffer.LineCount(); ++line)
    buffer.SetLineIndentation(line, buffer.LineIndentation(line) + indentation);
}

void CodeView_InsertCodeBlock(CodeBuffer& buffer, const std::string& text) {
  if (text.empty()) return;
  CodeUndoGroup undo(buffer);
  const int pos = buffer.CurrentPos();
  const int line = buffer.LineFromPosition(pos);
  // With other text on the line, the block goes in at the caret exactly as given, with no
  // indentation added.
  if (!CodeView_IsBlankLine(buffer, line)) {
    buffer.InsertText(pos, text);
    buffer.GotoPos(pos + static_cast<int>(text.size()));
    return;
  }
  const int indentation = line > 0 ? buffer.LineIndentation(line - 1) : 0;
  const int start = buffer.PositionFromLine(line);
  buffer.ReplaceRange(start, buffer.LineEndPosition(line), text);
  const int blockEnd = start + static_cast<int>(text.size());
  // A block that ends in "\n" has its end position on the line below it; stepping back one keeps
  // that line out of the indentation loop.
  const int lastLine = buffer.LineFromPosition(text.back() == '\n' ? blockEnd - 1 : blockEnd);
  // Empty lines are passed over, so they do not gain trailing blanks.
  if (indentation > 0)
    for (int l = line; l <= lastLine; ++l)
      if (buffer.LineEndPosition(l) > buffer.PositionFromLine(l))
        buffer.SetLineIndentation(l, buffer.LineIndentation(l) + indentation);
  const int caret = text.back() == '\n' ? buffer.PositionFromLine(lastLine + 1) : buffer.LineEndPosition(lastLine);
  buffer.GotoPos(caret);
}

bool CodeView_ExpandTemplate(CodeBuffer& buffer, const std::string& word,
                             const std::map<std::string, std::string>& model) {
  if (word.empty()) return false;
  const int pos = buffer.CurrentPos();
  const int line = buffer.LineFromPosition(pos);
  const int lineStart = buffer.PositionFromLine(line);
  const int length = static_cast<int>(word.size());
  // The word the list just completed ends at the caret; else its first place on the line.
  int found = pos - length >= lineStart && buffer.TextRange(pos - length, pos) == word ? pos - length : -1;
  if (found < 0) {
    // The offset found is relative to the line: for a line starting at 40 and a word at offset 4,
    // found becomes 44.
    const std::size_t at = buffer.TextRange(lineStart, buffer.LineEndPosition(line)).find(word);
    if (at == std::string::npos) {
      buffer.AutoCCancel();
      return false;
    }
    found = lineStart + static_cast<int>(at);
  }
  const auto it = model.find(word);
  if (it == model.end()) return false;
  const std::string text = CompletionModel_Expand(it->second, buffer.Column(found), buffer.Eol());
  buffer.ReplaceRange(found, found + length, text);
  buffer.GotoPos(found + static_cast<int>(text.size()));
  buffer.AutoCCancel();
  return true;
}

void CodeView_Paste(CodeBuffer& buffer, const CodeViewShared& shared, const std::function<void()>& paste) {
  CodeUndoGroup undo(buffer);
  // Neither flag is set, so the clipboard does not hold a whole line and goes in at the caret.
  if (!shared.lineCopied && !shared.lineCut) {
    paste();
    return;
  }
  const int line = buffer.LineFromPosition(buffer.CurrentPos());
  int indentation = line == 0 ? 4 : buffer.LineIndentation(line);
  if (!CodeView_IsBlankLine(buffer, line)) {
    // Pasting from the line start puts the new line above the present one, whose indentation it
    // takes over.
    buffer.GotoPos(buffer.PositionFromLine(line));
  } else if (line > 0) {
    // A blank line gives no useful indentation, so the line above supplies it.
    indentation = buffer.LineIndentation(line - 1);
  }
  paste();
  buffer.SetLineIndentation(line, indentation);
  buffer.GotoPos(buffer.LineEndPosition(line));
}
