// The broker login of the trading manager: the gateway type, the override
// file, the login marks and closing the connection.
#include "trading/login.h"

#include <sys/stat.h>
#include <unistd.h>

#include <json/json.h>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"

namespace {

constexpr const char* kHexDigits = "0123456789abcdef";

std::string ToHex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
  }
  return out;
}

// False for an odd length or a character that is no hexadecimal digit.
bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

}  // namespace

int Trade_GatewayTypeOf(const std::string& brokerId, const std::string& companyName) {
  if (brokerId == kCloudSimBrokerId) return GATEWAY_SIM_NEW;
  if (brokerId == kSplitAccountBrokerId) return GATEWAY_FEN_CANG;
  if (brokerId == kRongHangBrokerId) return GATEWAY_RONG_HANG;
  if (companyName.find(kJinNiuCompanyMarker) != std::string::npos) return GATEWAY_JIN_NIU;
  if (companyName.find(kRongHangCompanyMarker) != std::string::npos) return GATEWAY_RONG_HANG;
  return GATEWAY_CTP;
}

std::string LocalUserConfig_Path() { return File_GetFullPath("config/ LocalUserConfig.json"); }

LocalUserConfig::LocalUserConfig() { Load(LocalUserConfig_Path()); }
LocalUserConfig::LocalUserConfig(const std::string& path) { Load(path); }
LocalUserConfig::~LocalUserConfig() { Str_SecureClear(m_login.strPassword); }

void LocalUserConfig::Load(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;  // no override
  if (!S_ISREG(st.st_mode)) {
    m_problem = "不是普通文件";
    return;
  }
  if (st.st_uid != ::geteuid()) {
    m_problem = "文件不属于当前用户";
    return;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    m_problem = "其他用户可以修改该文件";
    return;
  }
  auto text = plat::ReadWholeFile(path);
  Json::Value root;
  if (!text || !Json_ParseString(*text, root) || !root.isObject()) {
    m_problem = "文件无法读取或格式错误";
    if (text) Str_SecureClear(*text);
    return;
  }
  Str_SecureClear(*text);
  auto get = [&root](const char* key) {
    const Json::Value& v = root[key];
    return v.isString() ? v.asString() : std::string();
  };
  m_login.strFrontAddress = get("strFront");
  m_login.strBrokerId = get("strBroker");
  m_login.strUserId = get("strUserId");
  m_login.strBrokerName = get("strCompanyName");
  std::string scrambled;
  std::string hex = get("strPassword");
  if (!FromHex(hex, scrambled)) {
    m_problem = "strPassword 不是加扰的密码";
    Str_SecureClear(hex);
    return;
  }
  Str_SecureClear(hex);
  Formula_Deciphering(scrambled.data(), scrambled.size(), m_login.strPassword);
  Str_SecureClear(scrambled);
  m_usable = !m_login.strFrontAddress.empty();
}

bool LocalUserConfig_Write(const std::string& path, const TradeLoginInfo& login) {
  std::string scrambled;
  Formula_Enciphering(login.strPassword.data(), login.strPassword.size(), scrambled);
  Json::Value root(Json::objectValue);
  root["strFront"] = login.strFrontAddress;
  root["strBroker"] = login.strBrokerId;
  root["strUserId"] = login.strUserId;
  root["strPassword"] = ToHex(scrambled);
  root["strCompanyName"] = login.strBrokerName;
  Str_SecureClear(scrambled);
  Json::StreamWriterBuilder w;
  w["emitUTF8"] = true;
  std::string text = Json::writeString(w, root);
  const bool ok = plat::WriteFileAtomic(path, text, 0600) && ::chmod(path.c_str(), 0600) == 0;
  Str_SecureClear(text);
  return ok;
}

void CPolicyTradeClass::SetCtpLoginInfo(TradeLoginInfo info) {
  const char* fn = "CPolicyTradeClass::SetCtpLoginInfo";
  Log_Default(fn, "用户登陆信息 front=%s broker=%s user=%s company=%s", info.strFrontAddress.c_str(),
              info.strBrokerId.c_str(), info.strUserId.c_str(), info.strBrokerName.c_str());
  const LocalUserConfig local;
  if (!local.Problem().empty()) {
    Log_Default(fn, "本地登录配置文件未使用: %s", local.Problem().c_str());
  } else if (local.Usable()) {
    const TradeLoginInfo& o = local.Login();
    Log_Default(fn, "使用本地登录配置文件 front=%s broker=%s user=%s company=%s", o.strFrontAddress.c_str(),
                o.strBrokerId.c_str(), o.strUserId.c_str(), o.strBrokerName.c_str());
    Trade_AddUserMessage("交易事件", 1, "使用本地登录配置文件登录账户%s", o.strUserId.c_str());
    Str_SecureClear(info.strPassword);
    info.strFrontAddress = o.strFrontAddress;
    info.strBrokerId = o.strBrokerId;
    info.strUserId = o.strUserId;
    info.strPassword = o.strPassword;
    info.strBrokerName = o.strBrokerName;
  }
  const int type = Trade_GatewayTypeOf(info.strBrokerId, info.strBrokerName);
  Log_Default(fn, "交易通道类型=%d", type);
  {
    std::lock_guard lock(m_loginLock);
    Str_SecureClear(m_loginInfo.strPassword);
    m_loginInfo = info;
  }
  Str_SecureClear(info.strPassword);
  m_bRealLoginDone = false;
  // Every slot is emptied, so GetTradeObj makes a fresh gateway of the type.
  DelTradeObj();
  m_tradeType = type;
  m_loginFlag = 0;
}

TradeLoginInfo CPolicyTradeClass::GetLoginInfo() const {
  std::lock_guard lock(m_loginLock);
  return m_loginInfo;
}

void CPolicyTradeClass::SetLoginFlag(int flag) {
  const int old = m_loginFlag.fetch_add(flag);
  Log_Default("CPolicyTradeClass::SetLoginFlag", "原m_loginFlag=%d 加入flag=%d", old, flag);
  Log_Default("CPolicyTradeClass::SetLoginFlag", "计算后m_loginFlag=%d 加入flag=%d", old + flag, flag);
}

void CPolicyTradeClass::CloseTradeFun(bool keepOrderRefs) {
  const char* fn = "CPolicyTradeClass::CloseTradeFun";
  m_bRealLoginDone = false;
  Log_Default(fn, "关闭链接,停止CTP GetTradeObj().Stop();");
  // A type without a gateway in this build has nothing to stop.
  if (TradeBaseClass* gateway = GetTradeObj()) gateway->Stop();
  Log_Default(fn, "删除链接,DelTradeObj");
  DelTradeObj();
  m_qryQueue.Clear();
  ClearTradeData(keepOrderRefs);
}
