// The repaint of a quote: the key of a K-line frame and the part of it a
// quote can change.
#include <algorithm>

#include "chart/stock_graph.h"

namespace {

template <typename T>
std::size_t Length(const std::vector<T>* v) {
  return v == nullptr ? 0 : v->size();
}

// Whether a target of texts, icons, trades or pictures has anything to draw.
bool DrawsMarks(const IndicatorProperty& t) {
  return Length(t.StringTypeVecPtr) + Length(t.IconTypeVecPtr) + Length(t.TradeDataVecPtr) +
             Length(t.colourBarVecPtr) + Length(t.lineDrawVecPtr) + Length(t.textDrawVecPtr) >
         0;
}

}  // namespace

ChartFrameKey CStockGraph::LayOutKLineFrame(const gdi::RECT& client) {
  LayoutKline(client);
  CalVisibleBars();
  CalMinMaxPrice(false);
  return FrameKey();
}

ChartFrameKey CStockGraph::FrameKey() const {
  ChartFrameKey key;
  key.client = m_rcClient;
  key.main = m_rcMain;
  key.subs = m_arrSubRect;
  key.firstIndex = m_nFirstIndex;
  key.lastIndex = m_nLastIndex;
  key.barSpace = m_dBarSpace;
  key.ranges = m_arryKbar;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr) continue;
    for (int t = 0; t < std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets); ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      for (const auto& [series, length] :
           {std::pair<const void*, std::size_t>{target.KBarTypeVecPtr, Length(target.KBarTypeVecPtr)},
            {target.CurveTypeVecPtr, Length(target.CurveTypeVecPtr)},
            {target.StringTypeVecPtr, Length(target.StringTypeVecPtr)},
            {target.IconTypeVecPtr, Length(target.IconTypeVecPtr)},
            {target.TradeDataVecPtr, Length(target.TradeDataVecPtr)},
            {target.colourBarVecPtr, Length(target.colourBarVecPtr)},
            {target.lineDrawVecPtr, Length(target.lineDrawVecPtr)},
            {target.textDrawVecPtr, Length(target.textDrawVecPtr)}}) {
        if (series != nullptr) key.series.emplace_back(series, length);
      }
    }
  }
  DRAWORDREALTIME::Held held = orderMarks().Lock();
  if (const OrderMarkEntry* e = orderMarks().Find(m_instr.contractCode, held)) {
    key.orderMarks = {static_cast<double>(e->longLine.volume), e->longLine.price,
                      static_cast<double>(e->shortLine.volume), e->shortLine.price,
                      static_cast<double>(e->arryEntrust.size())};
    for (const DrawOrderLine& line : e->arryDraworderdata) {
      key.orderMarks.push_back(static_cast<double>(line.volume));
      key.orderMarks.push_back(line.price);
    }
  }
  key.orderMarks.push_back(m_bDrawOrderPreview ? 1 : 0);
  return key;
}

std::vector<gdi::RECT> CStockGraph::QuoteDamage(int chartType, gdi::Canvas& measure) {
  if (chartType != 0 || m_nLastIndex < 0 || !(m_dBarSpace > 0) || m_rcMain.IsEmpty()) return {};
  if (m_bShowCross || Graph_CrossLink().shown) return {};
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr) continue;
    for (int t = 0; t < std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets); ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      const DRAW_TYPE style = target.targetStyle;
      if (style != DRAW_NO && style != DRAW_CURVE && style != DRAW_K_LINE && DrawsMarks(target)) return {};
    }
  }
  const gdi::RECT& client = m_rcClient;
  std::vector<gdi::RECT> damage;
  // Wide pens, dots and glyphs reach a few pixels beyond their points and boxes.
  constexpr int kReach = 4;
  const auto add = [&](gdi::RECT r) {
    r = gdi::RECT{r.left - kReach, r.top - kReach, r.right + kReach, r.bottom + kReach}.Intersect(client);
    if (!r.IsEmpty()) damage.push_back(r);
  };
  std::vector<const gdi::RECT*> windows{&m_rcMain};
  for (const gdi::RECT& sub : m_arrSubRect) windows.push_back(&sub);
  for (const gdi::RECT* rc : windows) {
    // The last bars: the newest one and the segments that join it.
    add(gdi::RECT{ChartTrunc(SlotEdge(*rc, m_nLastIndex - 3)), rc->top, rc->right, rc->bottom});
  }
  // The marks that differ, before and now.
  const gdi::Font previous = measure.SelectFont(KLineFont());
  const std::vector<ChartMark> marks = HighLowMarks(measure);
  measure.SelectFont(previous);
  for (const ChartMark& m : marks)
    if (std::find(m_paintedMarks.begin(), m_paintedMarks.end(), m) == m_paintedMarks.end()) add(m.text);
  for (const ChartMark& m : m_paintedMarks)
    if (std::find(marks.begin(), marks.end(), m) == marks.end()) add(m.text);
  // The tags that moved, and the value labels a tag's text leaves out (a
  // label's height above and below it), out to the client's right edge.
  constexpr int kLabelRow = 20;
  const std::vector<ChartLastValueTag> tags = LastValueTags();
  const auto tagArea = [&](const ChartLastValueTag& t) {
    add(gdi::RECT{t.right, t.top - kLabelRow, client.right, t.top + 2 * kLabelRow});
  };
  for (const ChartLastValueTag& t : tags)
    if (std::find(m_paintedTags.begin(), m_paintedTags.end(), t) == m_paintedTags.end()) tagArea(t);
  for (const ChartLastValueTag& t : m_paintedTags)
    if (std::find(tags.begin(), tags.end(), t) == tags.end()) tagArea(t);
  // The countdown at the main window's lower right: its longest text ("23时59分59秒") fits 130 pixels;
  // moved up clear of the marks and tags, where it was and where it goes.
  add(gdi::RECT{m_rcGraph.right - 132, m_rcMain.bottom - 14, m_rcGraph.right, m_rcMain.bottom + 6});
  if (!m_rcCountDown.IsEmpty()) add(m_rcCountDown);
  {
    std::string countDown;
    {
      std::lock_guard lock(m_tickLock);
      countDown = m_strCountDown;
    }
    if (!countDown.empty()) {
      const gdi::Font font = measure.SelectFont(KLineFont());
      add(CountDownBox(measure, countDown, marks, tags));
      measure.SelectFont(font);
    }
  }
  if (m_bShowQuotation) add(gdi::RECT{PanelLeft(client), client.top, client.right, client.bottom});
  // The title pieces that differ: the titles laid out again over the data now.
  std::vector<ChartTitlePiece> painted;
  std::swap(painted, m_titlePieces);
  measure.SelectFont(KLineFont());
  measure.SetBkMode(gdi::TRANSPARENT);
  DrawIndicatorTitles(measure, true);
  DrawIndicatorTitles(measure, false);
  measure.SelectFont(previous);
  std::swap(painted, m_titlePieces);  // `painted` now holds the new pieces
  for (const ChartTitlePiece& piece : painted)
    if (std::find(m_titlePieces.begin(), m_titlePieces.end(), piece) == m_titlePieces.end()) add(piece.rc);
  for (const ChartTitlePiece& piece : m_titlePieces)
    if (std::find(painted.begin(), painted.end(), piece) == painted.end()) add(piece.rc);
  return damage;
}
