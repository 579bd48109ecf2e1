// Texts of CAD files through the three imports (the viewer's DXF reader,
// CAD-import layer, the DWG helper): multi-line texts become a note a line where ezdxf
// puts their attachment point, attributes land once where ezdxf puts them
// (mirrored inserts too), diameter signs become the program's. The DXF
// fixtures are ezdxf's (tests/data/make_cad_fixtures.py), the DWG files the
// shared corpus read in place.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/DimensionValues.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/CadText.h"
#include "files/import/CadImport.h"
#include "files/import/ImportNotice.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace korvo {
namespace {

struct Note {
  std::string text;
  double x, y, angle, height;
};

class CadTextsTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(200000);
    cadkit::DwgHelperSettings() = cadkit::DwgHelper{};
    d_ = test::EmptyDrawing();
  }

  std::vector<Note> Notes() const {
    std::vector<Note> out;
    for (int i = 0; i < d_->ElementCount; ++i) {
      if (d_->ElementHeaders[i].Kind() != ekNote) continue;
      const ElementData& r = d_->ElementRecords[i];
      out.push_back({GetPoolText(d_.get(), r.Int(4)), r.Float(0), r.Float(1), r.Float(2), r.Float(3)});
    }
    return out;
  }

  // The notes of a DXF file through the viewer's reader or the CAD-import layer;
  // the file's kinds all land, none is told as left out: only the lines of
  // multi-line texts, which notes do not draw, are counted (into strokes_).
  std::vector<Note> Import(const std::string& path, bool viewer) {
    d_->ClearDocument();
    ImportLeftOut told;
    if (viewer) {
      TCADPanel panel;
      std::string error;
      panel.ReadDXF(path, error);
      EXPECT_EQ(error, "");
      EXPECT_TRUE(ConvertPanelRecords(d_.get(), panel, false));
      told = panel.LeftOut;
    } else {
      const CadImportResult r = ImportCadInto(d_.get(), path, false);
      EXPECT_TRUE(r.read) << r.reason;
      told = r.leftOut;
    }
    strokes_ = told[kTextStrokeKind];
    told.erase(kTextStrokeKind);
    EXPECT_TRUE(told.empty()) << told.begin()->first;
    return Notes();
  }
  int strokes_ = 0;

  std::unique_ptr<TDrawing> d_;
};

// What ezdxf makes of a file's texts: each multi-line text's plain lines
// (its stacks and the "%%" codes as the program shows them), its insertion
// point, height, direction, attachment point and spacing; each visible
// attribute's (and free definition's tag) text, world position and direction.
const char kEzdxfTexts[] = R"(
import json, math, re
from ezdxf.tools.text import plain_mtext
from ezdxf.math import Vec3
def sjis(s):
    s = re.sub(r'\\U\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), s)
    for a, b in (('%%c', 'φ'), ('%%d', '°'), ('%%p', '±'), ('Ø', 'φ'), ('⌀', 'φ'), ('^', '/'), ('#', '/')):
        s = s.replace(a, b)
    return s.encode('cp932').hex()
def placed(e, text):
    ocs = e.ocs()
    p = ocs.to_wcs(e.dxf.insert)
    d = ocs.to_wcs(Vec3.from_deg_angle(e.dxf.rotation))
    up = ocs.to_wcs(Vec3.from_deg_angle(e.dxf.rotation + 90))
    return {'kind': 'text', 'lines': [sjis(text)], 'x': p.x, 'y': p.y, 'angle': math.atan2(d.y, d.x),
            'p1': [p.x, p.y], 'u': [d.x, d.y], 'v': [up.x, up.y], 'height': e.dxf.height, 'share': [0, 0]}
out = []
for e in doc.modelspace():
    t = e.dxftype()
    if t == 'MTEXT':
        out.append({'kind': 'mtext', 'lines': [sjis(l) for l in plain_mtext(e.text, split=True)],
                    'x': e.dxf.insert.x, 'y': e.dxf.insert.y, 'height': e.dxf.char_height,
                    'angle': math.radians(e.get_rotation()), 'point': e.dxf.attachment_point,
                    'spacing': e.dxf.get('line_spacing_factor', 1)})
    elif t == 'TEXT':
        out.append(placed(e, e.dxf.text))
    elif t == 'ATTDEF':
        out.append(placed(e, e.dxf.tag))
    elif t == 'INSERT':
        out += [placed(a, a.dxf.text) for a in e.attribs if not a.is_invisible]
print(json.dumps(out))
)";

// Where the notes of one multi-line text's lines start, from its attachment
// point: the top row's first line hangs its height below it, the bottom
// row's last line stands on it, the middle row's lines are centred on it;
// the left column's lines start there, the right column's end there (a
// character takes a square cell), the centre column's are centred.
std::vector<std::pair<double, double>> LineStarts(const QJsonObject& m) {
  const QJsonArray lines = m["lines"].toArray();
  const double h = m["height"].toDouble(), pitch = 5.0 / 3.0 * h * m["spacing"].toDouble();
  const int row = (m["point"].toInt() - 1) / 3, column = (m["point"].toInt() - 1) % 3;
  const double span = pitch * double(lines.size() - 1);
  const double top = row == 0 ? -h : row == 1 ? (span + h) / 2 - h : span;
  const double a = m["angle"].toDouble();
  std::vector<std::pair<double, double>> out;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const double width = double(TextCharCount(QByteArray::fromHex(lines[i].toString().toLatin1()).toStdString())) * h;
    const double u = -width * column / 2, v = top - pitch * double(i);
    out.push_back({m["x"].toDouble() + u * std::cos(a) - v * std::sin(a),
                   m["y"].toDouble() + u * std::sin(a) + v * std::cos(a)});
  }
  return out;
}

using Corners = std::array<std::pair<double, double>, 4>;

// The box a note covers: every character a square cell of its height.
Corners NoteBox(const Note& n) {
  const double w = TextCharCount(n.text) * n.height, c = std::cos(n.angle), s = std::sin(n.angle);
  const double ux = w * c, uy = w * s, vx = -n.height * s, vy = n.height * c;
  return {{{n.x, n.y}, {n.x + ux, n.y + uy}, {n.x + vx, n.y + vy}, {n.x + ux + vx, n.y + uy + vy}}};
}

// The box a note should cover for one of ezdxf's texts: its alignment point
// at that share of the box, or from its first to its second point (aligned as
// high as spans them, fit at its height but no higher, centred) on the side
// its up points to.
Corners ExpectedBox(const QJsonObject& t, double cells) {
  double h = t["height"].toDouble();
  const QJsonArray p1 = t["p1"].toArray();
  double ux = t["u"][0].toDouble(), uy = t["u"][1].toDouble(), vx = t["v"][0].toDouble(), vy = t["v"][1].toDouble();
  double ox = p1[0].toDouble(), oy = p1[1].toDouble();
  if (t.contains("p2")) {
    const double dx = t["p2"][0].toDouble() - ox, dy = t["p2"][1].toDouble() - oy, span = std::hypot(dx, dy);
    const double side = dx * vy - dy * vx > 0 ? 1 : -1;
    ux = dx / span, uy = dy / span, vx = -side * uy, vy = side * ux;
    h = t["align"] == "ALIGNED" ? span / cells : std::min(h, span / cells);
    ox += (span - cells * h) / 2 * ux, oy += (span - cells * h) / 2 * uy;
  } else {
    const double along = t["share"][0].toDouble() * cells * h, up = t["share"][1].toDouble() * h;
    ox -= along * ux + up * vx, oy -= along * uy + up * vy;
  }
  const double w = cells * h;
  return {{{ox, oy}, {ox + w * ux, oy + w * uy}, {ox + h * vx, oy + h * vy},
           {ox + w * ux + h * vx, oy + w * uy + h * vy}}};
}

// Whether a note covers a box.
bool Covers(const Note& n, const Corners& box) {
  const Corners got = NoteBox(n);
  for (const auto& [x, y] : box) {
    bool covered = false;
    for (const auto& [gx, gy] : got) covered |= std::hypot(gx - x, gy - y) < 1e-3;
    if (!covered) return false;
  }
  return true;
}

TEST_F(CadTextsTest, MultiLineTextsAndAttributesLandInBothDxfImportsWhereEzdxfPutsThem) {
  for (const char* file : {"cadkit/texts2000.dxf", "cadkit/texts2018.dxf"}) {
    const std::string path = test::DataPath(file);
    const std::optional<QString> out = test::ReadByEzdxf(path, kEzdxfTexts);
    if (!out) KORVO_MISSING("python3 with ezdxf is not installed");
    const QJsonArray expected = QJsonDocument::fromJson(out->toUtf8()).array();
    ASSERT_EQ(expected.size(), 15) << out->toStdString();
    for (const bool viewer : {true, false}) {
      SCOPED_TRACE(std::string(file) + (viewer ? " through the viewer" : " through the CAD-import layer"));
      const std::vector<Note> notes = Import(path, viewer);
      EXPECT_EQ(strokes_, 3) << "\\L, \\O and \\K";
      std::size_t at = 0;
      for (const QJsonValue& value : expected) {
        const QJsonObject e = value.toObject();
        const QJsonArray lines = e["lines"].toArray();
        const auto starts = e["kind"] == "mtext" ? LineStarts(e)
                                                 : std::vector<std::pair<double, double>>{{e["x"].toDouble(),
                                                                                           e["y"].toDouble()}};
        for (qsizetype i = 0; i < lines.size(); ++i) {
          const std::string text = QByteArray::fromHex(lines[i].toString().toLatin1()).toStdString();
          ASSERT_LT(at, notes.size()) << SjisToU8(text);
          const Note& n = notes[at++];
          EXPECT_EQ(n.text, text) << SjisToU8(n.text) << " against " << SjisToU8(text);
          // A text seen from below: a readable note over its box.
          const bool below =
              e["u"][0].toDouble() * e["v"][1].toDouble() < e["u"][1].toDouble() * e["v"][0].toDouble();
          if (e["kind"] == "text" && below) {
            EXPECT_TRUE(Covers(n, ExpectedBox(e, TextCharCount(text)))) << SjisToU8(text);
            continue;
          }
          EXPECT_NEAR(n.x, starts[std::size_t(i)].first, 1e-3) << SjisToU8(text);
          EXPECT_NEAR(n.y, starts[std::size_t(i)].second, 1e-3) << SjisToU8(text);
          EXPECT_NEAR(std::remainder(n.angle - e["angle"].toDouble(), 2 * kPi), 0, 1e-6) << SjisToU8(text);
        }
      }
      EXPECT_EQ(at, notes.size()) << "no note beyond ezdxf's texts (an invisible attribute, a block's definition)";
    }
  }
}

// What ezdxf draws of a file's leaders and multi-leaders: their lines, the
// tips their arrowheads stand on, and the multi-leaders' texts.
const char kEzdxfLeaders[] = R"(
import json
from ezdxf.math import Vec3
from ezdxf.tools.text import plain_mtext
out = {'lines': [], 'tips': [], 'texts': []}
for e in doc.modelspace():
    for v in e.virtual_entities():
        t = v.dxftype()
        if t == 'LINE':
            out['lines'].append([v.dxf.start.x, v.dxf.start.y, v.dxf.end.x, v.dxf.end.y])
        elif t == 'INSERT':
            out['tips'].append([v.dxf.insert.x, v.dxf.insert.y, v.dxf.xscale])
        elif t == 'SOLID':
            tip = Vec3(e.vertices[0])
            out['tips'].append([tip.x, tip.y, max(tip.distance(Vec3(p)) for p in v.vertices())])
        elif t == 'MTEXT':
            out['texts'].append({'lines': plain_mtext(v.text, split=True), 'x': v.dxf.insert.x,
                                 'y': v.dxf.insert.y, 'height': v.dxf.char_height,
                                 'point': v.dxf.attachment_point})
print(json.dumps(out))
)";

TEST_F(CadTextsTest, LeadersAndMultiLeadersLandWithArrowheadsAndTextInBothDxfImports) {
  const std::string path = test::DataPath("cadkit/leaders.dxf");
  const std::optional<QString> out = test::ReadByEzdxf(path, kEzdxfLeaders);
  if (!out) KORVO_MISSING("python3 with ezdxf is not installed");
  const QJsonObject expected = QJsonDocument::fromJson(out->toUtf8()).object();
  ASSERT_EQ(expected["tips"].toArray().size(), 2) << out->toStdString();
  ASSERT_EQ(expected["texts"].toArray().size(), 1) << out->toStdString();
  for (const bool viewer : {true, false}) {
    SCOPED_TRACE(viewer ? "through the viewer" : "through the CAD-import layer");
    const std::vector<Note> notes = Import(path, viewer);
    std::vector<std::array<double, 4>> lines;
    for (int i = 0; i < d_->ElementCount; ++i)
      if (d_->ElementHeaders[i].Kind() == ekLine) {
        const ElementData& r = d_->ElementRecords[i];
        lines.push_back({r.Double(0), r.Double(1), r.Double(2), r.Double(3)});
      }
    auto onALine = [&](double x, double y) {
      for (const auto& l : lines) {
        const double dx = l[2] - l[0], dy = l[3] - l[1], length = std::hypot(dx, dy);
        const double along = ((x - l[0]) * dx + (y - l[1]) * dy) / length;
        if (along > -1e-6 && along < length + 1e-6 && std::fabs((y - l[1]) * dx - (x - l[0]) * dy) / length < 1e-6)
          return true;
      }
      return false;
    };
    for (const QJsonValue& v : expected["lines"].toArray()) {
      const QJsonArray l = v.toArray();
      EXPECT_TRUE(onALine(l[0].toDouble(), l[1].toDouble())) << l[0].toDouble() << " " << l[1].toDouble();
      EXPECT_TRUE(onALine(l[2].toDouble(), l[3].toDouble())) << l[2].toDouble() << " " << l[3].toDouble();
    }
    // Each tip: the leader and the two sides of its arrowhead, as long as
    // ezdxf's arrowhead, end there.
    for (const QJsonValue& v : expected["tips"].toArray()) {
      const double x = v.toArray()[0].toDouble(), y = v.toArray()[1].toDouble(), size = v.toArray()[2].toDouble();
      int ends = 0, sides = 0;
      for (const auto& l : lines) {
        const bool at = std::hypot(l[0] - x, l[1] - y) < 1e-6 || std::hypot(l[2] - x, l[3] - y) < 1e-6;
        ends += (std::hypot(l[0] - x, l[1] - y) < 1e-6) + (std::hypot(l[2] - x, l[3] - y) < 1e-6);
        sides += at && std::fabs(std::hypot(l[2] - l[0], l[3] - l[1]) - size) < 0.03 * size;
      }
      EXPECT_EQ(ends, 3) << x << " " << y;
      EXPECT_EQ(sides, 2) << x << " " << y << " " << size;
    }
    const QJsonObject text = expected["texts"].toArray()[0].toObject();
    ASSERT_EQ(text["point"].toInt(), 1);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].text, "Line1");
    EXPECT_EQ(notes[1].text, "Line2");
    EXPECT_NEAR(notes[0].x, text["x"].toDouble(), 1e-4);
    EXPECT_NEAR(notes[0].y, text["y"].toDouble() - text["height"].toDouble(), 1e-4);
  }
}

// A DXF table's graphics are its block placed at its insertion point, in both
// DXF imports.
TEST_F(CadTextsTest, DxfTablesPlaceTheirBlocks) {
  const std::string path = Path("TABLE.DXF");
  ASSERT_TRUE(WriteFileSafely(path,
                              "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\n*T1\n70\n1\n10\n0\n20\n0\n3\n*T1\n"
                              "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n30\n21\n0\n"
                              "0\nTEXT\n8\n0\n10\n1\n20\n-4\n40\n2\n1\ncell\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
                              "0\nSECTION\n2\nENTITIES\n0\nACAD_TABLE\n8\n0\n100\nAcDbBlockReference\n2\n*T1\n"
                              "10\n100\n20\n50\n30\n0\n100\nAcDbTable\n91\n1\n92\n1\n0\nENDSEC\n0\nEOF\n"));
  for (const bool viewer : {true, false}) {
    SCOPED_TRACE(viewer ? "through the viewer" : "through the CAD-import layer");
    const std::vector<Note> notes = Import(path, viewer);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "cell");
    EXPECT_NEAR(notes[0].x, 101, 1e-6);
    EXPECT_NEAR(notes[0].y, 46, 1e-6);
    ASSERT_EQ(d_->ElementCount, 2);
    const ElementData& line = d_->ElementRecords[0];
    EXPECT_EQ(d_->ElementHeaders[0].Kind(), ekLine);
    EXPECT_NEAR(line.Double(0), 100, 1e-9);
    EXPECT_NEAR(line.Double(2), 130, 1e-9);
    EXPECT_NEAR(line.Double(3), 50, 1e-9);
  }
}

// A table's graphics are its block placed at the table's insertion point, a
// multi-leader's line carries its arrowhead, a tolerance shows its frames'
// texts.
TEST_F(CadTextsTest, DwgTablesMultiLeadersAndTolerancesLand) {
  KORVO_NEEDS_DWG();
  const CadImportResult r = ImportCadInto(d_.get(), test::DwgCorpus() + "/example_2000.dwg", false);
  ASSERT_TRUE(r.read) << r.reason;
  // The table's cells: "test" and "xx" texts below its corner (3298.8, 839.6).
  int cells = 0, tolerances = 0;
  for (const Note& n : Notes()) {
    cells += (n.text == "test" || n.text == "xx") && n.x > 3298.7 && n.x < 3298.8 + 9 * 63.5 && n.y < 839.7 &&
             n.y > 839.6 - 200;
    tolerances += n.text.rfind("r | 1 | 2", 0) == 0 && std::fabs(n.x - 9682.617) < 1e-3;
  }
  EXPECT_EQ(cells, 7);
  EXPECT_EQ(tolerances, 1);
  for (const char* kind : {"ATTRIB", "ATTDEF", "MTEXT", "LEADER", "MULTILEADER", "ACAD_TABLE", "TOLERANCE"})
    EXPECT_EQ(r.leftOut.count(kind), 0u) << kind;
  // The reader gives a table of R2010 neither block nor place: it is told as left out.
  d_->ClearDocument();
  const CadImportResult later = ImportCadInto(d_.get(), test::DwgCorpus() + "/example_2010.dwg", false);
  ASSERT_TRUE(later.read) << later.reason;
  EXPECT_EQ(later.leftOut.count("ACAD_TABLE"), 1u);
  // The leader and both sides of its arrowhead end on the tip.
  int ends = 0;
  for (int i = 0; i < d_->ElementCount; ++i) {
    const ElementData& l = d_->ElementRecords[i];
    if (d_->ElementHeaders[i].Kind() != ekLine) continue;
    for (int k : {0, 2}) ends += std::hypot(l.Double(k) + 2577.704, l.Double(k + 1) - 142.4285) < 1e-3;
  }
  EXPECT_EQ(ends, 3);
}

// A multi-leader's text is a string of the file's code page before R2007 and
// UTF-16 after: the same drawing saved by four versions shows the same note.
TEST_F(CadTextsTest, DwgMultiLeaderTextsReadAlikeInEveryVersion) {
  KORVO_NEEDS_DWG();
  std::vector<Note> seen;
  for (const char* file : {"r14_Leader.dwg", "2000_Leader.dwg", "2004_Leader.dwg", "2007_Leader.dwg"}) {
    d_->ClearDocument();
    const CadImportResult r = ImportCadInto(d_.get(), test::DwgCorpus() + "/" + file, false);
    ASSERT_TRUE(r.read) << file << ": " << r.reason;
    std::vector<Note> leaders;
    for (const Note& n : Notes())
      if (n.text != "MTEXT") leaders.push_back(n);
    ASSERT_EQ(leaders.size(), 1u) << file;
    EXPECT_EQ(leaders[0].text, "LEADER") << file;
    if (seen.empty()) seen = leaders;
    EXPECT_NEAR(leaders[0].x, seen[0].x, 1e-3) << file;
    EXPECT_NEAR(leaders[0].y, seen[0].y, 1e-3) << file;
  }
}

// The DWG helper lists an attribute under its insert and again beside it,
// its text and place in an object of their own: each lands once, from its
// insert; a definition outside any block shows its tag.
TEST_F(CadTextsTest, DwgAttributesLandOnceWhereTheirInsertsPutThem) {
  KORVO_NEEDS_DWG();
  const CadImportResult r = ImportCadInto(d_.get(), test::DwgCorpus() + "/example_2000.dwg", false);
  ASSERT_TRUE(r.read) << r.reason;
  const struct {
    const char* text;
    double x, y;
  } cases[] = {{"valoro de la teksto en bloko", 3352.919670555355, 5847.9950058513205},
               {"valoro", -320368.7698629209, 972635.9097041728},
               {"ATRIBUTO", 0, 0},
               {"ETIKEDO", 1190.1604885945562, 4832.124366847816}};
  const std::vector<Note> notes = Notes();
  for (const auto& c : cases) {
    int found = 0;
    for (const Note& n : notes) {
      if (n.text != c.text) continue;
      ++found;
      EXPECT_NEAR(n.x, c.x, 0.05) << c.text;
      EXPECT_NEAR(n.y, c.y, 0.05) << c.text;
    }
    EXPECT_EQ(found, 1) << c.text;
  }
}

// The DWG helper's multi-line texts and texts take the same reading: codes
// and stacks go, diameter signs become the program's.
TEST_F(CadTextsTest, DwgTextsAreReadAsTheDxfImportsReadThem) {
  const std::string json = R"({"layers":[],"blocks":[],"entities":[
    {"type":"MTEXT","insertionPoint":{"x":10,"y":20},"textHeight":2,"attachmentPoint":7,
     "direction":{"x":0,"y":1},"text":"{\\fArial;A}\\P\\S1^2;\u2300"},
    {"type":"TEXT","startPoint":{"x":0,"y":0},"textHeight":2,"text":"\u00D8 5"}]})";
  const cadkit::CadLoad load = cadkit::ParseDwgJson(json);
  ASSERT_TRUE(load.ok);
  ImportCadDocument(d_.get(), load.doc, false);
  const std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].text, "A");
  EXPECT_EQ(notes[1].text, "1/2" + U8ToSjis("φ"));
  EXPECT_EQ(notes[2].text, U8ToSjis("φ 5"));
  // Bottom left, turned a quarter: the last line stands on the point.
  EXPECT_NEAR(notes[1].x, 10, 1e-5);
  EXPECT_NEAR(notes[1].y, 20, 1e-5);
  EXPECT_NEAR(notes[0].x, 10 - 2 * 5.0 / 3.0, 1e-5);
  EXPECT_NEAR(notes[0].angle, kPi / 2, 1e-6);
}

// A text of a mirrored reference, whose box the reference turns the other
// way round, becomes the note over that box that reads left to right: from the
// box's far end, against the mirrored direction (the viewer's reader places it so too).
TEST_F(CadTextsTest, ATextOfAMirroredInsertTurnsWithIt) {
  const cadkit::CadLoad load = cadkit::ParseDwgJson(R"({"layers":[],"blocks":[{"name":"B","basePoint":{"x":0,"y":0},
    "entities":[{"type":"TEXT","startPoint":{"x":2,"y":1},"textHeight":2,"rotation":0.5,"text":"M"}]}],
    "entities":[{"type":"INSERT","name":"B","insertionPoint":{"x":10,"y":0},"xScale":-1,"yScale":1,"rotation":0}]})");
  ASSERT_TRUE(load.ok);
  ImportCadDocument(d_.get(), load.doc, false);
  const std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NEAR(notes[0].x, 8 - 2 * std::cos(0.5), 1e-6);
  EXPECT_NEAR(notes[0].y, 1 + 2 * std::sin(0.5), 1e-6);
  EXPECT_NEAR(notes[0].angle, -0.5, 1e-6);
}

// What ezdxf makes of each single-line text, attribute and free definition
// of a file, and of each multi-line text of one line: its text, alignment
// point (the insertion point when left on the base line; the first and second
// points of aligned and fit; a multi-line text's attachment point) in world
// coordinates, the share of its width and height that lies before that point,
// its direction and up in world coordinates, its height; and the text as the
// DWG helper would list it (points in its own coordinates).
const char kEzdxfJustified[] = R"(
import json
from ezdxf.math import Vec3
from ezdxf.enums import TextEntityAlignment as A
SHARES = {A.LEFT: (0, 0), A.CENTER: (.5, 0), A.RIGHT: (1, 0), A.MIDDLE: (.5, .5),
          A.BOTTOM_LEFT: (0, 0), A.BOTTOM_CENTER: (.5, 0), A.BOTTOM_RIGHT: (1, 0),
          A.MIDDLE_LEFT: (0, .5), A.MIDDLE_CENTER: (.5, .5), A.MIDDLE_RIGHT: (1, .5),
          A.TOP_LEFT: (0, 1), A.TOP_CENTER: (.5, 1), A.TOP_RIGHT: (1, 1)}
def xy(p):
    return {'x': p.x, 'y': p.y}
def text(e, shown, kind):
    ocs = e.ocs()
    align, p1, p2 = e.get_placement()
    u, v = (ocs.to_wcs(Vec3.from_deg_angle(e.dxf.rotation + a)) for a in (0, 90))
    # Generated backward it runs the other way, upside down its up turns.
    generation = e.dxf.get('text_generation_flag', 0)
    if generation & 2:
        u = -u
    if generation & 4:
        v = -v
    t = {'text': shown, 'startPoint': xy(e.dxf.insert), 'endPoint': xy(Vec3(e.dxf.get('align_point', (0, 0)))),
         'rotation': e.dxf.rotation * 3.141592653589793 / 180, 'textHeight': e.dxf.height,
         'halign': e.dxf.halign, 'valign': e.dxf.valign, 'generationFlag': generation,
         'extrusionDirection': dict(xy(e.dxf.extrusion), z=e.dxf.extrusion.z)}
    out = {'text': shown, 'align': align.name, 'p1': list(ocs.to_wcs(p1))[:2], 'u': [u.x, u.y], 'v': [v.x, v.y],
           'height': e.dxf.height,
           'dwg': dict(t, type='TEXT') if kind == 'TEXT' else {'type': 'ATTDEF', 'tag': shown, 'text': t}}
    if p2 is not None:
        out['p2'] = list(ocs.to_wcs(p2))[:2]
    else:
        out['share'] = SHARES[align]
    return out
def mtext(e):
    ucs = e.ucs()
    point = e.dxf.attachment_point
    u, v, d, p, h = ucs.ux, ucs.uy, e.get_text_direction(), e.dxf.insert, e.dxf.char_height
    return {'text': e.text, 'align': 'MTEXT', 'p1': [p.x, p.y], 'u': [u.x, u.y], 'v': [v.x, v.y], 'height': h,
            'share': [(point - 1) % 3 / 2, 1 - (point - 1) // 3 / 2],
            'dwg': {'type': 'MTEXT', 'text': e.text, 'insertionPoint': xy(p), 'textHeight': h, 'direction': xy(d),
                    'attachmentPoint': point, 'extrusionDirection': dict(xy(e.dxf.extrusion), z=e.dxf.extrusion.z)}}
out = []
for e in doc.modelspace():
    if e.dxftype() == 'MTEXT':
        out.append(mtext(e))
    elif e.dxftype() == 'TEXT':
        out.append(text(e, e.dxf.text, 'TEXT'))
    elif e.dxftype() == 'ATTDEF':
        out.append(text(e, e.dxf.tag, 'ATTDEF'))
    elif e.dxftype() == 'INSERT':
        out += [text(a, a.dxf.text, 'ATTRIB') for a in e.attribs]
print(json.dumps(out))
)";

// Each note covers the box of its text, and one of a mirrored text (its up on
// the right of its direction) reads left to right or upwards.
void ExpectNotesCoverTheirBoxes(const std::vector<Note>& notes, const QJsonArray& expected) {
  ASSERT_EQ(notes.size(), std::size_t(expected.size()));
  for (qsizetype i = 0; i < expected.size(); ++i) {
    const QJsonObject t = expected[i].toObject();
    const Note& n = notes[std::size_t(i)];
    SCOPED_TRACE(t["text"].toString().toStdString() + " " + t["align"].toString().toStdString());
    ASSERT_EQ(n.text, t["text"].toString().toStdString());
    EXPECT_TRUE(Covers(n, ExpectedBox(t, TextCharCount(n.text))))
        << "the note at " << n.x << " " << n.y << " turned " << n.angle << ", " << n.height << " high";
    const double ux = t["u"][0].toDouble(), uy = t["u"][1].toDouble();
    if (ux * t["v"][1].toDouble() - uy * t["v"][0].toDouble() < 0) {
      EXPECT_TRUE(std::cos(n.angle) > 1e-6 || (std::cos(n.angle) > -1e-6 && std::sin(n.angle) > 0)) << n.angle;
    }
  }
}

// Texts justified every way, seen from below (multi-line ones too), generated
// backward or upside down, attributes of plain and mirrored inserts: each
// note covers the box the file gives its text, in both DXF imports.
TEST_F(CadTextsTest, JustifiedAndMirroredTextsCoverTheirBoxesInBothDxfImports) {
  const std::string path = test::DataPath("cadkit/justified.dxf");
  const std::optional<QString> out = test::ReadByEzdxf(path, kEzdxfJustified);
  if (!out) KORVO_MISSING("python3 with ezdxf is not installed");
  const QJsonArray expected = QJsonDocument::fromJson(out->toUtf8()).array();
  ASSERT_EQ(expected.size(), 41) << out->toStdString();
  for (const bool viewer : {true, false}) {
    SCOPED_TRACE(viewer ? "through the viewer" : "through the CAD-import layer");
    ExpectNotesCoverTheirBoxes(Import(path, viewer), expected);
  }
}

// The same texts as the DWG helper lists them land as the DXF imports place them.
TEST_F(CadTextsTest, JustifiedAndMirroredDwgTextsCoverTheirBoxes) {
  const std::optional<QString> out = test::ReadByEzdxf(test::DataPath("cadkit/justified.dxf"), kEzdxfJustified);
  if (!out) KORVO_MISSING("python3 with ezdxf is not installed");
  const QJsonArray expected = QJsonDocument::fromJson(out->toUtf8()).array();
  QJsonArray entities;
  for (const QJsonValue& t : expected) entities.append(t["dwg"]);
  const cadkit::CadLoad load = cadkit::ParseDwgJson(
      QJsonDocument(QJsonObject{{"layers", QJsonArray{}}, {"blocks", QJsonArray{}}, {"entities", entities}})
          .toJson()
          .toStdString());
  ASSERT_TRUE(load.ok) << load.reason;
  ImportCadDocument(d_.get(), load.doc, false);
  ExpectNotesCoverTheirBoxes(Notes(), expected);
}

// ezdxf's placement of the texts inside the inserts, nested ones exploded in turn.
const char kEzdxfNested[] = R"(
import json
def texts(e):
    for v in e.virtual_entities():
        if v.dxftype() == 'INSERT':
            yield from texts(v)
        elif v.dxftype() == 'TEXT':
            yield v
out = [[t.dxf.insert.x, t.dxf.insert.y, t.dxf.rotation] for e in doc.modelspace() if e.dxftype() == 'INSERT'
       for t in texts(e)]
print(json.dumps(out))
)";

// Mirrors that compose into a half turn (an x mirror inside a y mirror, or
// both in one insert) turn a text by it, in both DXF imports.
TEST_F(CadTextsTest, TextsInMirrorsMakingAHalfTurnTurnWithItInBothDxfImports) {
  const std::string path = test::DataPath("cadkit/nested_mirrors.dxf");
  const std::optional<QString> out = test::ReadByEzdxf(path, kEzdxfNested);
  if (!out) KORVO_MISSING("python3 with ezdxf is not installed");
  const QJsonArray expected = QJsonDocument::fromJson(out->toUtf8()).array();
  ASSERT_EQ(expected.size(), 2) << out->toStdString();
  for (const bool viewer : {true, false}) {
    SCOPED_TRACE(viewer ? "through the viewer" : "through the CAD-import layer");
    const std::vector<Note> notes = Import(path, viewer);
    ASSERT_EQ(notes.size(), 2u);
    for (qsizetype i = 0; i < expected.size(); ++i) {
      const QJsonArray e = expected[i].toArray();
      const Note& n = notes[std::size_t(i)];
      EXPECT_NEAR(n.x, e[0].toDouble(), 1e-4);
      EXPECT_NEAR(n.y, e[1].toDouble(), 1e-4);
      EXPECT_NEAR(std::remainder(n.angle - DegToRadian(e[2].toDouble()), 2 * kPi), 0, 1e-6) << n.angle;
    }
  }
}

// The one reading of multi-line text values, on what the fixtures leave out.
TEST_F(CadTextsTest, PlainMTextTable) {
  const struct {
    const char* value;
    const char* plain;
    bool carets;
  } cases[] = {
      {"a\\Nb", "a\nb", false},
      {"x\\S^2;", "x/2", false},
      {"\\M+18140x", "\xe3\x80\x80x", false},  // code page 932's double-byte blank
      {"a^Jb^Ic^ d", "a^Jb^Ic^ d", false},
      {"a^Jb^Ic^ d", "a\nb c^d", true},
      {"\\U+00D8\\U+zz", "\xc3\x98\\U+zz", false},
      {"\\fArial", "", false},  // a switch cut short takes the rest
  };
  for (const auto& c : cases)
    EXPECT_EQ(cadkit::PlainMText(QString::fromUtf8(c.value), c.carets).toStdString(), c.plain) << c.value;
}

}  // namespace
}  // namespace korvo
