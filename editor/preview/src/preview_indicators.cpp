// PreviewIndicatorList_Read, _Update and the chart's indicator menu: see preview_indicators.h.
#include "preview/preview_indicators.h"

#include <cmath>
#include <cstdlib>

#include "foundation/install.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace {

std::string ListPath() { return File_GetInstallDir() + "config/PreviewIndicator.json"; }

}  // namespace

// An unreadable file, text that fails to parse and an "array" member of another type all give an
// empty list. Entries without a string key are skipped; order and duplicates are kept.
std::vector<std::string> PreviewIndicatorList_Read() {
  std::vector<std::string> names;
  const std::optional<std::string> text = File_ReadWholeFile(ListPath());
  Json::Value root;
  if (!text || !plat::ParseJsonObject(*text, root)) return names;
  const Json::Value& array = root["array"];
  if (!array.isArray()) return names;
  for (const Json::Value& entry : array)
    if (entry.isObject() && entry["key"].isString()) names.push_back(entry["key"].asString());
  return names;
}

// Mode 0 appends the name as given, even if it is already listed; any other mode removes it. The
// file is rebuilt from the keys alone, so other fields in it are not carried over. The result is
// that of the write.
bool PreviewIndicatorList_Update(int mode, const std::string& name, const std::vector<IndicatorEntry>& catalogue) {
  std::vector<std::string> names = PreviewIndicatorList_Read();
  if (mode == 0) {
    names.push_back(name);
  } else {
    // Removal accepts a display name: the first catalogue match turns it into the stored name, and
    // without a match the text itself is taken as the key.
    const std::string key = [&] {
      for (const IndicatorEntry& g : catalogue)
        for (const IndicatorFileInfo& e : g.list)
          if (e.displayName == name) return e.name;
      return name;
    }();
    // Drops every copy, so one removal undoes repeated adds.
    std::erase(names, key);
  }
  Json::Value root(Json::objectValue);
  Json::Value& array = root["array"] = Json::Value(Json::arrayValue);
  for (const std::string& n : names) {
    Json::Value entry(Json::objectValue);
    entry["key"] = n;
    array.append(entry);
  }
  return plat::WriteFileAtomic(ListPath(), root.toStyledString());
}

// Each group owns a block of 1000 command ids, which is why entries stop at 1000: group 2, entry 5
// gets kPreviewAddFirst + 2005.
std::vector<PreviewMenuGroup> PreviewIndicatorMenu(const std::vector<IndicatorEntry>& catalogue) {
  std::vector<PreviewMenuGroup> menu;
  for (std::size_t g = 0; g < catalogue.size() && g < 10; ++g) {
    const IndicatorEntry& group = catalogue[g];
    // A skipped group still uses up its block, because g must stay the catalogue index for
    // PreviewIndicatorOfCommand to find the entry again.
    if (group.name == "下载的策略" || group.name == "自编的策略") continue;
    PreviewMenuGroup sub{group.name, {}};
    for (std::size_t i = 0; i < group.list.size() && i < 1000; ++i)
      sub.entries.emplace_back(kPreviewAddFirst + 1000 * static_cast<int>(g) + static_cast<int>(i),
                               group.list[i].displayName);
    menu.push_back(std::move(sub));
  }
  return menu;
}

// Reverses the id arithmetic of PreviewIndicatorMenu, so it needs the catalogue in the same order
// as when the menu was built. The pointer refers into that catalogue and lasts only as long as its
// lists are left unchanged.
const IndicatorFileInfo* PreviewIndicatorOfCommand(const std::vector<IndicatorEntry>& catalogue, int command) {
  if (command < kPreviewAddFirst || command > kPreviewAddLast) return nullptr;
  const std::size_t g = static_cast<std::size_t>((command - kPreviewAddFirst) / 1000);
  const std::size_t i = static_cast<std::size_t>((command - kPreviewAddFirst) % 1000);
  if (g >= catalogue.size() || i >= catalogue[g].list.size()) return nullptr;
  return &catalogue[g].list[i];
}

bool PreviewOffersIndicatorCommands(bool clickSelectedIndicator, const std::string& selectedName,
                                    const std::string& strategyName) {
  return clickSelectedIndicator && selectedName != strategyName;
}

// Yields one number per row, from the second column, cut toward zero: "2.9" gives 2 and "-2.9"
// gives -2. Short rows and non-numeric text give 0, keeping values aligned with rows.
std::vector<double> PreviewWholeParams(const std::vector<std::vector<std::string>>& table) {
  std::vector<double> values;
  for (const auto& row : table) values.push_back(std::trunc(row.size() > 1 ? std::atof(row[1].c_str()) : 0.0));
  return values;
}
