// Every drawn item of chart_render's "--tools all" stays inside the main
// window, and every volume column inside its pane, at small, wide and 8K
// sizes: read from a recording canvas (the clip each primitive is drawn
// under, and the bands blanked around the main window).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/recording_canvas.h"
#include "render_job.h"

namespace {

bool Inside(const gdi::RECT& inner, const gdi::RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Text(const gdi::RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The primitives drawn from the start of one paint step to the start of another.
struct StepSpan {
  std::size_t from = 0;
  std::size_t to = 0;
};

}  // namespace

TEST(ChartClip, EveryToolAndVolumeColumnStaysInsideItsPaneAtAnySize) {
  const struct {
    int width, height;
  } sizes[] = {{800, 400}, {2600, 1300}, {7680, 4320}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    chartrender::Options options;
    options.bars = {SAMPLE_BARS};
    options.period = 300;
    options.volumeWindow = 1;
    std::string error;
    ASSERT_TRUE(chartrender::ParseToolList("all", options.tools, error)) << error;
    options.width = size.width;
    options.height = size.height;
    chartrender::Job job;
    ASSERT_EQ(job.Load(options, error), 0) << error;

    gdi::RecordingCanvas dc;
    StepSpan tools, volumes, bands;
    job.graph().m_paintTrace = [&](const char* step) {
      const std::size_t n = dc.primitives().size();
      if (std::strcmp(step, "DrawToolItems") == 0) tools.from = n;
      if (std::strcmp(step, "Bands") == 0) tools.to = bands.from = n;
      if (std::strcmp(step, "DrawFrames") == 0 && bands.from > tools.from) bands.to = n;
      if (std::strcmp(step, "DrawKlineIndicators(sub)") == 0) volumes.from = n;
      if (std::strcmp(step, "DrawValueAxes(labels)") == 0) volumes.to = n;
    };
    job.Paint(dc);
    const CStockGraph& g = job.graph();
    ASSERT_EQ(g.m_arrSubRect.size(), 1u);
    const gdi::RECT main = g.m_rcMain;
    const gdi::RECT pane = g.m_arrSubRect[0];
    const auto& drawn = dc.primitives();

    // Items of every tool and signal kind were drawn, each under a clip inside the main window.
    ASSERT_EQ(job.toolData().arrySignal.size(), 6u);
    ASSERT_EQ(job.toolData().arryPoint.size() + job.toolData().arryLine.size() + job.toolData().arryTra.size(), 20u);
    ASSERT_LT(tools.from, tools.to);
    for (std::size_t i = tools.from; i < tools.to; ++i) {
      ASSERT_TRUE(drawn[i].clip.has_value()) << "primitive " << i << " " << drawn[i].text;
      EXPECT_TRUE(Inside(*drawn[i].clip, main)) << Text(*drawn[i].clip) << " outside " << Text(main);
    }
    // The volume columns under clips inside their pane.
    ASSERT_LT(volumes.from, volumes.to);
    for (std::size_t i = volumes.from; i < volumes.to; ++i) {
      ASSERT_TRUE(drawn[i].clip.has_value()) << "primitive " << i;
      EXPECT_TRUE(Inside(*drawn[i].clip, pane)) << Text(*drawn[i].clip) << " outside " << Text(pane);
    }
    // The four bands reach the picture's right and bottom edges.
    ASSERT_EQ(bands.to - bands.from, 4u);
    const std::vector<gdi::RECT> want = {{0, 0, size.width, main.top},
                                         {main.right, 0, size.width, size.height},
                                         {0, 0, main.left, size.height},
                                         {0, main.bottom, size.width, size.height}};
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(drawn[bands.from + k].op, gdi::Op::FillRect);
      EXPECT_EQ(drawn[bands.from + k].rect, want[k]) << k;
    }
  }
}
