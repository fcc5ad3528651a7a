#include "platform/textlines.h"

#include <algorithm>
#include <cstring>

namespace plat {

bool TextLines::Next(std::string_view& line) {
  if (m_tooLong || m_pos >= m_text.size()) return false;
  ++m_line;
  const char* begin = m_text.data() + m_pos;
  // Look no further than one byte past the limit: a line end must come by then.
  const std::size_t window = std::min(m_text.size() - m_pos, m_max + 1);
  const void* lf = std::memchr(begin, '\n', window);
  const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : window;
  const void* cr = std::memchr(begin, '\r', lfAt);
  std::size_t length = lfAt;
  std::size_t next = lfAt + 1;  // past the "\n" (or the end of the text)
  if (cr) {
    length = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    // "\r\n" ends the line at its "\n"; a lone "\r" is a line end of its own.
    next = m_pos + length + 1 < m_text.size() && begin[length + 1] == '\n' ? length + 2 : length + 1;
  }
  if (length > m_max) {
    m_tooLong = true;
    return false;
  }
  line = std::string_view(begin, length);
  m_pos += next;
  return true;
}

std::string ClipForMessage(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t cut = maxBytes;
  // Back to the start of a UTF-8 character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace plat
