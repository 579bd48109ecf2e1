#pragma once
// The figures the walk makes, once a document, of what the decoders keep as
// the file gives it: every format's hatch patterns clipped to their loops,
// multi-lines and multi-leaders stroked, and a leader's arrowhead.

#include "core/geometry/WorkMeter.h"
#include "files/cadkit/CadAnnotation.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/CadMLine.h"

#include <array>
#include <string>
#include <vector>

namespace korvo::cadkit {

// Makes the document's figures, once whatever number of walks: its
// multi-lines and multi-leaders stroked. The walk does so before its first visit.
void MakeFigures(const CadDocument& doc);

// Clips the hatch's pattern to its loops once, its work charged to the meter
// (ClipHatchPattern); how it ended is kept beside the pieces (clip).
void ClipHatch(const CadHatch& hatch, WorkMeter& meter);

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

// The multi-line's pieces as lines and arcs with the layer of common, each in
// its element's colour and line type (BYBLOCK ones in those of common).
void AppendMLine(const MLine& mline, const MLineStyle* style, const CadEntity& common, CadEntityList& out);

// The entities that show a multi-leader: a leader a line (with its arrowhead)
// and its text as a multi-line text, or a reference
// to the block in the block's colour, which shows the values of tagValues in
// the block's definitions of those tags; each takes the layer, colour and
// line type of common.
void AppendMLeader(const MLeaderContent& content, const CadEntity& common, CadEntityList& out);

// The closed arrowhead at tip pointing away from `from`: tip, then the two
// corners of its base a size back, a third of the size wide.
std::array<CadPoint, 3> ArrowHead(const CadPoint& tip, const CadPoint& from, double size);

}  // namespace korvo::cadkit
