// Helpers of the strategy templates' formula classes.
#pragma once

#include <cmath>
#include <cstdint>

#include "formula/public.h"

// A Numeric truncated towards zero to an Integer, as the templates turn a
// cross or look-back result into a condition. A value that is not a number
// or lies outside the Integer range gives the Integer minimum, so it counts
// as "not 0", never as 0.
inline Integer TruncToInteger(Numeric v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<Integer>(v);
}
