// Function block splitter; see splitter.h.
//
// Blocks are found left to right: a begin word standing alone, then the next
// end word standing alone. Between them the first word is the result type
// (Bool, String, anything else Numeric) and the second the name; the rest up
// to the end word is the body. A begin word without an end word opens no block.
#include "splitter.h"

#include "text.h"

namespace scriptcc {

static bool IsBlank(char c) { return c == '\n' || c == '\r' || c == ' '; }

bool FunctionBlockSplitter::FindWord(const std::string& word, size_t& offset, size_t& found) const {
  for (;;) {
    size_t q = word.empty() ? std::string::npos : strText.find(word, offset);
    found = q;
    if (q == std::string::npos) return false;
    offset = q + word.size();
    bool beforeOk = q == 0 || IsBlank(strText[q - 1]);
    bool afterOk = offset >= strText.size() || IsBlank(strText[offset]);
    if (beforeOk && afterOk) return true;
  }
}

bool FunctionBlockSplitter::FindFirstWord(size_t from, size_t to, size_t& start, size_t& end) const {
  bool haveStart = false;
  for (size_t i = from; i < to && i < strText.size(); ++i) {
    if (!haveStart) {
      if (!IsBlank(strText[i])) {
        start = i;
        haveStart = true;
      }
    } else if (IsBlank(strText[i])) {
      end = i;
      return true;
    }
  }
  if (haveStart) end = to;
  return haveStart;
}

int FunctionBlockSplitter::Split() {
  vecBlock.clear();
  size_t offset = 0;
  for (;;) {
    size_t begin = 0;
    if (!FindWord(strBeginWord, offset, begin)) break;
    SyntaxFuncInfo rec;
    rec.nBeginPos = static_cast<int>(begin);
    size_t afterBegin = offset;
    size_t endWord = 0;
    if (!FindWord(strEndWord, offset, endWord)) continue;  // offset stays where the end search stopped
    rec.nEndPos = static_cast<int>(endWord + strEndWord.size());
    offset = afterBegin;
    size_t ws = 0, we = 0;
    if (FindFirstWord(offset, endWord, ws, we)) {
      std::string word = strText.substr(ws, we - ws);
      rec.nReturnType = NameEquals(word, "BOOL", true) ? 1 : NameEquals(word, "STRING", true) ? 7 : 4;
      offset = we;
      size_t ns = 0, ne = 0;
      if (FindFirstWord(offset, endWord, ns, ne)) {
        rec.strName = strText.substr(ns, ne - ns);
        rec.strBody = strText.substr(ne, endWord - ne);
      }
    }
    vecBlock.push_back(std::move(rec));
  }
  ComputeLinesAndRest();
  return static_cast<int>(vecBlock.size());
}

void FunctionBlockSplitter::ComputeLinesAndRest() {
  int line = 0;
  for (size_t i = 0; i <= strText.size(); ++i) {
    if (i < strText.size() && strText[i] == '\n') ++line;
    for (auto& b : vecBlock) {
      if (static_cast<size_t>(b.nBeginPos) == i) b.nStartLine = line;
      if (static_cast<size_t>(b.nEndPos) == i) b.nEndLine = line;
    }
  }
  nFirstLine = 0;
  nLineCount = line + 1;
  strRestText.clear();
  size_t from = 0;
  for (const auto& b : vecBlock) {
    strRestText += strText.substr(from, static_cast<size_t>(b.nBeginPos) - from);
    from = static_cast<size_t>(b.nEndPos);
  }
  strRestText += strText.substr(from);
}

}  // namespace scriptcc
