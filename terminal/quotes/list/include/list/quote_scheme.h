// The quote lists' colour scheme: section "Quotation" of the scheme file
// ("config/colorScheme1.ini" black, "config/colorScheme2.ini" white), keys
// m_bk, m_gridRect, m_up, m_dowm, m_text1, m_text2, m_selRow, m_header as
// decimal numbers. A missing file, section or key, or a text that is no
// number, gives 0 (black).
#pragma once

#include <string>

#include "list/quote_list_model.h"

class QuoteSchemeColors {
 public:
  // The colours of a scheme file. Any thread; no errors (missing → 0).
  static QuotationColors Read(const std::string& iniPath);
  // Makes the file's colours the lists' colours and raises the changed flag,
  // which the next row refresh of a visible list answers by repainting its
  // header and grid colours. Window thread.
  static void Load(const std::string& iniPath);
  // Sets the colours directly (tests, the scheme switch) and raises the flag.
  static void Set(const QuotationColors& colours);
  static const QuotationColors& Current();
  static bool Changed();
  static void ClearChanged();
};
