#pragma once
// Multi-lines (MLINE): each element of the style a line through the vertices,
// at the distance the vertex gives it along its miter, with the caps, miters
// and fill edges the style asks for. The vertices already hold the style's
// offsets times the scale, from the justification's line.

#include "files/cadkit/CadAnnotation.h"
#include "files/cadkit/CadKit.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvo::cadkit {

struct MLineElement {
  double offset = 0;
  int colorIndex = kByLayer;    // 0 BYBLOCK: the multi-line's own
  std::int32_t trueColor = -1;  // 0x00BBGGRR when the element has one
  std::string lineType;         // as the file names it; "BYBLOCK" the multi-line's own
};

struct MLineStyle {
  std::string handle, name;  // a DXF file's, by which multi-lines find it
  // 1 fill, 2 miters shown, 16/256 square start/end caps, 32/512 inner arcs,
  // 64/1024 round (outer arcs).
  int flags = 0;
  int fillColor = kByLayer;
  std::vector<MLineElement> elements;
};

struct MLineVertex {
  CadPoint at, miter;
  std::vector<double> params;  // each element's distance along the miter
};

struct MLine {
  std::vector<MLineVertex> vertices;
  bool closed = false;
  bool fromBelow = false;  // extrusion (0,0,-1): its caps turn the other way
  std::string styleHandle, styleName;  // as the DXF names its style
};

// One figure of a multi-line: a line a to b, or an arc about a of radius r
// from start to end (degrees, counter-clockwise). element: the style element
// whose pen it takes; kOwnPen the multi-line's, kFillPen the fill colour.
struct MLinePiece {
  static constexpr int kOwnPen = -1, kFillPen = -2;
  bool arc = false;
  CadPoint a, b;
  double radius = 0, start = 0, end = 0;
  int element = kOwnPen;
};

// The pieces of a multi-line. Without a style, or one with another number of
// elements than the vertices give, each element of the vertices is a line in
// the multi-line's own pen and there are no caps.
std::vector<MLinePiece> MLinePieces(const MLine& mline, const MLineStyle* style);

// A DXF MLINESTYLE record from its pairs.
MLineStyle ParseDxfMLineStyle(const std::vector<DxfPair>& pairs);
// A DXF MLINE record from its pairs.
MLine ParseDxfMLine(const std::vector<DxfPair>& pairs);

// The styles of a file; a multi-line finds its own by handle, else by name.
class MLineStyles {
 public:
  void Add(MLineStyle style);
  const MLineStyle* Find(const MLine& mline) const;

 private:
  std::map<std::string, MLineStyle> byHandle_;    // upper-cased
  std::map<std::string, std::string> handleOfName_;  // upper-cased
};

// The multi-line's pieces as lines and arcs with the layer of common, each in
// its element's colour and line type (BYBLOCK ones in those of common).
void AppendMLine(const MLine& mline, const MLineStyle* style, const CadEntity& common, std::vector<CadEntity>& out);

}  // namespace korvo::cadkit
