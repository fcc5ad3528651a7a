// formularun end to end: a probe module over a bar file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "formula/appdir.h"
#include "formula/runner.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace {

struct Result {
  int status = -1;
  std::vector<Json::Value> lines;
  std::string err;
};

Result RunFormulaRun(const std::vector<std::string>& args) {
  suitetest::TempDir tmp;
  const std::string out = tmp.path() + "/out", err = tmp.path() + "/err";
  const int ofd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int efd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  plat::ProcessOptions po;
  po.stdoutFd = ofd;
  po.stderrFd = efd;
  const auto started = plat::StartProcess(FORMULARUN_PATH, args, po);
  close(ofd);
  close(efd);
  Result r;
  if (!started.ok()) return r;
  r.status = plat::WaitProcess(started.pid).value_or(-1);
  std::istringstream in(plat::ReadWholeFile(out).value_or(""));
  Json::CharReaderBuilder b;
  for (std::string line; std::getline(in, line);) {
    Json::Value v;
    std::string errs;
    std::istringstream ls(line);
    EXPECT_TRUE(Json::parseFromStream(b, ls, &v, &errs)) << line;
    r.lines.push_back(v);
  }
  r.err = plat::ReadWholeFile(err).value_or("");
  return r;
}

std::vector<Json::Value> Events(const Result& r, const std::string& event) {
  std::vector<Json::Value> out;
  for (const auto& v : r.lines)
    if (v["event"].asString() == event) out.push_back(v);
  return out;
}

struct FormulaRun : ::testing::Test {
  suitetest::TempDir dir;
  std::string bars = dir.path() + "/bars.csv";
  void SetUp() override {
    ASSERT_TRUE(plat::WriteFileAtomic(bars,
                                      "time,open,high,low,close,volume,openinterest\n"
                                      "2024-03-04 09:00:00,10,12,9,11,100,2000\n"
                                      "2024-03-04 09:01:00,11,13,10,12,100,2000\n"
                                      "2024-03-04 09:02:00,12,14,11,13.5,100,2000\n"));
  }
};

TEST_F(FormulaRun, OneClosePointPerBarWithAndWithoutUpdatePasses) {
  for (const char* ticks : {"--ticks-per-bar=1", "--ticks-per-bar=3"}) {
    const Result r = RunFormulaRun({PROBE_MODULE, bars, ticks});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto plots = Events(r, "plot");
    ASSERT_EQ(plots.size(), 3u) << "ticks " << ticks;
    EXPECT_EQ(plots[0]["name"].asString(), "Close");
    EXPECT_EQ(plots[0]["time"].asString(), "2024-03-04 09:00:00");
    EXPECT_EQ(plots[0]["value"].asDouble(), 11);
    EXPECT_EQ(plots[2]["value"].asDouble(), 13.5);
  }
}

// A file whose first lines are much longer than the rest holds many more
// bars than its first 64 KiB promise: the bar store grows several times
// during the run (while its room is being backed with memory) and every bar
// still reaches the formula once, in order, with its own close.
TEST_F(FormulaRun, BarsBeyondTheExpectedRoom) {
  std::string text = "time,open,high,low,close,volume,openinterest,note\n";
  std::vector<double> closes;
  char line[640];
  for (int i = 0; i < 20200; ++i) {
    const double close = 1000 + (i % 997) * 0.5;
    closes.push_back(close);
    const std::string note = i < 200 ? std::string(400, 'x') : "";
    std::snprintf(line, sizeof line, "2024-%02d-%02d %02d:%02d:00,1000,1600,900,%.1f,1,1,%s\n", 3 + i / 14400,
                  4 + i / 1440 % 10, i / 60 % 24, i % 60, close, note.c_str());
    text += line;
  }
  ASSERT_TRUE(plat::WriteFileAtomic(bars, text));
  const Result r = RunFormulaRun({PROBE_MODULE, bars});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<double> seen;
  for (const auto& p : Events(r, "plot"))
    if (p["name"].asString() == "Close") seen.push_back(p["value"].asDouble());
  EXPECT_EQ(seen, closes);
  EXPECT_EQ(Events(r, "summary").at(0)["bars"].asInt(), 20200);
}

TEST_F(FormulaRun, ParametersByName) {
  Result r = RunFormulaRun({PROBE_MODULE, bars, "--param", "Weight=3", "--param", "Length=7"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = RunFormulaRun({PROBE_MODULE, bars, "--param", "Nope=1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no parameter \"Nope\""), std::string::npos) << r.err;
}

TEST_F(FormulaRun, ClearErrorsForBadInput) {
  const std::string broken = dir.path() + "/broken.csv";
  ASSERT_TRUE(plat::WriteFileAtomic(broken, "2024-03-04 09:00:00,10,12\n"));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{PROBE_MODULE}, 2, "formularun: bars is required"},
      {{PROBE_MODULE, bars, "--mode", "live"}, 2, "--mode: live not in {his,real}"},
      {{PROBE_MODULE, bars, "--ticks-per-bar=0"}, 2, "--ticks-per-bar: not a whole number from 1 to 10000: \"0\""},
      {{PROBE_MODULE, bars, "--param", "Weight"}, 2, "expected NAME=NUMBER, got \"Weight\""},
      {{PROBE_MODULE, bars, "--frobnicate"}, 2, "not expected: --frobnicate"},
      {{PROBE_MODULE, bars, "--money", "nan"}, 2, "--money: not a number of at least 0: \"nan\""},
      {{PROBE_MODULE, bars, "--money", "-1"}, 2, "--money: not a number of at least 0: \"-1\""},
      {{PROBE_MODULE, bars, "--money", "1e400"}, 2, "--money: not a number of at least 0: \"1e400\""},
      {{PROBE_MODULE, bars, "--money", "abc"}, 2, "--money: not a number of at least 0: \"abc\""},
      {{PROBE_MODULE, bars, "--price-money", "0"}, 2, "--price-money: not a number of at least 1e-12: \"0\""},
      {{PROBE_MODULE, bars, "--price-money", "inf"}, 2, "--price-money: not a number of at least 1e-12: \"inf\""},
      {{PROBE_MODULE, bars, "--margin", "-0.1"}, 2, "--margin: not a number of at least 0: \"-0.1\""},
      {{PROBE_MODULE, broken}, 3, broken + ":1: expected at least 7 fields"},
      {{PROBE_MODULE, dir.path() + "/missing.csv"}, 3, std::string("missing.csv: cannot read: ") + std::strerror(ENOENT)},
      {{bars, bars}, 4, "cannot load"},
  };
  for (const Case& c : cases) {
    const Result r = RunFormulaRun(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.lines.empty());
  }
}

}  // namespace

namespace {

TEST_F(FormulaRun, RecordsCallbacksAndAnswersQueriesFromTheCommandLine) {
  const Result r = RunFormulaRun({PROBE_QUERY_MODULE, bars, "--quote", "AskPrice=3501.5", "--account",
                                  "FreeMargin=90000", "--indicator", "MA@MA5=12.25", "--policy", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto callbacks = Events(r, "callback");
  ASSERT_EQ(callbacks.size(), 12u);  // four per bar
  const Json::Value& ask = callbacks[0];
  EXPECT_EQ(ask["entry"].asString(), "TradeQuery");
  EXPECT_EQ(ask["name"].asString(), "AskPrice");
  EXPECT_EQ(ask["query"].asInt(), 7);
  EXPECT_EQ(ask["code"].asString(), "TEST");
  EXPECT_EQ(ask["answer"].asDouble(), 3501.5);
  EXPECT_EQ(callbacks[1]["name"].asString(), "FreeMargin");
  EXPECT_EQ(callbacks[1]["number"].asInt(), 4);
  EXPECT_EQ(callbacks[2]["entry"].asString(), "GetIndicatorValue");
  EXPECT_EQ(callbacks[2]["answer"].asDouble(), 12.25);
  const Json::Value& mark = callbacks[3];
  EXPECT_EQ(mark["entry"].asString(), "TradeHandleFun");
  EXPECT_EQ(mark["code"].asInt(), 3);
  EXPECT_EQ(mark["text"].asString(), "3|探针|12.00|65535|0|0");
  EXPECT_EQ(mark["fields"].size(), 6u);
  EXPECT_EQ(mark["id"].asInt(), 4);
  EXPECT_EQ(mark["time"].asString(), "2024-03-04 09:00:00");
  const auto plots = Events(r, "plot");
  ASSERT_EQ(plots.size(), 9u);
  EXPECT_EQ(plots[0]["name"].asString(), "Ask");
  EXPECT_EQ(plots[0]["value"].asDouble(), 3501.5);

  // Without answers the host double says -920 (no value), and a missing
  // indicator line is not a number.
  const Result bare = RunFormulaRun({PROBE_QUERY_MODULE, bars});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(Events(bare, "callback")[0]["answer"].asDouble(), -920);
  EXPECT_TRUE(Events(bare, "callback")[2]["answer"].isNull());
}

}  // namespace

namespace {

TEST(FormulaRunTrade, BreakoutTradesWithTheirFillPrices) {
  struct Case {
    std::vector<std::string> extra;
    std::vector<double> fills;
  } cases[] = {
      // Limits 2 away from the close: a buy is capped at the ask, a sell fills at the bid.
      {{}, {3502, 3513, 3497, 3503}},
      {{"--spread", "0.5"}, {3502.5, 3512.5, 3497.5, 3502.5}},
      // No quote: the limit stands unless it lies outside the bar.
      {{"--no-quote"}, {3503, 3512, 3498, 3502}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{PROBE_TRADE_MODULE, UPDOWN_BARS, "--mode", "his", "--code", "rb2405"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = RunFormulaRun(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trades = Events(r, "trade");
    ASSERT_EQ(trades.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(trades[i]["price"].asDouble(), c.fills[i]) << i;
      EXPECT_EQ(trades[i]["action"].asString(), i % 2 == 0 ? "Buy" : "Sell");
      EXPECT_EQ(trades[i]["code"].asString(), "rb2405");
    }
    EXPECT_EQ(trades[0]["time"].asString(), "2024-03-04 09:01:00");
    EXPECT_TRUE(Events(r, "callback").empty());  // history runs keep to themselves
    EXPECT_EQ(Events(r, "summary")[0]["long"].asInt(), 0);
  }
}

TEST(FormulaRunTrade, CompiledScriptTradesLikeTheHandWrittenProbe) {
  const Result compiled = RunFormulaRun({PROBE_BREAKOUT_MODULE, UPDOWN_BARS});
  const Result probe = RunFormulaRun({PROBE_TRADE_MODULE, UPDOWN_BARS, "--param", "Offset=0"});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  const auto a = Events(compiled, "trade"), b = Events(probe, "trade");
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
  EXPECT_EQ(Events(compiled, "plot").size(), 30u);
}

TEST(FormulaRunTrade, LiveRunsHandTheOrdersToTheHost) {
  suitetest::TempDir logs;  // the module's order log, not the program's folder
  const suitetest::ScopedEnv appDir(kFormulaAppDirVariable, logs.path().c_str());
  const Result r = RunFormulaRun({PROBE_TRADE_MODULE, UPDOWN_BARS, "--mode", "real", "--policy", "3",
                                  "--param", "Lots=2", "--ticks-per-bar", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto orders = Events(r, "callback");
  ASSERT_EQ(orders.size(), Events(r, "trade").size());
  ASSERT_FALSE(orders.empty());
  EXPECT_EQ(orders[0]["entry"].asString(), "TradeOrder");
  EXPECT_EQ(orders[0]["direction"].asInt(), 3);
  EXPECT_EQ(orders[0]["lots"].asInt(), 2);
  EXPECT_EQ(orders[0]["policy"].asInt(), 3);
  EXPECT_EQ(orders[1]["direction"].asInt(), 4);
}

}  // namespace

namespace {

// Files of this process open in `folder`.
size_t OpenFilesIn(const std::string& folder) {
  size_t open = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (!ec && target.rfind(folder + "/", 0) == 0) ++open;
  }
  return open;
}

// Output kept in a string that notes, at every write, the most files of the
// process open in `folder`.
class FileWatchingOutput : public std::stringbuf {
 public:
  explicit FileWatchingOutput(std::string folder) : m_folder(std::move(folder)) {}
  size_t mostOpen = 0;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    mostOpen = std::max(mostOpen, OpenFilesIn(m_folder));
    return std::stringbuf::xsputn(s, n);
  }
  int_type overflow(int_type c) override {
    mostOpen = std::max(mostOpen, OpenFilesIn(m_folder));
    return std::stringbuf::overflow(c);
  }

 private:
  std::string m_folder;
};

// Fixed runs write, byte for byte, the output stored in data/ (written by
// the host before its reader and writer were made fast): the sample script
// built by scriptc, a shipped indicator with icons and a template drawing
// through the host; so do the same runs handing their plot points over
// after every bar, also into temporary files a few points at a time, which
// are gone after the run; --no-plots leaves out exactly the plot, text and
// icon lines.
TEST(FormulaRunOutput, FixedRunsWriteTheStoredCopies) {
  suitetest::TempDir build;
  suitetest::TempDir logs;  // the modules' order logs, not the programs' folders
  const suitetest::ScopedEnv appDir(kFormulaAppDirVariable, logs.path().c_str());
  std::string output;
  ASSERT_EQ(plat::RunProgram(SCRIPTC_PATH, {MACROSS_SCRIPT, "--class", "MaCross", "--out", build.path(), "--build"},
                             output, true),
            0)
      << output;
  const std::string data = HOST_TEST_DATA;
  const std::string bars = data + "/cross_100.csv";
  struct Case {
    std::vector<std::string> args;
    std::string stored;
  } cases[] = {
      {{build.path() + "/MaCross.so", bars}, "macross_his.jsonl"},
      {{build.path() + "/MaCross.so", bars, "--mode", "real", "--ticks-per-bar", "2", "--spread", "0.4", "--param",
        "Fast=3", "--policy", "7"},
       "macross_real.jsonl"},
      {{NINETURN_MODULE, bars}, "nineturn.jsonl"},
      {{MA_BUY_MODULE, bars, "--policy", "3"}, "ma_buy.jsonl"},
  };
  for (Case& c : cases) {
    const std::string stored = plat::ReadWholeFile(data + "/" + c.stored).value_or("");
    ASSERT_FALSE(stored.empty()) << c.stored;
    const auto run = plat::RunProgramCaptured(FORMULARUN_PATH, c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == stored) << c.stored << " differs";
    formula_host::RunOptions options;
    {
      CLI::App app;
      formula_host::AddCommandLine(app, options);
      std::vector<std::string> args(c.args.rbegin(), c.args.rend());  // CLI11 takes them last first
      ASSERT_NO_THROW(app.parse(args)) << c.stored;
    }
    {
      // The same run handing its plot points over after every bar.
      options.plotSpillBars = 1;
      std::ostringstream out;
      std::string error;
      ASSERT_EQ(formula_host::Run(options, out, error), 0) << error;
      EXPECT_TRUE(out.str() == stored) << c.stored << " differs when the points are handed over";
    }
    {
      // ... and writing them to its temporary files 7 points at a time: while
      // the output is written every plotted line has its file open in TMPDIR;
      // after the run none is open and no file is left there.
      suitetest::TempDir tmp;
      const std::string folder = std::filesystem::canonical(tmp.path()).string();
      const suitetest::ScopedEnv tmpDir("TMPDIR", folder.c_str());
      std::set<std::string> plotted;
      std::istringstream lines(stored);
      for (std::string line; std::getline(lines, line);) {
        Json::Value v;
        std::string errs;
        std::istringstream text(line);
        if (Json::parseFromStream(Json::CharReaderBuilder(), text, &v, &errs) && v["event"].asString() == "plot")
          plotted.insert(v["name"].asString());
      }
      options.plotPiecePoints = 7;
      FileWatchingOutput watched(folder);
      std::ostream out(&watched);
      std::string error;
      ASSERT_EQ(formula_host::Run(options, out, error), 0) << error;
      EXPECT_TRUE(watched.str() == stored) << c.stored << " differs when the points go to files";
      EXPECT_EQ(watched.mostOpen, plotted.size()) << c.stored;
      EXPECT_EQ(OpenFilesIn(folder), 0u) << c.stored;
      for (const auto& left : std::filesystem::recursive_directory_iterator(folder))
        EXPECT_TRUE(left.is_directory()) << left.path();  // the module loader's private folder stays
    }

    std::string charts;
    std::istringstream lines(stored);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("\"event\":\"plot\"") == std::string::npos && line.find("\"event\":\"text\"") == std::string::npos &&
          line.find("\"event\":\"icon\"") == std::string::npos)
        charts += line + "\n";
    }
    c.args.push_back("--no-plots");
    const auto bare = plat::RunProgramCaptured(FORMULARUN_PATH, c.args);
    ASSERT_EQ(bare.status, 0) << bare.err;
    EXPECT_TRUE(bare.out == charts) << c.stored << " without plots differs";
  }
}

// A bar file refused halfway leaves nothing on the output, callbacks included.
TEST(FormulaRunOutput, ARefusedFileWritesNothing) {
  suitetest::TempDir dir;
  std::string text = "time,open,high,low,close\n";
  for (int i = 0; i < 50; ++i) text += "2024-03-04 09:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00,1,2,0.5,1.5\n";
  text += "2024-03-04 10:00:00,1,2,0.5,x\n";
  const std::string bars = dir.path() + "/bars.csv";
  ASSERT_TRUE(plat::WriteFileAtomic(bars, text));
  const auto run = plat::RunProgramCaptured(FORMULARUN_PATH, {PROBE_QUERY_MODULE, bars});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(bars + ":52: bad number \"x\""), std::string::npos) << run.err;
}

}  // namespace
