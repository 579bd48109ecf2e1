#pragma once
// Plot files for pen plotters: a plotter definition names the command set
// (GP-GL, HP-GL or IP-M), the unit, the line-type strings and the raw blocks
// for the start, the paper and the end; the plot sink turns the shown pages
// of a drawing window into commands of that set, pen by pen.

#include "core/view/GeometrySink.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

class TChildForm;
struct PageRecord;

enum PlotDialect : std::uint8_t { pdGpGl = 0, pdHpGl = 1, pdIpM = 2 };

// What a plotter definition file holds. Every read starts from GP-GL and a
// unit of 0.025 mm: a definition never inherits another one's values.
struct PlotterDefinition {
  PlotDialect Dialect = pdGpGl;
  double Unit = 0.025;               // millimetres per plotter unit
  std::string LineTypes[5];          // straight strokes, line types 0-4
  std::string ArcTypes[5];           // arcs and circles
  std::string Init, Paper[5], Exit;  // raw blocks, lines ending in "\n"
};

// Reads a definition from its bytes (lines end in CR LF or LF).
PlotterDefinition ParsePlotterDefinition(std::string_view bytes);

// The plotter definition chosen by the PlotterFile setting.
std::string PlotterDefinitionPath();

// Takes the next bytes of a plot file; false when they could not be written.
using PlotOut = std::function<bool(std::string_view)>;

// The state of one plot file being written, and its primitives. Coordinates
// are paper millimetres; world coordinates are mapped with the page. The
// file goes to out a block at a time, its lines ending in CR LF.
class PlotWriter {
 public:
  PlotWriter(const PlotterDefinition& def, const PageRecord& page, PlotOut out);

  // Thrown by Put when out refuses a block: the writing ends there instead of
  // formatting the rest of a file that cannot be written.
  struct Refused {};

  // Hands out the rest; false when out refused it.
  bool Finish();
  // Appends definition text, its line feeds as CR LF.
  void Raw(std::string_view text);
  // Appends bytes as they are; every byte of the file goes through here
  // (throws Refused).
  void Put(std::string_view bytes);
  int PassPen = 0;  // plotter pen (1-16) of the pass being written

  void SelectPen(int pen);
  void Line(int pen, int linetype, double x1, double y1, double x2, double y2);
  void Arc(int pen, int linetype, double cx, double cy, double r, double start, double end);
  void Circle(int pen, int linetype, double cx, double cy, double r);
  // A label in the plotter's own font (HP-GL only).
  void Label(int pen, double x, double y, double angle, double height, bool slant, std::string_view text);

  void ToPaper(double x, double y, double& px, double& py) const;
  double DrawScale() const;
  std::uint32_t Outcode(double x, double y) const;
  double ClipXMin = 5, ClipYMin = 5, ClipXMax = 0, ClipYMax = 0;

  // The largest magnitude, in paper millimetres, that the command set's
  // coordinates and radii carry: HP-GL 2^30 - 1 plotter units, GP-GL 2^23 - 1
  // units, IP-M 2^23 - 1 hundredths of a millimetre.
  double NumberLimit() const;

 private:
  void SelectLineType(int t, bool arc);
  void MoveTo(double x, double y, bool always = false);
  // head, the point in plotter units and tail: a stroke's command without
  // printf, as strokes are most of a file.
  void Units(std::string_view head, double x, double y, std::string_view tail);
  bool ArcCommandFits(double cx, double cy, double r) const;
  void WholeArc(double cx, double cy, double r, double start, double end);
  void ClippedArc(int linetype, double cx, double cy, double r, double start, double end);
  void Chords(int pen, int linetype, double cx, double cy, double r, double start, double end);
  long U(double mm) const;

  const PlotterDefinition& def_;
  const PageRecord& page_;
  PlotOut out_;
  std::string block_;  // what out has not had yet
  std::string lineTypes_[5], arcTypes_[5];  // the definition's strings, lines ending in CR LF
  int currentPen_ = -1;
  int currentLineType_ = -1, currentArcType_ = -1;
  double lastX_ = 0, lastY_ = 0;
};

// Hands dimensions, annotations and title frames to a plot writer in one
// plotter pen; texts of dimensions may take a pen of their own.
class PlotSink final : public GeometrySink {
 public:
  PlotSink(PlotWriter& writer, double dimScale) : w_(writer), dimScale_(dimScale) {}
  int PlotPen = 1;
  int TextPen = 1;
  void Pen(int linetype, int) override { linetype_ = linetype; }
  void ItemPen(int pen) override { PlotPen = TextPen = pen + 1; }
  bool Segment(double x1, double y1, double x2, double y2) override;
  bool Arc(double cx, double cy, double r, double start, double end) override;
  bool Circle(double cx, double cy, double r) override;
  void Rectangle(double, double, double, double) override {}
  bool Text(bool slant, std::string_view text, double x, double y, double angle, double height) override;
  void Polyline(std::span<const SinkPoint> points) override {
    for (std::size_t i = 1; i < points.size(); ++i)
      Segment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  }
  bool RefMark(double, double) override { return false; }
  bool PointMark(double, double) override { return false; }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double x, double y) override;

 private:
  PlotWriter& w_;
  double dimScale_;
  int linetype_ = 0;
};

// The plot file of a drawing window's shown pages, handed to out a block at
// a time, lines ending in CR LF; false when out refused a block, the first
// it refused being the last it was offered.
bool WritePlotFileTo(TChildForm* form, const PlotterDefinition& def, const PlotOut& out);

// The same file whole, in memory.
std::string PlotFileBytes(TChildForm* form, const PlotterDefinition& def);

// Writes the plot file to path through a temporary file. The definition is
// read and checked first (hpglOnly refuses other command sets); every failure
// is shown and gives false, leaving path untouched.
bool WritePlotFile(TChildForm* form, const std::string& path, bool hpglOnly);

}  // namespace korvo
