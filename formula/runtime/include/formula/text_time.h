// Free helpers of the text, date and time functions of the formula language.
// Texts are UTF-8; lengths and positions count bytes.
#pragma once

#include <string>
#include <vector>

#include "formula/public.h"

// Append the fields of strIn separated by pattern to strVec (which is not
// cleared first). Every field is kept, empty ones included; an empty pattern
// gives the whole text as one field.
void Formula_SplitString(const std::string& strIn, const std::string& pattern, std::vector<std::string>& strVec);

// Day number with 1901-01-01 as day 1; months outside 1..12 roll into years.
int Date2DaysCount(int y, int m, int d);
// Split a date YYYYMMDD; a month or day out of range becomes 1.
bool NumToDateStruct(Integer nDate, DateStruct& sDate);
// Split a time 0.HHMMSS; an hour above 23 or a minute or second above 59 becomes 0.
bool NumToTimeStruct(Numeric fTime, TimeStruct& sTime);

// The text of an invalid number.
inline constexpr const char* kInvalidValueText = "无效值";
