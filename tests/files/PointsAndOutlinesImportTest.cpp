// Points and the outlines of SOLID, TRACE and 3DFACE through the three
// imports: DXF through the viewer reader and through the CAD-import layer checked against
// ezdxf's geometry of a file it writes, and a real pre-R13 DWG whose block
// references land.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/import/ImportNotice.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <vector>

namespace korvo {
namespace {

struct Segment {
  double x1, y1, x2, y2;
};
struct Spot {
  double x, y;
};

// Writes the file: each figure in model space and, through a block of base
// (1, 0), in a reference mirrored in x, scaled 2 and turned 30 degrees. Prints
// ezdxf's geometry of model space with the reference exploded: the outline
// edges as ezdxf draws them (a face without its hidden edges), the points.
constexpr const char* kMakeFigures = R"(
import sys, json, ezdxf
doc = ezdxf.new('R2000')
msp = doc.modelspace()
block = doc.blocks.new('B', base_point=(1, 0))
def figures(space):
    space.add_point((3, 4, 5))
    space.add_solid([(0, 0), (10, 0), (0, 5), (10, 5)])
    space.add_solid([(20, 0), (30, 0), (25, 8)])
    space.add_trace([(40, 0), (50, 0), (40, 2), (50, 2)])
    space.add_3dface([(60, 0, 0), (70, 0, 1), (72, 10, 2), (60, 10, 3)])
    space.add_3dface([(80, 0, 0), (90, 0, 0), (85, 9, 0)])
    face = space.add_3dface([(100, 0, 0), (110, 0, 0), (110, 10, 0), (100, 10, 0)])
    face.set_edge_visibility(1, False)
    face.set_edge_visibility(3, False)
figures(msp)
figures(block)
msp.add_blockref('B', (200, 100), dxfattribs={'xscale': -2, 'yscale': 2, 'rotation': 30})
doc.saveas(sys.argv[1])

segments, points = [], []
def edges(vertices, visible):
    for a, b, shown in zip(vertices, vertices[1:], visible):
        if shown and (abs(a.x - b.x) > 1e-9 or abs(a.y - b.y) > 1e-9):
            segments.append([a.x, a.y, b.x, b.y])
def take(e):
    kind = e.dxftype()
    if kind == 'POINT':
        points.append([e.dxf.location.x, e.dxf.location.y])
    elif kind in ('SOLID', 'TRACE'):
        v = e.wcs_vertices(close=True)
        edges(v, [True] * (len(v) - 1))
    elif kind == '3DFACE':
        d = e.dxf
        edges([d.vtx0, d.vtx1, d.vtx2, d.vtx3, d.vtx0], e.get_edges_visibility())
for e in msp:
    if e.dxftype() == 'INSERT':
        for part in e.virtual_entities():
            take(part)
    else:
        take(e)
print(json.dumps({'segments': segments, 'points': points}))
)";

class PointsAndOutlinesImportTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(20000);
    d_ = test::EmptyDrawing();
  }

  // ezdxf writes the figures' file; false when python3 or ezdxf is missing.
  bool MakeFigures(const std::string& path, std::vector<Segment>& segments, std::vector<Spot>& points) {
    const QString python = test::SystemPython3();
    if (python.isEmpty()) return false;
    int code = 0;
    const std::optional<std::string> out =
        test::RunTool(python, {"-c", kMakeFigures, QString::fromStdString(path)}, code);
    if (!out || code != 0) {
      if (out && out->find("No module named 'ezdxf'") != std::string::npos) return false;
      ADD_FAILURE() << "ezdxf did not write the figures: " << out.value_or("no python");
      return false;
    }
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(*out)).object();
    for (const QJsonValue& v : o.value("segments").toArray()) {
      const QJsonArray a = v.toArray();
      segments.push_back({a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()});
    }
    for (const QJsonValue& v : o.value("points").toArray())
      points.push_back({v.toArray()[0].toDouble(), v.toArray()[1].toDouble()});
    return !segments.empty();
  }

  // The drawing's lines and points are those expected, each once, a line in
  // either direction.
  void ExpectFigures(const std::vector<Segment>& segments, const std::vector<Spot>& points, const char* import) {
    std::vector<Segment> lines;
    std::vector<Spot> spots;
    for (int i = 0; i < d_->ElementCount; ++i) {
      const ElementData& r = d_->ElementRecords[i];
      if (d_->ElementHeaders[i].Kind() == ekLine) lines.push_back({r.Double(0), r.Double(1), r.Double(2), r.Double(3)});
      if (d_->ElementHeaders[i].Kind() == ekPoint) spots.push_back({r.Double(0), r.Double(1)});
    }
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    std::vector<bool> used(lines.size());
    for (const Segment& s : segments) {
      bool found = false;
      for (std::size_t k = 0; k < lines.size() && !found; ++k) {
        const Segment& l = lines[k];
        const bool same = near(l.x1, s.x1) && near(l.y1, s.y1) && near(l.x2, s.x2) && near(l.y2, s.y2);
        const bool turned = near(l.x1, s.x2) && near(l.y1, s.y2) && near(l.x2, s.x1) && near(l.y2, s.y1);
        if (!used[k] && (same || turned)) used[k] = found = true;
      }
      EXPECT_TRUE(found) << import << ": no line (" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")";
    }
    EXPECT_EQ(lines.size(), segments.size()) << import << ": lines beside the outlines";
    ASSERT_EQ(spots.size(), points.size()) << import;
    for (const Spot& p : points) {
      bool found = false;
      for (const Spot& s : spots) found = found || (near(s.x, p.x) && near(s.y, p.y));
      EXPECT_TRUE(found) << import << ": no point at (" << p.x << ", " << p.y << ")";
    }
  }

  std::unique_ptr<TDrawing> d_;
};

TEST_F(PointsAndOutlinesImportTest, BothDxfImportsDrawPointsAndOutlinesAsEzdxfDoes) {
  const std::string path = Path("figures.dxf");
  std::vector<Segment> segments;
  std::vector<Spot> points;
  if (!MakeFigures(path, segments, points)) KORVO_MISSING("python3 with ezdxf absent");
  // 4 + 3 + 4 (solids, trace) + 4 + 3 + 2 (faces), twice; a point twice.
  ASSERT_EQ(segments.size(), 40u);
  ASSERT_EQ(points.size(), 2u);

  {
    TCADPanel panel;
    std::string error;
    panel.ReadDXF(path, error);
    EXPECT_EQ(error, "");
    ConvertPanelRecords(d_.get(), panel, false);
    ExpectFigures(segments, points, "DXF読込み");
  }
  d_->ClearDocument();
  const CadImportResult r = ImportCadInto(d_.get(), path, false);
  ASSERT_TRUE(r.read) << r.reason;
  // Each SOLID and TRACE, three in model space and three in the placed block.
  EXPECT_EQ(r.leftOut, (ImportLeftOut{{kOutlineFillKind, 6}}));
  ExpectFigures(segments, points, "DXF救済読込み");
}

TEST_F(PointsAndOutlinesImportTest, DwgBeforeR13KeepsItsBlockReferencesPointsAndOutlines) {
  KORVO_NEEDS_DWG();
  // An R11 drawing: BLOCK1 (a line from the origin to (1, 1)) referenced at
  // (6, 1) at half scale turned 30 degrees; a point at (1, 2, 3); a trace and
  // a face of four visible edges; a dimension whose block holds three points.
  const CadImportResult r = ImportCadInto(d_.get(), test::DwgCorpus() + "/r11_entities-3d.dwg", false);
  ASSERT_TRUE(r.read) << r.reason;
  const double h = 0.5 * (std::cos(M_PI / 6) - std::sin(M_PI / 6)), v = 0.5 * (std::sin(M_PI / 6) + std::cos(M_PI / 6));
  const std::vector<Segment> expected = {
      {6, 1, 6 + h, 1 + v},  // the referenced block's line
      {0.9292893218813453, 5.070710678118655, 1.0707106781186548, 4.929289321881345},  // the trace, 1-2-4-3
      {1.0707106781186548, 4.929289321881345, 2.0707106781186546, 5.929289321881345},
      {2.0707106781186546, 5.929289321881345, 1.9292893218813452, 6.070710678118655},
      {1.9292893218813452, 6.070710678118655, 0.9292893218813453, 5.070710678118655},
      {0, 7, 4, 8}, {4, 8, 3, 9}, {3, 9, 2, 8}, {2, 8, 0, 7}};  // the face, 1-2-3-4
  int matched = 0;
  for (const Segment& s : expected) {
    for (int i = 0; i < d_->ElementCount; ++i) {
      const ElementData& l = d_->ElementRecords[i];
      if (d_->ElementHeaders[i].Kind() == ekLine && std::fabs(l.Double(0) - s.x1) < 1e-9 &&
          std::fabs(l.Double(1) - s.y1) < 1e-9 && std::fabs(l.Double(2) - s.x2) < 1e-9 &&
          std::fabs(l.Double(3) - s.y2) < 1e-9) {
        ++matched;
        break;
      }
    }
  }
  EXPECT_EQ(matched, int(expected.size()));
  std::vector<std::pair<double, double>> spots;
  for (int i = 0; i < d_->ElementCount; ++i)
    if (d_->ElementHeaders[i].Kind() == ekPoint)
      spots.emplace_back(d_->ElementRecords[i].Double(0), d_->ElementRecords[i].Double(1));
  ASSERT_EQ(spots.size(), 4u);
  EXPECT_DOUBLE_EQ(spots[0].first, 1);
  EXPECT_DOUBLE_EQ(spots[0].second, 2);
  for (const char* kind : {"POINT", "TRACE", "3DFACE", "INSERT"}) EXPECT_EQ(r.leftOut.count(kind), 0u) << kind;
}

}  // namespace
}  // namespace korvo
