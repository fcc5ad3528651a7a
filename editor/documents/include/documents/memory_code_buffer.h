// MemoryCodeBuffer: a CodeBuffer over a std::string, for the rules' tests
// and benchmarks. It keeps a caret and an anchor, counts undo groups and
// records the call tip and the completion list it was asked to show, so a
// test reads what a user would see. Positions behind an edit move with the
// text; a position at an insertion stays before it.
#pragma once

#include <string>

#include "documents/code_buffer.h"

class MemoryCodeBuffer : public CodeBuffer {
 public:
  explicit MemoryCodeBuffer(std::string text = {}, int tabWidth = 4);

  int Length() const override { return static_cast<int>(m_text.size()); }
  int CharAt(int pos) const override;
  std::string TextRange(int start, int end) const override;
  std::string Text() const override { return m_text; }
  int LineCount() const override;
  int LineFromPosition(int pos) const override;
  int PositionFromLine(int line) const override;
  int LineEndPosition(int line) const override;
  int LineIndentation(int line) const override;
  int LineIndentPosition(int line) const override;
  int Column(int pos) const override;
  std::string Eol() const override { return m_eol; }

  int CurrentPos() const override { return m_caret; }
  int Anchor() const override { return m_anchor; }
  void SetSel(int anchor, int caret) override;
  void GotoPos(int pos) override { SetSel(pos, pos); }

  void ReplaceSel(const std::string& text) override;
  void InsertText(int pos, const std::string& text) override;
  void DeleteRange(int pos, int length) override;
  void ReplaceRange(int start, int end, const std::string& text) override;
  void SetText(const std::string& text) override;
  void SetLineIndentation(int line, int indentation) override;
  void BeginUndoAction() override { ++m_undoDepth; }
  void EndUndoAction() override;

  void CallTipShow(int pos, const std::string& text) override;
  void CallTipCancel() override;
  bool CallTipActive() const override { return m_tipShown; }
  void CallTipSetHighlight(int start, int end) override;
  void AutoCShow(int entered, const std::string& words) override;
  void AutoCCancel() override;

  // Types `text` at the caret as one keystroke would (selection replaced).
  void Type(const std::string& text) { ReplaceSel(text); }
  void SetEol(std::string eol) { m_eol = std::move(eol); }

  // What was shown.
  bool tipShown() const { return m_tipShown; }
  const std::string& tipText() const { return m_tipText; }
  int tipPos() const { return m_tipPos; }
  // The highlighted part of the tip ("" when none).
  std::string tipHighlight() const;
  bool listShown() const { return m_listShown; }
  const std::string& listWords() const { return m_listWords; }
  int listEntered() const { return m_listEntered; }
  // Undo groups closed so far and whether one is open.
  int undoGroups() const { return m_undoGroups; }
  bool inUndoGroup() const { return m_undoDepth > 0; }

 private:
  void Edit(int start, int end, const std::string& text);

  std::string m_text;
  int m_tabWidth;
  std::string m_eol = "\n";
  int m_caret = 0, m_anchor = 0;
  int m_undoDepth = 0, m_undoGroups = 0;
  bool m_tipShown = false;
  std::string m_tipText;
  int m_tipPos = -1, m_hltStart = 0, m_hltEnd = 0;
  bool m_listShown = false;
  std::string m_listWords;
  int m_listEntered = 0;
};
