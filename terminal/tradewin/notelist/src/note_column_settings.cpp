// The note list's column settings: see note_column_settings.h.
#include "notelist/note_column_settings.h"

#include <json/json.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "settings/setfiletojson.h"

// Keeps column widths and hidden flags per tab label in two maps and carries them to and from two
// JSON files, each list packed into one slash-separated string. Load fills both maps and must run
// before a save that should keep stored values, since Save rewrites both files from memory. Apply
// merges the maps into measured widths when a list is laid out, while ColumnResized and
// ToggleHidden record what the user changes. Tabs outside this array can have entries in memory,
// but those are neither read nor written.
const std::array<const char*, 5> NoteColumnSettings::kKeyedTabs{"策略运行", "委托单", "条件单", "持仓明细", "成交记录"};

namespace {
constexpr int kWidthsFileIndex = 22;  // "Nl_Col_Width.json"
constexpr int kHiddenFileIndex = 23;  // "Nl_Hide_Col.json"
constexpr const char* kResetKey = "bIsReset1";
}  // namespace

NoteColumnSettings NoteColumnSettings::ForUser() {
  const std::string widths = UI_GetUserSettingFile(kWidthsFileIndex);
  const std::string hidden = UI_GetUserSettingFile(kHiddenFileIndex);
  return NoteColumnSettings(widths.empty() ? "" : File_GetFullPath(widths),
                            hidden.empty() ? "" : File_GetFullPath(hidden));
}

NoteColumnSettings::NoteColumnSettings(std::string widthsPath, std::string hiddenPath)
    : m_widthsPath(std::move(widthsPath)), m_hiddenPath(std::move(hiddenPath)) {}

// Appends to out without clearing it, so the caller supplies an empty list. A bad piece becomes -1
// instead of being dropped, which keeps later values on their own columns: "80/x/120" gives {80,
// -1, 120} and returns false. Empty text is valid and adds nothing.
bool NoteColumnSettings::ParseList(const std::string& text, std::vector<int>& out) {
  if (text.empty()) return true;
  std::vector<std::string> pieces;
  Str_Split("/", text, pieces);
  bool whole = true;
  for (const std::string& piece : pieces) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(piece.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so end must have reached the terminator,
    // and errno catches values too large for long.
    if (piece.empty() || *end != '\0' || errno != 0 || value < -1 || value > 100000) {
      whole = false;
      out.push_back(-1);
    } else {
      out.push_back(static_cast<int>(value));
    }
  }
  return whole;
}

std::string NoteColumnSettings::JoinList(const std::vector<int>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) text += (i ? "/" : "") + std::to_string(list[i]);
  return text;
}

void NoteColumnSettings::ReadFile(const std::string& path, std::map<std::string, std::vector<int>>& map,
                                  bool widths) {
  Json::Value root;
  // An unreadable file leaves the map empty and the reset flag false.
  if (path.empty() || !Json_ReadFile(path, root) || !root.isObject()) return;
  for (const char* label : kKeyedTabs) {
    if (!root.isMember(label)) continue;
    const Json::Value& value = root[label];
    if (!value.isString()) {
      Log_Default("NoteColumnSettings::Load", "%s: %s 不是文本, 已忽略", path.c_str(), label);
      continue;
    }
    if (!ParseList(value.asString(), map[label]))
      Log_Default("NoteColumnSettings::Load", "%s: %s=\"%s\" 含非整数, 按自动宽度", path.c_str(), label,
                  value.asString().c_str());
  }
  if (widths) m_bWidthsReset = root.isMember(kResetKey) && root[kResetKey].isBool() && root[kResetKey].asBool();
}

void NoteColumnSettings::Load() {
  m_mapColWidth.clear();
  m_mapHideCol.clear();
  m_bWidthsReset = false;
  // Only the widths file carries the reset flag, yet the flag decides below whether the contents
  // of both files are kept.
  ReadFile(m_widthsPath, m_mapColWidth, true);
  ReadFile(m_hiddenPath, m_mapHideCol, false);
  if (!m_bWidthsReset) {
    // Settings of the old format: dropped once, the next write sets the flag.
    m_bWidthsReset = true;
    m_mapColWidth.clear();
    m_mapHideCol.clear();
  }
}

bool NoteColumnSettings::WriteFile(const std::string& path, std::map<std::string, std::vector<int>>& map,
                                   bool widths) {
  if (path.empty()) return false;
  Json::Value root(Json::objectValue);
  // Indexing adds an empty list for a tab without one, so each tab gets a key; its empty string
  // reads back as an empty list.
  for (const char* label : kKeyedTabs) root[label] = JoinList(map[label]);
  if (widths) root[kResetKey] = m_bWidthsReset;
  const bool written = Json_WriteFile(path, root);
  if (!written) Log_Default("NoteColumnSettings::Save", "写入 %s 失败", path.c_str());
  return written;
}

bool NoteColumnSettings::Save() {
  // Both writes run before the results are combined, so a failure on the first file doesn't stop
  // the second.
  const bool widths = WriteFile(m_widthsPath, m_mapColWidth, true);
  const bool hidden = WriteFile(m_hiddenPath, m_mapHideCol, false);
  return widths && hidden;
}

// Measured {50, 80, 90} with saved {-1, 120} and hidden {0, 0, 1} gives {50, 120, 0}.
std::vector<int> NoteColumnSettings::Apply(const std::string& label, std::vector<int> measured) {
  const std::size_t columns = measured.size();
  std::vector<int>& saved = m_mapColWidth[label];
  for (std::size_t j = 0; j < columns && j < saved.size(); ++j)
    if (saved[j] != -1) measured[j] = saved[j];
  // Padding with -1 gives each measured column a slot that ColumnResized can overwrite by index.
  if (saved.size() < columns) saved.resize(columns, -1);
  std::vector<int>& hidden = m_mapHideCol[label];
  // Starts at 1, so column 0 can't be hidden even if its flag is set.
  for (std::size_t j = 1; j < columns && j < hidden.size(); ++j)
    if (hidden[j] == 1) measured[j] = 0;
  return measured;
}

void NoteColumnSettings::ColumnResized(const std::string& label, int column, int width, bool save) {
  if (label.empty() || column < 0) return;
  std::vector<int>& saved = m_mapColWidth[label];
  if (static_cast<std::size_t>(column) < saved.size()) saved[column] = width;
  else saved.push_back(-1);
  if (save) Save();
}

// Flips one flag and saves at once. Column 3 on an empty list makes {0, 0, 0, 1}, stored as
// "0/0/0/1".
void NoteColumnSettings::ToggleHidden(const std::string& label, int column) {
  if (label.empty() || column < 0) return;
  std::vector<int>& hidden = m_mapHideCol[label];
  if (hidden.size() <= static_cast<std::size_t>(column)) hidden.resize(column + 1, 0);
  hidden[column] = hidden[column] == 1 ? 0 : 1;
  Save();
}
