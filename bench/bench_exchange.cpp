// Imports of the exchange files: a single-precision BMI file of 100,000
// elements (goal: under 0.3 s) and an NC program of 1,000,000 lines (goal:
// under 1 s), each into a drawing window. Exports of a full store of 320,000
// lines, circles, arcs and points as BMI (0) and double-precision BMI (1)
// (goal: under 0.3 s each).

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "files/exchange/NcProgram.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace korvo {
namespace {

constexpr int kBmiElements = 100000;
constexpr int kNcLines = 1000000;

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

std::string FilePath(const char* name) { return Folder().path().toStdString() + "/" + name; }

// A quarter each of lines, circles, arcs and points, written by the writer.
const std::string& BmiFile() {
  static std::string path;
  if (!path.empty()) return path;
  TChildForm w;
  for (int i = 0; i < kBmiElements; ++i)
    if (!bench::AppendCellFigure(&w, i)) AppendPoint(&w, false, bench::CellX(i), bench::CellY(i));
  path = FilePath("BIG.BMI");
  WriteBmi(&w, path);
  return path;
}

// Feed moves along a zigzag with an arc every tenth block.
const std::string& NcFile() {
  static std::string path;
  if (!path.empty()) return path;
  path = FilePath("BIG.NC");
  std::ofstream out(path, std::ios::binary);
  out << "%\n(ZIGZAG)\nG90 G01 F200\n";
  for (int i = 0; i < kNcLines; ++i) {
    if (i % 10 == 9)
      out << "G02 X" << (i % 1000) << ".0 Y" << (i / 1000 + 1) << ".0 R0.5\n";
    else
      out << "G01 X" << (i % 1000) << ".5 Y" << (i / 1000) << ".0\n";
  }
  return path;
}

void BM_ReadBmi(benchmark::State& state) {
  bench::StartApplication("bench_exchange");
  const std::string& path = BmiFile();
  TChildForm w;
  for (auto _ : state) {
    w.ElementCount = 0;
    ReadBmiInto(&w, path);
    benchmark::DoNotOptimize(w.ElementCount);
  }
  state.SetItemsProcessed(state.iterations() * kBmiElements);
}
BENCHMARK(BM_ReadBmi)->Unit(benchmark::kMillisecond);

void BM_ReadNcProgram(benchmark::State& state) {
  bench::StartApplication("bench_exchange");
  ElementCapacity = bench::kElements * 4;
  const std::string& path = NcFile();
  TChildForm w;
  for (auto _ : state) {
    w.ElementCount = 0;
    ReadNcProgram(&w, path);
    benchmark::DoNotOptimize(w.ElementCount);
  }
  state.SetItemsProcessed(state.iterations() * kNcLines);
}
BENCHMARK(BM_ReadNcProgram)->Unit(benchmark::kMillisecond);

void BM_WriteBmi(benchmark::State& state) {
  bench::StartApplication("bench_exchange");
  TChildForm w;
  for (int i = 0; i < bench::kElements; ++i)
    if (!bench::AppendCellFigure(&w, i)) AppendPoint(&w, false, bench::CellX(i), bench::CellY(i));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = state.range(0) == 0 ? EncodeBmi(&w) : EncodeBmiDouble(&w);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["MB"] = double(bytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * bench::kElements);
}
BENCHMARK(BM_WriteBmi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo
