// The AutoCAD 2000 form of the DXF export over a drawing of every element
// kind, page and line type: ezdxf reads and audits it clean, measures every
// DIMENSION as the drawing's value, finds every SPLINE on the program's
// curve and every INSERT where its symbol is placed; both of the program's
// DXF imports read it back to the same drawing.

#include "common/DrawingWindowFixture.h"
#include "common/HostileFigures.h"
#include "common/TestSupport.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "core/view/FigureEmitter.h"
#include "core/view/DimensionPainters.h"
#include "core/view/GeometrySink.h"
#include "core/view/SheetWalk.h"
#include "core/view/TitleFrameLayout.h"
#include "files/import/CadImport.h"
#include "files/import/CurveImport.h"
#include "files/DxfImport.h"
#include "files/dxf/DxfOutOp.h"
#include "files/dxf/DxfGroupWriter.h"
#include "files/viewer/CADPanel.h"
#include "output/pdf/PdfExport.h"
#include "files/dxf/DxfWriter.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <cmath>
#include <numbers>

namespace korvo {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGap = 0.001;

struct P {
  double x, y;
};
double Dist(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What a drawing shows, in drawing units: strokes, circles, arcs (by their
// ends), points and texts; ellipses and curves are compared as elements.
struct Shown final : GeometrySink {
  P offset{0, 0};  // added to every point
  std::vector<std::pair<P, P>> segments;
  std::vector<std::pair<P, double>> circles;
  std::vector<std::pair<P, P>> arcs;  // the arc's ends
  std::vector<P> points;
  std::vector<std::pair<std::string, P>> texts;
  void Pen(int, int) override {}
  bool Segment(double x1, double y1, double x2, double y2) override {
    segments.push_back({At(x1, y1), At(x2, y2)});
    return true;
  }
  bool Arc(double cx, double cy, double r, double a, double b) override {
    arcs.push_back({At(cx + r * std::cos(a), cy + r * std::sin(a)), At(cx + r * std::cos(b), cy + r * std::sin(b))});
    return true;
  }
  bool Circle(double cx, double cy, double r) override {
    circles.push_back({At(cx, cy), r});
    return true;
  }
  void Polyline(std::span<const SinkPoint>) override {}
  void Rectangle(double, double, double, double) override {}
  bool Text(bool, std::string_view t, double x, double y, double, double) override {
    if (!t.empty()) texts.push_back({std::string(t), At(x, y)});
    return true;
  }
  bool RefMark(double, double) override { return false; }
  bool PointMark(double x, double y) override {
    points.push_back(At(x, y));
    return true;
  }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double, double) override { return true; }
  P At(double x, double y) const { return {x + offset.x, y + offset.y}; }
};

// The shown parts of every page with its title frame, ellipses and curves
// left to the element comparison.
Shown ShownOf(TChildForm* d, bool frames, P offset = {0, 0}) {
  Shown shown;
  shown.offset = offset;
  const SymbolReadScope scope;
  for (int page = 0; page < kPageCount; ++page) {
    if (!d->PageUsed[page]) continue;
    const PageRecord& record = d->Pages[page];
    if (frames && record.TitleIndex != -1)
      LayoutTitleFrame(shown, record, record.DimScale, CachedTitleFrame(GetPoolText(d, record.TitleIndex)).get(), tnOwnPen);
    const DimLayout layout = DxfPageDimLayout(d, record.DimScale);
    SheetFilter filter = kDxfSheet;
    filter.ConstructionKinds = kEveryFigureKind;
    WalkSheetElements(d, filter, page, [&](std::int32_t& i) {
      const int kind = d->ElementHeaders[i].Kind();
      if (kind == ekEllipse) return;
      if (kind == ekCurve || kind == ekHatch) {
        if (kind == ekCurve) i = ChainEnd(d, i);
        else EmitHatching(shown, d, i);
        return;
      }
      EmitElement(shown, kPlotFigures, &layout, d, i);
    });
  }
  return shown;
}

// Each of want found in got within the gap (and as many of them).
template <typename T, typename Near>
void ExpectAlike(const std::vector<T>& want, const std::vector<T>& got, Near near, const char* what) {
  EXPECT_EQ(got.size(), want.size()) << what;
  std::vector<bool> used(got.size());
  int missing = 0;
  for (const T& w : want) {
    std::size_t k = 0;
    while (k < got.size() && (used[k] || !near(w, got[k]))) ++k;
    if (k < got.size()) used[k] = true;
    else ++missing;
  }
  EXPECT_EQ(missing, 0) << what;
}

void ExpectSameShown(const Shown& want, const Shown& got) {
  ExpectAlike(want.segments, got.segments, [](const auto& a, const auto& b) {
    return (Dist(a.first, b.first) < kGap && Dist(a.second, b.second) < kGap) ||
           (Dist(a.first, b.second) < kGap && Dist(a.second, b.first) < kGap);
  }, "lines");
  ExpectAlike(want.circles, got.circles, [](const auto& a, const auto& b) {
    return Dist(a.first, b.first) < kGap && std::fabs(a.second - b.second) < kGap;
  }, "circles");
  ExpectAlike(want.arcs, got.arcs, [](const auto& a, const auto& b) {
    return Dist(a.first, b.first) < kGap && Dist(a.second, b.second) < kGap;
  }, "arcs");
  ExpectAlike(want.points, got.points, [](P a, P b) { return Dist(a, b) < kGap; }, "points");
  ExpectAlike(want.texts, got.texts, [](const auto& a, const auto& b) {
    return a.first == b.first && Dist(a.second, b.second) < kGap;
  }, "texts");
}

// How far p lies off the ellipse (to first order).
double OffEllipse(const EllipseSlots& e, P p) {
  const double c = std::cos(e.Rotation), s = std::sin(e.Rotation);
  const double u = (p.x - e.Cx) * c + (p.y - e.Cy) * s, v = -(p.x - e.Cx) * s + (p.y - e.Cy) * c;
  const double f = u * u / (e.A * e.A) + v * v / (e.B * e.B) - 1;
  return std::fabs(f) / std::hypot(2 * u / (e.A * e.A), 2 * v / (e.B * e.B));
}

// The points of each ellipse of want lie on one of got's, over the same range.
void ExpectSameEllipses(const TDrawing* want, const TDrawing* got, P offset) {
  std::vector<EllipseSlots> w, g;
  for (std::int32_t i = 0; i < want->ElementCount; ++i)
    if (want->ElementHeaders[i].Kind() == ekEllipse) w.push_back(EllipseOf(want->ElementRecords[i]));
  for (std::int32_t i = 0; i < got->ElementCount; ++i) {
    if (got->ElementHeaders[i].Kind() != ekEllipse) continue;
    g.push_back(EllipseOf(got->ElementRecords[i]));
    g.back().Cx += offset.x, g.back().Cy += offset.y;
  }
  ExpectAlike(w, g, [](const EllipseSlots& a, const EllipseSlots& b) {
    for (int k = 0; k <= 64; ++k) {
      const double t = a.Start + (a.End - a.Start) * k / 64;
      const double u = a.A * std::cos(t), v = a.B * std::sin(t);
      const P p{a.Cx + u * std::cos(a.Rotation) - v * std::sin(a.Rotation),
                a.Cy + u * std::sin(a.Rotation) + v * std::cos(a.Rotation)};
      if (!(OffEllipse(b, p) < kGap)) return false;
    }
    return std::fabs((a.End - a.Start) - (b.End - b.Start)) < 1e-6;
  }, "ellipses");
}

// The curves drawn, 20 chords a span.
std::vector<std::vector<P>> CurvesOf(const TDrawing* d, P offset = {0, 0}) {
  std::vector<std::vector<P>> out;
  for (std::int32_t i = 0; i < d->ElementCount; ++i) {
    if (d->ElementHeaders[i].Kind() != ekCurve) continue;
    std::vector<float> x(kMaxCurvePoints), y(kMaxCurvePoints), ox(kMaxCurveOutput), oy(kMaxCurveOutput);
    const int n = CurveChainPoints(d, i, x.data(), y.data());
    const int m = CurveSplinePoints(x.data(), y.data(), n, ox.data(), oy.data());
    out.emplace_back();
    for (int k = 0; k < m; ++k) out.back().push_back({ox[k] + offset.x, oy[k] + offset.y});
    i = ChainEnd(d, i);
  }
  return out;
}

double OffPolyline(const std::vector<P>& line, P p) {
  double best = 1e300;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const P a = line[k - 1], b = line[k];
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    best = std::min(best, Dist(p, {a.x + t * dx, a.y + t * dy}));
  }
  return best;
}

class DxfR2000Test : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 400;
    TextPoolCapacity = 100;
    test::SetDefaultAttributes();
    test::SetAnnotationDefaults();
    ArrowWidth = 3, ArrowHeight = 1, DimOutLen = 5, DimOverLen = 2, DimSpace = 1, DimTextShift = 1;
    SymbolFolder = Path("SYMBOL/");
    TitleFolder = Path("TITLE/");
    w = test::NewPagedWindow(400, 300);
    for (int i = 0; i < 7; ++i) w->ScaledDimSizes[i] = 1.0;
    BuildDrawing();
  }
  void TearDown() override {
    ArrowWidth = ArrowHeight = DimOutLen = DimOverLen = DimSpace = DimTextShift = 0;
    w.reset();
    SymbolFolder.clear();
    TitleFolder.clear();
    ProgramFolderTest::TearDown();
  }

  std::int32_t Stamp(std::int32_t i, int page, int pen, int lt, bool thick = false) {
    return test::Stamp(*w, i, page, pen, lt, thick);
  }
  std::int32_t Text(const char* utf8) { return AddPoolText(w.get(), U8ToSjis(utf8)); }
  // A dimension of slots (floats), value (a double from slot valueSlot) and
  // texts at their slots.
  void Dimension(int kind, std::initializer_list<float> floats, int valueSlot, double value,
                 std::initializer_list<std::pair<int, std::int32_t>> texts, int inside = 0, bool typed = true) {
    ElementData d{};
    int k = 0;
    for (float v : floats) d.SetFloat(k++, v);
    for (int s = k; s < 16; ++s) d.SetInt(s, -1);
    if (valueSlot >= 0) le::PutDouble(d.bytes + 4 * valueSlot, value);
    for (const auto& [slot, text] : texts) d.SetInt(slot, text);
    const std::int32_t i = Stamp(AppendDimension(w.get(), false, kind, d), 0, 3, 0);
    w->ElementHeaders[i].bytes[3] |= std::uint8_t(inside << 6);
    if (kind == ekDimAuto) w->ElementHeaders[i].SetLineType(adUp);
    if (typed) values.push_back(value);
  }
  void Note(int kind, std::initializer_list<float> floats, int textSlot, std::int32_t text) {
    ElementData d{};
    int k = 0;
    for (float v : floats) d.SetFloat(k++, v);
    if (textSlot >= 0) d.SetInt(textSlot, text);
    Stamp(AppendNote(w.get(), false, kind, d), 0, 4, 0);
  }

  void WriteTitleFrame(bool note) {
    const std::unique_ptr<TChildForm> frame = test::NewPagedWindow(100, 100);
    AppendLine(frame.get(), false, 10, 10, 287, 10);
    AppendCircle(frame.get(), false, 20, 20, 5);
    AppendArc(frame.get(), false, 40, 20, 5, 0, kPi);
    if (note) {
      ElementData d{};
      d.SetFloat(0, 250), d.SetFloat(1, 15), d.SetFloat(3, 5);
      d.SetInt(4, AddPoolText(frame.get(), U8ToSjis("図番")));
      AppendNote(frame.get(), false, ekNote, d);
    }
    WriteFile("TITLE/A4.TTL", EncodeTitleFrame(frame.get()));
    ForgetTitleFrames();
  }
  // Symbols under a Japanese name and a plain one, a ring of the line type.
  void WriteSymbols(int ringType) {
    SymbolPart line{spLine, 0, 0, {0, 0, 10, 0, 0}}, ring{spCircle, ringType, 1, {5, 5, 3, 0, 0}},
        bow{spArc, 0, 0, {0, 0, 4, 0.2, kPi}};
    WriteFile("SYMBOL/ボルト.KVS", EncodeSymbolFile({line, ring, bow}));
    WriteFile("SYMBOL/PIN.KVS", EncodeSymbolFile({line}));
  }

  void BuildDrawing() {
    // A title frame of a line, a circle, an arc and a note, on both pages.
    WriteTitleFrame(true);
    w->Pages[0].TitleIndex = Text("A4.TTL");
    w->Pages[0].OriginX = -20, w->Pages[0].OriginY = -30, w->Pages[0].DrawScale = 0.5;
    w->Pages[1] = w->Pages[0];
    w->PageUsed[1] = 1;
    w->Pages[1].NameIndex = Text("側面");

    WriteSymbols(ltDashed);
    symbols = {{U8ToSjis("ボルト.KVS"), 240, 40, kPi / 3, 1.5},
               {"PIN.KVS", 250, 80, 0, 1},
               {U8ToSjis("ボルト.KVS"), 260, 90, 0, 2}};
    for (const SymbolPlace& s : symbols) Stamp(AppendSymbol(w.get(), false, s.name, s.x, s.y, s.angle, s.scale), 0, 8, 0);
    Stamp(AppendSymbol(w.get(), false, "NONE.KVS", 270, 90, 0, 1), 0, 8, 0);

    for (int lt = 0; lt <= 5; ++lt) Stamp(AppendLine(w.get(), false, 20, 20 + 5 * lt, 80, 25 + 5 * lt), 0, lt, lt);
    Stamp(AppendLine(w.get(), false, 20, 60, 80, 60), 0, 1, 0, true);
    Stamp(AppendLine(w.get(), false, 20, 65, 80, 65), 0, 1, ltConstruction);
    Stamp(AppendCircle(w.get(), false, 120, 100, 15), 0, 3, 0);
    Stamp(AppendArc(w.get(), false, 160, 60, 12, 0.3, 2.5), 0, 4, 3);
    Stamp(AppendPoint(w.get(), false, 30, 150), 0, 9, 0);
    Stamp(AppendEllipse(w.get(), false, {200, 120, 0.4, 20, 8, 0, 2 * kPi}), 0, 5, 4);
    Stamp(AppendEllipse(w.get(), false, {200, 150, 0, 20, 8, 0.2, 2.0}), 0, 5, 0, true);
    Stamp(AppendEllipse(w.get(), false, {230, 150, 0.3, 6, 14, 5.5, 7.0}), 0, 5, 1);
    {
      std::vector<float> x, y;
      for (int i = 0; i < 11; ++i) x.push_back(10.0f + 9 * i), y.push_back(float(170 + 12 * std::sin(i * 0.9)));
      Stamp(AppendCurve(w.get(), false, x.data(), y.data(), int(x.size())), 0, 6, 1);
      for (std::int32_t i = w->ElementCount - 1; i >= 0 && w->ElementHeaders[i].Kind() == ekCurve; --i)
        Stamp(i, 0, 6, 1);
      curves.push_back({x, y});
    }
    {
      const std::int32_t at = Stamp(AppendLine(w.get(), false, 0, 0, 1, 1), 0, 7, 0);
      ElementData& d = w->ElementRecords[at];
      ElementHeader& h = w->ElementHeaders[at];
      h.SetKind(ekHatch);
      h.SetCount(2);
      for (int k = 0; k < 2; ++k) d.SetFloat(k, 100.0f), d.SetFloat(4 + k, 110.0f + k), d.SetFloat(8 + k, 120.0f),
                                  d.SetFloat(12 + k, 130.0f + k);
    }

    // Dimensions of every kind.
    Dimension(ekDimLinear, {50, 200, 40, 180, 70, 180, 0, 1}, 8, 30, {{10, Text("30")}});
    Dimension(ekDimLinear, {60, 215, 40, 185, 70, 195, 0, 1}, 8, 30, {{10, Text("30")}, {11, Text("+0.1")}, {12, Text("-0.2")}});
    const float s = float(std::sqrt(0.5));
    Dimension(ekDimLinear, {85, 200, 80, 180, 100, 200, s, -s}, 8, std::hypot(20.0f, 20.0f),
              {{10, Text("28.28")}});
    Dimension(ekDimChamfer, {30, 240, 10, 230, 20, 240, s, s}, 8, 10, {{10, Text("C10")}}, 0, false);
    Dimension(ekDimRadius, {140, 120, 120, 100, 15, 0}, 6, 15, {{8, Text("R15")}});
    Dimension(ekDimRadius, {125, 105, 120, 100, 15, 0}, 6, 15, {{8, Text("R15")}}, 1);
    Dimension(ekDimDiameter, {130, 90, 120, 100, 15, 0}, 6, 30, {{8, Text("φ30")}});
    Dimension(ekDimAngle, {170, 270, 160, 260, 0, float(kPi / 3), 12, 16}, 8, 60, {{10, Text("60ﾟ")}});
    // An arc length: no type in this form.
    Dimension(ekDimAngle, {190, 270, 180, 260, 0, float(kPi / 3), 12, 16}, 8, 12 * kPi / 3, {{10, Text("弧12.57")}}, 0,
              false);
    Dimension(ekDimCoordinate, {300, 20, 290, 10}, -1, 290, {{4, Text("X290.00")}, {5, Text("Y10.00")}});
    Dimension(ekDimAuto, {300, 60, 290, 50, 300, 55, 16}, 7, 50, {{9, Text("50.00")}}, 0, false);
    Dimension(ekDimDatumX, {320, 40, 320, 10, 0, 0, 20}, 7, 20, {{9, Text("20")}});
    Dimension(ekDimDatumY, {340, 30, 330, 30, 0, 0, 30}, 7, 30, {{9, Text("30")}});

    Note(ekNote, {60, 250, 0.2f, 3.5f}, 4, Text("部品Ａ-10"));
    Note(ekLeaderNote, {100, 250, 90, 240}, 4, Text("注記"));
    Note(ekArrow, {130, 250, 120, 240}, -1, -1);
    Note(ekBalloon, {150, 250, 170, 240, 5}, 5, Text("12"));

    Stamp(AppendLine(w.get(), false, 10, 10, 200, 30), 1, 13, 2);
    Stamp(AppendCircle(w.get(), false, 50, 120, 20), 1, 13, 0);
  }

  struct SymbolPlace {
    std::string name;
    double x, y, angle, scale;
  };
  struct Curve {
    std::vector<float> x, y;
  };
  std::vector<SymbolPlace> symbols;
  std::vector<Curve> curves;
  std::vector<double> values;  // of each dimension DXF has a type for
  std::unique_ptr<TChildForm> w;

  static DxfOptions AllPages(DxfForm form) {
    DxfOptions o;
    o.AllPages = true;
    o.PageNameOut = true;
    o.Form = form;
    return o;
  }

  // What ezdxf makes of a file, as JSON; nothing when it is not installed.
  std::optional<QJsonObject> Ezdxf(const std::string& path) {
    static const char* script = R"(
import sys, json, ezdxf
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
out = {'recover': len(auditor.errors)}
a = doc.audit()
out['audit'] = len(a.errors)
out['fixes'] = len(a.fixes)
out['messages'] = [e.message for e in list(a.errors) + list(a.fixes) + list(auditor.errors)]
msp = doc.modelspace()
out['kinds'] = sorted(set(e.dxftype() for e in msp))
out['version'] = doc.dxfversion
out['dims'] = []
for e in msp.query('DIMENSION'):
    m = e.get_measurement()
    if e.dimtype == 6:
        m = m.x if e.dxf.dimtype & 64 else m.y
    out['dims'].append([e.dimtype, float(m)])
out['splines'] = []
for e in msp.query('SPLINE'):
    s = e.construction_tool()
    n = int(round(s.max_t))
    out['splines'].append([[p.x, p.y] for p in (s.point(k / 4) for k in range(4 * n + 1))])
out['inserts'] = [[e.dxf.name, e.dxf.insert.x, e.dxf.insert.y, e.dxf.xscale, e.dxf.rotation] for e in msp.query('INSERT')]
out['texts'] = [e.dxf.text for b in doc.blocks for e in b if e.dxftype() == 'TEXT']
out['mtexts'] = [e.plain_text() for e in msp.query('MTEXT')]
out['overrides'] = [e.dxf.text for e in msp.query('DIMENSION')]
sys.stdout.buffer.write(json.dumps(out, ensure_ascii=False).encode('utf-8'))
)";
    int code = -1;
    const std::optional<std::string> run = test::RunTool(test::SystemPython3(), {"-c", script, QString::fromStdString(path)}, code);
    if (!run || run->find("No module named 'ezdxf'") != std::string::npos) return std::nullopt;
    EXPECT_EQ(code, 0) << *run;
    const std::size_t brace = run->find('{');
    EXPECT_NE(brace, std::string::npos) << *run;
    if (brace == std::string::npos) return QJsonObject{};
    return QJsonDocument::fromJson(QByteArray::fromStdString(run->substr(brace))).object();
  }
};

TEST_F(DxfR2000Test, EzdxfReadsEveryKindWholeAndClean) {
  // A note of two lines, and a dimension text of MTEXT's own characters.
  Note(ekNote, {60, 270, 0, 3.5f}, 4, Text("上\r\n{下}\\"));
  Dimension(ekDimLinear, {50, 290, 40, 280, 70, 280, 0, 1}, 8, 30, {{10, Text("{30}\\P")}});
  const std::string path = Path("ALL2000.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, AllPages(DxfForm::R2000)));
  const std::optional<QJsonObject> read = Ezdxf(path);
  if (!read) KORVO_MISSING("python3 with ezdxf is not installed");
  const QJsonObject& r = *read;
  EXPECT_EQ(r["version"].toString(), "AC1015");
  EXPECT_EQ(r["recover"].toInt(), 0);
  EXPECT_EQ(r["audit"].toInt(), 0);
  EXPECT_EQ(r["fixes"].toInt(), 0) << QJsonDocument(r["messages"].toArray()).toJson().toStdString();
  for (const char* kind : {"LINE", "CIRCLE", "ARC", "POINT", "ELLIPSE", "SPLINE", "INSERT", "DIMENSION", "TEXT"})
    EXPECT_TRUE(r["kinds"].toArray().contains(QString(kind))) << kind;

  // Every dimension of a DXF type, in order, measures the drawing's value;
  // chamfer, automatic and arc-length dimensions are blocks.
  const QJsonArray dims = r["dims"].toArray();
  ASSERT_EQ(std::size_t(dims.size()), values.size());
  for (std::size_t k = 0; k < values.size(); ++k)
    EXPECT_NEAR(dims[qsizetype(k)].toArray()[1].toDouble(), values[k], 1e-6) << "dimension " << k;

  // The spline runs through the program's curve: its quarter spans are the
  // curve's own.
  const QJsonArray splines = r["splines"].toArray();
  ASSERT_EQ(std::size_t(splines.size()), curves.size());
  for (std::size_t c = 0; c < curves.size(); ++c) {
    const Curve& curve = curves[c];
    const int n = int(curve.x.size());
    std::vector<float> px(kMaxCurveOutput), py(kMaxCurveOutput);
    const int m = CurveSplinePoints(curve.x.data(), curve.y.data(), n, px.data(), py.data(), nullptr, nullptr, 4);
    const QJsonArray points = splines[qsizetype(c)].toArray();
    ASSERT_EQ(points.size(), m);
    for (int k = 0; k < m; ++k) {
      const QJsonArray p = points[k].toArray();
      EXPECT_LT(std::hypot(p[0].toDouble() - px[k], p[1].toDouble() - py[k]), 0.001) << "sample " << k;
    }
  }

  // Each placement an INSERT of its symbol's block; a missing symbol none.
  std::vector<QJsonArray> placed;
  for (const QJsonValue& v : r["inserts"].toArray()) {
    const QString name = v.toArray()[0].toString();
    if (!name.startsWith('*') && !name.endsWith("_FRAME")) placed.push_back(v.toArray());
  }
  ASSERT_EQ(placed.size(), symbols.size());
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    const SymbolPlace& s = symbols[k];
    EXPECT_EQ(placed[k][0].toString() + ".KVS", FromSjis(s.name));
    EXPECT_NEAR(placed[k][1].toDouble(), s.x, 1e-9);
    EXPECT_NEAR(placed[k][2].toDouble(), s.y, 1e-9);
    EXPECT_NEAR(placed[k][3].toDouble(), s.scale, 1e-9);
    EXPECT_NEAR(placed[k][4].toDouble(), s.angle * 180 / kPi, 1e-9);
  }
  EXPECT_TRUE(r["texts"].toArray().contains(QString::fromUtf8("部品Ａ-10")));
  EXPECT_TRUE(r["texts"].toArray().contains(QString::fromUtf8("図番")));
  EXPECT_EQ(r["mtexts"].toArray(), QJsonArray({QString::fromUtf8("上\n{下}\\")}));
  const QJsonArray overrides = r["overrides"].toArray();
  EXPECT_EQ(overrides.first().toString(), "") << "the measurement shown as it is";
  EXPECT_EQ(overrides[1].toString(), "<>\\S+0.1^ -0.2;") << "tolerances stacked";
  EXPECT_EQ(overrides.last().toString(), "\\{30\\}\\\\P") << "escaped";
}

// Figures of damaged drawings: one holding a number that is not finite is
// left out, the rest written so that ezdxf reads and audits the file clean.
TEST_F(DxfR2000Test, HostileFiguresLeaveTheFileClean) {
  for (std::int32_t i = 0; i < w->ElementCount; ++i) w->ElementStates[i] |= esDeleted;
  for (const test::HostileFigure& row : test::kHostileFigures) ASSERT_GE(test::AppendHostileFigure(w.get(), row), 0) << row.what;
  DxfOptions options;
  options.Form = DxfForm::R2000;
  const std::string text = DxfFileText(w.get(), options);
  for (const char* bad : {"nan", "inf", "NAN", "INF"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
  const std::string path = Path("HOSTILE2000.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, options));
  const std::optional<QJsonObject> read = Ezdxf(path);
  if (!read) KORVO_MISSING("python3 with ezdxf is not installed");
  EXPECT_EQ((*read)["recover"].toInt(), 0);
  EXPECT_EQ((*read)["audit"].toInt(), 0);
  EXPECT_EQ((*read)["fixes"].toInt(), 0) << QJsonDocument((*read)["messages"].toArray()).toJson().toStdString();
}

// Both imports read the file back to the drawing: the same strokes, points
// and texts where they are drawn, ellipses as ellipses, curves as curves on
// the drawing's own (within the import's tolerance of a spline; the file's
// is exact). DXF読込み, through the viewer, moves a file's drawing by its
// extents corner, which is the drawing's lower left.
TEST_F(DxfR2000Test, BothImportsReadTheDrawingBack) {
  const std::string path = Path("BACK.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, AllPages(DxfForm::R2000)));
  const Shown want = ShownOf(w.get(), true);
  const std::vector<std::vector<P>> wantCurves = CurvesOf(w.get());
  ASSERT_EQ(wantCurves.size(), 1u);

  for (const bool viewer : {false, true}) {
    SCOPED_TRACE(viewer ? "DXF読込み" : "DXF救済読込み");
    const std::unique_ptr<TChildForm> back = test::NewPagedWindow(400, 300);
    P moved{0, 0};
    if (viewer) {
      TCADPanel panel;
      std::string error;
      panel.ReadDXF(path, error);
      ASSERT_EQ(error, "");
      ASSERT_TRUE(ConvertPanelRecords(back.get(), panel, false));
      EXPECT_EQ(panel.ExtMinX, 0.0) << "the title frame's left edge";
      EXPECT_EQ(panel.ExtMinY, -10.0) << "the title frame's bottom edge";
      moved = {panel.ExtMinX, panel.ExtMinY};
    } else {
      ASSERT_TRUE(ImportCadInto(back.get(), path, false).read);
    }
    ExpectSameShown(want, ShownOf(back.get(), false, moved));
    ExpectSameEllipses(w.get(), back.get(), moved);
    const std::vector<std::vector<P>> gotCurves = CurvesOf(back.get(), moved);
    ASSERT_EQ(gotCurves.size(), 1u);
    double off = 0;
    for (const P& p : wantCurves[0]) off = std::max(off, OffPolyline(gotCurves[0], p));
    for (const P& p : gotCurves[0]) off = std::max(off, OffPolyline(wantCurves[0], p));
    EXPECT_LT(off, kImportTolerance);
  }
}

// The share of one page's ink (200 dpi, grey below 200) that has ink of the
// other within 2 pixels, both measured from the page's lower left corner.
double InkFound(const QImage& from, const QImage& in) {
  auto ink = [](const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 200;
  };
  long total = 0, found = 0;
  const int dy = in.height() - from.height();
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x) {
      if (!ink(from, x, y)) continue;
      ++total;
      bool near = false;
      for (int j = -2; j <= 2 && !near; ++j)
        for (int i = -2; i <= 2 && !near; ++i) near = ink(in, x + i, y + dy + j);
      found += near;
    }
  return total ? double(found) / double(total) : 0;
}

// LibreCAD prints the file as the program prints the drawing to PDF: the
// same ink within 2 pixels at 200 dpi, both ways. The drawing's figures,
// symbols, hatching and title frame, without texts (the two draw them in
// fonts of their own), dimensions (LibreCAD draws them anew from their
// definition points in its own way) and dash patterns (the PDF export has
// dash lengths of its own).
TEST_F(DxfR2000Test, LibreCadPrintsWhatTheProgramPrints) {
  int code = -1;
  if (!test::RunTool("librecad", {"dxf2pdf", "--help"}, code) || code != 0)
    KORVO_MISSING("LibreCAD with dxf2pdf is not installed (scripts/setup installs it)");
  WriteTitleFrame(false);
  WriteSymbols(ltSolid);
  w->Pages[0].Paper = paA3;
  w->Pages[0].OriginX = w->Pages[0].OriginY = 0;
  w->Pages[0].DrawScale = 1;
  for (std::int32_t i = 0; i < w->ElementCount; ++i) {
    ElementHeader& h = w->ElementHeaders[i];
    if (!IsFigureKind(h.Kind())) w->ElementStates[i] |= esDeleted;
    if (h.LineType() != ltConstruction) h.SetLineType(ltSolid);
  }
  unsigned long error = 0;
  const std::optional<std::string> pdf = PdfDocumentBytes(w.get(), error);
  ASSERT_TRUE(pdf) << error;
  WriteFile("OWN.PDF", *pdf);
  DxfOptions options;
  options.Form = DxfForm::R2000;
  ASSERT_TRUE(WriteDxfFile(w.get(), Path("INK.DXF"), options));
  const QString folder = QString::fromStdString(Path(""));
  QProcess librecad;
  librecad.setWorkingDirectory(folder);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  librecad.setProcessEnvironment(env);
  // It names its file after the drawing's, in the working folder.
  librecad.start("librecad", {"dxf2pdf", "-m", "-s", "1", "-f", "0,0,0,0", "INK.DXF"});
  ASSERT_TRUE(librecad.waitForFinished(test::kPatienceMs));
  QImage pages[2];
  const char* names[2] = {"OWN.PDF", "INK.pdf"};
  for (int k = 0; k < 2; ++k) {
    const std::optional<std::string> run = test::RunTool(
        "pdftoppm", {"-r", "200", "-gray", "-singlefile", folder + names[k], folder + names[k]}, code);
    ASSERT_TRUE(run && code == 0) << (run ? *run : "pdftoppm is not installed");
    ASSERT_TRUE(pages[k].load(folder + names[k] + ".pgm")) << names[k];
  }
  const double own = InkFound(pages[0], pages[1]), peer = InkFound(pages[1], pages[0]);
  EXPECT_GE(own, 0.99);
  EXPECT_GE(peer, 0.99);
}

}  // namespace
}  // namespace korvo
