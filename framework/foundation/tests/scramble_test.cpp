/*
 * Checks byte scrambling with a five-byte key taken from an ini setting, inflation of zlib data in
 * memory, and unpacking of gzip files. Each test builds its own input in a temporary folder or
 * compresses it with zlib directly, so the tests share no state. The scrambling tests go from the
 * setting to the key and then through both directions of the cipher. The unpacking tests look at
 * the return code and also at what a failure leaves in the output string or on disk.
 */
#include "foundation/scramble.h"
#include "foundation/zipdir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "testing/suite_test.h"

namespace {

// compressBound gives the worst-case size for the buffer; compress then overwrites size with the
// bytes really used, and the resize cuts the unused tail off.
std::string Zlib(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           data.size());
  out.resize(size);
  return out;
}

TEST(Scrambler, RoundTripKeepsEveryByteEvenThoseEqualToTheKey) {
  suitetest::TempInstallDir dir;
  // The list mixes a hexadecimal number with decimal ones and has blanks after the commas; 0x41 is
  // 65, the code of 'A'.
  dir.write("config/config.ini", "[Scramble]\nKey = 0x41, 66, 67, 68, 69\n");
  EXPECT_EQ(Formula_GetScrambleKey(), (ScrambleKey{0x41, 66, 67, 68, 69}));
  // 'A' at position 0 and 'B' at position 1 equal their key bytes: their
  // scrambled bytes are 0, which must not cut the data short.
  const std::string plain = std::string("AB-secret\0tail", 14);
  std::string scrambled, back;
  ASSERT_TRUE(Formula_Enciphering(plain.data(), plain.size(), scrambled));
  EXPECT_EQ(scrambled.size(), plain.size());
  EXPECT_EQ(scrambled[0], '\0');
  EXPECT_NE(scrambled, plain);
  ASSERT_TRUE(Formula_Deciphering(scrambled.data(), scrambled.size(), back));
  EXPECT_EQ(back, plain);
}

TEST(Scrambler, NullInputFailsEmptyInputGivesEmptyText) {
  suitetest::TempInstallDir dir;
  std::string out = "x";
  EXPECT_FALSE(Formula_Enciphering(nullptr, 3, out));
  EXPECT_FALSE(Formula_Deciphering(nullptr, 3, out));
  // Zero length is valid input and replaces the old "x" with empty text, while a null pointer is
  // refused.
  EXPECT_TRUE(Formula_Enciphering("", 0, out));
  EXPECT_EQ(out, "");
}

TEST(Scrambler, MissingOrMalformedKeySettingFallsBackToDefault) {
  suitetest::TempInstallDir dir;
  EXPECT_EQ(Formula_GetScrambleKey(), kDefaultScrambleKey);
  // One number too few, one too many, a value above the byte range 0 to 255, and text that is no
  // number: a bad list is dropped whole, not used in part.
  for (const char* bad : {"1,2,3,4", "1,2,3,4,5,6", "1,2,3,4,256", "a,b,c,d,e"}) {
    dir.write("config/config.ini", std::string("[Scramble]\nKey=") + bad + "\n");
    EXPECT_EQ(Formula_GetScrambleKey(), kDefaultScrambleKey) << bad;
  }
  // The default key changes every byte of ordinary text.
  const std::string text = "测试 code 123";
  std::string out;
  Formula_Enciphering(text.data(), text.size(), out);
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_NE(out[i], '\0');
}

TEST(Uncompress, InflatesLargeExpansionsAndKeepsZeroBytes) {
  // Far more than ten times its compressed size.
  std::string big(200000, 'a');
  big[100] = '\0';
  std::string out = "unchanged";
  const std::string z = Zlib(big);
  ASSERT_TRUE(Str_Uncompress(z.data(), z.size(), out));
  EXPECT_EQ(out, big);
}

TEST(Uncompress, RejectsDataThatIsNoCompleteZlibStream) {
  const std::string z = Zlib("hello hello hello hello");
  // Cutting three bytes hits the four-byte checksum that ends a zlib stream, so the text may be
  // all there and the stream still counts as incomplete.
  for (const std::string& bad :
       {std::string("plain text"), z.substr(0, z.size() - 3), std::string()}) {
    std::string out = "unchanged";
    EXPECT_FALSE(Str_Uncompress(bad.data(), bad.size(), out));
    EXPECT_EQ(out, "unchanged");
  }
}

TEST(Gunzip, UnpacksWholeFileAndLeavesOldTargetOnFailure) {
  suitetest::TempDir dir;
  const std::string gz = dir.path() + "/a.gz", target = dir.path() + "/a.txt";
  {
    gzFile f = gzopen(gz.c_str(), "wb");
    const std::string text(100000, 'x');
    gzwrite(f, text.data(), text.size());
    // gzclose writes the rest of the data and the gzip trailer; before it the archive is not
    // complete.
    gzclose(f);
  }
  EXPECT_EQ(File_GunzipFile(target, gz), 0);
  EXPECT_EQ(std::filesystem::file_size(target), 100000u);

  EXPECT_EQ(File_GunzipFile(dir.path() + "/none.txt", dir.path() + "/missing.gz"), -1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/none.txt"));

  // A truncated archive fails and the earlier target stays as it was.
  const auto whole = std::filesystem::file_size(gz);
  std::filesystem::resize_file(gz, whole / 2);
  EXPECT_EQ(File_GunzipFile(target, gz), -1);
  EXPECT_EQ(std::filesystem::file_size(target), 100000u);
}

// A few kilobytes that unpack to a megabyte pass only a limit of a megabyte.
TEST(Gunzip, MoreThanTheLimitIsRefused) {
  suitetest::TempDir dir;
  const std::string gz = dir.path() + "/bomb.gz", target = dir.path() + "/bomb";
  {
    gzFile f = gzopen(gz.c_str(), "wb9");
    // Deflate shrinks zeros about a thousandfold, so these 1048576 bytes take far less than the
    // 8192 checked below.
    const std::string zeros(1 << 20, '\0');
    gzwrite(f, zeros.data(), zeros.size());
    gzclose(f);
  }
  ASSERT_LT(std::filesystem::file_size(gz), 8192u);
  // The limit is inclusive: 1048575 refuses the file, 1048576 lets it through. The refusal also
  // leaves no partial target, so the folder holds the archive alone.
  EXPECT_EQ(File_GunzipFile(target, gz, (1 << 20) - 1), -1);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "nothing left behind";
  EXPECT_EQ(File_GunzipFile(target, gz, 1 << 20), 0);
  EXPECT_EQ(std::filesystem::file_size(target), 1u << 20);
  EXPECT_EQ(File_MaxUnpackedBytes(), 512u << 20) << "the default of the setting";
}

}  // namespace
