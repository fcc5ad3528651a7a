// The script corpus (tests/cases): every case is compiled; a case that expects
// an error must give it, and nothing of it is built; every other case must
// compile with no error, build with g++ and run through formularun with the
// values it lists. So what compiles always builds, and computes what the
// script says.
//
// A case file is a script whose comment lines "//! ..." say what to expect:
//   //! error CODE [LINE]     the first error has this code (and line)
//   //! plot NAME V1 V2 ...   built and run: the plot NAME holds these values on
//                             the first bars of cases/bars.csv ("_" any value,
//                             "null" no value)
//   //! text NAME T1 T2 ...   the same for the texts of PlotString
//   //! last NAME V           the plot NAME holds V on the last bar
//   //! param NAME=VALUE      a parameter value for the run
//   //! run ARG ...           more options for formularun (quotes, account)
//   //! kind query|formula    the class kind (default formula)
//   //! names W1 W2 ...       the case is compiled once for every word, put in
//                             place of each "$NAME" of the script
// A line "//!---" starts another script of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include <json/json.h>

#include "buildrunner/build_runner.h"
#include "helpers.h"
#include "vocab.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

struct Section {
  std::string script;
  int line = 0;  // line of the section in its file
  int errorCode = -1;
  int errorLine = -1;
  std::map<std::string, std::vector<std::string>> plots, texts;
  std::map<std::string, std::string> last;
  std::vector<std::string> params, run;
  std::vector<std::string> names;
  int kind = 2;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<Section> ReadCase(const std::string& path) {
  const std::string text = plat::ReadWholeFile(path).value_or("");
  std::vector<Section> sections(1);
  sections.back().line = 1;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line == "//!---") {
      sections.emplace_back();
      sections.back().line = number + 1;
      continue;
    }
    Section& s = sections.back();
    s.script += line + "\n";
    if (line.rfind("//! ", 0) != 0) continue;
    const auto w = Words(line.substr(4));
    if (w.empty()) continue;
    if (w[0] == "error" && w.size() >= 2) {
      s.errorCode = std::stoi(w[1]);
      if (w.size() >= 3) s.errorLine = std::stoi(w[2]);
    } else if ((w[0] == "plot" || w[0] == "text") && w.size() >= 2) {
      (w[0] == "plot" ? s.plots : s.texts)[w[1]].assign(w.begin() + 2, w.end());
    } else if (w[0] == "last" && w.size() == 3) {
      s.last[w[1]] = w[2];
    } else if (w[0] == "run") {
      s.run.insert(s.run.end(), w.begin() + 1, w.end());
    } else if (w[0] == "param" && w.size() == 2) {
      s.params.push_back(w[1]);
    } else if (w[0] == "kind" && w.size() == 2) {
      s.kind = w[1] == "query" ? 0 : 2;
    } else if (w[0] == "names") {
      s.names.assign(w.begin() + 1, w.end());
    }
  }
  return sections;
}

std::vector<std::string> CaseFiles() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(SCRIPTCC_CASES))
    if (e.path().extension() == ".txt") files.push_back(e.path().stem().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ClassName(const std::string& stem) {
  std::string name = "Case_";
  for (char c : stem) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
  return text;
}

bool Matches(const std::string& expected, const Json::Value& value) {
  if (expected == "_") return true;
  if (expected == "null") return value.isNull();
  if (value.isString()) return value.asString() == expected;
  if (!value.isNumeric()) return false;
  const double want = std::stod(expected);
  return std::fabs(value.asDouble() - want) <= 1e-9 * std::max(1.0, std::fabs(want));
}

// Build the compiled class and run it over the bars; the lines of each plot and text.
void BuildAndRun(const std::string& cls, const _QXsyntax_OutParam& out, const Section& s, const std::string& where) {
  suitetest::TempDir dir;
  std::string output;
  const int code = Formula_BuildModule(cls, out.strHeadCode, out.strCppCode, dir.path(), output);
  ASSERT_EQ(code, FORMULA_BUILD_OK) << where << ": compiled with no error but did not build:\n"
                                    << Formula_BuildOutputText(output);
  std::vector<std::string> args = {dir.path() + "/" + cls + ".so", std::string(SCRIPTCC_CASES) + "/bars.csv",
                                   "--code", "rb2405"};
  for (const auto& p : s.params) args.insert(args.end(), {"--param", p});
  args.insert(args.end(), s.run.begin(), s.run.end());
  std::string text;
  ASSERT_EQ(plat::RunProgram(scripttest::BuiltSuite() + "/formularun", args, text), 0) << where << "\n" << text;
  std::map<std::string, std::vector<Json::Value>> plots, texts;
  std::istringstream lines(text);
  Json::CharReaderBuilder reader;
  for (std::string line; std::getline(lines, line);) {
    Json::Value v;
    std::istringstream one(line);
    if (!Json::parseFromStream(reader, one, &v, nullptr)) continue;
    if (v["event"] == "plot") plots[v["name"].asString()].push_back(v["value"]);
    if (v["event"] == "text") texts[v["name"].asString()].push_back(v["value"]);
  }
  auto check = [&](const auto& expected, auto& actual, const char* what) {
    for (const auto& [name, values] : expected) {
      const auto& got = actual[name];
      ASSERT_GE(got.size(), values.size()) << where << ": " << what << " " << name << "\n" << text;
      for (size_t i = 0; i < values.size(); ++i)
        EXPECT_TRUE(Matches(values[i], got[i]))
            << where << ": " << what << " " << name << " bar " << i + 1 << " is " << got[i].toStyledString()
            << " not " << values[i];
    }
  };
  check(s.plots, plots, "plot");
  check(s.texts, texts, "text");
  for (const auto& [name, value] : s.last) {
    const auto& got = plots[name];
    ASSERT_FALSE(got.empty()) << where << ": no plot " << name;
    EXPECT_TRUE(Matches(value, got.back())) << where << ": plot " << name << " ends with "
                                            << got.back().toStyledString() << " not " << value;
  }
}

void RunSection(const std::string& stem, const Section& s, const std::string& word) {
  const std::string where =
      stem + ".txt:" + std::to_string(s.line) + (word.empty() ? std::string() : " with " + word);
  const std::string script = word.empty() ? s.script : ReplaceAll(s.script, "$NAME", word);
  const std::string cls = ClassName(stem);
  auto c = scripttest::Compile(script, s.kind, cls, cls);
  if (s.errorCode >= 0) {
    ASSERT_GT(c.rc, 0) << where << ": compiled although an error was expected";
    EXPECT_EQ(c.out.vecError[0].nCode, s.errorCode) << where << ": " << c.out.vecError[0].strMsg;
    if (s.errorLine >= 0) {
      EXPECT_EQ(c.out.vecError[0].nLine, s.errorLine) << where << ": " << c.out.vecError[0].strMsg;
    }
    return;
  }
  ASSERT_EQ(c.rc, 0) << where << ": " << (c.first() ? c.first()->strMsg : std::string()) << " line "
                     << (c.first() ? c.first()->nLine : 0);
  BuildAndRun(cls, c.out, s, where);
}

struct Corpus : ::testing::TestWithParam<std::string> {
  static void SetUpTestSuite() { plat::SetProgramDirOverride(scripttest::BuiltSuite()); }
};

}  // namespace

TEST_P(Corpus, CompilesBuildsAndComputesWhatItSays) {
  for (const Section& s : ReadCase(std::string(SCRIPTCC_CASES) + "/" + GetParam() + ".txt")) {
    if (s.names.empty()) {
      RunSection(GetParam(), s, "");
    } else {
      for (const auto& w : s.names) RunSection(GetParam(), s, w);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Corpus, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return ClassName(info.param); });

// Statement lines longer than any reading buffer: an "=" (and an "==") on
// every byte around 3,070 and 6,140 of a line is read whole, so every line
// counts once and the lines after them keep their numbers.
TEST(CorpusLongLines, EveryByteOfALongLineCounts) {
  plat::SetProgramDirOverride(scripttest::BuiltSuite());
  Section s;
  s.script = "Vars\n  Numeric A;\n  Numeric B;\nBegin\n";
  int lines = 0;
  for (int boundary : {3070, 6140}) {
    for (int at = boundary - 6; at <= boundary + 6; ++at) {
      // "A" two bytes before the "=", so the "=" stands at byte `at` of its line.
      s.script += std::string(static_cast<size_t>(at - 2), ' ') + "A = A + 1;\n";
      s.script += std::string(static_cast<size_t>(at - 7), ' ') + "If (A == A) B = B + 1;\n";
      lines += 2;
    }
  }
  s.script += "  PlotNumeric(\"A\", A);\n  PlotNumeric(\"B\", B);\n  Y = 1;\nEnd\n";
  // The unknown Y stands on the line after the long ones.
  auto bad = scripttest::Compile(s.script, 2, "LongLines", "LongLines");
  ASSERT_EQ(bad.rc, 1);
  EXPECT_EQ(bad.out.vecError[0].nCode, 12);
  EXPECT_EQ(bad.out.vecError[0].nLine, 4 + lines + 3);

  s.script = ReplaceAll(s.script, "  Y = 1;\n", "");
  const std::string count = std::to_string(lines / 2);
  s.plots["A"] = std::vector<std::string>(6, count);
  s.plots["B"] = std::vector<std::string>(6, count);
  RunSection("long_lines", s, "");
}

// Every row of the Chinese keyword table is used by the corpus: by the script
// that builds and runs them all, or by the rows without a run-time word.
TEST(ChineseKeywords, EveryRowOfTheTableIsInTheCorpus) {
  std::string corpus;
  for (const char* f : {"chinese_keywords.txt", "chinese_keywords_without_function.txt"})
    corpus += plat::ReadWholeFile(std::string(SCRIPTCC_CASES) + "/" + f).value_or("");
  ASSERT_FALSE(corpus.empty());
  for (const auto& [key, replacement] : scriptcc::ChineseKeywordTable()) {
    const bool ascii = static_cast<unsigned char>(key[0]) < 0x80;
    EXPECT_NE(corpus.find(ascii ? " " + key + " " : key), std::string::npos) << key << " -> " << replacement;
  }
}
