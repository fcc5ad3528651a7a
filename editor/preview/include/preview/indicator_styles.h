// The default look of the indicators on the preview chart (and the report
// windows' charts): the first five outputs in five colours, then a few
// indicators by their whole name.
#pragma once

#include "formula/public.h"

void Preview_ApplyIndicatorStyles(IndicatorInfo& indicator);
