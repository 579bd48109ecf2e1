#pragma once
// A dimension element as a DXF DIMENSION: its type, the definition points
// that type asks for, placed so that a reader measures the element's value
// from them, and the text that overrides the measurement where the drawn
// text differs from it.

#include "core/model/ElementRecords.h"

#include <optional>
#include <string>

namespace korvo {

class TDrawing;

enum DxfDimType : int {
  ddRotated = 0,
  ddAligned = 1,
  ddDiameter = 3,
  ddRadius = 4,
  ddAngular3P = 5,
  ddOrdinate = 6,
  ddOrdinateX = 64,  // with ddOrdinate: the x coordinate is measured
};

struct DxfPoint {
  double x = 0, y = 0;
};

struct DxfDimensionDef {
  int type = ddRotated;
  DxfPoint p10, p13, p14, p15;  // as the type uses them
  double angle = 0;             // of a linear dimension's line, radians
  double measurement = 0;
  std::string override;  // Shift-JIS in MTEXT notation; empty: the measurement
};

// The DIMENSION of a dimension element; nothing for the kinds DXF has no
// type for (chamfer, automatic, an arc length) and for a record whose
// points give no such dimension.
std::optional<DxfDimensionDef> DxfDimensionOf(const TDrawing* drawing, const ElementHeader& header,
                                              const ElementData& record);

// A text as MTEXT shows it: the format codes' own characters escaped (the
// second byte of a double-byte character is none of them).
std::string DxfMTextLiteral(std::string_view text);

}  // namespace korvo
