// bench_dxf_to_pdf IN.dxf OUT.pdf: imports a DXF file into a drawing the way
// the DXF import command does (the viewer reads it), fits the drawing to an
// A3 landscape sheet and writes that sheet's PDF. Meant to be timed as a
// whole process beside other converters on the same file. The drawing is
// made as large as the file needs; exits 1 when the file cannot be read, its
// drawing does not hold all of it, or the PDF cannot be written.

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "files/dxf/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "output/pdf/PdfExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace korvo {
namespace {

// The box of everything the figure emitter draws.
class BoundsSink final : public GeometrySink {
 public:
  double xmin = std::numeric_limits<double>::infinity(), ymin = xmin, xmax = -xmin, ymax = -xmin;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  void Pen(int, int) override {}
  bool Segment(double x1, double y1, double x2, double y2) override {
    Add(x1, y1), Add(x2, y2);
    return true;
  }
  bool Arc(double cx, double cy, double r, double, double) override { return Circle(cx, cy, r); }
  bool Circle(double cx, double cy, double r) override {
    Add(cx - r, cy - r), Add(cx + r, cy + r);
    return true;
  }
  void Polyline(std::span<const SinkPoint> points) override {
    for (const SinkPoint& p : points) Add(p.x, p.y);
  }
  void Rectangle(double x1, double y1, double x2, double y2) override { Add(x1, y1), Add(x2, y2); }
  bool Text(bool, std::string_view, double x, double y, double, double) override {
    Add(x, y);
    return true;
  }
  bool RefMark(double, double) override { return false; }
  bool PointMark(double x, double y) override {
    Add(x, y);
    return true;
  }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double, double) override { return true; }
};

// Page 0 becomes an A3 landscape sheet holding the drawing with 10 mm margins.
void FitToA3(TChildForm* w) {
  BoundsSink box;
  const DimLayout layout = ExportDimLayout(w, 1);
  for (std::int32_t i = 0; i < w->ElementCount; ++i)
    if (!(w->ElementStates[i] & esDeleted)) EmitElement(box, kPdfFigures, &layout, w, i);
  PageRecord& page = w->Pages[0];
  page.Paper = paA3;
  page.Orientation = orLandscape;
  page.DimScale = 1;
  page.TitleIndex = -1;
  const double width = box.xmax - box.xmin, height = box.ymax - box.ymin;
  if (!(width >= 0 && height >= 0)) return;
  page.DrawScale = std::min(400 / std::max(width, 1e-9), 277 / std::max(height, 1e-9));
  page.OriginX = box.xmin - (420 / page.DrawScale - width) / 2;
  page.OriginY = box.ymin - (297 / page.DrawScale - height) / 2;
}

// The range of the Memory setting: the elements a drawing holds.
constexpr std::int64_t kFewestElements = 1000, kMostElements = 100000000;

// The elements and texts the import makes of the panel's entities: a solid
// becomes four lines, a text a note, a spline at most a line a sample.
void CountNeeds(const TCADPanel& panel, std::int64_t& elements, std::int64_t& texts) {
  elements = texts = 0;
  TArrayDPoint points;
  bool closed = false;
  for (std::int32_t i = 0; i < panel.RecordLength(); ++i) {
    switch (panel.Entity(i).Kind) {
      case etPoint: case etLine: case etCircle: case etArc: ++elements; break;
      case etSolid: elements += 4; break;
      case etSpln:
        panel.ReadSpline(i, points, closed);
        elements += std::int64_t(points.size());
        break;
      case etText: ++elements, ++texts; break;
      default: break;
    }
  }
}

}  // namespace
}  // namespace korvo

int main(int argc, char** argv) {
  using namespace korvo;
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_dxf_to_pdf IN.dxf OUT.pdf\n");
    return 2;
  }
  bench::StartApplication("bench_dxf_to_pdf");
  TCADPanel panel;
  std::string error;
  panel.ReadDXF(argv[1], error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::int64_t elements = 0, texts = 0;
  CountNeeds(panel, elements, texts);
  ElementCapacity = std::int32_t(std::clamp(elements, kFewestElements, kMostElements));
  // The pool holds the texts and the names of the layers' pages, and keeps
  // one slot of its capacity free.
  TextPoolCapacity = std::int32_t(std::min(texts + kImportLayerLimit + 1, kMostElements));
  TChildForm w;
  if (!ConvertPanelRecords(&w, panel, false) || elements > ElementCapacity) {
    std::fprintf(stderr, "%s: the drawing took %d of the file's %lld elements (it holds %d); no PDF written\n",
                 argv[1], int(w.ElementCount), static_cast<long long>(elements),
                 int(w.ElementCount + StoreRoom(&w)));
    return 1;
  }
  for (int p = 0; p < kPageCount; ++p) w.PageUsed[p] = w.PageShown[p] = p == 0;
  w.CurrentPage = 0;
  FitToA3(&w);
  return ExportPdf(&w, argv[2]) ? 0 : 1;
}
