// The indicators the user keeps on the preview chart: "config/PreviewIndicator.json"
// of the installation, {"array": [{"key": "<indicator name>"}, ...]} in the
// order they were added (names may repeat); and the chart's indicator menu
// over the indicator catalogue.
#pragma once

#include <string>
#include <vector>

#include "foundation/indicators.h"

// The names in the file's order; an empty list when the file is missing, not
// JSON or not of that shape (entries without a text "key" are passed over).
std::vector<std::string> PreviewIndicatorList_Read();
// Mode 0 appends `name`; mode 1 removes every entry equal to the indicator
// name of the first catalogue entry whose display name is `name` (`name`
// itself when none is). The file is written whole, indented, through a
// temporary file; false when it could not be written (the old file stays).
bool PreviewIndicatorList_Update(int mode, const std::string& name, const std::vector<IndicatorEntry>& catalogue);

// The catalogue menu of the preview chart: a submenu a group (groups 0..9,
// neither "下载的策略" nor "自编的策略"), entry i of group g with the command
// 20000 + 1000 g + i (entries 0..999).
struct PreviewMenuGroup {
  std::string title;
  std::vector<std::pair<int, std::string>> entries;  // command, display name
};
inline constexpr int kPreviewAddFirst = 20000;
inline constexpr int kPreviewAddLast = 29999;
inline constexpr int kPreviewDeleteIndicator = 40101;
inline constexpr int kPreviewModifyParams = 40102;
std::vector<PreviewMenuGroup> PreviewIndicatorMenu(const std::vector<IndicatorEntry>& catalogue);
// The catalogue entry of an add command; null for an id naming none.
const IndicatorFileInfo* PreviewIndicatorOfCommand(const std::vector<IndicatorEntry>& catalogue, int command);
// The offer of a right click: the two indicator commands when the chart's
// last click selected an indicator other than the strategy itself.
bool PreviewOffersIndicatorCommands(bool clickSelectedIndicator, const std::string& selectedName,
                                    const std::string& strategyName);
// The parameter dialog's value texts back as the whole-number parts the
// indicator keeps ("7.8" gives 7; no number gives 0).
std::vector<double> PreviewWholeParams(const std::vector<std::vector<std::string>>& table);
