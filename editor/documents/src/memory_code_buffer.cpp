// The string-backed code buffer (see memory_code_buffer.h).
#include "documents/memory_code_buffer.h"

#include <algorithm>

// tabWidth is a divisor in the column arithmetic, so it must be positive.
MemoryCodeBuffer::MemoryCodeBuffer(std::string text, int tabWidth) : m_text(std::move(text)), m_tabWidth(tabWidth) {}

// Positions outside the text give 0. The unsigned cast returns UTF-8 bytes as 128 to 255 instead
// of negative numbers.
int MemoryCodeBuffer::CharAt(int pos) const {
  if (pos < 0 || pos >= Length()) return 0;
  return static_cast<unsigned char>(m_text[static_cast<std::size_t>(pos)]);
}

std::string MemoryCodeBuffer::TextRange(int start, int end) const {
  start = std::clamp(start, 0, Length());
  // The lower bound is the clamped start, so a reversed range gives an empty string.
  end = std::clamp(end, start, Length());
  return m_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Empty text has one line, and a final line feed opens another, empty one.
int MemoryCodeBuffer::LineCount() const { return static_cast<int>(std::count(m_text.begin(), m_text.end(), '\n')) + 1; }

// Counts the line feeds before pos, so a position on a line feed still belongs to the line it
// ends.
int MemoryCodeBuffer::LineFromPosition(int pos) const {
  pos = std::clamp(pos, 0, Length());
  return static_cast<int>(std::count(m_text.begin(), m_text.begin() + pos, '\n'));
}

int MemoryCodeBuffer::PositionFromLine(int line) const {
  if (line <= 0) return 0;
  std::size_t at = 0;
  for (int i = 0; i < line; ++i) {
    at = m_text.find('\n', at);
    if (at == std::string::npos) return Length();
    ++at;
  }
  return static_cast<int>(at);
}

int MemoryCodeBuffer::LineEndPosition(int line) const {
  const std::size_t start = static_cast<std::size_t>(PositionFromLine(line));
  const std::size_t lf = m_text.find('\n', start);
  if (lf == std::string::npos) return Length();
  // The carriage return of a CR LF pair is left out of the line. Testing lf > start first keeps lf
  // - 1 from wrapping when the text begins with a line feed.
  return static_cast<int>(lf > start && m_text[lf - 1] == '\r' ? lf - 1 : lf);
}

// Returns a column, not a byte count: a tab moves to the next multiple of the tab width. With
// width 4, a blank and a tab give (1 / 4 + 1) * 4 = 4.
int MemoryCodeBuffer::LineIndentation(int line) const {
  int column = 0;
  for (int i = PositionFromLine(line), end = LineEndPosition(line); i < end; ++i) {
    const char c = m_text[static_cast<std::size_t>(i)];
    if (c == ' ')
      ++column;
    else if (c == '\t')
      column = (column / m_tabWidth + 1) * m_tabWidth;
    else
      break;
  }
  return column;
}

int MemoryCodeBuffer::LineIndentPosition(int line) const {
  int i = PositionFromLine(line);
  const int end = LineEndPosition(line);
  while (i < end && (m_text[static_cast<std::size_t>(i)] == ' ' || m_text[static_cast<std::size_t>(i)] == '\t')) ++i;
  return i;
}

// Counts characters by skipping UTF-8 continuation bytes, so a two-byte letter takes one column.
int MemoryCodeBuffer::Column(int pos) const {
  int column = 0;
  pos = std::clamp(pos, 0, Length());
  for (int i = PositionFromLine(LineFromPosition(pos)); i < pos; ++i) {
    const unsigned char c = static_cast<unsigned char>(m_text[static_cast<std::size_t>(i)]);
    if (c == '\t')
      column = (column / m_tabWidth + 1) * m_tabWidth;
    else if ((c & 0xC0) != 0x80)  // a character's first byte
      ++column;
  }
  return column;
}

void MemoryCodeBuffer::SetSel(int anchor, int caret) {
  m_anchor = std::clamp(anchor, 0, Length());
  m_caret = std::clamp(caret, 0, Length());
}

void MemoryCodeBuffer::Edit(int start, int end, const std::string& text) {
  start = std::clamp(start, 0, Length());
  end = std::clamp(end, start, Length());
  m_text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
  const int delta = static_cast<int>(text.size()) - (end - start);
  // Positions at or after the replaced range shift with the text, and those inside it fall back to
  // its start. Replacing 2..5 with one byte gives delta -2, so 7 becomes 5 and 4 becomes 2.
  const auto move = [&](int& p) {
    if (p >= end)
      p += delta;
    else if (p > start)
      p = start;
  };
  move(m_caret);
  move(m_anchor);
}

void MemoryCodeBuffer::ReplaceSel(const std::string& text) {
  // The start is read before Edit, which moves the caret and the anchor.
  const int start = SelectionStart();
  Edit(start, SelectionEnd(), text);
  GotoPos(start + static_cast<int>(text.size()));
}

void MemoryCodeBuffer::InsertText(int pos, const std::string& text) {
  pos = std::clamp(pos, 0, Length());
  // A position at the insertion point stays before it.
  const int caret = m_caret, anchor = m_anchor;
  // With an empty range, Edit pushes a position equal to pos past the new text. The saved values
  // show which ones to put back, and pos is clamped beforehand so that the comparison uses the
  // real insertion point.
  Edit(pos, pos, text);
  if (caret == pos) m_caret = pos;
  if (anchor == pos) m_anchor = pos;
}

// A negative length deletes nothing, because Edit raises the end to the start.
void MemoryCodeBuffer::DeleteRange(int pos, int length) { Edit(pos, pos + length, ""); }

void MemoryCodeBuffer::ReplaceRange(int start, int end, const std::string& text) { Edit(start, end, text); }

void MemoryCodeBuffer::SetText(const std::string& text) {
  m_text = text;
  GotoPos(0);
}

// Replaces the leading blanks and tabs with blanks only, and a negative indentation counts as
// zero.
void MemoryCodeBuffer::SetLineIndentation(int line, int indentation) {
  const int start = PositionFromLine(line);
  Edit(start, LineIndentPosition(line), std::string(static_cast<std::size_t>(std::max(0, indentation)), ' '));
}

void MemoryCodeBuffer::EndUndoAction() {
  // Only the call that brings the depth to zero counts a group, so nested actions make one. A call
  // with no action open is ignored.
  if (m_undoDepth > 0 && --m_undoDepth == 0) ++m_undoGroups;
}

void MemoryCodeBuffer::CallTipShow(int pos, const std::string& text) {
  m_tipShown = true;
  m_tipText = text;
  m_tipPos = pos;
  m_hltStart = m_hltEnd = 0;
}

void MemoryCodeBuffer::CallTipCancel() {
  m_tipShown = false;
  m_tipText.clear();
  m_tipPos = -1;
  m_hltStart = m_hltEnd = 0;
}

// The offsets are stored as given and count bytes of m_tipText. tipHighlight treats an empty or
// reversed pair as no highlight.
void MemoryCodeBuffer::CallTipSetHighlight(int start, int end) {
  m_hltStart = start;
  m_hltEnd = end;
}

std::string MemoryCodeBuffer::tipHighlight() const {
  if (!m_tipShown || m_hltEnd <= m_hltStart) return {};
  return m_tipText.substr(static_cast<std::size_t>(m_hltStart), static_cast<std::size_t>(m_hltEnd - m_hltStart));
}

void MemoryCodeBuffer::AutoCShow(int entered, const std::string& words) {
  m_listShown = true;
  m_listEntered = entered;
  m_listWords = words;
}

void MemoryCodeBuffer::AutoCCancel() {
  m_listShown = false;
  m_listWords.clear();
  m_listEntered = 0;
}
