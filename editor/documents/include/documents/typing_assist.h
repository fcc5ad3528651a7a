// Typing help of the code view, over a CodeBuffer: what happens after each
// typed character (indentation on Enter and "}", the line formatted on ";",
// call tips of system functions on "(" and ",", the completion list), the
// hover tip of the word under the mouse, the completion model file and the
// index of the document's words that the completion list offers.
//
// Words are read as whole UTF-8 characters: an identifier is a run of ASCII
// letters, digits, "_" and characters beyond ASCII (Chinese names), whatever
// their length. Indentation and word length have no fixed bound.
//
// The word lists come from the published KeywordLists and the system
// function list; until they are published the rules run with none. Window
// thread of the view that owns the buffer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/code_buffer.h"
#include "documents/keyword_lists.h"
#include "documents/system_functions.h"

// ---- the completion model file ----
inline constexpr const char* kCompletionModelFile = "system/formula/template/autoccompletemodel.json";
// The installation folder + kCompletionModelFile.
std::string CompletionModel_GetPath();
// The model: word -> template ("<r>" a line break), in the file's member
// order as the reader gives it (ascending). A missing file is created
// holding "{}" and a line break (model empty); a file that does not parse,
// whose root is no object or that is larger than 4 MiB gives an empty model.
// Members whose value is no string are skipped.
std::map<std::string, std::string> CompletionModel_Load(const std::string& path);
// The template with every "<r>" made a line end `eol` followed by `column` blanks.
std::string CompletionModel_Expand(const std::string& templ, int column, const std::string& eol = "\n");

// ---- word helpers ----
// True for a byte of an identifier: ASCII letter, digit, "_", or any byte
// of a character beyond ASCII.
bool Code_IsWordByte(int byte);
// The identifier whose last byte is at pos, read backwards by whole
// characters; "" when the byte at pos is none of an identifier's.
std::string GetWordBefore(const CodeBuffer& buffer, int pos);
// The same, blanks skipped instead of ending the scan (identifier pieces on
// both sides of blanks are joined).
std::string GetWordBeforeSkipBlanks(const CodeBuffer& buffer, int pos);
// The identifier around pos on pos's line ("" when pos is on none).
std::string GetWordAt(const CodeBuffer& buffer, int pos);
// True when both texts hold at least n characters and their first n match:
// ASCII letters without regard to case, every other character exactly.
// n below 1: false.
bool MatchWordPrefix(const std::string& entry, const std::string& word, int n);
// Scanning backwards from pos (included) to the start, "}" counting up and
// "{" down: the first "{" that no "}" closes; -1 when none or pos <= 0.
int FindOpenBrace(const CodeBuffer& buffer, int pos);
// The number of UTF-8 characters of text.
int Utf8_CharCount(const std::string& text);

// ---- the document's words ----
// Every identifier of the document with its count, kept up to date from the
// modification notifications: before a change the words of the lines it
// touches are taken out, after it the words of the lines it left are put
// back in. Words never span a line end, so the index always equals a scan
// of the whole text.
class DocumentWords {
 public:
  void Rebuild(const CodeBuffer& buffer);
  void Clear() { m_counts.clear(); }
  // Before text is inserted at pos / before length bytes at pos are deleted.
  void BeforeInsert(const CodeBuffer& buffer, int pos);
  void BeforeDelete(const CodeBuffer& buffer, int pos, int length);
  // After length bytes were inserted at pos / after a deletion at pos.
  void AfterInsert(const CodeBuffer& buffer, int pos, int length);
  void AfterDelete(const CodeBuffer& buffer, int pos);

  // Words beginning exactly with prefix (case counts), ascending, none
  // twice, without `except` and without words made only of digits.
  std::vector<std::string> WithPrefix(const std::string& prefix, const std::string& except) const;
  std::size_t Size() const { return m_counts.size(); }
  const std::map<std::string, int>& Counts() const { return m_counts; }

 private:
  void Lines(const CodeBuffer& buffer, int firstLine, int lastLine, int delta);
  std::map<std::string, int> m_counts;
};
// Adds each identifier of text (delta +1) or takes it out (-1).
void DocumentWords_Count(std::map<std::string, int>& counts, const std::string& text, int delta);

// ---- the keyword help list ----
// Pairs (key, text) from the Keyword rows: (name, code) when the name is not
// empty, (English name, name) when the English name is not empty.
std::vector<std::pair<std::string, std::string>> KeywordHelp_Build(const std::vector<KeyWordInfo>& rows);

// ---- the assistant ----
// The switches the code views share (one set for the program, owned by the
// main frame).
struct CodeViewShared {
  bool lineCopied = false;   // the last copy in a code view took a whole line
  bool lineCut = false;      // the last cut in a code view took a whole line
  bool syntaxHint = true;    // 语法提示: call tips and hover tips
  bool wordWrap = false;     // 自动换行 (applied to the view that got the command)
};

class TypingAssist {
 public:
  TypingAssist(CodeBuffer& buffer, const CodeViewShared& shared);

  // The lists the rules read (null: none).
  void SetWords(std::shared_ptr<const KeywordLists> lists, std::shared_ptr<const SysFuncList> functions);
  bool HasWords() const { return m_lists != nullptr; }

  // A character typed (the component's character notification), after the
  // component inserted it.
  void OnCharAdded(char32_t ch);
  // A deletion by the user: the last character is consumed.
  void OnUserDeletion() { m_lastChar = 0; }

  // The hover tip of a word under the mouse ("" when it has none): a
  // keyword's help text and key, or a system function's prototype.
  std::string HoverTip(const std::string& word) const;

  DocumentWords& Words() { return m_words; }
  const DocumentWords& Words() const { return m_words; }
  char32_t LastCharacter() const { return m_lastChar; }
  const std::string& CurrentWord() const { return m_currentWord; }
  // The text a completion list shows for `word` (joined by line feeds): the
  // completion words that begin with it in any letter case, in list order,
  // then the document's words that begin exactly with it, ascending, each
  // word once.
  std::string CompletionList(const std::string& word) const;
  // A system function's tip (its prototype); "" when none.
  std::string FunctionTip(const std::string& word) const;

  // The steps of OnCharAdded (public for the benchmarks).
  void ProcessIndentation();
  void ProcessFuncCallTip();
  void ProcessAutoCompleteList();
  // Re-formats the caret's line (the ";" rule).
  void FormatCurrentLine();

 private:
  CodeBuffer& m_buffer;
  const CodeViewShared& m_shared;
  std::shared_ptr<const KeywordLists> m_lists;
  std::shared_ptr<const SysFuncList> m_functions;
  std::vector<std::pair<std::string, std::string>> m_keywordHelp;
  DocumentWords m_words;
  char32_t m_lastChar = 0;
  std::string m_currentWord;
  std::string m_tipText;     // the tip of the last "(" while it is shown
  int m_nextParam = -1;      // where the next parameter is looked for in it
};
