#pragma once
// A geometry sink that keeps what it is asked to draw, in drawing units and in
// order, without pixels: the layouts of dimensions, annotations and title
// frames can be read back exactly.

#include "core/view/GeometrySink.h"

#include <string>
#include <vector>

namespace korvo {

struct RecordedShape {
  enum Kind { Pen, Segment, Arc, Circle, Rectangle, Text, RefMark, Polyline, PointMark, InsertionMark };
  Kind kind = Pen;
  // Pen: linetype, width flag. Segment and Rectangle: x1, y1, x2, y2. Arc: cx,
  // cy, r, start, end. Circle: cx, cy, r. Text: x, y, angle, final height (the
  // given height x the dimension scale). RefMark, PointMark, InsertionMark:
  // x, y. Polyline: its points.
  double v[5] = {};
  std::string text;  // Text only
  std::vector<SinkPoint> points;  // Polyline only
  bool slant = false;
};

class RecordingCanvas final : public GeometrySink {
 public:
  // dimScale: the factor texts are scaled by, as a page's DimScale scales them.
  explicit RecordingCanvas(double dimScale = 1.0) : dimScale_(dimScale) {}

  void Pen(int linetype, int widthFlag) override;
  bool Segment(double x1, double y1, double x2, double y2) override;
  bool Arc(double cx, double cy, double r, double start, double end) override;
  bool Circle(double cx, double cy, double r) override;
  void Polyline(std::span<const SinkPoint> points) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  bool Text(bool slant, std::string_view text, double x, double y, double angle,
            double height) override;
  bool RefMark(double x, double y) override;
  bool PointMark(double x, double y) override;
  bool InsertionMark(double x, double y) override;
  bool Inside(double x, double y) override;

  // What the drawing calls answer (everything counts as shown unless told).
  bool visible = true;
  std::vector<RecordedShape> shapes;

  // The shapes of one kind, in order.
  std::vector<RecordedShape> Of(RecordedShape::Kind kind) const;
  void Clear() { shapes.clear(); }

 private:
  RecordedShape& Add(RecordedShape::Kind kind);
  double dimScale_;
};

}  // namespace korvo
