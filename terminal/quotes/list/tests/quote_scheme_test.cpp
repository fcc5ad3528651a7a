// The scheme file's [Quotation] colours: numbers, missing keys and sections,
// texts that are no number.
#include <gtest/gtest.h>

#include "list/quote_scheme.h"
#include "testing/suite_test.h"

// The key m_bk stands in both sections with different values, so reading 0 proves that the lookup
// is bound to [Quotation] and not to the first match in the file.
TEST(QuoteScheme, ColoursAreReadAsDecimalNumbersAndAnythingElseIsBlack) {
  suitetest::TempInstallDir dir;
  dir.write("config/colorScheme1.ini",
            "[StockGraph]\nm_bk=111\n[Quotation]\nm_bk=0\nm_gridRect=8421504\nm_up=255\nm_dowm=65280\n"
            "m_text1=abc\nm_text2=65535\nm_selRow=\n");
  const QuotationColors c = QuoteSchemeColors::Read(dir / "config/colorScheme1.ini");
  EXPECT_EQ(c.m_bk, 0u);
  EXPECT_EQ(c.m_gridRect, 8421504u);
  EXPECT_EQ(c.m_up, 255u);
  EXPECT_EQ(c.m_dowm, 65280u);
  EXPECT_EQ(c.m_text1, 0u);  // "abc"
  EXPECT_EQ(c.m_text2, 65535u);
  EXPECT_EQ(c.m_selRow, 0u);  // empty
  EXPECT_EQ(c.m_header, 0u);  // missing
}

// Keys of another section must not fill the gap, and a missing file gives the same result as a
// missing section.
TEST(QuoteScheme, AFileWithoutTheSectionOrNoFileIsAllBlack) {
  suitetest::TempInstallDir dir;
  dir.write("config/colorScheme2.ini", "[StockGraph]\nm_up=255\nm_header=16777215\n");
  EXPECT_EQ(QuoteSchemeColors::Read(dir / "config/colorScheme2.ini"), QuotationColors{});
  EXPECT_EQ(QuoteSchemeColors::Read(dir / "config/none.ini"), QuotationColors{});
  QuoteSchemeColors::Load(dir / "config/colorScheme2.ini");
  // Loading raises the flag even when all colours are black. Flag and colours are shared by the
  // process, so the flag is cleared at the end.
  EXPECT_TRUE(QuoteSchemeColors::Changed());
  EXPECT_EQ(QuoteSchemeColors::Current(), QuotationColors{});
  QuoteSchemeColors::ClearChanged();
}
