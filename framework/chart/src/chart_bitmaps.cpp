/*
 * Loads a fixed set of marker bitmaps and paints them on the chart by id, and paints other images
 * by file name. Load has to run first: it keeps the loader and the image folder that later calls
 * use. The markers stay in memory and are placed above, below or centred on their point according
 * to their id, while a named image is read again on each draw.
 */
#include "chart/chart_bitmaps.h"

#include <cmath>
#include <utility>

#include "platform/fileio.h"

namespace {

constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);

// These ids end above their point and those of HangsBelow start under it; ids in neither list are
// centred on it.
bool StandsAbove(int id) { return id == kBmpRedDown || id == kBmpGreenDown || id == kBmpYellowDown; }
bool HangsBelow(int id) { return id == kBmpRedUp || id == kBmpGreenUp || id == kBmpYellowUp; }

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

const std::map<int, std::string>& ChartBitmaps::FileTable() {
  static const std::map<int, std::string> table = {
      {kBmpRedUp, "red_up_soid.bmp"},        {kBmpRedDown, "red_down_soid2.bmp"},
      {kBmpGreenDown, "gre_down_soid.bmp"},  {kBmpGreenUp, "gre_up_soid2.bmp"},
      {kBmpYellowDown, "yellow_down_soid.bmp"}, {kBmpYellowUp, "yellow_up_soid.bmp"},
      {kBmpSmile, "smile.bmp"},              {kBmpCattle, "cattle.bmp"},
      {kBmpBear, "bear.bmp"},                {kBmpPig, "pig.bmp"},
      {kBmpCry, "cry.bmp"},
  };
  return table;
}

void ChartBitmaps::Load(const std::string& installDir, ChartImageLoader loader) {
  // The old markers are dropped before the loader is checked, so a call with an empty loader
  // leaves none and makes DrawImageFile return false.
  m_loader = std::move(loader);
  m_mapGraphBmp.clear();
  m_strImageDir = installDir + "/resource/graphImage/";
  if (!m_loader) return;
  const std::string folder = installDir + "/resource/graphBmp/";
  for (const auto& [id, file] : FileTable()) {
    gdi::Image image;
    // A file that fails to load is left out without an error; DrawGraphBmp then returns 0 for its
    // id.
    if (!m_loader(folder + file, image) || image.isNull()) continue;
    image.KeyColor(kWhite);
    m_mapGraphBmp.emplace(id, std::move(image));
  }
}

// For a 16 by 16 image with gap 5 at (100, 200), x is 92 and y is 179 above, 205 below or 192
// centred; a centred image ignores the gap.
gdi::POINT ChartBitmaps::GraphBmpOrigin(int id, int w, int h, int gap, int x, int y) {
  gdi::POINT p;
  p.x = Trunc(x - w / 2.0);
  if (StandsAbove(id)) {
    p.y = Trunc(static_cast<double>(y) - h - gap);
  } else if (HangsBelow(id)) {
    p.y = y + gap;
  } else {
    p.y = Trunc(y - h / 2.0);
  }
  return p;
}

int ChartBitmaps::DrawGraphBmp(gdi::Canvas& dc, int id, int gap, int x, int y) const {
  const auto it = m_mapGraphBmp.find(id);
  if (it == m_mapGraphBmp.end()) return 0;
  const gdi::Image& image = it->second;
  const gdi::POINT at = GraphBmpOrigin(id, image.width(), image.height(), gap, x, y);
  dc.DrawImage(image, at.x, at.y);
  return 1;
}

bool ChartBitmaps::DrawImageFile(gdi::Canvas& dc, const std::string& fileName, int x, int y) const {
  // The name comes from a formula: it may only name a file of the image folder.
  if (!plat::IsPlainName(fileName) || fileName.find("..") != std::string::npos) return false;
  if (!m_loader || m_strImageDir.empty()) return false;
  gdi::Image image;
  if (!m_loader(m_strImageDir + fileName, image) || image.isNull()) return false;
  dc.DrawImage(image, Trunc(x - image.width() / 2.0), Trunc(y - image.height() / 2.0));
  return true;
}

// An unknown name gives 0, so 0 cannot stand for a known image.
int ChartBitmaps::SignalImageId(const std::string& fileName) const {
  const auto it = m_mapSignalImage.find(fileName);
  return it == m_mapSignalImage.end() ? 0 : it->second;
}
