// The storage of a formula's series: which of its NumericSeries every read
// bounds, and the generated class rewritten to keep those as BoundedSeries
// (formula/bounded_series.h: a ring in an evaluation run, the full series
// elsewhere; what the script sees is the same).
#pragma once

#include <string>
#include <vector>

namespace scriptcc_bounded {

// One series variable of the formula, and the numeric parameters of the formula.
struct BoundInput {
  std::string className;
  std::vector<std::string> series;      // the formula's NumericSeries variables
  std::vector<std::string> parameters;  // its Numeric parameters
};

// Rewrites `header` and `cpp` (the generated class of a formula, not of a
// function) so that each series whose every use is one of these keeps its
// values as a BoundedSeries: the new bar's value carried in InitVar, a
// clear, a write of the newest value (NsLeft at offset 0, or at a constant
// offset that bounds it), a read at a constant offset or at a parameter the
// script never assigns nor hands on (Ns, NsRight), the crossing of two such
// series (CrossOver, CrossUnder read in place). A series used in any other
// way (handed to a function, read at a computed offset, named outside the
// formula's own Calculate) stays a NumericSeries, and so does the partner
// of its crossing. The bound is the furthest offset read (at least 1 for a
// crossing), the parameters' values taken when a run's first value is
// stored. Returns the names of the series it bounded. Any thread; no errors
// (a text it does not recognise keeps the full series).
std::vector<std::string> BoundSeriesStorage(const BoundInput& in, std::string& header, std::string& cpp);

}  // namespace scriptcc_bounded
