// Function block splitter: finds the blocks "Function <type> <name> ... EndFunction"
// of a script on its raw bytes, takes each apart into result type, name and
// body with its start and end lines, and gives back the script without them.
#pragma once

#include <string>
#include <vector>

#include "formula/scriptcc.h"

namespace scriptcc {

class FunctionBlockSplitter {
 public:
  explicit FunctionBlockSplitter(std::string text) : strText(std::move(text)) {}
  void SetBeginWord(const std::string& w) { strBeginWord = w; }
  void SetEndWord(const std::string& w) { strEndWord = w; }

  // Finds all blocks; returns their number.
  int Split();
  const std::vector<SyntaxFuncInfo>& Blocks() const { return vecBlock; }
  const std::string& RestText() const { return strRestText; }
  int LineCount() const { return nLineCount; }

  // Case-sensitive search for `word` standing between blanks (line feed,
  // carriage return, space) or the text ends, from `offset`.
  bool FindWord(const std::string& word, size_t& offset, size_t& found) const;
  // First run of non-blank bytes in [from, to).
  bool FindFirstWord(size_t from, size_t to, size_t& start, size_t& end) const;

 private:
  void ComputeLinesAndRest();

  std::string strText;
  std::string strBeginWord;
  std::string strEndWord;
  std::string strRestText;
  int nFirstLine = 0;
  int nLineCount = 0;
  std::vector<SyntaxFuncInfo> vecBlock;
};

}  // namespace scriptcc
