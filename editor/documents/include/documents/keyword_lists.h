// The editor's word lists: the two keyword texts the code view's lexer
// colours (text 0 blue, text 1 dark red), the completion word list, the
// completion model (word to code template) and the Keyword rows the hover
// tips are built from. They are built once on the start-up worker from the
// system catalogue "formula.db", the completion model and the system
// function list, then published whole: a reader sees no lists or all of them.
//
// Every append goes through a hash set beside its ordered list, so building
// costs a look-up per word instead of a scan of everything added so far; the
// order and content are those of the scans.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "documents/system_functions.h"
#include "foundation/scriptdb.h"

// A keyword text: a sequence of words, each preceded by one blank.
class KeywordText {
 public:
  // Appends " " + word unless " " + word + " " occurs in the text already
  // (so the last word, with no blank after it, can come a second time).
  // An empty word is skipped.
  void Add(const std::string& word);
  const std::string& Text() const { return m_text; }

 private:
  void Track(const std::string& appended);
  std::string m_text;
  std::unordered_set<std::string> m_followed;  // blank-separated pieces with a blank after them
  std::string m_last;                          // the piece at the end, no blank after it
  bool m_hasBlankedWord = false;               // a word holding a blank was added: scan instead
};

class KeywordLists {
 public:
  // The lists (see the names' roles above); read them from the published object.
  std::vector<std::string> m_dbWords;        // every distinct catalogue word, in the order met
  std::array<std::string, 2> m_dbKeywords;   // keyword texts 0 and 1 from the catalogue
  std::vector<std::string> m_modelWords;     // the completion model's keys, ascending byte order
  std::vector<std::string> m_autoCompWords;  // catalogue words, model words, then name and comment per added function
  std::array<std::string, 2> m_sciKeywords;  // what the lexer gets: text 1 extended with the system functions
  std::map<std::string, std::string> m_autoCompModel;  // word -> template ("<r>" marks line breaks)
  std::vector<KeyWordInfo> m_keyWordRows;    // the rows of table Keyword

  // Reads constants, Keyword and Function rows into the catalogue words and
  // the two keyword texts; nothing when both are already filled. A failed
  // query leaves its part empty.
  void KeywordList_BuildFromDb(ScriptDB& db);
  // Appends every Keyword row; true.
  bool KeywordList_LoadKeywordRows(ScriptDB& db);
  // Once (while there are no model words): takes the model, its keys as
  // model words, the completion list and the lexer's texts; then, every
  // time, KeywordList_AddSystemFunctions.
  void InitScintllaWords(const std::map<std::string, std::string>& model, const SysFuncList& functions);
  // Each function whose name occurs nowhere in lexer text 1 (plain
  // substring search) extends that text with " name comment" and the
  // completion list with its name and comment.
  void KeywordList_AddSystemFunctions(const SysFuncList& functions);

  // True when a catalogue word equals `word`, or (decoration not empty)
  // decoration+word, word+decoration or decoration+word+decoration.
  bool DbWords_Contains(const std::string& word, const std::string& decoration) const;

 private:
  void AddDbWord(std::string word);
  std::unordered_set<std::string> m_dbWordSet;
  std::array<KeywordText, 2> m_texts;
  bool m_keywordsBuilt = false;
};

// With an empty decoration: true when `word` occurs anywhere in `text`;
// otherwise when decoration+word+decoration does.
bool KeywordText_Contains(const std::string& word, const std::string& text, const std::string& decoration);

// The published lists: null until the start-up worker published them. Any thread.
std::shared_ptr<const KeywordLists> KeywordLists_Get();
void KeywordLists_Publish(std::shared_ptr<const KeywordLists> lists);

// The start-up worker's steps in their order over an opened system catalogue
// (null or not open: empty lists and one log line): catalogue words and
// keyword texts, Keyword rows, the system function list (read from the
// installation when not yet published), the completion model's words and
// the system functions. Publishes the result and returns it.
std::shared_ptr<const KeywordLists> KeywordLists_BuildAndPublish(ScriptDB* systemDb,
                                                                 const std::map<std::string, std::string>& model);
