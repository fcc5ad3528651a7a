// The broker systems on the CTP interface that bring their own library.
#include "gateways/ctp/ctp_vendor.h"

#include "ctpapi/trader_api.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "tradeapi/records.h"

namespace {

using CreateApiFn = CThostFtdcTraderApi* (*)(const char*);

}  // namespace

// The base destructor calls Stop as well, but runs only after m_library, a member of this class,
// has been destroyed.
CtpVendorTrader::~CtpVendorTrader() {
  // The API object runs code of the library: it goes before the library does.
  Stop();
}

// Opens the library at the first start and keeps it open for later ones. On nullptr, Start gives
// up without a connection.
CThostFtdcTraderApi* CtpVendorTrader::CreateApi(const std::string& flowDir) {
  const std::string origin = std::string(LogName()) + "::Start";
  const std::string path = File_GetInstallDir() + m_vendor.path;
  if (!m_library.IsOpen() && !m_library.Open(path)) {
    Log_Default(origin.c_str(), "交易接口库加载失败 %s %s", path.c_str(), m_library.Error().c_str());
    return nullptr;
  }
  // The lookup goes by name alone and checks no signature, so CreateApiFn must match the function
  // exported there.
  const auto create = m_library.Function<CreateApiFn>(m_vendor.entryPoint);
  if (!create) {
    Log_Default(origin.c_str(), "交易接口库没有入口 %s", m_vendor.entryPoint);
    return nullptr;
  }
  return create(flowDir.c_str());
}

int CtpVendorTrader::SendCommand(const TradeCommand& command) {
  if (command.commandType == COMMAND_REQ_LOGIN || command.commandType == COMMAND_QRY_PRODUCT_MARGIN) return -1;
  return CTPTrader::SendCommand(command);
}

RongHangTrader::RongHangTrader()
    : CtpVendorTrader({"TradeDll/RongHangDll/thosttraderapi_se.so", "CreateFtdcTraderApi"}) {}

// Both conditions must hold. The replacement has 9 characters, so passing it in again leaves it
// unchanged.
std::string RongHangTrader::RewriteBrokerId(const std::string& broker) {
  return broker.size() >= 12 && broker.find("Rohon") != std::string::npos ? "RohonReal" : broker;
}

// Looks for the text anywhere in the address. A refusal makes Start return before its Stop, so a
// running connection continues.
bool RongHangTrader::AcceptsFront(const std::string& front) const { return front.find("tcp:") != std::string::npos; }

JinNiuTrader::JinNiuTrader()
    : CtpVendorTrader({"TradeDll/JinNiuDll/thosttraderapi_se.so",
                       // CThostFtdcTraderApi::CreateFtdcTraderApi(const char*)
                       "_ZN19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc"}) {}
