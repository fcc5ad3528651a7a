/*
 * Parses INI text from memory and checks its lookups, then edits a parsed text and compares the
 * exact result, also through the helpers that take a path.
 */
#include <gtest/gtest.h>

#include "platform/ini.h"
#include "testing/suite_test.h"

TEST(Ini, ReadsLikeAPrivateProfileFile) {
  plat::IniFile ini;
  // The byte order mark, mixed line ends, blanks and quotes must not show in the values.
  ini.Parse("\xEF\xBB\xBF; comment\r\n[BusinessServer]\r\nIP = 10.0.0.5 \r\nPort=\"8080\"\r\n"
            "[HQ Module]\nname=quotefeed\n");
  EXPECT_EQ(ini.GetString("businessserver", "ip"), "10.0.0.5");
  EXPECT_EQ(ini.GetInt("BusinessServer", "Port"), 8080);
  EXPECT_EQ(ini.GetString("HQ Module", "Name"), "quotefeed");
  EXPECT_EQ(ini.GetString("BusinessServer", "missing", "dflt"), "dflt");
  EXPECT_FALSE(ini.Get("Nope", "IP"));
}

TEST(Ini, WritesKeepCommentsAndOrder) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/config.ini";
  plat::IniFile ini;
  ini.Parse("; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  // Names match in any case: z joins [A] before its blank line, y changes in place, and C becomes
  // a new last section.
  ini.Set("a", "z", "3");
  ini.Set("B", "Y", "4");
  ini.Set("C", "w", "5");
  ASSERT_TRUE(ini.Save(file));
  EXPECT_EQ(ini.Text(), "; keep me\n[A]\nx=1\nz=3\n\n[B]\ny=4\n[C]\nw=5\n");
  EXPECT_EQ(plat::ReadIniValue(file, "c", "W"), "5");
  EXPECT_TRUE(plat::WriteIniValue(file, "A", "x", "9"));
  EXPECT_EQ(plat::ReadIniValue(file, "A", "x"), "9");
  EXPECT_EQ(plat::ReadIniValue(dir.path() + "/missing.ini", "A", "x", "d"), "d");
}
