// The input side of the note list without Qt: what a tab-bar command, a
// double click, a right click and the left button do in either list, by the
// active tab; the column menu of a list; the refusals in history playback;
// the running-strategy menu and its command 复位持仓参数.
//
// The window hands each event with the list it came from and the cell under
// the point; NoteListEvents decides and acts through the bar commands, the
// running strategies, the column settings and NoteEventPort. Window thread.
#pragma once

#include <string>
#include <vector>

#include "notelist/bar_commands.h"
#include "notelist/note_column_settings.h"
#include "notelist/running_strategies.h"

// A contract handed to the quick order box by a list: name, code and a hand count.
struct ContractPick {
  std::string strName;
  std::string strCode;
  int hands = 0;
};

enum class NoteSide { Left, Right };

// A cell of a list; row 0 is the header, -1 no cell.
struct NoteCell {
  int row = -1;
  int column = -1;
  bool Valid() const { return row >= 0 && column >= 0; }
};

// One entry of a popup menu.
struct NoteMenuEntry {
  int id = 0;
  std::string text;
  bool checked = false;
  bool operator==(const NoteMenuEntry&) const = default;
};

// What the events reach outside the rows. Window thread.
class NoteEventPort {
 public:
  virtual ~NoteEventPort() = default;
  virtual int TradeEnv() = 0;                                      // Trade_GetTradeEnv
  virtual bool IsContractKindOne(const std::string& code) = 0;     // Trade_IsCodeFlagSet
  virtual std::string ContractName(const std::string& code) = 0;   // CPublicDefine::GetContractName
  // The shared selected contract, then the quick order box (when there is one).
  virtual void PickContract(const ContractPick& pick) = 0;
  // Message 15001/12 with the picked contract to the main window.
  virtual void PostPicked(const std::string& code, const std::string& name) = 0;
  virtual void ClearSelection(NoteSide side) = 0;
  virtual void SelectLeftRow(int row) = 0;
  // Shows a popup menu at the cursor; the chosen id, 0 for none.
  virtual int TrackMenu(const std::vector<NoteMenuEntry>& entries) = 0;
  virtual std::vector<int> ColumnWidths(NoteSide side) = 0;
  virtual void SetColumnWidth(NoteSide side, int column, int width) = 0;
  // Starts the width-saving timer 1512 (10 ms).
  virtual void StartWidthTimer() = 0;
  virtual void WriteLog(const std::string& line) = 0;
};

class NoteListEvents {
 public:
  static constexpr int kResetPositions = 30111;   // 复位持仓参数
  static constexpr int kChangePositions = 30112;  // 修改持仓参数
  static constexpr int kChangeParams = 30114;     // 修改策略参数
  static constexpr int kRestart = 17057;          // 重启策略

  NoteListEvents(NoteListView& view, NoteBarCommands& commands, RunningStrategies& strategies,
                 NoteColumnSettings& settings, NoteEventPort& port, NotePrompt prompt);

  // Message 15001/7: a tab-bar button. Ids from 20 go to the right bar;
  // below 20, in history playback, 7 answers "行情回放下不能使用!" and every
  // id while "策略运行" is active "行情回放下，策略项不能使用!".
  void OnTabCommand(int id);
  // 15001/8: a double click; 1 when refused for an option position or a
  // contract of kind one, else 0.
  int OnDoubleClick(NoteSide side, NoteCell cell);
  // 15001/9: the column menu on a header, the running-strategy menu on a
  // running strategy's row; nothing elsewhere.
  void OnRightButtonDown(NoteSide side, NoteCell cell);
  // 15001/10: `sizing` when the cursor is the column-sizing cursor.
  void OnLeftButtonDown(NoteSide side, NoteCell cell, bool sizing);
  // 15001/11: a column resize ends (the widths kept, timer 1512 started).
  void OnLeftButtonUp(NoteSide side, NoteCell cell);
  // A command of the running-strategy menu.
  void OnRightMenu(int command);

  bool Resizing() const { return m_bColResizing; }
  const std::vector<int>& WidthsAtRelease() const { return m_vecWidthsAtRelease; }
  const std::string& PickedCode() const { return m_pickedCode; }

 private:
  void ColumnMenu(NoteSide side, const std::string& label);
  void Pick(const ContractPick& pick, bool post);
  const NoteRowTable& Rows(NoteSide side) const;

  NoteListView& m_view;
  NoteBarCommands& m_commands;
  RunningStrategies& m_strategies;
  NoteColumnSettings& m_settings;
  NoteEventPort& m_port;
  NotePrompt m_prompt;
  bool m_bColResizing = false;
  std::vector<int> m_vecWidthsAtRelease;
  std::string m_pickedCode;
  std::string m_pickedName;
};
