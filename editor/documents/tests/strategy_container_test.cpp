/*
 * Writes strategy containers, reads them back and also takes the stored bytes apart with zlib and
 * its own header reader, so that an error shared by writer and reader still shows. A container is
 * a 72-byte header followed by a zlib stream, which inflates to a marker byte, the password and
 * the text, scrambled with the installation's key. The helpers at the top decode this layout or
 * build unscrambled and damaged files by hand. The tests work in a temporary installation
 * directory, whose config file can supply the key.
 */
#include "documents/strategy_container.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "foundation/scramble.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"

namespace {

std::uint32_t U32(const std::string& file, std::size_t at) {
  std::uint32_t v = 0;
  // Starting at the high byte makes this a little-endian read: the bytes 01 04 00 00 give 0x0401,
  // which is 1025. The cast to unsigned char keeps a byte of 0x80 or more from spreading its sign
  // over the higher bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(file[at + i]);
  return v;
}

std::string Zlib(const std::string& data) {
  // compressBound gives the worst-case length, so compress has room whatever the data holds. It
  // then sets size to the length really used, and the resize cuts off the rest.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           data.size());
  out.resize(size);
  return out;
}

// The payload of a container as stored: inflated by zlib itself.
std::string Inflated(const std::string& file) {
  const std::uint32_t packed = U32(file, 36);
  // The recorded plain size is only an upper bound for the buffer: "abc" without a password
  // records 1025 but inflates to 8 bytes. uncompress reads the room from size and puts the
  // produced length back there.
  std::string out(U32(file, 32) + 2, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(file.data() + 72), packed),
            Z_OK);
  out.resize(size);
  return out;
}

// Its first `n` bytes unscrambled with the installation's key.
std::string Payload(const std::string& file, std::size_t n) {
  // The same call scrambles and unscrambles. The cut has to start at byte 0, because the key goes
  // by position, and n has to stop before the zero padding, which is stored without scrambling.
  return Formula_Scramble(Inflated(file).substr(0, n), Formula_GetScrambleKey());
}

// The sizes go in low byte first, as U32 reads them. The remaining bytes stay zero, the flag at
// byte 30 among them.
std::string Header(std::uint32_t plain, std::uint32_t packed, bool magic) {
  std::string h(72, '\0');
  if (magic) h.replace(0, 10, "Vrnq v2.00");
  for (int i = 0; i < 4; ++i) {
    h[32 + i] = static_cast<char>((plain >> (8 * i)) & 0xFF);
    h[36 + i] = static_cast<char>((packed >> (8 * i)) & 0xFF);
  }
  return h;
}

// plain is the size the header must record; readLength is the length the stream inflates to, which
// is also what a read returns.
struct Case {
  const char* label;
  std::string text, password;
  int flag;
  unsigned marker;
  std::uint32_t plain;
  int readLength;
};

TEST(StrategyContainer, WritesTheFieldsAndReadsBackTextAndPassword) {
  suitetest::TempInstallDir dir;
  const std::string password30(30, 'p');
  // The marker is 1 without a password and otherwise '0' plus the password's length: 48 + 30 = 78
  // for 30 bytes. A short payload is padded to twice its used length, so "123456" with "abc" uses
  // 1 + 6 + 3 = 10 bytes and inflates to 20. The 1024-byte text uses 1025 bytes and gets no
  // padding.
  const Case cases[] = {
      {"no password", "abc", "", 0, 1, 1025, 8},
      {"six-byte password", "abc", "123456", 1, '6', 1031, 20},
      {"empty text", "", "", 0, 1, 1025, 2},
      {"1024-byte text", std::string(1024, 'x'), "", 0, 1, 2049, 1025},
      {"30-byte password", "abc", password30, 1, 78, 1024 + 1 + 30, 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir / "s.qrx";
    ASSERT_EQ(Formula_WriteScriptFile(c.text, c.password, path), 0);
    const std::string file = dir.read("s.qrx");
    ASSERT_GT(file.size(), 72u);
    // The explicit length of 11 keeps the zero byte after the ten magic characters in the
    // comparison.
    EXPECT_EQ(file.substr(0, 11), std::string("Vrnq v2.00\0", 11));
    EXPECT_EQ(file[30], c.flag);
    EXPECT_EQ(U32(file, 32), c.plain);
    EXPECT_EQ(U32(file, 36), file.size() - 72);
    const std::string payload = Payload(file, 1 + c.password.size() + c.text.size());
    ASSERT_FALSE(payload.empty());
    EXPECT_EQ(static_cast<unsigned char>(payload[0]), c.marker);
    EXPECT_EQ(payload.substr(1, c.password.size()), c.password);

    // The reported size is the recorded plain size plus 30, so 1055 for 1025. Callers pass it on
    // as the capacity of a read.
    EXPECT_EQ(Formula_GetScriptFileSize(path), static_cast<int>(c.plain + 30));
    // Both strings start with old content, because a read must replace the text even by an empty
    // one but leave the password alone when the container has none.
    std::string text = "old", password = "unchanged";
    EXPECT_EQ(Formula_ReadScriptFile(text, c.plain + 30, password, path), c.readLength);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(password, c.password.empty() ? "unchanged" : c.password);
    // A capacity equal to the inflated length is too small.
    EXPECT_EQ(Formula_ReadScriptFile(text, c.readLength, password, path), -1);
  }
}

TEST(StrategyContainer, KnownLengthKeepsEveryByteAndLeavesOtherFilesAsBefore) {
  suitetest::TempInstallDir dir;
  // Every byte 0x09..0xFE at every position mod 5; the key holds bytes of that
  // range, which scramble to zero where they meet their key byte.
  std::string run;
  for (int b = 0x09; b <= 0xFE; ++b) run += static_cast<char>(b);
  std::string every;
  for (int i = 0; i < 5; ++i) every += run;  // 246 bytes a run: each shifts by one
  // The first key holds 9 and 254, the two ends of the text's byte range. The second is 255
  // throughout, a value the text never contains.
  for (const char* key : {"9,65,128,200,254", "255,255,255,255,255"}) {
    SCOPED_TRACE(key);
    dir.write("config/config.ini", std::string("[Scramble]\nKey=") + key + "\n");
    // The two texts fall on either side of the padding limit: 5 * 246 = 1230 bytes are stored as
    // they are, while 100 bytes are padded.
    for (const std::string& text : {every, run.substr(0, 100)}) {
      const std::string path = dir / "k.qrx";
      ASSERT_EQ(Formula_WriteScriptFile(text, "pw", path), 0);
      std::string back, password;
      EXPECT_GT(Formula_ReadScriptFile(back, Formula_GetScriptFileSize(path), password, path), 0);
      EXPECT_EQ(back, text);
      EXPECT_EQ(password, "pw");
      // The payload is the scrambled marker, password and text, then zeros up
      // to twice that length (at most 1024 bytes) for a short text.
      const std::string used = std::string("2pw") + text;
      std::string expected = Formula_Scramble(used, Formula_GetScrambleKey());
      // The zeros are added after scrambling, so they are stored as plain zeros. The short text
      // uses 3 + 100 = 103 bytes and grows to 206.
      if (used.size() < 1024) expected.resize(std::min<std::size_t>(2 * used.size(), 1024), '\0');
      EXPECT_EQ(Inflated(dir.read("k.qrx")), expected);
    }
  }
}

TEST(StrategyContainer, HeaderSizeReadsMissingBytesAsZero) {
  suitetest::TempInstallDir dir;
  // Ten bytes end before the size field at 32, so the plain size counts as 0 and the result is 0 +
  // 30. A file without any byte is treated like a missing one.
  dir.write("short.qrx", "0123456789");
  dir.write("empty.qrx", "");
  EXPECT_EQ(Formula_GetScriptFileSize(dir / "short.qrx"), 30);
  EXPECT_EQ(Formula_GetScriptFileSize(dir / "empty.qrx"), -1);
  EXPECT_EQ(Formula_GetScriptFileSize(dir / "missing.qrx"), -1);
}

TEST(StrategyContainer, AFileWithoutTheMagicIsReadUnscrambled) {
  suitetest::TempInstallDir dir;
  // The literal is split because a hex escape takes in the hex digits after it, and "a", "b" and
  // "c" are such digits. The leading 1 is the marker for no password.
  const std::string stream = Zlib(std::string("\x01" "abc", 4));
  dir.write("plain.qrx", Header(1025, stream.size(), false) + stream);
  std::string text, password = "kept";
  EXPECT_EQ(Formula_ReadScriptFile(text, 1055, password, dir / "plain.qrx"), 4);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(password, "kept");
}

TEST(StrategyContainer, DamagedSizesAndLongPasswordsAreRefused) {
  suitetest::TempInstallDir dir;
  // A sound stream of four plain bytes, so that in the rows using it the header is what causes the
  // refusal.
  const std::string stream = Zlib(std::string("\x01" "abc", 4));
  struct Bad {
    const char* label;
    std::string file;
  } bad[] = {
      {"compressed size beyond the file", Header(1025, stream.size() + 1, false) + stream},
      {"plain size over 64 MiB", Header(kContainerMaxPlainSize + 1, stream.size(), false) + stream},
      {"inflates beyond the plain size", Header(1, stream.size(), false) + stream},
      {"damaged stream", Header(1025, 8, false) + "garbage!"},
      {"header only", Header(1025, 0, true)},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.label);
    dir.write("bad.qrx", b.file);
    std::string text = "untouched", password;
    // The capacity of 1 GiB rules out a refusal for lack of room, and the text must stay untouched
    // because a caller may still be showing it.
    EXPECT_EQ(Formula_ReadScriptFile(text, 1u << 30, password, dir / "bad.qrx"), -1);
    EXPECT_EQ(text, "untouched");
  }
  // The comma expression writes the file first and then yields its path. The header alone is
  // enough for the refusal, as no stream follows it.
  EXPECT_EQ(Formula_GetScriptFileSize((dir.write("big.qrx", Header(kContainerMaxPlainSize + 1, 0, true)),
                                       dir / "big.qrx")),
            -1);

  // A 31-byte password is refused and the old container stays.
  ASSERT_EQ(Formula_WriteScriptFile("old", "", dir / "s.qrx"), 0);
  const std::string before = dir.read("s.qrx");
  // The limit lies between the 30 bytes accepted above and these 31.
  EXPECT_EQ(Formula_WriteScriptFile("new", std::string(31, 'p'), dir / "s.qrx"), kContainerPasswordTooLong);
  EXPECT_EQ(dir.read("s.qrx"), before);
  // A write that fails on the way leaves the old container whole.
  plat::InjectWriteFailureAfter(10);
  EXPECT_EQ(Formula_WriteScriptFile("new", "", dir / "s.qrx"), -1);
  // Switching the injected failure off again is needed before later writes, which would otherwise
  // be hit as well.
  plat::InjectWriteFailureAfter(-1);
  EXPECT_EQ(dir.read("s.qrx"), before);
  // The temporary file of the failed write must not stay behind either.
  EXPECT_FALSE(dir.exists("s.qrx.tmp-write"));
}

TEST(StrategyContainer, ProgramTextsAreStoredAsGbk) {
  suitetest::TempInstallDir dir;
  const std::string text = "// 双均线\nVars: Numeric a;";
  ASSERT_EQ(StrategyContainer::Write(dir / "g.qrx", text, "密码"), 0);
  // The class takes UTF-8 and stores GBK, with the password first. Its two characters are six
  // bytes in UTF-8 but four here, so lengths inside the container have to be counted after the
  // conversion.
  const std::string gbk = Str_Utf8ToGbk("密码") + Str_Utf8ToGbk(text);
  EXPECT_EQ(Payload(dir.read("g.qrx"), 1 + gbk.size()).substr(1), gbk);
  std::string back, password;
  ASSERT_TRUE(StrategyContainer::Read(dir / "g.qrx", back, password));
  EXPECT_EQ(back, text);
  EXPECT_EQ(password, "密码");
  EXPECT_FALSE(StrategyContainer::Read(dir / "missing.qrx", back, password));
  // 16 Chinese characters are 32 GBK bytes: too long.
  EXPECT_EQ(StrategyContainer::Write(dir / "g.qrx", text, "一二三四五六七八九十一二三四五六"),
            kContainerPasswordTooLong);
}

}  // namespace
