// GridTable: the table of texts a grid shows. Row 0 is the header (the grid's
// fixed row); the first row's length is the column count. Texts are UTF-8.
#pragma once

#include <string>
#include <vector>

using GridRow = std::vector<std::string>;
using GridTable = std::vector<GridRow>;
