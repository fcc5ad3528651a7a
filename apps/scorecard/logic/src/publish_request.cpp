/*
 * Prepares a strategy for publishing: the choice lists and agreement text, the check of the typed
 * fields, the upload and confirm queries, and the package file. Publish_Check belongs before
 * Publish_UploadQuery, because the query joins the fields with "|" and relies on none of them
 * holding one. Publish_MakePackage gathers the module's files in a temporary folder, zips that
 * folder and removes it again, leaving the installed files as they are.
 */
#include "scorecard/logic/publish_request.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/text.h"
#include "foundation/zipdir.h"
#include "settings/strategysettings.h"

namespace fs = std::filesystem;

const std::vector<std::string>& Publish_HoldingTypes() {
  static const std::vector<std::string> items = {"日内", "隔夜"};
  return items;
}

const std::vector<std::string>& Publish_StyleTypes() {
  static const std::vector<std::string> items = {"趋势", "波段", "盘整", "短线", "高频", "组合"};
  return items;
}

const std::vector<std::string>& Publish_RentOrSale() {
  static const std::vector<std::string> items = {"出租", "出售"};
  return items;
}

std::string Publish_AgreementText(const std::string& product, const std::string& company, const std::string& phone) {
  return "1.发布者务必真实描述发布的策略，适合那些期货品种，那些合约，包括测试的合约，周期，时间，收益和风险情况。\n"
         " 2.发布者不能吹嘘，夸大其策略的功效，不能发布保证盈利等承诺的言词，更不能向投资者承诺稳定收益等。\n"
         " 3.发布者发布的策略，需要通过" + product + "两年左右的TIＣＫ数据，TICK评测达标后，才能上市销售。\n"
         " 4.发布者的策略成功销售后，出租策略免费3天，出售策略免费7天，发布者所得100%，只需缴纳10%的服务费。\n"
         " 5.投资有风险，入市需谨慎，" + company +
         "发布的策略，只对用户提供参考，不保证稳定盈利，其风险用户自行承担。\n"
         "6.凡是浮夸欺诈，违规对用户承诺保证收益等（请拨打监督电话" + phone + "举报。";
}

namespace {

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The number must reach to the end of the text and not be negative: "12.5" passes, "12元" and
  // "-1" don't. errno is cleared above because strtod sets it only on a range error.
  return errno == 0 && end == text.c_str() + text.size() && value >= 0;
}

}  // namespace

// Returns the first problem found, or an empty string when the fields can be sent. The agreement
// comes first, then the name rule, the separator and the two prices.
std::string Publish_Check(bool agreed, const PublishFields& f,
                          const std::function<std::string(const std::string&)>& nameProblem) {
  if (!agreed) return kPublishNotAgreed;
  if (nameProblem) {
    if (std::string problem = nameProblem(f.name); !problem.empty()) return "策略名称：" + problem;
  }
  const std::pair<const char*, const std::string*> named[] = {
      {"策略名称", &f.name},    {"适合品种", &f.contracts}, {"持仓类型", &f.holding},
      {"风格类型", &f.style},   {"租售", &f.rentOrSale},    {"优惠价", &f.discount},
      {"市场价", &f.market},    {"策略详细描述", &f.description}};
  for (const auto& [label, text] : named)
    if (text->find('|') != std::string::npos) return std::string(label) + "不能包含字符“|”";
  if (!IsNumber(f.discount)) return "优惠价须为数字";
  if (!IsNumber(f.market)) return "市场价须为数字";
  return {};
}

// Values are encoded one by one, while the "|" and "&" between them stay plain, so a value can't
// break the query apart. The order of the fields is their only label.
std::string Publish_UploadQuery(const std::string& userId, const PublishFields& f, const PublishWords& w) {
  const auto e = [](const std::string& v) { return Str_UrlEncodeComponent(v); };
  return std::string(kPublishUploadPath) + "?appKey=" + e(w.md5) + "|" + e(userId) + "|" + e(w.pwd) + "|0|" +
         e(w.user) + "&data=" + e(f.name) + "|" + e(f.contracts) + "|" + e(f.holding) + "|" + e(f.style) + "|" +
         e(f.rentOrSale) + "|" + e(f.discount) + "|" + e(f.market) + "|" + e(f.description);
}

// For showing a query without its key: "/p?appKey=a|b&data=c" becomes "/p?appKey=***&data=c". The
// first "&" ends the key part because those inside values are encoded. Without an "&", as in the
// confirm query, everything after "appKey=" is replaced.
std::string Publish_MaskedQuery(const std::string& query) {
  const std::string key = "appKey=";
  const auto at = query.find(key);
  if (at == std::string::npos) return query;
  const auto end = query.find('&', at);
  return query.substr(0, at + key.size()) + "***" + (end == std::string::npos ? "" : query.substr(end));
}

std::string Publish_ConfirmQuery(const std::string& userId, const PublishWords& w) {
  return std::string(kPublishConfirmPath) + "?appKey=" + Str_UrlEncodeComponent(userId) + "|" +
         Str_UrlEncodeComponent(w.user);
}

// Tests the start only: "ok" with more text behind it counts, "OK" doesn't.
bool Publish_Confirmed(const std::string& answer) { return answer.rfind("ok", 0) == 0; }

// Adds a "1" until the name is free: if "m" and "m1" are taken, the result is "m11". After 64
// tries it returns the last name untested, so the caller has to check again.
std::string Publish_TempFolder(const std::string& base, const std::function<bool(const std::string&)>& taken) {
  std::string folder = base;
  for (int i = 0; i < 64 && taken && taken(folder); ++i) folder += "1";
  return folder;
}

// Returns an empty string on success, else the problem text. installDir must end with a slash, as
// paths are appended to it directly. packagePath is set once the names pass, so it may be filled
// on a failure too.
std::string Publish_MakePackage(const PublishPackage& p, std::string& packagePath) {
  // The names become paths: no folder part, nothing hidden.
  for (const std::string* name : {&p.strategyName, &p.moduleName})
    if (name->empty() || name->front() == '.' || name->find_first_of("/\\") != std::string::npos)
      return "名称不能用作文件名：" + *name;
  packagePath = p.installDir + "system/temp/" + p.strategyName + ".cz";
  // Paths below the installation folder (the settings files take them so).
  const std::string sourceRel = fs::path(p.modulePath).parent_path().string() + "/";
  std::error_code ec;
  const std::string baseRel = Publish_TempFolder(sourceRel + p.moduleName, [&p](const std::string& rel) {
    std::error_code e;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // taken.
    return fs::exists(fs::symlink_status(p.installDir + rel, e));
  });
  const std::string base = p.installDir + baseRel;
  if (fs::exists(fs::symlink_status(base, ec))) return "临时文件夹已被占用：" + baseRel;
  if (!fs::create_directory(base, ec)) return "无法创建临时文件夹：" + baseRel;
  // Deletes the folder on every return from here on. It is declared only after create_directory
  // made the folder, so one that was there before is never removed.
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code e;
      fs::remove_all(path, e);
    }
  } remove{base};
  const std::string module = p.installDir + sourceRel + p.moduleName;
  if (fs::exists(module + ".so", ec)) fs::copy_file(module + ".so", base + "/" + p.moduleName + ".so", ec);
  // The property file's copy gets the typed name; a missing one is made with the defaults.
  {
    const std::string copyRel = baseRel + "/" + p.moduleName + ".json";
    if (fs::exists(module + ".json", ec)) fs::copy_file(module + ".json", p.installDir + copyRel, ec);
    PreviewKlineCfg settings;
    CPreviewKlineFileToJson file;
    if (!file.LoadFile(PreviewKlineKeyTable, copyRel, &settings)) return "无法写入属性文件：" + copyRel;
    // Only the copy is renamed; the installed property file keeps its own strCode.
    settings.strCode = p.strategyName;
    if (!file.SaveData()) return "无法写入属性文件：" + copyRel;
  }
  {
    // The block closes the file before the folder is zipped. Binary mode keeps the GBK bytes
    // unchanged.
    std::ofstream txt(base + "/" + p.moduleName + ".txt", std::ios::binary);
    txt << Str_Utf8ToGbk(p.description);
    if (!txt) return "无法写入说明文件";
  }
  fs::create_directories(p.installDir + "system/temp", ec);
  // An earlier package of the same name goes first. The new one lies in system/temp, outside the
  // temporary folder, and so outlasts its removal.
  fs::remove(packagePath, ec);
  if (!File_ZipDir(base, packagePath)) return "无法打包：" + packagePath;
  return {};
}
