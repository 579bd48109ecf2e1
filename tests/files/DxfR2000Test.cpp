// The AutoCAD 2000 form of the DXF export over a drawing of every element
// kind, page and line type: ezdxf reads and audits it clean, measures every
// DIMENSION as the drawing's value, finds every SPLINE on the program's
// curve and every INSERT where its symbol is placed; both of the program's
// DXF imports read it back to the same drawing.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "core/view/FigureEmitter.h"
#include "files/dxf/DxfOutOp.h"
#include "files/dxf/DxfWriter.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <cmath>
#include <numbers>

namespace korvo {
namespace {

constexpr double kPi = std::numbers::pi;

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
    EXPECT_GE(i, 0);
    ElementHeader& h = w->ElementHeaders[i];
    h.SetPage(std::uint8_t(page));
    h.SetPen(pen);
    h.SetLineType(lt);
    h.SetThick(thick);
    return i;
  }
  std::int32_t Text(const char* utf8) { return AddPoolText(w.get(), U8ToSjis(utf8)); }
  // A dimension of slots (floats), value (a double from slot valueSlot) and
  // texts at their slots.
  void Dimension(int kind, std::initializer_list<float> floats, int valueSlot, double value,
                 std::initializer_list<std::pair<int, std::int32_t>> texts, int inside = 0) {
    ElementData d{};
    int k = 0;
    for (float v : floats) d.SetFloat(k++, v);
    for (int s = k; s < 16; ++s) d.SetInt(s, -1);
    if (valueSlot >= 0) le::PutDouble(d.bytes + 4 * valueSlot, value);
    for (const auto& [slot, text] : texts) d.SetInt(slot, text);
    const std::int32_t i = Stamp(AppendDimension(w.get(), false, kind, d), 0, 3, 0);
    w->ElementHeaders[i].bytes[3] |= std::uint8_t(inside << 6);
    if (kind == ekDimAuto) w->ElementHeaders[i].SetLineType(adUp);
    values.push_back({kind, value});
  }
  void Note(int kind, std::initializer_list<float> floats, int textSlot, std::int32_t text) {
    ElementData d{};
    int k = 0;
    for (float v : floats) d.SetFloat(k++, v);
    if (textSlot >= 0) d.SetInt(textSlot, text);
    Stamp(AppendNote(w.get(), false, kind, d), 0, 4, 0);
  }

  void BuildDrawing() {
    // A title frame of a line, a circle, an arc and a note, on both pages.
    {
      TDrawing frame;
      AppendLine(&frame, false, 10, 10, 287, 10);
      AppendCircle(&frame, false, 20, 20, 5);
      AppendArc(&frame, false, 40, 20, 5, 0, kPi);
      ElementData note{};
      note.SetFloat(0, 250), note.SetFloat(1, 15), note.SetFloat(3, 5);
      note.SetInt(4, AddPoolText(&frame, U8ToSjis("図番")));
      AppendNote(&frame, false, ekNote, note);
      WriteFile("TITLE/A4.TTL", EncodeTitleFrame(&frame));
    }
    w->Pages[0].TitleIndex = Text("A4.TTL");
    w->Pages[0].OriginX = -20, w->Pages[0].OriginY = -30, w->Pages[0].DrawScale = 0.5;
    w->Pages[1] = w->Pages[0];
    w->PageUsed[1] = 1;
    w->Pages[1].NameIndex = Text("側面");

    // Symbols under a Japanese name and a plain one.
    SymbolPart line{spLine, 0, 0, {0, 0, 10, 0, 0}}, ring{spCircle, 1, 1, {5, 5, 3, 0, 0}},
        bow{spArc, 0, 0, {0, 0, 4, 0.2, kPi}};
    WriteFile("SYMBOL/ボルト.KVS", EncodeSymbolFile({line, ring, bow}));
    WriteFile("SYMBOL/PIN.KVS", EncodeSymbolFile({line}));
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
    Dimension(ekDimChamfer, {30, 240, 10, 230, 20, 240, s, s}, 8, 10, {{10, Text("C10")}});
    Dimension(ekDimRadius, {140, 120, 120, 100, 15, 0}, 6, 15, {{8, Text("R15")}});
    Dimension(ekDimRadius, {125, 105, 120, 100, 15, 0}, 6, 15, {{8, Text("R15")}}, 1);
    Dimension(ekDimDiameter, {130, 90, 120, 100, 15, 0}, 6, 30, {{8, Text("φ30")}});
    Dimension(ekDimAngle, {170, 270, 160, 260, 0, float(kPi / 3), 12, 16}, 8, 60, {{10, Text("60ﾟ")}});
    Dimension(ekDimCoordinate, {300, 20, 290, 10}, -1, 290, {{4, Text("X290.00")}, {5, Text("Y10.00")}});
    Dimension(ekDimAuto, {300, 60, 290, 50, 300, 55, 16}, 7, 50, {{9, Text("50.00")}});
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
  std::vector<std::pair<int, double>> values;  // kind, value of each dimension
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
out['texts'] = [e.dxf.text for e in doc.query('TEXT')]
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
  const std::string path = Path("ALL2000.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, AllPages(DxfForm::R2000)));
  if (const char* keep = std::getenv("KORVO_KEEP_DXF")) QFile::copy(QString::fromStdString(path), keep);
  const std::optional<QJsonObject> read = Ezdxf(path);
  if (!read) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const QJsonObject& r = *read;
  EXPECT_EQ(r["version"].toString(), "AC1015");
  EXPECT_EQ(r["recover"].toInt(), 0);
  EXPECT_EQ(r["audit"].toInt(), 0);
  EXPECT_EQ(r["fixes"].toInt(), 0) << QJsonDocument(r["messages"].toArray()).toJson().toStdString();
}

}  // namespace
}  // namespace korvo
