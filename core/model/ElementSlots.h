#pragma once
// Typed reading of the float64 kinds' records: a line's ends, a circle's
// centre and radius, an arc's angles ... in place of raw slot numbers.
// Writing stays with the Append functions of the store.

#include "core/model/ElementRecords.h"

namespace korvo {

struct PointSlots {
  double X, Y;
};
struct LineSlots {
  double X1, Y1, X2, Y2;
};
struct CircleSlots {
  double Cx, Cy, R;
};
// Counter-clockwise from Start to End, radians.
struct ArcSlots {
  double Cx, Cy, R, Start, End;
};
struct SymbolSlots {
  double X, Y, Angle, Scale;
  std::int32_t NameIndex;  // text index of the symbol file's stored name
};
// Semi-axes A along the rotated x axis and B; parameter angles Start to End.
struct EllipseSlots {
  double Cx, Cy, Rotation, A, B, Start, End;
};

inline PointSlots PointOf(const ElementData& d) { return {d.Double(0), d.Double(1)}; }
inline LineSlots LineOf(const ElementData& d) { return {d.Double(0), d.Double(1), d.Double(2), d.Double(3)}; }
inline CircleSlots CircleOf(const ElementData& d) { return {d.Double(0), d.Double(1), d.Double(2)}; }
inline ArcSlots ArcOf(const ElementData& d) {
  return {d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Double(4)};
}
inline SymbolSlots SymbolOf(const ElementData& d) {
  return {d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Int(kSymbolNameSlot)};
}
inline EllipseSlots EllipseOf(const ElementData& d) {
  return {d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Double(4), d.Double(5), d.Double(6)};
}

}  // namespace korvo
