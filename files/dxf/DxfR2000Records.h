#pragma once
// The records of the AutoCAD 2000 form: every object has a handle and names
// its owner, entities live in model space or in a block, and blocks are
// listed in the block record table before the BLOCKS section. The document
// collects blocks and entities first, then writes the header and tables that
// name them.

#include "files/dxf/DxfDimensionDefs.h"
#include "files/dxf/DxfPairs.h"

#include <span>
#include <string>
#include <string_view>
#include <deque>
#include <vector>

namespace korvo {

struct SinkPoint;

// A box grown by the points it is shown.
struct DxfBox {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  void Add(double x, double y);
  void Add(const DxfBox& box);
  bool Empty() const { return minX > maxX; }
};

// The line type and weight of the strokes that follow.
struct DxfStroke {
  int linetype = 0;  // Linetype code
  bool thick = false;
};

class DxfDocument;

// Entity records into one owner (model space or a block): each on the
// current layer, in the current colour (0: the colour of the block's insert).
class DxfEntities {
 public:
  DxfEntities(DxfDocument& doc, std::string& out, unsigned owner, DxfBox& box)
      : doc_(doc), out_(out), owner_(owner), box_(box) {}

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

  DxfPairs& Pairs() { return pairs_; }
  // The entity's opening: type, handle, owner, layer, colour, and the stroke
  // when strokes is set.
  void Head(std::string_view type, bool strokes);
  DxfBox& Box() { return box_; }

 private:
  DxfDocument& doc_;
  std::string& out_;
  DxfPairs pairs_{out_};
  unsigned owner_;
  DxfBox& box_;
};

class DxfDocument {
 public:
  DxfDocument();

  unsigned NewHandle() { return next_++; }

  struct Block {
    std::string name;
    bool anonymous = false;
    unsigned record = 0, begin = 0, end = 0;
    std::string body;
    DxfBox box;  // in the block's own coordinates
  };
  // A new block; anonymous blocks are named by their prefix ('D' dimension,
  // 'U' other) and a number.
  Block& NewBlock(const std::string& name);
  Block& NewAnonymousBlock(char prefix);
  DxfEntities BlockEntities(Block& block) { return DxfEntities(*this, block.body, block.record, block.box); }
  DxfEntities ModelEntities() { return DxfEntities(*this, model_, modelRecord_, extents_); }

  // Handles the entities refer to.
  unsigned TextStyle() const { return textStyle_; }
  unsigned DimStyle() const { return dimStyle_; }

  // The sheet of the current page: where its paper lies in the drawing, the
  // paper's size, and the line types' scale.
  struct Sheet {
    DxfBox limits;
    double paperWidth = 0, paperHeight = 0;
    double ltscale = 1;
    // The sizes a reader that draws dimensions anew takes from their style:
    // arrow, text height, extension line beyond the dimension line and gap
    // off the object, text gap, decimals and measure scale.
    double arrow = 2.5, text = 3.2, extension = 1.25, offset = 0.625, gap = 0.625, measureScale = 1;
    int decimals = 2;
  };
  // The whole file, with the layers in order.
  std::string Finish(const std::vector<std::string>& layers, const Sheet& sheet);

 private:
  unsigned next_ = 1;
  unsigned modelRecord_, paperRecord_, modelLayout_, paperLayout_;
  unsigned textStyle_, dimStyle_;
  unsigned anonymous_ = 0;
  std::string model_;
  std::deque<Block> blocks_;  // stays in place as it grows
  DxfBox extents_;
};

// The name of a line type in the table of this form.
const char* DxfR2000Linetype(int linetype);

}  // namespace korvo
