// A full repaint of the skin's title bar (background, icon, frame, shadow, caption, buttons)
// 480 pixels wide onto an in-memory pixel canvas, for each of the six styles.
#include <benchmark/benchmark.h>

#include "platform/sim/ImageCanvas.h"
#include "skin/ErrorLog.h"
#include "skin/Layout.h"
#include "skin/State.h"
#include "skin/ThemeColors.h"
#include "skin/TitleBar.h"
#include "support/NoFileProcess.h"
#include "support/NullDesktop.h"

using namespace varnok;
using namespace varnok::skin;

namespace {

void BM_TitleBarRepaint(benchmark::State& bench) {
  constexpr int kWidth = 480, kHeight = 360;
  sim::ImageCanvas image(kWidth, kHeight);
  fakes::NullDesktop desktop;
  fakes::NoFileProcess process;
  ErrorLog log{desktop, process};
  Surface surface{image, log, kWidth, kHeight, RGB(236, 233, 216)};
  State s;
  s.Style = static_cast<int32_t>(bench.range(0));
  s.m_lngTitleDark = RGB(19, 97, 156);
  s.m_lngTitleLight = RGB(221, 236, 254);
  TitleBarHeightSetup(s, 13);
  CaptionBtnVisibilitySetup(s);
  CaptionBtnSetup(s, kWidth);
  TitleBarPaint paint;
  for (auto _ : bench) {
    DrawTitleBarInitial(s, paint, surface, 0);
    DrawTitleBar(s, paint, surface, "USB device list");
    benchmark::DoNotOptimize(image.Pixels().data());
  }
}
BENCHMARK(BM_TitleBarRepaint)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
