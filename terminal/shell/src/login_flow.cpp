// The login's checks, marker files and threads (see login_flow.h).
#include "shell/login_flow.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "foundation/accounthis.h"
#include "foundation/configcloud.h"
#include "foundation/crashreport.h"
#include "foundation/servertime.h"
#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/loginstate.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "platform/process.h"
#include "shell/startup.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOrigin = "CQRXLoaderDlg";
constexpr const char* kTipCaption = "温馨提示";

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string UserSystemFolder(const std::string& userId) {
  return File_GetInstallDir() + "system/user/" + userId + "/";
}

LoginCheckResult Refuse(int code, std::string message, std::string caption, LoginCheckResult::Focus focus) {
  LoginCheckResult r;
  r.code = code;
  r.message = std::move(message);
  r.caption = std::move(caption);
  r.focus = focus;
  return r;
}

// The first line of a small regular file, "" when it cannot be read.
std::string FirstLine(const std::string& path) {
  const std::string text = File_ReadWholeFile(path, 4096).value_or("");
  return Trim(text.substr(0, text.find('\n')));
}

bool WriteWhole(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out.flush());
}

}  // namespace

std::string Login_GetMarkFilePath(const std::string& userId) { return UserSystemFolder(userId) + "login_stat.mark"; }
std::string Login_GetPidFilePath(const std::string& userId) { return UserSystemFolder(userId) + "pid.txt"; }

bool Login_WriteMarkFile(const std::string& userId) {
  if (!Login_IsAllowedAccountName(userId)) return false;
  return WriteWhole(Login_GetMarkFilePath(userId), "");
}

bool Login_WritePidFile(const std::string& userId) {
  if (!Login_IsAllowedAccountName(userId)) return false;
  return WriteWhole(Login_GetPidFilePath(userId), std::to_string(::getpid()));
}

bool Login_IsAllowedAccountName(const std::string& name) { return File_IsAccountName(name); }

int Disclaimer_GetStatus() {
  std::string value;
  if (!JsonConfigFile(File_GetInstallDir() + "config/sysset.json").GetString("DisclaimerStatus", value)) return 0;
  try {
    return std::stoi(value);
  } catch (...) {
    return 0;
  }
}

bool Disclaimer_SetStatus(int status) {
  const std::string path = File_GetInstallDir() + "config/sysset.json";
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!WriteWhole(path, "{}")) return false;
  }
  return JsonConfigFile(path).SetString("DisclaimerStatus", std::to_string(status));
}

LoginFlow::LoginFlow(LoginFlowServices services) : m_services(std::move(services)) {}

LoginFlow::~LoginFlow() {
  Cancel();
  if (m_loader.joinable()) m_loader.join();
  if (m_preLoader.joinable()) m_preLoader.join();
  if (m_background.joinable()) m_background.join();
}

bool LoginFlow::ForeignEdition() const {
  return m_services.foreignEdition ? m_services.foreignEdition() : Sys_IsSpProgram();
}

LoginCheckResult LoginFlow::Check(const std::string& typedName, const std::string& password) {
  using Focus = LoginCheckResult::Focus;
  const std::string userName = Trim(typedName);
  if (!userName.empty() && ForeignEdition() && userName[0] != 'K' && userName[0] != 'F')
    return Refuse(kLoginStepForeignPrefix, "外盘只允许K开头和F开头的账号登录！", kTipCaption, Focus::kAccount);
  if (userName.empty()) return Refuse(kLoginStepNoName, "请输入用户名！", kTipCaption, Focus::kAccount);
  // The name becomes a folder and a field of "|"-joined requests: a plain
  // account name only, refused before anything is made for it.
  if (!Login_IsAllowedAccountName(userName))
    return Refuse(kLoginStepNoName, "账号只能由字母、数字、下划线和减号组成！", kTipCaption, Focus::kAccount);
  if (password.empty()) return Refuse(kLoginStepNoPassword, "请输入密码！", kTipCaption, Focus::kPassword);

  const std::string pidText = FirstLine(Login_GetPidFilePath(userName));
  if (!pidText.empty()) {
    const auto find = m_services.findProcesses ? m_services.findProcesses : plat::FindProcessesByName;
    for (const pid_t pid : find(Sys_GetDedizirezExeName()))
      if (std::to_string(pid) == pidText)
        return Refuse(kLoginStepLocal, "此帐号已在本地登录!", kTipCaption, Focus::kNone);
  }

  std::string error;
  if (CheckLoginRequest(userName, password, error) != kLoginStepServerTrue) {
    if (error.empty()) {
      LoginCheckResult r = Refuse(kLoginStepRefused, "登录失败，请检查用户名和密码！", "提示", Focus::kPasswordSelected);
      r.systemModal = true;
      return r;
    }
    return Refuse(kLoginStepRefused, error, kTipCaption, Focus::kNone);
  }

  const int login = m_services.reportLogin ? m_services.reportLogin(userName)
                                           : User_ReportLoginStatus(kLoginReportLogin, userName, UI_BrandAppName());
  if (login == kLoginRefused) return Refuse(kLoginStepElsewhere, "此帐号已登录!", kTipCaption, Focus::kNone);
  return {};
}

int LoginFlow::CheckLoginRequest(const std::string& userName, const std::string& password, std::string& error) {
  std::string host;
  if (m_services.loginHost) {
    host = m_services.loginHost();
  } else {
    int port = 0;
    File_GetSeverValue(host, port, 1);
    if (port > 0 && port != 80) host += ":" + std::to_string(port);
  }
  std::string url;
  User_BuildLoginUrl(host, userName, password, url);
  std::string reply;
  const bool answered =
      m_services.httpGet ? m_services.httpGet(url, reply) : Http_GetUrl(url, reply, kLoginAnswerBytes);
  url.assign(url.size(), '\0');  // the address carries the password
  if (!answered) reply.clear();
  // The whole answer (within its bound) is logged; the message quotes its head.
  if (reply.size() > kLoginAnswerBytes) reply.resize(kLoginAnswerBytes);
  Log_DefaultText(kOrigin, "登陆返回信息'" + reply + "'");
  {
    // Held open while the reply is examined; nothing is written to it.
    const std::string errorFolder = File_GetInstallDir() + "system/error/";
    std::error_code ec;
    fs::create_directories(errorFolder, ec);
    std::ofstream hold(errorFolder + "login.log", std::ios::app);
    error.clear();
    if (reply.find("True") != std::string::npos) return kLoginStepServerTrue;
    if (reply.find("False") != std::string::npos || reply.find("err") != std::string::npos) return kLoginStepRefused;
    error = "无法进行登录验证，请检查网络:'" + Prompt_QuoteOutsideText(reply) + "'";
  }
  return kLoginStepRefused;
}

bool LoginFlow::Accept(const std::string& typedName, const std::string& password, int serverIndex,
                       const std::string& version, const std::string& buildText) {
  const std::string userName = Trim(typedName);
  if (!Login_IsAllowedAccountName(userName)) return false;
  Log_Default(kOrigin, "编译程序的时间为=%s", buildText.c_str());
  CFuturesInstrumentInfo::SetUserId(userName, password, version, serverIndex, buildText);
  std::error_code ec;
  fs::create_directories(UserSystemFolder(userName), ec);
  bool ok = Login_WriteMarkFile(userName);
  fs::create_directories(File_GetInstallDir() + "user/" + userName, ec);
  const std::string formulaDb = UserSystemFolder(userName) + "userformula.db";
  if (fs::is_regular_file(formulaDb, ec) && fs::file_size(formulaDb, ec) == 0) fs::remove(formulaDb, ec);
  if (!AccountHisFile().AddAccount(userName)) {
    Log_Default(kOrigin, "登录历史写入失败");
    ok = false;
  }
  if (!Login_WritePidFile(userName)) ok = false;
  if (!ok) Log_Default(kOrigin, "登录标记文件写入失败: %s", UserSystemFolder(userName).c_str());
  return ok;
}

void LoginFlow::StartPreLoad() {
  if (m_preLoadStarted.exchange(true)) return;
  m_preLoadDone = false;
  m_preLoader = std::thread([this] {
    Log_Default(kOrigin, "预先读取数据操作,这里会先使用默认账号");
    if (m_services.preLoad) {
      m_services.preLoad();
    } else {
      CFuturesInstrumentInfo::SetUserId(CFuturesInstrumentInfo::GetDefaultAccount(), "", "", 0, "");
      CFuturesInstrumentInfo::Goods_Data_Init();
      CFuturesInstrumentInfo::QrxMqttAndHisServerInit();
    }
    {
      std::lock_guard guard(m_lock);
      m_preLoadDone = true;
    }
    m_changed.notify_all();
    Log_Default(kOrigin, "预先读取数据操作结束");
  });
  m_backgroundDone = false;
  m_background = std::thread([this] {
    if (m_services.crashReports) m_services.crashReports(); else Error_UploadCrashReports();
    // The server's time is asked of the market-data server, whose address
    // the pre-load reads: asked before, it went to no server at all.
    {
      std::unique_lock guard(m_lock);
      m_changed.wait(guard, [this] { return m_preLoadDone.load(); });
    }
    if (m_services.serverTime) m_services.serverTime(); else NTP_InitSystemTime();
    m_backgroundDone = true;
  });
}

bool LoginFlow::WaitPreLoad(int limitMs) {
  std::unique_lock guard(m_lock);
  return m_changed.wait_for(guard, std::chrono::milliseconds(limitMs), [this] { return m_preLoadDone.load(); });
}

void LoginFlow::StartLoader(const std::string& userId, const std::string& password,
                            std::function<void()> onUpdating, std::function<void()> onDone) {
  if (m_loader.joinable()) return;
  m_loader = std::thread([this, userId, password, onUpdating = std::move(onUpdating), onDone = std::move(onDone)] {
    {
      std::unique_lock guard(m_lock);
      m_changed.wait(guard, [this] { return m_preLoadDone.load() || m_cancelled.load(); });
      if (m_cancelled) return;
    }
    if (m_services.preInit) m_services.preInit();
    if (onUpdating) onUpdating();
    if (m_services.cloudRestore)
      m_services.cloudRestore(userId, password);
    else
      ConfigCloud(userId, password).DownLoadServerCfg();
    m_loginSucceeded = true;
    if (onDone) onDone();
    Log_Default(kOrigin, "LoaderThread exit");
  });
}

void LoginFlow::Cancel() {
  {
    std::lock_guard guard(m_lock);
    m_cancelled = true;
  }
  m_changed.notify_all();
}
