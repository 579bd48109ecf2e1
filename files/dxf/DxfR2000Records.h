#pragma once
// The entity records of the AutoCAD 2000 form: every record has a handle
// and names its owner, model space or a block, and each grows the box of
// what its owner holds.

#include "files/dxf/DxfDimensionDefs.h"
#include "files/dxf/DxfGroupWriter.h"

#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

struct SinkPoint;

// A box grown by the points it is shown.
struct DxfBox {
  static constexpr double kNone = std::numeric_limits<double>::infinity();
  double minX = kNone, minY = kNone, maxX = -kNone, maxY = -kNone;
  void Add(double x, double y);
  void Add(const DxfBox& box);
  bool Empty() const { return minX > maxX; }
};

// The line type and weight of the strokes that follow.
struct DxfStroke {
  int linetype = 0;  // Linetype code
  bool thick = false;
};

// The handles of one file, given out in order.
class DxfHandles {
 public:
  unsigned New() { return next_++; }
  unsigned Next() const { return next_; }

 private:
  unsigned next_ = 1;
};

// Entity records into one owner (model space or a block): each on the
// current layer, in the current colour (0: the colour of the block's insert).
class DxfEntities {
 public:
  DxfEntities(DxfHandles& handles, DxfGroupWriter& out, unsigned owner, DxfBox& box)
      : handles_(handles), pairs_(out), owner_(owner), box_(box) {}

  std::string layer = "0";
  int colour = 0;
  DxfStroke stroke;

  void Point(double x, double y);
  void Line(double x1, double y1, double x2, double y2);
  void Circle(double cx, double cy, double r);
  // Counter-clockwise from start to end, radians.
  void Arc(double cx, double cy, double r, double start, double end);
  void Polyline(std::span<const SinkPoint> points);
  // A one-line text from the left end of its base line; angle in radians.
  void Text(std::string_view text, double x, double y, double angle, double height);
  // Several lines: the first line's base line starts at (x, y).
  void MText(const std::vector<std::string>& lines, double x, double y, double angle, double height);
  // Semi-axes a along rotation and b, parameters start to end (radians).
  void Ellipse(double cx, double cy, double rotation, double a, double b, double start, double end);
  // A cubic B-spline: knots, control points.
  void Spline(const std::vector<double>& knots, const std::vector<SinkPoint>& control);
  // A placement of block name: its origin at (x, y), scaled and turned
  // (radians); box is the block's own extent.
  void Insert(std::string_view name, const DxfBox& box, double x, double y, double scale, double angle);

  // A dimension drawn by block name, its text's middle at (tx, ty).
  void Dimension(std::string_view name, const DxfDimensionDef& def, double tx, double ty);

  // The entity's opening: type, handle, owner, layer, colour, and the stroke
  // when strokes is set.
  void Head(std::string_view type, bool strokes);
  DxfBox& Box() { return box_; }

 private:
  DxfHandles& handles_;
  DxfGroupWriter& pairs_;
  unsigned owner_;
  DxfBox& box_;
};

// The name of a line type in the table of this form.
const char* DxfR2000Linetype(int linetype);

}  // namespace korvo
