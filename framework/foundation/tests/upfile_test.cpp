/*
 * Checks the request texts and bodies built for the file service against literal expected values.
 * The URL builders write into a caller's string, and the login URL in addition escapes its values.
 * The upload builder returns a testable result that holds the whole multipart body, or nothing
 * when the file name cannot stand in a header. The tests compare strings only and contact no
 * server.
 */
#include "foundation/upfile.h"
#include "foundation/upload.h"

#include <gtest/gtest.h>

namespace {

// The same string is passed to call after call, so each builder has to replace its contents and
// not append. The fields are joined by bars. The third value of the Ex form is followed by an
// underscore, and an empty field keeps its place, as in "u1||000", so that later fields do not
// shift.
TEST(UpFileUrls, FormatFieldsAsTheFileServiceExpects) {
  std::string out;
  UpFile_GetUpdateFileListUrl(out, "A1", "user");
  EXPECT_EQ(out, "/UpFile/UpdateFileList.ashx?appKey=A1|user");
  UpFile_GetUpdateFileUrlEx(out, "a", "b", "c", "d", "e");
  EXPECT_EQ(out, "/UpFile/UpdateFile.ashx?appKey=a|b|c_|d|e");
  UpFile_GetUpdateFileUrl(out, "000", "u1", "", "000", "user");
  EXPECT_EQ(out, "/UpFile/UpdateFile.ashx?appKey=000|u1||000|user");
  UpFile_GetDownFileUrl(out, "17_cfg.zip", "u1", "user");
  EXPECT_EQ(out, "/UpFile/DownFile.aspx?appKey=17_cfg.zip|u1|user");
  UpFile_GetUpdateReturnUrl(out, "u1", "err");
  EXPECT_EQ(out, "/UpFile/UpdateReturn.ashx?appKey=u1|err");
}

// A space becomes a plus sign, and the two Chinese characters become six escapes, one for each of
// their UTF-8 bytes.
TEST(UpFileUrls, LoginUrlIsEncodedAsAWhole) {
  std::string out;
  UpFile_GetLoginUrl("10.0.0.5", out, "1", "li si", "pw", "期货");
  EXPECT_EQ(out,
            "http://10.0.0.5/LoginSer.aspx?appKey=1&name=li+si&sign=pw&soft=%E6%9C%9F%E8%B4%A7");
}

// Each value is escaped on its own, so the server reads back exactly what was
// typed: the expected texts are written out by hand from the byte values.
TEST(UpFileUrls, LoginValuesKeepTheirReservedCharacters) {
  struct Case {
    const char* name;
    const char* sign;
    const char* expected;
  };
  // An unescaped & in the sign value would start a new field, and an unescaped + would be read
  // back as a space, hence %26 and %2B. The characters - _ . ~ pass through as they are.
  const Case cases[] = {
      {"u1", "a&b=c", "appKey=1&name=u1&sign=a%26b%3Dc&soft=S"},
      {"u1", "#1+2%", "appKey=1&name=u1&sign=%231%2B2%25&soft=S"},
      {"K-7_x.y~", "p/q?r", "appKey=1&name=K-7_x.y~&sign=p%2Fq%3Fr&soft=S"},
      {"a b", "\xe5\xaf\x86", "appKey=1&name=a+b&sign=%E5%AF%86&soft=S"},
  };
  for (const Case& c : cases) {
    std::string out;
    // The host is not escaped: the colon before the port stays a colon.
    UpFile_GetLoginUrl("10.0.0.5:8080", out, "1", c.name, c.sign, "S");
    EXPECT_EQ(out, std::string("http://10.0.0.5:8080/LoginSer.aspx?") + c.expected) << c.sign;
  }
}

TEST(UploadBody, LaysOutTheMultipartPartsByteForByte) {
  const std::string file(1000, '\x5a');
  const auto body = Http_BuildUploadBody("cfg.zip", file);
  ASSERT_TRUE(body);
  // The parts are the opening boundary line (2 dashes + 43 + CRLF = 47), the disposition line
  // (71), the type line with the blank line after it (42), the file, and the closing boundary
  // (CRLF + 2 + 43 + 2 + CRLF = 51). The offsets 47, 118, 160 and 1160 used below are their
  // running sums.
  EXPECT_EQ(body->size(), 47u + 71u + 42u + 1000u + 51u);
  const std::string boundary = "-----------------------------67491722032265";
  EXPECT_EQ(boundary.size(), 43u);
  EXPECT_EQ(body->substr(0, 47), "--" + boundary + "\r\n");
  EXPECT_EQ(body->substr(47, 71),
            "Content-Disposition: form-data; name=\"fileupload\"; filename=\"cfg.zip\"\r\n");
  EXPECT_EQ(body->substr(118, 42), "Content-Type: application/octet-stream\r\n\r\n");
  EXPECT_EQ(body->substr(160, 1000), file);
  EXPECT_EQ(body->substr(1160), "\r\n--" + boundary + "--\r\n");
}

TEST(UploadBody, AnnouncesNamesInGbkAndRefusesHeaderBreakingNames) {
  const auto body = Http_BuildUploadBody("配置.zip", "x");
  ASSERT_TRUE(body);
  // The two characters take two GBK bytes each, where UTF-8 would take three.
  EXPECT_NE(body->find("filename=\"\xC5\xE4\xD6\xC3.zip\""), std::string::npos);
  // A quote would end the filename value early, and a line break would start a new header line. A
  // lone line feed is refused as well as CR LF.
  for (const char* bad : {"a\"b.zip", "a\r\nX: y", "a\nb"})
    EXPECT_FALSE(Http_BuildUploadBody(bad, "x")) << bad;
}

}  // namespace
