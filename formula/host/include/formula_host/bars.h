// Bar files of the test host: "time,open,high,low,close,volume,openinterest"
// per line, the time as "YYYY-MM-DD HH:MM:SS" exchange time.
#pragma once

#include <string>
#include <vector>

#include "formula/public.h"

namespace formula_host {

// Parse bar lines (a first line starting with "time" is a header; blank lines
// are skipped). False with `error` naming the line for a malformed file.
bool ParseBars(const std::string& text, std::vector<TickValue>& bars, std::string& error);
bool ReadBarsFile(const std::string& path, std::vector<TickValue>& bars, std::string& error);

// "YYYY-MM-DD HH:MM:SS" in local time, to seconds since 1970; false when malformed.
bool ParseLocalTime(const std::string& text, double& seconds);
std::string FormatLocalTime(double seconds);

// The ticks of one bar for `ticksPerBar` passes: the last one is the bar
// itself, the earlier ones walk the close from the open towards it.
std::vector<TickValue> SplitBar(const TickValue& bar, int ticksPerBar);

}  // namespace formula_host
