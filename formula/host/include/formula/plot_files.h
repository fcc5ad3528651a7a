// The plot points a long run hands over as it goes, kept out of the
// process's memory until the lines are written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "formula/formula.h"

namespace formula_host {

// The points handed over by FormulaBase::SpillPlots, in an unlinked
// temporary file per line (in the folder of TMPDIR, else /tmp), read back in
// order when the lines are written. A line whose file cannot be made or
// written keeps its points in memory from there on: nothing is lost.
class PlotFiles final : public PlotSpill {
 public:
  // `piecePoints`: the points of a line written to its file, and read back,
  // at a time.
  explicit PlotFiles(size_t piecePoints = kPiecePoints) : m_piecePoints(std::max<size_t>(piecePoints, 1)) {}
  PlotFiles(const PlotFiles&) = delete;
  PlotFiles& operator=(const PlotFiles&) = delete;

  void Take(const std::string& name, size_t first, const CurveType* points, size_t count) override;
  void Rewrite(const std::string& name, size_t index, double value, int color) override;
  // The points taken of the line `name`, in order and with their later
  // changes, a piece at a time; false with `error` when they cannot be read back.
  using Sink = std::function<void(const CurveType* points, size_t count)>;
  bool ForEach(const std::string& name, const Sink& onPoints, std::string& error);
  // Points of the line `name` held in memory (not in its file).
  size_t HeldInMemory(const std::string& name) const;

  static constexpr size_t kPiecePoints = 4096;  // written and read 96 KiB at a time

 private:
  struct Line {
    int fd = -1;
    bool inMemory = false;  // the file failed: later points stay in `held`
    size_t inFile = 0;      // points [0, inFile) are in the file, the rest in `held`
    std::vector<CurveType> held;
    std::map<size_t, std::pair<double, int>> rewrites;  // by point index
    Line() = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line();
    void Write();
    bool Open();
  };
  size_t m_piecePoints;
  std::map<std::string, Line> m_lines;
};

}  // namespace formula_host
