// The note list's mouse events and menus: by event, list and active tab.
#include "notelist/note_list_events.h"

#include <cstdlib>

namespace {

constexpr int kEnvHisSim = 0;  // ENV_HIS_SIM: history playback
constexpr int kCancelAccepted = 14;

// A row too short for the column yields 0, as does text that doesn't start with a number, so
// callers needn't check the row's length.
int CellInt(const std::vector<std::string>& row, std::size_t column) {
  return column < row.size() ? std::atoi(row[column].c_str()) : 0;
}
std::string CellText(const std::vector<std::string>& row, std::size_t column) {
  return column < row.size() ? row[column] : std::string();
}

}  // namespace

// Keeps references to the view, commands, strategies, settings and port, so they must outlive this
// object. The prompt is held by value and may be empty, hence the test before each call to it.
NoteListEvents::NoteListEvents(NoteListView& view, NoteBarCommands& commands, RunningStrategies& strategies,
                               NoteColumnSettings& settings, NoteEventPort& port, NotePrompt prompt)
    : m_view(view),
      m_commands(commands),
      m_strategies(strategies),
      m_settings(settings),
      m_port(port),
      m_prompt(std::move(prompt)) {}

const NoteRowTable& NoteListEvents::Rows(NoteSide side) const {
  return side == NoteSide::Left ? m_view.LeftRows() : m_view.RightRows();
}

// Ids from 20 up go to the right bar before the playback check, so playback restricts the left bar
// alone. There id 7 is refused on any tab, and the remaining ids are refused while 策略运行 is the
// active left tab.
void NoteListEvents::OnTabCommand(int id) {
  if (id >= 20) {
    m_commands.OnRightBarCommand(id, m_view);
    return;
  }
  if (m_port.TradeEnv() == kEnvHisSim) {
    if (id == 7) {
      if (m_prompt) m_prompt({"行情回放下不能使用!", NoteNotice::kBox});
      return;
    }
    if (m_view.LeftLabel() == "策略运行") {
      if (m_prompt) m_prompt({"行情回放下，策略项不能使用!", NoteNotice::kBox});
      return;
    }
  }
  m_commands.OnLeftBarCommand(id, m_view);
}

// Selects the contract through the port in both cases. With post set, code and name are first
// copied into members, so the strings handed to PostPicked outlive the caller's temporary pick. A
// double click posts, a single click doesn't.
void NoteListEvents::Pick(const ContractPick& pick, bool post) {
  m_port.PickContract(pick);
  if (!post) return;
  m_pickedCode = pick.strCode;
  m_pickedName = pick.strName;
  m_port.PostPicked(m_pickedCode, m_pickedName);
}

// Does nothing during history playback. The result is 1 for the option tab and for contracts that
// IsContractKindOne accepts, both without a pick; the other paths return 0.
int NoteListEvents::OnDoubleClick(NoteSide side, NoteCell cell) {
  if (m_port.TradeEnv() == kEnvHisSim) return 0;
  const NoteRowTable& rows = Rows(side);
  if (side == NoteSide::Right) {
    const std::string label = m_view.RightLabel();
    if (label == "期权持仓") return 1;
    // Row 0 is the header, so data rows run from 1 to size - 1.
    if (!cell.Valid() || cell.row == 0 || cell.row >= static_cast<int>(rows.size())) return 0;
    if (cell.row == static_cast<int>(rows.size()) - 1 && label == "持仓明细") {
      m_port.ClearSelection(NoteSide::Right);  // the "统计" row
      return 0;
    }
    const std::vector<std::string>& row = rows[static_cast<std::size_t>(cell.row)];
    // The name in cell 2 goes before the code in cell 1, following the member order of
    // ContractPick. The hands are filled in later, because their column depends on the tab.
    ContractPick pick{CellText(row, 2), CellText(row, 1), 0};
    if (m_port.IsContractKindOne(pick.strCode)) return 1;
    // 持仓明细: column 7 "可平手数"; 成交记录: column 5 "手数".
    pick.hands = CellInt(row, label == "持仓明细" ? 7 : 5);
    Pick(pick, true);
    return 0;
  }
  if (!cell.Valid() || cell.row == 0 || cell.row >= static_cast<int>(rows.size())) return 0;
  const std::vector<std::string>& row = rows[static_cast<std::size_t>(cell.row)];
  const std::string label = m_view.LeftLabel();
  if (label == "策略运行") {
    m_strategies.ShowRunPanel(cell.row, row);
  } else if (label == "委托单") {
    // Any result other than kCancelAccepted counts as a failed cancel.
    if (m_commands.CancelRow(cell.row, 1, m_view) != kCancelAccepted && m_prompt)
      m_prompt({"撤单失败！", NoteNotice::kBox});
  } else if (label == "条件单") {
    // Here the name is looked up from the code instead of being read from the row's name cell.
    ContractPick pick{m_port.ContractName(CellText(row, 1)), CellText(row, 1), CellInt(row, 6)};
    if (m_port.IsContractKindOne(pick.strCode)) return 1;
    Pick(pick, true);
  }
  return 0;
}

// A header click opens the column menu on either list. The strategy menu appears only for a 策略运行
// row that SelectRow accepts, because its commands act on the strategy selected there.
void NoteListEvents::OnRightButtonDown(NoteSide side, NoteCell cell) {
  if (side == NoteSide::Left) {
    const std::string label = m_view.LeftLabel();
    if (cell.Valid() && cell.row == 0) {
      ColumnMenu(side, label);
      return;
    }
    const NoteRowTable& rows = Rows(side);
    if (label != "策略运行" || !cell.Valid() || cell.row >= static_cast<int>(rows.size())) return;
    m_port.SelectLeftRow(cell.row);
    if (!m_strategies.SelectRow(rows[static_cast<std::size_t>(cell.row)])) return;
    const int chosen = m_port.TrackMenu({{kResetPositions, "复位持仓参数", false},
                                         {kChangePositions, "修改持仓参数", false},
                                         {kChangeParams, "修改策略参数", false},
                                         {kRestart, "重启策略", false}});
    // A result of 0 means no entry was chosen.
    if (chosen != 0) OnRightMenu(chosen);
    return;
  }
  if (cell.Valid() && cell.row == 0) ColumnMenu(side, m_view.RightLabel());
}

// Offers one checkable entry per column, with the column index as its id. Ids start at 1, which
// leaves column 0 out and keeps 0 free for a dismissed menu.
void NoteListEvents::ColumnMenu(NoteSide side, const std::string& label) {
  const NoteRowTable& rows = Rows(side);
  if (rows.empty()) return;
  const std::vector<std::string>& header = rows[0];
  std::vector<int>& hidden = m_settings.Hidden(label);
  std::vector<NoteMenuEntry> entries;
  for (std::size_t i = 1; i < header.size(); ++i) {
    // Grows the flag list as it goes, so a header wider than the stored list gets visible columns
    // for the rest.
    if (hidden.size() < i + 1) hidden.resize(i + 1, 0);
    entries.push_back({static_cast<int>(i), header[i], hidden[i] != 1});
  }
  const int chosen = m_port.TrackMenu(entries);
  if (chosen < 1 || chosen >= static_cast<int>(header.size())) return;
  m_settings.ToggleHidden(label, chosen);
  const std::size_t c = static_cast<std::size_t>(chosen);
  int width = 0;
  // Read after the toggle: a column just hidden gets width 0, and one just shown gets its saved
  // width. A saved -1 means automatic, and then no width is sent to the list.
  if (m_settings.Hidden(label)[c] != 1) {
    const std::vector<int>& saved = m_settings.Widths(label);
    width = c < saved.size() ? saved[c] : -1;
  }
  if (width >= 0) m_port.SetColumnWidth(side, chosen, width);
}

// Remembers a header drag for either list, then selects the contract of a 持仓明细 row without posting
// it. Clicking the last row, which holds the totals, clears the selection instead.
void NoteListEvents::OnLeftButtonDown(NoteSide side, NoteCell cell, bool sizing) {
  if (sizing) m_bColResizing = true;
  if (side == NoteSide::Left) return;  // the left list: nothing more (策略运行 or not)
  if (m_view.RightLabel() != "持仓明细") return;
  const NoteRowTable& rows = Rows(side);
  if (!cell.Valid() || cell.row < 1 || cell.row >= static_cast<int>(rows.size())) return;
  if (cell.row == static_cast<int>(rows.size()) - 1) {
    m_port.ClearSelection(NoteSide::Right);
    return;
  }
  const std::vector<std::string>& row = rows[static_cast<std::size_t>(cell.row)];
  Pick({CellText(row, 2), CellText(row, 1), CellInt(row, 7)}, false);
}

// Ends a drag begun in OnLeftButtonDown. The widths are captured at release, before the timer
// starts, and the flag is cleared so that ordinary clicks don't start it again.
void NoteListEvents::OnLeftButtonUp(NoteSide side, NoteCell cell) {
  if (m_bColResizing) {
    m_vecWidthsAtRelease = m_port.ColumnWidths(side);
    m_bColResizing = false;
    m_port.StartWidthTimer();
  }
  if (side == NoteSide::Right && m_view.RightLabel() == "持仓明细" && cell.Valid() &&
      cell.row == static_cast<int>(Rows(side).size()) - 1)
    m_port.ClearSelection(NoteSide::Right);
}

void NoteListEvents::OnRightMenu(int command) {
  switch (command) {
    case kResetPositions:
      // The left list is refilled only when the reset reports success.
      if (m_strategies.ResetSelected()) m_view.RefillLeft("策略运行");
      break;
    case kChangePositions: m_strategies.OnChangePositionData(); break;
    case kChangeParams: m_strategies.OnModifyPolicyParam(); break;
    case kRestart: m_strategies.OnRestartPolicy(); break;
    default: break;
  }
}
