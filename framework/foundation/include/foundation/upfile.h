// Request texts of the business web server's file service ("/UpFile/") and
// its login page. They only format text; the HTTP layer sends them. Fields are
// inserted as they are, joined by "|" in the single query key appKey.
#pragma once

#include <string>

// "/UpFile/UpdateFile.ashx?appKey=a|b|c|d|e"
void UpFile_GetUpdateFileUrl(std::string& out, const std::string& a, const std::string& b,
                             const std::string& c, const std::string& d, const std::string& e);
// "/UpFile/UpdateFile.ashx?appKey=a|b|c_|d|e" (error-report uploads)
void UpFile_GetUpdateFileUrlEx(std::string& out, const std::string& a, const std::string& b,
                               const std::string& c, const std::string& d, const std::string& e);
// "/UpFile/DownFile.aspx?appKey=<file>|<user>|<kind>"
void UpFile_GetDownFileUrl(std::string& out, const std::string& fileName,
                           const std::string& userId, const std::string& folderKind);
// "/UpFile/UpdateReturn.ashx?appKey=a|b"
void UpFile_GetUpdateReturnUrl(std::string& out, const std::string& a, const std::string& b);
// "/UpFile/UpdateFileList.ashx?appKey=<user>|<kind>"
void UpFile_GetUpdateFileListUrl(std::string& out, const std::string& userId,
                                 const std::string& folderKind);

// "http://<host>/LoginSer.aspx?appKey=..&name=..&sign=..&soft=..": each value
// percent-encoded on its own (Str_UrlEncodeComponent: every byte outside
// letters, digits and "-_.~" escaped, a blank "+"), so a name or password
// holding "&", "=", "#", "+" or "%" reaches the server as typed. The host
// ("host" or "host:port") is used as given. The result carries the password:
// never log it.
void UpFile_GetLoginUrl(const std::string& host, std::string& out, const std::string& appKey,
                        const std::string& name, const std::string& sign,
                        const std::string& soft);

// The two fixed request codes of the file-service uploads (configuration
// backups and error reports): the settings "UpFileCode1" and "UpFileCode2" of
// config/sysset.json, "000" when not set. `index` is 1 or 2.
std::string UpFile_GetRequestCode(int index);
