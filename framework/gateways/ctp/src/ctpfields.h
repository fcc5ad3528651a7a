// Filling and reading the fixed-width text fields of the CTP records, and
// their result infos.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "ctpapi/trader_fields.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/fixedtext.h"

namespace ctpfields {

// Copy a text into a field, cut to the field's width less its terminating NUL.
// Ids, codes and passwords are ASCII, the same bytes in GBK.
template <std::size_t N>
void Copy(char (&field)[N], const std::string& text) {
  plat::FixedCopy(field, text);
}

// Overwrite a field that held a secret.
template <std::size_t N>
void Wipe(char (&field)[N]) {
  volatile char* bytes = field;
  for (std::size_t i = 0; i < N; ++i) bytes[i] = '\0';
}

// The text of a field (it may fill its whole width without a NUL).
template <std::size_t N>
std::string Text(const char (&field)[N]) {
  return plat::FixedText(field);
}

// The time of a record's date ("YYYYMMDD") and time ("hh:mm:ss") fields.
template <std::size_t N, std::size_t M>
TimeValue DateTime(const char (&date)[N], const char (&time)[M]) {
  return Time_ParseSpacedDateTime(Text(date) + Text(time));
}

// A result info that reports an error (none, or error id 0, is success).
inline bool IsError(const CThostFtdcRspInfoField* info) { return info && info->ErrorID != 0; }

// The error text of a result info in UTF-8.
inline std::string InfoText(const CThostFtdcRspInfoField* info) { return Str_ToInternal(Text(info->ErrorMsg)); }

}  // namespace ctpfields
