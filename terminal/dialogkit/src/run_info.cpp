// The run-information panel's rules: see run_info.h.
#include "dialogkit/run_info.h"

namespace {
constexpr const char* kTitles[3] = {"序号", "时间", "策略信息"};
}

int RunInfo_StartLeftWidth(int clientWidth) { return (clientWidth - 25) / 2; }

RunInfoLayout RunInfo_Layout(int leftWidth, int clientWidth, int clientBottom) {
  const int l = leftWidth;
  return {gdi::RECT{10, 40, l + 10, clientBottom - 10}, gdi::RECT{l + 10, 40, l + 15, clientBottom - 10},
          gdi::RECT{l + 15, 40, clientWidth - 10, clientBottom - 10}};
}

int RunInfo_LeftWidthAfterResize(int leftWidth, int oldClientWidth, int newClientWidth) {
  return leftWidth + (newClientWidth - oldClientWidth) / 2;  // C++ division truncates toward zero
}

int RunInfo_TextColumnWidth(int listClientWidth) { return listClientWidth > 390 ? listClientWidth - 192 : -1; }

std::string RunInfo_CellText(const std::vector<RunInfoRow>& rows, int row, int column) {
  if (column < 0 || column > 2 || row < 0) return {};
  if (row == 0) return kTitles[column];
  if (static_cast<std::size_t>(row) > rows.size()) return {};
  const RunInfoRow& texts = rows[static_cast<std::size_t>(row) - 1];
  return static_cast<std::size_t>(column) < texts.size() ? texts[static_cast<std::size_t>(column)] : std::string();
}

int RunInfo_ClickedRowAfterPress(int clickedRow, bool inLeftList, int row, int column) {
  return inLeftList && row >= 0 && column >= 0 ? row : clickedRow;
}
