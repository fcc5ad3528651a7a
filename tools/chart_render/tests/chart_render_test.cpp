// chart_render end to end: the sample bars with shipped modules painted into
// PNGs (kept as screenshots), and every kind of bad input refused with one
// error line and no picture.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "render_job.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace {

// Gives the bare path of a module, so a caller can append the rest of an --indicator value to it,
// as in Module("TRIX.so") + "@1" for sub-window 1 or Module("SP_C.so") + "=NAME" for a name of its
// own.
std::string Module(const std::string& file) { return suitetest::BuiltSuiteDir() + "/system/formula/standard/" + file; }

// What one run of the program left behind: its exit status and captured output, and the PNG read
// back. The image stays null when there is no readable PNG, which is how the refusal tests see
// that no picture was written.
struct Rendered {
  plat::ProgramRun run;
  QImage image;
};

// Runs the real program in a process of its own, so the exit status and the error text are checked
// as a user would get them. The arguments are taken by value because --out is appended here. Two
// calls with the same directory and name share one output file, so a picture left by the first
// would be loaded again by the second.
Rendered Render(const suitetest::TempDir& dir, const std::string& name, std::vector<std::string> args) {
  const std::string out = dir.path() + "/" + name + ".png";
  args.insert(args.end(), {"--out", out});
  Rendered r;
  r.run = plat::RunProgramCaptured(CHART_RENDER, args);
  // The result of load is not looked at: when the file is missing the image is null, and each test
  // decides whether that is what it wants.
  r.image.load(QString::fromStdString(out));
  return r;
}

// Collects the distinct colours with the alpha byte cut off. qRgb sets alpha to 255, so a colour
// looked up in this set has to be masked with 0xFFFFFF first, as ExpectColours does.
std::set<QRgb> Colours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
  }
  return colours;
}

// The built-in scheme's colours.
const QRgb kBackground = qRgb(0, 0, 0);
// Pixels are compared exactly with these constants, so a change of the built-in colours has to be
// repeated here. A colour that shows up merely in smoothed edges would not match.
const QRgb kRising = qRgb(210, 0, 0);
const QRgb kFalling = qRgb(0, 210, 210);
const QRgb kTick = qRgb(255, 255, 255);
const QRgb kLines[5] = {qRgb(231, 231, 231), qRgb(220, 220, 10), qRgb(255, 0, 255), qRgb(0, 240, 0),
                        qRgb(120, 120, 120)};

// Uses EXPECT, not ASSERT, so one run reports all the missing colours of a picture and not just
// the first.
void ExpectColours(const QImage& image, const std::vector<QRgb>& wanted, const std::string& what) {
  const std::set<QRgb> have = Colours(image);
  for (const QRgb c : wanted) EXPECT_TRUE(have.count(c & 0xFFFFFF)) << what << ": no pixel of " << std::hex << c;
}

// mdgen's sample week: rb2505's minute bars of a trading day, and its ticks.
std::string MinuteBars(const std::string& day) {
  return suitetest::BuiltSuiteDir() + "/serverdata/www/hisdata/f/2025/" + day + "/rb2505-f-" + day + ".dat";
}
std::string SampleTicks() { return suitetest::BuiltSuiteDir() + "/serverdata/md/ticks/rb2505.csv"; }

int PixelsOf(const QImage& image, QRgb colour, int fromX = 0) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    // The comparison yields 0 or 1, which is added to the count. Both sides are masked because the
    // colour constants carry an alpha of 255.
    for (int x = fromX; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

}  // namespace

TEST(ChartRender, MinuteChartsOfOneAndThreeTradingDays) {
  suitetest::TempDir dir;
  const QRgb grid = qRgb(0x84, 0, 0);
  const QRgb shade = qRgb(0x28, 0x28, 0x28);
  for (const int days : {1, 3}) {
    const std::string name = days == 1 ? "minute_1day" : "minute_3days";
    const std::vector<std::string> args = {
        "--bars", MinuteBars("20250305"), "--bars", MinuteBars("20250306"), "--bars", MinuteBars("20250307"),
        "--type", "1", "--days", std::to_string(days), "--indicator", Module("Close_C.so"), "--indicator",
        Module("SP_C.so") + "=SP 日内均价线", "--volume", "1", "--size", "1200x700"};
    // The three bar files are passed in both rounds and only --days differs, so a difference in
    // the shading comes from the number of days shown and not from the data.
    const Rendered r = Render(dir, name, args);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.image.size(), QSize(1200, 700));
    EXPECT_GT(PixelsOf(r.image, grid), 1000) << name;
    // The average line in white beside the colour-changing price line; earlier days shaded.
    EXPECT_GT(PixelsOf(r.image, kTick), 100) << name;
    // (a few pixels of that grey are the edges of smoothed texts)
    if (days == 3) {
      // With three days shown the two earlier ones are shaded. The picture has 1200 x 700 = 840000
      // pixels, so the bound asks for roughly an eighth of it.
      EXPECT_GT(PixelsOf(r.image, shade), 100000) << name;
    } else {
      EXPECT_LT(PixelsOf(r.image, shade), 2000) << name;
    }
    suitetest::SaveScreenshot(name, r.image);
  }

  // The segments come from the code's trading times: four sessions a day,
  // the night session first.
  chartrender::Options options;
  // Three days of bars are loaded but two are asked for, so the checks below can tell the number
  // of days in the data (3) from the number shown (2).
  options.bars = {MinuteBars("20250305"), MinuteBars("20250306"), MinuteBars("20250307")};
  options.type = 1;
  options.days = 2;
  chartrender::Job job;
  std::string error;
  // Load runs inside the test program here, so the trading-time rules have to be pointed at the
  // built suite. The override is process-wide and is taken back right after Load, before the
  // ASSERT: a failed ASSERT leaves the test at once and would otherwise hand the override on to
  // later tests.
  plat::SetProgramDirOverride(suitetest::BuiltSuiteDir());  // its config/tradingtimerule.json
  const int loaded = job.Load(options, error);
  plat::SetProgramDirOverride("");
  ASSERT_EQ(loaded, 0) << error;
  const CStockGraph& g = job.graph();
  EXPECT_EQ(g.m_nMinuteDayCount, 3);
  EXPECT_EQ(g.m_nMinuteDays, 2);
  EXPECT_EQ(g.m_strTradingDay, "20250307");
  // Segments are made for all the loaded days, not just the two shown: 3 days x 4 sessions = 12.
  ASSERT_EQ(g.m_arryMinuteSeg.size(), 12u);
  // The first segment belongs to the trading day 5 March but starts at 21:00 on the calendar day
  // before, because the night session opens the trading day.
  EXPECT_EQ(g.m_arryMinuteSeg[0].start, Time_MakeLocal(2025, 3, 4, 21, 0));
  EXPECT_EQ(g.m_arryMinuteSeg[0].end, Time_MakeLocal(2025, 3, 4, 23, 0));
  EXPECT_EQ(g.m_arryMinuteSeg[11].end, Time_MakeLocal(2025, 3, 7, 15, 0));
}

TEST(ChartRender, MinuteDaysFollowTheTradingCalendar) {
  // Friday's night session trades for Monday; an evening bar for the next day.
  std::vector<TradingTimeRule> rules;
  {
    const auto loaded = TradingTimeRule_Load(suitetest::BuiltSuiteDir() + "/config/tradingtimerule.json");
    ASSERT_TRUE(loaded && !loaded->empty());
    rules = *loaded;
  }
  // Just the bar times are set, since the days and segments are derived from them. The four bars
  // make two pairs, an evening bar followed by a daytime bar of the same trading day.
  std::vector<TickValue> bars(4);
  const double times[] = {static_cast<double>(Time_MakeLocal(2025, 2, 28, 21, 0)),
                          static_cast<double>(Time_MakeLocal(2025, 3, 3, 9, 0)),
                          static_cast<double>(Time_MakeLocal(2025, 3, 3, 21, 0)),
                          static_cast<double>(Time_MakeLocal(2025, 3, 4, 10, 0))};
  for (int i = 0; i < 4; ++i) bars[i].tradeTime = times[i];
  std::vector<MinuteSegment> segments;
  int days = 0;
  std::string last, error;
  // Friday 28 February 21:00 and Monday 3 March 09:00 fall on trading day 3 March; Monday 21:00
  // and Tuesday 10:00 fall on 4 March. That gives 2 days of 4 sessions each, so 8 segments, with
  // index 4 opening the second day.
  ASSERT_TRUE(chartrender::MinuteSegmentsOf(rules, "rb2505", bars, segments, days, last, error)) << error;
  EXPECT_EQ(days, 2);
  EXPECT_EQ(last, "20250304");
  ASSERT_EQ(segments.size(), 8u);
  EXPECT_EQ(segments[0].start, Time_MakeLocal(2025, 2, 28, 21, 0));
  // The second segment of Monday's trading day starts after the weekend, so neighbouring segments
  // may lie days apart in clock time.
  EXPECT_EQ(segments[1].start, Time_MakeLocal(2025, 3, 3, 9, 0));
  EXPECT_EQ(segments[4].start, Time_MakeLocal(2025, 3, 3, 21, 0));
  // A code without sessions in the rules makes the call fail with an error that names the code.
  // The segments and days of the earlier call are not looked at again after this.
  EXPECT_FALSE(chartrender::MinuteSegmentsOf(rules, "zz9999", bars, segments, days, last, error));
  EXPECT_NE(error.find("zz9999"), std::string::npos) << error;
}

TEST(ChartRender, TheQuoteSidePanelWithTheLastFortyTicks) {
  suitetest::TempDir dir;
  const std::vector<std::string> args = {"--bars",  MinuteBars("20250307"), "--indicator", Module("MAGroup.so"),
                                         "--volume", "1", "--panel", "--ticks", SampleTicks(), "--size",
                                         "1400x800"};
  const Rendered r = Render(dir, "kline_panel", args);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ASSERT_EQ(r.image.size(), QSize(1400, 800));
  suitetest::SaveScreenshot("kline_panel", r.image);

  // The chart is built a second time in process, because the program run yields only a picture
  // while the tick count and the panel's width have to be read from the graph.
  chartrender::Options options;
  options.bars = {MinuteBars("20250307")};
  options.panel = true;
  options.ticks = SampleTicks();
  options.width = 1400;
  options.height = 800;
  chartrender::Job job;
  std::string error;
  ASSERT_EQ(job.Load(options, error), 0) << error;
  const QImage image = job.Paint();
  CStockGraph& g = job.graph();
  EXPECT_EQ(g.m_arryTick.size(), 40u);
  EXPECT_TRUE(g.m_bShowQuotation);
  ASSERT_GT(g.m_nPanelWidth, 100);
  // The band holds the panel's frames and texts; the plot area ends before it.
  const int x0 = 1400 - g.m_nPanelWidth;
  EXPECT_LE(g.m_rcMain.right, x0);
  int drawn = 0;
  // Counts the pixels that differ from the black background in rows 0 to 769 of the panel band;
  // the bottom 30 rows of the picture do not contribute.
  for (int y = 0; y < 770; ++y) {
    for (int x = x0; x < 1400; ++x) drawn += (image.pixel(x, y) & 0xFFFFFF) != (kBackground & 0xFFFFFF);
  }
  EXPECT_GT(drawn, 3000);
}

TEST(ChartRender, KLinesWithMovingAveragesAndAVolumePane) {
  suitetest::TempDir dir;
  const Rendered r = Render(dir, "kline_magroup_vol",
                            {"--bars", SAMPLE_BARS, "--period", "300", "--indicator", Module("MAGroup.so"),
                             "--volume", "1", "--size", "1200x700"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  // A run that succeeds prints nothing on the error stream, so a warning would fail here even with
  // exit status 0.
  EXPECT_TRUE(r.run.err.empty()) << r.run.err;
  ASSERT_FALSE(r.image.isNull());
  EXPECT_EQ(r.image.size(), QSize(1200, 700));
  ExpectColours(r.image, {kBackground, kRising, kFalling, kLines[0], kLines[1], kLines[2], kLines[3], kLines[4]},
                "K-lines");
  suitetest::SaveScreenshot("kline_magroup_vol", r.image);
}

TEST(ChartRender, TheOtherChartTypesAndAFormulasOwnCandles) {
  suitetest::TempDir dir;
  // One chart variant: the options added to the common ones, and the colours that must appear in
  // its picture. The name serves as file name, screenshot name and failure text.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<QRgb> colours;
  };
  const Case cases[] = {
      {"closeline", {"--type", "2", "--indicator", Module("MAGroup.so")}, {kTick, kLines[0], kLines[4]}},
      {"plaincurve",
       {"--type", "3", "--indicator", Module("MAGroup.so"), "--indicator", Module("TRIX.so") + "@1"},
       {kLines[0]}},
      // Rising bars as green candles, falling ones red, over the K-lines.
      {"bianse_kline",
       {"--indicator", Module("template_bianseKline_20221229143348.so")},
       {qRgb(0, 255, 0), qRgb(255, 0, 0)}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--bars", SAMPLE_BARS, "--period", "300", "--size", "900x500"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Rendered r = Render(dir, c.name, args);
    ASSERT_EQ(r.run.status, 0) << c.name << ": " << r.run.err;
    ASSERT_EQ(r.image.size(), QSize(900, 500)) << c.name;
    ExpectColours(r.image, c.colours, c.name);
    suitetest::SaveScreenshot(c.name, r.image);
  }
}

TEST(ChartRender, TheFullChartWithTitlesMarksTradesPanesAndTheCrossHair) {
  suitetest::TempDir dir;
  const Rendered r = Render(
      dir, "kline_full",
      {"--bars", SAMPLE_BARS, "--period", "300", "--indicator", Module("MAGroup.so"), "--indicator",
       Module("NineTurn.so"), "--volume", "1", "--indicator", SAMPLE_TRADE_MODULE "@2", "--indicator",
       Module("TRIX.so") + "@3", "--size", "1400x800", "--cross", "700,230"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ASSERT_EQ(r.image.size(), QSize(1400, 800));
  // The trade arrows' red, the nine-turn count's green and magenta.
  ExpectColours(r.image, {qRgb(220, 30, 30), qRgb(0, 255, 0), qRgb(255, 0, 255)}, "marks");
  // The data window of the same chart, painted in process.
  chartrender::Options options;
  options.bars = {SAMPLE_BARS};
  options.period = 300;
  std::string error;
  // The specs pass through ParseIndicatorSpec, so modules and windows come out as they do on the
  // command line. The rectangles read from this job are used below to judge pixels of the picture
  // the program painted, which holds only while both charts are given the same options.
  for (const std::string& spec : {Module("MAGroup.so"), Module("NineTurn.so"), std::string(SAMPLE_TRADE_MODULE "@2"),
                                  Module("TRIX.so") + "@3"}) {
    chartrender::IndicatorSpec indicator;
    ASSERT_TRUE(chartrender::ParseIndicatorSpec(spec, indicator, error)) << error;
    options.indicators.push_back(indicator);
  }
  options.volumeWindow = 1;
  options.width = 1400;
  options.height = 800;
  options.cross = gdi::POINT{700, 230};
  chartrender::Job job;
  ASSERT_EQ(job.Load(options, error), 0) << error;
  job.Paint();
  // Read after Paint, which lays the chart out. The cross-hair at (700, 230) is what brings the
  // data window up.
  const gdi::RECT box = job.graph().m_rcDataWindow;
  const gdi::RECT main = job.graph().m_rcMain;
  // Inside the main window, left of the cursor, under the title row.
  EXPECT_GT(box.left, main.left);
  // The right edge of a rectangle is exclusive, so a box that ends before 700 leaves the column of
  // the vertical cross-hair line free and the column check below needs no exception for it.
  EXPECT_LT(box.right, 700);
  EXPECT_GT(box.top, main.top);

  // The cross-hair (white) runs through every window, over titles, bars and curves, under the data window.
  for (int y = 60; y <= 740; ++y) EXPECT_EQ(r.image.pixel(700, y) & 0xFFFFFF, kTick & 0xFFFFFF) << "y " << y;
  for (int x = 80; x <= 1300; ++x) {
    // The data window is painted over the horizontal line, so the columns it covers are left out.
    // Left is inclusive and right exclusive, as in the rectangle itself.
    if (x >= box.left && x < box.right) continue;
    EXPECT_EQ(r.image.pixel(x, 230) & 0xFFFFFF, kTick & 0xFFFFFF) << "x " << x;
  }
  // The value axis right of the main window keeps its labels: nothing of the data window is there.
  for (int y = main.top + 1; y < main.bottom; ++y) {
    for (int x = main.right + 1; x < 1400; ++x) {
      // Row 230 is excepted because the cross-hair is shown at that height. White elsewhere to the
      // right of the main window would be taken for text of the data window spilling over the
      // axis.
      if ((r.image.pixel(x, y) & 0xFFFFFF) == (kTick & 0xFFFFFF) && y != 230) {
        ADD_FAILURE() << "a white pixel on the value axis at " << x << "," << y;
        // Ends the outer loop together with the break, so a spill of many pixels is reported once,
        // with its first position.
        y = main.bottom;
        break;
      }
    }
  }
  suitetest::SaveScreenshot("kline_full", r.image);
}

TEST(ChartRender, AnUpsideDownChartShowsItsFallingBarsRising) {
  // The sample bars fall from left to right: upright the oldest shown bars
  // lie in the top half of the main window, upside down in the bottom half.
  const auto candlesInTopHalf = [](bool invert) {
    chartrender::Options options;
    options.bars = {SAMPLE_BARS};
    options.period = 300;
    options.invert = invert;
    options.width = 900;
    options.height = 500;
    chartrender::Job job;
    std::string error;
    // EXPECT is needed in this lambda: ASSERT leaves by a plain return, which does not compile in
    // a function that returns a value.
    EXPECT_EQ(job.Load(options, error), 0) << error;
    const QImage image = job.Paint();
    const gdi::RECT main = job.graph().m_rcMain;
    int top = 0, bottom = 0;
    // Looks at the left quarter of the main window, where the oldest visible bars stand. The first
    // and last row are skipped, which keeps the window's edge lines out of the count.
    for (int x = main.left; x < main.left + main.Width() / 4; ++x) {
      for (int y = main.top + 1; y < main.bottom - 1; ++y) {
        const QRgb c = image.pixel(x, y) & 0xFFFFFF;
        if (c != (kRising & 0xFFFFFF) && c != (kFalling & 0xFFFFFF)) continue;
        // The conditional picks which of the two counters is incremented, split at the vertical
        // middle of the main window.
        ++(y < (main.top + main.bottom) / 2 ? top : bottom);
      }
    }
    // Without candle pixels both counts are 0 and top > bottom is false, which would satisfy the
    // upside-down check with nothing drawn. This keeps that case from passing.
    EXPECT_GT(top + bottom, 0);
    return top > bottom;
  };
  EXPECT_TRUE(candlesInTopHalf(false));
  EXPECT_FALSE(candlesInTopHalf(true));
}

TEST(ChartRender, BarRecordFilesAreReadAndAppendedInOrder) {
  suitetest::TempDir dir;
  std::vector<TickValue> bars;
  std::string error;
  ASSERT_TRUE(chartrender::ReadBarFile(SAMPLE_BARS, bars, error)) << error;
  // Splits the sample after 200 bars, so that the two files join without overlap when given in
  // this order. The sample must hold at least 200 bars for the iterators to stay in range.
  const std::vector<TickValue> first(bars.begin(), bars.begin() + 200);
  const std::vector<TickValue> rest(bars.begin() + 200, bars.end());
  ASSERT_TRUE(Kline_WriteBarFile(dir.path() + "/first.dat", first));
  ASSERT_TRUE(Kline_WriteBarFile(dir.path() + "/rest.dat", rest));
  std::vector<TickValue> read;
  // Reads records back with the function that read the text sample above, so ReadBarFile has to
  // tell the two forms apart by itself.
  ASSERT_TRUE(chartrender::ReadBarFile(dir.path() + "/rest.dat", read, error)) << error;
  ASSERT_EQ(read.size(), rest.size());
  EXPECT_EQ(read.back().close, bars.back().close);

  const Rendered both =
      Render(dir, "records", {"--bars", dir.path() + "/first.dat", "--bars", dir.path() + "/rest.dat"});
  EXPECT_EQ(both.run.status, 0) << both.run.err;
  EXPECT_FALSE(both.image.isNull());
  // The other way round the second file starts before the first ends.
  const Rendered swapped =
      Render(dir, "swapped", {"--bars", dir.path() + "/rest.dat", "--bars", dir.path() + "/first.dat"});
  // The refusal names first.dat, the second file on the command line, since that is the one that
  // goes back in time.
  EXPECT_EQ(swapped.run.status, chartrender::kExitBadFile);
  EXPECT_NE(swapped.run.err.find("first.dat"), std::string::npos) << swapped.run.err;
  EXPECT_TRUE(swapped.image.isNull());
}

TEST(ChartRender, BadInputEndsWithOneErrorLineAndNoPicture) {
  suitetest::TempDir dir;
  // The stream is a temporary destroyed at the end of its statement, so the file is flushed and
  // closed before its path is handed out and the program opens it.
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() + "/" + name, std::ios::binary) << bytes;
    return dir.path() + "/" + name;
  };
  const std::string badCsv = write("bad.csv", "time,open,high,low,close\n2024-03-04 09:00:00,1,2,1,2\nnot a bar\n");
  // Bar records are 120 bytes, so 121 bytes are one record and one byte over: the size is no
  // multiple of the record size.
  const std::string shortRecords = write("short.dat", std::string(121, '\0'));
  const std::string notModule = write("fake.so", "this is no library");
  // The file exists and is well-formed ini text, but its one section is named Other. It is refused
  // with the bad-file status like a missing file, not silently replaced by the built-in colours.
  const std::string noScheme = write("scheme.ini", "[Other]\nm_bk=1\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string named;  // the error line names this
  };
  // The statuses part along where the error is found: 2 for an option whose value is malformed or
  // out of range, 3 for an input file or a code the data has no sessions or quotes for, 4 for a
  // module the loader refuses. MAGroup.so@9 gives 2 although the module exists, because the window
  // number is checked while the options are parsed.
  const Case cases[] = {
      {{"--bars", dir.path() + "/missing.csv"}, chartrender::kExitBadFile, "missing.csv"},
      {{"--bars", badCsv}, chartrender::kExitBadFile, "bad.csv:3:"},
      {{"--bars", shortRecords}, chartrender::kExitBadFile, "short.dat"},
      {{"--bars", SAMPLE_BARS, "--indicator", notModule}, chartrender::kExitBadModule, "fake.so:"},
      {{"--bars", SAMPLE_BARS, "--indicator", Module("MAGroup.so") + "@9"}, 2, "@9"},
      {{"--bars", SAMPLE_BARS, "--volume", "9"}, 2, "--volume"},
      {{"--bars", SAMPLE_BARS, "--size", "0x300"}, 2, "0x300"},
      {{"--bars", SAMPLE_BARS, "--size", "wide"}, 2, "wide"},
      {{"--bars", SAMPLE_BARS, "--type", "4"}, 2, "--type"},
      {{"--bars", SAMPLE_BARS, "--cross", "700"}, 2, "700"},
      {{"--bars", SAMPLE_BARS, "--cross", "-1,5"}, 2, "-1,5"},
      {{"--bars", SAMPLE_BARS, "--scheme", dir.path() + "/none.ini"}, chartrender::kExitBadFile, "none.ini"},
      {{"--bars", SAMPLE_BARS, "--scheme", noScheme}, chartrender::kExitBadFile, "scheme.ini"},
      {{"--bars", SAMPLE_BARS, "--days", "0"}, 2, "--days"},
      {{"--bars", SAMPLE_BARS, "--type", "1", "--code", "zz9999"}, chartrender::kExitBadFile, "zz9999"},
      {{"--bars", SAMPLE_BARS, "--ticks", dir.path() + "/none.csv"}, chartrender::kExitBadFile, "none.csv"},
      {{"--bars", SAMPLE_BARS, "--ticks", badCsv}, chartrender::kExitBadFile, "bad.csv"},
      {{"--bars", SAMPLE_BARS, "--code", "zz9999", "--ticks", SampleTicks()}, chartrender::kExitBadFile,
       "no quotes of zz9999"},
  };
  for (const Case& c : cases) {
    // All cases share one output name, so a picture wrongly written by one case would also be
    // found by those after it; the first failure in the list is the one to look at.
    const Rendered r = Render(dir, "refused", c.args);
    EXPECT_EQ(r.run.status, c.status) << c.named << ": " << r.run.err;
    const std::string firstLine = r.run.err.substr(0, r.run.err.find('\n'));
    // rfind with position 0 can match only at the very start, so this checks that the line begins
    // with the program's name.
    EXPECT_EQ(firstLine.rfind("chart_render: ", 0), 0u) << r.run.err;
    EXPECT_NE(firstLine.find(c.named), std::string::npos) << r.run.err;
    // Misuse adds the pointer to --help; any other error is the one line.
    if (c.status != 2) {
      // Comparing the whole error text with its first line and one newline rules out a second
      // line.
      EXPECT_EQ(r.run.err, firstLine + "\n");
    }
    EXPECT_TRUE(r.image.isNull()) << c.named;
    EXPECT_TRUE(r.run.out.empty());
  }
}

TEST(ChartRender, IndicatorOptionsNameTheModuleItsWindowAndItsName) {
  // The expected module, window and name count only where ok is true; for a refused text the test
  // asks for false and a non-empty error.
  struct Case {
    std::string text;
    bool ok;
    std::string module;
    unsigned window;
    std::string name;
  };
  // The text after the first '=' is the name, taken as it stands, and a window is looked for in
  // front of it. So "a@b/MAGroup.so=x@1" has window 0 and the name "x@1". An '@' or '=' with
  // nothing behind it, a missing module, window 9 and a name of 50 characters are refused.
  const Case cases[] = {
      {"lib/MAGroup.so", true, "lib/MAGroup.so", 0, ""},
      {"lib/MAGroup.so@2", true, "lib/MAGroup.so", 2, ""},
      {"lib/MAGroup.so@8=均线组", true, "lib/MAGroup.so", 8, "均线组"},
      {"a@b/MAGroup.so=x@1", true, "a@b/MAGroup.so", 0, "x@1"},  // '@' in a folder name; '@' in the name
      {"lib/MAGroup.so@9", false, "", 0, ""},
      {"lib/MAGroup.so@", false, "", 0, ""},
      {"lib/MAGroup.so=", false, "", 0, ""},
      {"@3", false, "", 0, ""},
      {"lib/MAGroup.so=" + std::string(50, 'n'), false, "", 0, ""},
  };
  for (const Case& c : cases) {
    chartrender::IndicatorSpec spec;
    std::string error;
    ASSERT_EQ(chartrender::ParseIndicatorSpec(c.text, spec, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(spec.module, c.module);
    EXPECT_EQ(spec.window, c.window);
    EXPECT_EQ(spec.name, c.name);
  }
}

TEST(ChartRender, OneItemOfEveryDrawingToolAndSignalOverTheVisibleBars) {
  suitetest::TempDir dir;
  const std::vector<std::string> args = {"--bars", SAMPLE_BARS, "--period", "300", "--size", "1200x700"};
  std::vector<std::string> withTools = args;
  withTools.insert(withTools.end(), {"--tools", "all"});
  const Rendered tools = Render(dir, "tools", withTools);
  ASSERT_EQ(tools.run.status, 0) << tools.run.err;
  ASSERT_EQ(tools.image.size(), QSize(1200, 700));
  // The same chart without tools is the reference: if the items were not painted, the two pictures
  // would be equal and the comparison below would fail.
  const Rendered plain = Render(dir, "plain", args);
  ASSERT_EQ(plain.run.status, 0) << plain.run.err;
  EXPECT_NE(tools.image, plain.image);
  suitetest::SaveScreenshot("tools", tools.image);

  // The same in process: every item lies on the visible bars and was drawn
  // (its screen points, outlines and label box written by the paint).
  chartrender::Options options;
  options.bars = {SAMPLE_BARS};
  options.period = 300;
  std::string error;
  ASSERT_TRUE(chartrender::ParseToolList("all", options.tools, error)) << error;
  chartrender::Job job;
  ASSERT_EQ(job.Load(options, error), 0) << error;
  job.Paint();
  // The items are made by the first Paint, so the set is read after it. It is a reference into the
  // job, which has to outlive it.
  const ToolDataSet& set = job.toolData();
  const gdi::RECT main = job.graph().m_rcMain;
  // Here the right and bottom edges count as inside, unlike in the pixel checks of the other
  // tests: an item's point may lie on the border of the main window.
  const auto inside = [&](gdi::POINT p) {
    return main.left <= p.x && p.x <= main.right && main.top <= p.y && p.y <= main.bottom;
  };
  // Multisets keep duplicates, so an item laid out twice fails the comparison just as a missing
  // one does.
  std::multiset<int> signalKinds, three, two, one;
  for (const ToolSignalItem& s : set.arrySignal) {
    signalKinds.insert(s.kind);
    for (const gdi::POINT& p : s.polygon) EXPECT_TRUE(inside(p)) << "signal " << s.kind;
  }
  for (const ToolThreePointItem& item : set.arryTra) {
    three.insert(item.kind);
    for (const gdi::POINT& p : item.screen) EXPECT_TRUE(inside(p)) << "three-point kind " << item.kind;
  }
  for (const ToolTwoPointItem& item : set.arryLine) {
    two.insert(item.kind);
    for (const gdi::POINT& p : item.screen) EXPECT_TRUE(inside(p)) << "two-point kind " << item.kind;
  }
  for (const ToolPointItem& item : set.arryPoint) {
    one.insert(item.kind);
    EXPECT_TRUE(inside(item.ptAnchor)) << "one-point kind " << item.kind;
  }
  EXPECT_EQ(signalKinds, (std::multiset<int>{100, 101, 102, 103, 104, 105}));
  // The tools 1 to 20 are spread over three item lists with kinds numbered anew in each: 3
  // three-point, 14 two-point and 3 one-point kinds make 20. Kind 1 is absent among the two-point
  // items.
  EXPECT_EQ(three, (std::multiset<int>{0, 1, 2}));
  EXPECT_EQ(two, (std::multiset<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(one, (std::multiset<int>{0, 1, 2}));
  for (const ToolPointItem& item : set.arryPoint) {
    if (item.kind != kPointTextLabel) continue;
    EXPECT_NE(item.text.find('\n'), std::string::npos);
    EXPECT_NE(item.style.border, 0);
    EXPECT_GT(item.box.time, 0);  // placed on a bar
    EXPECT_GT(item.boxSize.cy, 0);
  }

  // Drawn items show on the K-line chart only.
  std::vector<std::string> minute = withTools;
  minute.insert(minute.end(), {"--type", "1"});
  const Rendered refused = Render(dir, "refused", minute);
  EXPECT_EQ(refused.run.status, 2);
  EXPECT_NE(refused.run.err.find("--tools"), std::string::npos) << refused.run.err;
  EXPECT_TRUE(refused.image.isNull());
}

TEST(ChartRender, OnAWideScreenDrawnItemsStayInTheMainWindow) {
  // 2600 pixels wide (beyond the 2000 a fixed band once covered): the ray, the Gann fan and the
  // speed lines run to the main window's right edge and no further, over neither the value axis
  // nor the volume pane.
  suitetest::TempDir dir;
  const std::vector<std::string> args = {"--bars", SAMPLE_BARS, "--code", "rb2505", "--period", "300", "--volume",
                                         "1", "--tools", "all", "--size", "2600x1300"};
  // The program paints the picture and an in-process job supplies the window rectangle for it. The
  // two option sets must stay alike, or pixels would be judged against the layout of another
  // chart.
  const Rendered wide = Render(dir, "tools_wide", args);
  ASSERT_EQ(wide.run.status, 0) << wide.run.err;
  ASSERT_EQ(wide.image.size(), QSize(2600, 1300));
  suitetest::SaveScreenshot("tools_wide", wide.image);

  // The windows of the same chart, laid out in process.
  chartrender::Options options;
  options.bars = {SAMPLE_BARS};
  options.code = "rb2505";
  options.period = 300;
  options.volumeWindow = 1;
  options.width = 2600;
  options.height = 1300;
  std::string error;
  ASSERT_TRUE(chartrender::ParseToolList("all", options.tools, error)) << error;
  chartrender::Job job;
  ASSERT_EQ(job.Load(options, error), 0) << error;
  job.Paint();
  const gdi::RECT main = job.graph().m_rcMain;
  // A precondition of the test: if the main window ended before column 2000, the picture would not
  // reach the width this test is about.
  ASSERT_GT(main.right, 2000);
  // Colours only drawn items have: 射线, 甘氏线, 阻速线, 百分比线, 波浪尺.
  for (const QRgb colour : {qRgb(173, 255, 47), qRgb(255, 105, 180), qRgb(186, 85, 211), qRgb(0, 191, 255),
                            qRgb(50, 205, 50)}) {
    int inside = 0, outside = 0;
    for (int y = 0; y < wide.image.height(); ++y) {
      for (int x = 0; x < wide.image.width(); ++x) {
        if ((wide.image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) continue;
        // A pixel is inside up to but not including right and bottom, so one on the first column
        // of the value axis already counts as outside.
        const bool in = x >= main.left && x < main.right && y >= main.top && y < main.bottom;
        (in ? inside : outside) += 1;
      }
    }
    // Shows that the colour occurs in the picture at all; without it a changed tool colour would
    // make the zero count outside meaningless.
    EXPECT_GT(inside, 0) << std::hex << colour;
    EXPECT_EQ(outside, 0) << std::hex << colour;
  }
}

TEST(ChartRender, AListedContractShowsItsNameExchangeDecimalsAndTickFromTheInstallation) {
  suitetest::TempInstallDir install;
  // A small installation of its own with two listed contracts, so the expected names and ticks do
  // not depend on the built suite's list.
  install.write("config/InstrumentConfigSim.json",
                "rb2505,SHFE,螺纹钢2505,rb,10,1,20240509,20240516,20250515,20250516,20250520,0.12,0.12,0\n"
                "IF2503,CFFEX,沪深3002503,IF,300,0.2,20240311,20240318,20250314,20250315,20250319,0.12,0.12,0\n");
  // Bars with a half point in their prices: guessed from them, one decimal and a tick of 0.1.
  install.write("bars.csv",
                "time,open,high,low,close,volume,openinterest\n"
                "2025-03-03 09:00:00,3500.5,3506,3500,3504,352,19990\n"
                "2025-03-03 09:05:00,3504,3506,3497,3500,168,19986\n");
  struct Case {
    std::string code;
    std::string exchange;
    int decimals;
    double tick;
    std::string name;  // the title's contract name
  };
  // For listed contracts the list wins over the prices: rb2505 has a tick of 1 and so 0 decimals
  // although a bar opens at 3500.5, and IF2503 has a tick of 0.2 and so 1 decimal. zz2505 is not
  // listed: the decimals and tick are guessed from the bars, the exchange shows as "--" and the
  // code stands in for the name.
  const Case cases[] = {{"rb2505", "上期所", 0, 1, "螺纹钢2505"},
                        {"IF2503", "中金所", 1, 0.2, "沪深3002503"},
                        {"zz2505", "--", 1, 0.1, "zz2505"}};
  for (const Case& c : cases) {
    chartrender::Options options;
    options.bars = {install / "bars.csv"};
    options.code = c.code;
    chartrender::Job job;
    std::string error;
    ASSERT_EQ(job.Load(options, error), 0) << error;
    const ChartInstrument& instr = job.graph().m_instr;
    EXPECT_EQ(instr.marketName, c.exchange) << c.code;
    EXPECT_EQ(instr.nDot, c.decimals) << c.code;
    EXPECT_DOUBLE_EQ(instr.unitChange, c.tick) << c.code;
    EXPECT_EQ(instr.contractName, c.name) << c.code;
  }
  g_pInstrumentClass->Clear();  // the next test reads its own installation's list
}

TEST(ChartRender, ToolListsNameToolsAndSignalKinds) {
  struct Case {
    std::string text;
    std::vector<int> tools;  // empty: refused
  };
  // The expected result of "all", in order: the tools 1 to 20, then the signal kinds 100 to 105,
  // 26 numbers together.
  std::vector<int> all;
  for (int tool = 1; tool <= 20; ++tool) all.push_back(tool);
  for (int kind = 100; kind <= 105; ++kind) all.push_back(kind);
  // Numbers come back in the order written ("20,1,105"), not sorted. Refused are the neighbours of
  // both ranges (0, 21, 99, 106), empty parts, a sign, leading zeros, a blank before a comma and
  // "ALL", since the word is matched with its case.
  const Case cases[] = {
      {"all", all},  {"1", {1}},   {"20,1,105", {20, 1, 105}}, {"100", {100}},
      {"0", {}},     {"21", {}},   {"99", {}},                 {"106", {}},
      {"1,,2", {}},  {"1,", {}},   {"", {}},                   {"ALL", {}},
      {"+1", {}},    {"0001", {}}, {"1 ,2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int> tools;
    std::string error;
    // An empty expected list stands for a refusal, so the wanted return value follows from it and
    // needs no field of its own.
    EXPECT_EQ(chartrender::ParseToolList(c.text, tools, error), !c.tools.empty());
    if (c.tools.empty()) {
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    } else {
      EXPECT_EQ(tools, c.tools);
    }
  }
}
