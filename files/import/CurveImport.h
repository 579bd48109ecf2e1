#pragma once
// Figures the imports bring in that the program's elements hold only within
// a tolerance: a spline as the program's curve, or as lines where no curve
// through at most kMaxCurvePoints points follows it closely enough.

#include "core/geometry/FigurePoints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvo {

class TDrawing;

// How far an imported figure may stray from the file's, in drawing units.
inline constexpr double kImportTolerance = 0.01;
// The share of its size a spline over 1,000 across lands within instead:
// what a drawing that large shows of it, and what keeps a contour map whole.
inline constexpr double kImportRelativeTolerance = 1e-5;

// An affine placement of the plane: (x, y) goes to
// (xx x + yx y + dx, xy x + yy y + dy).
struct PlanePlace {
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
  PlanePoint operator()(const PlanePoint& p) const { return {p.X * xx + p.Y * yx + dx, p.X * xy + p.Y * yy + dy}; }
  // The most it lengthens any length (its larger singular value): what a
  // tolerance in the placed figure is divided by in the unplaced one.
  double Stretch() const;
};

// What the store keeps of a spline: the program's curve through the points
// (or curves, one after another, each through its count of them, the next
// starting where the last ended), or lines joining them one to the next.
struct SplineFigure {
  bool curve = false;
  std::vector<PlanePoint> points;
  std::vector<int> counts;  // of each curve's points
};

// The size a spline's allowance is of where it lands: the extent of its
// control points there (the larger of width and height), or where that is
// less the size below which the absolute tolerance is the larger, so that
// every copy below it is sampled and fitted alike.
inline double SplineAllowanceSize(double placedExtent) {
  return std::max(kImportTolerance / kImportRelativeTolerance, placedExtent);
}

// The figure of a spline given by samples whose chords lie within
// SplineSampleGap(kSplineSampleGap, size) / stretch of it: one curve where the
// curve the painters draw through points taken from the samples follows them
// closely enough, else a few such curves where they make fewer records than
// lines, else lines. Fitted where the samples lie, and placed by a placement
// that lengthens nothing more than stretch and lands it no smaller than size
// (SplineAllowanceSize), it stays within kImportTolerance (or
// kImportRelativeTolerance of that size, where that is more) of the placed
// spline: both the curves and lines follow an affine placement, so one fit
// serves every such copy. With no size, the samples' own size stretched.
SplineFigure FitSampledSpline(std::span<const PlanePoint> samples, double stretch = 1, double size = HUGE_VAL);

// The elements the store takes for the figure: its curves' records, or its
// lines (at most: a placement may leave some out).
std::int64_t SplineFigureElements(const SplineFigure& figure);

// The figure placed into the drawing (what lands is paid by the import's
// meter, which counts the store's new elements). False when the store had no
// room (the caller tells of it).
bool AppendSplineFigure(TDrawing* drawing, const SplineFigure& figure, const PlanePlace& place = {});

// The curves of an import's entities, sampled in the entities' own
// coordinates and kept for the whole read for the copies that stretch them
// alike: the copies of a block take the samples (and the figure fitted to
// them) placed by their own placement instead of sampling and fitting the
// curve again each. A curve is known by its entity (or hatch edge), the
// stretch of its copies and the class of the size its allowance is of where
// they land (ClassSize): copies turned alike, whose extents differ, share
// the shape of their class, sampled and fitted for the class's least size,
// whichever copy comes first. The memory a shape keeps is charged to the
// read's meter when it is kept (ShapeWork), so that the read's pay bounds it.
class CurveShapes {
 public:
  struct Shape {
    const void* source = nullptr;  // the entity or edge the curve is of
    double stretch = 0;            // of the copies it serves
    double size = 0;               // its allowance's: its class's, at most theirs
    std::vector<PlanePoint> samples;
    std::optional<SplineFigure> figure;  // fitted once, when a store first takes it
  };
  // The kept shape of the source for a copy of this stretch and allowance
  // size: the one of its size's class. Or null.
  Shape* Find(const void* source, double stretch, double size);
  // A fresh shape of the source and stretch for the class of the size (its
  // size that class's), kept until the read ends.
  Shape& Keep(const void* source, double stretch, double size);
  // The least size of the class an allowance size falls in, on a fixed grid
  // of classes kSizeSpread apart: at most the size, and less only by that
  // factor. The allowance shrinks with the size (and is the same below
  // SplineAllowanceSize's least), so that what is sampled and fitted for it
  // serves every copy of the class.
  static double ClassSize(double size);
  // The work of keeping a shape of this many samples: its place, its samples
  // and the figure fitted to them, which has no more points than they.
  static std::uint64_t ShapeWork(std::size_t samples);

 private:
  // How much finer a copy's allowance may be than its own size asks: the
  // copies of one spline turned every way (whose extents differ by up to a
  // square root of 2) share a few shapes.
  static constexpr double kSizeSpread = 1.0905077326652577;  // 2^(1/8)
  // By source, then stretch, then class size: the copies turned alike of one
  // source may differ in the stretch's last bits, found beside each other.
  std::map<std::tuple<std::uintptr_t, double, double>, Shape> kept_;
};

// The figures of splines fitted from placed samples, for the copies of a
// block that follow them already placed (a viewer's records that come
// without the figure of the shape they place): a copy whose
// samples are a kept spline's, each moved alike, takes that figure moved
// instead of fitting it again. The panel keeps no link from a record to the
// curve it came from, so a copy is known by its samples alone: as many, and
// each one's offset from its first within kSameMove of the kept spline's,
// looked up by a key of the offsets of a few of them on a coarse grid. The
// samples are looked at where the caller keeps them, never copied: a large
// drawing's run to tens of megabytes. The samples and figures kept are
// capped (kMostKeptPoints), the least lately used dropped.
class MovedSplineFits {
 public:
  // The figure of the samples, fitted or kept, and the move that places it.
  // The samples must stay in place, unchanged, as long as the fits.
  const SplineFigure& Fit(std::span<const PlanePoint> samples, PlanePlace& move);
  // The most samples and figure points kept together.
  static constexpr std::size_t kMostKeptPoints = std::size_t(1) << 22;
  // The samples and figure points kept now.
  std::size_t KeptPoints() const { return points_; }

 private:
  struct Kept {
    std::uint64_t key;
    std::span<const PlanePoint> samples;
    SplineFigure figure;
  };
  std::list<Kept> used_;  // the latest used first
  std::unordered_multimap<std::uint64_t, std::list<Kept>::iterator> byKey_;
  std::size_t points_ = 0;
};

}  // namespace korvo
