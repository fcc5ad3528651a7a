#include "foundation/upfile.h"
#include "foundation/upload.h"

#include <gtest/gtest.h>

namespace {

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

TEST(UpFileUrls, LoginUrlIsEncodedAsAWhole) {
  std::string out;
  UpFile_GetLoginUrl("10.0.0.5", out, "1", "li si", "pw", "期货");
  EXPECT_EQ(out,
            "http://10.0.0.5/LoginSer.aspx?appKey=1&name=li+si&sign=pw&soft=%E6%9C%9F%E8%B4%A7");
}

TEST(UploadBody, LaysOutTheMultipartPartsByteForByte) {
  const std::string file(1000, '\x5a');
  const auto body = Http_BuildUploadBody("cfg.zip", file);
  ASSERT_TRUE(body);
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
  EXPECT_NE(body->find("filename=\"\xC5\xE4\xD6\xC3.zip\""), std::string::npos);
  for (const char* bad : {"a\"b.zip", "a\r\nX: y", "a\nb"})
    EXPECT_FALSE(Http_BuildUploadBody(bad, "x")) << bad;
}

}  // namespace
