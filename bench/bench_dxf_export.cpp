// DXF export of a drawing of 320,000 elements spread over four pages, all
// pages written, in the R12 form (0) and the AutoCAD 2000 form (1) (goal:
// under 0.5 s each).

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "files/dxf/DxfWriter.h"

#include <benchmark/benchmark.h>

namespace korvo {
namespace {

void BM_DxfExportAllPages(benchmark::State& state) {
  bench::StartApplication("bench_dxf_export");
  TChildForm w;
  for (int i = 0; i < bench::kElements; ++i) {
    if (!bench::AppendCellFigure(&w, i)) AppendPoint(&w, false, bench::CellX(i), bench::CellY(i));
    w.ElementHeaders[w.ElementCount - 1].SetPage(std::uint8_t(i % 4));
  }
  for (int p = 0; p < 4; ++p) {
    w.PageUsed[p] = 1;
    w.Pages[p] = w.Pages[0];
  }
  DxfOptions options;
  options.AllPages = true;
  options.Form = state.range(0) == 0 ? DxfForm::R12 : DxfForm::R2000;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = DxfFileText(&w, options);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * bench::kElements);
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_DxfExportAllPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo
