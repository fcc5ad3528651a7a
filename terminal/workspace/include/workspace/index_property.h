// The style file of an indicator: config/IndexProperty/<name>.json under the
// installation folder keeps the colours, styles and widths of its lines and
// its parameter values between runs.
//
//   {"<name>": [{"1-R", "2-G", "3-B", "lstyle", "lwidth", "name"}, ...],
//    "param": "<value>|<value>|..."}   (values with six decimals)
#pragma once

#include "formula/public.h"

// Makes the indicator and its style file agree. A missing file is written
// from the indicator (the lines drawn as lines, `targetStyle` 1, whose
// `lstyle` is 0, 1 or 7; no such line: no file), through a temporary file. A
// present file restyles each line that has an entry of its name and, when
// "param" is not empty, sets the parameters in order up to `nArryParSize`. A
// file that does not parse changes nothing; an indicator name that is not a
// plain file name reads and writes no file (a line in the default log).
// Window thread; returns whether a file was read or written.
bool IndexProperty_Apply(IndicatorInfo& indicator);

// What IndexProperty_Save did.
enum class IndexPropertySave { Written, NoStyledLine, Refused };
// Writes the indicator's style file from the indicator (replacing the old
// one; the lines and "param" as above) through a temporary file and rename.
// NoStyledLine: the indicator has no line drawn as a line with style 0, 1
// or 7, nothing is written; Refused: the name is not a plain file name or
// the file could not be written (the old file stays whole; a line in the
// default log). Window thread.
IndexPropertySave IndexProperty_Save(const IndicatorInfo& indicator);
