// The modules shipped with the suite: every formula class with the file name
// of its module (without ".so") and its kind. This is the one table of the
// shipped modules: the build reads it to build each module from the folder
// named after its class, and loaders use it to find a class's module file.
#pragma once

#include <string>
#include <string_view>

namespace formula {

enum class ShippedKind { Indicator, Template };

struct ShippedModule {
  const char* className;
  const char* fileName;  // module file name without ".so"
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
    // Strategy templates.
};

inline constexpr const ShippedModule* FindShippedModule(std::string_view className) {
  for (const ShippedModule& m : kShippedModules)
    if (className == m.className) return &m;
  return nullptr;
}

// The module file of a shipped class relative to the installation folder
// ("system/formula/standard/ruvUz.so" for "ma"); empty for other names.
inline std::string ShippedModulePath(std::string_view className) {
  const ShippedModule* m = FindShippedModule(className);
  if (m == nullptr) return {};
  return std::string(kShippedModuleFolder) + "/" + m->fileName + ".so";
}

}  // namespace formula
