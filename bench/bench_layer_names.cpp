// Long layer names against the imports, by the name's length (1 byte, 700 KB,
// 8.6 MB): the viewer's DXF reader of one polyline of 3,000 vertices on that
// layer, and the CAD-import layer's walk, from the DWG reader's JSON, of ten
// thousand copies of a line on layer 0 in an array insert on that layer,
// each copy taking the insert's layer. Goal: a long name costs about one
// reading of it, not one per figure.

#include "BenchSupport.h"
#include "core/model/Drawing.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/viewer/CADPanel.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>

namespace korvo {
namespace {

std::string Name(const benchmark::State& state) { return std::string(std::size_t(state.range(0)), 'L'); }

void BM_ViewerPolylineOnLongLayer(benchmark::State& state) {
  bench::StartApplication("bench_layer_names");
  const QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/layer.dxf";
  {
    std::ofstream out(path, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n" << Name(state) << "\n90\n3000\n";
    for (int i = 0; i < 3000; ++i) out << "10\n" << i << "\n20\n" << i % 2 << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
  }
  for (auto _ : state) {
    TCADPanel panel;
    std::string error;
    panel.ReadDXF(path, error);
    state.counters["parts"] = panel.RecordLength();
  }
}
BENCHMARK(BM_ViewerPolylineOnLongLayer)->Arg(1)->Arg(700000)->Arg(8600000)->Unit(benchmark::kMillisecond);

void BM_WalkArrayOnLongLayer(benchmark::State& state) {
  bench::StartApplication("bench_layer_names");
  const cadkit::CadLoad load = cadkit::ParseDwgJson(
      R"({"layers":[{"name":"0","colorIndex":7}],"blocks":[{"name":"L","basePoint":{"x":0,"y":0,"z":0},"entities":[)"
      R"({"type":"LINE","layer":"0","startPoint":{"x":0,"y":0},"endPoint":{"x":0.5,"y":0.5}}]}],)"
      R"("entities":[{"type":"INSERT","layer":")" +
      Name(state) +
      R"(","name":"L","insertionPoint":{"x":0,"y":0},"columnCount":100,"rowCount":100,)"
      R"("columnSpacing":1,"rowSpacing":1}]})");
  if (!load.ok) {
    state.SkipWithError("the JSON is not read");
    return;
  }
  for (auto _ : state) {
    auto d = std::make_unique<TDrawing>();
    if (!d->AllocateStore()) {
      state.SkipWithError("no store");
      break;
    }
    d->ClearDocument();
    ImportCadDocument(d.get(), load.doc, true);
    state.counters["elements"] = d->ElementCount;
  }
}
BENCHMARK(BM_WalkArrayOnLongLayer)->Arg(1)->Arg(700000)->Arg(8600000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo
