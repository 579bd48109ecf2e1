// DWG into the CAD document: the dwgread helper (LibreDWG as WebAssembly under
// Node.js) runs as a separate process per file and writes JSON, read here.

#include "files/cadkit/CadAnnotation.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/CadMLine.h"
#include "files/cadkit/CadText.h"

#include "platform/HeapThresholds.h"
#include "platform/Sjis.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <unistd.h>

namespace korvo::cadkit {

namespace {

constexpr double kDeg = 180 / M_PI;
// The text height of tolerances (and the arrowhead of leaders without a text
// height): the dimension styles' default, which the helper does not pass on.
constexpr double kToleranceHeight = 2.5;

CadPoint Point(const QJsonValue& v) {
  const QJsonObject o = v.toObject();
  return {o.value(u"x").toDouble(), o.value(u"y").toDouble(), o.value(u"z").toDouble()};
}

// A number the file may hold as no finite one, which the helper's JSON
// writes as null: NaN, so that what it places is told as left out; fallback
// where the value is missing.
double NumberOrNaN(const QJsonValue& v, double fallback) {
  return v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toDouble(fallback);
}

// Characters outside the code page read "・", as in a DXF file.
std::string Sjis(const QJsonValue& v) { return ToShownSjis(ResolveCadEscapes(v.toString(), false)); }

// The kind under which a figure of paper space or an invisible one is told; null for one that is drawn.
const char* NotDrawn(const QJsonObject& o) {
  if (o.value(u"isInPaperSpace").toBool()) return kPaperSpaceKind;
  if (o.value(u"isVisible").toBool(true) == false) return kInvisibleKind;
  return nullptr;
}

std::int32_t Bgr(std::int64_t rgb) {
  return std::int32_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// A line weight as the drawing stores it, an index into the widths a DWG
// offers (29 BYLAYER, 30 BYBLOCK, 31 the default), as a DXF 370 value.
std::uint8_t LineWeightOfIndex(const QJsonValue& v) {
  static constexpr int kWidths[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                    53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  const int index = v.toInt(29);
  if (index >= 0 && index < int(std::size(kWidths))) return LineWeightOf(kWidths[index]);
  return LineWeightOf(28 - index);  // 29, 30, 31 as -1, -2, -3
}

// What the entities of one drawing share: the names of the blocks by their
// handles (a table names its block so), and the upper-cased names of those the
// file defines.
struct Reading {
  std::map<QString, std::string> blockOfHandle;
  CadDocument* doc = nullptr;  // where the hatches and figures of figures are kept for the walk
  std::set<std::string> blocks;
  CadLayerNaming* layers = nullptr;
  // The layer names met, by the name as the file gives it: entities come in runs on a layer.
  mutable std::unordered_map<QString, CadName> layerNames;
};

// A layer's name as the document keeps it.
const CadName& LayerName(const Reading& reading, const QJsonValue& v) {
  const QString raw = v.toString();
  const auto [name, first] = reading.layerNames.try_emplace(raw);
  if (first) {
    const QString file = ResolveCadEscapes(raw, false);
    name->second = CadName(reading.layers->Name(file, ToShownSjis(file)));
  }
  return name->second;
}

void Common(const Reading& reading, const QJsonObject& o, CadEntity& e) {
  e.layer = LayerName(reading, o.value(u"layer"));
  e.colorIndex = o.value(u"colorIndex").toInt(kByLayer);
  if (e.colorIndex < 0 || e.colorIndex > 256) e.colorIndex = kByLayer;
  if (o.contains(u"color") && e.colorIndex != kByLayer && e.colorIndex != kByBlock)
    e.trueColor = Bgr(o.value(u"color").toInteger());
  e.lineType = o.value(u"lineType").toString().toStdString();
  e.lineWeight = LineWeightOfIndex(o.value(u"lineweight"));
}


// A reference to a block the file does not define draws nothing of it: a
// figure no import takes stands beside it, which the import tells as left
// out. An insert's attributes still land.
// A text's contents: its diameter signs become the program's; its
// characters outside the code page are counted into dots, the switches of
// lines a note does not draw into the document.
std::string Content(const Reading& reading, const QJsonValue& v, int& dots, bool mtext = false) {
  QString text = v.toString();
  if (mtext) text = PlainMText(text, false, &reading.doc->textStrokes);
  else text = ResolveCadEscapes(text, false);
  return ShownText(DiameterSigns(text), dots);
}

// The entity's text of the value, with its count of characters read "・".
void SetContent(const Reading& reading, CadEntity& e, const QJsonValue& v, bool mtext = false) {
  int dots = 0;
  e.text = Content(reading, v, dots, mtext);
  SetTextDots(e, dots);
}

bool BlockMissing(const Reading& reading, const CadEntity& e, CadEntityList& out) {
  if ((e.kind != CadClass::Insert && e.kind != CadClass::Dimension) ||
      reading.blocks.count(UpperName(e.Detail().block)) > 0)
    return false;
  CadEntity& told = out.emplace_back();
  told.layer = e.layer;
  told.text = e.kind == CadClass::Insert ? kMissingBlockKind : "DIMENSION";
  return true;
}

// attribs: the list is an insert's attributes; elsewhere the reader lists
// each attribute a second time, which is passed over.
CadEntityList Entities(const Reading& reading, const QJsonArray& list, bool attribs = false);

// An entity whose extrusion points down is placed mirrored.
void Extrude(const QJsonObject& o, CadEntity& e) {
  e.flipped = o.contains(u"extrusionDirection") && FlippedExtrusion(Point(o.value(u"extrusionDirection")).z);
}

// A hatch of the reader's JSON as the groups a DXF file writes for it
// (angles in degrees), so that both come to the same hatch.
std::vector<HatchGroup> HatchGroups(const QJsonObject& o) {
  std::vector<HatchGroup> g;
  const auto add = [&](int code, double value) { g.push_back({code, value}); };
  // A point's groups: x, then y under the code the file pairs with it.
  const auto xy = [&](int code, const QJsonValue& v, int yCode = 0) {
    const CadPoint p = Point(v);
    add(code, p.x);
    add(yCode ? yCode : code + 10, p.y);
  };
  add(70, o.value(u"solidFill").toInt() == 1 ? 1 : 0);
  if (o.contains(u"extrusionDirection")) add(230, Point(o.value(u"extrusionDirection")).z);
  const QJsonArray paths = o.value(u"boundaryPaths").toArray();
  add(91, paths.size());
  for (const QJsonValue& pv : paths) {
    const QJsonObject p = pv.toObject();
    const int flags = p.value(u"boundaryPathTypeFlag").toInt();
    add(92, flags);
    if (flags & 2) {
      const QJsonArray vs = p.value(u"vertices").toArray();
      add(72, 1);
      add(73, 1);
      add(93, vs.size());
      for (const QJsonValue& v : vs) {
        xy(10, v);
        add(42, v.toObject().value(u"bulge").toDouble());
      }
    } else {
      const QJsonArray edges = p.value(u"edges").toArray();
      add(93, edges.size());
      for (const QJsonValue& ev : edges) {
        const QJsonObject e = ev.toObject();
        const int type = e.value(u"type").toInt();
        add(72, type);
        if (type == 1) {
          xy(10, e.value(u"start"));
          xy(11, e.value(u"end"));
        } else if (type == 2 || type == 3) {
          xy(10, e.value(u"center"));
          if (type == 2) {
            add(40, e.value(u"radius").toDouble());
          } else {
            xy(11, e.value(u"end"));
            add(40, e.value(u"lengthOfMinorAxis").toDouble(1));
          }
          add(50, e.value(u"startAngle").toDouble() * kDeg);
          add(51, e.value(u"endAngle").toDouble() * kDeg);
          add(73, e.value(u"isCCW").toBool(true) ? 1 : 0);
        } else if (type == 4) {
          const QJsonArray knots = e.value(u"knots").toArray(), control = e.value(u"controlPoints").toArray();
          const QJsonArray fit = e.value(u"fitDatum").toArray();
          add(94, e.value(u"degree").toInt(3));
          const bool rational = e.value(u"isRational").toBool();
          add(73, rational ? 1 : 0);
          add(74, e.value(u"isPeriodic").toBool() ? 1 : 0);
          add(95, knots.size());
          add(96, control.size());
          for (const QJsonValue& k : knots) add(40, k.toDouble());
          for (const QJsonValue& c : control) {
            xy(10, c);
            if (rational) add(42, c.toObject().value(u"w").toDouble(1));
          }
          add(97, fit.size());
          for (const QJsonValue& f : fit) xy(11, f);
          if (!fit.isEmpty() && e.contains(u"startTangent")) {
            xy(12, e.value(u"startTangent"));
            xy(13, e.value(u"endTangent"));
          }
        }
      }
    }
    add(97, 0);
  }
  add(75, o.value(u"hatchStyle").toInt());
  const QJsonArray lines = o.value(u"definitionLines").toArray();
  add(78, lines.size());
  for (const QJsonValue& lv : lines) {
    const QJsonObject l = lv.toObject();
    add(53, l.value(u"angle").toDouble() * kDeg);
    xy(43, l.value(u"base"), 44);
    xy(45, l.value(u"offset"), 46);
    const QJsonArray dashes = l.value(u"dashLengths").toArray();
    add(79, dashes.size());
    for (const QJsonValue& d : dashes) add(49, d.toDouble());
  }
  return g;
}

std::vector<CadPoint> Points(const QJsonValue& list) {
  std::vector<CadPoint> out;
  for (const QJsonValue& v : list.toArray()) out.push_back(Point(v));
  return out;
}

// A leader's arrowhead: the size of its text, as the dimension style's
// default arrow is (the style's own size is not in the helper's output).
double LeaderArrow(const QJsonObject& o) {
  if (!o.value(u"isArrowheadEnabled").toBool(true)) return 0;
  const double size = o.value(u"textHeight").toDouble();
  return size > 0 ? size : kToleranceHeight;
}

// A multi-line with its style, which the helper gives with it.
void MLineOf(const Reading& reading, const QJsonObject& o, CadEntityList& out) {
  auto mline = std::make_shared<MLine>();
  mline->closed = (o.value(u"flags").toInt() & 2) != 0;
  mline->fromBelow = o.contains(u"extrusionDirection") && FlippedExtrusion(Point(o.value(u"extrusionDirection")).z);
  for (const QJsonValue& v : o.value(u"vertices").toArray()) {
    const QJsonObject vertex = v.toObject();
    MLineVertex& m = mline->vertices.emplace_back();
    m.at = Point(vertex.value(u"vertex"));
    m.miter = Point(vertex.value(u"miterDirection"));
    for (const QJsonValue& line : vertex.value(u"lines").toArray())
      m.params.push_back(line.toObject().value(u"segmentParams").toArray().at(0).toDouble());
  }
  std::shared_ptr<MLineStyle> style;
  if (o.value(u"mlineStyle").isObject()) {
    const QJsonObject s = o.value(u"mlineStyle").toObject();
    style = std::make_shared<MLineStyle>();
    style->flags = s.value(u"flags").toInt();
    style->fillColor = s.value(u"fillColorIndex").toInt(kByLayer);
    for (const QJsonValue& v : s.value(u"elements").toArray()) {
      const QJsonObject element = v.toObject();
      MLineElement& e = style->elements.emplace_back();
      e.offset = element.value(u"offset").toDouble();
      e.colorIndex = element.value(u"colorIndex").toInt(kByLayer);
      if (element.contains(u"color")) e.trueColor = Bgr(element.value(u"color").toInteger());
      e.lineType = element.value(u"lineType").toString().toStdString();
    }
  }
  CadEntity& e = out.emplace_back();
  Common(reading, o, e);
  SetMultiLineFigure(*reading.doc, e, std::move(mline), std::move(style));
}

// A multi-leader's leader lines (each ending on the landing point, then its
// dogleg) and its text or block.
void MLeader(const Reading& reading, const QJsonObject& o, CadEntityList& out) {
  MLeaderContent content;
  content.arrowSize = o.value(u"arrowheadSize").toDouble();
  for (const QJsonValue& section : o.value(u"leaderSections").toArray()) {
    const QJsonObject leader = section.toObject();
    const CadPoint last = Point(leader.value(u"lastLeaderLinePoint"));
    const CadPoint dogleg = Point(leader.value(u"doglegVector"));
    const double length = leader.value(u"doglegLength").toDouble();
    for (const QJsonValue& line : leader.value(u"leaderLines").toArray()) {
      std::vector<CadPoint> points = Points(line.toObject().value(u"vertices"));
      points.push_back(last);
      if (length != 0 && (dogleg.x != 0 || dogleg.y != 0))
        points.push_back({last.x + dogleg.x * length, last.y + dogleg.y * length, last.z});
      if (points.size() >= 2) content.leaders.push_back(std::move(points));
    }
  }
  content.hasText = o.value(u"hasMText").toBool();
  content.textAt = Point(o.value(u"textAnchor"));
  content.textHeight = o.value(u"textHeight").toDouble();
  const CadPoint dir = Point(o.value(u"textDirection"));
  content.textRotation = dir.x == 0 && dir.y == 0 ? 0 : std::atan2(dir.y, dir.x);
  content.attachment = o.value(u"textAttachmentPoint").toInt(1);
  content.lineSpacing = o.value(u"textLineSpacingFactor").toDouble(1);
  const QJsonObject block = o.value(u"blockContent").toObject();
  const auto name = reading.blockOfHandle.find(block.value(u"blockContentId").toString());
  if (!block.isEmpty() && name != reading.blockOfHandle.end()) {
    content.hasBlock = true;
    content.block = name->second;
    content.blockAt = Point(block.value(u"position"));
    if (block.value(u"scale").isObject()) content.blockScale = Point(block.value(u"scale"));
    content.blockRotation = block.value(u"rotation").toDouble();
    content.blockColor = std::int32_t(block.value(u"color").toInteger(kRawByBlock));
    for (const QJsonValue& a : o.value(u"blockAttributes").toArray()) {
      TagValue& value = content.tagValues.emplace_back();
      int tagDots = 0;
      value.tag = Content(reading, a.toObject().value(u"tag"), tagDots);
      value.value = Content(reading, a.toObject().value(u"text"), value.dots);
    }
  }
  content.text = Content(reading, o.value(u"textContent"), content.textDots, true);
  CadEntity& e = out.emplace_back();
  Common(reading, o, e);
  SetMultiLeaderFigure(*reading.doc, e, std::make_shared<const MLeaderContent>(std::move(content)));
}

CadEntity Entity(const Reading& reading, const QJsonObject& o) {
  CadEntity e;
  Common(reading, o, e);
  const QString type = o.value(u"type").toString();
  if (type == "LINE") {
    e.kind = CadClass::Line;
    e.points[0] = Point(o.value(u"startPoint"));
    e.points[1] = Point(o.value(u"endPoint"));
    e.thickness = o.value(u"thickness").toDouble();
  } else if (type == "ARC" || type == "CIRCLE") {
    e.kind = type == "ARC" ? CadClass::Arc : CadClass::Circle;
    e.points[0] = Point(o.value(u"center"));
    e.radius = o.value(u"radius").toDouble();
    e.startAngle = o.value(u"startAngle").toDouble() * kDeg;
    e.endAngle = o.value(u"endAngle").toDouble() * kDeg;
    Extrude(o, e);
  } else if (type == "ELLIPSE") {
    e.kind = CadClass::Ellipse;
    e.points[0] = Point(o.value(u"center"));
    e.Detail().majorAxis = Point(o.value(u"majorAxisEndPoint"));
    e.Detail().ratio = o.value(u"axisRatio").toDouble(1);
    e.startAngle = o.value(u"startAngle").toDouble();
    e.endAngle = o.value(u"endAngle").toDouble(2 * M_PI);
    // Centre and axis stand in the drawing's coordinates; seen from below the
    // parameter runs clockwise, as the mirror of the ellipse at (-x, y).
    Extrude(o, e);
    if (e.flipped) {
      e.points[0].x = -e.points[0].x;
      e.Detail().majorAxis.x = -e.Detail().majorAxis.x;
    }
  } else if (type == "SPLINE") {
    e.kind = CadClass::Spline;
    CadDetail& spline = e.Detail();
    spline.degree = o.value(u"degree").toInt(3);
    spline.vertices = Points(o.value(u"controlPoints"));
    for (const QJsonValue& k : o.value(u"knots").toArray()) spline.knots.push_back(k.toDouble());
    for (const QJsonValue& w : o.value(u"weights").toArray()) spline.weights.push_back(w.toDouble());
    spline.fitPoints = Points(o.value(u"fitPoints"));
    spline.startTangent = Point(o.value(u"startTangent"));
    spline.endTangent = Point(o.value(u"endTangent"));
    auto given = [](const CadPoint& t) { return t.x != 0 || t.y != 0; };
    spline.tangents = given(spline.startTangent) && given(spline.endTangent);
  } else if (type == "SOLID" || type == "TRACE" || type == "3DFACE") {
    e.kind = type == "3DFACE" ? CadClass::Face : CadClass::Solid;
    e.points[0] = Point(o.value(u"corner1"));
    e.points[1] = Point(o.value(u"corner2"));
    e.Detail().corners[0] = Point(o.value(u"corner3"));
    e.Detail().corners[1] = o.contains(u"corner4") ? Point(o.value(u"corner4")) : e.Detail().corners[0];
    if (e.kind == CadClass::Solid) Extrude(o, e);  // a face's corners stand in the drawing's coordinates
    // A face's flag word says which of its edges are hidden.
    if (e.kind == CadClass::Face) e.Detail().hiddenEdges = std::uint8_t(o.value(u"flag").toInt() & 15);
  } else if (type == "POINT") {
    e.kind = CadClass::Point;
    e.points[0] = Point(o.value(u"position"));
  } else if (type == "LWPOLYLINE" || type == "POLYLINE2D" || type == "POLYLINE3D") {
    // LibreDWG gives a light polyline's own flag word (512 closed) and the
    // other polylines' DXF flags (1 closed, 16 and 64 meshes).
    const int flag = o.value(u"flag").toInt();
    const bool light = type == "LWPOLYLINE";
    if (!light && (flag & (16 | 64))) return e;
    e.kind = CadClass::Polyline;
    e.closed = (flag & (light ? 512 : 1)) != 0;
    const QJsonArray vs = o.value(u"vertices").toArray();
    CadDetail& polyline = e.Detail();
    bool bulged = false;
    for (const QJsonValue& v : vs) {
      polyline.vertices.push_back(Point(v));
      polyline.bulges.push_back(v.toObject().value(u"bulge").toDouble());
      bulged |= polyline.bulges.back() != 0;
    }
    // Bulges make arcs; a polyline of straight segments keeps none.
    if (!bulged) polyline.bulges.clear();
    if (type != "POLYLINE3D") Extrude(o, e);
  } else if (type == "TEXT" || type == "ATTRIB" || type == "ATTDEF") {
    // An attribute's text fields sit in an object of their own. Each stands
    // in its own coordinate system (mirrored for a mirrored insert). A
    // definition outside a block shows its tag; invisible ones (flag 1) none.
    if (type != "TEXT" && (o.value(u"flags").toInt() & 1)) return e;
    const QJsonObject t = type == "TEXT" ? o : o.value(u"text").toObject();
    const CadPoint normal = t.contains(u"extrusionDirection") ? Point(t.value(u"extrusionDirection")) : CadPoint{0, 0, 1};
    e.kind = type == "ATTDEF" ? CadClass::Attdef : CadClass::Text;
    SetSingleLineText(e, normal, Point(t.value(u"startPoint")), Point(t.value(u"endPoint")),
                      t.value(u"rotation").toDouble(), t.value(u"halign").toInt(), t.value(u"valign").toInt(),
                      t.value(u"generationFlag").toInt());
    e.height = t.value(u"textHeight").toDouble();
    SetContent(reading, e, type == "ATTDEF" ? o.value(u"tag") : t.value(u"text"));
  } else if (type == "MTEXT") {
    e.kind = CadClass::Text;
    e.points[0] = Point(o.value(u"insertionPoint"));
    e.height = o.value(u"textHeight").toDouble();
    const CadPoint dir = Point(o.value(u"direction"));
    e.rotation = dir.x == 0 && dir.y == 0 ? 0 : std::atan2(dir.y, dir.x) * kDeg;
    SetContent(reading, e, o.value(u"text"), true);
    SetMultiLine(e, o.value(u"attachmentPoint").toInt(1), o.value(u"lineSpacing").toDouble(1));
    // Seen from below its up lies on the right of its direction.
    if (o.contains(u"extrusionDirection") && FlippedExtrusion(Point(o.value(u"extrusionDirection")).z))
      e.Detail().mirroredText = true;
  } else if (type == "INSERT") {
    e.kind = CadClass::Insert;
    e.points[0] = Point(o.value(u"insertionPoint"));
    e.rotation = o.value(u"rotation").toDouble() * kDeg;
    CadDetail& ref = e.Detail();
    ref.block = Sjis(o.value(u"name"));
    ref.xScale = NumberOrNaN(o.value(u"xScale"), 1);
    ref.yScale = NumberOrNaN(o.value(u"yScale"), 1);
    ref.zScale = NumberOrNaN(o.value(u"zScale"), 1);
    ref.columns = o.value(u"columnCount").toInt(1);
    ref.rows = o.value(u"rowCount").toInt(1);
    ref.columnSpacing = o.value(u"columnSpacing").toDouble();
    ref.rowSpacing = o.value(u"rowSpacing").toDouble();
    ref.attribs = Entities(reading, o.value(u"attribs").toArray(), true);
    Extrude(o, e);
  } else if (type == "LEADER") {
    e = MakeLeader(e, Points(o.value(u"vertices")), LeaderArrow(o));
    if (o.value(u"isSpline").toBool()) e.Detail().splinePath = true;
  } else if (type == "ACAD_TABLE") {
    // Its graphics are a block placed at its insertion point.
    // LibreDWG reads a table of R2010 and later no further than its first
    // fields: neither its insertion point nor its block (it takes the
    // block's handle for the table style), so it is left out and told.
    const auto block = reading.blockOfHandle.find(o.value(u"blockRecordHandle").toString());
    if (block == reading.blockOfHandle.end()) {
      e.text = type.toStdString();
      return e;
    }
    e.kind = CadClass::Insert;
    e.points[0] = Point(o.value(u"startPoint"));
    e.Detail().block = block->second;
  } else if (type == "TOLERANCE") {
    // Its frames' texts, from the left middle of the first frame.
    e.kind = CadClass::Text;
    e.points[0] = Point(o.value(u"insertionPoint"));
    e.height = kToleranceHeight;
    const CadPoint dir = Point(o.value(u"xAxisDirection"));
    e.rotation = dir.x == 0 && dir.y == 0 ? 0 : std::atan2(dir.y, dir.x) * kDeg;
    SetContent(reading, e, o.value(u"text"), true);
    e.text = PlainTolerance(e.text);
    SetMultiLine(e, 4, 1);
  } else if (type == "DIMENSION") {
    e.kind = CadClass::Dimension;
    e.Detail().block = Sjis(o.value(u"name"));
  } else if (type == "HATCH") {
    SetHatch(*reading.doc, e, ReadHatchGroups(HatchGroups(o)));
  } else if (type == "REPEAT") {
    e.text = kRepeatKind;
  } else {
    e.text = type.toStdString();  // a figure of a kind no import takes: counted where it is placed
  }
  return e;
}

CadEntityList Entities(const Reading& reading, const QJsonArray& list, bool attribs) {
  CadEntityList out;
  out.reserve(std::size_t(list.size()));
  for (const QJsonValue& v : list) {
    const QString type = v.toObject().value(u"type").toString();
    if ((!attribs && type == u"ATTRIB") || type == u"VIEWPORT") continue;
    if (const char* kind = NotDrawn(v.toObject())) {
      out.emplace_back().text = kind;
      continue;
    }
    if (type == u"MULTILEADER") {
      MLeader(reading, v.toObject(), out);
      continue;
    }
    if (type == u"MLINE") {
      MLineOf(reading, v.toObject(), out);
      continue;
    }
    CadEntity e = Entity(reading, v.toObject());
    if (BlockMissing(reading, e, out) && e.Detail().attribs.empty()) continue;
    if (e.kind != CadClass::Other || !e.text.empty()) out.push_back(std::move(e));
  }
  return out;
}

std::string HelperScript() {
  const std::string& configured = DwgHelperSettings().script;
  if (!configured.empty()) return configured;
  const QString beside = QCoreApplication::applicationDirPath() + "/dwgread/dwgread.mjs";
  if (QFileInfo::exists(beside)) return beside.toStdString();
  return KORVO_DWGREAD_SCRIPT;
}

}  // namespace

DwgHelper& DwgHelperSettings() {
  static DwgHelper helper;
  return helper;
}

CadLoad ParseDwgJson(const std::string& json) {
  CadLoad load;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    load.reason = "DWG 読込みプログラムの出力が壊れています";
    return load;
  }
  const QJsonObject root = doc.object();
  CadLayerNaming layerNaming(load.doc);
  Reading reading;
  reading.doc = &load.doc;
  reading.layers = &layerNaming;
  for (const QJsonValue& v : root.value(u"layers").toArray()) {
    const QJsonObject o = v.toObject();
    CadLayer layer;
    layer.colorIndex = LayerColorIndex(o.value(u"colorIndex").toInt(7));
    // Off shows as a negative colour, as a DXF layer table gives it.
    if (o.value(u"off").toBool()) layer.colorIndex = -std::abs(layer.colorIndex == 0 ? 7 : layer.colorIndex);
    layer.frozen = o.value(u"frozen").toBool();
    layer.lineType = o.value(u"lineType").toString().toStdString();
    const std::uint8_t weight = LineWeightOfIndex(o.value(u"lineweight"));
    if (weight <= 211) layer.lineWeight = weight;
    load.doc.layers[UpperName(LayerName(reading, o.value(u"name")).str())] = layer;
  }
  load.doc.bytes = json.size();
  for (const QJsonValue& v : root.value(u"blocks").toArray()) {
    // A block's entities name it by its handle as their owner.
    const QJsonObject o = v.toObject();
    reading.blocks.insert(UpperName(Sjis(o.value(u"name"))));
    const QJsonArray entities = o.value(u"entities").toArray();
    if (!entities.isEmpty())
      reading.blockOfHandle[entities[0].toObject().value(u"ownerBlockRecordSoftId").toString()] =
          Sjis(o.value(u"name"));
  }
  for (const QJsonValue& v : root.value(u"blocks").toArray()) {
    const QJsonObject o = v.toObject();
    const std::string name = UpperName(Sjis(o.value(u"name")));
    if (name.rfind("*MODEL_SPACE", 0) == 0 || name.rfind("*PAPER_SPACE", 0) == 0) continue;
    CadBlock& block = load.doc.blocks[name];
    block.base = Point(o.value(u"basePoint"));
    block.entities = Entities(reading, o.value(u"entities").toArray());
  }
  load.doc.entities = Entities(reading, root.value(u"entities").toArray());
  load.doc.partial = root.value(u"partial").toBool();
  load.ok = true;
  return load;
}

CadLoad LoadDwg(const std::string& path) {
  CadLoad load;
  // The reader, a program of its own, is given its file by a name as text.
  if (!IsUtf8Name(path)) {
    load.reason = "名前が UTF-8 ではないため、DWG 読込みプログラムに渡せません";
    return load;
  }
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile()) {
    load.reason = info.exists() ? "ファイルではありません" : "ファイルがありません";
    return load;
  }
  const DwgHelper& helper = DwgHelperSettings();
  const QString script = QString::fromStdString(HelperScript());
  // The script without its package (scripts/setup not run) would only fail.
  if (!QFileInfo::exists(script) ||
      (helper.script.empty() &&
       !QFileInfo(QFileInfo(script).dir(), "node_modules/@mlightcad/libredwg-web").isDir())) {
    load.reason = "DWG 読込みプログラム (tools/dwgread) が用意されていません";
    return load;
  }
  QProcess process;
  process.setProgram(QString::fromStdString(helper.node));
  process.setArguments({"--liftoff-only", script, info.absoluteFilePath()});
  process.setStandardInputFile(QProcess::nullDevice());
  // The helper's large blocks (the 9.5 MB module and its copy, the drawing's
  // memory) go on transparent huge pages: faulting them in 4 KB at a time
  // was a good third of its run. A user who tunes glibc or malloc in any way
  // has the helper run with those settings alone.
  if (HeapTunablesWanted(environ)) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), QLatin1String(kHeapTunablesValue));
    process.setProcessEnvironment(environment);
  }
  process.start();
  if (!process.waitForStarted(10000)) {
    const bool missing = helper.node.find('/') == std::string::npos
                             ? QStandardPaths::findExecutable(QString::fromStdString(helper.node)).isEmpty()
                             : !QFileInfo::exists(QString::fromStdString(helper.node));
    load.reason = missing ? "Node.js (20 以降) が見つかりません"
                          : "Node.js (" + helper.node + ") を起動できません (" + process.errorString().toStdString() + ")";
    return load;
  }
  // The helper ends its output with a line feed before it shuts down, so the
  // parse runs while it exits; its exit status still decides what counts.
  // Reading as it comes also keeps a large drawing from blocking the pipe.
  const QDeadlineTimer deadline(helper.timeoutMs);
  QByteArray out;
  CadLoad early;
  qsizetype parsedSize = -1;
  while (process.waitForReadyRead(int(deadline.remainingTime()))) {
    out += process.readAllStandardOutput();
    if (out.endsWith('\n')) {
      early = ParseDwgJson(out.toStdString());
      parsedSize = out.size();
      break;
    }
  }
  if (process.state() != QProcess::NotRunning && !process.waitForFinished(int(deadline.remainingTime()))) {
    process.kill();
    process.waitForFinished(5000);
    load.reason = "DWG 読込みプログラムが時間内に終わりませんでした";
    load.crashed = true;
    return load;
  }
  out += process.readAllStandardOutput();
  if (process.exitStatus() != QProcess::NormalExit) {
    load.reason = "DWG 読込みプログラムが異常終了しました";
    load.crashed = true;
    return load;
  }
  if (process.exitCode() == 2) {
    load.reason = "DWG として読めないか、対応していない版です";
    return load;
  }
  if (process.exitCode() == 3) {
    // Another build of the package would be read with the wrong structure.
    load.reason = "DWG 読込みプログラム (tools/dwgread) の libredwg-web が対応する版ではありません (" +
                  process.readAllStandardError().trimmed().toStdString() + ")";
    load.crashed = true;
    return load;
  }
  if (process.exitCode() != 0) {
    load.reason = "DWG 読込みプログラムが失敗しました";
    load.crashed = true;
    return load;
  }
  return out.size() == parsedSize ? early : ParseDwgJson(out.toStdString());
}

}  // namespace korvo::cadkit
