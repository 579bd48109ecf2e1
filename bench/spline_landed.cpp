// Imports DXF files one by one as the converter reads DXF (the viewer's walk,
// the file's own coordinates, the panel's records into the store) and prints
// what each file's splines became, for bench/spline_accuracy.py to measure
// against an independent flattening. Per file:
//   F path
//   M message               (the read's error or bound, when it had one)
//   N samples records curve_points lines
//                           (the samples the panel holds of its splines, the
//                           store's elements landed, the points of its curves
//                           and its lines)
//   L x y x y ...           (each stroke chain the painters draw, in the
//                           file's coordinates: a curve in its 20 chords a
//                           span, a line as its two ends)
//   Q x y x y ...           (with --samples: each spline's samples as the
//                           panel holds them, what the store's figure was
//                           fitted to)
// With "window", the read is DXF読込み's instead: the extents corner taken
// off, and put back in what is printed. Run by hand:
//   spline_landed converter|window [--samples] FILE...   ("-" reads the paths from stdin)

#include "BenchSupport.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/view/FigureEmitter.h"
#include "core/view/RecordingCanvas.h"
#include "files/DxfImport.h"
#include "files/import/CadImport.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/PanelSink.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo;

double ExtentOffset(double v) { return std::fabs(v) < 0.00005 || std::fabs(v) > 1e12 ? 0.0 : v; }

void PrintChain(const char* tag, const std::vector<SinkPoint>& chain, double ox, double oy) {
  std::fputs(tag, stdout);
  for (const SinkPoint& p : chain) std::printf(" %.17g %.17g", p.x + ox, p.y + oy);
  std::fputs("\n", stdout);
}

void Land(TDrawing* d, bool window, bool withSamples, const std::string& file) {
  d->ClearDocument();
  TCADPanel panel;
  const std::string error =
      ReadDxfThroughWalk(panel, file, ElementCapacity, window ? DxfRead::Viewer : DxfRead::Converter);
  double ox = 0, oy = 0;
  if (window) ox = ExtentOffset(panel.ExtMinX), oy = ExtentOffset(panel.ExtMinY);
  else panel.ExtMinX = panel.ExtMinY = 0;
  ImportLeftOut leftOut = panel.LeftOut;
  ConvertPanelRecords(d, panel, false, &leftOut, !window);
  std::printf("F %s\n", file.c_str());
  if (!error.empty()) std::printf("M %s\n", error.c_str());
  std::size_t samples = 0;
  std::vector<std::vector<SinkPoint>> sampleChains;
  for (std::int32_t i = 0; i < panel.RecordLength(); ++i) {
    if (panel.Entity(i).Kind != etSpln) continue;
    TArrayDPoint points;
    bool closed = false;
    panel.ReadSpline(i, points, closed);
    samples += points.size();
    // The panel keeps the file's own coordinates.
    if (withSamples) {
      sampleChains.emplace_back();
      for (const TDPoint& p : points) sampleChains.back().push_back({p.X, p.Y});
    }
  }
  long curvePoints = 0, lines = 0;
  RecordingCanvas canvas;
  for (std::int32_t i = 0; i < d->ElementCount; ++i) {
    if (d->ElementStates[i] & esDeleted) continue;
    const int kind = d->ElementHeaders[i].Kind();
    if (kind == ekCurve) curvePoints += std::min(d->ElementHeaders[i].Count(), kCurvePointsPerRecord);
    if (kind == ekLine) ++lines;
    EmitElement(canvas, kPlotFigures, nullptr, d, i);
  }
  std::printf("N %zu %d %ld %ld\n", samples, d->ElementCount, curvePoints, lines);
  for (const RecordedShape& s : canvas.shapes) {
    std::vector<SinkPoint> chain;
    if (s.kind == RecordedShape::Segment) chain = {{s.v[0], s.v[1]}, {s.v[2], s.v[3]}};
    else if (s.kind == RecordedShape::Polyline) chain = s.points;
    if (!chain.empty()) PrintChain("L", chain, ox, oy);
  }
  for (const std::vector<SinkPoint>& chain : sampleChains) PrintChain("Q", chain, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc >= 3 ? argv[1] : "";
  if (which != "converter" && which != "window") {
    std::fprintf(stderr, "usage: spline_landed converter|window [--samples] FILE... (- reads the paths from stdin)\n");
    return 1;
  }
  korvo::bench::StartApplication(argv[0]);
  korvo::ElementCapacity = 2000000;
  korvo::TextPoolCapacity = 1000000;
  auto d = std::make_unique<korvo::TDrawing>();
  if (!d->AllocateStore()) return 3;
  const bool withSamples = argc >= 4 && std::string(argv[2]) == "--samples";
  std::vector<std::string> files(argv + (withSamples ? 3 : 2), argv + argc);
  if (files.size() == 1 && files[0] == "-") {
    files.clear();
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) files.push_back(line);
  }
  for (const std::string& file : files) {
    Land(d.get(), which == "window", withSamples, file);
    std::fflush(stdout);
  }
  return 0;
}
