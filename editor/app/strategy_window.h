// One strategy open in the editor: a tab of the main frame's document area
// (a CChildFrame, editor/shell/child_frame.h: its close and activation)
// holding the strategy's code view (CScriptEditorDemoView) and its document.
// The window is the document's view and its prompts (message boxes captioned
// with the strategy's name); its tab shows the name and a "*" while the text
// has changes not saved. Window thread only.
#pragma once

#include <memory>
#include <string>

#include "documents/strategy_document.h"
#include "editor/shell/child_frame.h"
#include "editor/shell/script_editor_view.h"

class FormulaStore;

class CStrategyWindow : public CChildFrame, private StrategyView, private StrategyPrompts {
 public:
  // `shared` (the code views' switches) outlives the window.
  CStrategyWindow(FormulaStore& store, StrategyDocumentHost& host, const ChildFrameSite& site, CodeViewShared& shared,
                  CodeViewServices services = {}, QWidget* parent = nullptr);
  ~CStrategyWindow() override;

  // Opens the strategy of that display name (the document's open path).
  bool Open(const std::string& name);
  // Names a new strategy in the new-strategy dialog and creates it from its
  // template, or with `text` when given (a copy); false when cancelled.
  bool New(const std::string* text);
  StrategyDocument& Document() { return *m_document; }
  // The view's editing control (the drive's "codeView") and the view.
  CScintillaCtrl& CodeView() { return m_view->Ctrl(); }
  CScriptEditorDemoView& View() { return *m_view; }
  const std::string& Title() const { return m_document->Title(); }

  // Saves the text; false when nothing was saved (the tab stays marked).
  bool Save();
  // After the document saved (or gave up saving): the tab's mark and the
  // view's modified flag follow the document's.
  void SyncModified();
  // The number of lines and a jump to line `line` (from 1).
  int LineCount() const;
  void GoToLine(int line);
  std::string DocumentTitle() const override { return m_document->Title(); }

 protected:
  // The code view's first paint with its text (coloured as it is painted)
  // goes into the log with the time since the program's start.
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool HasDocument() const override { return m_document != nullptr; }
  bool IsDocumentModified() const override { return m_document->IsModified(); }
  bool SaveDocument() override { return Save(); }
  bool OnCloseDocument() override;

 private:
  // StrategyView
  void SetText(const std::string& text) override;
  std::size_t GetLength() override;
  std::string GetText() override;
  void EmptyUndoBuffer() override;
  // StrategyPrompts
  void ShowMessage(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  std::string AskSavePath(const std::string& defaultName, const std::string& filter) override;
  bool AskNewStrategy(std::string& name, int& kind, std::string& chartText) override;
  bool AskPassword(const std::string& name, std::string& typed) override;
  bool AskChangePassword(std::string& oldPassword, std::string& newPassword) override;

  FormulaStore& m_store;
  StrategyDocumentHost& m_host;
  CScriptEditorDemoView* m_view;
  std::unique_ptr<StrategyDocument> m_document;
  bool m_bFirstPaintLogged = false;
};
