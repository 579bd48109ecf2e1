// Baseline timings of the kernel's intersections and PseudoAngle functions.
// Inputs cycle through a small table so that every branch that matters is run.

#include "core/geometry/Geometry.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

using namespace korvo;

// Eight coordinates, passed in this order to IntersectLineLine as two segments: (a, b) to (c, d)
// and (e, f) to (g, h).
struct Quad {
  double a, b, c, d, e, f, g, h;
};

// The fourth pair is a vertical segment at x = 0.5 and a horizontal one at y = 3, crossing at
// (0.5, 3); the first pair are the diagonals of a 10 by 10 square, crossing at (5, 5).
constexpr std::array<Quad, 4> kLinePairs = {{
    {0, 0, 10, 10, 0, 10, 10, 0},
    {0, 0, 1000, 0, 0, 1, 1000, 1.00001},  // parallel
    {-3, 2, 7, 4, 1, -5, 2, 9},
    {0.5, 0.5, 0.5, 8, -2, 3, 6, 3},
}};

void BM_IntersectLineLine(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask 3 cycles 0, 1, 2, 3, 0, and so on without a branch, which only works because the
    // table has exactly four rows.
    const Quad& q = kLinePairs[i++ & 3];
    double x = 0, y = 0;
    benchmark::DoNotOptimize(IntersectLineLine(q.a, q.b, q.c, q.d, q.e, q.f, q.g, q.h, x, y));
    // Keeps the written intersection live, so the call cannot be dropped as unused.
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_IntersectLineLine);

void BM_IntersectLineCircle(benchmark::State& state) {
  // A horizontal segment from x = -5 to 5 against the unit circle at the origin; y = 0 meets it at
  // x = -1 and x = 1.
  constexpr std::array<double, 4> kLineY = {0.0, 0.7, 1.00001, 1.5};  // two, two, touch, none
  std::size_t i = 0;
  for (auto _ : state) {
    const double y = kLineY[i++ & 3];
    double xa = 0, ya = 0, xb = 0, yb = 0;
    benchmark::DoNotOptimize(IntersectLineCircle(-5, y, 5, y, 0, 0, 1, xa, ya, xb, yb));
    benchmark::DoNotOptimize(xa);
  }
}
BENCHMARK(BM_IntersectLineCircle);

void BM_IntersectCircleCircle(benchmark::State& state) {
  // The second circle is centred at (x, 0.1); for x = 1 its centre lies about 1.005 from the
  // origin, within the sum of the radii, 2.
  constexpr std::array<double, 4> kSecondX = {1.0, 2.0, 3.0, 0.5};  // two, touch, apart, nested
  std::size_t i = 0;
  for (auto _ : state) {
    const double x = kSecondX[i++ & 3];
    // Only the nested case gets radius 3: its centre lies about 0.51 from the origin, less than 3
    // - 1 = 2, so the unit circle lies wholly inside.
    const double r2 = x == 0.5 ? 3.0 : 1.0;
    double xa = 0, ya = 0, xb = 0, yb = 0;
    benchmark::DoNotOptimize(IntersectCircleCircle(0, 0, 1, x, 0.1, r2, xa, ya, xb, yb));
    benchmark::DoNotOptimize(xa);
  }
}
BENCHMARK(BM_IntersectCircleCircle);

void BM_DirectionToPseudoAngle(benchmark::State& state) {
  // Sixteen unit directions at 0.1 + 0.4k radians, from 0.1 to 6.1, so all four quadrants are
  // visited.
  std::array<double, 16> dx{}, dy{};
  for (std::size_t k = 0; k < dx.size(); ++k) {
    dx[k] = std::cos(0.4 * k + 0.1);
    dy[k] = std::sin(0.4 * k + 0.1);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & 15;
    benchmark::DoNotOptimize(DirectionToPseudoAngle(0, 0, dx[k], dy[k]));
  }
}
BENCHMARK(BM_DirectionToPseudoAngle);

void BM_PointOnCircleAt(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // p takes the sixteen values 0, 0.25, and so on up to 3.75, in turn.
    const double p = 0.25 * static_cast<double>(i++ & 15);
    double x = 0, y = 0;
    PointOnCircleAt(1, 2, 3, p, x, y);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_PointOnCircleAt);

}  // namespace
