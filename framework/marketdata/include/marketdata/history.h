// History bar files: day and derived-period file names, derived files built
// from base files, merging received bars into a stored file.
//
// Bar files are arrays of 120-byte `TickValue` records, oldest first, under
// "hisdata/<letter>/" of the installation folder.
#pragma once

#include <string>
#include <vector>

#include "formula/public.h"

// "<folder><code>-<letter>-<date>.dat".
std::string Data_FormatDayFileName(const std::string& folder, char letter, const std::string& code,
                                   const std::string& date);
// How many base periods make one bar of `count` (1: the base files serve as they are; -1 unknown).
int Data_CycleFileFactor(int count, char letter);
int Data_LetterSeconds(char letter);
// Derived names: "-<c>-" (day files) or "-<c>." (other files) becomes "-<n><c>-" / "-<n><c>.";
// absolute paths.
std::string Data_MakeCycleDayFileName(char letter, const std::string& baseName, int count);
std::string Data_MakeCycleFileName(char letter, const std::string& baseName, int count);
// Derived files from base files (records combined from each bar's first
// record); 1, or 0 when a base file cannot be opened.
int Data_BuildCycleFiles(int count, char letter, const std::vector<std::string>& baseFiles,
                         std::vector<std::string>& result);
// Derived files through the bar builder (bars at the slots of the trading day); always 1.
int Data_BuildCycleFilesByKline(const std::string& code, int count, char letter,
                                const std::vector<std::string>& baseFiles, std::vector<std::string>& result,
                                bool flag);
void DeleteTodayKdata(int count, char letter, const std::string& path);
// Bars before the file's first or after its last record join the file; the
// whole file is kept whatever its size. Always true.
bool Data_MergeBarsToFile(const std::string& path, const TickValue* bars, int count);

// An installation-relative path made absolute; an absolute path stays as it is.
std::string Data_AbsolutePath(const std::string& path);
