/*
 * Each sink call appends one RecordedShape to shapes, in call order, with its numbers stored in v
 * as given. Only the text height is changed, multiplied by the dimension scale passed at
 * construction. Every call that answers returns the public visible flag, so a test can make all
 * output look hidden. Of copies out the shapes of one kind in their order, and Clear empties the
 * list for the next layout.
 */
#include "core/view/RecordingCanvas.h"

namespace korvo {

// The reference lives only until the next Add, since emplace_back may move the vector's storage;
// each caller fills its shape before adding another.
RecordedShape& RecordingCanvas::Add(RecordedShape::Kind kind) {
  RecordedShape& shape = shapes.emplace_back();
  shape.kind = kind;
  return shape;
}

void RecordingCanvas::Pen(int linetype, int widthFlag) {
  RecordedShape& s = Add(RecordedShape::Pen);
  s.v[0] = linetype;
  s.v[1] = widthFlag;
}

bool RecordingCanvas::Segment(double x1, double y1, double x2, double y2) {
  RecordedShape& s = Add(RecordedShape::Segment);
  s.v[0] = x1, s.v[1] = y1, s.v[2] = x2, s.v[3] = y2;
  return visible;
}

bool RecordingCanvas::Arc(double cx, double cy, double r, double start, double end) {
  RecordedShape& s = Add(RecordedShape::Arc);
  s.v[0] = cx, s.v[1] = cy, s.v[2] = r, s.v[3] = start, s.v[4] = end;
  return visible;
}

bool RecordingCanvas::Circle(double cx, double cy, double r) {
  RecordedShape& s = Add(RecordedShape::Circle);
  s.v[0] = cx, s.v[1] = cy, s.v[2] = r;
  return visible;
}

void RecordingCanvas::Polyline(std::span<const SinkPoint> points) {
  // The points are copied, so the caller's span need not outlive the call.
  Add(RecordedShape::Polyline).points.assign(points.begin(), points.end());
}

void RecordingCanvas::Rectangle(double x1, double y1, double x2, double y2) {
  RecordedShape& s = Add(RecordedShape::Rectangle);
  s.v[0] = x1, s.v[1] = y1, s.v[2] = x2, s.v[3] = y2;
}

bool RecordingCanvas::Text(bool slant, std::string_view text, double x, double y, double angle,
                           double height) {
  RecordedShape& s = Add(RecordedShape::Text);
  // Only the height is scaled: height 3.5 with a dimension scale of 2 records 7, while position
  // and angle stay as given.
  s.v[0] = x, s.v[1] = y, s.v[2] = angle, s.v[3] = height * dimScale_;
  s.text = std::string(text);
  s.slant = slant;
  return visible;
}

bool RecordingCanvas::RefMark(double x, double y) {
  RecordedShape& s = Add(RecordedShape::RefMark);
  s.v[0] = x, s.v[1] = y;
  return visible;
}

bool RecordingCanvas::PointMark(double x, double y) {
  RecordedShape& s = Add(RecordedShape::PointMark);
  s.v[0] = x, s.v[1] = y;
  return visible;
}

bool RecordingCanvas::InsertionMark(double x, double y) {
  RecordedShape& s = Add(RecordedShape::InsertionMark);
  s.v[0] = x, s.v[1] = y;
  return visible;
}

// The point is ignored: the answer is the visible flag alone.
bool RecordingCanvas::Inside(double, double) { return visible; }

// Returns copies, so a later Clear leaves the result intact.
std::vector<RecordedShape> RecordingCanvas::Of(RecordedShape::Kind kind) const {
  std::vector<RecordedShape> result;
  for (const RecordedShape& s : shapes)
    if (s.kind == kind) result.push_back(s);
  return result;
}

}  // namespace korvo
