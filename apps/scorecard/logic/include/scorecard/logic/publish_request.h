// Strategy publishing without a widget: the offer's checks (the agreement,
// the strategy name's rule before any path is built, no "|" in a field, the
// prices numbers), the package's folder and contents, the upload's query
// and its masked form for the log, the confirmation's query and answer, and
// the agreement's text. The package itself is made by PublishPackage over
// the file system; the upload and the question are the caller's.
#pragma once

#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kPublishNotAgreed = "您尚未同意策略协议!";
inline constexpr const char* kPublishNotBuilt = "请先编译后再导出！";
inline constexpr const char* kPublishDone = "策略发布成功。";
inline constexpr const char* kPublishFailed = "策略发布失败。";
inline constexpr const char* kPublishUploadPath = "/CL/CLUpdateFile.ashx";
inline constexpr const char* kPublishConfirmPath = "/UpFile/UpdateReturn.ashx";

// The dialog's eight texts.
struct PublishFields {
  std::string name;         // 策略名称
  std::string contracts;    // 适合品种
  std::string holding;      // 持仓类型
  std::string style;        // 风格类型
  std::string rentOrSale;   // 租售
  std::string discount;     // 优惠价
  std::string market;       // 市场价
  std::string description;  // 策略详细描述
};

// The query's fixed words: settings, with these defaults.
struct PublishWords {
  std::string md5 = "md5";
  std::string pwd = "pwd";
  std::string user = "user";
};

const std::vector<std::string>& Publish_HoldingTypes();  // 日内, 隔夜
const std::vector<std::string>& Publish_StyleTypes();    // 趋势 … 组合
const std::vector<std::string>& Publish_RentOrSale();    // 出租, 出售

// The agreement's six lines joined by line breaks, `phone` the supervision number.
std::string Publish_AgreementText(const std::string& product, const std::string& company, const std::string& phone);

// "" when the offer may go out, else the refusal: the agreement, then the
// strategy name (`nameProblem`: the new-strategy rule's message, "" fine),
// then a "|" in any field (named), then prices that are no numbers.
std::string Publish_Check(bool agreed, const PublishFields& fields,
                          const std::function<std::string(const std::string&)>& nameProblem);

// "/CL/CLUpdateFile.ashx?appKey=md5|<user>|pwd|0|user&data=<name>|…|<description>":
// each value percent-encoded on its own, the separators literal.
std::string Publish_UploadQuery(const std::string& userId, const PublishFields& fields, const PublishWords& words);
// The same with the appKey's value masked, for the log.
std::string Publish_MaskedQuery(const std::string& query);
// "/UpFile/UpdateReturn.ashx?appKey=<user>|user".
std::string Publish_ConfirmQuery(const std::string& userId, const PublishWords& words);
// The server's answer confirms the publication: it begins with "ok".
bool Publish_Confirmed(const std::string& answer);

// The temporary folder: `base` (source folder + module name) with "1"
// appended while `taken` says the name is in use.
std::string Publish_TempFolder(const std::string& base, const std::function<bool(const std::string&)>& taken);

// What goes into the package: <module>.so and <module>.json of the module's
// folder (each when it exists), and <module>.txt holding the catalogue
// description (GBK).
struct PublishPackage {
  std::string installDir;  // with a trailing '/'
  std::string modulePath;  // relative to the installation folder
  std::string moduleName;  // the module's file name without ".so"
  std::string strategyName;  // the typed name: the package's and the copy's "strCode"
  std::string description;   // the catalogue text (UTF-8; written as GBK)
};
// Builds system/temp/<name>.cz; "" done, else why not (nothing uploaded then).
// The user's own property file is not changed: only its copy gets "strCode".
std::string Publish_MakePackage(const PublishPackage& package, std::string& packagePath);
