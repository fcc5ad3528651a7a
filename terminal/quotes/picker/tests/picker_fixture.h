// A small catalogue for the picker tests: two exchanges, four varieties, and
// one code (rb2512) that its variety lists as invalid.
//
//   上期所 (SHFE): 螺纹 rb, 沪铜 cu      大商所 (DCE): 豆粕 m, 铁矿 i
#pragma once

#include <string>
#include <vector>

#include "picker/picker_data.h"

namespace pickertest {

inline std::string E(const std::string& name, const std::string& code) { return name + "    " + code; }

// The code of each text (its last word), for comparing lists by code.
inline std::vector<std::string> Codes(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) out.push_back(t.substr(t.rfind(' ') + 1));
  return out;
}

inline void AddContract(PickerSnapshot& s, const std::string& code, const std::string& exchangeName,
                        const std::string& exchangeCode, const std::string& variety, const std::string& display,
                        const std::string& prefix) {
  s.contracts[code] = ContractRecord{exchangeName, exchangeCode, variety, display, prefix};
}

inline PickerSnapshot Catalogue() {
  PickerSnapshot s;
  s.exchanges = {{"SHFE", "上期所", {{"rb", "螺纹"}, {"cu", "沪铜"}}},
                 {"DCE", "大商所", {{"m", "豆粕"}, {"i", "铁矿"}}}};
  s.varieties["螺纹"] = {
      {"ZL", {E("螺纹2505", "rb2505")}},
      {"deliverymonth", {E("螺纹2501", "rb2501")}},
      {"invalid_instrument", {E("螺纹2512", "rb2512")}},
      {"valid_instrument",
       {E("螺纹指数", "rb0000"), E("螺纹2501", "rb2501"), E("螺纹2505", "rb2505"), E("螺纹2510", "rb2510"),
        E("螺纹2512", "rb2512")}},
      {"连续合约", {E("螺纹主连", "rbZL")}},
  };
  s.varieties["沪铜"] = {
      {"ZL", {E("沪铜2502", "cu2502")}},
      {"deliverymonth", {E("沪铜2501", "cu2501")}},
      {"valid_instrument", {E("沪铜指数", "cu0000"), E("沪铜2501", "cu2501"), E("沪铜2502", "cu2502")}},
      {"连续合约", {E("沪铜主连", "cuZL")}},
  };
  s.varieties["豆粕"] = {
      {"ZL", {E("豆粕2505", "m2505")}},
      {"valid_instrument", {E("豆粕指数", "m0000"), E("豆粕2505", "m2505"), E("豆粕2509", "m2509")}},
      {"连续合约", {E("豆粕主连", "mZL")}},
  };
  s.varieties["铁矿"] = {
      {"ZL", {E("铁矿2509", "i2509")}},
      {"valid_instrument", {E("铁矿指数", "i0000"), E("铁矿2509", "i2509")}},
      {"连续合约", {E("铁矿主连", "iZL")}},
  };
  const struct {
    const char* code;
    const char* exchange;
    const char* key;
    const char* variety;
    const char* display;
    const char* prefix;
  } rows[] = {
      {"rb0000", "上期所", "SHFE", "螺纹", "螺纹指数", "rb"}, {"rb2501", "上期所", "SHFE", "螺纹", "螺纹2501", "rb"},
      {"rb2505", "上期所", "SHFE", "螺纹", "螺纹2505", "rb"}, {"rb2510", "上期所", "SHFE", "螺纹", "螺纹2510", "rb"},
      {"rb2512", "上期所", "SHFE", "螺纹", "螺纹2512", "rb"}, {"rbZL", "上期所", "SHFE", "螺纹", "螺纹主连", "rb"},
      {"cu0000", "上期所", "SHFE", "沪铜", "沪铜指数", "cu"}, {"cu2501", "上期所", "SHFE", "沪铜", "沪铜2501", "cu"},
      {"cu2502", "上期所", "SHFE", "沪铜", "沪铜2502", "cu"}, {"cuZL", "上期所", "SHFE", "沪铜", "沪铜主连", "cu"},
      {"m0000", "大商所", "DCE", "豆粕", "豆粕指数", "m"},    {"m2505", "大商所", "DCE", "豆粕", "豆粕2505", "m"},
      {"m2509", "大商所", "DCE", "豆粕", "豆粕2509", "m"},    {"mZL", "大商所", "DCE", "豆粕", "豆粕主连", "m"},
      {"i0000", "大商所", "DCE", "铁矿", "铁矿指数", "i"},    {"i2509", "大商所", "DCE", "铁矿", "铁矿2509", "i"},
      {"iZL", "大商所", "DCE", "铁矿", "铁矿主连", "i"},
  };
  for (const auto& r : rows) AddContract(s, r.code, r.exchange, r.key, r.variety, r.display, r.prefix);
  return s;
}

}  // namespace pickertest
