// The quote lists' colour scheme, read from the scheme file's [Quotation].
#include "list/quote_scheme.h"

#include <charconv>

#include "platform/ini.h"

namespace {

QuotationColors& Colours() {
  static QuotationColors colours;
  return colours;
}

bool& ChangedFlag() {
  static bool changed = false;
  return changed;
}

// A decimal number at the start of the text (after blanks), as an unsigned
// 32-bit colour; anything else gives 0.
std::uint32_t Colour(const std::string& text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? static_cast<std::uint32_t>(value) : 0;
}

}  // namespace

QuotationColors QuoteSchemeColors::Read(const std::string& iniPath) {
  auto key = [&](const char* name) { return Colour(plat::ReadIniValue(iniPath, "Quotation", name, "NULL")); };
  QuotationColors c;
  c.m_bk = key("m_bk");
  c.m_gridRect = key("m_gridRect");
  c.m_up = key("m_up");
  c.m_dowm = key("m_dowm");
  c.m_text1 = key("m_text1");
  c.m_text2 = key("m_text2");
  c.m_selRow = key("m_selRow");
  c.m_header = key("m_header");
  return c;
}

void QuoteSchemeColors::Load(const std::string& iniPath) { Set(Read(iniPath)); }

void QuoteSchemeColors::Set(const QuotationColors& colours) {
  Colours() = colours;
  ChangedFlag() = true;
}

const QuotationColors& QuoteSchemeColors::Current() { return Colours(); }
bool QuoteSchemeColors::Changed() { return ChangedFlag(); }
void QuoteSchemeColors::ClearChanged() { ChangedFlag() = false; }
