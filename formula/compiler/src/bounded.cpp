// Which series of a formula every read bounds, and the rewrite of the
// generated class that keeps them as BoundedSeries.
//
// The generated text is read, not the script: every use of a series name
// in the class must be one of the few shapes the translation writes for a
// bounded use (see bounded.h); one other use keeps the series full. The
// decision errs one way only: an unrecognised text keeps the full series.
#include "bounded.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

namespace scriptcc_bounded {
namespace {

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether `p` lies inside a string literal of its line.
bool InString(const std::string& text, size_t p) {
  const size_t line = text.rfind('\n', p);
  bool inside = false;
  for (size_t i = line == std::string::npos ? 0 : line + 1; i < p; ++i) {
    if (text[i] == '\\' && inside) ++i;
    else if (text[i] == '"') inside = !inside;
  }
  return inside;
}

// Positions of `name` as a whole identifier (not a member of something
// else, not inside a text) in text[from, to).
std::vector<size_t> Occurrences(const std::string& text, const std::string& name, size_t from, size_t to) {
  std::vector<size_t> at;
  for (size_t p = text.find(name, from); p != std::string::npos && p < to; p = text.find(name, p + 1)) {
    const bool startOk = p == 0 || (!IdentChar(text[p - 1]) && text[p - 1] != '.');
    const size_t e = p + name.size();
    const bool endOk = e >= text.size() || !IdentChar(text[e]);
    if (startOk && endOk && !InString(text, p)) at.push_back(p);
  }
  return at;
}

bool EndsWithAt(const std::string& text, size_t p, const std::string& what) {
  return p >= what.size() && text.compare(p - what.size(), what.size(), what) == 0;
}
bool StartsWithAt(const std::string& text, size_t p, const std::string& what) {
  return text.compare(p, what.size(), what) == 0;
}

// The position of the ')' closing the call whose arguments start at `p`
// (depth 0), or npos.
size_t CloseOf(const std::string& text, size_t p) {
  int depth = 0;
  for (size_t i = p; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') {
      if (depth == 0) return i;
      --depth;
    }
    if (text[i] == ';' || text[i] == '\n') return std::string::npos;
  }
  return std::string::npos;
}

// A whole number written as the translation writes constants ("2", "2.0").
bool ConstantOffset(const std::string& arg, double& value) {
  if (arg.empty() || !std::isdigit(static_cast<unsigned char>(arg[0]))) return false;
  size_t dots = 0;
  for (char c : arg) {
    if (c == '.') ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  if (dots > 1) return false;
  value = std::strtod(arg.c_str(), nullptr);
  return true;
}

struct Edit {
  size_t at;
  size_t length;
  std::string text;
};

void Apply(std::string& text, std::vector<Edit> edits) {
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
  for (const Edit& e : edits) text.replace(e.at, e.length, e.text);
}

// A series read `Ns(S,arg)` / `NsRight(S,arg)` or written `NsLeft(S,arg)` at `p` (S's position).
struct Access {
  size_t start = 0;   // of the call's name
  size_t close = 0;   // its ')'
  std::string call;   // Ns, NsRight or NsLeft
  std::string arg;
};
bool AccessAt(const std::string& text, size_t p, const std::string& name, Access& a) {
  for (const char* call : {"NsRight(", "NsLeft(", "Ns("}) {
    const std::string head = call;
    if (!EndsWithAt(text, p, head)) continue;
    const size_t start = p - head.size();
    if (start > 0 && (IdentChar(text[start - 1]) || text[start - 1] == '.')) continue;
    const size_t comma = p + name.size();
    if (comma >= text.size() || text[comma] != ',') return false;
    const size_t close = CloseOf(text, comma + 1);
    if (close == std::string::npos) return false;
    a.start = start;
    a.close = close;
    a.call = head.substr(0, head.size() - 1);
    a.arg = text.substr(comma + 1, close - comma - 1);
    return true;
  }
  return false;
}

struct Crossing {
  size_t start = 0, close = 0;
  std::string object, first, second;
};

}  // namespace

std::vector<std::string> BoundSeriesStorage(const BoundInput& in, std::string& header, std::string& cpp) {
  const size_t headerFrom = header.find("\tvoid OutputVar()");
  const size_t cppFrom = cpp.find("Numeric " + in.className + "::Calculate()");
  if (headerFrom == std::string::npos || cppFrom == std::string::npos || in.series.empty()) return {};
  const std::set<std::string> seriesNames(in.series.begin(), in.series.end());

  // The crossings read in place: object.CalculateOn(A,B) of a CrossOver or CrossUnder member.
  std::vector<Crossing> crossings;
  const std::string on = ".CalculateOn(";
  for (size_t p = cpp.find(on, cppFrom); p != std::string::npos; p = cpp.find(on, p + 1)) {
    size_t b = p;
    while (b > 0 && IdentChar(cpp[b - 1])) --b;
    const size_t argsAt = p + on.size();
    const size_t close = CloseOf(cpp, argsAt);
    if (b == p || close == std::string::npos) continue;
    const std::string args = cpp.substr(argsAt, close - argsAt);
    const size_t comma = args.find(',');
    if (comma == std::string::npos) continue;
    crossings.push_back({b, close, cpp.substr(b, p - b), args.substr(0, comma), args.substr(comma + 1)});
  }
  const auto crossingClass = [&header](const std::string& object) -> std::string {
    for (const char* cls : {"CrossOver", "CrossUnder"})
      if (header.find("\t" + std::string(cls) + "  " + object + ";\n") != std::string::npos) return cls;
    return {};
  };

  // A parameter bounds a read only while the script neither assigns it nor
  // hands it on: it is named in Calculate only as a series read's offset.
  std::set<std::string> freeParameters;
  for (const std::string& param : in.parameters) {
    bool onlyOffsets = true;
    for (size_t p : Occurrences(cpp, param, 0, cpp.size())) {
      const size_t close = p + param.size();
      size_t open = p;
      if (open == 0 || cpp[open - 1] != ',' || close >= cpp.size() || cpp[close] != ')') {
        onlyOffsets = false;
        break;
      }
      --open;  // the comma
      size_t b = open;
      while (b > 0 && IdentChar(cpp[b - 1])) --b;
      if (!(EndsWithAt(cpp, b, "NsRight(") || EndsWithAt(cpp, b, "Ns("))) {
        onlyOffsets = false;
        break;
      }
    }
    if (onlyOffsets) freeParameters.insert(param);
  }

  struct Use {
    bool bounded = true;
    bool writesBehind = false;
    bool crossed = false;
    double furthest = 0;
    std::vector<std::string> parameters;
    std::vector<Access> accesses;
    std::vector<size_t> carries;  // positions of INSERT_DATA_AUTO( in the header
    size_t declaration = std::string::npos;
  };
  std::map<std::string, Use> uses;
  for (const std::string& s : in.series) {
    Use& u = uses[s];
    if (!Occurrences(header, s, 0, headerFrom).empty() || !Occurrences(cpp, s, 0, cppFrom).empty()) {
      u.bounded = false;
      continue;
    }
    for (size_t p : Occurrences(header, s, headerFrom, header.size())) {
      const size_t e = p + s.size();
      if (EndsWithAt(header, p, "\tNumericSeries  ") && StartsWithAt(header, e, ";\n")) {
        u.declaration = p - std::string("NumericSeries  ").size();
      } else if (EndsWithAt(header, p, "INSERT_DATA_AUTO(") && StartsWithAt(header, e, ",")) {
        u.carries.push_back(p - std::string("INSERT_DATA_AUTO(").size());
      } else if (!StartsWithAt(header, e, ".clear();")) {
        u.bounded = false;
      }
    }
    if (u.declaration == std::string::npos) u.bounded = false;
    for (size_t p : Occurrences(cpp, s, cppFrom, cpp.size())) {
      bool inCrossing = false;
      for (const Crossing& c : crossings)
        if (p > c.start && p < c.close && (c.first == s || c.second == s) && !crossingClass(c.object).empty())
          inCrossing = true;
      if (inCrossing) {
        u.crossed = true;
        continue;
      }
      Access a;
      if (!AccessAt(cpp, p, s, a)) {
        u.bounded = false;
        continue;
      }
      double offset = 0;
      if (ConstantOffset(a.arg, offset)) {
        u.furthest = std::max(u.furthest, offset);
        if (a.call == "NsLeft" && static_cast<long>(offset) != 0) u.writesBehind = true;
      } else if (a.call != "NsLeft" && freeParameters.count(a.arg) != 0) {
        u.parameters.push_back(a.arg);
      } else {
        u.bounded = false;
      }
      u.accesses.push_back(a);
    }
    if (u.crossed && u.writesBehind) u.bounded = false;
  }
  // A crossing's two series are kept alike: both bounded or both full.
  for (bool changed = true; changed;) {
    changed = false;
    for (const Crossing& c : crossings) {
      if (crossingClass(c.object).empty()) continue;
      const auto a = uses.find(c.first), b = uses.find(c.second);
      const bool bothBounded = a != uses.end() && b != uses.end() && a->second.bounded && b->second.bounded;
      if (bothBounded) continue;
      for (auto it : {a, b})
        if (it != uses.end() && it->second.bounded) {
          it->second.bounded = false;
          changed = true;
        }
    }
  }

  std::vector<Edit> headerEdits, cppEdits;
  std::vector<std::string> bounded;
  for (const std::string& s : in.series) {
    const Use& u = uses[s];
    if (!u.bounded) continue;
    bounded.push_back(s);
    std::string bound = "BoundedSeries::Furthest({" + std::to_string(static_cast<long>(u.crossed ? std::max(1.0, u.furthest) : u.furthest)) + ".0";
    for (const std::string& p : u.parameters) bound += "," + p;
    bound += "})";
    headerEdits.push_back({u.declaration, std::string("NumericSeries").size(), "BoundedSeries"});
    for (size_t at : u.carries) {
      const size_t valueAt = at + std::string("INSERT_DATA_AUTO(").size() + s.size() + 1;
      const size_t close = CloseOf(header, valueAt);
      if (close == std::string::npos) continue;
      headerEdits.push_back({at, close + 1 - at,
                             "if(" + s + ".empty()) " + s + ".Arm(BoundedSeries::EvaluationRun(Data(0))," + bound + ");\n\t\t" + s +
                                 ".Carry(Pass()," + header.substr(valueAt, close - valueAt) + ")"});
    }
    for (const Access& a : u.accesses) {
      std::string text = a.call == "NsLeft" ? s + ".Left(" + a.arg + ")"
                         : a.call == "Ns"   ? s + ".At(" + a.arg + ",m_Infinite)"
                                            : s + ".Right(" + a.arg + ",m_Infinite)";
      cppEdits.push_back({a.start, a.close + 1 - a.start, text});
    }
  }
  if (bounded.empty()) return {};
  const std::set<std::string> boundedSet(bounded.begin(), bounded.end());
  for (const Crossing& c : crossings) {
    const std::string cls = crossingClass(c.object);
    if (cls.empty() || boundedSet.count(c.first) == 0 || boundedSet.count(c.second) == 0) continue;
    const std::string walk = c.object + "_walk";
    cppEdits.push_back({c.start, c.close + 1 - c.start,
                        walk + (cls == "CrossOver" ? ".Over(" : ".Under(") + c.object + "," + c.first + "," + c.second + ")"});
    const std::string member = "\t" + cls + "  " + c.object + ";\n";
    const size_t at = header.find(member);
    headerEdits.push_back({at + member.size(), 0, "\tBoundedCrossWalk  " + walk + ";\n"});
  }
  const std::string include = "#include \"userformula.h\"\n";
  const size_t includeAt = header.find(include);
  if (includeAt == std::string::npos) return {};
  headerEdits.push_back({includeAt + include.size(), 0, "#include \"formula/bounded_series.h\"\n"});
  Apply(header, std::move(headerEdits));
  Apply(cpp, std::move(cppEdits));
  return bounded;
}

}  // namespace scriptcc_bounded
