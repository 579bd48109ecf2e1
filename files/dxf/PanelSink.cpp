/*
 * Feeds a CAD document's entities into a viewer panel. WalkIntoPanel iterates the document under a
 * work budget and passes each entity to SendCadEntity with this sink. The sink keeps the latest
 * visit's colour, line style, width and layer, and adds each figure to the panel with them. Full
 * reports when the panel's record count has reached capacity.
 */
#include "files/dxf/PanelSink.h"

#include "files/dxf/CadImport.h"
#include "files/dxf/CadSink.h"
#include "files/viewer/CADPanel.h"

#include <algorithm>

namespace korvo {

namespace {

class PanelSink : public CadSink {
 public:
  PanelSink(TCADPanel& panel, std::int32_t capacity) : panel_(panel), capacity_(capacity) {}
  bool Full() const override { return panel_.RecordLength() >= capacity_; }
  // Every later Add call dereferences layer_, so Begin must run before the first figure.
  void Begin(const cadkit::CadVisit& visit, bool thick) override {
    color_ = ImportPen(visit.color) + 1;
    style_ = StyleOfLinetype(visit.style);
    width_ = thick ? 2 : 1;
    // Runs of entities share their layer's string.
    if (visit.layer.data() != layerPlace_) {
      layerPlace_ = visit.layer.data();
      layer_ = &panel_.LayerName(std::string(visit.layer));
    }
  }
  void Point(double x, double y) override { panel_.AddPoint(x, y, color_, *layer_); }
  void Line(double x1, double y1, double x2, double y2) override {
    panel_.AddLine(x1, y1, x2, y2, style_, width_, color_, *layer_);
  }
  void Circle(double cx, double cy, double r) override { panel_.AddCircle(cx, cy, r, style_, width_, color_, *layer_); }
  void Arc(double cx, double cy, double r, double start, double end) override {
    panel_.AddArc(cx, cy, r, start, end, style_, width_, color_, *layer_);
  }
  void Ellipse(const std::array<double, 7>& v) override {
    panel_.AddElps(v[0], v[1], v[2], v[3], v[4], v[5], v[6], style_, width_, color_, *layer_);
  }
  bool Note(const cadkit::NotePlace& note, const std::string& text) override {
    panel_.AddText(note.x, note.y, note.angle, note.height, color_, FullWidthText(text), *layer_);
    return true;
  }
  bool Spline(const std::vector<PlanePoint>& samples) override {
    TArrayDPoint points;
    points.reserve(samples.size());
    for (const PlanePoint& p : samples) points.push_back({p.X, p.Y});
    // A spline with fewer than two samples adds nothing but still returns true, as a drawn one
    // does.
    if (points.size() >= 2) panel_.AddSpline(points, false, style_, width_, color_, *layer_);
    return true;
  }

 private:
  TCADPanel& panel_;
  std::int32_t capacity_;
  int color_ = 0, style_ = 0, width_ = 1;
  const char* layerPlace_ = nullptr;
  const std::string* layer_ = nullptr;
};

}  // namespace

void WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, std::int32_t capacity) {
  PanelSink sink(panel, capacity);
  // The walk's work budget grows with capacity, for example 1000 times kImportWorkPerElement for a
  // capacity of 1000. A negative capacity gives no work at all.
  const std::uint64_t work = kImportWorkPerElement * std::uint64_t(std::max(capacity, 0));
  cadkit::Iterate(doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& visit) {
    return SendCadEntity(sink, it, visit);
  }, work);
}

}  // namespace korvo
