#include "files/dxf/DxfWriter.h"

#include "files/dxf/DxfGroupWriter.h"
#include "files/dxf/DxfR2000.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/geometry/Geometry.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "core/view/Pens.h"
#include "core/view/SheetWalk.h"
#include "core/view/TitleFrameLayout.h"
#include "files/exchange/ExchangeCommon.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"

#include <cerrno>
#include <cmath>
#include <optional>

namespace korvo {

namespace {

constexpr double kRadianToDeg = 57.295779513082321;

// The R12 records: each on the page's layer, in its line type and colour.
class DxfOut : public DxfGroupWriter {
 public:
  using DxfGroupWriter::DxfGroupWriter;

  std::string Layer;

  // Each record checks its values first: one holding a number that is not
  // finite (a damaged drawing's) is left out, since readers refuse the file.
  void Point(int c, double x, double y) {
    if (!DxfFinite({x, y})) return;
    Pair("  0", "POINT");
    Pair("  8", Layer);
    Real(" 10", x);
    Real(" 20", y);
    Int(" 62", c);
  }
  void Head(std::string_view kind, int lt, int c) {
    Pair("  0", kind);
    Pair("  8", Layer);
    Pair("  6", LinetypeName(lt));
    Int(" 62", c);
  }
  void Segment(int lt, int c, double x1, double y1, double x2, double y2) {
    if (!DxfFinite({x1, y1, x2, y2})) return;
    Head("LINE", lt, c);
    Real(" 10", x1);
    Real(" 20", y1);
    Real(" 11", x2);
    Real(" 21", y2);
  }
  void Circle(int lt, int c, double cx, double cy, double r) {
    if (!DxfFinite({cx, cy, r})) return;
    Head("CIRCLE", lt, c);
    Real(" 10", cx);
    Real(" 20", cy);
    Real(" 40", r);
  }
  void Arc(int lt, int c, double cx, double cy, double r, double start, double end) {
    ArcAnglesInDegrees(start, end);
    if (!DxfFinite({cx, cy, r, start, end})) return;
    Head("ARC", lt, c);
    Real(" 10", cx);
    Real(" 20", cy);
    Real(" 40", r);
    Real(" 50", start);
    Real(" 51", end);
  }
  void Text(std::string_view text, int c, double x, double y, double angle, double height) {
    angle *= kRadianToDeg;
    if (!DxfFinite({x, y, height, angle})) return;
    Pair("  0", "TEXT");
    Pair("  8", Layer);
    Int(" 62", c);
    Real(" 10", x);
    Real(" 20", y);
    Real(" 40", height);
    Real(" 50", angle);
    // A line break or another control character in the text would end the
    // value line and turn the rest into records.
    Pair("  1", DxfTextValue(text));
  }
};

// Figures, dimensions, annotations and title frames as DXF records: strokes
// in the pen's line type and one colour, texts as TEXT records of the sink's
// scale. The figures' only text is a missing symbol's name, which a DXF file
// does not carry.
class DxfSink final : public GeometrySink {
 public:
  DxfSink(DxfOut& out, int colour, double textScale, bool texts = true)
      : out_(out), colour_(colour), scale_(textScale), texts_(texts) {}
  void Pen(int linetype, int) override { linetype_ = linetype; }
  bool Segment(double x1, double y1, double x2, double y2) override {
    out_.Segment(linetype_, colour_, x1, y1, x2, y2);
    return true;
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    out_.Arc(linetype_, colour_, cx, cy, r, start, end);
    return true;
  }
  bool Circle(double cx, double cy, double r) override {
    out_.Circle(linetype_, colour_, cx, cy, r);
    return true;
  }
  void Polyline(std::span<const SinkPoint> p) override {
    for (std::size_t i = 1; i < p.size(); ++i) out_.Segment(linetype_, colour_, p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
  }
  // The paper outline is no part of the drawing.
  void Rectangle(double, double, double, double) override {}
  bool Text(bool, std::string_view text, double x, double y, double angle, double height) override {
    if (texts_ && !text.empty()) out_.Text(text, colour_, x, y, angle, height * scale_);
    return true;
  }
  bool RefMark(double, double) override { return false; }
  bool PointMark(double x, double y) override {
    out_.Point(colour_, x, y);
    return true;
  }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double, double) override { return true; }

 private:
  DxfOut& out_;
  int colour_;
  double scale_;
  bool texts_;
  int linetype_ = ltSolid;
};

// Curves whole, in six chords a span, as plotter and PDF draw them whole;
// ellipses in the hard-copy outputs' 5-degree chords.
constexpr FigureParams kDxfFigures{kHardCopyFigures.EllipseStep, true, false, 6, true, true};

void WritePrologue(DxfOut& out) {
  out.Pair("  0", "SECTION");
  out.Pair("  2", "HEADER");
  out.Pair("  9", "$ACADVER");
  out.Pair("  1", "AC1009");
  out.Pair("  9", "$DWGCODEPAGE");
  out.Pair("  3", "ANSI_932");
  out.Pair("  0", "ENDSEC");
  out.Pair("  0", "SECTION");
  out.Pair("  2", "TABLES");
  out.Pair("  0", "TABLE");
  out.Pair("  2", "LTYPE");
  out.Pair(" 70", "    9");
  struct Ltype {
    const char* name;
    const char* description;
    const char* count;
    const char* length;
    std::initializer_list<const char*> elements;
  };
  const Ltype types[] = {
      {"CONTINUOUS", "SOLID", "    0", "0.0", {}},
      {"DASHED", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", "    2", "4.0", {"3.0", "-1.0"}},
      {"DOT", "...............................................", "    2", "2.0", {"1.0", "-1.0"}},
      {"DASHDOT", "____ _ ____ _ ____ _ ____ _ ____ _ ____ _ ____", "    4", "8.0",
       {"5.0", "-1.0", "1.0", "-1.0"}},
      {"DIVIDE", "_____ _ _ _____ _ _ _____ _ _ _____ _ _ ____", "    6", "10.0",
       {"5.0", "-1.0", "1.0", "-1.0", "1.0", "-1.0"}},
  };
  for (const Ltype& t : types) {
    out.Pair("  0", "LTYPE");
    out.Pair("  2", t.name);
    out.Pair(" 70", "   64");
    out.Pair("  3", t.description);
    out.Pair(" 72", "   65");
    out.Pair(" 73", t.count);
    out.Pair(" 40", t.length);
    for (const char* e : t.elements) out.Pair(" 49", e);
  }
  out.Pair("  0", "ENDTAB");
  out.Pair("  0", "TABLE");
  out.Pair("  2", "LAYER");
  out.Pair(" 70", "    2");
}

struct PageWriter {
  TChildForm* form;
  const DxfOptions& options;
  DxfOut& out;

  void Page(int page, const std::string& layer) {
    out.Layer = layer;
    const PageRecord& record = form->Pages[page];
    if (options.Title && record.TitleIndex != -1) {
      if (std::shared_ptr<const TitleFrame> frame = CachedTitleFrame(GetPoolText(form, record.TitleIndex))) {
        DxfSink sink(out, kDxfTitleAci, record.DimScale);
        LayoutTitleFrame(sink, record, record.DimScale, frame.get(), tnOwnPen);
      }
    }
    const DimLayout layout = DxfPageDimLayout(form, record.DimScale);
    const SheetFilter filter = DxfSheetFilter(options);
    std::optional<DxfSink> sink;
    WalkSheet(form, filter, page, kDxfFigures, &layout, [&](const ElementHeader& h) -> GeometrySink& {
      const int c = PenToAci(h.Pen());
      return IsFigureKind(h.Kind()) ? sink.emplace(out, c, 1.0, false) : sink.emplace(out, c, layout.DimScale);
    });
  }
};

}  // namespace

namespace {

void WriteDxfR12(TChildForm* form, const DxfOptions& options, DxfOut& out) {
  const std::vector<int> pages = DxfExportedPages(form, options);
  WritePrologue(out);
  const std::vector<std::string> layers = DxfLayerNames(form, pages, options.PageNameOut);
  const std::vector<bool> off = DxfLayersOff(form, pages, options);
  for (std::size_t k = 0; k < layers.size(); ++k) {
    out.Pair("  0", "LAYER");
    out.Pair("  2", layers[k]);
    out.Pair(" 70", "   64");
    out.Pair(" 62", off[k] ? "   -7" : "    7");
    out.Pair("  6", "CONTINUOUS");
  }
  out.Pair("  0", "ENDTAB");
  out.Pair("  0", "ENDSEC");
  out.Pair("  0", "SECTION");
  out.Pair("  2", "ENTITIES");
  PageWriter writer{form, options, out};
  const SymbolReadScope symbolFiles;
  for (std::size_t k = 0; k < pages.size(); ++k) writer.Page(pages[k], layers[k]);
  out.Pair("  0", "ENDSEC");
  out.Pair("  0", "EOF");
}

// The file in the options' form into out; false when writing failed.
bool WriteDxf(TChildForm* form, const DxfOptions& options, DxfOut& out) {
  if (options.Form == DxfForm::R2000) WriteDxfR2000(form, options, out);
  else WriteDxfR12(form, options, out);
  return out.Flush();
}

DxfReals RealsOf(const DxfOptions& options) {
  return options.Form == DxfForm::R2000 ? DxfReals::Shortest : DxfReals::Fixed12;
}

}  // namespace

std::string DxfFileText(TChildForm* form, const DxfOptions& options) {
  std::string text;
  text.reserve(std::size_t(form->ElementCount) * 160 + 4096);
  DxfOut out(text, RealsOf(options));
  WriteDxf(form, options, out);
  return text;
}

bool SaveDxfFile(TChildForm* window, const std::string& path, const DxfOptions& options) {
  bool written;
  int error = 0;
  {
    BusyCursor busy;
    written = WriteFileSafely(path, [&](std::FILE* file) {
      DxfOut out(file, RealsOf(options), path);
      const bool whole = WriteDxf(window, options, out);
      error = out.FailureError();
      return whole;
    });
    if (!error) error = errno;
  }
  if (written) return true;
  // The output's own writes and its spills' (nameless files beside it) fail
  // alike for want of room there: the output is named, with the system's
  // reason for the first write that failed.
  UnwritableBox(path, error);
  return false;
}

bool WriteDxfFile(TChildForm* window, const std::string& path, const DxfOptions& options) {
  return window && exchange::MayOverwrite(path) && SaveDxfFile(window, path, options);
}

}  // namespace korvo
