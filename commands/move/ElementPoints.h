#pragma once
// The points of an element record, whatever their precision: figures keep
// doubles, curves, hatching, dimensions and annotations float32 slots. Moving
// commands and the cut-and-paste work file map them through one walk.

#include "core/model/ElementRecords.h"

#include <cstdint>
#include <span>

namespace korvo {

// The first slot of each float32 (x, y) pair of a dimension or annotation kind.
std::span<const int> FloatPointPairs(std::int32_t kind);

// Calls f(x, y) with each point of the record (count: the record's point or
// segment count for curves and hatching) and stores what f leaves, in the
// field's own precision. Kinds without points are left as they are.
template <typename F>
void MapPoints(std::int32_t kind, int count, ElementData& d, F f) {
  auto doubles = [&](int n) {
    double x = d.Double(n), y = d.Double(n + 1);
    f(x, y);
    d.SetDouble(n, x);
    d.SetDouble(n + 1, y);
  };
  auto floats = [&](int sx, int sy) {
    double x = d.Float(sx), y = d.Float(sy);
    f(x, y);
    d.SetFloat(sx, float(x));
    d.SetFloat(sy, float(y));
  };
  switch (kind) {
    case ekPoint:
    case ekCircle:
    case ekArc:
    case ekSymbol:
    case ekEllipse: doubles(0); return;
    case ekLine:
      doubles(0);
      doubles(2);
      return;
    case ekCurve:
      for (int j = 0; j < count && j < kCurvePointsPerRecord; ++j) floats(j, 8 + j);
      return;
    case ekHatch:
      for (int j = 0; j < count && j < kHatchSegmentsPerRecord; ++j) {
        floats(j, 4 + j);
        floats(8 + j, 12 + j);
      }
      return;
    default:
      for (int s : FloatPointPairs(kind)) floats(s, s + 1);
  }
}

}  // namespace korvo
