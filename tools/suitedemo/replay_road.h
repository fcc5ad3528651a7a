#pragma once

#include <string>

#include "road_log.h"

// Replays the sample week (2025-03-03 to 03-07) of rb2505 at speed 100 with
// the listed strategy `name` on 1f bars through the `replay` command (the
// replay program's engine, trading core and strategy host) against a suitesrv
// of its own, and prints the command's lines as they come. The outcome's
// figures are the command's fill count and its account line; not ok, said
// why, when a step failed.
RoadOutcome RunReplayRoad(const std::string& name);
