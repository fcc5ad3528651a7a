/*
 * Keeps what the windows share: the fonts and scale for the screen's dpi, the selected contract,
 * and a local copy of the contract maps. One instance, made on first use, starts at 96 dpi until
 * SetScreenDpi rebuilds the fonts. The name lookups fill the maps on demand and, apart from
 * GetContractName, translate the code first. Free functions beside it measure text, fill a grid
 * cell and build the current user's folder.
 */
#include "ui/public_define.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QFontMetrics>
#include <QTableView>
#include <QWidget>

#include "canvas/qt_canvas.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/dataclass.h"

namespace {

constexpr const char* kFace = "微软雅黑";
// Sizes of the fonts in tenths of a point, in the order they are kept.
constexpr int kFontTenths[7] = {90, 100, 105, 110, 130, 150, 110};

}  // namespace

// A straight line through 1 at 96 dpi: 144 dpi gives 48 * 1.041666 / 100 + 1, about 1.5, and 192
// dpi about 2.
double UI_ScaleForDpi(int dpi) { return (dpi - 96) * 1.041666 / 100 + 1; }

CPublicDefine& CPublicDefine::GetInstance() {
  static CPublicDefine instance;
  return instance;
}

CPublicDefine::CPublicDefine() { MakeFonts(96); }

void CPublicDefine::MakeFonts(int dpi) {
  for (std::size_t i = 0; i < m_fonts.size(); ++i) m_fonts[i] = gdi::Font::Point(kFontTenths[i], kFace, dpi);
}

// The fonts are overwritten in place, so a reference obtained earlier from GetFont shows the new
// size.
void CPublicDefine::SetScreenDpi(int dpi) {
  m_dScale = UI_ScaleForDpi(dpi);
  MakeFonts(dpi);
}

// The argument is a size in tenths of a point, except 0, which picks the last slot (11 pt). A size
// without a case of its own gets the 9 pt font.
const gdi::Font& CPublicDefine::GetFont(int size) const {
  switch (size) {
    case 0: return m_fonts[6];
    case 105: return m_fonts[2];
    case 110: return m_fonts[3];
    case 130: return m_fonts[4];
    case 150: return m_fonts[5];
    default: return m_fonts[0];
  }
}

void CPublicDefine::SubContract(const std::string& code) {
  static constexpr const char* kOrigin = "CPublicDefine::SubContract";
  Log_Default(kOrigin, "xf----------SubContract 订阅和退订合约01");
  DataClass_Instance().SubInstrument(1, SUB_QUOTE, code, kOrigin);
  Log_Default(kOrigin, "xf----------SubContract 订阅和退订合约02");
}

void CPublicDefine::UnSubContract(const std::string& code) {
  DataClass_Instance().UnSubInstrument(1, SUB_QUOTE, code, "CPublicDefine::UnSubContract");
}

void CPublicDefine::SetSelectedContract(const std::string& code) {
  // Stored before the callback runs, so a callback that asks for the current contract gets the new
  // one.
  m_strSelectedCode = code;
  if (m_quickOrderSync) m_quickOrderSync();
}

void CPublicDefine::CopyMapsOnce() {
  // Copies only while the map is empty. An attempt that found no contracts is repeated at the next
  // lookup, but once filled the copy does not follow later changes.
  if (m_mapContracts.empty()) CFuturesInstrumentInfo::CopyGoodsMaps(m_mapContracts, m_aliasList, m_mapProducts);
}

// During playback the code is used as given. The check may be unset, which counts as no playback.
std::string CPublicDefine::ResolveCode(const std::string& code) const {
  if (m_isPlayback && m_isPlayback()) return code;
  return CFuturesInstrumentInfo::ToOriginalCode(code);
}

ContractNameCode CPublicDefine::GetCurrentContract() {
  CopyMapsOnce();
  m_strCurCode = ResolveCode(m_strSelectedCode);
  const auto it = m_mapContracts.find(m_strCurCode);
  if (it != m_mapContracts.end()) m_strCurName = it->second.displayName;
  return ContractNameCode{m_strCurName, m_strCurCode};
}

// Rewrites the code in place. If the resolved code is not in the map, the name stays as the caller
// passed it.
void CPublicDefine::FillContractName(ContractNameCode& record) {
  CopyMapsOnce();
  record.code = ResolveCode(record.code);
  const auto it = m_mapContracts.find(record.code);
  if (it != m_mapContracts.end()) record.name = it->second.displayName;
}

// Looks the code up exactly as given, without ResolveCode, and returns an empty string for an
// unknown one.
std::string CPublicDefine::GetContractName(const std::string& code) {
  CopyMapsOnce();
  const auto it = m_mapContracts.find(code);
  return it == m_mapContracts.end() ? std::string() : it->second.displayName;
}

// The reference points to a member that the next call overwrites; copy the size before measuring a
// second text.
const gdi::SIZE& CPublicDefine::MeasureText(const std::string& text, const gdi::Font& font,
                                            const QWidget* window) {
  m_measuredSize = UI_GetTextExtent(text, font, window);
  return m_measuredSize;
}

gdi::SIZE UI_GetTextExtent(const std::string& text, const gdi::Font& font, const QWidget* window) {
  const QFont qfont = gdi::ToQFont(font);
  // Given a window, the metrics follow the screen it is on, which may differ from the default.
  const QFontMetrics fm = window ? QFontMetrics(qfont, window) : QFontMetrics(qfont);
  return gdi::SIZE{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

bool UI_SetGridCell(const std::string& text, int row, int column, QTableView* grid, const gdi::Font& font) {
  if (!grid || !grid->model()) return false;
  QAbstractItemModel* model = grid->model();
  const QModelIndex index = model->index(row, column);
  if (!index.isValid()) return false;
  std::string line;
  for (char c : text) {
    // The cell shows a single line, so line breaks are removed without a blank in their place:
    // "a", CR, LF, "b" becomes "ab".
    if (c != '\r' && c != '\n') line += c;
  }
  grid->setWordWrap(false);
  grid->setTextElideMode(Qt::ElideRight);
  bool ok = model->setData(index, QString::fromStdString(line), Qt::DisplayRole);
  // setData stands to the left of && so that each role is still written after an earlier one
  // failed; the result is true only if all succeeded.
  ok = model->setData(index, QVariant(int(Qt::AlignHCenter | Qt::AlignVCenter)), Qt::TextAlignmentRole) && ok;
  ok = model->setData(index, QBrush(Qt::black), Qt::ForegroundRole) && ok;
  ok = model->setData(index, QBrush(Qt::white), Qt::BackgroundRole) && ok;
  ok = model->setData(index, gdi::ToQFont(font), Qt::FontRole) && ok;
  return ok;
}

std::string Path_GetCurrentUserDir() {
  const std::string user = CFuturesInstrumentInfo::GetUserId();
  // The user id becomes a folder name, so one that is not a plain name yields an empty path.
  // Callers must check for that before they append a file name.
  if (!File_IsPlainName(user)) return {};
  return File_GetInstallDir() + "user/" + user + "/";
}
