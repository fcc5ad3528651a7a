// The run panel's computations. The open list is a singly linked list over a
// vector (taken opens are unlinked), so a refresh makes no allocation per fill.
#include "panels/run_panel_model.h"

#include <algorithm>
#include <exception>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "formula/public.h"
#include "trading/trade_record.h"
#include "trading/trade_window.h"

namespace {

constexpr const char* kOrigin = "CModelRunDlg::GetPlCurveData";

// Codes 1 and 3 open, 2 and 4 close. A close of 4 takes opens of 3 and gains when the price rises;
// a close of 2 takes opens of 1 and gains when it falls. Fills with other codes take no part in
// the matching.
bool IsOpen(int direction) { return direction == 1 || direction == 3; }
bool IsClose(int direction) { return direction == 2 || direction == 4; }

// One open fill with the volume not yet closed. `next` is an index into the same vector, so
// unlinking an entry moves nothing.
struct OpenEntry {
  int direction;
  int volume;
  double price;
  double time;
  std::size_t next;
};

// The "no entry" index: it ends the chain, marks an empty list, and as `prev` means that the
// current entry is the head.
constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

}  // namespace

// The four-iterator std::equal also compares the lengths, so a curve that only grew counts as
// different. Values are compared exactly, without a tolerance.
bool MoneyPoints_Same(const std::vector<MoneyPoint>& a, const std::vector<MoneyPoint>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const MoneyPoint& x, const MoneyPoint& y) { return x.money == y.money && x.time == y.time; });
}

PlCurveCalc::PlCurveCalc(ValueByUnit valueByUnit) : m_valueByUnit(std::move(valueByUnit)) {
  if (!m_valueByUnit) m_valueByUnit = [](const std::string& code, double v) { return Trade_CalValueByUnit(code, v); };
}

// Expects the fills newest first. Appends one running money total per close to `out`, oldest
// first, and leaves in m_points and m_money one running value per fill. An empty list returns at
// once and leaves both `out` and those values as they were.
void PlCurveCalc::GetPlCurveData(const std::vector<TradeFillRecord>& fills, std::vector<MoneyPoint>& out) {
  if (fills.empty()) return;
  // The caller's vector may already hold points; the reversal and the summing below start here so
  // as not to touch them.
  const std::size_t first = out.size();
  try {
    std::vector<OpenEntry> opens;
    std::vector<const TradeFillRecord*> closes;
    for (const TradeFillRecord& f : fills) {
      // opens.size() is read before the push and is this entry's own index, so + 1 points at the
      // following one. The last entry's link is corrected to kEnd after the loop.
      if (IsOpen(f.nDirection))
        opens.push_back({f.nDirection, f.nTradedVol, f.dTradePrice, f.dTradeTime, opens.size() + 1});
      else if (IsClose(f.nDirection))
        closes.push_back(&f);
    }
    if (!opens.empty()) opens.back().next = kEnd;
    std::size_t head = opens.empty() ? kEnd : 0;
    m_points.clear();
    m_money.clear();

    for (const TradeFillRecord* c : closes) {
      const int openDirection = c->nDirection == 4 ? 3 : 1;
      int rest = c->nTradedVol;
      double gained = 0;
      std::size_t prev = kEnd;
      // Each close takes the newest earlier opens first. Example for a close of 2 at 120, with
      // opens of 1 at 110 and, older, 2 at 100: the first adds 10 and is unlinked, the second adds
      // 20 and keeps volume 1, so `gained` is 30.
      for (std::size_t i = head; i != kEnd;) {
        OpenEntry& o = opens[i];
        // A negative entry ends the search for this close; what it has gained so far still yields
        // a point.
        if (o.volume < 0 || o.direction < 0) {
          Log_DefaultText(kOrigin, "数据异常 continue");
          break;
        }
        // The time test is strict: an open with the same time as the close is passed over. `prev`
        // advances only here, over entries that stay in the list.
        if (o.direction != openDirection || !(o.time < c->dTradeTime)) {
          prev = i;
          i = o.next;
          continue;
        }
        const int v = o.volume;
        gained += (c->dTradePrice - o.price) * std::min(v, rest);
        if (rest < v) {
          o.volume -= rest;
          break;
        }
        // The open is used up: unlink it.
        const std::size_t next = o.next;
        // `prev` itself stays put after an unlink, since it is still the predecessor of the entry
        // that follows.
        if (prev == kEnd)
          head = next;
        else
          opens[prev].next = next;
        if (rest == v) break;
        rest -= v;
        i = next;
      }
      // The sum was taken as close minus open, which has the wrong sign for the side that gains on
      // a fall.
      if (c->nDirection == 2) gained = -gained;
      const double money = m_valueByUnit(c->strCode, gained);
      m_points.push_back(gained);
      m_money.push_back(money);
      out.push_back({money, c->dTradeTime});
    }

    // The closes were handled newest first, so the order is turned before summing: gains of 5, -2,
    // 10 become 10, -2, 5 and then the totals 10, 8, 13.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    std::reverse(m_points.begin(), m_points.end());
    std::reverse(m_money.begin(), m_money.end());
    for (std::size_t i = 1; i < m_points.size(); ++i) {
      m_points[i] += m_points[i - 1];
      m_money[i] += m_money[i - 1];
    }
    for (std::size_t i = first + 1; i < out.size(); ++i) out[i].money += out[i - 1].money;

    std::vector<double> points, money;
    points.reserve(fills.size());
    money.reserve(fills.size());
    double curPoints = 0, curMoney = 0;
    std::size_t closeIndex = 0;
    // Spreads the totals per close over all fills, oldest first. An open repeats the last total,
    // or 0 before the first close: open, close +10, open, close -2 gives 0, 10, 10, 8.
    for (auto it = fills.rbegin(); it != fills.rend(); ++it) {
      if (IsClose(it->nDirection)) {
        if (closeIndex < m_points.size() && closeIndex < m_money.size()) {
          curPoints = m_points[closeIndex];
          curMoney = m_money[closeIndex];
        }
        ++closeIndex;
      }
      points.push_back(curPoints);
      money.push_back(curMoney);
    }
    m_points = std::move(points);
    m_money = std::move(money);
  } catch (const std::exception&) {
    // Drops the whole vector, including points it held before the call.
    out.clear();
    Log_DefaultText(kOrigin, "获取策略盈亏曲线异常,清除所有的资金数据");
  }
}

// ---- RunPanelModel ------------------------------------------------------------------------

const RunPanelRow& RunPanelModel::Headers() {
  // The order must match the fields that Rebuild puts in a row, and the widths in
  // RunPanelLayout::ColumnWidths.
  static const RunPanelRow headers = {"序号", "合约", "名称", "开平", "价格", "手数",
                                      "手续费", "盈亏点数", "盈亏金额", "成交时间", "报单号", "成交号"};
  return headers;
}

RunPanelModel::RunPanelModel(PlCurveCalc::ValueByUnit valueByUnit, DecimalsOf decimalsOf)
    : m_calc(std::move(valueByUnit)), m_decimalsOf(std::move(decimalsOf)) {
  if (!m_decimalsOf)
    m_decimalsOf = [](const std::string& code) {
      // A code without instrument details is shown with 0 decimals.
      InstrumentDetailInfo info;
      return CFuturesInstrumentInfo::GetCodeInfo(code, info) ? info.nReserveNum : 0;
    };
}

// Returns whether the rows were rebuilt or cleared. A list name other than kTradeList empties the
// rows and forgets the count, so coming back to the trade list rebuilds it even with the same
// number of fills.
bool RunPanelModel::RefreshTradeList(const std::string& listName, std::vector<TradeFillRecord> fills) {
  if (listName.empty()) return false;
  if (listName != kTradeList) {
    m_rows.clear();
    m_builtCount.reset();
    return true;
  }
  if (m_builtCount && *m_builtCount == fills.size()) return false;
  m_fills = std::move(fills);
  Rebuild();
  // Read from m_fills because `fills` has been moved from by now.
  m_builtCount = m_fills.size();
  return true;
}

bool RunPanelModel::RefreshFromStore(const std::string& listName, const std::string& policyName) {
  if (listName.empty()) return false;
  std::vector<TradeFillRecord> fills;
  Trade_GetPolicyTradeRecords(fills, policyName);
  return RefreshTradeList(listName, std::move(fills));
}

void RunPanelModel::Rebuild() {
  ++m_rebuilds;
  m_rows.clear();
  std::vector<MoneyPoint> scratch;
  // Called for the per-fill values it leaves in m_calc; the curve points in `scratch` are not
  // used.
  m_calc.GetPlCurveData(m_fills, scratch);
  const std::size_t n = m_fills.size();
  if (n == 0) return;
  // back() needs a fill, hence the return above. The decimals of the oldest fill's contract apply
  // to every row.
  const int decimals = m_decimalsOf(m_fills.back().strCode);
  const std::vector<double>& points = m_calc.PointsPerFill();
  const std::vector<double>& money = m_calc.MoneyPerFill();
  auto valueText = [decimals](const std::vector<double>& p, std::size_t k) {
    if (p.empty()) return std::string("0");
    return Str_DoubleToString(decimals, k <= p.size() ? p[k - 1] : p.back());
  };
  // The k-th fill from the oldest (k from 1) shows the running values at k;
  // the rows run newest first, serial 1 on top.
  m_rows.resize(n);
  // With three fills, j = 0 is the newest and reads the running value at k = 3, while j = 2 is the
  // oldest and reads k = 1.
  for (std::size_t j = 0; j < n; ++j) {
    const TradeFillRecord& f = m_fills[j];
    const std::size_t k = n - j;
    m_rows[j] = {std::to_string(j + 1), f.strCode, f.strCodeCh, f.strDirect, f.price, f.realTradedVol,
                 f.dCommision, valueText(points, k), valueText(money, k), f.strTime, f.strReportNo,
                 f.strTradeNo};
  }
}

// Works on the fills kept by the last trade list refresh. The result is false when the curve is
// unchanged, and m_curve is then left alone.
bool RunPanelModel::RefreshCurve() {
  std::vector<MoneyPoint> points;
  m_calc.GetPlCurveData(m_fills, points);
  if (MoneyPoints_Same(points, m_curve)) return false;
  m_curve = std::move(points);
  return true;
}

gdi::COLORREF RunPanelModel::TextColor(const std::string& text) {
  if (text == "买" || text == "开多" || text == "平多") return gdi::RGB(255, 0, 0);
  if (text == "卖" || text == "开空" || text == "平空") return gdi::RGB(0, 0, 255);
  return gdi::RGB(0, 0, 0);
}

gdi::COLORREF RunPanelModel::Background(int row, int column) {
  return row == 0 || column == 0 ? gdi::RGB(236, 233, 217) : gdi::RGB(255, 255, 255);
}

// ---- RunPanelLayout -----------------------------------------------------------------------

RunPanelLayout::Places RunPanelLayout::Layout(const PanelRect& client) {
  const int h = client.Height();
  // A lower pane under 50 pixels, or one leaving less than 20 above it, is reset to half the
  // height, and the member keeps that value. At height 600 a pane of 590 becomes 300: from top 0
  // the upper area spans 10 to 295, the edge 295 to 300, the lower area 300 to 590.
  if (h < m_bottom + 20 || m_bottom < 50) m_bottom = h / 2;
  const int l = client.left, t = client.top, r = client.right, b = client.bottom, a = m_bottom;
  return {{l + 10, t + 10, r - 10, b - a - 5}, {l + 10, b - a - 5, r - 10, b - a}, {l + 10, b - a, r - 10, b - 10}};
}

std::vector<RunPanelLayout::Button> RunPanelLayout::Buttons() {
  static const std::pair<int, const char*> kButtons[] = {
      {1, "K线图"}, {2, "盈亏曲线"}, {3, "策略参数"}, {4, "策略日志"}, {5, "策略运行信息"}};
  std::vector<Button> out;
  // The buttons start at x = 90, 170, 250, 330 and 410, and the wider last one ends at 510. Their
  // ids are the ones RunPanelActions::OnButton switches on.
  int x = 90;
  for (const auto& [id, text] : kButtons) {
    const int width = id == 5 ? 100 : 70;
    out.push_back({id, text, {x, 1, x + width, 21}});
    x += width + 10;
  }
  return out;
}

std::vector<int> RunPanelLayout::ColumnWidths(int width, const std::function<int(const std::string&)>& textWidth) {
  // At width 1240 f is 40, the last column gets 1240 - 1040 - 70 = 130, and the twelve add up to
  // 1180 before any is widened to its header text plus 30.
  const int f = width / 31;
  std::vector<int> widths = {50, 2 * f, 2 * f, 2 * f, 2 * f, 2 * f, 2 * f, 2 * f, 3 * f, 4 * f, 4 * f,
                             width - 26 * f - 70};
  const RunPanelRow& headers = RunPanelModel::Headers();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int least = textWidth(headers[i].empty() ? std::string("字符串") : headers[i]) + 30;
    widths[i] = std::max(widths[i], least);
  }
  return widths;
}

