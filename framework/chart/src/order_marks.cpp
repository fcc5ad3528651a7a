/*
 * Keeps, per contract code, the order and position lines to be marked on charts, and builds their
 * label texts. One shared store holds the entries behind m_lock. The add, delete, clear and
 * turnover methods take that lock themselves, whereas Find and FindOrAdd require the caller to
 * pass in the lock obtained from Lock. Text building needs no lock, since it works on the line it
 * is given.
 */
#include "chart/order_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "foundation/log.h"
#include "platform/format.h"

namespace {

struct KindText {
  int kind;
  const char* format;
};

// Each format must take the volume as an int first and the price text second, matching the call in
// DrawOrderLineText. Kinds without a row, such as the two position kinds, get no text.
constexpr KindText kKindTexts[] = {
    {kLineBuy, "买%d手 %s"},
    {kLineSell, "卖%d手 %s"},
    {kLineLongTakeProfit, "止盈%d手 %s"},
    {kLineLongStopLoss, "止损%d手 %s"},
    {kLineShortTakeProfit, "止盈%d手 %s"},
    {kLineShortStopLoss, "止损%d手 %s"},
    {kLineWarning, "警 %d手 %s"},
    {kLineCloseLong, "平多%d手 %s"},
    {kLineCloseShort, "平空%d手 %s"},
    {kLineLongToShort, "平多做空%d手 %s"},
    {kLineShortToLong, "平空做多%d手 %s"},
};

}  // namespace

const char* DrawOrderLineFormat(int kind) {
  for (const auto& k : kKindTexts) {
    if (k.kind == kind) return k.format;
  }
  // An empty string rather than null lets DrawOrderLineText test the first character directly.
  return "";
}

std::string OrderMarkPriceText(double price) {
  if (!std::isfinite(price)) return plat::Format("%.1f", price);
  // Four decimals at most, trailing zeros dropped down to one: a tick of 0.02
  // or 0.005 keeps its decimals, and an average a hair off its tick
  // (3746.99999) reads 3747.0.
  std::string text = plat::Format("%.4f", price);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  // Stopping at point + 2 keeps one decimal: 12.34 is printed as 12.3400 and cut to 12.34, while
  // 5.0000 is cut to 5.0.
  std::size_t end = text.size();
  while (end > point + 2 && text[end - 1] == '0') --end;
  text.resize(end);
  return text;
}

std::string DrawOrderLineText(const DrawOrderLine& line) {
  const char* format = DrawOrderLineFormat(line.kind);
  if (*format == '\0') return {};
  // The format comes from the table above: one int and one text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return plat::Format(format, line.volume, OrderMarkPriceText(line.price).c_str());
#pragma GCC diagnostic pop
}

DRAWORDREALTIME& DRAWORDREALTIME::Instance() {
  static DRAWORDREALTIME store;
  return store;
}

// What Find and FindOrAdd hand out points into the store, so keep the returned lock for as long as
// that entry is used.
DRAWORDREALTIME::Held DRAWORDREALTIME::Lock() { return Held(m_lock); }

void DRAWORDREALTIME::CheckHeld(const Held& held) const {
  // A lookup without this store's lock would race the draw-line worker.
  if (held.mutex() != &m_lock || !held.owns_lock()) std::abort();
}

// Does not check the lock, so every caller must already hold m_lock. An existing entry is returned
// unchanged, with created set to false.
OrderMarkEntry& DRAWORDREALTIME::Entry(const std::string& code, bool& created) {
  auto [it, inserted] = m_entries.try_emplace(code);
  if (inserted) it->second.strCode = code;
  created = inserted;
  return it->second;
}

OrderMarkEntry* DRAWORDREALTIME::Find(const std::string& code, const Held& held) {
  CheckHeld(held);
  const auto it = m_entries.find(code);
  return it == m_entries.end() ? nullptr : &it->second;
}

OrderMarkEntry& DRAWORDREALTIME::FindOrAdd(const std::string& code, const Held& held, bool* created) {
  CheckHeld(held);
  bool added = false;
  OrderMarkEntry& entry = Entry(code, added);
  if (created) *created = added;
  return entry;
}

bool DRAWORDREALTIME::addCondition(DrawOrderLine line) {
  bool created = false;
  {
    std::lock_guard lock(m_lock);
    OrderMarkEntry& entry = Entry(line.code, created);
    // A position line replaces the previous one for its side, while other kinds are appended
    // without comparing ids. If two lines share an id, delCondition removes only the first.
    if (line.kind == kLineLongPosition) {
      entry.longLine = line;
    } else if (line.kind == kLineShortPosition) {
      entry.shortLine = line;
    } else {
      entry.arryDraworderdata.push_back(line);
    }
  }
  // Logged outside the lock: the window thread waits on it during paints.
  if (line.volume != 0 && line.kind >= kLineBuy) {
    const std::string text = DrawOrderLineText(line);
    if (created) {
      Log_Default("DRAWORDREALTIME::addCondition", "---------条件单------------- tdo.type=%d 合约=%s %s\r\n",
                  line.kind, line.code.c_str(), text.c_str());
    } else {
      Log_Default("DRAWORDREALTIME::addCondition", "----------条件单------------ tdo.type=%d 合约=%s %s\r\n",
                  line.kind, line.code.c_str(), text.c_str());
    }
  }
  return true;
}

bool DRAWORDREALTIME::delCondition(std::string code, int id) {
  std::lock_guard lock(m_lock);
  const auto it = m_entries.find(code);
  // False means that either the code or the id was not found. Removing the last line leaves the
  // entry in place, along with its position lines.
  if (it == m_entries.end()) return false;
  auto& lines = it->second.arryDraworderdata;
  const auto line = std::find_if(lines.begin(), lines.end(), [id](const DrawOrderLine& l) { return l.id == id; });
  if (line == lines.end()) return false;
  lines.erase(line);
  return true;
}

bool DRAWORDREALTIME::clearCondition(std::string code) {
  std::lock_guard lock(m_lock);
  const auto it = m_entries.find(code);
  if (it == m_entries.end()) return false;
  // Position lines stay as they are. The result is true for a known code even if its list was
  // already empty.
  it->second.arryDraworderdata.clear();
  return true;
}

bool DRAWORDREALTIME::clearAll() {
  std::lock_guard lock(m_lock);
  for (auto& [code, entry] : m_entries) {
    entry.arryDraworderdata.clear();
    // Only price and volume are zeroed here; the other fields of the position lines, and the
    // entries themselves, remain.
    for (DrawOrderLine* position : {&entry.longLine, &entry.shortLine}) {
      position->price = 0;
      position->volume = 0;
    }
  }
  return true;
}

bool DRAWORDREALTIME::eventTurnover(std::string code, int longVolume, int shortVolume, double longPrice,
                                   double shortPrice) {
  bool created = false;
  {
    std::lock_guard lock(m_lock);
    OrderMarkEntry& entry = Entry(code, created);
    // Fresh position lines: nothing of an earlier line (its flag, its id) stays.
    entry.longLine = DrawOrderLine{};
    entry.longLine.kind = kLineLongPosition;
    entry.longLine.price = longPrice;
    entry.longLine.volume = longVolume;
    entry.longLine.code = code;
    entry.shortLine = DrawOrderLine{};
    entry.shortLine.kind = kLineShortPosition;
    entry.shortLine.price = shortPrice;
    entry.shortLine.volume = shortVolume;
    entry.shortLine.code = code;
  }
  const char* origin = "DRAWORDREALTIME::eventTurnover";
  // The lock is released by now, so logging reads the parameters instead of the entry.
  if (longVolume != 0) {
    if (created) {
      Log_Default(origin, "----------持仓------------ 合约=%s 多单%d手 %.1f\r\n", code.c_str(), longVolume, longPrice);
    } else {
      Log_Default(origin, "----------持仓 ------------ 合约=%s 多单%d手 %.1f\r\n", code.c_str(), longVolume, longPrice);
    }
  }
  if (shortVolume != 0) {
    Log_Default(origin, "-----------持仓----------- 合约=%s 空单%d手 %.1f\r\n", code.c_str(), shortVolume, shortPrice);
  }
  return true;
}
