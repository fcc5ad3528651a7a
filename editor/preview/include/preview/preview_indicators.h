// The indicators the user keeps on the preview chart: "config/PreviewIndicator.json"
// of the installation, {"array": [{"key": "<indicator name>"}, ...]} in the
// order they were added (names may repeat).
#pragma once

#include <string>
#include <vector>

// The names in the file's order; an empty list when the file is missing, not
// JSON or not of that shape (entries without a text "key" are passed over).
std::vector<std::string> PreviewIndicatorList_Read();
