// Hatches through the three imports (the viewer's reader, the CAD-import layer, the DWG
// reader's JSON), against ezdxf's own pattern lines and boundary paths, and
// a pattern too fine for its area.

#include "common/DrawingWindowFixture.h"
#include "common/HostileFiles.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/HatchLines.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadFigures.h"
#include "files/import/CadImport.h"
#include "files/import/CadWalk.h"
#include "files/import/ImportNotice.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/PanelSink.h"
#include "platform/Dialogs.h"

#include <QFile>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace korvo {
namespace {

struct Segment {
  double x1, y1, x2, y2;
};

double Distance(const Segment& s, double px, double py) {
  return SegmentDistance(s.x1, s.y1, s.x2, s.y2, px, py);
}

// Points along a segment at most step apart, ends included.
void Samples(const Segment& s, double step, std::vector<std::pair<double, double>>& out) {
  const int n = std::max(1, int(std::ceil(std::hypot(s.x2 - s.x1, s.y2 - s.y1) / step)));
  for (int i = 0; i <= n; ++i) out.push_back({s.x1 + (s.x2 - s.x1) * i / n, s.y1 + (s.y2 - s.y1) * i / n});
}

class HatchImportTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(200000);
    Fresh();
  }

  void Fresh() { d_ = test::EmptyDrawing(); }

  // The three imports of one drawing: the DXF file or the JSON beside it.
  // Each gives what the import's notice tells as left out.
  ImportLeftOut ImportByViewer(const std::string& dxf, const std::string& told = "") {
    TCADPanel panel;
    std::string error;
    panel.ReadDXF(dxf, error);
    EXPECT_EQ(error, told);
    ImportLeftOut leftOut = panel.LeftOut;
    ConvertPanelRecords(d_.get(), panel, false, &leftOut);
    return leftOut;
  }
  ImportLeftOut ImportByCadKit(const std::string& dxf) {
    const CadImportResult r = ImportCadInto(d_.get(), dxf, false);
    EXPECT_TRUE(r.read) << r.reason;
    return r.leftOut;
  }
  void ImportByDwgJson(const std::string& json) {
    const cadkit::CadLoad load = cadkit::ParseDwgJson(ReadFile(json));
    ASSERT_TRUE(load.ok) << load.reason;
    ImportCadDocument(d_.get(), load.doc, false);
  }

  // What the drawing holds: lines, dots, and points along its arcs, circles and ellipses.
  void Collect(std::vector<Segment>& lines, std::vector<std::pair<double, double>>& dots,
               std::vector<std::pair<double, double>>& curvePoints) const {
    for (int i = 0; i < d_->ElementCount; ++i) {
      const ElementData& r = d_->ElementRecords[i];
      const auto along = [&](double cx, double cy, double angle, double a, double b, double t0, double t1) {
        const int n = std::max(8, int((t1 - t0) / 0.02));
        for (int k = 0; k <= n; ++k) {
          const double t = t0 + (t1 - t0) * k / n, x = a * std::cos(t), y = b * std::sin(t);
          curvePoints.push_back({cx + x * std::cos(angle) - y * std::sin(angle), cy + x * std::sin(angle) + y * std::cos(angle)});
        }
      };
      switch (d_->ElementHeaders[i].Kind()) {
        case ekLine: lines.push_back({r.Double(0), r.Double(1), r.Double(2), r.Double(3)}); break;
        case ekPoint: dots.push_back({r.Double(0), r.Double(1)}); break;
        case ekCircle:
        case ekArc: along(r.Double(0), r.Double(1), 0, r.Double(2), r.Double(2), r.Double(3), r.Double(4)); break;
        case ekEllipse:
          along(r.Double(0), r.Double(1), r.Double(2), r.Double(3), r.Double(4), r.Double(5), r.Double(6));
          break;
        default: break;
      }
    }
  }

  // Every pattern line of ezdxf's lies on an imported line, and every dot
  // on an imported dash about kHatchDotLength long; every
  // imported line lies on ezdxf's pattern lines (or within such a dash of a
  // dot), and the only curve is the solid fill's circle: a pattern hatch
  // comes without its loops. All within 0.01.
  void ExpectSameAsEzdxf(const std::string& how) {
    std::vector<Segment> lines;
    std::vector<std::pair<double, double>> dots, curvePoints;
    Collect(lines, dots, curvePoints);
    constexpr double kTol = 0.01;
    // A dash of a dot, as long as the insert that places it scales it (at most twice).
    constexpr double kDash = 2 * kHatchDotLength;
    int missing = 0, dotsMissing = 0, stray = 0;
    std::vector<std::pair<double, double>> samples, ezdxfDots;
    for (const Segment& s : pattern_) {
      if (s.x1 == s.x2 && s.y1 == s.y2) {
        bool found = false;
        for (const Segment& l : lines)
          found = found || (Distance(l, s.x1, s.y1) <= kTol && std::hypot(l.x2 - l.x1, l.y2 - l.y1) <= kDash + kTol);
        dotsMissing += !found;
        ezdxfDots.push_back({s.x1, s.y1});
        continue;
      }
      samples.clear();
      Samples(s, 0.25, samples);
      for (const auto& [x, y] : samples) {
        bool found = false;
        for (const Segment& l : lines)
          if (Distance(l, x, y) <= kTol) {
            found = true;
            break;
          }
        missing += !found;
      }
    }
    const auto near = [&](const std::vector<Segment>& set, double x, double y) {
      for (const Segment& s : set)
        if (Distance(s, x, y) <= kTol) return true;
      return false;
    };
    const auto nearDot = [&](double x, double y) {
      for (const auto& [dx, dy] : ezdxfDots)
        if (std::hypot(x - dx, y - dy) <= kDash + kTol) return true;
      return false;
    };
    EXPECT_TRUE(dots.empty()) << how << ": a dot as a point prints nothing";
    samples.clear();
    for (const Segment& l : lines) Samples(l, 0.25, samples);
    // A scan line along a boundary edge gives a piece there, where ezdxf gives none.
    for (const auto& [x, y] : samples) stray += !near(pattern_, x, y) && !nearDot(x, y) && !near(boundary_, x, y);
    // The arcs and ellipses of the pattern hatches' loops stay out: only the solid fill's circle comes.
    for (const auto& [x, y] : curvePoints) stray += std::fabs(std::hypot(x - 130, y - 10) - 8) > kTol;
    EXPECT_EQ(missing, 0) << how << ": points of ezdxf's pattern lines with no imported line";
    EXPECT_EQ(dotsMissing, 0) << how << ": dots of ezdxf's with no imported dash";
    EXPECT_EQ(stray, 0) << how << ": imported points on none of ezdxf's lines";
    EXPECT_GT(lines.size(), pattern_.size() / 2) << how;
    EXPECT_FALSE(curvePoints.empty()) << how << ": the solid fill's circle";
  }

  // Writes the hatches with ezdxf and reads its lines; false without python3 or ezdxf.
  bool Make() {
    const QString python = test::SystemPython3();
    if (python.isEmpty()) return false;
    int code = 0;
    const std::optional<std::string> out =
        test::RunTool(python, {QString::fromStdString(test::DataPath("hatch/make_hatches.py")),
                               QString::fromStdString(Path(""))}, code);
    if (!out || out->find("No module named 'ezdxf'") != std::string::npos) return false;
    EXPECT_EQ(code, 0) << *out;
    std::ifstream ref(Path("hatches.ref"));
    std::string kind;
    Segment s;
    while (ref >> kind >> s.x1 >> s.y1 >> s.x2 >> s.y2) (kind == "S" ? pattern_ : boundary_).push_back(s);
    return !pattern_.empty();
  }

  std::unique_ptr<TDrawing> d_;
  std::vector<Segment> pattern_, boundary_;
};

TEST_F(HatchImportTest, EveryImportDrawsThePatternAsEzdxfDoesAndASolidFillsBoundary) {
  if (!Make()) KORVO_MISSING("python3 with ezdxf is not installed");
  const std::pair<const char*, std::function<void()>> imports[] = {
      {"viewer", [&] { ImportByViewer(Path("hatches.dxf")); }},
      {"CAD-import layer", [&] { ImportByCadKit(Path("hatches.dxf")); }},
      {"dwg json", [&] { ImportByDwgJson("hatches.json"); }},
  };
  for (const auto& [how, import] : imports) {
    Fresh();
    import();
    ExpectSameAsEzdxf(how);
  }
}

// A spacing tiny against the area, or dashes tiny against the lines: the
// import makes the boundary alone instead of millions of pieces, and its
// notice says why: scan lines whose work passes what the file pays for are
// left out and stop the read there; five billion dashes, counted before any
// is made, pass the store's whole room, and the read goes on.
TEST_F(HatchImportTest, APatternTooFineForItsAreaLeavesTheBoundaryAlone) {
  const auto hatch = [](double spacing, const std::string& dashes) {
    std::string s = "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nUSER\n70\n0\n71\n0\n91\n1\n"
                    "92\n3\n72\n0\n73\n1\n93\n4\n10\n0\n20\n0\n10\n1000\n20\n0\n10\n1000\n20\n1000\n10\n0\n20\n1000\n"
                    "97\n0\n75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n53\n0\n43\n0\n44\n0\n45\n0\n46\n" +
                    std::to_string(spacing) + "\n" + dashes + "98\n0\n0\nENDSEC\n0\nEOF\n";
    return s;
  };
  const struct {
    std::string text, told;
    ImportLeftOut leftOut;
  } cases[] = {
      {hatch(0.0001, "79\n0\n"), kWorkBound, {{kHatchPatternLeftOut, 1}}},
      {hatch(1, "79\n2\n49\n0.0001\n49\n-0.0001\n"), "",
       {{kOverStoreHatchKind, 1}, {kOverStorePiecesKind, std::int64_t{1000} * 5000001}}},  // 1,000 lines of 5,000,001 repeats
  };
  for (const auto& c : cases) {
    WriteFile("fine.dxf", c.text);
    for (int how = 0; how < 2; ++how) {
      Fresh();
      const ImportLeftOut leftOut = how == 0 ? ImportByViewer(Path("fine.dxf"), c.told) : ImportByCadKit(Path("fine.dxf"));
      ASSERT_EQ(d_->ElementCount, 4) << how << ": the boundary's four lines";
      EXPECT_EQ(leftOut, c.leftOut) << how;
    }
  }
}

// Hatches of 196,000 pieces each, twenty in a file of a few kilobytes, in
// the DXF rescue read and the DWG import: the pieces land, paid by the store,
// and give back the clipping that made them, which together passes what the
// file's bytes pay for many times. Every pattern lands whole, the work
// charged within the pay and what the pieces gave back, a piece's ceiling
// each at most.
TEST_F(HatchImportTest, PatternsThatLandAreNoWorkTheFilePaysFor) {
  const std::string hatch =
      "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nUSER\n70\n0\n71\n0\n91\n1\n92\n3\n72\n0\n73\n1\n93\n4\n"
      "10\n0\n20\n0\n10\n1000\n20\n0\n10\n1000\n20\n1000\n10\n0\n20\n1000\n97\n0\n75\n0\n76\n1\n52\n0\n41\n1\n"
      "77\n0\n78\n1\n53\n0\n43\n0\n44\n0\n45\n0\n46\n0.0051\n79\n0\n98\n0\n";
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 20; ++i) text += hatch;
  text += "0\nENDSEC\n0\nEOF\n";
  WriteFile("many.dxf", text);
  const std::string square = R"({"type":"HATCH","layer":"0","patternName":"USER","isSolidFill":false,
    "boundaryPaths":[{"boundaryPathTypeFlag":3,"vertices":[{"x":0,"y":0},{"x":1000,"y":0},{"x":1000,"y":1000},
      {"x":0,"y":1000}]}],
    "definitionLines":[{"angle":0,"base":{"x":0,"y":0},"offset":{"x":0,"y":0.0051},"dashLengths":[]}]})";
  std::string json = R"({"layers":[{"name":"0","colorIndex":7}],"blocks":[],"entities":[)";
  for (int i = 0; i < 20; ++i) json += (i ? "," : "") + square;
  json += "]}";
  const cadkit::CadLoad loads[] = {cadkit::LoadDxf(Path("many.dxf")), cadkit::ParseDwgJson(json)};
  for (int k = 0; k < 2; ++k) {
    const cadkit::CadLoad& load = loads[k];
    ASSERT_TRUE(load.ok) << k;
    ASSERT_EQ(load.doc.entities.size(), 20u) << k;
    WorkMeter meter(WorkMeter::kUnbounded, load.doc.bytes);
    cadkit::Iterate(load.doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
      return meter.Land(v.entity->Hatch()->pieces.size());
    }, meter);
    std::size_t pieces = 0, leftOut = 0;
    for (const cadkit::CadEntity& e : load.doc.entities) {
      pieces += e.Hatch()->pieces.size();
      leftOut += e.Hatch()->clip.status == HatchClip::kStopped;
    }
    EXPECT_EQ(meter.stop(), WorkMeter::Stop::None) << k;
    EXPECT_GE(pieces, 20 * 196000u) << k;
    EXPECT_EQ(leftOut, 0u) << k;
    EXPECT_EQ(meter.landed(), pieces) << k;
    EXPECT_GT(meter.work(), meter.idleRoom()) << k;
    EXPECT_LE(meter.work(), meter.idleRoom() + meter.givenBack()) << k;
    EXPECT_LE(meter.givenBack(), kLandedWorkPerElement * meter.landed()) << k;
  }
}

// One hatch of ANSI31 whose loop is fifty spline edges of 200 control points
// (440 KB), each wanting millions of points at the clipping's flatness: the
// read's meter pays for every point before it is made and stops within what
// the file's bytes pay for, the pattern left out; DXF読込み's walk ends cut,
// and the CAD import lands what it can and tells it read the file in part.
TEST_F(HatchImportTest, ALoopOfLongSplineEdgesStopsWithinItsPay) {
  WriteFile("splines.dxf", test::SplineEdgesHatchDxf(50, 200));
  const cadkit::CadLoad load = cadkit::LoadDxf(Path("splines.dxf"));
  ASSERT_TRUE(load.ok);
  ASSERT_EQ(load.doc.entities.size(), 1u);
  TCADPanel panel;
  WorkMeter meter(WorkMeter::kUnbounded, load.doc.bytes);
  const PanelWalkEnd end = WalkIntoPanel(load.doc, panel, meter);
  EXPECT_TRUE(end.cut);
  EXPECT_EQ(meter.stop(), WorkMeter::Stop::OverWork);
  EXPECT_LE(meter.work(), meter.idleRoom() + meter.givenBack());
  EXPECT_EQ(load.doc.entities[0].Hatch()->clip.status, HatchClip::kStopped);
  Fresh();
  // Its boundary in place of its pattern fills the store first.
  const CadImportResult result = ImportCadDocument(d_.get(), load.doc, false, false, true);
  EXPECT_TRUE(result.partial);
}

// A hatch with no other detail holds its fill alone: copies and moves keep
// it, and a detail made before or after the fill holds it beside the rest.
TEST(HatchEntity, KeepsItsFillThroughCopiesAndADetail) {
  cadkit::CadDocument doc;
  HatchFill fill;
  fill.loops.emplace_back();
  cadkit::CadEntity alone, before;
  before.Detail().ratio = 3;
  cadkit::SetHatch(doc, alone, fill);
  cadkit::SetHatch(doc, before, fill);
  ASSERT_EQ(doc.hatches.size(), 2u);
  const cadkit::CadHatch *first = doc.hatches[0].get(), *second = doc.hatches[1].get();
  EXPECT_EQ(alone.Hatch(), first);
  EXPECT_FALSE(alone.HasDetail());
  EXPECT_EQ(before.Hatch(), second);
  EXPECT_EQ(before.Detail().ratio, 3);
  cadkit::CadEntity copy = alone, moved = std::move(alone);
  EXPECT_EQ(copy.Hatch(), first);
  EXPECT_EQ(moved.Hatch(), first);
  moved.Detail().ratio = 2;
  EXPECT_EQ(moved.Hatch(), first);
  copy = moved;
  EXPECT_EQ(copy.Hatch(), first);
  EXPECT_EQ(copy.Detail().ratio, 2);
  copy = before;
  EXPECT_EQ(copy.Hatch(), second);
  EXPECT_EQ(cadkit::CadEntity{}.Hatch(), nullptr);
}

}  // namespace
}  // namespace korvo
