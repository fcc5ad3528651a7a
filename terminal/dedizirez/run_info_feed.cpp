// The run-information panel's feed: see run_info_feed.h.
#include "run_info_feed.h"

bool RunInfoFeed::Refresh(const std::vector<CommentaryRow>& rows, bool& showAll, int& clickedRow,
                          std::int64_t barTime, const RowsAtBar& rowsAtBar, std::vector<CommentaryRow>& detail) {
  if (showAll) {
    showAll = false;
    detail = rows;
    return true;
  }
  if (clickedRow != -1) {
    const std::size_t row = static_cast<std::size_t>(clickedRow);
    clickedRow = -1;
    // Clicks count from 1, so 3 reads rows[2]; a number past the end, or one below -1 made huge by
    // the cast, gives every row.
    if (row == 0 || row > rows.size() || rows[row - 1].empty()) {
      detail = rows;
      return true;
    }
    detail.clear();
    for (const CommentaryRow& r : rows)
      if (!r.empty() && r[0] == rows[row - 1][0]) detail.push_back(r);
    return true;
  }
  // A request served above returns before this compare, so a bar changed in the same call still
  // counts as new in the next.
  if (barTime == m_barTime) return false;
  m_barTime = barTime;
  detail = barTime != 0 && rowsAtBar ? rowsAtBar(barTime) : std::vector<CommentaryRow>{};
  return true;
}
