// DXF into the CAD document through dxflib.

#include "files/cadkit/CadAnnotation.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/CadMLine.h"
#include "files/cadkit/CadText.h"

#include "platform/BigBlocks.h"
#include "platform/CaretNotation.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

namespace korvo::cadkit {

namespace {

// Room for `count` entities, in memory that asks for huge pages before it is
// first written when the list is big.
void Reserve(std::vector<CadEntity>& list, std::size_t count) {
  if (count <= list.capacity()) return;
  std::vector<CadEntity> larger;
  larger.reserve(count);
  AdviseHugePages(larger.data(), larger.capacity() * sizeof(CadEntity));
  larger.insert(larger.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
  list.swap(larger);
}

// Room for one more entity: a list that doubles into a big block does so
// through Reserve.
void MakeRoom(std::vector<CadEntity>& list) {
  if (list.size() == list.capacity() && 2 * list.size() * sizeof(CadEntity) >= kBigBlockBytes)
    Reserve(list, 2 * list.size());
}

class DxfAdapter : public DL_CreationAdapter {
 public:
  explicit DxfAdapter(CadDocument& doc) : doc_(doc), target_(&doc.entities) {}
  DL_Dxf* dxf = nullptr;
  // The groups of every hatch record in the file's order: dxflib keeps
  // neither the pattern nor the boundary flags of a hatch.
  std::vector<std::vector<HatchGroup>> hatches;
  // What multi-lines and multi-leaders refer to by handle, read before
  // dxflib: the OBJECTS section that holds the styles comes last.
  MLineStyles mlineStyles;
  DimStyleTable dimStyles;
  std::vector<const std::vector<DxfPair>*> leaders;  // every leader record's pairs, in order
  std::map<std::string, std::string> blockOfHandle;  // upper-cased handle: the block's name as the file has it

  void Finish() { ClosePolyline(); }

  // dxflib hands an entity over at the code 0 that follows it: beginning
  // such a pair, nothing has taken the entity before it yet.
  void BeginEntityPair() { taken_ = false; }
  bool Taken() const { return taken_; }
  std::vector<CadEntity>* Target() const { return target_; }
  // An entity of a type no callback took, kept as a mark in its place so
  // that the import counts it each time it is drawn.
  void KeepLeftOut(std::vector<CadEntity>* target, std::string_view type) {
    ClosePolyline();
    MakeRoom(*target);
    CadEntity& e = target->emplace_back();
    e.text = std::string(type);
  }

  void setVariableString(const std::string& key, const std::string& value, int) override { Variable(key, value); }
  void setVariableDouble(const std::string& key, double value, int) override {
    if (key == "$DIMASZ" && value > 0) arrowSize_ = value;
    if (key == "$DIMTXT" && value > 0) textSize_ = value;
  }

  // The types dxflib passes over that are read here: attribute definitions,
  // tables, multi-leaders, tolerances, multi-lines and arc dimensions.
  static bool Owns(std::string_view type) {
    return type == "ATTDEF" || type == "ACAD_TABLE" || type == "MULTILEADER" || type == "MLEADER" ||
           type == "TOLERANCE" || type == "MLINE" || type == "ARC_DIMENSION";
  }
  // Such a record, with its pairs, in its place.
  void TakeOwn(std::vector<CadEntity>* target, std::string_view type, std::vector<std::pair<int, std::string>>& pairs) {
    std::vector<CadEntity>* const was = target_;
    target_ = target;
    own_ = std::string(type);
    ownPairs_.swap(pairs);
    FinishOwn();
    target_ = was;
  }

  void addLeader(const DL_LeaderData& d) override {
    // dxflib reads the leaders in the file's order, as the pass before it gathered their records.
    const std::size_t at = nextLeader_++;
    CadEntity* e = Add(CadClass::Leader);
    if (!e) return;
    // The size of its text when it gives one (dxflib puts 1 for none).
    const double size = dxf->getRealValue(40, 0.0);
    const double fallback = size > 0 ? size : arrowSize_;
    e->radius = !d.arrowHeadFlag ? 0 : at < leaders.size() ? LeaderArrowSize(*leaders[at], dimStyles, fallback) : fallback;
    if (d.leaderPathType == 1) e->Detail().splinePath = true;
    openLeader_ = true;
  }
  void addLeaderVertex(const DL_LeaderVertexData& d) override {
    if (openLeader_) target_->back().Detail().vertices.push_back({d.x, d.y, d.z});
  }

  void addLayer(const DL_LayerData& data) override {
    CadLayer layer;
    layer.colorIndex = LayerColorIndex(attributes.getColor());
    const int rgb = attributes.getColor24();
    if (rgb >= 0) layer.trueColor = Bgr(rgb);
    layer.lineType = attributes.getLinetype();
    doc_.layers[UpperName(Text(data.name))] = layer;
  }

  void addBlock(const DL_BlockData& data) override {
    ClosePolyline();
    CadBlock& block = doc_.blocks[UpperName(Text(data.name))];
    block = CadBlock{};
    block.base = {data.bpx, data.bpy, data.bpz};
    target_ = &block.entities;
  }
  void endBlock() override {
    ClosePolyline();
    target_ = &doc_.entities;
  }

  void addLine(const DL_LineData& d) override {
    CadEntity* e = Add(CadClass::Line);
    if (!e) return;
    e->points[0] = {d.x1, d.y1, d.z1};
    e->points[1] = {d.x2, d.y2, d.z2};
    e->thickness = dxf->getRealValue(39, 0.0);
  }
  void addArc(const DL_ArcData& d) override {
    CadEntity* e = Add(CadClass::Arc);
    if (!e) return;
    e->points[0] = {d.cx, d.cy, d.cz};
    e->radius = d.radius;
    e->startAngle = d.angle1;
    e->endAngle = d.angle2;
    Extrude(*e);
  }
  void addCircle(const DL_CircleData& d) override {
    CadEntity* e = Add(CadClass::Circle);
    if (!e) return;
    e->points[0] = {d.cx, d.cy, d.cz};
    e->radius = d.radius;
    Extrude(*e);
  }
  void addEllipse(const DL_EllipseData& d) override {
    CadEntity* e = Add(CadClass::Ellipse);
    if (!e) return;
    e->points[0] = {d.cx, d.cy, d.cz};
    CadDetail& detail = e->Detail();
    detail.majorAxis = {d.mx, d.my, d.mz};
    detail.ratio = d.ratio;
    e->startAngle = d.angle1;
    e->endAngle = d.angle2;
    // Centre and axis stand in the drawing's coordinates; seen from below the
    // parameter runs clockwise, as the mirror of the ellipse at (-x, y).
    if (FlippedExtrusion(dxf->getRealValue(230, 1.0))) {
      e->flipped = true;
      e->points[0].x = -e->points[0].x;
      detail.majorAxis.x = -detail.majorAxis.x;
    }
  }
  void addSpline(const DL_SplineData& d) override {
    CadEntity* e = Add(CadClass::Spline);
    if (!e) return;
    openSpline_ = true;
    CadDetail& spline = e->Detail();
    spline.degree = int(d.degree);
    e->closed = (d.flags & 1) != 0;
    if (dxf->hasValue(12) && dxf->hasValue(13)) {
      spline.tangents = true;
      spline.startTangent = {d.tangentStartX, d.tangentStartY, d.tangentStartZ};
      spline.endTangent = {d.tangentEndX, d.tangentEndY, d.tangentEndZ};
    }
  }
  void addControlPoint(const DL_ControlPointData& d) override {
    if (!openSpline_) return;
    CadDetail& spline = target_->back().Detail();
    spline.vertices.push_back({d.x, d.y, d.z});
    spline.weights.push_back(d.w);
  }
  void addFitPoint(const DL_FitPointData& d) override {
    if (openSpline_) target_->back().Detail().fitPoints.push_back({d.x, d.y, d.z});
  }
  void addKnot(const DL_KnotData& d) override {
    if (openSpline_) target_->back().Detail().knots.push_back(d.k);
  }
  void addPoint(const DL_PointData& d) override {
    CadEntity* e = Add(CadClass::Point);
    if (e) e->points[0] = {d.x, d.y, d.z};
  }
  void addSolid(const DL_SolidData& d) override { Solid(d, CadClass::Solid); }
  void addTrace(const DL_TraceData& d) override { Solid(d, CadClass::Solid); }
  void add3dFace(const DL_3dFaceData& d) override {
    CadEntity* e = Solid(d, CadClass::Face);
    if (e) e->Detail().hiddenEdges = std::uint8_t(dxf->getIntValue(70, 0) & 15);
  }
  void addPolyline(const DL_PolylineData& d) override {
    CadEntity* e = Add(CadClass::Polyline);
    if (!e) return;
    e->closed = (d.flags & 1) != 0;
    // Meshes and polyface meshes are 3D bodies, not outlines.
    if (d.flags & (16 | 64)) e->kind = CadClass::Other;
    e->flipped = FlippedExtrusion(dxf->getRealValue(230, 1.0));
    openPolyline_ = true;
  }
  void addVertex(const DL_VertexData& d) override {
    if (!openPolyline_) return;
    raw_.push_back({d.x, d.y, d.z});
    bulges_.push_back(d.bulge);
  }
  void endSequence() override { ClosePolyline(); }
  void addText(const DL_TextData& d) override { Text(d, CadClass::Text, d.angle); }
  void addAttribute(const DL_AttributeData& d) override {
    // Attributes follow their reference and stand in its container's
    // coordinates, through their own system (mirrored for a mirrored
    // insert); invisible ones (flag 1) are not drawn, by design.
    if (dxf->getIntValue(70, 0) & 1) {
      taken_ = true;
      return;
    }
    DL_TextData first = d;
    if (firstJustification_ >= 0) first.hJustification = firstJustification_;
    Text(first, CadClass::Text, dxf->getRealValue(50, 0.0) * M_PI / 180);
  }
  // An attribute's horizontal justification: the record's first code 72, as
  // later files repeat the code for the attribute's own multi-line part.
  void Justification(std::string_view value) {
    if (firstJustification_ < 0) firstJustification_ = int(std::strtol(std::string(value).c_str(), nullptr, 10));
  }
  void ForgetJustification() { firstJustification_ = -1; }
  void addMText(const DL_MTextData& d) override {
    CadEntity* e = Add(CadClass::Text);
    if (!e) return;
    e->points[0] = {d.ipx, d.ipy, d.ipz};
    e->height = d.height;
    // dxflib takes code 50 for radians or degrees by a version it leaves
    // unset for files of other writers: the angle in degrees is read here,
    // else the direction of the text's x axis.
    // Seen from below its up lies on the right of its direction, and an
    // angle turns in its own coordinates.
    const CadPoint normal{dxf->getRealValue(210, 0.0), dxf->getRealValue(220, 0.0), dxf->getRealValue(230, 1.0)};
    const bool below = FlippedExtrusion(normal.z);
    if (dxf->hasValue(50)) e->rotation = dxf->getRealValue(50, 0.0);
    else if (d.dirx != 0 || d.diry != 0) e->rotation = std::atan2(d.diry, d.dirx) * 180 / M_PI;
    else e->rotation = d.angle * 180 / M_PI;
    if (below && dxf->hasValue(50)) e->rotation = OcsAngleToWcs(normal, e->rotation * M_PI / 180) * 180 / M_PI;
    if (below) e->Detail().mirroredText = true;
    e->text = Content(mtextChunks_ + d.text, true);
    mtextChunks_.clear();
    SetMultiLine(*e, d.attachmentPoint, d.lineSpacingFactor);
  }
  void addMTextChunk(const std::string& text) override { mtextChunks_ += text; }
  void addInsert(const DL_InsertData& d) override {
    CadEntity* e = Add(CadClass::Insert);
    if (!e) return;
    e->points[0] = {d.ipx, d.ipy, d.ipz};
    e->rotation = d.angle;
    CadDetail& ref = e->Detail();
    ref.block = Text(d.name);
    ref.xScale = d.sx;
    ref.yScale = d.sy;
    ref.zScale = d.sz;
    ref.columns = d.cols;
    ref.rows = d.rows;
    ref.columnSpacing = d.colSp;
    ref.rowSpacing = d.rowSp;
    e->flipped = FlippedExtrusion(dxf->getRealValue(230, 1.0));
  }
  void addHatch(const DL_HatchData&) override {
    if (nextHatch_ >= hatches.size()) return;
    std::vector<HatchGroup> groups = std::move(hatches[nextHatch_++]);
    CadEntity* e = Add(CadClass::Other);
    if (!e) return;
    SetHatch(*e, ReadHatchGroups(groups), false, hatchBudget_);
    if (e->kind == CadClass::Other) target_->pop_back();
  }
  void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { Dimension(); }
  void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { Dimension(); }
  void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { Dimension(); }
  void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override { Dimension(); }
  void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override { Dimension(); }
  void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override { Dimension(); }
  void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override { Dimension(); }

 private:
  CadDocument& doc_;
  std::vector<CadEntity>* target_;
  HatchBudget hatchBudget_;  // what the file's hatch patterns may still make
  std::size_t nextLeader_ = 0;
  std::string acadVer_, codePage_, mtextChunks_;
  DxfEncoding encoding_;
  std::string layerRaw_, lineTypeRaw_;
  CadName layerName_, lineType_;
  bool layerKnown_ = false;
  bool openPolyline_ = false;
  bool taken_ = false;
  bool openLeader_ = false;
  int firstJustification_ = -1;  // of the pending attribute, -1 before its first
  double arrowSize_ = 2.5, textSize_ = 2.5;  // the header's dimension arrow and text sizes
  std::string own_;                           // a record read here, not by dxflib
  std::vector<std::pair<int, std::string>> ownPairs_;
  std::map<std::string, std::string> tagOfDefinition_;  // a block's attribute definition's tag by its handle
  bool openSpline_ = false;  // the last entity is a spline taking its points
  std::size_t nextHatch_ = 0;
  std::vector<CadPoint> raw_;
  std::vector<double> bulges_;

  void Variable(const std::string& key, const std::string& value) {
    if (key == "$ACADVER") acadVer_ = value;
    if (key == "$DWGCODEPAGE") codePage_ = value;
    if (key == "$ACADVER" || key == "$DWGCODEPAGE") encoding_ = DxfEncoding(acadVer_, codePage_);
    layerKnown_ = false;
  }

  QString Decode(const std::string& raw) const { return encoding_.Decode(raw); }
  // Names and texts; a text's control characters and carets come in caret
  // notation ("^J", "^ "), which DecodeCarets reads.
  std::string Text(const std::string& raw) const { return ToSjis(ResolveCadEscapes(Decode(raw), false)); }
  // A text's contents: its diameter signs become the program's.
  std::string Content(const std::string& raw, bool mtext) const {
    if (mtext) return ToSjis(DiameterSigns(PlainMText(Decode(raw), true)));
    return DecodeCarets(ToSjis(DiameterSigns(ResolveCadEscapes(Decode(raw), false))));
  }
  // Entities come in long runs on one layer and line type: the names are
  // decoded once a run and shared by the run's entities.
  const CadName& LayerName(const std::string& raw) {
    if (raw != layerRaw_ || !layerKnown_) {
      layerRaw_ = raw;
      layerName_ = Text(raw);
      layerKnown_ = true;
    }
    return layerName_;
  }
  const CadName& LineType(const std::string& raw) {
    if (raw != lineTypeRaw_) {
      lineTypeRaw_ = raw;
      lineType_ = raw;
    }
    return lineType_;
  }

  static std::int32_t Bgr(int rgb) {
    return std::int32_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  }

  CadEntity* Add(CadClass kind) {
    taken_ = true;
    ClosePolyline();
    openLeader_ = false;
    openSpline_ = false;
    if (attributes.isInPaperSpace() && target_ == &doc_.entities) return nullptr;
    MakeRoom(*target_);
    CadEntity& e = target_->emplace_back();
    e.kind = kind;
    e.layer = LayerName(attributes.getLayer());
    e.colorIndex = attributes.getColor();
    const int rgb = attributes.getColor24();
    if (rgb >= 0) e.trueColor = Bgr(rgb);
    e.lineType = LineType(attributes.getLinetype());
    return &e;
  }

  // An arc or circle seen from below (extrusion 0,0,-1) is placed mirrored.
  void Extrude(CadEntity& e) const { e.flipped = FlippedExtrusion(dxf->getRealValue(230, 1.0)); }

  CadEntity* Solid(const DL_TraceData& d, CadClass kind) {
    CadEntity* e = Add(kind);
    if (!e) return nullptr;
    e->points[0] = {d.x[0], d.y[0], d.z[0]};
    e->points[1] = {d.x[1], d.y[1], d.z[1]};
    CadDetail& detail = e->Detail();
    detail.corners[0] = {d.x[2], d.y[2], d.z[2]};
    detail.corners[1] = {d.x[3], d.y[3], d.z[3]};
    if (kind == CadClass::Solid) e->flipped = FlippedExtrusion(dxf->getRealValue(230, 1.0));
    return e;
  }

  // A text or attribute turned (radians) in its own coordinates.
  void Text(const DL_TextData& d, CadClass kind, double radians) {
    CadEntity* e = Add(kind);
    if (!e) return;
    const CadPoint normal{dxf->getRealValue(210, 0.0), dxf->getRealValue(220, 0.0), dxf->getRealValue(230, 1.0)};
    SetSingleLineText(*e, normal, {d.ipx, d.ipy, d.ipz}, {d.apx, d.apy, d.apz}, radians, d.hJustification,
                      d.vJustification, dxf->getIntValue(71, 0));
    e->height = d.height;
    e->text = Content(d.text, false);
  }

  // The gathered record as entities.
  void FinishOwn() {
    if (own_.empty()) return;
    const std::string type = std::move(own_);
    own_.clear();
    std::vector<DxfPair> pairs;
    pairs.reserve(ownPairs_.size());
    for (const auto& [code, value] : ownPairs_) pairs.push_back({code, value});
    auto first = [&](int code) -> const std::string* {
      for (const auto& [c, value] : ownPairs_)
        if (c == code) return &value;
      return nullptr;
    };
    auto real = [&](int code, double fallback) {
      const std::string* v = first(code);
      return v ? std::strtod(v->c_str(), nullptr) : fallback;
    };
    const bool model = target_ == &doc_.entities;
    if (model && real(67, 0) != 0) return;
    CadEntity common;
    common.layer = LayerName(first(8) ? *first(8) : std::string("0"));
    common.colorIndex = first(62) ? int(real(62, kByLayer)) : kByLayer;
    if (first(420)) common.trueColor = Bgr(int(real(420, 0)));
    if (first(6)) common.lineType = LineType(*first(6));
    if (first(60) && real(60, 0) != 0) return;
    const CadPoint at{real(10, 0), real(20, 0), real(30, 0)};
    ClosePolyline();
    MakeRoom(*target_);
    if (type == "ATTDEF") {
      // A block's definitions are templates for its inserts (the walk shows
      // one only with a value a multi-leader gives its tag); one outside a
      // block shows its tag.
      if ((int(real(70, 0)) & 1) || !first(2)) return;
      if (!model && first(5)) tagOfDefinition_[UpperName(*first(5))] = Content(*first(2), false);
      CadEntity e = common;
      e.kind = CadClass::Attdef;
      const CadPoint normal{real(210, 0), real(220, 0), real(230, 1)};
      const double nan = std::numeric_limits<double>::quiet_NaN();
      const CadPoint second = first(11) ? CadPoint{real(11, 0), real(21, 0), real(31, 0)} : CadPoint{nan, nan, nan};
      SetSingleLineText(e, normal, at, second, real(50, 0) * M_PI / 180, int(real(72, 0)), int(real(74, 0)),
                        int(real(71, 0)));
      e.height = real(40, 2.5);
      e.text = Content(*first(2), false);
      target_->push_back(std::move(e));
    } else if (type == "ACAD_TABLE") {
      // Its graphics are a block placed at its insertion point.
      if (!first(2)) return;
      CadEntity e = common;
      e.kind = CadClass::Insert;
      e.points[0] = at;
      e.Detail().block = Text(*first(2));
      target_->push_back(std::move(e));
    } else if (type == "TOLERANCE") {
      // Its frames' texts, from the left middle of the first frame.
      if (!first(1)) return;
      CadEntity e = common;
      e.kind = CadClass::Text;
      e.points[0] = at;
      e.height = textSize_;
      e.rotation = std::atan2(real(21, 0), real(11, 1)) * 180 / M_PI;
      e.text = PlainTolerance(Content(*first(1), true));
      SetMultiLine(e, 4, 1);
      target_->push_back(std::move(e));
    } else if (type == "ARC_DIMENSION") {
      // Drawn by its block, as every dimension.
      if (!first(2)) return;
      CadEntity e = common;
      e.kind = CadClass::Dimension;
      e.Detail().block = Text(*first(2));
      target_->push_back(std::move(e));
    } else if (type == "MLINE") {
      const MLine mline = ParseDxfMLine(pairs);
      AppendMLine(mline, mlineStyles.Find(mline), common, *target_);
    } else {
      MLeaderContent content = ParseDxfMLeader(pairs);
      const auto block = blockOfHandle.find(content.blockHandle);
      if (block != blockOfHandle.end()) content.block = Text(block->second);
      for (const auto& [handle, value] : content.blockAttributes) {
        const auto tag = tagOfDefinition_.find(handle);
        if (tag != tagOfDefinition_.end()) content.tagValues.emplace_back(tag->second, Content(value, false));
      }
      AppendMLeader(content, Content(content.text, true), common, *target_);
    }
  }

  void Dimension() {
    CadEntity* e = Add(CadClass::Dimension);
    if (e) e->Detail().block = Text(dxf->getStringValue(2, ""));
  }

  void ClosePolyline() {
    if (!openPolyline_) return;
    openPolyline_ = false;
    CadDetail& polyline = target_->back().Detail();
    polyline.vertices.swap(raw_);
    // Bulges make arcs; a polyline of straight segments keeps none.
    if (std::any_of(bulges_.begin(), bulges_.end(), [](double b) { return b != 0; })) polyline.bulges.swap(bulges_);
    raw_.clear();
    bulges_.clear();
  }
};

// dxflib reads lines of up to this many characters; on a longer one its
// stream fails short of the end and it reads on for ever. Such a line is cut
// to this length, which keeps codes and values in their pairs.
constexpr std::size_t kLongestLine = DL_DXF_MAXLINE - 1;

// A line without the blanks around it (and the carriage return after it).
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A code line's number: -1 for anything but up to six plain digits.
int PairCode(std::string_view line) {
  std::size_t i = 0, end = line.size();
  while (i < end && (line[i] == ' ' || line[i] == '\t')) ++i;
  while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
  if (i == end) return -1;
  int code = 0;
  for (; i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    code = code * 10 + (line[i] - '0');
    if (code > 100000) return -1;
  }
  return code;
}

// dxflib makes and clears an entity's lists as soon as it reads the count the
// file gives for them, before it reads a single item: a light polyline's
// vertices (code 90), a spline's knots, control points and fit points (72,
// 73, 74) and a leader's vertices (76). A count of two thousand million asks
// for tens of gigabytes. Each item takes at least one group pair of four
// bytes, so a count that needs more than what follows it is refused before
// dxflib sees it.
class CountCheck {
 public:
  // A group pair as dxflib reads it: the code line and the value line, and
  // the code's number when it is plain digits (-1 otherwise).
  void Pair(std::string_view code, int plain, std::string_view value, std::size_t end) {
    const int number = plain >= 0 ? plain : int(Integer(code));
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
    if (number == 0 || number == 9) {
      counted_ = value == "LWPOLYLINE" ? kPolyline : value == "SPLINE" ? kSpline : value == "LEADER" ? kLeader : 0;
      return;
    }
    const bool isCount = (counted_ == kPolyline && number == 90) ||
                         (counted_ == kSpline && number >= 72 && number <= 74) ||
                         (counted_ == kLeader && number == 76);
    // dxflib takes the count as an int, as strtol's long cut to one.
    const int count = isCount ? int(Integer(value)) : 0;
    if (count > 0) need_ = std::max(need_, end + 4 * std::uint64_t(count));
  }
  // Whether every count fits in a text of this size.
  bool Fits(std::size_t size) const { return need_ <= size; }

 private:
  static constexpr int kPolyline = 1, kSpline = 2, kLeader = 3;
  int counted_ = 0;
  std::uint64_t need_ = 0;

  // strtol of a line, cut to the int dxflib keeps by the caller; lines of a
  // few plain digits, the codes of nearly every pair, go without the copy.
  static long Integer(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t end = line.size();
    while (end > i && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
    if (end > i && end - i <= 4 &&
        std::all_of(line.begin() + std::ptrdiff_t(i), line.begin() + std::ptrdiff_t(end),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      long value = 0;
      for (std::size_t k = i; k < end; ++k) value = value * 10 + (line[k] - '0');
      return value;
    }
    const std::string copy(line);
    return std::strtol(copy.c_str(), nullptr, 10);
  }
};

// The groups of each hatch record, numbers read as dxflib reads them.
class HatchCollector {
 public:
  explicit HatchCollector(std::vector<std::vector<HatchGroup>>& out) : out_(out) {}
  void Pair(int code, std::string_view value) {
    if (code == 0) {
      open_ = Trim(value) == "HATCH";
      if (open_) out_.emplace_back();
      return;
    }
    if (!open_) return;
    const std::string text(value);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    const bool numeric = end != text.c_str() && std::isfinite(v);
    out_.back().push_back({code, numeric ? v : std::nan("")});
  }

 private:
  std::vector<std::vector<HatchGroup>>& out_;
  bool open_ = false;
};

// The pairs of each record of a few types, in the file's order: the
// multi-line styles and block records that entities before them refer to.
class RecordCollector {
 public:
  struct Record {
    std::string_view type;
    std::vector<DxfPair> pairs;  // their values in the prepared text
  };
  std::vector<Record> records;

  void Pair(int code, std::string_view value) {
    if (code == 0) {
      value = Trim(value);
      // Dimension styles and leaders: a leader's arrowhead takes its size from them.
      static constexpr std::string_view kTypes[] = {"MLINESTYLE", "BLOCK_RECORD", "DIMSTYLE", "LEADER"};
      const auto type = std::find(std::begin(kTypes), std::end(kTypes), value);
      open_ = type != std::end(kTypes);
      if (open_) records.push_back({*type, {}});
      return;
    }
    if (open_ && code > 0) records.back().pairs.push_back({code, Trim(value)});
  }

 private:
  bool open_ = false;
};

// A group pair the feed to dxflib looks at, by its place among the pairs:
// the ends of records, names, the paper-space flag, and every pair of a
// record of a type the adapter reads itself. dxflib reads all the others
// unseen.
struct PairMark {
  std::size_t pair = 0;
  int code = 0;
  std::string_view value;  // trimmed, in the prepared text
};

// What the pass before dxflib finds on its way.
struct Prepared {
  std::size_t pairs = 0;
  std::vector<PairMark> marks;
  std::vector<std::vector<HatchGroup>> hatches;  // the groups of every hatch record, in order
  RecordCollector records;                       // the multi-line styles and block records
};

// Cuts lines too long for dxflib and checks the counts on the way; false when
// a count cannot fit in what is left of the text. Marks the pairs the feed
// looks at and gathers the hatches' groups, the multi-line styles and the
// block records in the same pass, so that the text is gone through once
// before dxflib.
bool PrepareForDxflib(std::string& text, Prepared& prepared) {
  CountCheck counts;
  HatchCollector collector(prepared.hatches);
  bool owned = false;  // in a record of a type the adapter reads itself
  bool attribute = false;
  auto pair = [&](std::string_view codeLine, std::string_view line, std::size_t end) {
    const int code = PairCode(codeLine);
    counts.Pair(codeLine, code, line, end);
    collector.Pair(code, line);
    prepared.records.Pair(code, line);
    if (code == 0) owned = DxfAdapter::Owns(Trim(line)), attribute = Trim(line) == "ATTRIB";
    if (code == 0 || code == 2 || code == 67 || owned || (attribute && code == 72)) prepared.marks.push_back({prepared.pairs, code, Trim(line)});
    ++prepared.pairs;
  };
  std::size_t from = 0, to = 0;  // nothing moves until the first cut
  std::size_t codeAt = 0, codeSize = 0;  // the pair's code line in the output
  bool value = false;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    const std::size_t keep = std::min(end - from, kLongestLine);
    if (to != from) std::copy_n(text.begin() + std::ptrdiff_t(from), keep, text.begin() + std::ptrdiff_t(to));
    const std::size_t at = to;
    to += keep;
    if (end < text.size()) text[to++] = '\n';
    const std::string_view line(text.data() + at, keep);
    if (value) pair(std::string_view(text.data() + codeAt, codeSize), line, to);
    else codeAt = at, codeSize = keep;
    value = !value;
    if (end == text.size()) break;
    from = end + 1;
  }
  // A last code line without its value still goes to dxflib as a pair.
  if (value) pair(std::string_view(text.data() + codeAt, codeSize), {}, to);
  text.resize(to);
  return counts.Fits(to);
}

// The text as a stream without a copy of it.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(std::string& text) { setg(text.data(), text.data(), text.data() + text.size()); }
};

// Feeds dxflib pair by pair (no line is longer than it reads at once) and
// marks each entity of the ENTITIES and BLOCKS sections that no callback
// took (the types the adapter reads itself are read then, in their place,
// a block's attribute templates too): a figure the import cannot draw, not
// the marks that end polylines and blocks, a view or a paper-space figure.
void ReadPairs(DL_Dxf& dxf, DxfAdapter& adapter, std::string& text, const Prepared& prepared) {
  std::istringstream none;
  dxf.in(none, &adapter);  // dxflib's state set as for a file of its own
  TextBuffer buffer(text);
  std::istream in(&buffer);
  std::string_view section, pending;
  bool sectionName = false, paper = false;
  // The pairs of a pending record of a type the adapter reads itself.
  bool owned = false;
  std::vector<std::pair<int, std::string>> own;
  std::vector<CadEntity>* target = nullptr;
  auto mark = prepared.marks.begin();
  for (std::size_t pair = 0; pair < prepared.pairs; ++pair) {
    if (mark == prepared.marks.end() || mark->pair != pair) {
      if (!dxf.readDxfGroups(in, &adapter)) break;
      continue;
    }
    const int code = mark->code;
    const std::string_view value = mark->value;
    ++mark;
    if (code == 0) {
      target = adapter.Target();
      adapter.BeginEntityPair();
    }
    const bool more = dxf.readDxfGroups(in, &adapter);
    if (code == 72 && !owned) adapter.Justification(value);
    if (code == 0) {
      adapter.ForgetJustification();
      if (!pending.empty() && !paper && !adapter.Taken()) {
        if (owned) adapter.TakeOwn(target, pending, own);
        else adapter.KeepLeftOut(target, pending);
      }
      pending = {};
      paper = false;
      owned = false;
      own.clear();
      const bool entities = section == "ENTITIES", blocks = section == "BLOCKS";
      if (value == "SECTION") sectionName = true;
      else if (value == "ENDSEC") section = {};
      else if ((entities || blocks) && value != "BLOCK" && value != "ENDBLK" && value != "SEQEND" &&
               value != "VERTEX" && value != "VIEWPORT") {
        pending = value;
        owned = DxfAdapter::Owns(value);
      }
    } else if (owned) {
      own.emplace_back(code, std::string(value));
    }
    if (code == 2 && sectionName) {
      section = value;
      sectionName = false;
    } else if (code == 67 && !pending.empty() && section == "ENTITIES" && value != "0") {
      paper = true;
    }
    if (!more) break;
  }
}

}  // namespace

CadLoad LoadDxf(const std::string& path) {
  CadLoad load;
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile()) {
    load.reason = info.exists() ? "ファイルではありません" : "ファイルがありません";
    return load;
  }
  std::string text;
  if (!ReadRegularFile(path, text)) {
    load.reason = "ファイルを開けません";
    return load;
  }
  Prepared prepared;
  if (!PrepareForDxflib(text, prepared)) {
    load.reason = "DXF として読めません";
    return load;
  }
  // Few entity records are shorter than 32 bytes: room for as many as the
  // file could then hold, so that model space is seldom moved. Pages never
  // written cost nothing.
  try {
    Reserve(load.doc.entities, std::size_t(info.size()) / 32);
  } catch (const std::bad_alloc&) {
    // It grows as it fills instead.
  }
  DxfAdapter adapter(load.doc);
  adapter.hatches = std::move(prepared.hatches);
  for (const RecordCollector::Record& record : prepared.records.records) {
    if (record.type == "MLINESTYLE") {
      adapter.mlineStyles.Add(ParseDxfMLineStyle(record.pairs));
      continue;
    }
    if (record.type == "DIMSTYLE") AddDxfDimStyle(record.pairs, adapter.dimStyles);
    if (record.type == "LEADER") adapter.leaders.push_back(&record.pairs);
    if (record.type != "BLOCK_RECORD") continue;
    std::string handle, name;
    for (const DxfPair& p : record.pairs) {
      if (p.code == 5) handle = UpperName(std::string(p.value));
      else if (p.code == 2) name = std::string(p.value);
    }
    if (!handle.empty()) adapter.blockOfHandle[handle] = name;
  }
  auto dxf = std::make_unique<DL_Dxf>();
  adapter.dxf = dxf.get();
  bool read = false;
  try {
    ReadPairs(*dxf, adapter, text, prepared);
    read = true;
  } catch (const std::exception&) {
    read = false;
  }
  adapter.Finish();
  if (!read || (load.doc.entities.empty() && load.doc.layers.empty() && load.doc.blocks.empty())) {
    load.reason = "DXF として読めません";
    return load;
  }
  load.ok = true;
  return load;
}

}  // namespace korvo::cadkit
