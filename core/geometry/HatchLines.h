#pragma once
// The segments of a hatching: parallel scan lines at an angle and a pitch
// across a set of boundary lines, circles and arcs, paired even-odd, so that
// islands inside the outer boundary stay empty. Also the hatches exchange
// files hold, whose own pattern lines are clipped to their loops alike.

#include "core/geometry/WorkMeter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvo {

// One boundary element: kind 1 line (x1, y1, x2, y2), 2 circle (cx, cy, r),
// 3 arc (cx, cy, r, start, end); other kinds are passed over.
struct HatchBoundary {
  std::uint8_t kind = 0;
  double v[5] = {};
};

struct HatchSegment {
  float x1, y1, x2, y2;
};

enum HatchStatus : int {
  hsOk = 0,
  hsTooManyCrossings = 1,  // 32 crossings on one scan line
  hsTooManySegments = 2,   // the 1000th segment
};

inline constexpr int kHatchCrossingLimit = 32;
inline constexpr int kHatchSegmentLimit = 1000;

// Scan lines in direction angle (degrees) start one pitch beyond the boundary
// point nearest to a far point 90 degrees clockwise of that direction and
// advance by the pitch (> 0) until one meets nothing. A scan line through a
// vertex, or with an odd number of crossings, is moved on by a hundredth of
// the pitch. The segments run from each pair's crossing farther along the
// hatching direction to the nearer one. On a failure out holds nothing.
HatchStatus GenerateHatchLines(const std::vector<HatchBoundary>& boundary, double angleDeg, double pitch,
                               std::vector<HatchSegment>& out);

// ---- hatches read from drawing exchange files ----
// A hatch as such files hold it: boundary loops of edges in the hatch's own
// plane, and the lines of its pattern, already scaled and turned. The
// pattern is clipped to the loops by odd parity: each crossing of a loop
// toggles inside and outside, so loops inside loops are islands.

// A spline edge's own data: degree, knots, control points (x y pairs),
// weights (empty: all 1), or fit points and end tangents when it has no
// control points.
struct HatchSpline {
  int degree = 3;
  std::vector<double> knots, control, weights, fit;
  double startTangent[2] = {}, endTangent[2] = {};
  bool hasTangents = false;
};

struct HatchEdge {
  enum Kind : std::uint8_t { kLine = 1, kArc = 2, kEllipse = 3, kSpline = 4 };
  Kind kind = kLine;
  bool reversed = false;  // the loop runs from the end to the start (a clockwise arc)
  // kLine: x1 y1 x2 y2. kArc: cx cy r start end (radians, counter-clockwise
  // from start to end). kEllipse: cx cy, major axis mx my, minor to major
  // ratio, start and end parameters (counter-clockwise from start to end).
  double v[7] = {};

  // kSpline: its data, made on first use.
  HatchSpline& Spline() {
    if (!spline_) spline_.reset(new HatchSpline);
    return *spline_;
  }
  // The defaults when it has none.
  const HatchSpline& Spline() const {
    static const HatchSpline none;
    return spline_ ? *spline_ : none;
  }

 private:
  // Out of line, copied with the edge: most edges are lines and arcs, and a
  // file of many small hatches spent much of its read on their room.
  struct SplinePtr : std::unique_ptr<HatchSpline> {
    SplinePtr() = default;
    SplinePtr(const SplinePtr& o) : std::unique_ptr<HatchSpline>(o ? new HatchSpline(*o) : nullptr) {}
    SplinePtr(SplinePtr&&) noexcept = default;
    SplinePtr& operator=(const SplinePtr& o) {
      reset(o ? new HatchSpline(*o) : nullptr);
      return *this;
    }
    SplinePtr& operator=(SplinePtr&&) noexcept = default;
  };
  SplinePtr spline_;
};

struct HatchLoop {
  std::uint32_t flags = 0;  // 1 external, 2 polyline, 8 text box, 16 outermost
  std::vector<HatchEdge> edges;
};

struct HatchPatternLine {
  double angle = 0;  // radians
  double baseX = 0, baseY = 0, offsetX = 0, offsetY = 0;
  std::vector<double> dashes;  // > 0 dash, < 0 gap, 0 dot
};

struct HatchFill {
  bool solid = false;
  int style = 0;  // 0 odd parity over every loop, 1 outermost, 2 ignore islands
  std::vector<HatchLoop> loops;
  std::vector<HatchPatternLine> pattern;
};

// One piece of a pattern line; a dot is a dash of kHatchDotLength (or a
// quarter of its line's repeat, where that is shorter) centred on it.
struct HatchPiece {
  double x1, y1, x2, y2;
};

// The work of a scan line beside its crossings: the list it keeps them in.
inline constexpr std::uint64_t kHatchScanLineWork = 3;
// How long a dash a pattern's dot becomes: about a pen's width, so that it
// shows as a dot on screen and on paper, where a point element shows nothing.
inline constexpr double kHatchDotLength = 0.2;

// What the imports' notice of what they left out calls such a pattern (UTF-8).
inline constexpr const char* kHatchPatternLeftOut = "HATCH のパターン";

// Whether the loop takes part in the clipping under the hatch's style: all
// loops for odd parity, external and outermost ones for the outermost style,
// external ones when islands are ignored; never a text box.
bool HatchLoopClips(const HatchFill& fill, const HatchLoop& loop);

// How a clip of a hatch's pattern ended.
struct HatchClip {
  enum Status : std::uint8_t {
    kClipped,      // the pieces are made
    kStopped,      // the meter stopped: it tells which payer ran out
    kUnplaceable,  // a line's or a dash's number lies past what a double counts: the pattern is left out
    kOverStore,    // the pattern alone needs more pieces than the store has room for
  };
  Status status = kClipped;
  // kOverStore: the pieces the pattern needs (dashes counted whole where a
  // span cuts them), worked out without making them.
  std::uint64_t pieces = 0;
};

// The pieces of every pattern line clipped to the hatch's loops, their work
// charged to the meter before it is made: every test of a loop edge against
// a pattern line (for the extent, the count of crossings and their places),
// every scan line and crossing, every dash tried. Every count is an integer
// worked out once before its loop runs. A piece is an element to land and the
// store must have room for it: a pattern that needs more than the store's
// whole room is refused as kOverStore without stopping the meter, so that
// the hatch lands as its boundary and the read goes on; one that needs more
// than the room left stops the meter as a full store. Out is empty unless
// the pattern was clipped.
HatchClip ClipHatchPattern(const HatchFill& fill, std::vector<HatchPiece>& out, WorkMeter& meter);

// How far the chords a loop's spline edge is clipped by stray from it, in
// drawing units.
inline constexpr double kHatchEdgeFlatness = 0.0005;

// Points along a loop edge, from its start to its end, within tolerance of
// it (arcs, ellipses and splines); a line gives its two ends. The points of a
// curved edge are charged to the meter before they are made: none when it
// cannot pay for them (it stopped). A spline's are within SplineSampleGap of
// tolerance and its size, gapExtent where given (NurbsPolyline).
void HatchEdgePoints(const HatchEdge& edge, double tolerance, std::vector<double>& xy, WorkMeter& meter,
                     double gapExtent = -1);

// The hatch mirrored in x, as one whose plane is seen from below (its
// extrusion pointing down) lies in the drawing.
void MirrorHatchX(HatchFill& fill);

// One group of a hatch record in a drawing exchange file, its value read as
// a number (NaN for a text).
struct HatchGroup {
  int code;
  double value;
};

// The hatch of a record's groups, angles in degrees as the file has them; a
// clockwise arc or elliptic arc edge (the complements of its angles stored)
// comes back counter-clockwise, and a hatch seen from below (extrusion z
// below 0) mirrored into the drawing.
HatchFill ReadHatchGroups(const std::vector<HatchGroup>& groups);

}  // namespace korvo
