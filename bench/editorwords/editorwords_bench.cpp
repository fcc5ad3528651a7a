// The editor's start-up word lists and its code formatter.
//
// Lists: KeywordLists from a throw-away formula.db of 5,000 words (constants,
// Keyword rows, Function rows) and 300 system functions, beside the plain
// baseline of the same queries alone (`queries_ms`), and beside the lists
// appended by scanning (each word looked for in everything added so far),
// which must give the same lists (`same_output` 1). Target: 50 ms.
//
// Formatter: FormatScriptCode of a 10,000-line script beside the plain
// baseline of splitting the same text into lines and appending them.
// Target: 50 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/code_format.h"
#include "documents/keyword_lists.h"
#include "platform/installdir.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Steady clock, so a change of the system time cannot bend a measurement; the result keeps its
// fraction, so runs under 1 ms still add up.
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A throw-away installation holding the catalogue; removed at exit.
struct Installation {
  std::string root;
  ScriptDB db;
  SysFuncList functions;
  Installation() {
    std::string pattern = (fs::temp_directory_path() / "editorwords.XXXXXX").string();
    // mkdtemp writes the chosen name into the pattern itself. On failure root stays empty, and the
    // destructor then deletes nothing.
    if (!::mkdtemp(pattern.data())) return;
    root = pattern;
    // The catalogue is named by a relative path while its directory is made under root, so the
    // override has to be set before the two calls below.
    plat::SetProgramDirOverride(root);
    fs::create_directories(root + "/system/formula/lib");
    if (!ScriptDB::CreateCatalogue("system/formula/lib/formula.db") || db.Open("system/formula/lib/formula.db") != 1)
      return;
    // One transaction holds all 2,700 rows, so they are committed together instead of one by one.
    db.ExecuteDML("begin");
    // 2,000 constants (two words each), 300 Keyword rows (two words), 400 functions (two names).
    for (int i = 0; i < 2000; ++i)
      db.ExecuteDML("insert into constant values(?,?,?)", {"Const" + std::to_string(i), "常量" + std::to_string(i), i % 3});
    // The third value alternates between 1 and 2, which sends half the rows to each keyword text.
    // Kw7 stands twice in row 7, so the lists also meet repeated words.
    for (int i = 0; i < 300; ++i)
      db.ExecuteDML("insert into Keyword values(?,?,?,?,?)",
                    {"关键字" + std::to_string(i), "Kw" + std::to_string(i), 1 + i % 2, "KwEn" + std::to_string(i),
                     "Kw" + std::to_string(i)});
    for (int i = 0; i < 400; ++i)
      db.ExecuteDML("insert into Function(funcname, type, displayname) values(?,?,?)",
                    {"Func" + std::to_string(i), 3, "函数" + std::to_string(i)});
    db.ExecuteDML("commit");
    for (int i = 0; i < 300; ++i)
      functions.push_back({"数学函数", "Numeric", "SysFn" + std::to_string(i), "(Numeric x)", "系统函数" + std::to_string(i)});
  }
  // The database is closed before its directory is deleted.
  ~Installation() {
    db.Close();
    plat::SetProgramDirOverride("");
    if (!root.empty()) fs::remove_all(root);
  }
  bool Ready() { return db.IsOpen(); }
};

// Built on the first call and shared from then on; BM_WordLists calls it ahead of its loop, so
// filling the catalogue is in none of the figures.
Installation& Install() {
  static Installation install;
  return install;
}

// The lists appended by scanning what was added so far.
struct ScannedLists {
  std::vector<std::string> words;
  std::string texts[2];
  // Taken by value because one trailing newline is cut off before the search. Words stay in order
  // of first appearance.
  void Word(std::string w) {
    if (!w.empty() && w.back() == '\n') w.pop_back();
    if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
  }
  // The spaces around the word keep Const1 from being found inside Const10: in " Const10 Const2"
  // there is no " Const1 ", so it is appended.
  static void Text(std::string& t, const std::string& w) {
    if (t.find(" " + w + " ") == std::string::npos) t += " " + w;
  }
  // The results are compared with ==, so the order counts as much as the content: constants of
  // types 1, 2 and 0, then Keyword rows, then functions, each in the order the query returns them.
  void Build(ScriptDB& db) {
    std::vector<ConstantInfo> constants;
    for (int type : {1, 2, 0}) {
      db.GetAllConstantInfo(constants, type);
      for (const ConstantInfo& c : constants)
        for (const std::string* w : {&c.en_name, &c.cn_name})
          if (!w->empty()) {
            Text(texts[type == 0 ? 1 : 0], *w);
            Word(*w);
          }
    }
    std::vector<KeyWordInfo> rows;
    db.GetKeyWordList(rows);
    for (const KeyWordInfo& k : rows) {
      // Names go to one of the two texts by type, codes to the word list whatever the type.
      std::string& t = texts[k.type == 1 ? 0 : 1];
      if (!k.name.empty()) Text(t, k.name);
      if (!k.code.empty()) Word(k.code);
      if (!k.en_name.empty()) Text(t, k.en_name);
      if (!k.en_code.empty()) Word(k.en_code);
    }
    std::vector<ScriptFuncInfo> functions;
    db.GetAllFuncInfo(functions);
    for (const ScriptFuncInfo& f : functions)
      for (const std::string* w : {&f.funcname, &f.displayname})
        if (!w->empty()) {
          Word(*w);
          Text(texts[1], *w);
        }
  }
};

void BM_WordLists(benchmark::State& state) {
  Installation& install = Install();
  if (!install.Ready()) {
    state.SkipWithError("no catalogue");
    return;
  }
  // Sums over all iterations. The framework's own time covers the three parts together, so the
  // separate figures come only from these.
  double listsMs = 0, queriesMs = 0, scannedMs = 0;
  bool same = true;
  std::size_t words = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    KeywordLists lists;
    lists.KeywordList_BuildFromDb(install.db);
    lists.KeywordList_LoadKeywordRows(install.db);
    lists.InitScintllaWords({}, install.functions);
    listsMs += MsSince(start);
    words = lists.m_autoCompWords.size();

    start = Clock::now();
    std::vector<ConstantInfo> constants;
    for (int type : {1, 2, 0}) install.db.GetAllConstantInfo(constants, type);
    std::vector<KeyWordInfo> rows;
    install.db.GetKeyWordList(rows);
    // The baseline stands for the same queries as the list build, so this second call counts too;
    // dropping it would lower queries_ms and raise ratio_to_queries.
    install.db.GetKeyWordList(rows);
    std::vector<ScriptFuncInfo> functions;
    install.db.GetAllFuncInfo(functions);
    queriesMs += MsSince(start);

    start = Clock::now();
    ScannedLists scanned;
    scanned.Build(install.db);
    scannedMs += MsSince(start);
    // One differing iteration leaves same_output at 0 for the whole run. The system functions are
    // not in the scanned lists, so the comparison uses the m_db members.
    same = same && scanned.words == lists.m_dbWords && scanned.texts[0] == lists.m_dbKeywords[0] &&
           scanned.texts[1] == lists.m_dbKeywords[1];
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lists_ms"] = listsMs / n;
  state.counters["queries_ms"] = queriesMs / n;
  state.counters["scanned_ms"] = scannedMs / n;
  // A ratio of sums equals the ratio of the means; the floor of 1e-9 prevents a division by zero.
  state.counters["ratio_to_queries"] = listsMs / std::max(queriesMs, 1e-9);
  state.counters["completion_words"] = static_cast<double>(words);
  state.counters["same_output"] = same ? 1 : 0;
}
BENCHMARK(BM_WordLists)->Unit(benchmark::kMillisecond)->Iterations(10);

// Five heading lines and the closing End come on top of `lines`, so Script(10000) has 10,006
// lines, with 2,000 of each of the five kinds.
std::string Script(int lines) {
  std::string text = "Params\nNumeric Length(20);\nVars\nNumeric Ma1; Numeric x;\nBegin\n";
  for (int i = 0; i < lines; ++i) {
    switch (i % 5) {
      case 0: text += "If(Close>Ma1&&MarketPosition!=1){Buy(1,Close);}\n"; break;
      case 1: text += "  Ma1  =   Average(Close,Length);  // 均线\n"; break;
      case 2: text += "For x=1 To 10 {x++;Commentary(\"第\"+Text(x)+\"根\");}\n"; break;
      case 3: text += "\n"; break;
      default: text += "/* 注释 a==b */ PlotNumeric(\"ma\",Ma1);\n"; break;
    }
  }
  return text + "End\n";
}

void BM_FormatScriptCode(benchmark::State& state) {
  const std::string script = Script(10000);
  double formatMs = 0, copyMs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    std::string out;
    FormatScriptCode(script, out);
    formatMs += MsSince(start);
    // Keeps the compiler from dropping work whose result is not read.
    benchmark::DoNotOptimize(out);

    start = Clock::now();
    std::string copy;
    for (std::size_t at = 0; at < script.size();) {
      // Without a further newline find gives npos, and the clamp turns it into the text's size.
      // For "a\nb" the second pass gets end 3, at becomes 4 and the loop stops; unclamped, npos +
      // 1 would wrap to 0 and start over.
      const std::size_t end = std::min(script.find('\n', at), script.size());
      copy.append(script, at, end - at);
      copy += '\n';
      at = end + 1;
    }
    copyMs += MsSince(start);
    benchmark::DoNotOptimize(copy);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["format_ms"] = formatMs / n;
  state.counters["copy_ms"] = copyMs / n;
  state.counters["ratio_to_copy"] = formatMs / std::max(copyMs, 1e-9);
}
BENCHMARK(BM_FormatScriptCode)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
