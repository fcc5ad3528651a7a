// The chart's pictures: the arrows and face icons that mark bars (a fixed
// set of bitmaps, drawn with white as the transparent colour) and the image
// files a formula names (drawn with their alpha channel).
//
// Both are found below the installation folder: the bitmaps in
// "resource/graphBmp/", formula images in "resource/graphImage/". The engine
// links no image decoder: the program hands in a loader (QtCanvas's
// LoadImageFile in the windowed programs). White is keyed to transparent
// once, when a bitmap is loaded.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "canvas/canvas.h"

// Reads a picture file as premultiplied ARGB; false when it is missing or
// cannot be read.
using ChartImageLoader = std::function<bool(const std::string& path, gdi::Image& out)>;

// Bitmap ids: 100..105 arrows, 200..204 face icons.
enum ChartBitmapId : int {
  kBmpRedUp = 100,
  kBmpRedDown = 101,
  kBmpGreenDown = 102,
  kBmpGreenUp = 103,
  kBmpYellowDown = 104,
  kBmpYellowUp = 105,
  kBmpSmile = 200,
  kBmpCattle = 201,
  kBmpBear = 202,
  kBmpPig = 203,
  kBmpCry = 204,
};

class ChartBitmaps {
 public:
  ChartBitmaps() = default;

  // Loads the bitmaps of the table from `installDir`/resource/graphBmp/ and
  // takes `installDir`/resource/graphImage/ as the folder of formula images.
  // A file that cannot be loaded is left out; no loader loads nothing.
  void Load(const std::string& installDir, ChartImageLoader loader);

  // Draws bitmap `id` anchored at (x, y): arrows pointing down (101, 102,
  // 104) stand above the anchor with `gap` pixels between, arrows pointing
  // up (100, 103, 105) hang below it, any other id is centred on it. 1 when
  // drawn, 0 when the id is not loaded.
  int DrawGraphBmp(gdi::Canvas& dc, int id, int gap, int x, int y) const;
  // Top left of bitmap `id` of size w x h drawn at anchor (x, y).
  static gdi::POINT GraphBmpOrigin(int id, int w, int h, int gap, int x, int y);

  // Loads the formula image `fileName` from the image folder and draws it
  // centred on (x, y), blended by its alpha. False when the name is not a
  // plain file name (a separator or ".."), or the file cannot be loaded.
  bool DrawImageFile(gdi::Canvas& dc, const std::string& fileName, int x, int y) const;

  // The built-in bitmap a formula gets for an image name ("笑脸.bmp" -> 200
  // ...), or 0.
  int SignalImageId(const std::string& fileName) const;

  bool IsLoaded(int id) const { return m_mapGraphBmp.count(id) != 0; }
  const std::string& imageDir() const { return m_strImageDir; }

  // File names of the bitmaps, by id.
  static const std::map<int, std::string>& FileTable();

 private:
  std::map<int, gdi::Image> m_mapGraphBmp;
  std::map<std::string, int> m_mapSignalImage = {
      {"笑脸.bmp", kBmpSmile}, {"牛头.bmp", kBmpCattle}, {"熊头.bmp", kBmpBear},
      {"猪头.bmp", kBmpPig},   {"哭脸.bmp", kBmpCry},
  };
  std::string m_strImageDir;
  ChartImageLoader m_loader;
};
