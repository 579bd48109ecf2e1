// A page of 100,000 mixed elements (lines of every line type, circles, arcs,
// notes and linear dimensions) as a PDF document and as a plot file in the
// shipped HP-GL plotter definition. Goal: under 0.3 s each.
// A page of far figures as a PDF document: 1,000 or 10,000 circles of
// radius 1e9 centred far off the paper, an empty sheet. Goal: as fast as
// the same count of lines.
// Both outputs are written as they are into a file, a piece at a time;
// the peak memory of a whole conversion (within 1 GB however large the
// output) is measured by bench/convert_outputs.py.

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "core/view/Repaint.h"
#include "output/pdf/PdfExport.h"
#include "output/plot/PlotFile.h"
#include "platform/SafeFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

namespace korvo {
namespace {

constexpr int kElements = 100000;

TChildForm* Drawing() {
  static TChildForm* w = nullptr;
  if (w) return w;
  bench::StartApplication("bench_pdf_plot");
  TextPoolCapacity = kElements / 10 + 20;
  DimShowChecked = TextShowChecked = true;
  FontType = 0;
  w = new TChildForm;
  bench::FillMixedA3Page(w, kElements);
  return w;
}

// Counts the bytes handed to it, as a file would take them.
struct Counted {
  std::size_t bytes = 0;
  bool operator()(std::string_view piece) {
    bytes += piece.size();
    benchmark::DoNotOptimize(piece.data());
    return true;
  }
};

// Times the PDF document of w; its size as a counter.
void TimePdf(benchmark::State& state, TChildForm* w) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    unsigned long error = 0;
    Counted counted;
    if (!WritePdfDocument(w, std::filesystem::temp_directory_path() / "bench_pdf_plot", std::ref(counted), error)) {
      state.SkipWithError("libharu refused the document");
      break;
    }
    bytes = counted.bytes;
  }
  state.counters["elements"] = w->ElementCount;
  state.counters["MB"] = double(bytes) / 1e6;
}

void BM_PdfA3Page(benchmark::State& state) { TimePdf(state, Drawing()); }
BENCHMARK(BM_PdfA3Page)->Unit(benchmark::kMillisecond);

void BM_HpglPlotFileA3Page(benchmark::State& state) {
  TChildForm* w = Drawing();
  std::string shipped;
  if (!ReadRegularFile(KORVO_SOURCE_DIR "/output/plot/PLOTTER/HPDJ430.PLT", shipped)) {
    state.SkipWithError("the shipped plotter definition is missing");
    return;
  }
  const PlotterDefinition def = ParsePlotterDefinition(shipped);
  std::size_t bytes = 0;
  for (auto _ : state) {
    Counted counted;
    WritePlotFileTo(w, def, std::ref(counted));
    bytes = counted.bytes;
  }
  state.counters["elements"] = w->ElementCount;
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_HpglPlotFileA3Page)->Unit(benchmark::kMillisecond);

// Circles of radius 1e9 centred 2.2e9 from the page: none reaches it.
void BM_PdfFarCircles(benchmark::State& state) {
  Drawing();
  static TChildForm* w = nullptr;
  if (!w) {
    w = new TChildForm;
    bench::SetA3Page(w);
  }
  w->ElementCount = 0;
  CurrentLineType = 0;
  for (int i = 0; i < state.range(0); ++i) AppendCircle(w, false, 2e9 + i, -1e9, 1e9);
  TimePdf(state, w);
}
BENCHMARK(BM_PdfFarCircles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace korvo
