// What `optimise` prints and writes: the best rows as a table, the best
// row's 35 report texts, and results.csv with every row in rank order.
#pragma once

#include <string>
#include <vector>

#include "paramtuner/resultstep.h"

namespace Paramtuner {

// The result grid's columns (leading blanks dropped), then 交易次数 and
// "partial" ("yes" for a run cut short or failed), one line per row.
std::string ResultsCsv(const std::vector<ResultRow>& rows);
// The first `count` rows aligned for a terminal; a partial row is marked "*"
// after its number.
std::string FormatTopRows(const std::vector<ResultRow>& rows, std::size_t count);

}  // namespace Paramtuner
