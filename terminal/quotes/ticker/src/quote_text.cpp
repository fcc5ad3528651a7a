#include "ticker/quote_text.h"

#include <cctype>
#include <cstdio>

#include "formula/public.h"
#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "marketdata/quote_record.h"

std::string Str_FormatDecimals(int decimals, double value) {
  if (decimals < 0 || decimals > 7) decimals = 1;
  char text[512];
  std::snprintf(text, sizeof text, "%0.*f", decimals, value);
  return text;
}

std::string Quote_FormatLastPrice(const std::string& code, const QuoteRecord& quote) {
  InstrumentDetailInfo info;  // a fresh record each call: nothing of another contract stays in it
  CFuturesInstrumentInfo::GetCodeInfo(code, info);
  return Str_FormatDecimals(info.nReserveNum, quote.close);
}

std::string VarietyInfo_Address(const std::string& host, int port, const std::string& code) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string key;
  for (const unsigned char c : code) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      key += static_cast<char>(c);
    } else {
      key += '%';
      key += kHex[c >> 4];
      key += kHex[c & 15];
    }
  }
  return "http://" + host + ":" + std::to_string(port) + "/HY/HyABC.aspx?appKey=" + key;
}

std::string VarietyInfo_CurrentAddress(const std::string& code) {
  std::string host;
  int port = 0;
  if (!File_GetSeverValue(host, port, 1)) return {};
  return VarietyInfo_Address(host, port, code.empty() ? code : CFuturesInstrumentInfo::ToOriginalCode(code));
}
