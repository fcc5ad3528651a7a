// Bar files: comma-separated text, one bar per line, times in exchange time.
//
// The first line names the columns (any case, any order; extra columns are
// ignored):
//   time (or datetime, or date and time apart), open, high, low, close,
//   volume (or vol), openinterest (or interest, oi, open_interest)
// volume and open interest may be missing (read as 0). A file without such a
// line has the columns "time,open,high,low,close,volume,openinterest". A
// UTF-8 byte-order mark is skipped, fields may be quoted, blank lines are
// skipped, a time reads "YYYY-MM-DD HH:MM:SS" with a blank or a "T" between
// date and clock (a date of the calendar from 1970, a clock up to 23:59:59).
// Lines end in "\n", "\r\n" or a lone "\r"; a line longer than 64 KiB is
// refused, and so is a file without bars. Bars must come in time order: a bar
// earlier than the one before it is refused with its line number. Values
// quoted in errors are cut to a few dozen bytes.
#pragma once

#include <string>
#include <vector>

#include "formula/public.h"

namespace formula_host {

// Parse the text of a bar file. False with `error` as "line N: message" for
// a malformed file ("no bars" for a file without any); `bars` is then left as it was.
bool ParseBars(const std::string& text, std::vector<TickValue>& bars, std::string& error);

// Read and parse a bar file. False with `error` as "PATH:N: message" for a
// malformed file, "PATH: reason" when it cannot be read or holds no bars.
bool ReadBarsFile(const std::string& path, std::vector<TickValue>& bars, std::string& error);

// "YYYY-MM-DD HH:MM:SS" (or with a "T" in place of the blank) in local time,
// to seconds since 1970; false when malformed.
bool ParseLocalTime(const std::string& text, double& seconds);
std::string FormatLocalTime(double seconds);

// The ticks of one bar for `ticksPerBar` passes: the last one is the bar
// itself, the earlier ones walk the close from the open towards it.
std::vector<TickValue> SplitBar(const TickValue& bar, int ticksPerBar);

}  // namespace formula_host
