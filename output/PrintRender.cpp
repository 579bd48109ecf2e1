#include "output/PrintRender.h"

#include "core/geometry/ChordRuns.h"
#include "core/view/AnnotationPainters.h"
#include "core/Child.h"
#include "core/view/DimensionPainters.h"
#include "core/model/ElementStore.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "core/Helpers.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/view/SheetWalk.h"
#include "core/Settings.h"
#include "core/view/StrokeText.h"
#include "core/model/TitleFrame.h"
#include "core/view/TitleFrameLayout.h"
#include "output/PrintCanvas.h"
#include "platform/Sjis.h"

#include <QFont>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <span>
#include <utility>

namespace korvo {

namespace {


int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// Cuts the piece from (x1, y1) to (x2, y2) to the paper, keeping its
// direction; false when nothing of it lies on the paper.
bool ClipToPaper(const PrintRenderContext& ctx, double& x1, double& y1, double& x2, double& y2) {
  for (int guard = 0; guard < 16; ++guard) {
    std::uint32_t c1 = PrintOutcode(ctx, x1, y1), c2 = PrintOutcode(ctx, x2, y2);
    if ((c1 | c2) == 0) return true;
    if (c1 & c2) return false;
    // Move the end that lies outside onto the first boundary it violates.
    const bool second = c2 != 0;
    double& ox = second ? x2 : x1;
    double& oy = second ? y2 : y1;
    const double ix = second ? x1 : x2, iy = second ? y1 : y2;
    const std::uint32_t c = second ? c2 : c1;
    if (c & (ocXMin | ocXMax)) {
      const double xb = (c & ocXMin) ? ctx.ClipXMin : ctx.ClipXMax;
      oy = oy + (iy - oy) * (xb - ox) / (ix - ox);
      ox = xb;
    } else {
      const double yb = (c & ocYMin) ? ctx.ClipYMin : ctx.ClipYMax;
      ox = ox + (ix - ox) * (yb - oy) / (iy - oy);
      oy = yb;
    }
    if (!std::isfinite(ox) || !std::isfinite(oy)) return false;
  }
  return false;
}

// Radius-dependent angle step of circles and arcs on the canvas, in radians.
double AngleStep(double r) {
  double degrees;
  if (r < 16) degrees = 10;
  else if (r < 3200) degrees = 2;
  else if (r < 6400) degrees = 1;
  else if (r < 12800) degrees = 0.5;
  else if (r < 25600) degrees = 0.25;
  else degrees = 0.125;
  return degrees * std::numbers::pi / 180;
}

bool BoxMissesPaper(const PrintRenderContext& ctx, double xmin, double ymin, double xmax, double ymax) {
  return xmax < ctx.ClipXMin || xmin > ctx.ClipXMax || ymax < ctx.ClipYMin || ymin > ctx.ClipYMax;
}

// A solid arc wholly on the paper handed to a canvas that draws curves; false
// when it is to be drawn in chords (a dash pattern is laid along the chords,
// and the paper cuts the chords, not the curve).
bool CurveOnCanvas(PrintRenderContext& ctx, double cx, double cy, double r, double start, double sweep) {
  PrintCanvas* canvas = ctx.Line.Canvas;
  // The centre carries the half unit the mapping adds for the chords' ends
  // to be truncated: a curve is not truncated, so it is taken off (a figure
  // wholly on the paper has no coordinate below zero).
  if (!canvas || !ctx.Line.DrawsSolid() || !(sweep > 0) || cx - r < ctx.ClipXMin || cx + r > ctx.ClipXMax ||
      cy - r < ctx.ClipYMin || cy + r > ctx.ClipYMax || !canvas->Arc(cx - 0.5, cy - 0.5, r, start, sweep))
    return false;
  ctx.LastPolylineX = canvas->PenX(), ctx.LastPolylineY = canvas->PenY();
  return true;
}

// Dimensions and annotations into the print primitives.
class PrintSink final : public GeometrySink {
 public:
  PrintSink(PrintRenderContext& ctx, int paletteIndex) : ctx_(ctx), palette_(paletteIndex) {}
  void Pen(int linetype, int widthFlag) override { PrintPenSelect(ctx_, linetype, palette_, widthFlag); }
  bool Segment(double x1, double y1, double x2, double y2) override {
    return PrintSegment(ctx_, x1, y1, x2, y2) != 0;
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    return PrintArc(ctx_, cx, cy, r, start, end) != 0;
  }
  bool Circle(double cx, double cy, double r) override { return PrintCircle(ctx_, cx, cy, r) != 0; }
  void Polyline(std::span<const SinkPoint> points) override {
    for (std::size_t i = 0; i < points.size(); ++i) {
      double px, py;
      WorldToPrint(ctx_, points[i].x, points[i].y, px, py);
      PrintPolylineTo(ctx_, px, py, i == 0);
    }
  }
  // So is the paper outline.
  void Rectangle(double, double, double, double) override {}
  bool Text(bool slant, std::string_view text, double x, double y, double angle, double height) override {
    PrintText(ctx_, x, y, angle, height, slant, text);
    return Inside(x, y);
  }
  // Reference marks, point marks and insertion marks are the screen's alone.
  bool RefMark(double, double) override { return false; }
  bool PointMark(double, double) override { return false; }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double x, double y) override {
    double px, py;
    WorldToPrint(ctx_, x, y, px, py);
    return PrintOutcode(ctx_, px, py) == 0;
  }

 private:
  PrintRenderContext& ctx_;
  int palette_;
};

const PageRecord& PrintedPageRecord(const PrintRenderContext& ctx) {
  return ctx.Window->Pages[std::clamp(ctx.PrintedPage, 0, kPageCount - 1)];
}

}  // namespace

TKVLinePattern PrintDashPattern() {
  TKVLinePattern p;
  p.DashLength = 24, p.DashSpace = 12;
  p.DotLength = 4, p.DotSpace = 8;
  p.DashDotDash = 32, p.DashDotSpace = 8, p.DashDotDot = 8;
  p.DashDotDotDash = 32, p.DashDotDotSpace = 8, p.DashDotDotDot = 8;
  return p;
}

void BindSheet(PrintRenderContext& ctx, TChildForm* window, int page, double paperWidth,
               double paperHeight, PrintCanvas* canvas) {
  ctx.Window = window;
  ctx.PrintedPage = page;
  ctx.ClipXMin = 0, ctx.ClipYMin = 0, ctx.ClipXMax = paperWidth, ctx.ClipYMax = paperHeight;
  ctx.SheetHeight = paperHeight;
  ctx.PageDrawScale = PrintedPageRecord(ctx).DrawScale;
  ctx.Line.Canvas = canvas;
  ctx.Line.SetLinePattern(PrintDashPattern());
  ctx.Line.SetColor(0);
}

void PrintPenSelect(PrintRenderContext& ctx, int linetype, int paletteIndex, int widthFlag) {
  // The thick line type is a solid line of the thick width.
  if (linetype == ltThick) linetype = ltSolid, widthFlag = 1;
  ctx.Line.SetWidth((widthFlag + 1) * (PrnLineWidth + 1));
  if (paletteIndex < 0 || paletteIndex >= kPaletteSize) paletteIndex = 0;
  ctx.Line.SetColor(ColorPrint && paletteIndex == 7 ? Palette[0] : Palette[paletteIndex]);
  switch (linetype) {
    case ltSolid: ctx.Line.SetStyle(lsSolid); break;
    case ltDashed: ctx.Line.SetStyle(lsDash); break;
    case ltDotted: ctx.Line.SetStyle(lsDot); break;
    case ltChain: ctx.Line.SetStyle(lsDashDot); break;
    case ltDoubleChain: ctx.Line.SetStyle(lsDashDotDot); break;
    default: break;
  }
}

void WorldToPrint(const PrintRenderContext& ctx, double x, double y, double& px, double& py) {
  const PageRecord& page = PrintedPageRecord(ctx);
  const double k = ctx.PageDrawScale / ctx.CanvasUnit;
  px = (x - page.OriginX) * k;
  px += px >= 0 ? 0.5 : -0.5;
  px += PrnMoveX * 0.1 / ctx.CanvasUnit;
  py = -(y - page.OriginY) * k + ctx.SheetHeight;
  py += py >= 0 ? 0.5 : -0.5;
  py -= PrnMoveY * 0.1 / ctx.CanvasUnit;
}

std::uint32_t PrintOutcode(const PrintRenderContext& ctx, double x, double y) {
  std::uint32_t code = 0;
  if (x > ctx.ClipXMax) code = ocXMax;
  else if (x < ctx.ClipXMin) code = ocXMin;
  if (y < ctx.ClipYMin) code |= ocYMin;
  if (y > ctx.ClipYMax) code |= ocYMax;
  // A point that is no number lies nowhere on the paper.
  if (std::isnan(x) || std::isnan(y)) code = ocXMin | ocXMax | ocYMin | ocYMax;
  return code;
}

int PrintClipSegment(PrintRenderContext& ctx, double x1, double y1, double x2, double y2) {
  for (int guard = 0; guard < 16; ++guard) {
    std::uint32_t c1 = PrintOutcode(ctx, x1, y1), c2 = PrintOutcode(ctx, x2, y2);
    if (c1 & c2) return 0;
    if ((c1 | c2) == 0) {
      ctx.Line.MoveTo(Trunc(x1), Trunc(y1));
      ctx.Line.LineTo(Trunc(x2), Trunc(y2));
      return 1;
    }
    // The second point is always one outside.
    if (c2 == 0) std::swap(x1, x2), std::swap(y1, y2), std::swap(c1, c2);
    if (c2 & ocXMin) {
      y2 = y2 + (y1 - y2) * (ctx.ClipXMin - x2) / (x1 - x2), x2 = ctx.ClipXMin;
    } else if (c2 & ocXMax) {
      y2 = y2 + (y1 - y2) * (ctx.ClipXMax - x2) / (x1 - x2), x2 = ctx.ClipXMax;
    } else if (c2 & ocYMin) {
      x2 = x2 + (x1 - x2) * (ctx.ClipYMin - y2) / (y1 - y2), y2 = ctx.ClipYMin;
    } else {
      x2 = x2 + (x1 - x2) * (ctx.ClipYMax - y2) / (y1 - y2), y2 = ctx.ClipYMax;
    }
  }
  return 0;
}

int PrintPolylineTo(PrintRenderContext& ctx, double x, double y, bool start) {
  ++ctx.PolylineVertices;
  if (start) {
    ctx.LastPolylineX = x, ctx.LastPolylineY = y;
    if (PrintOutcode(ctx, x, y) == 0) ctx.Line.MoveTo(Trunc(x), Trunc(y));
  }
  double x1 = ctx.LastPolylineX, y1 = ctx.LastPolylineY, x2 = x, y2 = y;
  ctx.LastPolylineX = x, ctx.LastPolylineY = y;
  if (PrintOutcode(ctx, x1, y1) & PrintOutcode(ctx, x2, y2)) return 0;
  // The piece is cut to the paper before it is dashed: the dash walk then
  // never runs over more than a sheet, and no coordinate leaves the integers.
  if (!ClipToPaper(ctx, x1, y1, x2, y2)) return 0;
  const int sx = Trunc(x1), sy = Trunc(y1);
  if (!ctx.Line.Canvas || ctx.Line.Canvas->PenX() != sx || ctx.Line.Canvas->PenY() != sy)
    ctx.Line.MoveTo(sx, sy);
  ctx.Line.LineTo(Trunc(x2), Trunc(y2));
  return 1;
}

namespace {

// The chords through the vertices first to last, vertex(j) giving each: the
// first starts the polyline where the one before it lies off the paper.
template <class Vertex>
int PrintVertices(PrintRenderContext& ctx, long long first, long long last, const Vertex& vertex) {
  int drawn = 0;
  for (long long j = first; j <= last; ++j) {
    const auto [x, y] = vertex(j);
    drawn |= PrintPolylineTo(ctx, x, y, j == first);
  }
  return drawn;
}

// The vertices 0 to last of a curve from angle start, step apart, drawn
// only where their chords may meet the paper (ChordRuns): the same vertices
// as all of them would draw there, so the same pixels come out.
template <class Vertex>
int PrintSteppedVertices(PrintRenderContext& ctx, double cx, double cy, double r, double start, double stop,
                         double step, long long last, const Vertex& vertex) {
  double lo = 0, hi = 0;
  if (ChordsPassAroundBox(ctx.ClipXMin, ctx.ClipYMin, ctx.ClipXMax, ctx.ClipYMax, cx, cy, r, step)) return 0;
  if (!BoxAngles(ctx.ClipXMin, ctx.ClipYMin, ctx.ClipXMax, ctx.ClipYMax, cx, cy, lo, hi))
    return PrintVertices(ctx, 0, last, vertex);
  int drawn = 0;
  ChordRuns(lo, hi, start, stop, step, last,
            [&](long long from, long long to) { drawn |= PrintVertices(ctx, from, to, vertex); });
  return drawn;
}

}  // namespace

int PrintCanvasCircle(PrintRenderContext& ctx, double cx, double cy, double r) {
  if (!std::isfinite(r) || BoxMissesPaper(ctx, cx - r, cy - r, cx + r, cy + r)) return 0;
  if (CurveOnCanvas(ctx, cx, cy, r, 0, kTwoPi)) return 1;
  const double step = AngleStep(r);
  // Steps are counted, not summed, so that rounding adds no sliver before 2 pi.
  const long long n = StepsBelow(kTwoPi - 1e-9, step, 1 << 20);
  return PrintSteppedVertices(ctx, cx, cy, r, 0, kTwoPi, step, n + 1, [&](long long j) {
    const double t = j > n ? kTwoPi : double(j) * step;
    return std::pair{cx + r * std::cos(t), cy - r * std::sin(t)};
  });
}

int PrintCanvasArc(PrintRenderContext& ctx, double cx, double cy, double r, double start, double end) {
  if (!std::isfinite(r) || !std::isfinite(start) || !std::isfinite(end)) return 0;
  const double sx = cx + r * std::cos(start), sy = cy - r * std::sin(start);
  const double ex = cx + r * std::cos(end), ey = cy - r * std::sin(end);
  double xmin = std::min(sx, ex), xmax = std::max(sx, ex), ymin = std::min(sy, ey), ymax = std::max(sy, ey);
  auto quadrant = [](double a) {
    if (a < 0) a += kTwoPi;
    const int q = 1 + static_cast<int>(std::clamp(2 * a / std::numbers::pi, 0.0, 64.0));
    return (q - 1) % 4 + 1;
  };
  const int qs = quadrant(start), qe = std::min(quadrant(end), 4);
  if (qs == qe) {
    xmin = cx - r, xmax = cx + r, ymin = cy - r, ymax = cy + r;
  } else {
    // The axis extremes at the end of each quadrant passed counter-clockwise.
    for (int q = qs; q != qe; q = q % 4 + 1) {
      switch (q) {
        case 1: ymin = std::min(ymin, cy - r); break;
        case 2: xmin = std::min(xmin, cx - r); break;
        case 3: ymax = std::max(ymax, cy + r); break;
        default: xmax = std::max(xmax, cx + r); break;
      }
    }
  }
  if (BoxMissesPaper(ctx, xmin, ymin, xmax, ymax)) return 0;
  // Arcs of more than a few turns come only from damaged records; one turn is enough.
  const double stop = std::min(end, start + 2 * kTwoPi);
  if (CurveOnCanvas(ctx, cx, cy, r, start, std::min(stop - start, kTwoPi))) return 1;
  const double step = AngleStep(r);
  long long n = 0;
  while (start + double(n + 1) * step < stop - 1e-9 && n < (long long)(4 * kTwoPi / step) + 1) ++n;
  return PrintSteppedVertices(ctx, cx, cy, r, start, stop, step, n + 1, [&](long long j) {
    if (j == 0) return std::pair{sx, sy};
    if (j > n) return std::pair{ex, ey};
    const double t = start + double(j) * step;
    return std::pair{cx + r * std::cos(t), cy - r * std::sin(t)};
  });
}

int PrintSegment(PrintRenderContext& ctx, double x1, double y1, double x2, double y2) {
  double a, b, c, d;
  WorldToPrint(ctx, x1, y1, a, b);
  WorldToPrint(ctx, x2, y2, c, d);
  return PrintClipSegment(ctx, a, b, c, d);
}

int PrintCircle(PrintRenderContext& ctx, double cx, double cy, double r) {
  double px, py;
  WorldToPrint(ctx, cx, cy, px, py);
  return PrintCanvasCircle(ctx, px, py, r * ctx.PageDrawScale / ctx.CanvasUnit);
}

int PrintArc(PrintRenderContext& ctx, double cx, double cy, double r, double start, double end) {
  double px, py;
  WorldToPrint(ctx, cx, cy, px, py);
  return PrintCanvasArc(ctx, px, py, r * ctx.PageDrawScale / ctx.CanvasUnit, start, end);
}

void PrintText(PrintRenderContext& ctx, double x, double y, double angle, double size, bool slant,
               std::string_view text) {
  if (PrnTrueType == 0)
    PrintStrokeText(ctx, x, y, angle, size, slant, text);
  else
    PrintOutlineText(ctx, x, y, angle, size, slant, text);
}

void PrintStrokeText(PrintRenderContext& ctx, double x, double y, double angle, double size,
                     bool slant, std::string_view text) {
  const double h = size * PrintedPageRecord(ctx).DimScale;
  ForEachStrokeSegment(text, x, y, angle, h, slant ? TextSlantFactor : 0.0,
                       [&](double x1, double y1, double x2, double y2) { PrintSegment(ctx, x1, y1, x2, y2); });
}

void PrintOutlineText(PrintRenderContext& ctx, double x, double y, double angle, double size,
                      bool slant, std::string_view text) {
  if (!ctx.Line.Canvas) return;
  const QString wide = FromSjis(ToFullWidth(std::string(text)));
  double px, py;
  WorldToPrint(ctx, x, y, px, py);
  // The canvas clips what falls outside the sheet; an anchor beyond any sheet
  // is not written.
  // A direction that is no number is none at all.
  if (!(std::fabs(px) < 1e8 && std::fabs(py) < 1e8) || !std::isfinite(angle)) return;
  const double raw = size * ctx.PageDrawScale * PrintedPageRecord(ctx).DimScale / ctx.CanvasUnit;
  const int height = std::isfinite(raw) ? static_cast<int>(std::clamp(raw, 1.0, 1000.0)) : 1;
  // Whole turns taken off first: the tenths of a degree of any angle fit an int.
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0) angle += kTwoPi;
  const int escapement = static_cast<int>(10 * angle * 180 / std::numbers::pi);
  QFont font(QString::fromStdString(PrnFont));
  font.setPixelSize(height);
  font.setItalic(slant);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::TypeWriter, QFont::PreferQuality);
  ctx.Line.Canvas->Text(Trunc(px), Trunc(py), escapement / 10.0, font, ColorPrint ? ctx.Line.Color : 0, wide);
}

void PrintDrawPage(PrintRenderContext& ctx) {
  TChildForm* form = ctx.Window;
  if (!form || !ctx.Line.Canvas) return;
  const SymbolReadScope symbolFiles;
  const PageRecord& page = PrintedPageRecord(ctx);

  if (page.TitleIndex != -1) {
    if (std::shared_ptr<const TitleFrame> frame = CachedTitleFrame(GetPoolText(form, page.TitleIndex))) {
      PrintSink sink(ctx, ColorPrint ? int(pcTitle) : 0);
      LayoutTitleFrame(sink, page, page.DimScale, frame.get(), tnOwnPen);
    }
  }

  const DimLayout layout = HardCopyDimLayout(form, page.DimScale);
  // A sheet of every page carries its own page; a single sheet every shown page.
  std::optional<PrintSink> sink;
  WalkSheet(form, kPrintSheet, ctx.AllPages ? ctx.PrintedPage : -1, kHardCopyFigures, &layout,
            [&](const ElementHeader& h) -> GeometrySink& { return sink.emplace(ctx, ColorPrint ? h.Pen() : 0); });
}

}  // namespace korvo
