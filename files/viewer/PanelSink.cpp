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
#include <limits>
#include <optional>
#include <unistd.h>

namespace korvo {

namespace {

class PanelSink : public CadSink {
 public:
  PanelSink(TCADPanel& panel, std::int32_t capacity, const PanelSinkSettings& settings)
      : panel_(panel), capacity_(capacity), settings_(settings) {}
  bool Full() const override {
    if (settings_.storeBytes > 0 && spent_ > settings_.storeBytes) return true;
    if (!settings_.landing) return panel_.RecordLength() >= capacity_;
    for (; checked_ < panel_.RecordLength(); ++checked_)
      if (PanelRecordLands(panel_, checked_)) ++landed_;
    return landed_ >= capacity_;
  }
  void Begin(const cadkit::CadVisit& visit, bool thick) override {
    if (settings_.dxfColors) {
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
    const std::uint8_t weight = visit.entity->lineWeight;
    const bool weighty = settings_.lineWeights && weight != cadkit::kNoLineWeight && weight >= kThickLineWeight;
    width_ = (thick && settings_.thickLines) || weighty ? 2 : 1;
    // Runs of entities share their layer's string.
    if (visit.layer.data() != layerPlace_) {
      layerPlace_ = visit.layer.data();
      layer_ = &panel_.LayerName(std::string(visit.layer));
    }
  }
  void Point(double x, double y) override {
    Spend(1);
    panel_.AddPoint(x, y, color_, *layer_);
  }
  void Line(double x1, double y1, double x2, double y2) override {
    Spend(2);
    panel_.AddLine(x1, y1, x2, y2, style_, width_, color_, *layer_);
  }
  void Circle(double cx, double cy, double r) override {
    Spend(1);
    panel_.AddCircle(cx, cy, r, style_, width_, color_, *layer_);
  }
  void Arc(double cx, double cy, double r, double start, double end) override {
    Spend(1);
    panel_.AddArc(cx, cy, r, start, end, style_, width_, color_, *layer_);
  }
  void Ellipse(const std::array<double, 7>& v) override {
    Spend(1);
    panel_.AddElps(v[0], v[1], v[2], v[3], v[4], v[5], v[6], style_, width_, color_, *layer_);
  }
  bool Note(const cadkit::NotePlace& note, const std::string& text) override {
    spent_ += text.size();
    Spend(1);
    panel_.AddText(note.x, note.y, note.angle, note.height, color_, settings_.dxfTexts ? text : FullWidthText(text),
                   *layer_);
    return true;
  }
  bool Spline(const std::vector<PlanePoint>& samples) override {
    Spend(samples.size());
    TArrayDPoint points;
    points.reserve(samples.size());
    for (const PlanePoint& p : samples) points.push_back({p.X, p.Y});
    if (points.size() >= 2) panel_.AddSpline(points, false, style_, width_, color_, *layer_);
    return true;
  }
  bool Solid(const std::array<PlanePoint, 4>& c) override {
    if (!settings_.solids) return false;
    Spend(4);
    panel_.AddSolid(c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y, color_, *layer_);
    return true;
  }
  std::string NoteText(const std::string& text) const override {
    return settings_.dxfTexts ? ConvertDxfText(text) : CadSink::NoteText(text);
  }

 private:
  // What a figure adds to the store, as if it were added: one the store
  // refuses (a line of no length) costs its place all the same.
  void Spend(std::size_t points) { spent_ += sizeof(TDrawBase) + points * sizeof(TDPoint); }

  TCADPanel& panel_;
  std::int32_t capacity_;
  const PanelSinkSettings& settings_;
  std::size_t spent_ = 0;
  // The records looked at so far, and those of them that land in a drawing.
  mutable std::int32_t checked_ = 0, landed_ = 0;
  int color_ = 0, style_ = 0, width_ = 1;
  const char* layerPlace_ = nullptr;
  const std::string* layer_ = nullptr;
};

// What one read may add to the store, in bytes of entities, points and texts,
// and at least this many times the file's size: nested inserts multiply a
// small file into more than the viewer or any drawing holds, while a file's
// own entities never cost it this much.
constexpr std::size_t kStoreBudget = std::size_t(256) << 20;
constexpr std::size_t kStoreBudgetPerFileByte = 32;

}  // namespace

double ExtentOffset(double v) { return std::fabs(v) < 0.00005 || std::fabs(v) > 1e12 ? 0.0 : v; }

bool PanelRecordLands(const TCADPanel& panel, std::int32_t i) {
  const double ox = ExtentOffset(panel.ExtMinX), oy = ExtentOffset(panel.ExtMinY);
  // As AppendLine takes it, the extents corner subtracted.
  const auto kept = [&](double x1, double y1, double x2, double y2) {
    return LineKept(x1 - ox, y1 - oy, x2 - ox, y2 - oy);
  };
  double x1, y1, x2, y2, x3, y3, x4, y4, r, start, end;
  switch (panel.Entity(i).Kind) {
    case etPoint:
    case etElps:
    case etText:
      return true;
    case etLine:
      panel.ReadLine(i, x1, y1, x2, y2);
      return kept(x1, y1, x2, y2);
    case etCircle:
      panel.ReadCircle(i, x1, y1, r);
      return r >= kLeastStoredSize;
    case etArc:
      panel.ReadArc(i, x1, y1, r, start, end);
      return ArcKept(r, start, end);
    case etSolid:
      panel.ReadSolid(i, x1, y1, x2, y2, x3, y3, x4, y4);
      return kept(x1, y1, x2, y2) || kept(x2, y2, x3, y3) || kept(x3, y3, x4, y4) || kept(x4, y4, x1, y1);
    case etSpln: {
      // Two samples apart, as AppendSampledSpline keeps them.
      TArrayDPoint points;
      bool closed = false;
      panel.ReadSpline(i, points, closed);
      std::optional<PlanePoint> first;
      for (const TDPoint& p : points) {
        const double x = p.X - ox, y = p.Y - oy;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        if (!first) first = PlanePoint{x, y};
        else if (x != first->X || y != first->Y) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

PanelWalkEnd WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, std::int32_t capacity,
                           const PanelSinkSettings& settings) {
  PanelSink sink(panel, capacity, settings);
  PanelWalkEnd end;
  const cadkit::CadWalkEnd walk = cadkit::Iterate(doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& visit) {
    if (SendCadEntity(sink, it, visit, &panel.LeftOut)) return true;
    end.full = true;
    return false;
  });
  if (walk.selfInserts > 0) panel.LeftOut[kSelfInsertKind] += walk.selfInserts;
  CountTextLosses(doc, panel.LeftOut);
  end.cut = walk.cut && !end.full;
  return end;
}

std::string ReadDxfThroughWalk(TCADPanel& panel, const std::string& path, std::int32_t records, bool thickLines) {
  // Only a regular file is read: a FIFO or a device would hold the program.
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) return path + "Is Not Found...";
  ::close(fd);
  const cadkit::CadLoad load = cadkit::LoadDxf(path, true);
  const cadkit::CadDocument& doc = load.doc;
  panel.ExtMinX = doc.extMin.x;
  panel.ExtMinY = doc.extMin.y;
  for (const std::string& name : doc.layerNames) panel.AddLayer(name);
  PanelWalkEnd end;
  if (load.ok) {
    PanelSinkSettings settings;
    settings.dxfColors = settings.solids = settings.dxfTexts = true;
    settings.thickLines = settings.lineWeights = thickLines;
    settings.storeBytes = std::max(kStoreBudget, size * kStoreBudgetPerFileByte);
    std::size_t elements = settings.storeBytes / sizeof(TDrawBase);
    if (records > 0) elements = std::min(elements, std::size_t(records));
    settings.landing = records > 0;
    end = WalkIntoPanel(doc, panel, std::int32_t(std::min<std::size_t>(elements, std::numeric_limits<std::int32_t>::max())),
                        settings);
  }
  if (end.full || end.cut) return kDxfTooMuch;
  if (doc.damagedAtLine > 0) return "DXF Syntax Error Line is : " + std::to_string(doc.damagedAtLine);
  return {};
}

void TCADPanel::ReadDXF(const std::string& path, std::string& error, std::int32_t records) {
  // A LINE takes some 100 bytes of text and holds two points: room for what a
  // file of plain figures holds, so that the store does not move as it grows.
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd >= 0) ::close(fd);
  const std::size_t expected = size / 96;
  try {
    entities_.reserve(entities_.size() + expected);
    points_.reserve(points_.size() + 2 * expected);
  } catch (const std::exception&) {
    // The store grows as it goes instead.
  }
  error = ReadDxfThroughWalk(*this, path, records);
}

}  // namespace korvo
