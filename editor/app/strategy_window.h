// One strategy open in the editor: a tab of the main frame's document area
// (a QMdiSubWindow) holding a plain QsciScintilla code view and the
// strategy's document. The window is the document's view and its prompts
// (message boxes captioned with the strategy's name); its tab shows the name
// and a "*" while the text has changes not saved. Window thread only.
#pragma once

#include <QMdiSubWindow>

#include <memory>
#include <string>

#include "documents/strategy_document.h"

class FormulaStore;
class QsciScintilla;

class CStrategyWindow : public QMdiSubWindow, private StrategyView, private StrategyPrompts {
 public:
  CStrategyWindow(FormulaStore& store, StrategyDocumentHost& host, QWidget* parent = nullptr);
  ~CStrategyWindow() override;

  // Opens the strategy of that display name (the document's open path).
  bool Open(const std::string& name);
  // Names a new strategy in the new-strategy dialog and creates it from its
  // template, or with `text` when given (a copy); false when cancelled.
  bool New(const std::string* text);
  StrategyDocument& Document() { return *m_document; }
  QsciScintilla& CodeView() { return *m_view; }
  const std::string& Title() const { return m_document->Title(); }

  // Saves the text; false when nothing was saved (the tab stays marked).
  bool Save();
  // After the document saved (or gave up saving): the tab's mark and the
  // view's modified flag follow the document's.
  void SyncModified();
  // The number of lines and a jump to line `line` (from 1).
  int LineCount() const;
  void GoToLine(int line);
  // The window closed (it goes when the event loop comes back).
  bool IsClosed() const { return m_closed; }
  // Closes without the save question (the frame asked already).
  void CloseAsked();

 protected:
  void closeEvent(QCloseEvent* event) override;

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
  QsciScintilla* m_view;
  std::unique_ptr<StrategyDocument> m_document;
  bool m_asked = false;
  bool m_closed = false;
};
