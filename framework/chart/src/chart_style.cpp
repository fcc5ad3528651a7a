/*
 * Fills the process-wide chart style from one section of an ini file. Graph_LoadColorScheme passes
 * the path and variant to Load on the shared object that Graph_Style returns, and the variant's
 * rules decide whether the file is read and whether the replay keys count. A table pairs key names
 * with style members, so Load walks it and Apply stores each number as a colour or a switch.
 * Painting code that calls Graph_Style afterwards sees the new values.
 */
#include "chart/chart_style.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/installdir.h"
#include "platform/ini.h"

namespace {

constexpr const char* kSection = "StockGraph";

enum class Field { Colour, Switch };

// Exactly one of the two member pointers is set, and `field` tells which; C and S keep them in
// step.
struct Key {
  const char* name;
  Field field;
  gdi::COLORREF ChartStyle::*colour;
  bool ChartStyle::*flag;
};

constexpr Key C(const char* name, gdi::COLORREF ChartStyle::*member) {
  return Key{name, Field::Colour, member, nullptr};
}
constexpr Key S(const char* name, bool ChartStyle::*member) { return Key{name, Field::Switch, nullptr, member}; }

// The keys in the order the terminal reads them.
constexpr Key kTerminalKeys[] = {
    C("m_bk", &ChartStyle::m_bk),
    C("m_gridRect", &ChartStyle::m_gridRect),
    C("m_up", &ChartStyle::m_up),
    C("m_dowm", &ChartStyle::m_dowm),
    C("m_dowm_1", &ChartStyle::m_dowm_1),
    C("m_turn", &ChartStyle::m_turn),
    C("m_text1", &ChartStyle::m_text1),
    C("m_text2", &ChartStyle::m_text2),
    C("m_text3", &ChartStyle::m_text3),
    C("m_splitterLine", &ChartStyle::m_splitterLine),
    C("m_toolPoint", &ChartStyle::m_toolPoint),
    C("m_toolLine", &ChartStyle::m_toolLine),
    C("m_crossLine", &ChartStyle::m_crossLine),
    C("m_selectPointDot", &ChartStyle::m_selectPointDot),
    C("m_tick", &ChartStyle::m_tick),
    S("m_bMargin", &ChartStyle::m_bMargin),
    C("m_margin", &ChartStyle::m_margin),
    S("m_bUpSoild", &ChartStyle::m_bUpSoild),
    S("m_bDownSoild", &ChartStyle::m_bDownSoild),
};

// A number as the wide-character atoi reads it: leading blanks, a sign,
// decimal digits up to the first other character; 0 without digits. Values
// past the int range stop at its ends.
int ReadInt(const std::optional<std::string>& text) {
  if (!text) return 0;
  // strtoll sets errno only on failure, so an old ERANGE would otherwise pass for an overflow.
  errno = 0;
  // Base 10 only: "255" gives 255, but "0xFF" stops at the x and gives 0.
  const long long v = std::strtoll(text->c_str(), nullptr, 10);
  if (errno == ERANGE || v > INT_MAX) return v < 0 ? INT_MIN : INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

void Apply(ChartStyle& style, const Key& key, int value) {
  if (key.field == Field::Switch) {
    style.*(key.flag) = value != 0;
  } else {
    style.*(key.colour) = static_cast<gdi::COLORREF>(value);
  }
}

}  // namespace

void ChartStyle::Load(const std::string& path, ChartVariant variant) {
  const SchemeLoad mode = ChartRulesOf(variant).schemeLoad;
  // Leaves before touching any member, so the style keeps the values it had.
  if (mode == SchemeLoad::Never) return;

  std::string full = path;
  for (char& c : full) {
    // Done before the test for a leading slash: "skin\a.ini" becomes "skin/a.ini" and then goes
    // under the program directory.
    if (c == '\\') c = '/';
  }
  if (!full.empty() && full.front() != '/') full = plat::ProgramDir() + "/" + full;
  plat::IniFile ini;
  ini.Load(full);  // a missing file reads as an empty one: every key gives 0

  const auto read = [&](const char* key) { return ReadInt(ini.Get(kSection, key)); };
  for (const Key& key : kTerminalKeys) {
    Apply(*this, key, read(key.name));
    // Switch keys hold a null colour pointer, so they never match here.
    if (mode == SchemeLoad::WithReplayKeys && key.colour == &ChartStyle::m_dowm) {
      m_up_1 = static_cast<gdi::COLORREF>(read("m_up_1"));
    }
  }
  for (int i = 0; i < 5; ++i) {
    const std::string key = "m_line[" + std::to_string(i) + "]";
    m_line[i] = static_cast<gdi::COLORREF>(read(key.c_str()));
  }
  if (mode == SchemeLoad::WithReplayKeys) {
    // Only these two keep their built-in value when the file lacks them.
    if (const auto v = ini.Get(kSection, "m_clrEntrustBuy")) m_clrEntrustBuy = static_cast<gdi::COLORREF>(ReadInt(v));
    if (const auto v = ini.Get(kSection, "m_clrEntrustSell")) m_clrEntrustSell = static_cast<gdi::COLORREF>(ReadInt(v));
  }
}

ChartStyle& Graph_Style() {
  // Built on the first call and kept until exit, so returned references stay valid across reloads.
  static ChartStyle style;
  return style;
}

void Graph_LoadColorScheme(const std::string& path, ChartVariant variant) {
  Graph_Style().Load(path, variant);
}
