// Cycle units: a count with a unit letter, a length in seconds, a display text.
#include <algorithm>

#include "marketdata/contracts.h"

int Cycle_ValueUnitToSeconds(int n, char unit) {
  switch (unit) {
    case 'd': return std::min(n, 3) * 86400;  // more than three days count as three
    case 'f': return n * 60;
    case 'h': return n * 3600;
    case 'm': return 2592000;
    case 'q': return 7776000;
    case 's': return n % 5 == 0 ? n : -1;
    case 'w': return 432000;
    case 'y': return 25920000;
    default: return 0;  // 't' and anything else
  }
}

void Cycle_SecondsToValueUnit(int s, int& count, char& unit) {
  if (s >= 60 && s <= 3599) {
    unit = 'f', count = s / 60;
  } else if (s >= 5 && s <= 59) {
    unit = 's', count = s;
  } else if (s >= 3600 && s <= 86399) {
    if (s % 3600 == 0)
      unit = 'h', count = s / 3600;
    else
      unit = 'f', count = s / 60;
  } else if (s == 0) {
    unit = 't', count = 1;
  } else if (s == 432000) {
    unit = 'w', count = 1;
  } else if (s == 2592000) {
    unit = 'm', count = 1;
  } else if (s == 7776000) {
    unit = 'q', count = 1;
  } else if (s >= 25920000) {
    unit = 'y', count = 1;
  } else if (s >= 86400 && s < 2592000) {
    unit = 'd', count = s / 86400;
  }
}

std::string Cycle_SecondsToText(int seconds) {
  int count = 0;
  char unit = 0;
  Cycle_SecondsToValueUnit(seconds, count, unit);
  if (unit == 0) return {};  // not a cycle length
  const char* word = "";
  switch (unit) {
    case 's': word = "秒"; break;
    case 'f': word = "分钟"; break;
    case 'h': word = "小时"; break;
    case 'd': word = "天"; break;
    case 'w': word = "周"; break;
    case 'm': word = "月"; break;
    case 't': word = "T"; break;
    default: break;
  }
  return std::to_string(count) + word;
}
