// The cloud strategy's version history (see cloud_history_dlg.h).
#include "library/cloud_history_dlg.h"

#include <Qsci/qsciscintilla.h>
#include <json/json.h>

#include <QLabel>
#include <QLineEdit>

#include "editor/shell/grid_helpers.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "library/cloud_client.h"
#include "library/code_segments_dlg.h"
#include "platform/json.h"
#include "ui/prompt.h"

namespace grid = Utils2::GridCtrlHelper;

namespace {

// Scales layout units to pixels in whole numbers, fractions cut off: Du(7, 7, 122, 292) gives x
// 10, y 11, width 183, height 474.
QRect Du(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

}  // namespace

// Builds only the title line and the bare grid. The code pane and all content come with
// OnInitDialog, when m_id is known.
CDlgCloudPolicyHistory::CDlgCloudPolicyHistory(const CloudPolicyClient& client, QWidget* parent)
    : QDialog(parent), m_client(client) {
  setObjectName("CDlgCloudPolicyHistory");
  setFixedSize(Du(0, 0, 565, 306).size());
  auto* titleLabel = new QLabel("标题", this);
  titleLabel->setGeometry(Du(136, 12, 22, 10));
  m_title = new QLineEdit(this);
  m_title->setObjectName("title");
  m_title->setGeometry(Du(161, 10, 395, 14));
  auto* codeLabel = new QLabel("代码", this);
  codeLabel->setGeometry(Du(136, 32, 22, 10));
  m_grid = new CCbGridCtrl(this);
  m_grid->setObjectName("versionGrid");
}

CDlgCloudPolicyHistory::~CDlgCloudPolicyHistory() = default;

// The content is fetched on the first run only; a second exec shows the same strategy even if m_id
// was changed in between.
int CDlgCloudPolicyHistory::exec() {
  if (!m_initialised) OnInitDialog();
  return QDialog::exec();
}

void CDlgCloudPolicyHistory::OnInitDialog() {
  // Set before the requests, so a failed one isn't repeated by a later exec.
  m_initialised = true;
  // 1-2. The versions: a header row, then one row an update time.
  std::string reply;
  const int historyRc = m_client.CloudPolicy_GetHistory(CloudPolicyClient::HistoryRequest(m_id), reply);
  // Row 0 is the header, so the version at index i of m_versions stands in row i + 1. If the
  // request or the parsing fails, the header remains alone and no message appears.
  m_table = {{"更新时间"}};
  m_versions.clear();
  Json::Value list;
  if (historyRc == 0 && plat::ParseJson(Str_ToInternal(reply), list) && list.isArray())
    for (const Json::Value& one : list) {
      if (!one.isObject()) continue;
      Version v;
      // A time that is no text becomes empty and an id that is no whole number becomes 0; the
      // version keeps its row either way.
      v.update_time = one["update_time"].isString() ? one["update_time"].asString() : std::string();
      v.id = one["id"].isIntegral() ? one["id"].asLargestInt() : 0;
      m_table.push_back({v.update_time});
      m_versions.push_back(v);
    }
  // 3-4. The grid on the placeholder's rectangle.
  grid::InitGrid(m_grid, this, Du(7, 7, 122, 292));
  m_grid->clear();
  grid::SetVirtualMode(m_grid, false);
  // The grid is given the address of m_table and RefreshFromTable later reads through it, so the
  // table has to be a member and not a local.
  grid::BindTable(m_grid, &m_table);
  m_grid->SetFixedRowCount(1);
  grid::SetRowCount(m_grid, static_cast<int>(m_table.size()));
  grid::SetColumnCount(m_grid, 1);
  grid::SetColumnWidths(m_grid, {150});
  for (int row = 0; row < static_cast<int>(m_table.size()); ++row) grid::SetRowTexts(m_grid, row, m_table[row]);
  grid::RefreshFromTable(m_grid);
  m_grid->m_fnDblClk = [this] { CDlgCloudPolicyHistory_OnVersionDoubleClick(); };
  m_grid->viewport()->update();

  // 5. The strategy itself: asked by its id written as text.
  std::string content;
  // Drops the version list, so that it can't be taken for the strategy's record.
  reply.clear();
  const std::string request = CloudPolicyClient::RecordRequest(static_cast<long long>(m_id));
  // A failure here is shown, but the dialog still opens, with an empty code pane.
  if (m_client.CloudPolicy_Read(request, reply) != 0) {
    Log_Default("CDlgCloudPolicyHistory::OnInitDialog", "读取云端策略失败 %llu\n", static_cast<unsigned long long>(m_id));
    Prompt_MessageBox(this, "获取用户云端策略列表失败！", "", MB_OK | MB_ICONEXCLAMATION);
  } else {
    Json::Value record;
    if (plat::ParseJson(reply, record) && record.isObject()) {
      const std::string title = record["title"].isString() ? Str_ToInternal(record["title"].asString()) : "";
      m_title->setText(QString::fromStdString(title));
      setWindowTitle(QString::fromStdString(title + " 历史版本"));
      if (record["content"].isString()) content = record["content"].asString();
    }
  }
  // 6-8. The title disabled and read-only; the code pane read-only.
  m_title->setEnabled(false);
  m_title->setReadOnly(true);
  if (!m_code) {
    m_code = new QsciScintilla(this);
    m_code->setObjectName("DlgCodeSegments");
    CodeView_SetUpPreview(*m_code);
    // Lines up with the title field: Du puts x 161 at 241 pixels, so the pane ends at 829 of the
    // dialog's 847.
    m_code->setGeometry(m_title->geometry().left(), 50, 588, 430);
  }
  ShowCode(content);
}

// Needs m_code, which OnInitDialog creates just before its call. Leaves the pane read-only with
// the cursor at the start, so a long text shows from its top.
void CDlgCloudPolicyHistory::ShowCode(const std::string& content) {
  m_code->setReadOnly(false);
  m_code->clear();
  m_code->setText(QString::fromStdString(content));
  m_code->setReadOnly(true);
  m_code->setCursorPosition(0, 0);
}

void CDlgCloudPolicyHistory::CDlgCloudPolicyHistory_OnVersionDoubleClick() {
  const GridCellId cell = m_grid->m_clickedCell;
  // Row 0 is the header and has no version behind it.
  if (cell.row <= 0 || cell.col < 0) return;
  // The versions are found by the time shown in the cell, not by row number. If versions 7 and 9
  // carry the same time, both are read and the text of 9 stays.
  const std::string text = grid::GetCellText(m_grid, cell.row, cell.col);
  // Every version of that time is read in turn: the last one stays.
  for (const Version& v : m_versions) {
    if (v.update_time != text) continue;
    std::string reply;
    // A version that can't be read is passed over without a message, and the pane keeps what it
    // showed.
    if (m_client.CloudPolicy_Read(CloudPolicyClient::VersionRequest(v.id), reply) != 0) continue;
    Json::Value record;
    if (!plat::ParseJson(reply, record) || !record.isObject() || !record["content"].isString()) continue;
    Log_Default("CDlgCloudPolicyHistory::OnVersionDoubleClick", "版本 %lld %s\n", v.id, v.update_time.c_str());
    ShowCode(record["content"].asString());
  }
}
