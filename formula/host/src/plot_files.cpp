// Plot points of a long run kept in temporary files; see plot_files.h.
#include "formula/plot_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/fileio.h"

namespace formula_host {

// Points gather in `held` and go to the file once a full piece is there. If writing fails they
// simply stay in `held`, so the caller hears of no error.
void PlotFiles::Take(const std::string& name, size_t, const CurveType* points, size_t count) {
  Line& line = m_lines[name];
  line.held.insert(line.held.end(), points, points + count);
  if (line.held.size() >= m_piecePoints) line.Write();
}

// The index counts from the line's first point, across file and memory. Written points are not
// touched: the change is laid over them in ForEach, and a later rewrite of the same index replaces
// the earlier one.
void PlotFiles::Rewrite(const std::string& name, size_t index, double value, int color) {
  m_lines[name].rewrites[index] = {value, color};
}

size_t PlotFiles::HeldInMemory(const std::string& name) const {
  const auto it = m_lines.find(name);
  return it != m_lines.end() ? it->second.held.size() : 0;
}

// A name never taken counts as success, without a call of the sink.
bool PlotFiles::ForEach(const std::string& name, const Sink& onPoints, std::string& error) {
  const auto it = m_lines.find(name);
  if (it == m_lines.end()) return true;
  Line& line = it->second;
  auto rewrite = line.rewrites.begin();
  size_t index = 0;
  auto hand = [&](CurveType* points, size_t count) {
    // One pass over the rewrites suffices as long as they come in ascending index order. With
    // index 100 and count 50, a rewrite of 120 changes points[20], while one of 150 waits for the
    // next piece.
    for (; rewrite != line.rewrites.end() && rewrite->first < index + count; ++rewrite) {
      points[rewrite->first - index].m_value = rewrite->second.first;
      points[rewrite->first - index].m_color = rewrite->second.second;
    }
    onPoints(points, count);
    index += count;
  };
  std::vector<CurveType> piece;
  while (index < line.inFile) {
    piece.resize(std::min(m_piecePoints, line.inFile - index));
    const size_t bytes = piece.size() * sizeof(CurveType);
    size_t have = 0;
    while (have < bytes) {
      // Reading at an explicit offset leaves the file position alone, so later writes still
      // append.
      const ssize_t n = ::pread(line.fd, reinterpret_cast<char*>(piece.data()) + have, bytes - have,
                                static_cast<off_t>(index * sizeof(CurveType) + have));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = "cannot read back the points of the plot line \"" + name + "\": " +
                (n < 0 ? plat::ErrorText(errno) : std::string("its temporary file is short"));
        return false;
      }
      have += static_cast<size_t>(n);
    }
    hand(piece.data(), piece.size());
  }
  hand(line.held.data(), line.held.size());
  return true;
}

PlotFiles::Line::~Line() {
  if (fd >= 0) ::close(fd);
}

void PlotFiles::Line::Write() {
  // After one failure the line stays in memory for good.
  if (inMemory || (fd < 0 && !Open())) return;
  const auto* bytes = reinterpret_cast<const char*>(held.data());
  const size_t total = held.size() * sizeof(CurveType);
  size_t done = 0;
  while (done < total) {
    const ssize_t n = ::write(fd, bytes + done, total - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      inMemory = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A point written in part is read from `held`: the file is not written again.
  const size_t points = done / sizeof(CurveType);
  // Only whole points count: after 2.5 points written, inFile grows by 2 and the third stays first
  // in `held`, keeping indexes continuous.
  inFile += points;
  held.erase(held.begin(), held.begin() + static_cast<ptrdiff_t>(points));
}

bool PlotFiles::Line::Open() {
  std::error_code ec;
  const std::string folder = std::filesystem::temp_directory_path(ec).string();
  if (!ec) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Without unnamed files: a named one, removed at once.
      std::string path = folder + "/formularun-plot-XXXXXX";
      fd = ::mkostemp(path.data(), O_CLOEXEC);
      if (fd >= 0) ::unlink(path.c_str());
    }
  }
  // This also covers a missing temporary folder, where fd is still negative.
  inMemory = fd < 0;
  return !inMemory;
}

}  // namespace formula_host
