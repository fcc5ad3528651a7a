// The editor's code view typed into, offscreen, on a generated script of
// 10,000 lines (1200 x 800), the word lists of the build's system functions:
//   BM_KeyToCompletionList  a letter typed on a line of its own in the middle:
//                           from the key to the completion list shown (the
//                           document's words from the word index), p50/p99;
//                           beside it, for the same keys, the scan of the whole
//                           document word by word through the component's word
//                           messages that the list would cost without the index
//                           (`scan_p99_ms`, `p99_over_scan`); `list_p99_ms` the
//                           list's words alone; `plain_p99_ms` the same key and the
//                           same list shown on a plain QsciScintilla (the component's
//                           own cost of a key and its popup), `p99_over_plain`
//   BM_KeyToPaint           a blank typed: the key and the repaint of the view
//                           (restyled and painted), p50/p99, beside the same on a
//                           plain QsciScintilla with the C++ lexer (`plain_p99_ms`)
//   BM_OpenScript           a new view set up, the script's text set and the
//                           window's first paint, beside a plain QsciScintilla
//                           given the same text and painted (`plain_ms`)
// Targets: 5 ms, 16 ms and 300 ms; judged against the baselines of the same run.
#include <benchmark/benchmark.h>

#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "documents/keyword_lists.h"
#include "documents/system_functions.h"
#include "editor/shell/script_editor_view.h"

namespace {

using Clock = std::chrono::steady_clock;
using Base = QsciScintillaBase;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

std::string Script() {
  std::string s = "// 生成的策略\nParams\n    Numeric Length(10);\nVars\n";
  for (int i = 0; i < 40; ++i) s += "    NumericSeries value" + std::to_string(i) + "(0);\n";
  s += "Begin\n";
  int lines = 45;
  for (int i = 0; lines < 9999; ++i) {
    const std::string n = std::to_string(i % 500), v = "value" + std::to_string(i % 40);
    s += "    If (Close[" + n + "] > Average(Close, Length) And " + v + " > 0)\n";
    s += "    {\n";
    s += "        " + v + " = " + v + " + Summation(High, " + n + ") * factor" + n + ";\n";
    s += "    }\n";
    s += "    // 第" + n + "段\n";
    lines += 5;
  }
  s += "End\n";
  return s;
}

const std::string& TheScript() {
  static const std::string script = Script();
  return script;
}

// The lists the editor publishes at start: the system functions and some words.
void PublishLists() {
  if (KeywordLists_Get()) return;
  SysFuncList rows;
  SysFunc_LoadFuncList(rows, std::string(FORMULA_LIB_DIR) + "/sysfunc.json");
  SysFunc_PublishFuncList(rows);
  auto lists = std::make_shared<KeywordLists>();
  lists->m_dbKeywords = {" Params Vars Begin End If Else For To While Return And Or Numeric NumericSeries",
                         " Close Open High Low"};
  lists->m_dbWords = {"Params", "Vars", "Begin", "End", "If", "Else", "For", "While", "Numeric", "NumericSeries"};
  lists->InitScintllaWords({}, *SysFunc_GetFuncList());
  KeywordLists_Publish(lists);
}

// A code view shown with the script, the caret on an indented empty line in the middle.
struct Window {
  CodeViewShared shared;
  QMainWindow window;
  CScriptEditorDemoView* view;
  explicit Window(const std::string& text) {
    view = new CScriptEditorDemoView(shared, {}, &window);
    window.setCentralWidget(view);
    window.resize(1200, 800);
    view->Ctrl().SetText(text);
    window.show();
    view->Ctrl().setFocus();
    QApplication::processEvents();
  }
  CScintillaCtrl& c() { return view->Ctrl(); }
  void CaretToMiddle() {
    const int line = c().LineFromPosition(static_cast<int>(TheScript().size() / 2));
    c().GotoPos(c().LineEndPosition(line));
    QTest_Key(Qt::Key_Return, "\r");
    c().SendScintilla(Base::SCI_SCROLLCARET);
    c().viewport()->repaint();
  }
  void QTest_Key(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&c(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&c(), &release);
  }
};

// The document's words as a scan of the whole text finds them, through the
// component's word messages, one text range a word.
std::size_t ScanDocumentWords(const CScintillaCtrl& c, const std::string& word) {
  std::set<std::string> taken;
  const int length = c.Length();
  for (int i = 0; i < length;) {
    const int start = static_cast<int>(c.SendScintilla(Base::SCI_WORDSTARTPOSITION, i, 1L));
    const int end = static_cast<int>(c.SendScintilla(Base::SCI_WORDENDPOSITION, i, 1L));
    const std::string w = c.TextRange(start, end);
    i = end + 1;
    if (w.empty() || w == word || w.find_first_not_of("0123456789") == std::string::npos) continue;
    if (w.compare(0, word.size(), word) == 0) taken.insert(w);
  }
  return taken.size();
}

void BM_KeyToCompletionList(benchmark::State& state) {
  PublishLists();
  Window w(TheScript());
  w.CaretToMiddle();
  // The plain widget of the same text and caret: the same key, then the same list shown.
  QMainWindow plainWindow;
  auto* plain = new QsciScintilla(&plainWindow);
  plain->setUtf8(true);
  plain->setLexer(new QsciLexerCPP(plain));
  plainWindow.setCentralWidget(plain);
  plainWindow.resize(1200, 800);
  plain->setText(QString::fromStdString(TheScript()));
  plainWindow.show();
  plain->SendScintilla(Base::SCI_AUTOCSETSEPARATOR, static_cast<int>('\n'));
  plain->SendScintilla(Base::SCI_AUTOCSETORDER, Base::SC_ORDER_CUSTOM);
  const int middle = w.c().LineFromPosition(w.c().CurrentPos());
  plain->setCursorPosition(middle, 0);
  plain->ensureLineVisible(middle);
  QApplication::processEvents();
  std::vector<double> key, scan, list, plainKey;
  std::size_t shown = 0, words = 0;
  for (auto _ : state) {
    for (const char* letter : {"v", "a", "l"}) {
      const auto start = Clock::now();
      w.QTest_Key(Qt::Key_A + (letter[0] - 'a'), letter);
      const bool active = w.c().SendScintilla(Base::SCI_AUTOCACTIVE) != 0;
      key.push_back(Ms(Clock::now() - start));
      shown += active ? 1 : 0;
      const auto listStart = Clock::now();
      benchmark::DoNotOptimize(w.c().Assist().CompletionList(w.c().Assist().CurrentWord()));
      list.push_back(Ms(Clock::now() - listStart));
      const auto scanStart = Clock::now();
      words = ScanDocumentWords(w.c(), w.c().Assist().CurrentWord());
      scan.push_back(Ms(Clock::now() - scanStart));
      const std::string shownList = w.c().Assist().CompletionList(w.c().Assist().CurrentWord());
      const auto plainStart = Clock::now();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter[0] - 'a'), Qt::NoModifier, letter);
      QApplication::sendEvent(plain, &press);
      plain->SendScintilla(Base::SCI_AUTOCSHOW, static_cast<uintptr_t>(w.c().Assist().CurrentWord().size()),
                           shownList.c_str());
      plainKey.push_back(Ms(Clock::now() - plainStart));
    }
    state.PauseTiming();
    w.QTest_Key(Qt::Key_Escape, "");
    for (int i = 0; i < 3; ++i) w.QTest_Key(Qt::Key_Backspace, "\b");
    plain->SendScintilla(Base::SCI_AUTOCCANCEL);
    for (int i = 0; i < 3; ++i) {
      QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
      QApplication::sendEvent(plain, &back);
    }
    state.ResumeTiming();
  }
  state.counters["p50_ms"] = Percentile(key, 0.5);
  state.counters["p99_ms"] = Percentile(key, 0.99);
  state.counters["scan_p99_ms"] = Percentile(scan, 0.99);
  state.counters["list_p99_ms"] = Percentile(list, 0.99);
  state.counters["plain_p99_ms"] = Percentile(plainKey, 0.99);
  state.counters["plain_p50_ms"] = Percentile(plainKey, 0.5);
  state.counters["p99_over_plain"] = Percentile(key, 0.99) / std::max(1e-9, Percentile(plainKey, 0.99));
  state.counters["p99_over_scan"] = Percentile(key, 0.99) / std::max(1e-9, Percentile(scan, 0.99));
  state.counters["shown_share"] = static_cast<double>(shown) / static_cast<double>(std::max<std::size_t>(1, key.size()));
  state.counters["scan_words"] = static_cast<double>(words);
}
BENCHMARK(BM_KeyToCompletionList)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_KeyToPaint(benchmark::State& state) {
  PublishLists();
  Window w(TheScript());
  w.CaretToMiddle();
  // The plain widget of the same size, text and caret line.
  QMainWindow plainWindow;
  auto* plain = new QsciScintilla(&plainWindow);
  plain->setUtf8(true);
  auto* lexer = new QsciLexerCPP(plain);
  plain->setLexer(lexer);
  plainWindow.setCentralWidget(plain);
  plainWindow.resize(1200, 800);
  plain->setText(QString::fromStdString(TheScript()));
  plainWindow.show();
  const int line = static_cast<int>(w.c().LineFromPosition(w.c().CurrentPos()));
  plain->setCursorPosition(line, 4);
  plain->ensureLineVisible(line);
  QApplication::processEvents();
  std::vector<double> ours, theirs;
  const auto keyAndPaint = [](QWidget* target, QWidget* viewport) {
    const auto start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(target, &press);
    viewport->repaint();
    return Ms(Clock::now() - start);
  };
  for (auto _ : state) {
    ours.push_back(keyAndPaint(&w.c(), w.c().viewport()));
    theirs.push_back(keyAndPaint(plain, plain->viewport()));
  }
  state.counters["p50_ms"] = Percentile(ours, 0.5);
  state.counters["p99_ms"] = Percentile(ours, 0.99);
  state.counters["plain_p99_ms"] = Percentile(theirs, 0.99);
  state.counters["plain_p50_ms"] = Percentile(theirs, 0.5);
  state.counters["p99_over_plain"] = Percentile(ours, 0.99) / std::max(1e-9, Percentile(theirs, 0.99));
}
BENCHMARK(BM_KeyToPaint)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_OpenScript(benchmark::State& state) {
  PublishLists();
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    {
      const auto start = Clock::now();
      Window w(TheScript());
      w.c().viewport()->repaint();
      ours.push_back(Ms(Clock::now() - start));
    }
    {
      const auto start = Clock::now();
      QMainWindow window;
      auto* plain = new QsciScintilla(&window);
      plain->setUtf8(true);
      plain->setLexer(new QsciLexerCPP(plain));
      window.setCentralWidget(plain);
      window.resize(1200, 800);
      plain->setText(QString::fromStdString(TheScript()));
      window.show();
      QApplication::processEvents();
      plain->viewport()->repaint();
      theirs.push_back(Ms(Clock::now() - start));
    }
  }
  state.counters["open_ms"] = Percentile(ours, 0.5);
  state.counters["open_max_ms"] = Percentile(ours, 1.0);
  state.counters["plain_ms"] = Percentile(theirs, 0.5);
  state.counters["open_over_plain"] = Percentile(ours, 0.5) / std::max(1e-9, Percentile(theirs, 0.5));
}
BENCHMARK(BM_OpenScript)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
