// The typing rules of the code view (see typing_assist.h).
#include "documents/typing_assist.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "documents/code_format.h"
#include "foundation/install.h"
#include "foundation/text.h"
#include "platform/fileio.h"

namespace {

// A model of a few templates; anything far larger is not one.
constexpr std::uint64_t kMaxModelBytes = 4u << 20;

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsIdentifierCharacter(char32_t c) {
  return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first character of text at i as a code point; i moves past it. A
// malformed byte reads as itself.
char32_t NextCharacter(const std::string& text, std::size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
  ++i;
  while (extra-- > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
  return c;
}

char32_t FoldAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool DigitsOnly(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(std::max(0, n)), ' '); }

}  // namespace

// ---- the completion model file ----

std::string CompletionModel_GetPath() { return File_GetInstallDir() + kCompletionModelFile; }

std::map<std::string, std::string> CompletionModel_Load(const std::string& path) {
  std::map<std::string, std::string> model;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    plat::WriteFileAtomic(path, "{}\n");
    return model;
  }
  const auto text = plat::ReadWholeFile(path, kMaxModelBytes);
  if (!text) return model;
  Json::CharReaderBuilder builder;
  Json::Value root;
  std::string errors;
  std::istringstream in(*text);
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) return model;
  for (const std::string& name : root.getMemberNames()) {
    const Json::Value& value = root[name];
    if (value.isString()) model[name] = value.asString();
  }
  return model;
}

std::string CompletionModel_Expand(const std::string& templ, int column, const std::string& eol) {
  const std::string breakText = eol + Blanks(column);
  std::string out;
  out.reserve(templ.size());
  for (std::size_t i = 0; i < templ.size();) {
    if (templ.compare(i, 3, "<r>") == 0) {
      out += breakText;
      i += 3;
    } else {
      out += templ[i++];
    }
  }
  return out;
}

// ---- word helpers ----

bool Code_IsWordByte(int byte) { return IsIdentifierCharacter(static_cast<char32_t>(byte & 0xFF)) && byte != 0; }

// Every byte of a character beyond ASCII is 0x80 or above, so a run of
// identifier bytes always starts and ends on whole characters.
std::string GetWordBefore(const CodeBuffer& buffer, int pos) {
  if (pos < 0 || pos >= buffer.Length()) return {};
  int start = pos + 1;
  while (start > 0 && Code_IsWordByte(buffer.CharAt(start - 1))) --start;
  return buffer.TextRange(start, pos + 1);
}

std::string GetWordBeforeSkipBlanks(const CodeBuffer& buffer, int pos) {
  if (pos >= buffer.Length()) return {};
  std::string reversed;
  for (int i = pos; i >= 0; --i) {
    const int c = buffer.CharAt(i);
    if (c == ' ' || c == '\t') continue;
    if (!Code_IsWordByte(c)) break;
    reversed += static_cast<char>(c);
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string GetWordAt(const CodeBuffer& buffer, int pos) {
  if (pos < 0 || pos >= buffer.Length() || !Code_IsWordByte(buffer.CharAt(pos))) return {};
  const int line = buffer.LineFromPosition(pos);
  const int lineStart = buffer.PositionFromLine(line), lineEnd = buffer.LineEndPosition(line);
  int start = pos, end = pos;
  while (start > lineStart && Code_IsWordByte(buffer.CharAt(start - 1))) --start;
  while (end < lineEnd && Code_IsWordByte(buffer.CharAt(end))) ++end;
  return buffer.TextRange(start, end);
}

bool MatchWordPrefix(const std::string& entry, const std::string& word, int n) {
  if (n < 1) return false;
  std::size_t i = 0, j = 0;
  for (int k = 0; k < n; ++k) {
    if (i >= entry.size() || j >= word.size()) return false;
    const char32_t a = NextCharacter(entry, i), b = NextCharacter(word, j);
    if (a < 0x80 && b < 0x80 ? FoldAscii(a) != FoldAscii(b) : a != b) return false;
  }
  return true;
}

int FindOpenBrace(const CodeBuffer& buffer, int pos) {
  if (pos <= 0) return -1;
  int depth = 0;
  for (int i = std::min(pos, buffer.Length() - 1); i >= 0; --i) {
    const int c = buffer.CharAt(i);
    if (c == '}') {
      ++depth;
    } else if (c == '{') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return -1;
}

int Utf8_CharCount(const std::string& text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// ---- the document's words ----

void DocumentWords_Count(std::map<std::string, int>& counts, const std::string& text, int delta) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!Code_IsWordByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && Code_IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
    std::string word = text.substr(i, end - i);
    if (delta > 0) {
      counts[std::move(word)] += delta;
    } else if (auto it = counts.find(word); it != counts.end() && (it->second += delta) <= 0) {
      counts.erase(it);
    }
    i = end;
  }
}

void DocumentWords::Lines(const CodeBuffer& buffer, int firstLine, int lastLine, int delta) {
  DocumentWords_Count(m_counts, buffer.TextRange(buffer.PositionFromLine(firstLine), buffer.LineEndPosition(lastLine)),
                      delta);
}

void DocumentWords::Rebuild(const CodeBuffer& buffer) {
  m_counts.clear();
  DocumentWords_Count(m_counts, buffer.Text(), 1);
}

void DocumentWords::BeforeInsert(const CodeBuffer& buffer, int pos) {
  const int line = buffer.LineFromPosition(pos);
  Lines(buffer, line, line, -1);
}

void DocumentWords::BeforeDelete(const CodeBuffer& buffer, int pos, int length) {
  Lines(buffer, buffer.LineFromPosition(pos), buffer.LineFromPosition(pos + length), -1);
}

void DocumentWords::AfterInsert(const CodeBuffer& buffer, int pos, int length) {
  Lines(buffer, buffer.LineFromPosition(pos), buffer.LineFromPosition(pos + length), 1);
}

void DocumentWords::AfterDelete(const CodeBuffer& buffer, int pos) {
  const int line = buffer.LineFromPosition(pos);
  Lines(buffer, line, line, 1);
}

std::vector<std::string> DocumentWords::WithPrefix(const std::string& prefix, const std::string& except) const {
  std::vector<std::string> out;
  for (auto it = m_counts.lower_bound(prefix); it != m_counts.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it)
    if (it->first != except && !DigitsOnly(it->first)) out.push_back(it->first);
  return out;
}

// ---- the keyword help list ----

std::vector<std::pair<std::string, std::string>> KeywordHelp_Build(const std::vector<KeyWordInfo>& rows) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const KeyWordInfo& row : rows) {
    if (!row.name.empty()) pairs.emplace_back(row.name, row.code);
    if (!row.en_name.empty()) pairs.emplace_back(row.en_name, row.name);
  }
  return pairs;
}

// ---- the assistant ----

TypingAssist::TypingAssist(CodeBuffer& buffer, const CodeViewShared& shared) : m_buffer(buffer), m_shared(shared) {}

void TypingAssist::SetWords(std::shared_ptr<const KeywordLists> lists, std::shared_ptr<const SysFuncList> functions) {
  m_lists = std::move(lists);
  m_functions = std::move(functions);
  m_keywordHelp = m_lists ? KeywordHelp_Build(m_lists->m_keyWordRows) : decltype(m_keywordHelp){};
}

void TypingAssist::OnCharAdded(char32_t ch) {
  m_lastChar = ch;
  if (ch == '\n') {
    // Enter is handled on the first character of the line end: the "\r" of
    // a "\r\n", a lone line feed in a text of line feeds.
    if (m_buffer.Eol() != "\n") return;
    m_lastChar = '\r';
  }
  if (m_lastChar == ')' || m_lastChar == '}' || m_lastChar == ';' || m_lastChar == '\r') ProcessIndentation();
  if (m_lastChar == '(' || m_lastChar == ')' || m_lastChar == ',') ProcessFuncCallTip();
  if (m_lastChar != 0) ProcessAutoCompleteList();
}

void TypingAssist::ProcessIndentation() {
  const int pos = m_buffer.CurrentPos();
  const int line = m_buffer.LineFromPosition(pos);
  if (m_lastChar == ';') {
    FormatCurrentLine();
    return;
  }
  if (m_lastChar == '}') {
    const int brace = FindOpenBrace(m_buffer, pos - 2);
    m_buffer.SetLineIndentation(line, m_buffer.LineIndentation(m_buffer.LineFromPosition(brace)));
    m_lastChar = 0;
    return;
  }
  if (m_lastChar != '\r' || line == 0) return;
  const int prev = line - 1;
  const int indentation = m_buffer.LineIndentation(prev);
  const int prevStart = m_buffer.PositionFromLine(prev);
  const int prevEnd = m_buffer.LineEndPosition(prev);
  int c = ' ';
  for (int i = prevEnd - 1; i >= prevStart && IsBlank(c); --i) c = m_buffer.CharAt(i);
  // A line that ends in a character beyond ASCII (a Chinese comment) gets nothing.
  if (c >= 0x80) return;
  int extra = 0, n = indentation;
  if (c == '{' && m_buffer.CharAt(pos) == '}') {
    // Between braces: the middle line gets the caret, "}" its own line.
    m_buffer.ReplaceSel(Blanks(indentation + 4) + m_buffer.Eol());
    extra = indentation + 4;
    m_lastChar = 0;
  } else if (c == '{') {
    n = indentation + 4;
    m_lastChar = 0;
  } else if (c == '}' || c == ';' || IsBlank(c)) {
    m_lastChar = 0;
  } else if (c != ')') {
    const std::string word = GetWordBeforeSkipBlanks(m_buffer, prevEnd - 1);
    if (word == "Params" || word == "Vars" || word == "Begin" || word == "End") n = 4;
  }
  if (n > 0) m_buffer.ReplaceSel(Blanks(n));
  if (extra > 0) m_buffer.GotoPos(pos + extra);
}

void TypingAssist::FormatCurrentLine() {
  const int line = m_buffer.LineFromPosition(m_buffer.CurrentPos());
  const int lineStart = m_buffer.PositionFromLine(line);
  const int lineEnd = m_buffer.LineEndPosition(line);
  const int indentation = m_buffer.LineIndentation(line);
  std::string text = m_buffer.TextRange(lineStart, lineEnd);
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
  std::string formatted;
  FormatScriptCode(text, formatted);
  while (!formatted.empty() && formatted.back() == '\n') formatted.pop_back();
  // A formatter's line break within the line in the text's own line end.
  if (m_buffer.Eol() != "\n") formatted = Str_ReplaceAll(formatted, "\n", m_buffer.Eol());
  if (formatted.empty()) return;
  if (formatted != text) m_buffer.ReplaceRange(lineStart, lineEnd, formatted);
  m_buffer.SetLineIndentation(line, indentation);
  const int end = m_buffer.LineEndPosition(line);
  m_buffer.GotoPos(end);
}

std::string TypingAssist::FunctionTip(const std::string& word) const {
  if (word.empty() || !m_functions) return {};
  SysFuncRow row;
  if (!SysFunc_FindByName(*m_functions, word, row)) return {};
  return Str_GbkToUtf8(row.Prototype());
}

void TypingAssist::ProcessFuncCallTip() {
  if (!m_shared.syntaxHint) return;
  const int pos = m_buffer.CurrentPos();
  if (m_lastChar == '(') {
    const std::string tip = FunctionTip(GetWordBefore(m_buffer, pos - 2));
    if (tip.empty()) return;
    m_tipText = tip;
    m_buffer.CallTipCancel();
    m_buffer.CallTipShow(pos, m_tipText);
    const std::size_t paren = m_tipText.find('(');
    std::size_t close = std::string::npos;
    if (paren != std::string::npos) {
      close = m_tipText.find(',', paren + 1);
      if (close == std::string::npos) close = m_tipText.find(')', paren + 1);
    }
    if (close == std::string::npos) {
      m_nextParam = -1;
      return;
    }
    m_buffer.CallTipSetHighlight(static_cast<int>(paren + 1), static_cast<int>(close));
    m_nextParam = static_cast<int>(close + 1);
    return;
  }
  if (m_lastChar == ')') {
    m_buffer.CallTipCancel();
    m_tipText.clear();
    m_nextParam = -1;
    return;
  }
  if (m_lastChar == ',' && m_buffer.CallTipActive() && !m_tipText.empty() && m_nextParam >= 0) {
    const std::size_t from = static_cast<std::size_t>(m_nextParam);
    std::size_t close = m_tipText.find(',', from);
    if (close == std::string::npos) close = m_tipText.find(')', from);
    if (close == std::string::npos) {
      m_buffer.CallTipCancel();
      m_tipText.clear();
      m_nextParam = -1;
      return;
    }
    m_buffer.CallTipSetHighlight(m_nextParam, static_cast<int>(close));
    m_nextParam = static_cast<int>(close + 1);
  }
}

std::string TypingAssist::CompletionList(const std::string& word) const {
  const int n = Utf8_CharCount(word);
  std::string list;
  const auto add = [&list](const std::string& w) {
    if (!list.empty()) list += '\n';
    list += w;
  };
  std::unordered_set<std::string> listed;
  if (m_lists)
    for (const std::string& entry : m_lists->m_autoCompWords)
      if (!entry.empty() && entry.find('\n') == std::string::npos && MatchWordPrefix(entry, word, n) &&
          listed.insert(entry).second)
        add(entry);
  // A document word the lists offered already is not offered twice.
  for (const std::string& w : m_words.WithPrefix(word, word))
    if (!listed.count(w)) add(w);
  return list;
}

void TypingAssist::ProcessAutoCompleteList() {
  if (!IsIdentifierCharacter(m_lastChar)) m_buffer.AutoCCancel();
  if (m_lastChar == ')') return;
  const int pos = m_buffer.CurrentPos();
  m_currentWord = GetWordBefore(m_buffer, pos - 1);
  if (m_currentWord.empty()) return;
  const std::string list = CompletionList(m_currentWord);
  if (list.empty()) return;
  m_buffer.AutoCShow(static_cast<int>(m_currentWord.size()), list);
}

std::string TypingAssist::HoverTip(const std::string& word) const {
  if (word.empty()) return {};
  for (const auto& [key, text] : m_keywordHelp) {
    if (key != word) continue;
    const std::string tip = FunctionTip(word);
    return tip.empty() ? text + "\n" + key : tip;
  }
  return FunctionTip(word);
}
