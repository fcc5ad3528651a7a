// The cloud strategy page's navigation rule (`CloudPageNavigation`): only the
// page itself is followed; the site's other addresses go to the import; the
// rest is refused without a download.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/cloud_page.h"

namespace {

struct Recorder {
  std::vector<std::string> imported;
  std::vector<std::string> shown;
  std::string answer = "下载策略失败!";
  CloudPageServices Services() {
    CloudPageServices s;
    s.site = "http://127.0.0.1:8080";
    s.userId = "u1";
    s.downloadAndImport = [this](const std::string& url) {
      imported.push_back(url);
      return answer;
    };
    s.showResult = [this](const std::string& text) { shown.push_back(text); };
    return s;
  }
};

TEST(CloudPageNavigation, TheAddressesOfThePage) {
  EXPECT_EQ(CloudPage_BaseAddress("http://127.0.0.1:8080/"), "http://127.0.0.1:8080/all_pc_phone/index.html");
  EXPECT_EQ(CloudPage_Url("http://127.0.0.1:8080", "u 1"),
            "http://127.0.0.1:8080/all_pc_phone/index.html?appKey=u%201");
}

TEST(CloudPageNavigation, OnlyThePageItselfIsFollowed) {
  struct Case {
    const char* url;
    bool follow;
    bool imported;
  } cases[] = {
      {"about:blank", false, false},
      {"http://127.0.0.1:8080/all_pc_phone/index.html?appKey=u1", true, false},
      {"http://127.0.0.1:8080/all_pc_phone/index.html?appKey=u1&tab=mine", true, false},
      {"HTTP://127.0.0.1:8080/all_pc_phone/index.html", true, false},
      {"http://127.0.0.1:8080/CL/MaCross.cz", false, true},
      {"http://127.0.0.1:8080/CL/CLlist.aspx", false, true},
      {"http://127.0.0.1:8080/all_pc_phone/other.html", false, true},
      {"http://127.0.0.1:8080/all_pc_phone/index.htmlx", false, true},
      {"http://other.example/", false, false},
      {"http://other.example/all_pc_phone/index.html", false, false},
      {"http://other.example/?u=http://127.0.0.1:8080/all_pc_phone/index.html", false, false},
      {"http://127.0.0.1:8081/all_pc_phone/index.html", false, false},
      {"https://127.0.0.1:8080/all_pc_phone/index.html", false, false},
      {"http://127.0.0.1:8080@other.example/all_pc_phone/index.html", false, false},
      {"http://u@127.0.0.1:8080/all_pc_phone/index.html", false, false},
      {"file:///etc/passwd", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(CloudPage_OnNavigation(c.url, r.Services()), c.follow) << c.url;
    EXPECT_EQ(r.imported.size(), c.imported ? 1u : 0u) << c.url;
    EXPECT_EQ(r.shown.size(), c.imported ? 1u : 0u) << c.url;
  }
}

TEST(CloudPageNavigation, TheImportsTextIsShown) {
  Recorder r;
  r.answer = "均线交叉策略导入成功!";
  EXPECT_FALSE(CloudPage_OnNavigation("http://127.0.0.1:8080/CL/MaCross.cz", r.Services()));
  ASSERT_EQ(r.imported.size(), 1u);
  EXPECT_EQ(r.imported[0], "http://127.0.0.1:8080/CL/MaCross.cz");
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.shown[0], "均线交叉策略导入成功!");
  // The site on its default port is the same site.
  Recorder d;
  CloudPageServices s = d.Services();
  s.site = "http://127.0.0.1";
  EXPECT_TRUE(CloudPage_OnNavigation("http://127.0.0.1:80/all_pc_phone/index.html?x=1", s));
}

}  // namespace
