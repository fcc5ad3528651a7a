#include "foundation/upfile.h"

#include "foundation/install.h"
#include "foundation/text.h"

namespace {

std::string Join(std::initializer_list<const std::string*> fields) {
  std::string q;
  for (const std::string* f : fields) {
    if (!q.empty() || f != *fields.begin()) q += '|';
    q += *f;
  }
  return q;
}

}  // namespace

void UpFile_GetUpdateFileUrl(std::string& out, const std::string& a, const std::string& b,
                             const std::string& c, const std::string& d, const std::string& e) {
  out = "/UpFile/UpdateFile.ashx?appKey=" + Join({&a, &b, &c, &d, &e});
}

void UpFile_GetUpdateFileUrlEx(std::string& out, const std::string& a, const std::string& b,
                               const std::string& c, const std::string& d, const std::string& e) {
  const std::string c_ = c + "_";
  out = "/UpFile/UpdateFile.ashx?appKey=" + Join({&a, &b, &c_, &d, &e});
}

void UpFile_GetDownFileUrl(std::string& out, const std::string& fileName,
                           const std::string& userId, const std::string& folderKind) {
  out = "/UpFile/DownFile.aspx?appKey=" + Join({&fileName, &userId, &folderKind});
}

void UpFile_GetUpdateReturnUrl(std::string& out, const std::string& a, const std::string& b) {
  out = "/UpFile/UpdateReturn.ashx?appKey=" + Join({&a, &b});
}

void UpFile_GetUpdateFileListUrl(std::string& out, const std::string& userId,
                                 const std::string& folderKind) {
  out = "/UpFile/UpdateFileList.ashx?appKey=" + Join({&userId, &folderKind});
}

void UpFile_GetLoginUrl(const std::string& host, std::string& out, const std::string& appKey,
                        const std::string& name, const std::string& sign,
                        const std::string& soft) {
  out = "http://" + host + "/LoginSer.aspx?appKey=" + Str_UrlEncodeComponent(appKey) +
        "&name=" + Str_UrlEncodeComponent(name) + "&sign=" + Str_UrlEncodeComponent(sign) +
        "&soft=" + Str_UrlEncodeComponent(soft);
}

std::string UpFile_GetRequestCode(int index) {
  const std::string value = File_GetConfigValue(index == 2 ? "UpFileCode2" : "UpFileCode1");
  return value.empty() ? std::string("000") : value;
}
