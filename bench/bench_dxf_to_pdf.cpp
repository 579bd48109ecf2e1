// bench_dxf_to_pdf IN OUT.pdf: imports a file (DXF, or any other the command
// line's conversion reads) into a drawing as the conversion does, its store as
// large as the file needs, fits the drawing to an A3 landscape sheet and
// writes that sheet's PDF. Meant to be timed as a whole process beside other
// converters on the same file. Exits 1 when the file cannot be read whole or
// the PDF cannot be written.

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "output/pdf/PdfExport.h"
#include "platform/Dialogs.h"
#include "shell/Convert.h"
#include "shell/Program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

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

}  // namespace
}  // namespace korvo

int main(int argc, char** argv) {
  using namespace korvo;
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_dxf_to_pdf IN OUT.pdf\n");
    return 2;
  }
  bench::StartApplication("bench_dxf_to_pdf");
  InstallServices();
  // The import's boxes go to standard error, as the command line's do.
  dialog_seam::SetTestMode(false);
  dialog_console::SetConsoleMode(true);
  const std::unique_ptr<TChildForm> w = ImportForConversion(argv[1]);
  if (!w) return 1;
  for (int p = 0; p < kPageCount; ++p) w->PageUsed[p] = w->PageShown[p] = p == 0;
  w->CurrentPage = 0;
  FitToA3(w.get());
  const bool written = ExportPdf(w.get(), argv[2]);
  for (const QString& text : dialog_console::Take().texts) std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  return written ? 0 : 1;
}
