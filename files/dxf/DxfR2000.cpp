#include "files/dxf/DxfR2000.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "core/model/TitleFrame.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "core/view/SheetWalk.h"
#include "core/view/TitleFrameLayout.h"
#include "core/view/ViewFit.h"
#include "files/dxf/DxfDimensionDefs.h"
#include "files/dxf/DxfGroupWriter.h"
#include "files/dxf/DxfR2000Document.h"
#include "files/dxf/DxfForms.h"
#include "platform/SjisLead.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace korvo {

namespace {

// Strokes and texts into entity records; texts at the sink's scale, with a
// line break making an MTEXT. The first text is kept: a dimension's text
// middle is where its block shows it.
class EntitySink final : public GeometrySink {
 public:
  EntitySink(DxfEntities& out, double textScale) : out_(out), scale_(textScale) {}

  struct Shown {
    double x, y, angle, height;
    int chars;
  };
  const std::optional<Shown>& FirstText() const { return first_; }

  void Pen(int linetype, int widthFlag) override { out_.stroke = {linetype, widthFlag != 0}; }
  bool Segment(double x1, double y1, double x2, double y2) override {
    out_.Line(x1, y1, x2, y2);
    return true;
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    out_.Arc(cx, cy, r, start, end);
    return true;
  }
  bool Circle(double cx, double cy, double r) override {
    out_.Circle(cx, cy, r);
    return true;
  }
  void Polyline(std::span<const SinkPoint> p) override { out_.Polyline(p); }
  // The paper outline is no part of the drawing.
  void Rectangle(double, double, double, double) override {}
  bool Text(bool, std::string_view text, double x, double y, double angle, double height) override {
    if (text.empty()) return true;
    height *= scale_;
    if (!first_) first_ = Shown{x, y, angle, height, TextCharCount(text)};
    if (text.find_first_of("\r\n") == std::string_view::npos) {
      out_.Text(text, x, y, angle, height);
      return true;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
      lines.emplace_back(text.substr(start, i - start));
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    out_.MText(lines, x, y, angle, height);
    return true;
  }
  bool RefMark(double, double) override { return false; }
  bool PointMark(double x, double y) override {
    out_.Point(x, y);
    return true;
  }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double, double) override { return true; }

 private:
  DxfEntities& out_;
  double scale_;
  std::optional<Shown> first_;
};

// Curves whole; symbols drawn into their blocks show no name for a missing
// file (such a placement writes nothing).
constexpr FigureParams kFigures{kHardCopyFigures.EllipseStep, true, false, kCurveChordsPerSpan, true, true, false};

class Writer {
 public:
  Writer(TChildForm* form, const DxfOptions& options, const std::string& spillStem)
      : doc(spillStem), form_(form), options_(options) {}

  DxfDocument doc;

  void Page(int page, const std::string& layer) {
    layer_ = layer;
    const PageRecord& record = form_->Pages[page];
    if (options_.Title && record.TitleIndex != -1) TitleFrame(record);
    layout_ = DxfPageDimLayout(form_, record.DimScale);
    WalkSheetElements(form_, DxfSheetFilter(options_), page, [&](std::int32_t& i) { Element(i); });
  }

 private:
  DxfEntities Model(int colour) {
    DxfEntities e = doc.ModelEntities();
    e.layer = layer_;
    e.colour = colour;
    return e;
  }

  void Element(std::int32_t& i) {
    const int kind = form_->ElementHeaders[i].Kind();
    if (IsFigureKind(kind))
      Figure(i);
    else if (kind == ekNote)
      Note(i);
    else
      Drawn(i);
  }

  void Figure(std::int32_t& i) {
    const ElementHeader& h = form_->ElementHeaders[i];
    const ElementData& d = form_->ElementRecords[i];
    DxfEntities model = Model(PenToAciR2000(h.Pen()));
    model.stroke = {h.LineType(), h.Thick()};
    switch (h.Kind()) {
      case ekEllipse: {
        const EllipseSlots e = EllipseOf(d);
        model.Ellipse(e.Cx, e.Cy, e.Rotation, e.A, e.B, e.Start, e.End);
        break;
      }
      case ekCurve: Curve(model, i); break;
      case ekSymbol: Symbol(model, SymbolOf(d)); break;
      case ekHatch: Hatching(model, i); break;
      default: {
        EntitySink sink(model, 1.0);
        sink.Pen(model.stroke.linetype, model.stroke.thick ? 1 : 0);
        EmitElement(sink, kFigures, &layout_, form_, i);
        break;
      }
    }
  }

  // A hatching's lines as a block of their own, so that it selects as one.
  void Hatching(DxfEntities& model, std::int32_t& i) {
    DxfDocument::Block& block = doc.NewAnonymousBlock('U');
    DxfEntities inside = Inside(block, model.colour);
    EntitySink sink(inside, 1.0);
    sink.Pen(model.stroke.linetype, model.stroke.thick ? 1 : 0);
    EmitHatching(sink, form_, i);
    model.Insert(block.name, block.box, 0, 0, 1, 0);
  }

  void Note(std::int32_t& i) {
    DxfEntities model = Model(PenToAciR2000(form_->ElementHeaders[i].Pen()));
    EntitySink sink(model, layout_.DimScale);
    EmitElement(sink, kFigures, &layout_, form_, i);
  }

  // Dimensions and annotations: their strokes and texts as one block, which
  // a DIMENSION draws where DXF has a type for the kind and an INSERT places
  // otherwise.
  void Drawn(std::int32_t& i) {
    const ElementHeader& h = form_->ElementHeaders[i];
    const int colour = PenToAciR2000(h.Pen());
    const std::optional<DxfDimensionDef> def =
        IsDimensionKind(h.Kind()) ? DxfDimensionOf(form_, h, form_->ElementRecords[i]) : std::nullopt;
    DxfDocument::Block& block = doc.NewAnonymousBlock(def ? 'D' : 'U');
    DxfEntities inside = Inside(block, colour);
    EntitySink sink(inside, layout_.DimScale);
    sink.Pen(ltSolid, 0);
    EmitElement(sink, kFigures, &layout_, form_, i);
    DxfEntities model = Model(colour);
    if (!def) {
      model.Insert(block.name, block.box, 0, 0, 1, 0);
      return;
    }
    // The text's middle: half its run along it, half its height up.
    double tx = def->p10.x, ty = def->p10.y;
    if (const auto& t = sink.FirstText()) {
      const double half = t->chars * t->height / 2, up = t->height / 2;
      tx = t->x + half * std::cos(t->angle) - up * std::sin(t->angle);
      ty = t->y + half * std::sin(t->angle) + up * std::cos(t->angle);
    }
    model.Dimension(block.name, *def, tx, ty);
    model.Box().Add(block.box);
  }

  // A block drawn where the page puts it: on the page's layer, in colour.
  DxfEntities Inside(DxfDocument::Block& block, int colour) {
    DxfEntities e = doc.BlockEntities(block);
    e.layer = layer_;
    e.colour = colour;
    return e;
  }

  // The curve is a cubic over unit spans from point to point with the
  // spline's tangents there: each span is the Bezier of its ends and the
  // ends moved a third of their tangents along, and the whole the B-spline
  // of those with every inner knot threefold.
  void Curve(DxfEntities& model, std::int32_t& index) {
    const std::int32_t last = ChainEnd(form_, index);
    std::vector<float> x, y, tx, ty;
    for (std::int32_t i = index; i <= last; ++i) {
      const ElementData& d = form_->ElementRecords[i];
      const int count = std::min(form_->ElementHeaders[i].Count(), kCurvePointsPerRecord);
      for (int k = 0; k < count; ++k) x.push_back(d.CurveX(k)), y.push_back(d.CurveY(k));
    }
    index = last;
    const std::size_t n = x.size();
    if (n < 2) return;
    CurveTangents(x, y, tx, ty);
    std::vector<SinkPoint> control;
    std::vector<double> knots(4, 0.0);
    control.push_back({x[0], y[0]});
    for (std::size_t i = 0; i + 1 < n; ++i) {
      control.push_back({x[i] + tx[i] / 3.0, y[i] + ty[i] / 3.0});
      control.push_back({x[i + 1] - tx[i + 1] / 3.0, y[i + 1] - ty[i + 1] / 3.0});
      control.push_back({x[i + 1], y[i + 1]});
      knots.insert(knots.end(), i + 2 < n ? 3 : 4, double(i + 1));
    }
    model.Spline(knots, control);
  }

  // Each symbol file one block, named after the symbol.
  void Symbol(DxfEntities& model, const SymbolSlots& s) {
    const std::string& stored = GetPoolText(form_, s.NameIndex);
    auto found = symbols_.find(stored);
    if (found == symbols_.end()) {
      DxfDocument::Block* block = nullptr;
      if (SymbolReach(form_, s.NameIndex) >= 0) {
        std::string name = DxfTableName(SymbolTitle(stored));
        block = &doc.NewBlock(blockNames_.Take(name.empty() ? "SYMBOL" : name));
        DxfEntities inside = doc.BlockEntities(*block);
        EntitySink sink(inside, 1.0);
        EmitSymbol(sink, kFigures, form_, s.NameIndex, 0, 0, 0, 1);
      }
      found = symbols_.emplace(stored, block).first;
    }
    if (found->second) model.Insert(found->second->name, found->second->box, s.X, s.Y, s.Scale, s.Angle);
  }

  // A stored symbol name without its folder and extension.
  static std::string SymbolTitle(const std::string& stored) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const auto c = static_cast<unsigned char>(stored[i]);
      if (c == '\\' || c == '/') from = i + 1;
      if (IsSjisLeadByte(c)) ++i;  // a pair's second byte may look like a backslash
    }
    std::string name = stored.substr(from);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 4) name.resize(dot);
    return name;
  }

  // The frame in paper millimetres as one block per frame file, placed at
  // each page's origin and scale.
  void TitleFrame(const PageRecord& record) {
    const std::string& stored = GetPoolText(form_, record.TitleIndex);
    const std::shared_ptr<const korvo::TitleFrame> frame = CachedTitleFrame(stored);
    if (!frame) return;
    auto found = titles_.find(stored);
    if (found == titles_.end()) {
      DxfDocument::Block& block = doc.NewBlock(blockNames_.Take(DxfTableName(SymbolTitle(stored)) + "_FRAME"));
      DxfEntities inside = doc.BlockEntities(block);
      inside.colour = kDxfTitleAci;
      EntitySink sink(inside, record.DimScale);
      PageRecord paper = record;
      paper.OriginX = paper.OriginY = 0;
      paper.DrawScale = 1;
      LayoutTitleFrame(sink, paper, record.DimScale, frame.get(), tnOwnPen);
      found = titles_.emplace(stored, &block).first;
    }
    if (!(record.DrawScale > 0)) return;
    DxfEntities model = Model(kDxfTitleAci);
    model.Insert(found->second->name, found->second->box, record.OriginX, record.OriginY, 1 / record.DrawScale, 0);
  }

  TChildForm* form_;
  const DxfOptions& options_;
  std::string layer_;
  DimLayout layout_{};
  std::map<std::string, DxfDocument::Block*> symbols_, titles_;
  DxfUniqueNames blockNames_;
};

// The current page's paper in the drawing; dash lengths are the paper's, so
// that in drawing units they scale with the drawing scale. Dimensions are
// styled with the page's sizes.
DxfDocument::Sheet SheetOf(const TChildForm* form, const PageRecord& page) {
  DxfDocument::Sheet sheet;
  const DimLayout layout = DxfPageDimLayout(form, page.DimScale);
  sheet.arrow = layout.ArrowLength;
  sheet.text = layout.Pitch;
  sheet.extension = layout.OverLen;
  sheet.offset = layout.Gap;
  sheet.gap = layout.TextShift;
  sheet.measureScale = DimOutScale;
  sheet.decimals = DimDecimals;
  const double s = page.DrawScale;
  if (!(s > 0) || !std::isfinite(s)) return sheet;
  sheet.ltscale = 1 / s;
  if (page.Paper > paA4) return sheet;
  const PaperSizeMm paper = PaperDimensions[page.Paper];
  const bool portrait = page.Orientation == orPortrait;
  sheet.paperWidth = portrait ? paper.Height : paper.Width;
  sheet.paperHeight = portrait ? paper.Width : paper.Height;
  sheet.limits.Add(page.OriginX, page.OriginY);
  sheet.limits.Add(page.OriginX + sheet.paperWidth / s, page.OriginY + sheet.paperHeight / s);
  return sheet;
}

}  // namespace

void WriteDxfR2000(TChildForm* form, const DxfOptions& options, DxfGroupWriter& out) {
  Writer writer(form, options, out.SpillStem());
  const std::vector<int> pages = DxfExportedPages(form, options);
  const std::vector<std::string> layers = DxfLayerNames(form, pages, options.PageNameOut);
  {
    const SymbolReadScope symbolFiles;
    for (std::size_t k = 0; k < pages.size(); ++k) writer.Page(pages[k], layers[k]);
  }
  writer.doc.Finish(out, layers, DxfLayersOff(form, pages, options), SheetOf(form, form->Pages[std::clamp(int(form->CurrentPage), 0, kPageCount - 1)]));
}

}  // namespace korvo
