#pragma once
// Where the CAD-import walk's figures go: a drawing's store (the DXF rescue
// read and the DWG import) or a viewer panel (the DWG open dialog's preview).
// SendCadEntity turns each visited entity into placed figures once; what a
// sink makes of them (pens, pages, its own capacity) is the sink's.

#include "core/geometry/FigurePoints.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/CadText.h"
#include "files/import/CadWalk.h"
#include "files/import/CurveImport.h"
#include "files/import/ImportNotice.h"

#include <array>
#include <string>
#include <vector>

namespace korvo {

class CadSink {
 public:
  virtual ~CadSink() = default;
  // No room for another figure.
  virtual bool Full() const = 0;
  // The figures that follow are the visited entity's; thick: a line with thickness.
  virtual void Begin(const cadkit::CadVisit& visit, bool thick) = 0;
  virtual void Point(double x, double y) = 0;
  virtual void Line(double x1, double y1, double x2, double y2) = 0;
  virtual void Circle(double cx, double cy, double r) = 0;
  // Counter-clockwise from start to end, radians.
  virtual void Arc(double cx, double cy, double r, double start, double end) = 0;
  // Centre x and y, rotation, semi-axes a and b, start and end parameters.
  virtual void Ellipse(const std::array<double, 7>& values) = 0;
  // A note starting at the place; false when the text found no room. dots:
  // the characters of the text read "・" (CadDetail::dots), told where the
  // note lands.
  virtual bool Note(const cadkit::NotePlace& note, const std::string& text, int dots) = 0;
  // A spline by samples along it in its entity's own coordinates (kept for
  // the copies of that stretch), placed by place. False when it found no room.
  virtual bool Spline(CurveShapes::Shape& shape, const PlanePlace& place) = 0;
  // A solid's corners round its outline, placed; false when the sink takes
  // its edges as lines instead.
  virtual bool Solid(const std::array<PlanePoint, 4>& /*corners*/) { return false; }
  // A text as the sink writes it, before it is placed: "%%c" and its kin as
  // the characters they stand for.
  virtual std::string NoteText(const std::string& text) const;
};

// Sends one visited entity's figures to the sink. False when the sink had no
// room for it (or for part of it). An entity of a kind no figure takes is
// counted into leftOut by its type name, and one whose placement leaves a
// figure of it beyond what the store's records hold as kBeyondRecordKind,
// that figure left out.
bool SendCadEntity(CadSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit,
                   ImportLeftOut* leftOut = nullptr);

}  // namespace korvo
