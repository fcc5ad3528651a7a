// The modules shipped with the suite: every formula class with the file name
// of its module (without ".so") and its kind. This is the one table of the
// shipped modules: the build reads it to build each module from the folder
// named after its class, and loaders use it to find a class's module file.
#pragma once

#include <string>
#include <string_view>

namespace formula {

// Maps the class name of a shipped formula to the module file that holds it. The data is a
// constant table of ShippedModule rows, each tagged with a ShippedKind. FindShippedModule searches
// the table by class name, and ShippedModulePath builds on that search to join folder, file name
// and extension into a relative path. Neither function reads the kind, which is there for code
// that has to tell indicators from templates. Nothing here changes at run time or touches the
// disk, so a path that comes back does not prove that the file exists.
enum class ShippedKind { Indicator, Template };

// A plain aggregate without constructors, so the table rows fill it by position. The first two
// fields have the same type: swapping them in a row still compiles, and the class would then no
// longer be found under its name. The pointers refer to string literals, which live as long as the
// program, so nobody frees them.
struct ShippedModule {
  // The search key. It should be unique in the table, because the search stops at the first match
  // and a second row with the same name could never be reached.
  const char* className;
  // Often equal to the class name but not bound to it: the class "ma" is in the file "ruvUz". Code
  // that needs the file must therefore take this field and not derive it from the class name.
  const char* fileName;  // module file name without ".so"
  // Has no default, but a row that left it out would still compile and count as Indicator, the
  // enumerator with the value 0.
  ShippedKind kind;
};

// Folder of the shipped modules under the installation folder.
inline constexpr const char* kShippedModuleFolder = "system/formula/standard";

// One entry per line, in this exact form: the build parses these lines.
inline constexpr ShippedModule kShippedModules[] = {
    // System indicators.
    {"Long", "Long", ShippedKind::Indicator},
    {"MAGroup", "MAGroup", ShippedKind::Indicator},
    {"Expma", "Expma", ShippedKind::Indicator},
    {"TRMA", "TRMA", ShippedKind::Indicator},
    {"TSMA", "TSMA", ShippedKind::Indicator},
    {"PUBU", "PUBU", ShippedKind::Indicator},
    {"HCL", "HCL", ShippedKind::Indicator},
    {"DKX", "DKX", ShippedKind::Indicator},
    {"TRIX", "TRIX", ShippedKind::Indicator},
    {"MAOBV", "MAOBV", ShippedKind::Indicator},
    {"Donchian", "Donchian", ShippedKind::Indicator},
    {"HighLow", "HighLow", ShippedKind::Indicator},
    {"PreHighLow", "PreHighLow", ShippedKind::Indicator},
    {"DualTrust", "DualTrust", ShippedKind::Indicator},
    {"RBreaker", "RBreaker", ShippedKind::Indicator},
    {"FeiAli", "FeiAli", ShippedKind::Indicator},
    {"Close_W", "Close_W", ShippedKind::Indicator},
    {"Close_C", "Close_C", ShippedKind::Indicator},
    {"SP_C", "SP_C", ShippedKind::Indicator},
    {"ma", "ruvUz", ShippedKind::Indicator},
    {"NineTurn", "NineTurn", ShippedKind::Indicator},
    {"VOL", "VOL", ShippedKind::Indicator},
    {"MACD", "MACD", ShippedKind::Indicator},
    // Strategy templates.
    {"template_bulin_buy_20221229151638", "template_bulin_buy_20221229151638", ShippedKind::Template},
    {"template_bulin_sell_20221229151655", "template_bulin_sell_20221229151655", ShippedKind::Template},
    {"template_kd_buy_20221229153148", "template_kd_buy_20221229153148", ShippedKind::Template},
    {"template_kd_sell_20221229153201", "template_kd_sell_20221229153201", ShippedKind::Template},
    {"template_wr_buy_20221229155222", "template_wr_buy_20221229155222", ShippedKind::Template},
    {"template_wr_sell_20221229155244", "template_wr_sell_20221229155244", ShippedKind::Template},
    {"template_kdj_buy_20221229153114", "template_kdj_buy_20221229153114", ShippedKind::Template},
    {"template_kdj_sell_20221229153126", "template_kdj_sell_20221229153126", ShippedKind::Template},
    {"template_macd_buy_20221229154818", "template_macd_buy_20221229154818", ShippedKind::Template},
    {"template_macd_sell_20221229154840", "template_macd_sell_20221229154840", ShippedKind::Template},
    {"template_rsi_buy_20221229155114", "template_rsi_buy_20221229155114", ShippedKind::Template},
    {"template_rsi_sell_20221229155126", "template_rsi_sell_20221229155126", ShippedKind::Template},
    {"template_mtm_buy_20221229155022", "template_mtm_buy_20221229155022", ShippedKind::Template},
    {"template_mtm_sell_20221229155048", "template_mtm_sell_20221229155048", ShippedKind::Template},
    {"template_ma_buy_20221229154928", "template_ma_buy_20221229154928", ShippedKind::Template},
    {"template_ma_sell_20221229154958", "template_ma_sell_20221229154958", ShippedKind::Template},
    {"template_guailili_buy_20221229154516", "template_guailili_buy_20221229154516", ShippedKind::Template},
    {"template_guailili_sell_20221229151321", "template_guailili_sell_20221229151321", ShippedKind::Template},
    {"template_N_low_20230103155320", "template_N_low_20230103155320", ShippedKind::Template},
    {"template_N_high_20230103155250", "template_N_high_20230103155250", ShippedKind::Template},
    {"template_H_N_lowest_20230103160129", "template_H_N_lowest_20230103160129", ShippedKind::Template},
    {"template_H_N_hightest_20230103160103", "template_H_N_hightest_20230103160103", ShippedKind::Template},
    {"template_100_tianliang_20230103160522", "template_100_tianliang_20230103160522", ShippedKind::Template},
    {"template_100_diliang_20230103160501", "template_100_diliang_20230103160501", ShippedKind::Template},
    {"template_silianyang_20221229161915", "template_silianyang_20221229161915", ShippedKind::Template},
    {"template_silianyin_20221229160926", "template_silianyin_20221229160926", ShippedKind::Template},
    {"template_lianxu_N_yang_20230103155855", "template_lianxu_N_yang_20230103155855", ShippedKind::Template},
    {"template_N_zhang_20230103155934", "template_N_zhang_20230103155934", ShippedKind::Template},
    {"template_lianxu_N_die_20230103155958", "template_lianxu_N_die_20230103155958", ShippedKind::Template},
    {"template_lianxu_fangliang_20230103160204", "template_lianxu_fangliang_20230103160204", ShippedKind::Template},
    {"template_lianxu_suoliang_20230103160226", "template_lianxu_suoliang_20230103160226", ShippedKind::Template},
    {"template_gaokaidayinxian_20221229152816", "template_gaokaidayinxian_20221229152816", ShippedKind::Template},
    {"template_tupo_20221230090415", "template_tupo_20221230090415", ShippedKind::Template},
    {"template_tupo_changqi_panzheng_20230103160337", "template_tupo_changqi_panzheng_20230103160337", ShippedKind::Template},
    {"template_pingtaizhengli_20221229142319", "template_pingtaizhengli_20221229142319", ShippedKind::Template},
    {"template_qiangshizhengli_20221229143712", "template_qiangshizhengli_20221229143712", ShippedKind::Template},
    {"template_sizhoufaze_20221229163457", "template_sizhoufaze_20221229163457", ShippedKind::Template},
    {"template_didiansousuo_20221229162344", "template_didiansousuo_20221229162344", ShippedKind::Template},
    {"template_xd_Nday_and_sz_20230103160440", "template_xd_Nday_and_sz_20230103160440", ShippedKind::Template},
    {"template_junxianduotoupailie1_20221229111047", "template_junxianduotoupailie1_20221229111047", ShippedKind::Template},
    {"template_junxiankongtoupailie_20221229141025", "template_junxiankongtoupailie_20221229141025", ShippedKind::Template},
    {"template_biansejunxian_20221229145954", "template_biansejunxian_20221229145954", ShippedKind::Template},
    {"template_close_20221229143019", "template_close_20221229143019", ShippedKind::Template},
    {"template_tiaokonggaodikai_20221229174458", "template_tiaokonggaodikai_20221229174458", ShippedKind::Template},
    {"template_dikaidayangxian_20221229154946", "template_dikaidayangxian_20221229154946", ShippedKind::Template},
    {"template_lianxu_N_yin_20230103155914", "template_lianxu_N_yin_20230103155914", ShippedKind::Template},
    {"template_turang_fangliang_20230103160307", "template_turang_fangliang_20230103160307", ShippedKind::Template},
    {"template_huanghunzhixing_20221229141320", "template_huanghunzhixing_20221229141320", ShippedKind::Template},
    {"template_zaochenzhixing_20221229105838", "template_zaochenzhixing_20221229105838", ShippedKind::Template},
    {"template_Kline_20221229103439", "template_Kline_20221229103439", ShippedKind::Template},
    {"template_bianseKline_20221229143348", "template_bianseKline_20221229143348", ShippedKind::Template},
    {"template_drawicon_20230202173514", "template_drawicon_20230202173514", ShippedKind::Template},
};

// Looks a class up by its exact name and returns its row, or null when there is none. The row
// belongs to the constant table, so the pointer stays valid for the whole run and must not be
// deleted. Being constexpr, the search can also run at compile time, for example in a
// static_assert that a class is listed.
inline constexpr const ShippedModule* FindShippedModule(std::string_view className) {
  // Goes through the rows by reference, which matters here: with a copy in m, the address returned
  // below would point to a local that is gone after the return. The comparison is by content,
  // since className is a string_view; it respects case and takes the whole name, so "ma" matches
  // neither "MAGroup" nor "template_ma_buy_20221229154928".
  for (const ShippedModule& m : kShippedModules)
    if (className == m.className) return &m;
  // Reached for an unknown name and also for an empty one, as no row has an empty class name.
  return nullptr;
}

// The module file of a shipped class relative to the installation folder
// ("system/formula/standard/ruvUz.so" for "ma"); empty for other names.
inline std::string ShippedModulePath(std::string_view className) {
  // Goes through the shared search, so both functions agree on which names are shipped.
  const ShippedModule* m = FindShippedModule(className);
  // Must come before m is used below. Callers should test for the empty result before they put the
  // installation folder in front, or they end up with the folder itself instead of a module file.
  if (m == nullptr) return {};
  // The first part is made a std::string because two plain character pointers cannot be joined
  // with +. The name comes from fileName, so "TRIX" gives "system/formula/standard/TRIX.so", while
  // "ma" gives a file of another name.
  return std::string(kShippedModuleFolder) + "/" + m->fileName + ".so";
}

}  // namespace formula
