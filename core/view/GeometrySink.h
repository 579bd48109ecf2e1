#pragma once
// Where the geometry of figures, dimensions, annotations and title frames goes.
// It is computed once, in drawing units (the figure emitter, the layouts), and
// handed to a sink: the screen
// sink draws it through the window's painters; a recording keeps it for
// inspection; the hard-copy outputs add sinks of their own. Per-output
// differences are parameters of the layout, not copies of it.

#include <span>
#include <string_view>

namespace korvo {

class TChildForm;
struct DimLayout;

struct SinkPoint {
  double x, y;
};

class GeometrySink {
 public:
  virtual ~GeometrySink() = default;

  // The pen of the strokes that follow: a Linetype and a width flag (0 normal,
  // 1 thick). Dimensions and annotations draw in the pen the caller chose and
  // never call it; title frames set it per record.
  virtual void Pen(int linetype, int widthFlag) = 0;
  // The pen number (0-15) of a title-frame record; only plotters draw in it.
  virtual void ItemPen(int) {}
  // A straight stroke; true when some of it was drawn.
  virtual bool Segment(double x1, double y1, double x2, double y2) = 0;
  // Counter-clockwise from start to end (radians).
  virtual bool Arc(double cx, double cy, double r, double start, double end) = 0;
  virtual bool Circle(double cx, double cy, double r) = 0;
  // Connected strokes through the points in order (the chords of ellipses
  // and curves); nothing for fewer than one point.
  virtual void Polyline(std::span<const SinkPoint> points) = 0;
  // An axis-parallel rectangle from two corners (the paper outline).
  virtual void Rectangle(double x1, double y1, double x2, double y2) = 0;
  // A text in the stroke font: the lower left corner of its first cell at
  // (x, y), its base line at angle, cell height height x the sink's dimension
  // scale; true when its start lies inside what the sink shows.
  virtual bool Text(bool slant, std::string_view text, double x, double y, double angle,
                    double height) = 0;
  // The reference mark of texts and dimensions; only the screen shows it.
  virtual bool RefMark(double x, double y) = 0;
  // RefMark of each point in turn (a curve's points); true when any is shown.
  virtual bool RefMarks(std::span<const float> x, std::span<const float> y);
  // The mark of a point element; true when shown.
  virtual bool PointMark(double x, double y) = 0;
  // A placed symbol's insertion point: the screen marks it whether or not
  // reference marks are shown; true when shown.
  virtual bool InsertionMark(double x, double y) = 0;
  // Whether a point lies inside what the sink shows.
  virtual bool Inside(double x, double y) = 0;
};

// Draws on a drawing window's canvas with the pen the caller selected; Pen
// selects in paletteIndex.
class ScreenSink final : public GeometrySink {
 public:
  ScreenSink(TChildForm* form, int paletteIndex) : form_(form), palette_(paletteIndex) {}
  void Pen(int linetype, int widthFlag) override;
  bool Segment(double x1, double y1, double x2, double y2) override;
  bool Arc(double cx, double cy, double r, double start, double end) override;
  bool Circle(double cx, double cy, double r) override;
  void Polyline(std::span<const SinkPoint> points) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  bool Text(bool slant, std::string_view text, double x, double y, double angle,
            double height) override;
  bool RefMark(double x, double y) override;
  bool RefMarks(std::span<const float> x, std::span<const float> y) override;
  bool PointMark(double x, double y) override;
  bool InsertionMark(double x, double y) override;
  bool Inside(double x, double y) override;

 private:
  TChildForm* form_;
  int palette_;
};

// The dimension layout of the hard-copy outputs: the window's scaled sizes
// with the printed page's dimension scale, the angle dimension's extra arc
// running on by the extension-line overshoot, and tolerances only when both
// are set.
DimLayout HardCopyDimLayout(const TChildForm* form, double pageDimScale);

// The dimension layout of the exported files (DXF, PDF): the hard-copy one
// whose angle dimensions draw a leg's extension line from the leg's end when
// it differs from the radius by more than 0.1 and keep their extra arcs'
// angles as computed, and whose datum dimensions count the tolerance column
// in bytes.
DimLayout ExportDimLayout(const TChildForm* form, double dimScale);

}  // namespace korvo
