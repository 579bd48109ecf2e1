#include "files/viewer/PanelSink.h"

#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadFormats.h"
#include "files/import/CadImport.h"
#include "files/import/CadSink.h"
#include "files/import/CadWalk.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/DxfReader.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unistd.h>

namespace korvo {

namespace {

class PanelSink : public CadSink {
 public:
  PanelSink(TCADPanel& panel, WorkMeter& meter, const PanelSinkSettings& settings)
      : panel_(panel), meter_(meter), settings_(settings),
        ox_(ExtentOffset(panel.ExtMinX)), oy_(ExtentOffset(panel.ExtMinY)) {}
  bool Full() const override { return meter_.stop() == WorkMeter::Stop::StoreFull; }
  void Begin(const cadkit::CadVisit& visit, bool thick) override {
    if (settings_.dxfColors && settings_.trueColors && visit.trueColor) {
      color_ = RgbToPen(visit.color) + 1;
      style_ = visit.style;
    } else if (settings_.dxfColors) {
      // A dimension's figures take its colour; none where a layer the table lacks gave it.
      const int index = visit.colorIndex == cadkit::kByLayer   ? cadkit::kByLayer
                        : visit.dimensionColorIndex >= 0 ? visit.dimensionColorIndex
                                                         : visit.colorIndex;
      color_ = index == cadkit::kByLayer ? 0 : DxfColorIndex(index);
      style_ = visit.style;
    } else {
      color_ = ImportPen(visit.color) + 1;
      style_ = StyleOfLinetype(visit.style);
    }
    width_ = (thick && settings_.thickLines) || (settings_.lineWeights && visit.ThickWeight()) ? 2 : 1;
    // Runs of entities share their layer's string.
    if (visit.layer.data() != layerPlace_) {
      layerPlace_ = visit.layer.data();
      layer_ = &panel_.LayerName(std::string(visit.layer));
    }
  }
  void Point(double x, double y) override {
    if (Pay(1, true)) panel_.AddPoint(x, y, color_, *layer_);
  }
  void Line(double x1, double y1, double x2, double y2) override {
    if (Pay(1, Kept(x1, y1, x2, y2))) panel_.AddLine(x1, y1, x2, y2, style_, width_, color_, *layer_);
  }
  void Circle(double cx, double cy, double r) override {
    if (Pay(1, r >= kLeastStoredSize)) panel_.AddCircle(cx, cy, r, style_, width_, color_, *layer_);
  }
  void Arc(double cx, double cy, double r, double start, double end) override {
    if (Pay(1, ArcKept(r, start, end))) panel_.AddArc(cx, cy, r, start, end, style_, width_, color_, *layer_);
  }
  void Ellipse(const std::array<double, 7>& v) override {
    if (Pay(1, true)) panel_.AddElps(v[0], v[1], v[2], v[3], v[4], v[5], v[6], style_, width_, color_, *layer_);
  }
  bool Note(const cadkit::NotePlace& note, const std::string& text, int dots) override {
    // The panel keeps the text whole for the rest of the read: the memory of
    // its copy is paid before it is kept, in the meter's unit of bytes, as a
    // kept shape's is (the walk paid for the visit that went through it).
    if (!meter_.Charge(BytesWork(text.size())) || !Pay(1, true)) return false;
    panel_.AddText(note.x, note.y, note.angle, note.height, color_, settings_.dxfTexts ? text : FullWidthText(text),
                   *layer_);
    if (dots > 0) panel_.TextDots[panel_.RecordLength() - 1] = dots;
    return true;
  }
  bool Spline(CurveShapes::Shape& shape, const PlanePlace& place) override {
    // What a copy lands is what the store takes of it, the figure fitted once
    // for the copies of the shape; the panel keeps the shape's samples once,
    // each copy their placement, so that a copy costs moving its points.
    if (!shape.figure) shape.figure = FitSampledSpline(shape.samples, shape.stretch, shape.size);
    if (!meter_.Charge(shape.samples.size())) return false;
    const bool kept = SplineKept(shape.samples, place);
    if (!Pay(kept ? std::size_t(SplineFigureElements(*shape.figure)) : 1, kept)) return false;
    panel_.AddPlacedSpline(ShapeList(shape), place, style_, color_, *layer_);
    return true;
  }
  bool Solid(const std::array<PlanePoint, 4>& c) override {
    if (!settings_.solids) return false;
    // The store takes a solid as its four sides.
    const bool kept = Kept(c[0].X, c[0].Y, c[1].X, c[1].Y) || Kept(c[1].X, c[1].Y, c[2].X, c[2].Y) ||
                      Kept(c[2].X, c[2].Y, c[3].X, c[3].Y) || Kept(c[3].X, c[3].Y, c[0].X, c[0].Y);
    if (Pay(4, kept))
      panel_.AddSolid(c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y, color_, *layer_);
    return true;
  }
  std::string NoteText(const std::string& text) const override {
    return settings_.dxfTexts ? ConvertDxfText(text) : CadSink::NoteText(text);
  }

 private:
  // A figure about to be kept: what the store it goes on into would take
  // lands in the store's room, what it would refuse (a line of no length) is
  // work that lands nothing, paid by the file's bytes. False when neither
  // pays: the panel keeps no more than the read paid for.
  bool Pay(std::size_t units, bool lands) { return lands ? meter_.Land(units) : meter_.Charge(units); }
  // As the store keeps them, the extents corner subtracted.
  bool Kept(double x1, double y1, double x2, double y2) const {
    return LineKept(x1 - ox_, y1 - oy_, x2 - ox_, y2 - oy_);
  }
  // Two samples apart once placed, as FitSampledSpline keeps them.
  bool SplineKept(const std::vector<PlanePoint>& samples, const PlanePlace& place) const {
    std::optional<PlanePoint> first;
    for (const PlanePoint& sample : samples) {
      const PlanePoint p = place(sample);
      const double x = p.X - ox_, y = p.Y - oy_;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      if (!first) first = PlanePoint{x, y};
      else if (x != first->X || y != first->Y) return true;
    }
    return false;
  }

  // The panel's list of the shape's samples, kept at its first copy. A shape
  // is known by its curve, the stretch of its copies and the size class it
  // was sampled for, as the walk keeps it: copies of one stretch turned
  // apart land in classes apart, each class's sampled for its least size
  // whichever copy comes first.
  std::int32_t ShapeList(const CurveShapes::Shape& shape) {
    const auto [it, fresh] = lists_.try_emplace({shape.source, shape.stretch, shape.size}, -1);
    if (fresh) it->second = panel_.AddSplineShape(shape.samples, *shape.figure);
    return it->second;
  }

  TCADPanel& panel_;
  WorkMeter& meter_;  // the read's, which its walk charges too
  const PanelSinkSettings& settings_;
  const double ox_, oy_;
  int color_ = 0, style_ = 0, width_ = 1;
  const char* layerPlace_ = nullptr;
  const std::string* layer_ = nullptr;
  std::map<std::tuple<const void*, double, double>, std::int32_t> lists_;
};

}  // namespace

double ExtentOffset(double v) { return std::fabs(v) < 0.00005 || std::fabs(v) > 1e12 ? 0.0 : v; }

PanelWalkEnd WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, WorkMeter& meter,
                           const PanelSinkSettings& settings) {
  PanelSink sink(panel, meter, settings);
  const cadkit::CadWalkEnd walk = cadkit::Iterate(doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& visit) {
    if (cadkit::LeftOutHidden(visit, settings.leaveHidden)) {
      ++panel.LeftOut[cadkit::kHiddenLayerKind];
      return true;
    }
    return SendCadEntity(sink, it, visit, &panel.LeftOut);
  }, meter);
  if (walk.selfInserts > 0) panel.LeftOut[kSelfInsertKind] += walk.selfInserts;
  CountTextLosses(doc, panel.LeftOut);
  PanelWalkEnd end;
  end.full = walk.stop == WorkMeter::Stop::StoreFull;
  end.cut = walk.cut();
  return end;
}

PanelWalkEnd WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, std::int64_t room,
                           const PanelSinkSettings& settings) {
  WorkMeter meter(std::uint64_t(std::max<std::int64_t>(room, 0)), doc.bytes);
  return WalkIntoPanel(doc, panel, meter, settings);
}

std::string ReadDxfThroughWalk(TCADPanel& panel, const std::string& path, std::int64_t room, DxfRead read) {
  // Only a regular file is read: a FIFO or a device would hold the program.
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return path + "Is Not Found...";
  ::close(fd);
  const cadkit::CadLoad load = cadkit::LoadDxf(path, true);
  const cadkit::CadDocument& doc = load.doc;
  // Room at once for the records the walk makes at the least, within the
  // store: one a figure, and one an edge of each hatch's boundary, which a
  // file of many small solid hatches lands as lines. What blocks and
  // patterns make past that grows the store as it comes.
  std::uint64_t records = doc.entities.size();
  for (const auto& hatch : doc.hatches)
    for (const HatchLoop& loop : hatch->fill.loops) records += loop.edges.size();
  const std::uint64_t most = std::uint64_t(std::max<std::int64_t>(room > 0 ? room : ElementCapacity, 0));
  panel.ReserveRecords(std::size_t(std::min(records, most)));
  panel.ExtMinX = doc.extMin.x;
  panel.ExtMinY = doc.extMin.y;
  for (const std::string& name : doc.layerNames) panel.AddLayer(name);
  for (const auto& [name, layer] : doc.layers)
    if (layer.Hidden()) panel.OffLayers.insert(name);
  panel.LayerRenames = doc.layerRenames;
  PanelWalkEnd end;
  if (load.ok) {
    PanelSinkSettings settings;
    settings.dxfColors = settings.solids = settings.dxfTexts = true;
    settings.thickLines = settings.lineWeights = settings.trueColors = read != DxfRead::Viewer;
    settings.leaveHidden = read == DxfRead::Converter         ? cadkit::LeaveHidden::All
                           : read == DxfRead::ConverterLayers ? cadkit::LeaveHidden::PlacedOnShownLayers
                                                              : cadkit::LeaveHidden::None;
    end = WalkIntoPanel(doc, panel, room > 0 ? room : std::int64_t(ElementCapacity), settings);
  }
  if (end.full) return kDxfTooMuch;
  if (end.cut) return kWorkBound;
  if (doc.damagedAtLine > 0) return "DXF Syntax Error Line is : " + std::to_string(doc.damagedAtLine);
  return {};
}

void TCADPanel::ReserveRecords(std::size_t records) {
  try {
    entities_.reserve(entities_.size() + records);
    points_.reserve(points_.size() + 2 * records);
  } catch (const std::exception&) {
    // The store grows as it goes instead.
  }
}

void TCADPanel::ReadDXF(const std::string& path, std::string& error, std::int64_t room) {
  // A LINE takes some 100 bytes of text and holds two points: room for what a
  // file of plain figures holds, so that the store does not move as it grows.
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd >= 0) ::close(fd);
  ReserveRecords(size / 96);
  error = ReadDxfThroughWalk(*this, path, room);
}

}  // namespace korvo
