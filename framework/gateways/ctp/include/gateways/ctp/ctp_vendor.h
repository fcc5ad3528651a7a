// Broker systems that offer the CTP trading interface through a library of
// their own (gateway types 4 and 5). Each behaves as the CTP gateway but
// loads its vendor's library from its folder below the installation folder
// when it starts:
//   RongHangTrader  "TradeDll/RongHangDll/thosttraderapi_se.so", entry point
//                   "CreateFtdcTraderApi"; takes only front addresses with
//                   "tcp:"; a broker id of 12 or more characters holding
//                   "Rohon" logs in as "RohonReal".
//   JinNiuTrader    "TradeDll/JinNiuDll/thosttraderapi_se.so", entry point
//                   the library's C++ factory (the static member
//                   CThostFtdcTraderApi::CreateFtdcTraderApi by its mangled
//                   name); any front address.
// The build lays out a copy of our CTP-shaped library (platform/ctpapi) in
// both folders; its $ORIGIN run path finds what it needs.
// A missing library or entry point ends the start after its log line: no
// API, no message, not logged in. The library stays loaded after Stop.
// Commands 27 and 29 are not theirs (-1).
#pragma once

#include <string>

#include "gateways/ctp/ctp_trader.h"
#include "platform/library.h"

// What a vendor's CTP-interface gateway loads.
struct CtpVendorLibrary {
  const char* path;        // below the installation folder
  const char* entryPoint;  // the factory's exported name
};

class CtpVendorTrader : public CTPTrader {
 public:
  ~CtpVendorTrader() override;
  int SendCommand(const TradeCommand& command) override;

 protected:
  explicit CtpVendorTrader(CtpVendorLibrary library) : m_vendor(library) {}
  CThostFtdcTraderApi* CreateApi(const std::string& flowDir) override;

 private:
  CtpVendorLibrary m_vendor;
  plat::SharedLibrary m_library;
};

class RongHangTrader : public CtpVendorTrader {
 public:
  RongHangTrader();
  // The broker id the system logs in with.
  static std::string RewriteBrokerId(const std::string& broker);

 protected:
  const char* LogName() const override { return "RongHangTrader"; }
  bool AcceptsFront(const std::string& front) const override;
  std::string LoginBrokerId(const std::string& broker) const override { return RewriteBrokerId(broker); }
};

class JinNiuTrader : public CtpVendorTrader {
 public:
  JinNiuTrader();

 protected:
  const char* LogName() const override { return "JinNiuTrader"; }
};
