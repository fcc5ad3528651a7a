/*
 * Builds the editor's keyword and completion lists from the formula database, the model map and
 * the system function list, then shares the finished object through one atomic pointer.
 * KeywordLists_BuildAndPublish fixes the order: database words come first, InitScintllaWords then
 * copies what they left, and publication is last. KeywordText joins words into blank-separated
 * text and skips those it already finds there. Readers hold a shared_ptr to const, so a list in
 * use stays alive after a newer one replaces it.
 */
#include "documents/keyword_lists.h"

#include <atomic>

#include "foundation/log.h"
#include "foundation/text.h"

namespace {

// The static starts as a null pointer, so KeywordLists_Get returns null until the first publish.
std::atomic<std::shared_ptr<const KeywordLists>>& Published() {
  static std::atomic<std::shared_ptr<const KeywordLists>> lists;
  return lists;
}

}  // namespace

// Keeps m_followed equal to the pieces of m_text that have a blank after them, with m_last holding
// the unfinished tail. After "A", appending " B" finds the blank at 0, moves "A" into the set and
// leaves "B" in m_last.
void KeywordText::Track(const std::string& appended) {
  // `appended` starts with a blank: the last piece now has one after it.
  std::size_t start = 0;
  while (true) {
    const std::size_t blank = appended.find(' ', start);
    if (blank == std::string::npos) {
      m_last += appended.substr(start);
      return;
    }
    m_last += appended.substr(start, blank - start);
    m_followed.insert(std::move(m_last));
    m_last.clear();
    start = blank + 1;
  }
}

void KeywordText::Add(const std::string& word) {
  if (word.empty()) return;
  const bool blanked = word.find(' ') != std::string::npos;
  // " w " occurs exactly when w is a blank-separated piece with a blank
  // after it, as long as no added word holds a blank itself.
  const bool present = (blanked || m_hasBlankedWord) ? m_text.find(" " + word + " ") != std::string::npos
                                                      : m_followed.count(word) != 0;
  if (present) return;
  // The flag is never reset here: after one word with a blank, later checks search the whole text
  // instead of the set.
  m_hasBlankedWord = m_hasBlankedWord || blanked;
  m_text += " " + word;
  Track(" " + word);
}

void KeywordLists::AddDbWord(std::string word) {
  if (!word.empty() && word.back() == '\n') word.pop_back();
  // The set decides whether a word is new, while the vector keeps the order of first appearance.
  // insert copies the word, so it is still whole for the move.
  if (m_dbWordSet.insert(word).second) m_dbWords.push_back(std::move(word));
}

void KeywordLists::KeywordList_BuildFromDb(ScriptDB& db) {
  // A build that produced no words does not count as done, so a later call reads the database
  // again.
  if (!m_dbWords.empty() && m_keywordsBuilt) return;
  KeywordText& a = m_texts[0];
  KeywordText& b = m_texts[1];
  auto both = [this](KeywordText& text, const std::string& word) {
    if (word.empty()) return;
    text.Add(word);
    AddDbWord(word);
  };
  std::vector<ConstantInfo> constants;
  for (int type : {1, 2}) {
    db.GetAllConstantInfo(constants, type);
    for (const ConstantInfo& c : constants) {
      both(a, c.en_name);
      both(a, c.cn_name);
    }
  }
  db.GetAllConstantInfo(constants, 0);
  for (const ConstantInfo& c : constants) {
    both(b, c.en_name);
    both(b, c.cn_name);
  }
  std::vector<KeyWordInfo> words;
  db.GetKeyWordList(words);
  for (const KeyWordInfo& k : words) {
    // Names go only to the keyword texts and codes only to the database words, unlike constants
    // and functions, which go to both.
    KeywordText& text = k.type == 1 ? a : b;
    if (!k.name.empty()) text.Add(k.name);
    if (!k.code.empty()) AddDbWord(k.code);
    if (!k.en_name.empty()) text.Add(k.en_name);
    if (!k.en_code.empty()) AddDbWord(k.en_code);
  }
  std::vector<ScriptFuncInfo> functions;
  db.GetAllFuncInfo(functions);
  for (const ScriptFuncInfo& f : functions) {
    for (const std::string* name : {&f.funcname, &f.displayname}) {
      if (name->empty()) continue;
      AddDbWord(*name);
      b.Add(*name);
    }
  }
  m_dbKeywords[0] += a.Text();
  m_dbKeywords[1] += b.Text();
  // Emptying the texts keeps a repeated build from appending the same words to m_dbKeywords twice.
  m_texts = {};
  m_keywordsBuilt = true;
}

bool KeywordLists::KeywordList_LoadKeywordRows(ScriptDB& db) {
  std::vector<KeyWordInfo> words;
  db.GetKeyWordList(words);
  m_keyWordRows.insert(m_keyWordRows.end(), words.begin(), words.end());
  return true;
}

void KeywordLists::InitScintllaWords(const std::map<std::string, std::string>& model, const SysFuncList& functions) {
  // The base lists are set up while m_modelWords is empty. Once the model has given words, further
  // calls only add functions and keep what is there.
  if (m_modelWords.empty()) {
    m_autoCompModel = model;
    m_modelWords.clear();
    // The model file is GBK; its keys become UTF-8 through iconv (no locale).
    for (const auto& [key, code] : m_autoCompModel) m_modelWords.push_back(Str_GbkToUtf8(key));
    m_autoCompWords = m_dbWords;
    m_autoCompWords.insert(m_autoCompWords.end(), m_modelWords.begin(), m_modelWords.end());
    m_sciKeywords = m_dbKeywords;
  }
  KeywordList_AddSystemFunctions(functions);
}

void KeywordLists::KeywordList_AddSystemFunctions(const SysFuncList& functions) {
  std::string& text = m_sciKeywords[1];
  for (const SysFuncRow& row : functions) {
    const std::string name = Str_GbkToUtf8(row.func_name);
    // This is a plain substring search over the names and comments already in the text. A repeated
    // call therefore adds nothing, and "MA" is skipped once "EMA" is there.
    if (name.empty() || text.find(name) != std::string::npos) continue;
    const std::string comment = Str_GbkToUtf8(row.comment);
    text += " " + name + " " + comment;
    m_autoCompWords.push_back(name);
    m_autoCompWords.push_back(comment);
  }
}

bool KeywordLists::DbWords_Contains(const std::string& word, const std::string& decoration) const {
  if (m_dbWordSet.count(word)) return true;
  if (decoration.empty()) return false;
  // For word "X" and decoration "#" the forms tried are "X", "#X", "X#" and "#X#".
  return m_dbWordSet.count(decoration + word) || m_dbWordSet.count(word + decoration) ||
         m_dbWordSet.count(decoration + word + decoration);
}

// Without a decoration, "MA" is found inside "EMA". With a blank as decoration it needs a blank on
// both sides.
bool KeywordText_Contains(const std::string& word, const std::string& text, const std::string& decoration) {
  if (decoration.empty()) return text.find(word) != std::string::npos;
  return text.find(decoration + word + decoration) != std::string::npos;
}

std::shared_ptr<const KeywordLists> KeywordLists_Get() { return Published().load(); }

void KeywordLists_Publish(std::shared_ptr<const KeywordLists> lists) { Published().store(std::move(lists)); }

std::shared_ptr<const KeywordLists> KeywordLists_BuildAndPublish(ScriptDB* systemDb,
                                                                 const std::map<std::string, std::string>& model) {
  // The object is filled while only this function holds it, and readers see it after it is
  // complete.
  auto lists = std::make_shared<KeywordLists>();
  if (systemDb && systemDb->IsOpen()) {
    lists->KeywordList_BuildFromDb(*systemDb);
    lists->KeywordList_LoadKeywordRows(*systemDb);
  } else {
    // A missing or closed database is not fatal: the model words and system functions are still
    // added and published.
    Log_DefaultText("KeywordLists_BuildAndPublish", "系统公式库未打开，关键字列表为空\r\n");
  }
  SysFunc_LoadFuncList();
  lists->InitScintllaWords(model, *SysFunc_GetFuncList());
  KeywordLists_Publish(lists);
  return lists;
}
