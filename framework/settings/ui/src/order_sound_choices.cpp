/*
 * Connects the order-sound tables with the user's stored settings. Load takes the stored file
 * names into m_currentFiles, from which SelectedPosition and Checked give a row's initial state.
 * Save works on a freshly read record instead and leaves m_currentFiles as it was. Table positions
 * act as identifiers throughout, so the order of entries matters.
 */
#include "settings/ui/order_sound_choices.h"

#include "foundation/log.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "settings/groups.h"

namespace {

constexpr int kOrderSoundFileIndex = 2;  // "SetOrderSound.json"

// Loads the user's order-sound record into `record` (the file is made from
// the defaults when missing); false when no user file can be named or the
// file cannot be read (the record then keeps the defaults).
bool LoadRecord(CSetOrderSoundFileToJson& file, OrderSoundSetting& record) {
  const std::string path = UI_GetUserSettingFile(kOrderSoundFileIndex);
  return !path.empty() && file.LoadFile(OrderSoundKeyTable, path, &record);
}

}  // namespace

// An entry's index is its combo position, and index + 1 is its preview command, so inserting or
// moving an entry shifts both.
const std::array<OrderSoundSound, OrderSoundChoices::kSoundCount>& OrderSoundChoices::Sounds() {
  static const std::array<OrderSoundSound, kSoundCount> sounds = {{
      {"下单", "下单声音.wav"}, {"下单错误", "下单错误.wav"}, {"挂单", "挂单声音.wav"},
      {"成交", "成交声音.wav"}, {"止损", "止损.wav"},         {"止盈", "止盈.wav"},
      {"开多", "开多.wav"},     {"开空", "开空.wav"},         {"平多", "平多.wav"},
      {"平空", "平空.wav"},     {"反手男", "反手男.wav"},     {"反手女", "反手.wav"},
      {"做多", "做多.wav"},     {"做空", "做空.wav"},         {"警告", "警告.wav"},
  }};
  return sounds;
}

// The order must match the record's Event(k), which Load and Save index with the same k.
const std::array<OrderSoundRow, OrderSoundChoices::kRowCount>& OrderSoundChoices::Rows() {
  static const std::array<OrderSoundRow, kRowCount> rows = {{
      {"下单", "strOrder", "下单声音.wav"},
      {"错误", "strOrderErr", "下单错误.wav"},
      {"挂单", "strGuaDan", "挂单声音.wav"},
      {"成交", "strTransaction", "成交声音.wav"},
      {"止损", "strStopLoss", "止损.wav"},
      {"止盈", "strStopProfit", "止盈.wav"},
      {"开多", "strOpenLong", "开多.wav"},
      {"开空", "strOpenShort", "开空.wav"},
      {"平多", "strPingLong", "平多.wav"},
      {"平空", "strPingShort", "平空.wav"},
      {"反多", "strBackLong", "反手男.wav"},
      {"反空", "strBackShort", "反手.wav"},
      {"警告", "strWaring", "警告.wav"},
  }};
  return rows;
}

// Expects the labels of Sounds(), not those of Rows(): "下单错误" gives a file, the row label "错误"
// gives none.
std::optional<std::string> OrderSoundChoices::FileOfLabel(const std::string& label) {
  for (const OrderSoundSound& sound : Sounds()) {
    if (label == sound.label) return std::string(sound.file);
  }
  return std::nullopt;
}

void OrderSoundChoices::Load() {
  OrderSoundSetting record;
  CSetOrderSoundFileToJson file;
  // The result is not needed here: after a failed read the record holds the defaults, and the page
  // can still be filled.
  LoadRecord(file, record);
  m_currentFiles.assign(kRowCount, std::string());
  for (int k = 0; k < kRowCount; ++k) {
    const std::string& stored = record.Event(k);
    m_currentFiles[k] = stored.empty() ? Rows()[k].fallback : stored;
  }
}

// Row and position can differ: row 12 with "警告.wav" gives 14. The row number is returned when no
// sound has that file.
int OrderSoundChoices::SelectedPosition(int row) const {
  if (row < 0 || row >= static_cast<int>(m_currentFiles.size())) return row;
  for (int i = 0; i < kSoundCount; ++i) {
    if (m_currentFiles[row] == Sounds()[i].file) return i;
  }
  return row;
}

bool OrderSoundChoices::Checked(int row) const {
  return row >= 0 && row < static_cast<int>(m_currentFiles.size()) && !m_currentFiles[row].empty();
}

bool OrderSoundChoices::Save(const std::array<OrderSoundRowState, kRowCount>& rows) const {
  OrderSoundSetting record;
  CSetOrderSoundFileToJson file;
  // A file that does not read is not written over with defaults.
  if (!LoadRecord(file, record)) return false;
  for (int k = 0; k < kRowCount; ++k) {
    if (!rows[k].checked) continue;
    // A text that is no label, such as an empty one, leaves the value just read in place, as an
    // unchecked row does.
    if (const auto chosen = FileOfLabel(rows[k].comboText)) record.Event(k) = *chosen;
  }
  if (!file.SaveData()) {
    Log_Default("OrderSoundChoices::Save", "cannot write the order sounds");
    return false;
  }
  // Reached only after a successful write, so a failed save does not mark the configuration as
  // changed.
  File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), "SetOrderSound");
  return true;
}

bool OrderSoundChoices::Preview(int commandId) {
  // The range check comes first because the id is used as an index: 1 plays entry 0, 15 plays
  // entry 14.
  if (commandId < 1 || commandId > kSoundCount) return false;
  return UI_PlaySoundFile(Sounds()[commandId - 1].file);
}
