// A stand-in vendor library that exports the CTP interface's C++ factory and
// nothing else; its factory makes no API object.
#include "ctpapi/trader_api.h"

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char*) { return nullptr; }
