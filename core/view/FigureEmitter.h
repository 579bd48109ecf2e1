#pragma once
// The figure emitter: every figure kind (point, line, circle, arc, symbol,
// ellipse, curve, hatching) in drawing units into a GeometrySink, and the
// dimension and annotation kinds through their layouts. The screen and the
// print renderer are sinks of it; where outputs differ the difference is a
// parameter (FigureParams, DimLayout) or a primitive the sink answers its
// own way (the point mark, a symbol's insertion mark, reference marks).

#include "core/model/Drawing.h"

#include <cstdint>
#include <vector>

namespace korvo {

class GeometrySink;
struct SinkPoint;
struct DimLayout;

struct FigureParams {
  // Ellipse chords: the parameter step in radians, and the bound on a damaged
  // range: false counts the chords (at most two turns' worth), true draws
  // nothing for a range that is no number and stops two turns after the start.
  double EllipseStep;
  bool EllipseTurnLimit;
  // A symbol file that is there but holds no symbol shows its stored name.
  bool ForeignSymbolShowsName;
  // Chords a span of a curve's spline (1-20).
  int CurveChords = 20;
  // Symbol parts keep the width flag of their record; false draws them thin.
  bool SymbolPartWidths = true;
  // A curve of more than kMaxCurvePoints points is drawn whole; otherwise its
  // first kMaxCurvePoints points are.
  bool CurvesOfAnyLength = false;
  // A symbol whose file is missing shows its stored name.
  bool MissingSymbolShowsName = true;
};
inline constexpr FigureParams kScreenFigures{0.0872664625997, false, true};
inline constexpr FigureParams kHardCopyFigures{0.08726646259971647, true, false};
// Plotters and PDF: whole curves, no names for missing symbols; PDF draws
// symbol parts thin.
inline constexpr FigureParams kPlotFigures{kHardCopyFigures.EllipseStep, true, false, 20,
                                           true, true, false};
inline constexpr FigureParams kPdfFigures{kHardCopyFigures.EllipseStep, true, false, 20,
                                          false, true, false};

// Result of emitting an element: visible, invisible, or a kind the emitter
// has nothing for (the caller then leaves esDisplayed as it was).
enum PaintResult : int { prInvisible = 0, prVisible = 1, prNoPainter = -1 };

// Emits element index of drawing with the pen already chosen on the sink.
// Curves and hatching emit the chain from index and set index to its last
// slot. Dimensions and annotations are laid out with layout; with no layout
// they have nothing here. Visible as the painters count it: a drawn part of a
// line, circle, arc or hatching; the reference point of the other kinds.
PaintResult EmitElement(GeometrySink& sink, const FigureParams& params, const DimLayout* layout,
                        const TDrawing* drawing, std::int32_t& index);

// The single figures, for the painters that draw one without a record.
bool EmitSymbol(GeometrySink& sink, const FigureParams& params, const TDrawing* drawing,
                std::int32_t nameIndex, double x, double y, double angle, double scale);
bool EmitEllipse(GeometrySink& sink, const FigureParams& params, double cx, double cy, double rotation,
                 double a, double b, double start, double end);
bool EmitCurve(GeometrySink& sink, const FigureParams& params, const TDrawing* drawing, std::int32_t& index);
bool EmitHatching(GeometrySink& sink, const TDrawing* drawing, std::int32_t& index);

// How far the parts of the symbol named by pool text nameIndex reach from its
// insertion point at scale 1; negative when no parts show (a missing or
// foreign file, which shows the name instead).
double SymbolReach(const TDrawing* drawing, std::int32_t nameIndex);

// While one exists, placed symbols resolve and read each symbol file once: a
// full repaint or a printed page draws many placements of the same symbols,
// and no file changes while it runs. Outside such a scope every placement
// reads its file again.
class SymbolReadScope {
 public:
  SymbolReadScope();
  ~SymbolReadScope();
  SymbolReadScope(const SymbolReadScope&) = delete;
  SymbolReadScope& operator=(const SymbolReadScope&) = delete;
};

// Curves: a natural cubic spline, 20 chords a span, in single precision;
// the screen and the print draw at most kMaxCurvePoints points of it.
inline constexpr int kCurveChordsPerSpan = 20;
inline constexpr int kMaxCurveOutput = (kMaxCurvePoints - 1) * kCurveChordsPerSpan + 1;
// The spline through n points (n limited to kMaxCurvePoints) into out, which
// holds kMaxCurveOutput points; returns the number of points written
// ((n - 1) x 20 + 1, or n when n < 2). tangentX/Y, when given, receive the
// tangents (n values). chords (1-20) sets the chords a span for outputs that
// sample the same shape more coarsely.
int CurveSplinePoints(const float* x, const float* y, int n, float* outX, float* outY,
                      float* tangentX = nullptr, float* tangentY = nullptr,
                      int chords = kCurveChordsPerSpan);
// The spline through all n points into out ((n - 1) x chords + 1 points, or n
// when n < 2).
void CurveSpline(const std::vector<float>& x, const std::vector<float>& y, std::vector<SinkPoint>& out,
                 int chords = kCurveChordsPerSpan);
// The tangents of the spline through all n >= 2 points, as the chords follow
// them: span i runs from point i with tangent i to point i + 1 with tangent
// i + 1 over a unit parameter.
void CurveTangents(const std::vector<float>& x, const std::vector<float>& y, std::vector<float>& tangentX,
                   std::vector<float>& tangentY);
// The points of the curve chain that starts at index (at most
// kMaxCurvePoints) into x and y; returns their number.
int CurveChainPoints(const TDrawing* drawing, std::int32_t index, float* x, float* y);

}  // namespace korvo
