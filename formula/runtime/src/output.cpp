// Text, icon, file, sound and drawing output of a formula object.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "formula/formula.h"

namespace {

// Sends what a formula produces to its destinations: text and icon series held by the object,
// files below the log folder, and the host behind m_SysFunPtr. Series and host pointers are tested
// before use, so an output with no receiver is skipped. File names go through one path check
// before the disk is touched. The icon series is kept level with the bar count of the first data
// source, and calls repeated on one bar overwrite its newest entry.
constexpr const char* kFormulaLogFolder = "/system/error/FormulaLog";

// A plain relative name below the formula log folder, or "" when the name
// could reach elsewhere (absolute, a drive, a ".." part, empty parts) or the
// application folder is not known yet.
std::string FormulaLogPath(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos)
    return {};
  const std::string appPath = Formula_GetAppPath1();
  if (appPath.empty()) return {};
  std::string rel;
  size_t start = 0;
  // The loop also runs with start equal to the size, so a trailing slash yields an empty part and
  // the name is refused.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return {};
    // Either separator is accepted and rejoined as '/': "a\b" becomes "a/b".
    rel += (rel.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return appPath + kFormulaLogFolder + "/" + rel;
}

// Creates a folder at each slash after the root, parents first; the last component is left for the
// caller to create. Results of mkdir are ignored because most folders usually exist, and a real
// failure shows when the file is opened.
void MakeParents(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

}  // namespace

void FormulaBase::PlotString(Numeric time, const std::string& name, const String& text) {
  if (string_type_map_ptr == nullptr) return;
  // Indexing the map creates the line on its first use.
  StringTypeVec& line = (*string_type_map_ptr)[name];
  StringType point;
  point.m_time = time;
  point.m_value = text;
  SetSeriesValue(line, point);
}

int FormulaBase::IconIdFromName(const std::string& name) {
  static const std::pair<const char*, int> kIcons[] = {
      {"开多", BUY}, {"平多", SELL}, {"开空", SELLSHORT}, {"平空", BUYTOCOVER}, {"反手做空", SELL_SELLSHORT},
      {"反手做多", BUYTOCOVER_BUY},
  };
  for (const auto& [text, id] : kIcons)
    if (name == text) return id;
  // A name outside the table gives -1, which the name-based DrawIcon drops.
  return -1;
}

void FormulaBase::DrawIcon(Numeric time, Numeric number, int nIconId) {
  if (m_iconTypeVecPtr == nullptr) return;
  const size_t bars = FirstDataBarCount();
  IconType icon;
  icon.m_time = time;
  icon.m_value = number;
  icon.m_IconId = nIconId;
  // Fewer icons than bars means a new bar. With 5 bars and 2 entries, two placeholders bring the
  // size to 4 and the icon lands at index 4. Since bars is above the size here, bars - 1 cannot
  // wrap and resize never cuts entries off.
  if (m_iconTypeVec.size() < bars) {
    IconType placeholder;
    placeholder.m_time = 0;
    placeholder.m_value = 0;
    placeholder.m_IconId = -1;
    m_iconTypeVec.resize(bars - 1, placeholder);
    m_iconTypeVec.push_back(icon);
  } else if (!m_iconTypeVec.empty()) {
    // The bar already has its entry, so a later call replaces it.
    m_iconTypeVec.back() = icon;
  }
}

void FormulaBase::DrawIcon(Numeric time, Numeric number, const std::string& strIconName) {
  const int id = IconIdFromName(strIconName);
  if (id >= 0) DrawIcon(time, number, id);
}

void FormulaBase::DrawIcon(int nIconId, int flag, int value2, int barsBack, Numeric time, Numeric number) {
  if (m_iconTypeVecPtr == nullptr) return;
  if (barsBack != 0) {
    // An earlier bar can only be changed if its entry exists: with 10 entries, barsBack 3 selects
    // index 6. Negative or too large offsets are ignored. The entry keeps its time, so the time
    // argument has no effect here.
    if (barsBack > 0 && static_cast<size_t>(barsBack) < m_iconTypeVec.size()) {
      IconType& e = m_iconTypeVec[m_iconTypeVec.size() - 1 - static_cast<size_t>(barsBack)];
      e.m_nValue2 = value2;
      e.m_bFlag = flag != 0;
      e.m_value = number;
      e.m_IconId = nIconId;
    }
    return;
  }
  IconType icon;
  icon.m_time = time;
  icon.m_value = number;
  icon.m_IconId = nIconId;
  icon.m_bFlag = flag != 0;
  icon.m_nValue2 = value2;
  const size_t bars = FirstDataBarCount();
  if (m_iconTypeVec.size() < bars) {
    const FormulaDataFunClass& data = Data(0);
    // Stops one short of the bar count to leave the last place for the icon. Unlike the simpler
    // overload, each placeholder takes the time of its own bar.
    while (m_iconTypeVec.size() + 1 < bars) {
      IconType placeholder;
      placeholder.m_time = data.KBarData[m_iconTypeVec.size()].tradeTime;
      placeholder.m_value = 0;
      placeholder.m_IconId = -1;
      m_iconTypeVec.push_back(placeholder);
    }
    m_iconTypeVec.push_back(icon);
    // A first entry later than the current time is only traced; the new icon stays in the series.
    if (m_iconTypeVec.front().m_time > time) Formula_DebugTrace("DrawIcon 数据异常\r\n");
  } else if (!m_iconTypeVec.empty()) {
    m_iconTypeVec.back() = icon;
  }
}

void FormulaBase::Commentary(Numeric time, const String& strTip) {
  // The key is the time as text to the second, so a later comment with the same key replaces the
  // earlier one. This store is filled even when there is no host.
  if (m_CommentaryMap_ptr != nullptr) (*m_CommentaryMap_ptr)[Formula_TimeToString(static_cast<time_t>(time), 0)] = strTip;
  if (m_SysFunPtr == nullptr) return;
  TradeHandleRecord record;
  record.text = strTip;
  record.id = static_cast<int32_t>(m_PolicyId);
  // Zero-based index of the newest bar: 100 bars give 99, and no bars give -1.
  record.key = static_cast<int32_t>(FirstDataBarCount()) - 1;
  record.time = time;
  m_SysFunPtr->TradeHandle(HANDLE_QUEUE, record);
}

Bool FormulaBase::FileAppend(const String& strPath, const String& strText) {
  const std::string path = FormulaLogPath(strPath);
  if (path.empty()) return False;
  MakeParents(path);
  // Binary mode leaves the "\r\n" written below as it is.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return False;
  out << strText << "\r\n";
  // Closing before the result is read flushes the buffer, so a late write error also yields False.
  out.close();
  return out ? True : False;
}

Bool FormulaBase::FileDelete(const String& strPath) {
  // The result says whether the name was free: true when there was no file,
  // false when there was one, whether or not it is removed now.
  const std::string path = FormulaLogPath(strPath);
  if (path.empty()) return False;
  struct stat st {};
  // lstat does not follow a symbolic link, so a link counts as an entry itself even if its target
  // is gone.
  if (lstat(path.c_str(), &st) != 0) return True;
  // The phone build only reports and removes nothing; elsewhere directories are left in place.
  if constexpr (!kFormulaPhoneBuild) {
    if (!S_ISDIR(st.st_mode)) std::remove(path.c_str());
  }
  return False;
}

int FormulaBase::Sound(const std::string& strSoundName) {
  // Sounds are played only on real data with a host; otherwise -1 is returned.
  if (m_handleDatahrType != REAL_DATA || m_SysFunPtr == nullptr) return -1;
  return m_SysFunPtr->Sound(strSoundName);
}

void FormulaBase::DrawStickLine(int policyId, bool first, bool second, int colour, int width, int unused,
                                double barTime, double price1, double price2) {
  if (m_SysFunPtr == nullptr) {
    // Without a host nothing is drawn, but the sequence number still advances. DrawMarkText,
    // DrawKLine and DrawPicture follow the same rule, so keep the four alike.
    ++m_drawSequence;
    return;
  }
  m_SysFunPtr->DrawStickLine(policyId, first, second, colour, width, unused, barTime, price1, price2,
                             m_drawSequence);
}

void FormulaBase::DrawMarkText(int policyId, int colour, int itemId, double barTime, const String& text,
                               double price) {
  if (m_SysFunPtr == nullptr) {
    ++m_drawSequence;
    return;
  }
  m_SysFunPtr->DrawMarkText(policyId, colour, itemId, barTime, text, price, m_drawSequence);
}

int FormulaBase::SetLineStyle(int policyId, int first, int second, int flag, const String& name) {
  // Setting a style does not touch m_drawSequence; without a host it simply returns 1.
  if (m_SysFunPtr == nullptr) return 1;
  return m_SysFunPtr->SetLineStyle(policyId, first, second, flag, name);
}

void FormulaBase::DrawKLine(int policyId, int unused, int colour, bool flag, double barTime, double high,
                            double low, double open, double close) {
  if (m_SysFunPtr == nullptr) {
    ++m_drawSequence;
    return;
  }
  m_SysFunPtr->DrawKLine(policyId, unused, colour, flag, barTime, high, low, open, close, m_drawSequence);
}

void FormulaBase::DrawPicture(int policyId, double barTime, const String& name, double price) {
  if (m_SysFunPtr == nullptr) {
    ++m_drawSequence;
    return;
  }
  m_SysFunPtr->DrawPicture(policyId, barTime, name, price, m_drawSequence);
}
