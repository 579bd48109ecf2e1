#include "core/view/FigurePainters.h"

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/view/Pens.h"
#include "core/view/StrokeFont.h"
#include "core/model/SymbolFile.h"
#include "core/view/ViewMapping.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace korvo {

AnnotationPainterFunction AnnotationPainter = nullptr;

namespace {

// The truncated screen pixel of a drawing point and whether it lies in the window.
bool ScreenPixel(TChildForm* form, double x, double y, int& px, int& py) {
  double sx, sy;
  WorldToScreen(form, x, y, sx, sy);
  px = TruncPixel(sx);
  py = TruncPixel(sy);
  return ClipOutcode(form, sx, sy) == 0;
}

// The 3 x 3 square around a pixel, each side leaving out its end pixel so that
// the closed outline sets every pixel once (XOR images come out whole).
void PaintSquare(DrawCanvas& canvas, int px, int py) {
  canvas.SetPenStyle(psSolid);
  canvas.MoveTo(px - 1, py - 1);
  canvas.LineTo(px + 1, py - 1);
  canvas.LineTo(px + 1, py + 1);
  canvas.LineTo(px - 1, py + 1);
  canvas.LineTo(px - 1, py - 1);
}

int symbolScopeDepth = 0;
std::map<std::string, std::shared_ptr<const SymbolParts>> scopeSymbols;

// The parts of the symbol file a stored name resolves to in the symbol folder;
// null for a missing file or a name outside the folder.
std::shared_ptr<const SymbolParts> ReadSymbol(const std::string& storedName) {
  std::optional<SymbolParts> parts = LoadSymbolParts(SymbolPath(storedName));
  if (!parts) return nullptr;
  return std::make_shared<const SymbolParts>(std::move(*parts));
}

std::shared_ptr<const SymbolParts> SymbolPartsOf(const std::string& storedName) {
  if (symbolScopeDepth == 0) return ReadSymbol(storedName);
  auto found = scopeSymbols.find(storedName);
  if (found == scopeSymbols.end()) found = scopeSymbols.emplace(storedName, ReadSymbol(storedName)).first;
  return found->second;
}

}  // namespace

SymbolReadScope::SymbolReadScope() { ++symbolScopeDepth; }

SymbolReadScope::~SymbolReadScope() {
  if (--symbolScopeDepth == 0) scopeSymbols.clear();
}

bool PaintPointMark(TChildForm* form, double x, double y) {
  int px, py;
  if (!ScreenPixel(form, x, y, px, py)) return false;
  form->DrawCanvas->Arc(px - 2, py + 2, px + 1, py - 1, px, py, px, py);
  return true;
}

bool PaintRefMark(TChildForm* form, double x, double y) {
  if (!form->ShowRefMarks) return false;
  int px, py;
  if (!ScreenPixel(form, x, y, px, py)) return false;
  PaintSquare(*form->DrawCanvas, px, py);
  return true;
}

void PaintSnapMark(TChildForm* form, double x, double y) {
  int px, py;
  if (!ScreenPixel(form, x, y, px, py)) return;
  DrawCanvas& canvas = *form->DrawCanvas;
  canvas.SetPenMode(pmCopy);
  canvas.SetPenStyle(psSolid);
  canvas.SetPenColor(0x0000FF);
  canvas.MoveTo(px - 2, py - 2);
  canvas.LineTo(px + 2, py - 2);
  canvas.LineTo(px + 2, py + 2);
  canvas.LineTo(px - 2, py + 2);
  canvas.LineTo(px - 2, py - 2);
  form->update();
}

bool PaintWorldLine(TChildForm* form, double x1, double y1, double x2, double y2) {
  double sx1, sy1, sx2, sy2;
  WorldToScreen(form, x1, y1, sx1, sy1);
  WorldToScreen(form, x2, y2, sx2, sy2);
  return PaintClippedSegment(form, sx1, sy1, sx2, sy2);
}

void PaintWorldRectangle(TChildForm* form, double x1, double y1, double x2, double y2) {
  double ax, ay, bx, by;
  WorldToScreen(form, x1, y1, ax, ay);
  WorldToScreen(form, x2, y2, bx, by);
  if (ax != bx && ay != by) {
    PaintClippedSegment(form, ax, ay, bx, ay);
    PaintClippedSegment(form, bx, ay, bx, by);
    PaintClippedSegment(form, ax, by, bx, by);
    PaintClippedSegment(form, ax, ay, ax, by);
  } else {
    PaintClippedSegment(form, ax, ay, bx, by);
  }
}

bool PaintCircle(TChildForm* form, double cx, double cy, double r) {
  double sx, sy;
  WorldToScreen(form, cx, cy, sx, sy);
  return PaintScreenCircle(form, sx, sy, r * PixelsPerMm * form->ViewScale);
}

bool PaintArc(TChildForm* form, double cx, double cy, double r, double start, double end) {
  double sx, sy;
  WorldToScreen(form, cx, cy, sx, sy);
  return PaintScreenArc(form, sx, sy, r * PixelsPerMm * form->ViewScale, start, end);
}

bool PaintSymbol(TChildForm* form, std::int32_t nameIndex, int paletteIndex, double x, double y,
                 double angle, double scale) {
  const std::string& name = GetPoolText(form, nameIndex);
  const std::shared_ptr<const SymbolParts> parts = SymbolPartsOf(name);
  if (!parts || !parts->valid) {
    SelectPen(form, ltSolid, paletteIndex, 0);
    PaintText(form, false, name, x, y, 0.0, 1.0);
    // A file that is there but no symbol file shows the name only.
    if (parts) return true;
  } else {
    const bool turned = angle != 0.0;
    const double cs = turned ? std::cos(angle) : 1.0, sn = turned ? std::sin(angle) : 0.0;
    auto place = [&](double px, double py, double& ox, double& oy) {
      if (turned) {
        ox = x + scale * (px * cs - py * sn);
        oy = y + scale * (px * sn + py * cs);
      } else {
        ox = x + scale * px;
        oy = y + scale * py;
      }
    };
    for (const SymbolPart& part : parts->parts) {
      SelectPen(form, part.linetype, paletteIndex, part.widthFlag);
      double ax, ay;
      place(part.d[0], part.d[1], ax, ay);
      switch (part.kind) {
        case spLine: {
          double bx, by;
          place(part.d[2], part.d[3], bx, by);
          PaintWorldLine(form, ax, ay, bx, by);
          break;
        }
        case spCircle: PaintCircle(form, ax, ay, scale * part.d[2]); break;
        default: {
          double start = part.d[3], end = part.d[4];
          if (turned) {
            start += angle;
            end += angle;
            if (start < -kTwoPi) {
              start += kTwoPi;
              end += kTwoPi;
            } else if (end > kTwoPi) {
              start -= kTwoPi;
              end -= kTwoPi;
            }
          }
          PaintArc(form, ax, ay, scale * part.d[2], start, end);
          break;
        }
      }
    }
  }
  int px, py;
  if (!ScreenPixel(form, x, y, px, py)) return false;
  PaintSquare(*form->DrawCanvas, px, py);
  return true;
}

bool PaintEllipse(TChildForm* form, double cx, double cy, double rotation, double a, double b,
                  double start, double end) {
  constexpr double step = 0.0872664625997;  // 5 degrees
  const double limit = end + 0.00005;
  const bool turned = rotation != 0.0;
  const double cr = turned ? std::cos(rotation) : 1.0, sr = turned ? std::sin(rotation) : 0.0;
  auto vertex = [&](bool first, double t) {
    const double u = a * std::cos(t), v = b * std::sin(t);
    double sx, sy;
    if (turned)
      WorldToScreen(form, cx + u * cr - v * sr, cy + u * sr + v * cr, sx, sy);
    else
      WorldToScreen(form, cx + u, cy + v, sx, sy);
    PolylineToScreen(form, first, sx, sy);
  };
  if (std::isfinite(start) && std::isfinite(end)) {
    vertex(true, start);
    // The steps are counted: one turn has 72 chords, and a damaged range of
    // many turns or of huge angles must not keep the painter going.
    constexpr int kMaxChords = 2 * 72 + 1;
    const int steps = StepsBelow(limit - start - step, step, kMaxChords);
    for (int k = 1; k <= steps; ++k) vertex(false, start + k * step);
    vertex(false, end);
  }
  return PaintRefMark(form, cx, cy);
}

int CurveSplinePoints(const float* x, const float* y, int n, float* outX, float* outY,
                      float* tangentX, float* tangentY) {
  n = std::min(n, kMaxCurvePoints);
  if (n < 2) {
    for (int i = 0; i < n; ++i) outX[i] = x[i], outY[i] = y[i];
    if (n == 1 && tangentX) tangentX[0] = 0, tangentY[0] = 0;
    return std::max(n, 0);
  }
  float d[kMaxCurvePoints], e[kMaxCurvePoints];
  d[0] = 2.0f;
  e[0] = 0.5f;
  for (int i = 1; i < n - 1; ++i) {
    d[i] = 4.0f - e[i - 1];
    e[i] = 1.0f / d[i];
  }
  d[n - 1] = 2.0f - e[n - 2];

  float tx[kMaxCurvePoints], ty[kMaxCurvePoints];
  auto solve = [&](const float* p, float* t) {
    float r[kMaxCurvePoints], yv[kMaxCurvePoints];
    r[0] = 3.0f * (p[1] - p[0]);
    for (int i = 1; i < n - 1; ++i) r[i] = 3.0f * (p[i + 1] - p[i - 1]);
    r[n - 1] = 3.0f * (p[n - 1] - p[n - 2]);
    yv[0] = r[0] / d[0];
    for (int i = 1; i < n; ++i) yv[i] = (r[i] - yv[i - 1]) / d[i];
    t[n - 1] = yv[n - 1];
    for (int i = n - 2; i >= 0; --i) t[i] = yv[i] - e[i] * t[i + 1];
  };
  solve(x, tx);
  solve(y, ty);
  if (tangentX)
    for (int i = 0; i < n; ++i) tangentX[i] = tx[i], tangentY[i] = ty[i];

  int count = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const float c3x = 2.0f * (x[i] - x[i + 1]) + tx[i] + tx[i + 1];
    const float c2x = 3.0f * (x[i + 1] - x[i]) - 2.0f * tx[i] - tx[i + 1];
    const float c3y = 2.0f * (y[i] - y[i + 1]) + ty[i] + ty[i + 1];
    const float c2y = 3.0f * (y[i + 1] - y[i]) - 2.0f * ty[i] - ty[i + 1];
    outX[count] = x[i];
    outY[count] = y[i];
    ++count;
    for (int j = 1; j < kCurveChordsPerSpan; ++j) {
      const float s = static_cast<float>(j * 0.05);
      outX[count] = ((c3x * s + c2x) * s + tx[i]) * s + x[i];
      outY[count] = ((c3y * s + c2y) * s + ty[i]) * s + y[i];
      ++count;
    }
  }
  outX[count] = x[n - 1];
  outY[count] = y[n - 1];
  return count + 1;
}

bool PaintCurve(TChildForm* form, std::int32_t& index) {
  const std::int32_t last = ChainEnd(form, index);
  float px[kMaxCurvePoints], py[kMaxCurvePoints];
  int n = 0;
  // A chain of more points than the curve command makes can only come from a
  // damaged file: the first 200 points are drawn.
  for (std::int32_t i = index; i <= last && n < kMaxCurvePoints; ++i) {
    const ElementData& d = form->ElementRecords[i];
    const int count = std::min(form->ElementHeaders[i].Count(), kCurvePointsPerRecord);
    for (int k = 0; k < count && n < kMaxCurvePoints; ++k, ++n) {
      px[n] = d.CurveX(k);
      py[n] = d.CurveY(k);
    }
  }
  index = last;
  static float outX[kMaxCurveOutput], outY[kMaxCurveOutput];
  const int m = CurveSplinePoints(px, py, n, outX, outY);
  for (int i = 0; i < m; ++i) {
    double sx, sy;
    WorldToScreen(form, outX[i], outY[i], sx, sy);
    PolylineToScreen(form, i == 0, sx, sy);
  }
  bool visible = false;
  for (int i = 0; i < n; ++i) visible |= PaintRefMark(form, px[i], py[i]);
  return visible;
}

bool PaintHatching(TChildForm* form, std::int32_t& index) {
  const std::int32_t last = ChainEnd(form, index);
  bool visible = false;
  for (std::int32_t i = index; i <= last; ++i) {
    const ElementData& d = form->ElementRecords[i];
    const int count = std::min(form->ElementHeaders[i].Count(), kHatchSegmentsPerRecord);
    for (int k = 0; k < count; ++k)
      visible |= PaintWorldLine(form, d.HatchX1(k), d.HatchY1(k), d.HatchX2(k), d.HatchY2(k));
  }
  index = last;
  return visible;
}

PaintResult PaintElementKind(TChildForm* form, std::int32_t& index, int paletteIndex) {
  const ElementHeader& h = form->ElementHeaders[index];
  const ElementData& d = form->ElementRecords[index];
  auto result = [](bool visible) { return visible ? prVisible : prInvisible; };
  switch (h.Kind()) {
    case ekPoint: return result(PaintPointMark(form, d.Double(0), d.Double(1)));
    case ekLine: return result(PaintWorldLine(form, d.Double(0), d.Double(1), d.Double(2), d.Double(3)));
    case ekCircle: return result(PaintCircle(form, d.Double(0), d.Double(1), d.Double(2)));
    case ekArc:
      return result(PaintArc(form, d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Double(4)));
    case ekSymbol:
      return result(PaintSymbol(form, d.Int(kSymbolNameSlot), paletteIndex, d.Double(0), d.Double(1),
                                d.Double(2), d.Double(3)));
    case ekEllipse:
      return result(PaintEllipse(form, d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Double(4),
                                 d.Double(5), d.Double(6)));
    case ekCurve: return result(PaintCurve(form, index));
    case ekHatch: return result(PaintHatching(form, index));
    default:
      if ((IsDimensionKind(h.Kind()) || IsAnnotationKind(h.Kind())) && AnnotationPainter)
        return AnnotationPainter(form, h, d);
      return prNoPainter;
  }
}

bool DrawElement(TChildForm* form, std::int32_t index, int paletteIndex) {
  if (index < 0 || index >= form->ElementCount) return false;
  form->DrawCanvas->SetPenMode(pmCopy);
  const ElementHeader& h = form->ElementHeaders[index];
  if (IsFigureKind(h.Kind()))
    SelectPen(form, h.LineType(), paletteIndex, h.Thick() ? 1 : 0);
  else
    SelectPen(form, ltSolid, paletteIndex, 0);
  std::int32_t chain = index;
  const bool visible = PaintElementKind(form, chain, paletteIndex) == prVisible;
  form->update();
  return visible;
}

}  // namespace korvo
