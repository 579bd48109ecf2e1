// Imports one DXF file through one of the two DXF imports and prints what the
// drawing holds as the recall sweep (bench/dxf_recall.py) compares it with
// ezdxf's reading of the file: every figure in drawing units as straight
// strokes ("S x1 y1 x2 y2", arcs and ellipses in chords far finer than the
// sweep's tolerance), point marks ("P x y") and note texts ("T text", UTF-8),
// each followed by its placement ("A x y angle height": the start of its base
// line, radians, its character height), in the file's own coordinates (the extents corner the viewer import takes
// off is put back). A JWW file ("jww") goes through the JWW import with its
// layers on their pages, and comes out on paper as the file keeps it: each
// element scaled by its page's scale. Run by hand: dxf_recall viewer|rescue|jww FILE

#include "BenchSupport.h"
#include "core/geometry/Geometry.h"
#include "core/model/Drawing.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadJww.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace korvo;

// Strokes out, scaled by the element's page scale and shifted by the offset the import took off.
class DumpSink final : public GeometrySink {
 public:
  DumpSink(double ox, double oy) : ox_(ox), oy_(oy) {}
  void Scale(double k) { k_ = k; }
  void Pen(int, int) override {}
  bool Segment(double x1, double y1, double x2, double y2) override {
    if (!std::isfinite(x1 + y1 + x2 + y2)) return false;
    std::printf("S %.9g %.9g %.9g %.9g\n", x1 * k_ + ox_, y1 * k_ + oy_, x2 * k_ + ox_, y2 * k_ + oy_);
    return true;
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    if (!std::isfinite(cx + cy + r + start + end) || r <= 0) return false;
    while (end < start) end += kTwoPi;
    // Chords whose sagitta stays below a millionth of the radius.
    const int n = std::clamp(int(std::ceil((end - start) / 0.0028)), 1, 4000);
    double px = cx + r * std::cos(start), py = cy + r * std::sin(start);
    for (int i = 1; i <= n; ++i) {
      const double a = start + (end - start) * i / n, x = cx + r * std::cos(a), y = cy + r * std::sin(a);
      Segment(px, py, x, y);
      px = x, py = y;
    }
    return true;
  }
  bool Circle(double cx, double cy, double r) override { return Arc(cx, cy, r, 0, kTwoPi); }
  void Polyline(std::span<const SinkPoint> points) override {
    for (std::size_t i = 1; i < points.size(); ++i)
      Segment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    if (points.size() == 1) PointMark(points[0].x, points[0].y);
  }
  void Rectangle(double x1, double y1, double x2, double y2) override {
    Segment(x1, y1, x2, y1), Segment(x2, y1, x2, y2), Segment(x2, y2, x1, y2), Segment(x1, y2, x1, y1);
  }
  bool Text(bool, std::string_view, double, double, double, double) override { return true; }
  bool RefMark(double, double) override { return true; }
  bool PointMark(double x, double y) override {
    if (std::isfinite(x + y)) std::printf("P %.9g %.9g\n", x * k_ + ox_, y * k_ + oy_);
    return true;
  }
  bool InsertionMark(double, double) override { return true; }
  bool Inside(double, double) override { return true; }

 private:
  double ox_, oy_, k_ = 1;
};

// The name of an element kind as the sweep's tables show it: each element's
// strokes and marks follow a line naming its kind ("K line"), so that the
// sweep judges each kind's ink on its own.
const char* KindName(int kind) {
  switch (kind) {
    case ekPoint: return "point";
    case ekLine: return "line";
    case ekCircle: return "circle";
    case ekArc: return "arc";
    case ekSymbol: return "symbol";
    case ekEllipse: return "ellipse";
    case ekCurve: return "curve";
    case ekHatch: return "hatching";
    default: return IsDimensionKind(kind) ? "dimension" : "annotation";
  }
}

double ExtentOffset(double v) { return std::fabs(v) < 0.00005 || std::fabs(v) > 1e12 ? 0.0 : v; }

enum class Import { Viewer, Rescue, Jww };

int Dump(Import which, const char* file) {
  auto d = std::make_unique<TDrawing>();
  if (!d->AllocateStore()) return 3;
  d->ClearDocument();
  double ox = 0, oy = 0;
  std::string message;
  ImportLeftOut leftOut;
  if (which == Import::Viewer) {
    TCADPanel panel;
    panel.ReadDXF(file, message);
    leftOut = panel.LeftOut;
    ConvertPanelRecords(d.get(), panel, false, &leftOut);
    ox = ExtentOffset(panel.ExtMinX), oy = ExtentOffset(panel.ExtMinY);
  } else {
    const bool jww = which == Import::Jww;
    const cadkit::CadLoad load = jww ? cadkit::LoadJww(file) : cadkit::LoadDxf(file);
    if (!load.ok) message = load.reason;
    else leftOut = ImportCadDocument(d.get(), load.doc, jww).leftOut;
  }
  // Ellipses in chords of a fraction of a degree, curves in their finest chords.
  FigureParams params = kPlotFigures;
  params.EllipseStep = 0.0028;
  DumpSink sink(ox, oy);
  for (std::int32_t i = 0; i < d->ElementCount; ++i) {
    const int kind = d->ElementHeaders[i].Kind();
    if (d->ElementStates[i] & esDeleted) continue;
    const double k = d->Pages[d->ElementHeaders[i].Page()].DrawScale;
    sink.Scale(k);
    if (kind == ekNote) {
      const ElementData& r = d->ElementRecords[i];
      std::printf("T %s\n", SjisToU8(GetPoolText(d.get(), r.Int(4))).c_str());
      std::printf("A %.9g %.9g %.9g %.9g\n", r.Float(0) * k + ox, r.Float(1) * k + oy, double(r.Float(2)),
                  double(r.Float(3)) * k);
      continue;
    }
    std::printf("K %s\n", KindName(kind));
    if (kind == ekEllipse) {
      // The emitter stops a figure after two turns of its own chords: finer
      // chords go in pieces it takes whole.
      const EllipseSlots e = EllipseOf(d->ElementRecords[i]);
      constexpr double kPiece = 0.0028 * 100;
      for (double t = e.Start; t < e.End; t += kPiece)
        EmitEllipse(sink, params, e.Cx, e.Cy, e.Rotation, e.A, e.B, t, std::min(t + kPiece, e.End));
      continue;
    }
    EmitElement(sink, params, nullptr, d.get(), i);
  }
  for (const auto& [kind, count] : leftOut) std::printf("L %s %lld\n", kind.c_str(), static_cast<long long>(count));
  std::printf("E %d|%s\n", d->ElementCount, message.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc == 3 ? argv[1] : "";
  if (which != "viewer" && which != "rescue" && which != "jww") {
    std::fprintf(stderr, "usage: dxf_recall viewer|rescue|jww FILE\n");
    return 1;
  }
  korvo::bench::StartApplication(argv[0]);
  korvo::ElementCapacity = 2000000;
  korvo::TextPoolCapacity = 1000000;
  return Dump(which == "viewer" ? Import::Viewer : which == "rescue" ? Import::Rescue : Import::Jww, argv[2]);
}
