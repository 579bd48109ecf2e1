#pragma once
// Multi-lines (MLINE) as the file gives them: the vertices, which already hold
// the style's offsets times the scale from the justification's line, and the
// styles' elements, caps, miters and fill. The walk strokes them
// (files/import/CadFigures.h).

#include "files/cadkit/CadAnnotation.h"
#include "files/cadkit/CadKit.h"

#include <cstdint>
#include <map>
#include <memory>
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

// A DXF MLINESTYLE record from its pairs.
MLineStyle ParseDxfMLineStyle(const std::vector<DxfPair>& pairs);
// A DXF MLINE record from its pairs.
MLine ParseDxfMLine(const std::vector<DxfPair>& pairs);

// The styles of a file; a multi-line finds its own by handle, else by name.
class MLineStyles {
 public:
  void Add(MLineStyle style);
  std::shared_ptr<const MLineStyle> Find(const MLine& mline) const;

 private:
  std::map<std::string, std::shared_ptr<const MLineStyle>> byHandle_;    // upper-cased
  std::map<std::string, std::string> handleOfName_;  // upper-cased
};

}  // namespace korvo::cadkit
