// CodeBuffer: the small text-buffer interface the code view's editing rules
// work on (typing help, comments, formatting, code blocks, line paste). The
// code view's editing control implements it over its component; tests and
// benchmarks drive the rules through `MemoryCodeBuffer` without a window.
//
// Positions are byte offsets into the UTF-8 text; lines count from 0; a
// line's end position lies before its line end. Indentation counts columns
// (a tab reaches the next multiple of the tab width) and is written as
// blanks. Window thread of the view that owns it.
#pragma once

#include <string>

class CodeBuffer {
 public:
  virtual ~CodeBuffer() = default;

  // Reading.
  virtual int Length() const = 0;
  // The byte at pos (0 to 255); 0 outside the text.
  virtual int CharAt(int pos) const = 0;
  // The text from start to end (clamped to the text).
  virtual std::string TextRange(int start, int end) const = 0;
  virtual std::string Text() const = 0;
  // Never below 1 (an empty text has one line).
  virtual int LineCount() const = 0;
  // The line of pos; 0 for a negative pos, the last line past the end.
  virtual int LineFromPosition(int pos) const = 0;
  virtual int PositionFromLine(int line) const = 0;
  virtual int LineEndPosition(int line) const = 0;
  virtual int LineIndentation(int line) const = 0;
  // The position after the line's leading blanks and tabs.
  virtual int LineIndentPosition(int line) const = 0;
  // The column of pos on its line (tabs expanded).
  virtual int Column(int pos) const = 0;
  // The line end the text uses ("\n" or "\r\n").
  virtual std::string Eol() const = 0;

  // Caret and selection: the caret (current position) and the anchor.
  virtual int CurrentPos() const = 0;
  virtual int Anchor() const = 0;
  int SelectionStart() const { return CurrentPos() < Anchor() ? CurrentPos() : Anchor(); }
  int SelectionEnd() const { return CurrentPos() < Anchor() ? Anchor() : CurrentPos(); }
  // Anchor and caret; the caret is where typing goes.
  virtual void SetSel(int anchor, int caret) = 0;
  // Caret and anchor at pos (no selection).
  virtual void GotoPos(int pos) = 0;

  // Editing. Every edit moves positions behind it as the text moves.
  // Replaces the selection; the caret ends after the text.
  virtual void ReplaceSel(const std::string& text) = 0;
  virtual void InsertText(int pos, const std::string& text) = 0;
  virtual void DeleteRange(int pos, int length) = 0;
  // Replaces start..end with text (the component's target replace).
  virtual void ReplaceRange(int start, int end, const std::string& text) = 0;
  virtual void SetText(const std::string& text) = 0;
  // Leading blanks of the line replaced by `indentation` blanks.
  virtual void SetLineIndentation(int line, int indentation) = 0;
  // The edits between begin and end undo as one.
  virtual void BeginUndoAction() = 0;
  virtual void EndUndoAction() = 0;

  // The call tip and the completion list.
  virtual void CallTipShow(int pos, const std::string& text) = 0;
  virtual void CallTipCancel() = 0;
  virtual bool CallTipActive() const = 0;
  // Byte range of the tip's text drawn highlighted.
  virtual void CallTipSetHighlight(int start, int end) = 0;
  // The list of `words` (joined by line feeds); `entered` bytes before the
  // caret are what was typed of the word.
  virtual void AutoCShow(int entered, const std::string& words) = 0;
  virtual void AutoCCancel() = 0;
};

// One undo action over a buffer for the life of the object.
class CodeUndoGroup {
 public:
  explicit CodeUndoGroup(CodeBuffer& buffer) : m_buffer(buffer) { m_buffer.BeginUndoAction(); }
  ~CodeUndoGroup() { m_buffer.EndUndoAction(); }
  CodeUndoGroup(const CodeUndoGroup&) = delete;
  CodeUndoGroup& operator=(const CodeUndoGroup&) = delete;

 private:
  CodeBuffer& m_buffer;
};
