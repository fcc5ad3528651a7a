// Lines of a text file read whole: one walker for every line-based reader
// (bar and tick files, ini files), so each reads every kind of line end the
// same way and refuses a line too long to be one of its records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// No line of the suite's text files comes near this; a longer one is damage
// or an attack, and a reader says so instead of working on it.
inline constexpr std::size_t kMaxTextLineBytes = 64 * 1024;

// Walks the lines of a text. A line ends at "\n", "\r\n" or a lone "\r" (as
// old Mac tools save), the last one also at the end of the text; the line
// end is not part of the line.
class TextLines {
 public:
  explicit TextLines(std::string_view text, std::size_t maxLineBytes = kMaxTextLineBytes)
      : m_text(text), m_max(maxLineBytes) {}

  // The next line. False at the end of the text, and when the next line is
  // longer than the limit: TooLong() then says so and LineNumber() names it.
  bool Next(std::string_view& line);
  // The 1-based number of the line last returned (or refused).
  std::size_t LineNumber() const { return m_line; }
  bool TooLong() const { return m_tooLong; }

 private:
  std::string_view m_text;
  std::size_t m_max;
  std::size_t m_pos = 0;
  std::size_t m_line = 0;
  bool m_tooLong = false;
};

// `text` for an error message: whole when it has at most `maxBytes` bytes,
// else its first bytes (never half a UTF-8 character) and "... (N bytes)".
std::string ClipForMessage(std::string_view text, std::size_t maxBytes = 48);

}  // namespace plat
