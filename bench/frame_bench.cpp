// Cost of one frame of a busy scene at 1280x720: the DrawList built from scratch and submitted
// to SDL's software renderer offscreen (what headless runs and screenshots use), and the build
// alone. The scene is a stand-in for a crowded map: a gradient sky, roads, pads with shop
// shapes, walkers with outlines, interface panels and about fifty labels.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/runtime/log.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"

namespace qm {
namespace {

// Generates one fixed scene in pixel coordinates of this frame size, then times turning it into a
// DrawList, with and without presenting the result. MakeBusyScene runs before each timed loop, so
// only BuildFrame and, in BM_BusyFrame, Present are measured. Both benchmarks build the same
// content, so the difference between their times is roughly the cost of presenting. main must
// create the Video and set g_video before the benchmarks run.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Fixed pseudo-random numbers, so every run draws the same scene.
class Numbers {
 public:
  float Next(float lo, float hi) {
    // A linear congruential step that relies on unsigned wraparound. The top 24 bits divided by
    // 2^24 give a fraction from 0 to just under 1, which a float holds exactly; a fraction of 0.5
    // between -80 and 80 yields 0.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
  }

 private:
  uint64_t state_ = 0x5eedu;
};

// Pads and walkers are centre points, panels are x, y, width and height, and each label pairs its
// text position with its text.
struct BusyScene {
  std::vector<std::vector<Vec2>> roads;
  std::vector<Vec2> pads;
  std::vector<Vec2> walkers;
  std::vector<Rect> panels;
  std::vector<std::pair<Vec2, std::string>> labels;
};

// All values come from one number sequence, and braced initialisers evaluate left to right, so x
// is drawn before y. Adding, removing or reordering a Next call changes everything generated after
// it, and timings are then no longer comparable.
BusyScene MakeBusyScene() {
  Numbers n;
  BusyScene scene;
  for (int r = 0; r < 40; ++r) {
    std::vector<Vec2> road;
    Vec2 p{n.Next(0.0f, kWidth), n.Next(0.0f, kHeight)};
    // A random walk of 10 points, hence 9 segments. It is not clamped, so a road may leave the
    // frame.
    for (int i = 0; i < 10; ++i) {
      road.push_back(p);
      p = p + Vec2{n.Next(-80.0f, 80.0f), n.Next(-60.0f, 60.0f)};
    }
    scene.roads.push_back(std::move(road));
  }
  for (int i = 0; i < 150; ++i) scene.pads.push_back({n.Next(20.0f, kWidth - 20.0f), n.Next(20.0f, kHeight - 20.0f)});
  for (int i = 0; i < 200; ++i) scene.walkers.push_back({n.Next(0.0f, kWidth), n.Next(0.0f, kHeight)});
  for (int i = 0; i < 30; ++i) {
    // The ranges are reduced by the panel's own 200 by 80 size, which keeps it inside the frame.
    scene.panels.push_back({n.Next(0.0f, kWidth - 200.0f), n.Next(0.0f, kHeight - 80.0f), 200.0f, 80.0f});
  }
  for (int i = 0; i < 50; ++i) {
    // Even labels read like "Shop 0" and odd ones like "$137", up to "$6713" for i = 49.
    scene.labels.push_back({{n.Next(0.0f, kWidth - 100.0f), n.Next(0.0f, kHeight - 30.0f)},
                            (i % 2 == 0 ? "Shop " : "$") + std::to_string(i * 137)});
  }
  return scene;
}

void BuildFrame(const BusyScene& scene, DrawList& list) {
  // The same list is reused for each iteration; without clearing it, every frame would add to the
  // previous one's geometry.
  list.Clear();
  list.FillRect(
      {0.0f, 0.0f, kWidth, kHeight},
      LinearGradient{{0.0f, 0.0f}, {0.0f, kHeight}, {0.10f, 0.12f, 0.20f, 1.0f}, {0.20f, 0.16f, 0.30f, 1.0f}});
  for (const auto& road : scene.roads) {
    // Each road is stroked twice along the same points, a wide surface first and then the narrow
    // centre line over it.
    list.StrokePolyline(road, 14.0f, {0.32f, 0.34f, 0.40f, 1.0f});
    list.StrokePolyline(road, 2.0f, {0.85f, 0.80f, 0.55f, 0.8f});
  }
  for (size_t i = 0; i < scene.pads.size(); ++i) {
    const Vec2 p = scene.pads[i];
    list.FillRoundedRect({p.x - 18.0f, p.y - 18.0f, 36.0f, 36.0f}, 8.0f, Color{0.25f, 0.28f, 0.33f, 1.0f});
    list.StrokeRoundedRect({p.x - 18.0f, p.y - 18.0f, 36.0f, 36.0f}, 8.0f, 2.0f, {0.9f, 0.9f, 0.9f, 0.6f});
    // Cycles circle, triangle and pie, so the 150 pads carry 50 of each shape.
    if (i % 3 == 0) {
      list.FillCircle(p, 10.0f, Color{0.95f, 0.55f, 0.30f, 1.0f});
    } else if (i % 3 == 1) {
      const std::array<Vec2, 3> triangle{{{p.x, p.y - 11.0f}, {p.x + 10.0f, p.y + 8.0f}, {p.x - 10.0f, p.y + 8.0f}}};
      list.FillConvex(triangle, Color{0.40f, 0.75f, 0.95f, 1.0f});
    } else {
      list.FillPie(p, 11.0f, 30.0f, 300.0f, {0.60f, 0.90f, 0.45f, 1.0f});
    }
  }
  for (const Vec2 w : scene.walkers) {
    list.FillCircle(w, 4.0f, {0.95f, 0.95f, 0.95f, 1.0f});
    list.StrokeCircle(w, 5.0f, 1.5f, {0.95f, 0.80f, 0.20f, 1.0f});
  }
  for (const Rect& panel : scene.panels) {
    list.FillRoundedRect(
        panel, 12.0f,
        LinearGradient{panel.min(), panel.max(), {0.15f, 0.17f, 0.22f, 0.9f}, {0.25f, 0.27f, 0.35f, 0.9f}});
  }
  TextStyle style;
  style.size = 18.0f;
  for (size_t i = 0; i < scene.labels.size(); ++i) {
    // Every fifth label is bold, 10 of the 50. Alignment follows the same parity as the text, so
    // "Shop" labels are left-aligned and "$" labels centred.
    style.bold = i % 5 == 0;
    style.align = i % 2 == 0 ? TextAlign::Left : TextAlign::Center;
    list.Text(scene.labels[i].first, scene.labels[i].second, style);
  }
}

// Not owned: it points at main's local Video and is set only while the benchmarks run.
Video* g_video = nullptr;

// Reads the list as the last iteration left it, which stands for every frame because each is built
// from the same scene. Three indices make one triangle.
void Counters(benchmark::State& state, const DrawList& list) {
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["vertices"] = static_cast<double>(list.vertices().size());
  state.counters["triangles"] = static_cast<double>(list.indices().size() / 3);
  state.counters["texts"] = static_cast<double>(list.textRuns().size());
}

void BM_BusyFrame(benchmark::State& state) {
  const BusyScene scene = MakeBusyScene();
  DrawList list;
  const Color clear{0.08f, 0.09f, 0.12f, 1.0f};
  for (auto _ : state) {
    BuildFrame(scene, list);
    g_video->Present(list, clear);
  }
  Counters(state, list);
}
// Rates and times use the wall clock, so waiting or work on other threads during Present counts
// too.
BENCHMARK(BM_BusyFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BusyFrame_Build(benchmark::State& state) {
  const BusyScene scene = MakeBusyScene();
  DrawList list;
  for (auto _ : state) {
    BuildFrame(scene, list);
    // Keeps the compiler from discarding the build, whose result is otherwise not used inside the
    // loop.
    benchmark::DoNotOptimize(list.vertices().data());
  }
  Counters(state, list);
}
BENCHMARK(BM_BusyFrame_Build)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  qm::DebugHelper::SetDevelopmentBuild(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    // No window: SDL's dummy drivers and the software renderer into a picture.
    qm::SdlContext sdl(qm::SdlOptions{.headless = true});
    qm::VideoOptions options;
    options.width = qm::kWidth;
    options.height = qm::kHeight;
    options.offscreen = true;
    // Declared after the SDL context, so it is destroyed first at the end of the block, while SDL
    // is still up.
    qm::Video video(options);
    // BM_BusyFrame dereferences this without a check, so it must be set before the run; it is
    // cleared before the Video goes away.
    qm::g_video = &video;
    benchmark::RunSpecifiedBenchmarks();
    qm::g_video = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
