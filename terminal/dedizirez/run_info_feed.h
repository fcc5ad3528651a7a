// What the terminal hands the dialog library's run-information panel every
// second: the rows of the strategy shown for the left list and, for the right
// list, at most one of: every row (显示全部信息 pressed, or the header row
// clicked), the rows under the clicked row's number, or the rows at the bar
// chosen in a chart when that bar changed. Plain class; the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "trading/commentary.h"

class RunInfoFeed {
 public:
  // The store's rows at a bar time (seconds).
  using RowsAtBar = std::function<std::vector<CommentaryRow>(std::int64_t barTime)>;

  // One refresh over the strategy's rows. `showAll` and `clickedRow` are the
  // panel's requests, reset here once served (false, -1); `barTime` the bar
  // chosen in the chart (0: none). True, with `detail` filled, when the
  // right list gets new rows.
  bool Refresh(const std::vector<CommentaryRow>& rows, bool& showAll, int& clickedRow, std::int64_t barTime,
               const RowsAtBar& rowsAtBar, std::vector<CommentaryRow>& detail);

 private:
  std::int64_t m_barTime = 0;
};
