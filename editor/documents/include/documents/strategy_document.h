// The strategy document: one strategy open in an editor window. It creates
// new strategies from the templates, opens them from their containers (with
// the viewing password), saves the editor text back, changes the password and
// starts the strategy generator and the parameter optimiser. The window side
// reaches it through three interfaces: the code view (the four messages the
// document sends), the prompts (dialogs and message boxes) and the host (the
// open windows and the program launcher). Window thread only.
#pragma once

#include <cstddef>
#include <string>

#include "documents/document_prompts.h"

class FormulaStore;

// The code view of the document: the editing component's text, UTF-8.
class StrategyView {
 public:
  virtual ~StrategyView() = default;
  virtual void SetText(const std::string& text) = 0;  // SCI_SETTEXT
  virtual std::size_t GetLength() = 0;                // SCI_GETLENGTH
  virtual std::string GetText() = 0;                  // SCI_GETTEXT
  virtual void EmptyUndoBuffer() = 0;                 // SCI_EMPTYUNDOBUFFER
};

// The dialogs of the document.
class StrategyPrompts : public DocumentPrompts {
 public:
  // The new-strategy dialog: name, kind (3, 4 or 255) and chart text; false when cancelled.
  virtual bool AskNewStrategy(std::string& name, int& kind, std::string& chartText) = 0;
  // The password dialog for `name`; false when cancelled.
  virtual bool AskPassword(const std::string& name, std::string& typed) = 0;
  // The change-password dialog; false when cancelled.
  virtual bool AskChangePassword(std::string& oldPassword, std::string& newPassword) = 0;
};

// What the document asks of the editor around it.
class StrategyDocumentHost {
 public:
  virtual ~StrategyDocumentHost() = default;
  // True when a window shows the strategy of that name; then it is brought
  // to the top and its tab selected (letter case ignored).
  virtual bool ActivateOpenView(const std::string& name) = 0;
  virtual void AddOpenedFile(const std::string& name) = 0;
  // Starts a program of the installation with one argument; false when it did not start.
  virtual bool StartProgram(const std::string& program, const std::string& argument) = 0;
  // File_OpenProgram's result for a program with the user's launch argument.
  virtual int OpenProgram(const std::string& program, const std::string& userId, const std::string& extra) = 0;
};

class StrategyDocument {
 public:
  StrategyDocument(FormulaStore& store, StrategyView& view, StrategyPrompts& prompts, StrategyDocumentHost& host);

  // A new strategy named in the dialog, from its template; false leaves no document.
  bool OnNewDocument();
  bool CreateNewScript2();
  // A new strategy named in the dialog with `text` (a strategy from the cloud list).
  bool CreateNewScript2(const std::string& text);
  // Opens the strategy of that display name; false when it is open already
  // (its window comes to the top), cannot be read, or the password is wrong.
  bool OnOpenDocument(const std::string& name);
  // Saves the editor text into the container; the saved text, empty when
  // nothing was saved (a system formula, an unknown name, a failed write).
  std::string SaveScriptFile();
  void OnSetPassword();
  // Asks "是否保存更改?" for a changed document; true when it may close.
  bool OnCloseDocument();
  void OnStrategyGenerator();
  void OnOptimizePolicy();

  const std::string& Title() const { return m_title; }
  int Kind() const { return m_kind; }
  bool Compiled() const { return m_compiled; }
  void SetCompiled(bool compiled) { m_compiled = compiled; }
  bool IsModified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }
  bool HasPassword() const { return !m_password.empty(); }

  // The template text with the name and the time put after their labels.
  static std::string FillTemplate(std::string text, const std::string& name, const std::string& time);

 private:
  bool NewFromDialog(const std::string* text);

  FormulaStore& m_store;
  StrategyView& m_view;
  StrategyPrompts& m_prompts;
  StrategyDocumentHost& m_host;
  std::string m_title;
  std::string m_password;
  int m_kind = 0;
  bool m_compiled = false;
  bool m_modified = false;
};
