// Ellipses, splines, bulges, multi-lines, multi-leaders' blocks and values,
// and placements by the whole transformation through the three imports: the
// viewer's DXF reader, the CAD-import layer and the DWG reader's JSON. Each case is made by ezdxf (tests/data/make_curve_cases.py),
// and ezdxf's own figure of it, blocks exploded, is the measure: its points
// lie on the imported drawing and the drawing's points on its figure (a
// text's figure the box its note should cover).

#include "common/DrawingWindowFixture.h"
#include "common/HostileFiles.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/geometry/FigurePoints.h"
#include "core/geometry/Nurbs.h"
#include "core/model/DimensionValues.h"
#include "core/model/Drawing.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "core/view/FigureEmitter.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "core/geometry/WorkMeter.h"
#include "files/import/CadImport.h"
#include "files/import/CadWalk.h"
#include "files/import/CurveImport.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/PanelSink.h"

#include <QFile>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace korvo {
namespace {

using Polyline = std::vector<PlanePoint>;

double SegmentGap(const PlanePoint& a, const PlanePoint& b, const PlanePoint& p) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
  const double s = len2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(a.X + s * dx - p.X, a.Y + s * dy - p.Y);
}

// A polyline with its box, which spares the points of far figures.
struct Boxed {
  Polyline line;
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  explicit Boxed(Polyline p) : line(std::move(p)) {
    for (const PlanePoint& q : line) x0 = std::min(x0, q.X), x1 = std::max(x1, q.X), y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
  }
  double BoxGap(const PlanePoint& p) const { return std::hypot(std::max({x0 - p.X, p.X - x1, 0.0}), std::max({y0 - p.Y, p.Y - y1, 0.0})); }
  double Gap(const PlanePoint& p, double best = HUGE_VAL) const {
    if (BoxGap(p) >= best) return best;
    if (line.size() == 1) best = std::min(best, std::hypot(line[0].X - p.X, line[0].Y - p.Y));
    for (std::size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, SegmentGap(line[i], line[i + 1], p));
    return best;
  }
  // What an import may stray from the figure: kImportTolerance, or for a
  // large spline its share of its size, and beside either what the store's
  // single precision rounds coordinates by, and its curves' points a unit in
  // their last place more.
  double Allowed() const {
    const double size = std::max(x1 - x0, y1 - y0);
    const double magnitude = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    return std::max(kImportTolerance, kImportRelativeTolerance * size) + 0x1p-22 * magnitude;
  }
};

double Gap(const std::vector<Boxed>& figure, const PlanePoint& p) {
  double best = HUGE_VAL;
  for (const Boxed& line : figure) best = line.Gap(p, best);
  return best;
}

// Points along an arc of the drawing, close enough that chords stray less than a micrometre.
Polyline Along(double cx, double cy, double rotation, double a, double b, double start, double end) {
  const int steps = std::clamp(int((end - start) * std::sqrt(std::max(a, b) / 8e-6)) + 1, 2, 200000);
  Polyline out;
  for (int i = 0; i <= steps; ++i) {
    double x, y;
    EllipsePoint(cx, cy, rotation, a, b, start + (end - start) * i / steps, x, y);
    out.push_back({x, y});
  }
  return out;
}

class CurveImportTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(20000);
    const QString script = QString::fromStdString(test::DataPath("make_curve_cases.py"));
    int code = 0;
    const std::optional<std::string> out =
        test::RunTool(test::SystemPython3(), {script, QString::fromStdString(Path(""))}, code);
    if (!out) KORVO_MISSING("python3 is missing");
    ASSERT_EQ(code, 0) << *out;
  }

  // The case through each import (but the DWG reader's, for a case of
  // figures its JSON has no words for).
  std::vector<std::pair<std::string, std::unique_ptr<TDrawing>>> Imports(const std::string& name, bool dwg = true) {
    std::vector<std::pair<std::string, std::unique_ptr<TDrawing>>> out;
    {
      auto d = test::EmptyDrawing();
      TCADPanel panel;
      std::string error;
      panel.ReadDXF(Path(name + ".dxf"), error);
      EXPECT_EQ(error, "") << name;
      ConvertPanelRecords(d.get(), panel, false);
      out.emplace_back("DXF読込み", std::move(d));
    }
    {
      auto d = test::EmptyDrawing();
      const CadImportResult r = ImportCadInto(d.get(), Path(name + ".dxf"), false);
      EXPECT_TRUE(r.read) << name << r.reason;
      out.emplace_back("DXF救済読込み", std::move(d));
    }
    if (dwg) {
      auto d = test::EmptyDrawing();
      const cadkit::CadLoad load = cadkit::ParseDwgJson(ReadFile(name + ".json"));
      EXPECT_TRUE(load.ok) << name << load.reason;
      ImportCadDocument(d.get(), load.doc, false);
      out.emplace_back("DWG読込み", std::move(d));
    }
    return out;
  }

  std::vector<Polyline> Figure(const std::string& name) const {
    std::vector<Polyline> figure;
    std::istringstream in(ReadFile(name + ".pts"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream values(line);
      Polyline p;
      for (double x, y; values >> x >> y;) p.push_back({x, y});
      figure.push_back(std::move(p));
    }
    return figure;
  }

  // The drawing's figures as fine polylines, as the painters draw them.
  static std::vector<Polyline> Drawn(const TDrawing& d) {
    std::vector<Polyline> out;
    for (std::int32_t i = 0; i < d.ElementCount; ++i) {
      const ElementData& r = d.ElementRecords[i];
      switch (d.ElementHeaders[i].Kind()) {
        case ekLine: {
          const LineSlots l = LineOf(r);
          out.push_back({{l.X1, l.Y1}, {l.X2, l.Y2}});
          break;
        }
        case ekCircle: {
          const CircleSlots c = CircleOf(r);
          out.push_back(Along(c.Cx, c.Cy, 0, c.R, c.R, 0, 2 * M_PI));
          break;
        }
        case ekArc: {
          const ArcSlots a = ArcOf(r);
          out.push_back(Along(a.Cx, a.Cy, 0, a.R, a.R, a.Start, a.End));
          break;
        }
        case ekEllipse: {
          const EllipseSlots e = EllipseOf(r);
          out.push_back(Along(e.Cx, e.Cy, e.Rotation, e.A, e.B, e.Start, e.End));
          break;
        }
        case ekCurve: {
          float x[kMaxCurvePoints], y[kMaxCurvePoints];
          const int n = CurveChainPoints(&d, i, x, y);
          std::vector<float> ox(std::size_t{kMaxCurveOutput}), oy(std::size_t{kMaxCurveOutput});
          const int m = CurveSplinePoints(x, y, n, ox.data(), oy.data(), nullptr, nullptr);
          Polyline p;
          for (int k = 0; k < m; ++k) p.push_back({ox[std::size_t(k)], oy[std::size_t(k)]});
          out.push_back(std::move(p));
          while (i + 1 < d.ElementCount && d.ElementHeaders[i].Continuation()) ++i;
          break;
        }
        case ekNote: {
          // The box the note covers: every character a square cell of its height.
          const float x = r.Float(0), y = r.Float(1), a = r.Float(2), h = r.Float(3);
          const double w = TextCharCount(GetPoolText(&d, r.Int(4))) * h;
          const double ux = std::cos(a), uy = std::sin(a);
          out.push_back({{x, y}, {x + w * ux, y + w * uy}, {x + w * ux - h * uy, y + w * uy + h * ux},
                         {x - h * uy, y + h * ux}, {x, y}});
          break;
        }
        default: break;
      }
    }
    return out;
  }

  int Count(const TDrawing& d, int kind) const {
    int n = 0;
    for (std::int32_t i = 0; i < d.ElementCount; ++i)
      if (d.ElementHeaders[i].Kind() == kind && !(kind == ekCurve && i > 0 && d.ElementHeaders[i - 1].Kind() == ekCurve &&
                                                  d.ElementHeaders[i - 1].Continuation()))
        ++n;
    return n;
  }

  // Every point of ezdxf's figure within its allowance of the drawing, and
  // every point of the drawing within the allowance of the figure nearest it
  // (its chords stray a tenth more).
  void ExpectSameFigure(const std::string& name, bool dwg = true) {
    std::vector<Boxed> figure;
    for (Polyline& line : Figure(name)) figure.emplace_back(std::move(line));
    ASSERT_FALSE(figure.empty());
    for (auto& [import, d] : Imports(name, dwg)) {
      std::vector<Boxed> drawn;
      for (Polyline& line : Drawn(*d)) drawn.emplace_back(std::move(line));
      ASSERT_FALSE(drawn.empty()) << name << " " << import;
      double worst = 0;
      PlanePoint at{};
      for (const Boxed& line : figure)
        for (const PlanePoint& p : line.line)
          if (const double g = Gap(drawn, p) / line.Allowed(); g > worst) worst = g, at = p;
      EXPECT_LE(worst, 1) << name << " " << import << ": the file's figure at (" << at.X << ", " << at.Y
                          << ") is that share of its allowance from the drawing";
      worst = 0;
      for (const Boxed& line : drawn)
        for (std::size_t k = 0; k < line.line.size(); k += 7) {
          const PlanePoint& p = line.line[k];
          const auto nearest = std::min_element(figure.begin(), figure.end(), [&](const Boxed& a, const Boxed& b) {
            return a.BoxGap(p) < b.BoxGap(p) || (a.BoxGap(p) == b.BoxGap(p) && a.Gap(p) < b.Gap(p));
          });
          if (const double g = Gap(figure, p) / nearest->Allowed(); g > worst) worst = g, at = p;
        }
      EXPECT_LE(worst, 1.1) << name << " " << import << ": the drawing at (" << at.X << ", " << at.Y
                            << ") is that share of its allowance from the file's figure";
    }
  }
};

TEST_F(CurveImportTest, EllipsesInEitherParameterOrder) {
  ExpectSameFigure("ellipses");
  for (auto& [import, d] : Imports("ellipses")) EXPECT_EQ(Count(*d, ekEllipse), 4) << import;
}

// Smooth splines become one curve each; the zigzag of degree one, which no
// curve through its points follows, lines.
TEST_F(CurveImportTest, SplinesOfControlAndFitPoints) {
  ExpectSameFigure("splines");
  for (auto& [import, d] : Imports("splines")) {
    EXPECT_EQ(Count(*d, ekCurve), 4) << import;
    EXPECT_EQ(Count(*d, ekLine), 4) << import;
  }
}

// Fit points without end tangents, estimated as ezdxf estimates them, also
// on splines thousands of units across.
TEST_F(CurveImportTest, FitPointsWithoutTangentsFollowEzdxf) { ExpectSameFigure("fitpoints"); }

// Contour lines a hundred metres across, far out in survey coordinates, land
// whole within their share of their size, each as a few curves: one curve of
// the store strays at its ends where a long line bends, lines would take
// hundreds.
TEST_F(CurveImportTest, ContourLinesLandWholeByTheirShape) {
  ExpectSameFigure("contours");
  for (auto& [import, d] : Imports("contours")) {
    EXPECT_GE(Count(*d, ekCurve), 6) << import;
    EXPECT_LE(d->ElementCount, 12 * 100) << import;
  }
}

// A leader whose path is a spline is that spline, not lines through its vertices.
TEST_F(CurveImportTest, SplineLeadersFollowTheirSpline) {
  ExpectSameFigure("leaders");
  for (auto& [import, d] : Imports("leaders")) EXPECT_EQ(Count(*d, ekCurve), 3) << import;
}

TEST_F(CurveImportTest, ArcsOfMirroredInserts) { ExpectSameFigure("mirrored"); }

TEST_F(CurveImportTest, FiguresSeenFromBelow) { ExpectSameFigure("extrusion"); }

// A spline, and a solid hatch's spline edge, stretched unevenly by their
// insert land within the allowance of their size where they land, as their
// twins drawn there do, not of their size in the block times the most it is
// stretched.
TEST_F(CurveImportTest, SplinesStretchedUnevenlyLandAsTheirTwins) {
  for (const auto& [name, dwg] : {std::pair{"stretched", true}, std::pair{"stretchedhatch", false}})
    ExpectSameFigure(name, dwg);
}

// Circles and arcs of an insert scaled unequally become ellipses.
TEST_F(CurveImportTest, InsertsOfUnequalScales) {
  ExpectSameFigure("unequal");
  for (auto& [import, d] : Imports("unequal")) {
    EXPECT_EQ(Count(*d, ekCircle), 0) << import;
    EXPECT_EQ(Count(*d, ekArc), 0) << import;
    EXPECT_EQ(Count(*d, ekEllipse), 8) << import;
  }
}

TEST_F(CurveImportTest, BulgesBecomeArcs) {
  ExpectSameFigure("bulges");
  for (auto& [import, d] : Imports("bulges")) {
    EXPECT_EQ(Count(*d, ekArc), 6) << import;
    EXPECT_EQ(Count(*d, ekLine), 2) << import;
  }
}

// Each element of the style a line through the vertices, with square and
// round caps, inner arcs, miters and the fill's ends as the style asks; a
// multi-line whose style is gone by its parameters alone. The dashed element
// keeps its line type, as do the caps and miters from it.
TEST_F(CurveImportTest, MultiLinesByTheirStyles) {
  ExpectSameFigure("mlines");
  for (auto& [import, d] : Imports("mlines")) {
    EXPECT_EQ(Count(*d, ekArc), 6) << import;
    int dashed = 0;
    for (std::int32_t i = 0; i < d->ElementCount; ++i)
      dashed += d->ElementHeaders[i].Kind() == ekLine && d->ElementHeaders[i].LineType() == 1;
    EXPECT_EQ(dashed, 18) << import;
  }
}

// The block with the values the multi-leader gives its attribute
// definitions, each a note over the box ezdxf places its text in.
TEST_F(CurveImportTest, MultiLeaderShowsItsBlockAndItsValues) {
  ExpectSameFigure("mleaderblock");
  for (auto& [import, d] : Imports("mleaderblock")) EXPECT_EQ(Count(*d, ekNote), 3) << import;
}

// The copies of a block's curves take the samples and the figure of the
// first copy of their scale, placed by their own placement: each still where
// ezdxf draws it, within the tolerance, scaled eight times and mirrored.
TEST_F(CurveImportTest, CopiesOfABlocksCurvesEachWhereTheirInsertPutsThem) { ExpectSameFigure("arrayed"); }

// The fits kept to know moved copies count the samples they keep: three
// straight runs of 1.5 million samples pass the cap, and the oldest is
// dropped, never the one just fitted.
TEST(MovedSplineFitsTest, KeepsNoMorePointsThanItsCap) {
  constexpr std::size_t kSamples = 1500000;
  std::vector<PlanePoint> runs[3];
  MovedSplineFits fits;
  for (int run = 0; run < 3; ++run) {
    std::vector<PlanePoint>& samples = runs[run];
    samples.reserve(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) samples.push_back({double(i) * 0.01, run * 100.0 + double(i) * 0.001 * run});
    PlanePlace move;
    const SplineFigure& figure = fits.Fit(samples, move);
    ASSERT_GE(figure.points.size(), 2u) << run;
    EXPECT_GE(fits.KeptPoints(), kSamples) << run;
    EXPECT_LE(fits.KeptPoints(), MovedSplineFits::kMostKeptPoints + kSamples + figure.points.size()) << run;
  }
  EXPECT_LE(fits.KeptPoints(), MovedSplineFits::kMostKeptPoints);
}

// Copies of sizes a little apart share the shape of their size's class
// whichever comes first: the same shapes kept in either order (one a class
// of the sizes met, the least allowance's below it), each no larger than a
// copy it serves and smaller by 2^(1/8) at most.
TEST(CurveShapesTest, SizesShareTheShapeOfTheirClassInEitherOrder) {
  std::vector<double> sizes;
  for (double size = 1000; size < 1e6; size *= 1.003) sizes.push_back(size);
  std::vector<double> kept[2];
  for (const bool reversed : {false, true}) {
    if (reversed) std::reverse(sizes.begin(), sizes.end());
    CurveShapes shapes;
    const int source = 0;
    for (const double size : sizes) {
      CurveShapes::Shape* shape = shapes.Find(&source, 1, size);
      if (!shape) kept[reversed].push_back((shape = &shapes.Keep(&source, 1, size))->size);
      EXPECT_LE(shape->size, size);
      EXPECT_LT(size, shape->size * std::exp2(0.125) * (1 + 1e-12)) << shape->size;
    }
    std::sort(kept[reversed].begin(), kept[reversed].end());
  }
  EXPECT_EQ(kept[0], kept[1]);
  EXPECT_EQ(kept[0].size(), std::size_t(std::floor(8 * std::log2(1e6 / 1024))) + 2);
}

// The samples a walk's meter is charged for a block's curve in a 100 x 100
// array, and in a block of a block of that array, are those of one copy:
// the copies take the same samples placed, paying only their walk. A spline, a spline leader and a
// solid hatch whose loop is a spline edge, each in a few elements a copy,
// through a store that fills before the copies end.
class ArrayedCurvesTest : public test::ProgramFolderTest {};

TEST_F(ArrayedCurvesTest, SampledOncePerBlockAndScale) {
  test::SetImportDefaults(20000);
  const std::vector<std::pair<double, double>> wide = test::WideTwelvePoints();
  const struct {
    const char* name;
    std::string block;
  } cases[] = {{"spline", test::DxfSpline(wide)},
               {"leader", test::DxfSplineLeader(wide)},
               {"hatch", test::DxfSplineEdgeHatch(wide, true)}};
  for (const auto& c : cases) {
    // The samples charged, the elements landed and the store's room left.
    struct Read {
      std::uint64_t work;
      std::int32_t elements, room;
    };
    const auto import = [&](const std::string& entities, const std::string& more) {
      const std::string name = std::string(c.name) + ".dxf";
      WriteFile(name, test::DxfFile(test::DxfBlock("B", c.block) + more, entities));
      const cadkit::CadLoad load = cadkit::LoadDxf(Path(name));
      EXPECT_TRUE(load.ok) << c.name;
      auto d = test::EmptyDrawing();
      WorkMeter meter(WorkMeter::kUnbounded, 0);
      cadkit::Iterate(load.doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& v) {
        return ImportCadEntity(d.get(), it, v, false);
      }, meter);
      return Read{meter.work(), d->ElementCount, StoreRoom(d.get())};
    };
    const Read once = import(test::DxfInsert("B"), "");
    EXPECT_GT(once.work, 1000u) << c.name;
    ASSERT_GT(once.elements, 0) << c.name;
    for (const auto& [entities, more] : {std::pair{test::DxfInsert("B", 100, 200000), std::string()},
                                         std::pair{test::DxfInsert("A", 100, 200000), test::DxfBlock("A", test::DxfInsert("B"))}}) {
      // Beside the one copy's samples, only the cells and visits of the walk.
      const Read many = import(entities, more);
      EXPECT_LT(many.work, 2 * once.work) << c.name;
      EXPECT_LT(many.room, once.elements) << c.name << ": the store fills before the copies end";
    }
  }
}

// A block of eight splines arrayed 20 x 20 lands whole, as its twin of four
// does: each spline sampled once for its 400 copies however many curves the
// block holds, through the converter's read (the panel's walk and its
// records' conversion) and the CAD import. Every copy lands what one lands.
TEST_F(ArrayedCurvesTest, EveryCurveOfABlockIsSampledOnceHoweverMany) {
  test::SetImportDefaults(320000);
  for (int splines : {4, 8}) {
    std::int32_t one = 0;
    std::uint64_t oneWork = 0;
    for (int columns : {1, 20}) {
      WriteFile("array.dxf", test::SplinesArrayedDxf(splines, columns));
      const cadkit::CadLoad load = cadkit::LoadDxf(Path("array.dxf"));
      ASSERT_TRUE(load.ok);
      TCADPanel panel;
      WorkMeter meter(WorkMeter::kUnbounded, load.doc.bytes);
      const PanelWalkEnd end = WalkIntoPanel(load.doc, panel, meter);
      EXPECT_FALSE(end.cut || end.full) << splines << " " << columns;
      auto viewer = test::EmptyDrawing();
      EXPECT_TRUE(ConvertPanelRecords(viewer.get(), panel, false));
      auto rescue = test::EmptyDrawing();
      const CadImportResult r = ImportCadDocument(rescue.get(), load.doc, false, false, true);
      EXPECT_FALSE(r.partial) << splines << " " << columns;
      if (columns == 1) one = viewer->ElementCount, oneWork = meter.work();
      // The copies pay for the points the panel keeps of each, not for sampling again.
      if (columns > 1) {
        EXPECT_LT(meter.work(), 40 * oneWork) << splines;
      }
      EXPECT_EQ(viewer->ElementCount, one * columns * columns) << splines;
      EXPECT_EQ(rescue->ElementCount, one * columns * columns) << splines;
    }
    EXPECT_GE(one, splines);
  }
}

// 200 copies of a spline 3,900 wide turned from 0 to 45 degrees, each a
// little smaller than the last, and the same turned back: in either order the
// converter's read and the CAD import land them whole at the program's own
// store, the same elements, from the same few shapes (one a size class). A
// spline leader along it alike, and 50 copies of a solid hatch whose loop is
// that spline closed by two lines (its edge lands as lines, a few thousand).
TEST_F(ArrayedCurvesTest, TurnedCopiesLandAlikeInEitherOrder) {
  test::SetImportDefaults(320000);
  const std::vector<std::pair<double, double>> wave = test::WideWave();
  const struct {
    const char* name;
    std::string block;
    int copies;
  } cases[] = {{"spline", test::DxfSpline(wave), 200},
               {"leader", test::DxfSplineLeader(wave), 200},
               {"hatch", test::DxfSplineEdgeHatch(wave, true), 50}};
  for (const auto& c : cases) {
    std::int32_t converted[2] = {}, imported[2] = {};
    std::size_t shapes[2] = {};
    for (const bool rising : {true, false}) {
      WriteFile("turned.dxf", test::TurnedCopiesDxf(c.copies, rising, c.block));
      TCADPanel panel;
      EXPECT_EQ(ReadDxfThroughWalk(panel, Path("turned.dxf"), ElementCapacity, DxfRead::Converter), "")
          << c.name << " " << rising;
      // The panel keeps a list of samples a shape; a hatch's edges come as lines.
      std::set<std::int32_t> lists;
      for (std::int32_t i = 0; i < panel.RecordLength(); ++i)
        if (panel.Entity(i).Kind == etSpln) lists.insert(panel.Entity(i).P[0]);
      shapes[rising] = lists.size();
      auto viewer = test::EmptyDrawing();
      EXPECT_TRUE(ConvertPanelRecords(viewer.get(), panel, false)) << c.name;
      converted[rising] = viewer->ElementCount;
      const cadkit::CadLoad load = cadkit::LoadDxf(Path("turned.dxf"));
      ASSERT_TRUE(load.ok);
      auto rescue = test::EmptyDrawing();
      const CadImportResult r = ImportCadDocument(rescue.get(), load.doc, false, false, true);
      EXPECT_FALSE(r.partial) << c.name << " " << rising << " " << r.reason;
      imported[rising] = rescue->ElementCount;
    }
    // The extent turned 45 degrees is some three quarters: four or five classes.
    if (c.copies == 200) {
      EXPECT_GE(shapes[true], 3u) << c.name;
      EXPECT_LE(shapes[true], 5u) << c.name;
    }
    EXPECT_EQ(shapes[true], shapes[false]) << c.name;
    EXPECT_GE(converted[true], c.copies) << c.name;
    EXPECT_EQ(converted[true], converted[false]) << c.name;
    EXPECT_EQ(imported[true], imported[false]) << c.name;
    EXPECT_EQ(imported[true], converted[true]) << c.name;
  }
}

}  // namespace
}  // namespace korvo
