// The snippet dialog's checks and save (see code_segment_edit.h).
#include "library/code_segment_edit.h"

#include "documents/code_format.h"
#include "foundation/text.h"

void CodeSegmentEdit::SetCodeSegment(const CodeSegment& segment, bool titleReadOnly) {
  m_current = segment;
  m_titleReadOnly = titleReadOnly;
}

// An empty result means saved; any other text is the message to show. A code of exactly
// kSnippetMaxCodeBytes is already too long.
std::string CodeSegmentEdit::Save(const std::string& title, const std::string& code, const std::string& description) {
  if (code.size() >= kSnippetMaxCodeBytes) return Str_Format(kSnippetTooLong, static_cast<int>(code.size()));
  if (title.empty()) return kSnippetNoTitle;
  if (code.empty()) return kSnippetNoCode;
  // With a read-only title the stored one is used, whatever was passed in. The empty time makes
  // the store stamp the current one.
  const CodeSegment segment{m_titleReadOnly ? m_current.title : title, code, description, ""};
  const int result = m_titleReadOnly ? m_store.UpdateSegment(segment) : m_store.AddSegment(segment);
  // Only AddSegment gives 0, for a title already taken.
  if (result == 0) return kSnippetTitleExists;
  if (result < 0) return std::string(kSnippetSaveFailed) + "\n" + m_store.LastError();
  m_current = segment;
  return {};
}

// Empty code returns false and leaves formatted as it was.
bool CodeSegmentEdit::Format(const std::string& code, std::string& formatted) {
  if (code.empty()) return false;
  formatted.clear();
  FormatScriptCode(code, formatted);
  return true;
}
