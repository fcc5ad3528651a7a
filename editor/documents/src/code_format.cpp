/*
 * Re-indents and re-spaces script source one line at a time, appending the result to the caller's
 * string. FormatScriptCode cuts the text at each "\n" and feeds the pieces to a single Formatter,
 * whose Line deals with section words, "#" lines and leading braces before Scan copies the rest.
 * The nesting level and the open-comment state carry over from line to line, so lines must arrive
 * in source order. Lines that are empty or hold just blanks and tabs produce no output.
 */
#include "documents/code_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// One call's state and the line being formatted.
class Formatter {
 public:
  explicit Formatter(std::string& out) : m_out(out) {}

  void Line(std::string_view line) {
    m_s = line;
    if (m_s.find_first_not_of(" \t") == std::string_view::npos) return;  // empty or blanks only
    std::size_t i = m_s.find_first_not_of(" \t");
    // A section word is written at column zero and resets the level, whatever the braces before it
    // added up to: "End" gives 0, the others 1.
    for (const char* section : {"Params", "Vars", "Begin", "End"}) {
      if (m_s.compare(i, std::strlen(section), section) == 0) {
        m_level = std::strcmp(section, "End") == 0 ? 0 : 1;
        m_out += section;
        i += std::strlen(section);
        break;
      }
    }
    while (i < m_s.size() && (m_s[i] == ' ' || m_s[i] == '\t')) ++i;

    // These lines skip the indentation step and leave the level as it is.
    if (At(i) == '#') {
      for (std::size_t k = i; k < m_s.size(); ++k) {
        if ((m_s[k] == '<' || m_s[k] == '"') && !IsBlank(k - 1)) m_out += ' ';
        m_out += m_s[k];
      }
      m_out += '\n';
      return;
    }
    // The level drops before the indentation is written, so the brace lines up with its opener: at
    // level 2 it gets 4 blanks. Inside a comment braces do not count.
    if (At(i) == '}' && !m_inComment) --m_level;
    Blanks(4 * m_level);
    if (At(i) == '}') {
      m_out += '}';
      ++i;
    }
    if (At(i) == '{' && !IsQuote(i - 1) && !IsQuote(i + 1)) {
      m_out += '{';
      ++i;
      while (IsBlank(i)) ++i;
      ++m_level;
      if (i >= m_s.size()) {
        m_out += '\n';
        return;
      }
      Blanks(4 * m_level);
    }
    Scan(i);
    m_out += '\n';
  }

 private:
  // Characters outside the line are neither blanks nor quotes.
  char At(std::size_t k) const { return k < m_s.size() ? m_s[k] : '\0'; }
  // k may be i - 1 with i at 0, which wraps to the largest size_t; At answers '\0' for that, so
  // callers need no check of their own.
  bool IsBlank(std::size_t k) const { return At(k) == ' '; }
  bool IsQuote(std::size_t k) const { return At(k) == '\'' || At(k) == '"'; }
  // k must not lie past the end of the line, where compare throws; Scan calls this with i inside
  // the line.
  bool Is(std::size_t k, std::string_view pair) const { return m_s.compare(k, pair.size(), pair) == 0; }
  // Surplus closing braces can take the level below zero, and a negative count then writes
  // nothing.
  void Blanks(int count) {
    if (count > 0) m_out.append(static_cast<std::size_t>(count), ' ');
  }
  bool OnlyBlanksFrom(std::size_t k) const { return m_s.find_first_not_of(" \t", k) == std::string_view::npos; }
  void CopyRest(std::size_t k) { m_out.append(m_s.substr(k)); }

  void Scan(std::size_t i) {
    const std::size_t first = i;
    while (i < m_s.size()) {
      const char c = m_s[i], n = At(i + 1);
      // Drops all but the last of a run of equal blanks. String literals keep theirs, because they
      // are copied in one piece further down.
      if ((c == ' ' && n == ' ') || (c == '\t' && n == '\t')) {
        ++i;
        continue;
      }
      const bool quoted = IsQuote(i - 1) || IsQuote(i + 1);
      if (m_inComment) {
        // The line that closes the comment is still copied unchanged to its end, and formatting
        // resumes with the next line.
        if (m_s.find("*/", i) != std::string_view::npos) m_inComment = false;
        return CopyRest(i);
      }
      if (Is(i, "/*")) {
        m_inComment = m_s.find("*/", i + 2) == std::string_view::npos;
        return CopyRest(i);
      }
      if (Is(i, "//")) return CopyRest(i);
      if (c == '"' && At(i - 1) != '\'' && n != '\'') {
        const std::size_t close = m_s.find('"', i + 1);
        // Without a closing quote the rest of the line counts as the string.
        const std::size_t end = close == std::string_view::npos ? m_s.size() : close + 1;
        m_out.append(m_s.substr(i, end - i));
        i = end;
        continue;
      }
      if (c == '\'' && At(i + 2) == '\'') {
        m_out.append(m_s.substr(i, 3));
        i += 3;
        continue;
      }
      if (c == '{' && !quoted) {
        if (i == first) {
          Blanks(4 * (m_braceMoved ? m_level : m_level - 1));
        } else {
          // A brace behind other text moves to its own line: at level 1 it gets 4 blanks, and any
          // text after it begins another line with 8.
          m_out += '\n';
          m_braceMoved = true;
          Blanks(4 * m_level);
        }
        m_out += '{';
        if (!OnlyBlanksFrom(i + 1)) {
          m_out += '\n';
          Blanks(4 * (m_level + 1));
          ++m_level;
          ++i;
          continue;
        }
        Blanks(4 * (m_level + 1));
        ++m_level;
        return;
      }
      // Each brace gets its own line. At level 3 the second is written with 4 blanks, and the
      // level ends at 1.
      if (Is(i, "}}")) {
        m_out += "}\n";
        --m_level;
        Blanks(4 * (m_level - 1));
        m_out += '}';
        --m_level;
        i += 2;
        continue;
      }
      if (c == '}' && !quoted) {
        if (OnlyBlanksFrom(i + 1)) {
          if (i != first) m_out += '\n';
          Blanks(4 * (m_level - 1));
        }
        m_out += '}';
        --m_level;
        ++i;
        continue;
      }
      const bool closer = c == ')' || c == ',' || c == ';';
      // Copied as a pair, so that no blank is put between them, as in ");".
      if (closer && (n == ')' || n == ';')) {
        m_out.append(m_s.substr(i, 2));
        i += 2;
        continue;
      }
      if (closer) {
        m_out += c;
        // "f(a,b)" becomes "f(a, b)"; the length test keeps a blank from being added at the line
        // end.
        if (i + 1 < m_s.size() && n != ' ') m_out += ' ';
        ++i;
        continue;
      }
      // Has to come before the single "+" below, which would split "i++" into two spaced signs.
      if (Is(i, "++") || Is(i, "--")) {
        m_out.append(m_s.substr(i, 2));
        i += 2;
        continue;
      }
      // Tested before the single characters, so "a<=b" becomes "a <= b" with the operator whole.
      if (IsSpacedPair(i)) {
        if (!IsBlank(i - 1)) m_out += ' ';
        m_out.append(m_s.substr(i, 2));
        if (!IsBlank(i + 2)) m_out += ' ';
        i += 2;
        continue;
      }
      if (c == '!' || c == '~' || c == '&') {
        m_out += c;
        ++i;
        while (IsBlank(i)) ++i;
        continue;
      }
      if (c == ' ' && (n == '[' || n == '.')) {
        m_out += n;
        i += 2;
        continue;
      }
      if ((c == '=' || c == '+' || c == '^' || c == '<' || c == '>') && !quoted) {
        if (!IsBlank(i - 1)) m_out += ' ';
        m_out += c;
        if (!IsBlank(i + 1)) m_out += ' ';
        ++i;
        continue;
      }
      m_out += c;
      ++i;
    }
  }

  // The two-character operators written between blanks: comparisons and
  // logic, the arrow and shifts, the language's not-equal "<>", and an
  // operator followed by "=" (compound assignments, "<=", ">=").
  bool IsSpacedPair(std::size_t i) const {
    for (std::string_view pair : {"==", "&&", "||", "!=", "->", ">>", "<<", "<>"})
      if (Is(i, pair)) return true;
    // strchr also matches the terminating zero of its list, so '\0' has to be ruled out
    // separately.
    return At(i + 1) == '=' && std::strchr("%-+*/\\><", At(i)) != nullptr && At(i) != '\0';
  }

  std::string& m_out;
  std::string_view m_s;
  // Nesting depth in steps of 4 blanks.
  int m_level = 0;
  bool m_inComment = false;
  bool m_braceMoved = false;
};

}  // namespace

int FormatScriptCode(const std::string& input, std::string& output) {
  // Text from the first zero byte on is ignored; without one, find gives npos and the minimum is
  // the full size.
  std::string_view text(input.data(), std::min(input.size(), input.find('\0')));
  Formatter formatter(output);
  // Text that ends in "\n" leaves an empty view, so no extra line is formatted after it.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    formatter.Line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
